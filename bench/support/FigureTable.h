#pragma once
// The lines of the filing bench's table: a figure's caption and its value, and a growth in per cent.
#include <QString>
#include <cstdio>

namespace amb::bench {

inline QString Growth(double early, double late) {
  return QStringLiteral("%1%").arg(early > 0 ? (late / early - 1) * 100 : 0, 0, 'f', 1);
}

inline void Print(const char* figure, const QString& value) {
  std::printf("%-52s %s\n", figure, value.toUtf8().constData());
}

}  // namespace amb::bench
