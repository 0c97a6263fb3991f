/*
 * Writes each message as one prefixed standard-error line, flushed at once rather than left
 * buffered.
 */
#include "common/StandardError.h"

#include <cstdio>

#include "common/VisibleText.h"

namespace amb {

void WriteStandardError(const QString& text) {
  std::fprintf(stderr, "ambrellis: %s\n", VisibleText(text).toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace amb
