#include "tools/folders/FolderRepair.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/NumberLists.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderLookup.h"
#include "security/ClientViews.h"
#include "tools/folders/ChainUnlink.h"
#include "tools/folders/FolderRemoval.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

const QString kClientFolderLibrary = QStringLiteral("MATTERS");
constexpr int kClientImportFolder = 129480;

// Runs the repair's statements and counts those the database refused.
struct RepairRun {
  SharedState& State;
  bool Oracle = IsOracle(State);
  // The connected library's name, once it is connected.
  QString Library = QString();
  int Failed = 0;
  // Folders whose links were left because another workstation was changing their items.
  QStringList HeldFolders{};
  void Change(const QString& statement) {
    bool failed = false;
    Skippable([&] { RunChange(State, statement, &failed); });
    if (failed) ++Failed;
  }
  void Status(const QString& text) {
    ShowStatus(State, text);
    WriteLog(State, DashLine());
  }
};

// The name length the engine counts, for a condition.
QString NameLength(const QString& column, bool oracle) {
  return (oracle ? QStringLiteral("LENGTH(%1)") : QStringLiteral("LEN(%1)")).arg(column);
}

// Rows (a key, the row's display name, its profile's name) whose profile's name is longer than a
// display name holds: they take the first characters of the name as the program cuts it
// (LeftCharacters), which SQL cannot cut alike, one row at a time. `update` is the statement for one
// row, with %1 for the name's literal and %2 for the key.
void CutLongNames(RepairRun& run, const QString& read, const QString& update) {
  const QueryRows rows = ReadRows(run.State, read, 3);
  if (rows.Failed) ++run.Failed;
  for (const QStringList& row : rows.Rows) {
    const QString cut = dm::LeftInColumn(row[2], kDisplayNameLength, ColumnUnitsOf(run.State));
    if (row[1] != cut) run.Change(update.arg(u'\'' + DoubleApostrophes(cut) + u'\'', row[0]));
  }
}

void RepairRootObjects(RepairRun& run, const QString& library) {
  run.Status(QStringLiteral("Setting ROOT_OBJECT values in library ") + library);
  run.Change(
      QStringLiteral("DELETE FROM [OWNER].ROOT_OBJECT "
                     "WHERE DOCNUMBER IS NULL OR DOCNUMBER NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE)"));
  // Oracle has no UPDATE ... FROM: the name comes from a sub-query on the same row. A root entry
  // keeps its profile's name whole where it fits; a longer name is cut below.
  const QString fits = NameLength(QStringLiteral("PR.DOCNAME"), run.Oracle) + QStringLiteral(" <= 128");
  run.Change(
      run.Oracle
          ? QStringLiteral(
                "UPDATE [OWNER].ROOT_OBJECT RO SET DISPLAYNAME = (SELECT SUBSTR(PR.DOCNAME, 1, 128) FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = RO.DOCNUMBER) "
                "WHERE EXISTS (SELECT 1 FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = RO.DOCNUMBER AND (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL) AND %1)")
                .arg(fits)
          : QStringLiteral(
                "UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = LEFT(PR.DOCNAME, 128) FROM [OWNER].ROOT_OBJECT RO "
                "JOIN [OWNER].PROFILE PR ON RO.DOCNUMBER = PR.DOCNUMBER "
                "WHERE (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL) AND %1")
                .arg(fits));
  CutLongNames(run,
               QStringLiteral("SELECT RO.SYSTEM_ID, RO.DISPLAYNAME, PR.DOCNAME FROM [OWNER].ROOT_OBJECT RO "
                              "JOIN [OWNER].PROFILE PR ON RO.DOCNUMBER = PR.DOCNUMBER WHERE %1 > 128")
                   .arg(NameLength(QStringLiteral("PR.DOCNAME"), run.Oracle)),
               QStringLiteral("UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = %1 WHERE SYSTEM_ID = %2"));
}

void RepairFolders(RepairRun& run, const QString& library) {
  run.Status(QStringLiteral("Setting FOLDER values in library ") + library);
  // A folder whose removal a stopped run began keeps its row: FinishStoppedRemovals finds the
  // profile's trustee rows through it.
  run.Change(
      QStringLiteral("DELETE FROM [OWNER].FOLDER "
                     "WHERE (DOCNUMBER IS NULL OR DOCNUMBER NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE)) "
                     "AND (PATH IS NULL OR NOT (%1))")
          .arg(MarkedFolders()));
}

// Links whose item or parent lies in this library and has no profile; the links leave their
// folders' chains before they go.
QString OrphanLinkCondition(const QString& library) {
  const QString self = RemoteLibraryIdSql(library);
  return QStringLiteral(
             "(LIBRARY = %1  AND (DOCNUMBER IS NULL OR DOCNUMBER NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE))) "
             "OR (PARENT_LIBRARY = %1  AND (PARENT IS NULL OR PARENT NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE)))")
      .arg(self);
}

void RepairFolderItems(RepairRun& run, const QString& library) {
  const QString step = QStringLiteral("Setting FOLDER_ITEM values in library %1 - Step %2");
  run.Status(step.arg(library, QString::number(1)));
  Skippable([&] {
    const ChainRemoval removal = RemoveFromChains(run.State, OrphanLinkCondition(library));
    if (removal.Failed) ++run.Failed;
    run.HeldFolders << removal.HeldFolders;
  });
  run.Status(step.arg(library, QString::number(2)));
  const QString fits = NameLength(QStringLiteral("PR.DOCNAME"), run.Oracle) + QStringLiteral(" <= 128");
  run.Change(
      run.Oracle
          ? QStringLiteral(
                "UPDATE [OWNER].FOLDER_ITEM FI SET DISPLAYNAME = (SELECT SUBSTR(PR.DOCNAME, 1, 128) FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = FI.DOCNUMBER) "
                "WHERE (FI.DISPLAYNAME = '' OR FI.DISPLAYNAME IS NULL) "
                "AND EXISTS (SELECT 1 FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = FI.DOCNUMBER AND (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL AND PR.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%')) AND %1)")
                .arg(fits)
          : QStringLiteral(
                "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = LEFT(PR.DOCNAME, 128) FROM [OWNER].FOLDER_ITEM FI "
                "JOIN [OWNER].PROFILE PR ON FI.DOCNUMBER = PR.DOCNUMBER "
                "WHERE (FI.DISPLAYNAME = '' OR FI.DISPLAYNAME IS NULL) "
                "AND (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL AND PR.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%')) AND %1")
                .arg(fits));
  CutLongNames(
      run,
      QStringLiteral(
          "SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, PR.DOCNAME FROM [OWNER].FOLDER_ITEM FI "
          "JOIN [OWNER].PROFILE PR ON FI.DOCNUMBER = PR.DOCNUMBER "
          "WHERE (FI.DISPLAYNAME = '' OR FI.DISPLAYNAME IS NULL) AND PR.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%') AND %1 > 128")
          .arg(NameLength(QStringLiteral("PR.DOCNAME"), run.Oracle)),
      QStringLiteral(
          "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = %1 WHERE SYSTEM_ID = %2 AND (DISPLAYNAME = '' OR DISPLAYNAME IS NULL)"));
  run.Status(step.arg(library, QString::number(3)));
  run.Change(
      QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET PARENT_LIBRARY = 0 WHERE PARENT_LIBRARY IS NULL"));
  run.Status(step.arg(library, QString::number(4)));
  run.Change(QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET LIBRARY = 0 WHERE LIBRARY IS NULL"));
  run.Status(step.arg(library, QString::number(5)));
  run.Change(QStringLiteral(
      "UPDATE [OWNER].FOLDER_ITEM SET NODE_TYPE = 'F' "
      "WHERE LIBRARY = 0 AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE ITEM_TYPE = 'F' AND APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER'))"));
}

// A link of alias `alias` to an item of this library, whose profile the library holds.
QString ItemHere(const RepairRun& run, const QString& alias) {
  return QStringLiteral("(%1.LIBRARY = 0 OR %1.LIBRARY IS NULL OR %1.LIBRARY = %2)")
      .arg(alias, RemoteLibraryIdSql(run.Library));
}

// A link of alias `alias` to an item of this library whose name begins its profile PC's longer
// name. The program cuts such a name on whole characters (LeftCharacters), which SQL cannot: the
// links of this kind that are not the cut are read in full and named apart (LinksNotCut).
QString BeginsLongerName(const RepairRun& run, const QString& alias) {
  const QString start = run.Oracle ? QStringLiteral("SUBSTR(PC.DOCNAME, 1, LENGTH(%1.DISPLAYNAME))")
                                   : QStringLiteral("LEFT(PC.DOCNAME, LEN(%1.DISPLAYNAME))");
  return QStringLiteral("%1 AND %2 > 128 AND %3 = %4.DISPLAYNAME")
      .arg(ItemHere(run, alias), NameLength(QStringLiteral("PC.DOCNAME"), run.Oracle), start.arg(alias),
           alias);
}

// The links that begin their profile's longer name without being its cut (renamed by hand).
std::vector<int> LinksNotCut(RepairRun& run) {
  const QueryRows read =
      ReadRows(run.State,
               QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, PC.DOCNAME FROM [OWNER].FOLDER_ITEM FI "
                              "JOIN [OWNER].PROFILE PC ON PC.DOCNUMBER = FI.DOCNUMBER WHERE ") +
                   BeginsLongerName(run, QStringLiteral("FI")),
               3);
  if (read.Failed) ++run.Failed;
  std::vector<int> links;
  for (const QStringList& row : read.Rows)
    if (row[1] != dm::LeftInColumn(row[2], kDisplayNameLength, ColumnUnitsOf(run.State)))
      links.push_back(ValAsInt(row[0]));
  return links;
}

// A link of alias `alias` whose name is the first 128 characters of its profile's longer name, as
// the program cuts them: a blank it ends on belongs to the cut, and the name is the
// profile's whole name, which the filing looks the folder up by. `notCuts` are the links that
// begin the name without being its cut.
QString CutOfProfileName(const RepairRun& run, const QString& alias, const std::vector<int>& notCuts) {
  QStringList named;
  for (const QString& list : NumberLists(notCuts))
    named << QStringLiteral("%1.SYSTEM_ID IN (%2)").arg(alias, list);
  return QStringLiteral(
             "(EXISTS (SELECT 1 FROM [OWNER].PROFILE PC WHERE PC.DOCNUMBER = %1.DOCNUMBER AND %2)%3)")
      .arg(alias, BeginsLongerName(run, alias),
           named.isEmpty() ? QString()
                           : QStringLiteral(" AND NOT (%1)").arg(named.join(QStringLiteral(" OR "))));
}

// A local folder link with a name of its own, of alias `alias`.
QString NamedLocalFolderLink(const RepairRun& run, const QString& alias, const std::vector<int>& notCuts) {
  return QStringLiteral(
             "(%1.LIBRARY = 0 OR %1.LIBRARY IS NULL) AND %1.NODE_TYPE = 'F' "
             "AND (%1.DISPLAYNAME <> '' AND %1.DISPLAYNAME IS NOT NULL) AND NOT %2")
      .arg(alias, CutOfProfileName(run, alias, notCuts));
}

// Blanks around a link's name go, but for a link that shows the cut of its profile's name, and for a
// link to an item of another library, whose profile this library cannot see: its name may be such a
// cut too.
void TrimLinkNames(RepairRun& run, const std::vector<int>& notCuts) {
  const QString here = ItemHere(run, QStringLiteral("FI")) + QStringLiteral(" AND NOT ") +
                       CutOfProfileName(run, QStringLiteral("FI"), notCuts);
  run.Change(run.Oracle
                 ? QStringLiteral("UPDATE [OWNER].FOLDER_ITEM FI SET DISPLAYNAME = LTRIM(RTRIM(DISPLAYNAME)) "
                                  "WHERE %1")
                       .arg(here)
                 : QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = LTRIM(RTRIM(FI.DISPLAYNAME)) "
                                  "FROM [OWNER].FOLDER_ITEM FI WHERE %1")
                       .arg(here));
}

// A folder with several named local links takes the name of its lowest link, so the outcome does
// not depend on the order in which the database joins the rows. A link that shows only the cut of
// the profile's longer name names nothing: the profile keeps its whole name.
void NameProfilesAfterLinks(RepairRun& run, const QString& library) {
  if (ShowMessage(run.State,
                  QStringLiteral("Do you want to set the profile document names to match the folder "
                                 "displaynames in library ") +
                      library + u'?',
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  run.Status(QStringLiteral("Setting Profile Docname values to Folder_Item displayname in library ") +
             library);
  const std::vector<int> notCuts = LinksNotCut(run);
  TrimLinkNames(run, notCuts);
  const QString named = NamedLocalFolderLink(run, QStringLiteral("FI"), notCuts);
  const QString lowest = NamedLocalFolderLink(run, QStringLiteral("FL"), notCuts);
  if (run.Oracle) {
    run.Change(
        QStringLiteral(
            "UPDATE [OWNER].PROFILE PR SET DOCNAME = (SELECT LTRIM(RTRIM(FI.DISPLAYNAME)) FROM [OWNER].FOLDER_ITEM FI WHERE FI.DOCNUMBER = PR.DOCNUMBER AND %1 AND FI.SYSTEM_ID = (SELECT MIN(FL.SYSTEM_ID) FROM [OWNER].FOLDER_ITEM FL WHERE FL.DOCNUMBER = FI.DOCNUMBER AND %2)) "
            "WHERE PR.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%') "
            "AND EXISTS (SELECT 1 FROM [OWNER].FOLDER_ITEM FI WHERE FI.DOCNUMBER = PR.DOCNUMBER AND %1)")
            .arg(named, lowest));
    return;
  }
  run.Change(
      QStringLiteral(
          "UPDATE [OWNER].PROFILE SET [OWNER].PROFILE.DOCNAME = LTRIM(RTRIM(FI.DISPLAYNAME)) "
          "FROM [OWNER].FOLDER_ITEM FI "
          "WHERE [OWNER].PROFILE.DOCNUMBER = FI.DOCNUMBER AND %1 "
          "AND FI.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%') AND FI.SYSTEM_ID = (SELECT MIN(FL.SYSTEM_ID) FROM [OWNER].FOLDER_ITEM FL WHERE FL.DOCNUMBER = FI.DOCNUMBER AND %2)")
          .arg(named, lowest));
}

// The import folder and the folder itself, linked under the folder as a loop of links leaves them, are
// above it in the walk: neither is one of its sub-folders to remove.
QString ClientSubFolders(int parent) {
  return QStringLiteral(
             "FROM [OWNER].FOLDER_ITEM "
             "WHERE PARENT = %1 AND LIBRARY = 0 "
             "AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')) "
             "AND DOCNUMBER <> %1 AND DOCNUMBER <> %2")
      .arg(QString::number(parent), QString::number(kClientImportFolder));
}

// The folders linked directly under `parent`, stamped as the system's first; highest number first.
std::vector<int> StampAndListSubFolders(RepairRun& run, int parent) {
  run.Change(
      QStringLiteral("UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE(), PATH = 'AMBRELLIS Pendraw' "
                     "WHERE DOCNUMBER IN (SELECT DOCNUMBER %1)")
          .arg(ClientSubFolders(parent)));
  std::vector<int> folders;
  const QueryRows read = ReadRows(run.State,
                                  QStringLiteral("SELECT DOCNUMBER ") + ClientSubFolders(parent) +
                                      QStringLiteral(" ORDER BY DOCNUMBER DESC"),
                                  1);
  if (read.Failed) ++run.Failed;
  for (const QStringList& row : read.Rows)
    if (ValAsInt(row[0]) != 0) folders.push_back(ValAsInt(row[0]));
  return folders;
}

void CleanUpClientImportFolders(RepairRun& run) {
  SharedState& state = run.State;
  if (ShowMessage(state,
                  QStringLiteral("You are %1 - do you want to cleanup the IMPORT.IMPORT folders in library "
                                 "MATTERS?")
                      .arg(state.Program.ClientName),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  if (!ConnectLibrary(state, kClientFolderLibrary)) return;
  run.Status(QStringLiteral("Processing cleanup of IMPORT.IMPORT folders in library MATTERS"));
  for (const int folder : StampAndListSubFolders(run, kClientImportFolder)) {
    if (CommandMetFault(state)) break;
    const QString library = ConnectedLibraryName(state);
    run.Status(QStringLiteral("Processing cleanup of folder %1 in library %2")
                   .arg(QString::number(folder), library));
    for (const int subFolder : StampAndListSubFolders(run, folder))
      Skippable([&] { ClearAndRemoveFolder(state, subFolder, library, kSortAfterRemoval); });
    Skippable([&] { ClearAndRemoveFolder(state, folder, library, kSortAfterRemoval); });
  }
}

}  // namespace

bool CleanupFolders(SharedState& state, const QString& LibraryName) {
  const QString entryLibrary = ConnectedLibraryName(state);
  bool connected = false;
  Skippable([&] { connected = ConnectLibrary(state, LibraryName); });
  RepairRun run{state};
  if (connected) {
    const QString library = ConnectedLibraryName(state);
    run.Library = library;
    Skippable([&] { RepairRootObjects(run, library); });
    Skippable([&] { RepairFolders(run, library); });
    Skippable([&] { RepairFolderItems(run, library); });
    Skippable([&] { NameProfilesAfterLinks(run, library); });
    if (state.Program.ClientName.toUpper() == QLatin1String("PENDRAW"))
      Skippable([&] { CleanUpClientImportFolders(run); });
    // A library at fault was said once: what it kept the repair from doing is no error of the repair's
    // own, nor another workstation's doing.
    const bool atFault = CommandMetFault(state);
    if (run.Failed > 0 && !atFault)
      WriteLog(state, QStringLiteral("Error: %1 statement(s) of the folder repair failed in library %2")
                          .arg(QString::number(run.Failed), library));
    if (!run.HeldFolders.isEmpty() && !atFault)
      WriteLog(state, QStringLiteral("Error: The links of folder(s) #%1 in library %2 were not repaired - "
                                     "another workstation was changing their items; run the repair again")
                          .arg(run.HeldFolders.join(QStringLiteral(", #")), library));
  }
  WriteLog(state, DashLine());
  Skippable([&] {
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  RefreshClientViews(state);
  return connected && run.Failed == 0 && run.HeldFolders.isEmpty();
}

}  // namespace amb
