// The flat cost's figure: documents filed into a folder of many items against one of ten.
#include "FigureTable.h"
#include "Figures.h"
#include "FilingRoad.h"

namespace amb::bench {
namespace {

enum class Place { First, Middle, Last };

// The documents' names before the run, so that each one filed goes to `place` in the folder: before
// every item (and before the documents filed before it), amid the fillers, or after every item.
QString PlacedName(Place place, int items) {
  switch (place) {
    case Place::First:
      return QStringLiteral("printf('Aa %07d', 9999999 - DOCNUMBER)");
    case Place::Middle:
      return QStringLiteral("printf('Aaa filler %1 %07d', DOCNUMBER)").arg(items / 2, 6, 10, QChar(u'0'));
    case Place::Last:
      break;
  }
  return QStringLiteral("printf('Zz %07d', DOCNUMBER)");
}

// One folder that already holds `items` items, and batches of documents filed into it, each going
// to `place`.
class FlatFolder {
 public:
  FlatFolder(int items, Place place) : items_(items), place_(place) {
    if (!road.Ready()) {
      problem = QStringLiteral("the library was not set up");
      return;
    }
    road.File(20);
    const QString first =
        road.Scalar(QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"));
    folder_ =
        road.Scalar(QStringLiteral("SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1").arg(first));
    matter_ =
        road.Scalar(QStringLiteral("SELECT MATTER FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(first));
    type_ = road.Scalar(
        QStringLiteral("SELECT DOCUMENTTYPE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(first));
    // The folder's items so far follow `items` filler documents, in name order.
    const QString head = road.Scalar(
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 AND ISFIRST = 'Y'")
            .arg(folder_));
    if (!road.SetQueueTriggers(false)) problem = QStringLiteral("the queue triggers were not turned off");
    road.Exec(
        bench::Numbers(items) +
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                       "STATUS) SELECT 4000000 + v, 4000000 + v, printf('Aaa filler %06d', v), 1, 'D', 0 "
                       "FROM n"));
    road.Exec(
        bench::Numbers(items) +
        QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                       "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, STATUS) SELECT 5000000 + v, "
                       "%1, F.PARENT_LIBRARY, 4000000 + v, F.LIBRARY, printf('Aaa filler %06d', v), 'D', "
                       "CASE WHEN v = %2 THEN %3 ELSE 5000001 + v END, CASE WHEN v = 1 THEN 'Y' ELSE 'N' "
                       "END, 0 FROM n, DOCSADM.FOLDER_ITEM F WHERE F.SYSTEM_ID = %3")
            .arg(folder_, QString::number(items), head));
    road.Exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N' WHERE SYSTEM_ID = %1").arg(head));
    if (!road.AddFilingRows(items, 4000000, folder_.toInt())) problem = QStringLiteral("the fillers' rows");
    if (!road.SetQueueTriggers(true)) problem = QStringLiteral("the queue triggers were not turned on");
  }

  // One batch of documents, each placed as asked; its time per document.
  Timing Batch() {
    const QString last =
        road.Scalar(QStringLiteral("SELECT MAX(DOCNUMBER) FROM DOCSADM.PROFILE WHERE DOCNUMBER < 4000000"));
    const Timing batch = road.File(kFlatDocuments, [&] {
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = %1, DOCUMENTTYPE = %2, DOCNAME = %4 "
                               "WHERE DOCNUMBER > %3 AND DOCNUMBER < 4000000")
                    .arg(matter_, type_, last, PlacedName(place_, items_)));
    });
    ++batches_;
    return {batch.wall / kFlatDocuments, batch.cpu / kFlatDocuments};
  }

  // Whether every document went into the folder, in the chain's name order.
  void Check() {
    if (!problem.isEmpty()) return;
    const int inFolder =
        road.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1").arg(folder_))
            .toInt();
    if (road.Waiting() != 0 || inFolder < items_ + batches_ * kFlatDocuments)
      problem = QStringLiteral("the documents did not all go into the folder (%1 items)").arg(inFolder);
    // The chain as the whole-chain sort leaves it: each item's NEXT is the row that follows it by name.
    const QString misplaced = road.Scalar(
        QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT \"NEXT\" AS N, LEAD(SYSTEM_ID, 1, "
            "0) OVER (ORDER BY DISPLAYNAME, SYSTEM_ID) AS F FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1) "
            "WHERE N <> F")
            .arg(folder_));
    if (misplaced != QLatin1String("0"))
      problem = QStringLiteral("%1 items out of name order in the folder").arg(misplaced);
  }

  Road road;
  QString problem;

 private:
  int items_;
  Place place_;
  int batches_ = 0;
  QString folder_, matter_, type_;
};

struct FlatFigures {
  double smallMs = 0, largeMs = 0;  // median CPU time per document
  Ratio ratio;
  QString problem;
};

// Batches into a folder of 10 items and one of `items` items, in turns.
FlatFigures MeasureFlatCost(int items, Place place) {
  FlatFigures figures;
  FlatFolder small(10, place), large(items, place);
  const PairedCost cost = InTurns([&] { return small.Batch(); }, [&] { return large.Batch(); }, 1,
                                  [&] { return small.problem.isEmpty() && large.problem.isEmpty(); });
  small.Check();
  large.Check();
  figures.problem = small.problem.isEmpty() ? large.problem : small.problem;
  figures.smallMs = cost.baseMs;
  figures.largeMs = cost.otherMs;
  figures.ratio = cost.ratio;
  return figures;
}

}  // namespace

void ReportFlatCost(int flatItems) {
  std::printf(
      "\nFlat cost (default rule, %d pairs of batches of %d documents into one folder, thread CPU time; "
      "every item with the rows a filing leaves)\n",
      kPairs, kFlatDocuments);
  for (const auto& [place, name] :
       {std::pair{Place::First, "first"}, {Place::Middle, "in the middle"}, {Place::Last, "last"}}) {
    const FlatFigures flat = MeasureFlatCost(flatItems, place);
    std::printf("  each document placed %s\n", name);
    if (!flat.problem.isEmpty()) Print("    PROBLEM", flat.problem);
    Print("    CPU ms per document, folder of 10 items", QString::number(flat.smallMs, 'f', 3));
    Print(QStringLiteral("    CPU ms per document, folder of %L1 items").arg(flatItems).toUtf8().constData(),
          QString::number(flat.largeMs, 'f', 3));
    Print(QStringLiteral("    %L1 / 10 (median of pairs, spread)").arg(flatItems).toUtf8().constData(),
          flat.ratio.Text());
  }
}

}  // namespace amb::bench
