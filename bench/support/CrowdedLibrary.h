#pragma once
// Batches filed into a fresh library and into one made crowded (folders put by SQL), in turns.
#include <functional>

#include "FigureTable.h"
#include "FilingRoad.h"
#include "PairedTiming.h"
#include "common/rules/RuleRecord.h"

namespace amb::bench {

// The default rule with its top-level folder public, as its public-folder option makes it.
inline void PublicTopLevel(RuleRecord& rule) {
  rule[RuleCreatePublicFolders] = QStringLiteral("1");
}

// `count` folders put by SQL, numbered from `first` + 1, each with its profile and its folder row, and
// with its root object when `public`: folders the library's users made.
inline bool AddFolders(Road& road, int count, int first, bool publicFolders) {
  const QString name = QStringLiteral("printf('Other folder %07d', v)");
  const bool made =
      road.SetQueueTriggers(false) &&
      road.ExecNumbered(count,
                        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, "
                                       "DOCNAME, APPLICATION, ITEM_TYPE, STATUS) SELECT %1 + v, "
                                       "%1 + v, %2, "
                                       "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER'), "
                                       "'F', 0 FROM n")
                            .arg(QString::number(first), name)) &&
      road.ExecNumbered(count,
                        QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, DESCRIPTION) "
                                       "SELECT %1 + v, %1 + v, '' FROM n")
                            .arg(first)) &&
      (!publicFolders ||
       road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, "
                                               "DISPLAYNAME, NODE_TYPE, LIBRARY) SELECT %1 + v, %1 + v, %2, "
                                               "'F', 0 FROM n")
                                    .arg(QString::number(first), name)));
  return road.SetQueueTriggers(true) && made;
}

struct CrowdedFigures {
  PairedCost cost;
  QString problem;
};

// Batches filed into a fresh library and into one `crowd` made crowded, in turns, each batch
// prepared by `batch` (the road and the documents' count).
template <typename Batch>
CrowdedFigures MeasureCrowded(const std::function<void(RuleRecord&)>& adjustRule,
                              const std::function<bool(Road&)>& crowd, Batch&& batch,
                              dmsim::Engine engine = dmsim::Engine::SqlServer) {
  CrowdedFigures figures;
  Road fresh(adjustRule, engine), crowded(adjustRule, engine);
  if (!fresh.Ready() || !crowded.Ready()) {
    figures.problem = QStringLiteral("the library was not set up");
    return figures;
  }
  fresh.File(kWarmUpDocuments);
  crowded.File(kWarmUpDocuments);
  if (!crowd(crowded)) {
    figures.problem = QStringLiteral("the library could not be filled");
    return figures;
  }
  figures.cost = InTurns([&] { return batch(fresh); }, [&] { return batch(crowded); }, kFlatDocuments);
  if (fresh.Waiting() != 0 || crowded.Waiting() != 0)
    figures.problem = QStringLiteral("documents left in the queue");
  return figures;
}

inline void PrintCrowded(const char* crowd, const CrowdedFigures& figures) {
  if (!figures.problem.isEmpty()) Print("  PROBLEM", figures.problem);
  Print("  CPU ms per document, fresh library", QString::number(figures.cost.baseMs, 'f', 3));
  Print(QStringLiteral("  CPU ms per document, %1").arg(QLatin1String(crowd)).toUtf8().constData(),
        QString::number(figures.cost.otherMs, 'f', 3));
  Print("  ratio (median of pairs, spread)", figures.cost.ratio.Text());
}

}  // namespace amb::bench
