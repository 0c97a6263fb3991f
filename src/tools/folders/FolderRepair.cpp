#include "tools/folders/FolderRepair.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"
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
  int Failed = 0;
  // Folders whose links were left because another workstation was changing their items.
  QStringList HeldFolders;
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

void RepairRootObjects(RepairRun& run, const QString& library) {
  run.Status(QStringLiteral("Setting ROOT_OBJECT values in library ") + library);
  run.Change(
      QStringLiteral("DELETE FROM [OWNER].ROOT_OBJECT WHERE DOCNUMBER IS NULL "
                     "OR DOCNUMBER NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE)"));
  // Oracle has no UPDATE ... FROM: the name comes from a sub-query on the same row. A link or root
  // entry keeps the first 128 characters of the profile's name.
  run.Change(
      run.Oracle
          ? QStringLiteral(
                "UPDATE [OWNER].ROOT_OBJECT RO SET DISPLAYNAME = (SELECT SUBSTR(PR.DOCNAME, 1, 128) FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = RO.DOCNUMBER) "
                "WHERE EXISTS (SELECT 1 FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = RO.DOCNUMBER AND (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL))")
          : QStringLiteral(
                "UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = LEFT(PR.DOCNAME, 128) FROM [OWNER].ROOT_OBJECT RO "
                "JOIN [OWNER].PROFILE PR ON RO.DOCNUMBER = PR.DOCNUMBER "
                "WHERE (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL)"));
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
  run.Change(
      run.Oracle
          ? QStringLiteral(
                "UPDATE [OWNER].FOLDER_ITEM FI SET DISPLAYNAME = (SELECT SUBSTR(PR.DOCNAME, 1, 128) FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = FI.DOCNUMBER) "
                "WHERE (FI.DISPLAYNAME = '' OR FI.DISPLAYNAME IS NULL) "
                "AND EXISTS (SELECT 1 FROM [OWNER].PROFILE PR WHERE PR.DOCNUMBER = FI.DOCNUMBER AND (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL AND PR.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%')))")
          : QStringLiteral(
                "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = LEFT(PR.DOCNAME, 128) FROM [OWNER].FOLDER_ITEM FI "
                "JOIN [OWNER].PROFILE PR ON FI.DOCNUMBER = PR.DOCNUMBER "
                "WHERE (FI.DISPLAYNAME = '' OR FI.DISPLAYNAME IS NULL) "
                "AND (PR.DOCNAME <> '' AND PR.DOCNAME IS NOT NULL AND PR.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%'))"));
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

// A local link of alias `alias` whose name is the first 128 characters of its profile's longer
// name, as the platform cuts it: a blank it ends on belongs to the cut, and the name is the
// profile's whole name, which the filing looks the folder up by.
QString CutOfProfileName(const QString& alias, bool oracle) {
  return QStringLiteral(
             "EXISTS (SELECT 1 FROM [OWNER].PROFILE PC WHERE PC.DOCNUMBER = %1.DOCNUMBER "
             "AND (%1.LIBRARY = 0 OR %1.LIBRARY IS NULL) AND %2 > 128 AND %1.DISPLAYNAME = %3)")
      .arg(alias, oracle ? QStringLiteral("LENGTH(PC.DOCNAME)") : QStringLiteral("LEN(PC.DOCNAME)"),
           oracle ? QStringLiteral("SUBSTR(PC.DOCNAME, 1, 128)") : QStringLiteral("LEFT(PC.DOCNAME, 128)"));
}

// A local folder link with a name of its own, of alias `alias`.
QString NamedLocalFolderLink(const QString& alias, bool oracle) {
  return QStringLiteral(
             "(%1.LIBRARY = 0 OR %1.LIBRARY IS NULL) AND %1.NODE_TYPE = 'F' "
             "AND (%1.DISPLAYNAME <> '' AND %1.DISPLAYNAME IS NOT NULL) AND NOT %2")
      .arg(alias, CutOfProfileName(alias, oracle));
}

// Blanks around a link's name go, but for a link that shows the cut of its profile's name.
void TrimLinkNames(RepairRun& run) {
  const QString cut = CutOfProfileName(QStringLiteral("FI"), run.Oracle);
  run.Change(run.Oracle
                 ? QStringLiteral("UPDATE [OWNER].FOLDER_ITEM FI SET DISPLAYNAME = "
                                  "LTRIM(RTRIM(DISPLAYNAME)) WHERE NOT %1")
                       .arg(cut)
                 : QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = LTRIM(RTRIM(FI.DISPLAYNAME)) "
                                  "FROM [OWNER].FOLDER_ITEM FI WHERE NOT %1")
                       .arg(cut));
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
  TrimLinkNames(run);
  const QString named = NamedLocalFolderLink(QStringLiteral("FI"), run.Oracle);
  const QString lowest = NamedLocalFolderLink(QStringLiteral("FL"), run.Oracle);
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
          "FROM [OWNER].FOLDER_ITEM FI WHERE [OWNER].PROFILE.DOCNUMBER = FI.DOCNUMBER AND %1 "
          "AND FI.DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%') AND FI.SYSTEM_ID = (SELECT MIN(FL.SYSTEM_ID) FROM [OWNER].FOLDER_ITEM FL WHERE FL.DOCNUMBER = FI.DOCNUMBER AND %2)")
          .arg(named, lowest));
}

QString ClientSubFolders(int parent) {
  return QStringLiteral(
             "FROM [OWNER].FOLDER_ITEM WHERE PARENT = %1 AND LIBRARY = 0 "
             "AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER'))")
      .arg(parent);
}

// The folders linked directly under `parent`, stamped as the system's first; highest number first.
std::vector<int> StampAndListSubFolders(RepairRun& run, int parent) {
  run.Change(
      QStringLiteral("UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE(), PATH = 'AMBRELLIS Pendraw' "
                     "WHERE DOCNUMBER IN (SELECT DOCNUMBER ") +
      ClientSubFolders(parent) + u')');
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
    Skippable([&] { RepairRootObjects(run, library); });
    Skippable([&] { RepairFolders(run, library); });
    Skippable([&] { RepairFolderItems(run, library); });
    Skippable([&] { NameProfilesAfterLinks(run, library); });
    if (state.Program.ClientName.toUpper() == QLatin1String("PENDRAW"))
      Skippable([&] { CleanUpClientImportFolders(run); });
    if (run.Failed > 0)
      WriteLog(state, QStringLiteral("Error: %1 statement(s) of the folder repair failed in library %2")
                          .arg(QString::number(run.Failed), library));
    if (!run.HeldFolders.isEmpty())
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
