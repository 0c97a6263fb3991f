#include "common/StandardError.h"

#include <cstdio>

namespace amb {

void WriteStandardError(const QString& text) {
  std::fprintf(stderr, "ambrellis: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace amb
