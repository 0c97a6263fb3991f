// The scale's figure: documents filed into a library grown by SQL against a fresh one, size by size.
#include "FigureTable.h"
#include "Figures.h"
#include "GrownLibrary.h"
#include "MemoryReadings.h"

namespace amb::bench {
namespace {

// A batch whose documents are of the library's own matters, filed into the folders they have.
Timing FileInOwnMatters(Road& road) {
  const QString last = LastAdded(road);
  return road.File(kFlatDocuments, [&] {
    road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = ") + OwnMatter() +
              QStringLiteral(" WHERE DOCNUMBER IN (SELECT DOCNUMBER ") + AddedAfter(last) + u')');
  });
}

struct ScaleStep {
  int documents = 0;
  double freshMs = 0, grownMs = 0;  // median CPU time per document
  Ratio ratio;
  double heapMb = 0;  // heap in use without the engine, after the step
};

// Batches filed into the grown library and into a fresh one in turns, at each size of `sizes`, each
// step given to `report` once measured.
void MeasureScale(const std::vector<int>& sizes, const std::function<void(const ScaleStep&)>& report,
                  QString* problem) {
  Road fresh, grown;
  if (!fresh.Ready() || !grown.Ready()) {
    *problem = QStringLiteral("the library was not set up");
    return;
  }
  fresh.File(kWarmUpDocuments);
  grown.File(kWarmUpDocuments);
  GrownLibrary library(grown);
  for (int size : sizes) {
    if (!library.GrowTo(size)) {
      *problem = QStringLiteral("the library could not be grown to %L1 documents").arg(size);
      return;
    }
    ScaleStep step;
    step.documents = library.Documents();
    const PairedCost cost = InTurns([&] { return FileInOwnMatters(fresh); },
                                    [&] { return FileInOwnMatters(grown); }, kFlatDocuments);
    step.freshMs = cost.baseMs;
    step.grownMs = cost.otherMs;
    step.ratio = cost.ratio;
    step.heapMb = HeapInUseMegabytes() - EngineMegabytes();
    report(step);
  }
  if (fresh.Waiting() != 0 || grown.Waiting() != 0) *problem = QStringLiteral("documents left in the queue");
}

}  // namespace

void ReportScale(bool longRun) {
  const std::vector<int> sizes =
      longRun ? std::vector<int>{10000, 100000, 300000, 1000000} : std::vector<int>{10000};
  std::printf(
      "\nScale (default rule, a library grown by SQL against a fresh one, %d pairs of batches of %d "
      "documents at each size, thread CPU time%s)\n",
      kPairs, kFlatDocuments, longRun ? "" : "; FILING_BENCH_LONG=1 grows it to 1,000,000");
  QString scaleProblem;
  MeasureScale(
      sizes,
      [](const ScaleStep& step) {
        std::printf("  library of %s documents\n",
                    QStringLiteral("%L1").arg(step.documents).toUtf8().constData());
        Print("    CPU ms per document, fresh library", QString::number(step.freshMs, 'f', 3));
        Print("    CPU ms per document, grown library", QString::number(step.grownMs, 'f', 3));
        Print("    grown / fresh (median of pairs, spread)", step.ratio.Text());
        Print("    heap in use without the engine, MB", QString::number(step.heapMb, 'f', 2));
      },
      &scaleProblem);
  if (!scaleProblem.isEmpty()) Print("  PROBLEM", scaleProblem);
}

}  // namespace amb::bench
