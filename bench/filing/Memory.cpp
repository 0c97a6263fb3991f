// The memory figure of the bench's run loop: its resident size after 1,000 documents and after the run.
#include "FigureTable.h"
#include "Figures.h"
#include "FilingRoad.h"
#include "MemoryReadings.h"

namespace amb::bench {

// Files a first 1,000 documents, takes the early readings, files the rest in batches of at most
// 1,000, then takes the late readings. `problem` must not be null; if the library is not ready,
// every figure stays zero.
MemoryFigures MeasureMemory(int documents, QString* problem) {
  MemoryFigures figures;
  Road road;
  if (!road.Ready()) {
    *problem = QStringLiteral("the library was not set up");
    return figures;
  }
  road.File(1000);
  figures.early = ResidentMegabytes();
  figures.earlyEngine = EngineMegabytes();
  figures.earlyHeap = HeapInUseMegabytes();
  // The last batch is what remains: 2,500 documents gives batches of 1,000 and 500 after the
  // first. At 1,000 or fewer, no further batch is filed.
  for (int done = 1000; done < documents; done += 1000) road.File(std::min(1000, documents - done));
  // A non-empty queue means the late readings cover fewer documents than asked.
  if (road.Waiting() != 0) *problem = QStringLiteral("documents left in the queue");
  figures.late = ResidentMegabytes();
  figures.lateEngine = EngineMegabytes();
  figures.lateHeap = HeapInUseMegabytes();
  return figures;
}

void ReportMemory(int memoryDocuments, const MemoryFigures& memory, const QString& memoryProblem) {
  std::printf("\nMemory (default rule, batches of 1,000, measured first)\n");
  if (!memoryProblem.isEmpty()) Print("  PROBLEM", memoryProblem);
  const QString after = QStringLiteral("after %L1 documents").arg(memoryDocuments);
  Print("  resident MB after 1,000 documents", QString::number(memory.early, 'f', 1));
  Print(QStringLiteral("  resident MB %1").arg(after).toUtf8().constData(),
        QString::number(memory.late, 'f', 1));
  Print("  growth", Growth(memory.early, memory.late));
  Print("  of which the library's engine (SQLite), MB",
        QStringLiteral("%1 -> %2")
            .arg(QString::number(memory.earlyEngine, 'f', 1), QString::number(memory.lateEngine, 'f', 1)));
  // SQLite's megabytes are taken from both resident readings, so this growth is the run loop's
  // own.
  Print("  growth without the library's engine",
        Growth(memory.early - memory.earlyEngine, memory.late - memory.lateEngine));
  // The heap readings also have the engine's megabytes taken off, so they compare with the
  // resident figures above.
  Print("  heap in use without the engine, MB",
        QStringLiteral("%1 -> %2 (%3)")
            .arg(QString::number(memory.earlyHeap - memory.earlyEngine, 'f', 2),
                 QString::number(memory.lateHeap - memory.lateEngine, 'f', 2),
                 Growth(memory.earlyHeap - memory.earlyEngine, memory.lateHeap - memory.lateEngine)));
}

}  // namespace amb::bench
