#pragma once
// What the bench process holds: its resident size, the heap in use, and the library engine's part of it.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/dmsim/EngineHeap.h"

namespace amb::bench {

// The resident size of this process in MB.
inline double ResidentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  static const QRegularExpression line(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
  const auto match = line.match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// The engine's blocks in use and the freed ones it keeps for its next allocations (the engine runs
// on this thread).
inline double EngineMegabytes() {
  return double(sqlite3_memory_used() + dmsim::EngineBlocksKeptByThisThread()) / (1024 * 1024);
}

// The heap blocks in use (the engine's among them), without the free space the allocator keeps.
inline double HeapInUseMegabytes() {
#if defined(__GLIBC__)
  return double(mallinfo2().uordblks) / (1024 * 1024);
#else
  return 0;
#endif
}

}  // namespace amb::bench
