// The queue backlog's figure: documents saved and filed while other documents wait in the queue.
#include "FigureTable.h"
#include "Figures.h"
#include "FilingRoad.h"

namespace amb::bench {
namespace {

struct BacklogFigures {
  double emptyMs = 0, backlogMs = 0;  // median CPU time per document
  Ratio ratio;
  QString problem;
};

// Batches saved and filed with the queue holding `rows` rows of other documents, held by another
// workstation (a backlog the run leaves alone), and with an empty queue, in turns: each save and
// each filed document finds its own queue row among them.
BacklogFigures MeasureBacklog(dmsim::Engine engine, int rows) {
  BacklogFigures figures;
  Road empty({}, engine), backlog({}, engine);
  if (!empty.Ready() || !backlog.Ready()) {
    figures.problem = QStringLiteral("the library was not set up");
    return figures;
  }
  empty.File(kWarmUpDocuments);
  backlog.File(kWarmUpDocuments);
  if (!backlog.ExecNumbered(rows, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, "
                                                 "STATUS, LOCKED_BY, RETRY_COUNT, MACHINE_NAME, LOCK_TIME) "
                                                 "SELECT 10000000 + v, 'PROFILE', -1, 'WS2', 0, 'WS2', "
                                                 "datetime('now') FROM n"))) {
    figures.problem = QStringLiteral("the backlog could not be queued");
    return figures;
  }
  const PairedCost cost = InTurns([&] { return empty.SaveAndFile(kFlatDocuments); },
                                  [&] { return backlog.SaveAndFile(kFlatDocuments); }, kFlatDocuments);
  figures.emptyMs = cost.baseMs;
  figures.backlogMs = cost.otherMs;
  figures.ratio = cost.ratio;
  if (empty.Waiting() != 0 || backlog.Waiting() != rows)
    figures.problem = QStringLiteral("documents left in the queue");
  return figures;
}

}  // namespace

void ReportBacklog(int rows) {
  std::printf(
      "\nQueue backlog (default rule, %d pairs of batches of %d documents saved and filed, thread CPU "
      "time; the backlog held by another workstation)\n",
      kPairs, kFlatDocuments);
  for (const auto& [engine, name] :
       {std::pair{dmsim::Engine::SqlServer, "SQL Server"}, {dmsim::Engine::Oracle, "Oracle"}}) {
    const BacklogFigures backlog = MeasureBacklog(engine, rows);
    std::printf("  %s library\n", name);
    if (!backlog.problem.isEmpty()) Print("    PROBLEM", backlog.problem);
    Print("    CPU ms per document, empty queue", QString::number(backlog.emptyMs, 'f', 3));
    Print(QStringLiteral("    CPU ms per document, %L1 rows queued").arg(rows).toUtf8().constData(),
          QString::number(backlog.backlogMs, 'f', 3));
    Print("    backlog / empty (median of pairs, spread)", backlog.ratio.Text());
  }
}

}  // namespace amb::bench
