#include "tools/folders/DoubleSpacesCommand.h"

#include <set>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderSort.h"
#include "security/ClientViews.h"
#include "tools/folders/BlankRuns.h"
#include "tools/folders/CommandWindow.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

struct SpaceStage {
  const char* Status;
  const char* Query;
  const char* Update;  // %1 the name, %2 the row's key
  const char* NoneFound;
  // The rows are folder links whose third column is the name of the profile of a folder of this
  // library they link (empty for another library's), then their parent and its library.
  bool LinksToFolders = false;
};

const SpaceStage kStages[] = {
    {"Removing duplicate spaces in folder profiles",
     "SELECT P.DOCNUMBER, P.DOCNAME FROM [OWNER].PROFILE P "
     "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
     "WHERE P.DOCNAME LIKE '%  %' AND A.APPLICATION = 'FOLDER'",
     "UPDATE [OWNER].PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2",
     "There are no duplicate spaces found in folder profiles"},
    {"Removing duplicate spaces in folder_items",
     "SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, P.DOCNAME, FI.PARENT, FI.PARENT_LIBRARY FROM [OWNER].FOLDER_ITEM FI "
     "LEFT OUTER JOIN [OWNER].PROFILE P ON P.DOCNUMBER = FI.DOCNUMBER AND (FI.LIBRARY = 0 OR FI.LIBRARY IS NULL OR FI.LIBRARY = (SELECT SYSTEM_ID FROM [OWNER].REMOTE_LIBRARIES WHERE LIBRARY_NAME = '%1')) "
     "WHERE FI.DISPLAYNAME LIKE '%  %' AND FI.NODE_TYPE = 'F'",
     "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = '%1' WHERE SYSTEM_ID = %2",
     "There are no duplicate spaces found in folder_items", true},
};

// The stage's query, with the connected library's name where it tells this library's own folders.
QString StageQuery(SharedState& state, const SpaceStage& stage) {
  const QString query = QLatin1String(stage.Query);
  return query.contains(QLatin1String("%1")) ? query.arg(FixSQLText(ConnectedLibraryName(state))) : query;
}

struct Rename {
  QString Key;
  QString Name;  // trimmed
  QString NewName;
  int Parent = 0;  // the folder of this library whose chain holds the renamed link
};

// The stage's rows with their names collapsed. A link to a folder of this library keeps the cut of
// the folder's name, which the profile stage before has collapsed: a run of blanks in the cut lets
// more of the name in.
std::vector<Rename> ReadRenames(SharedState& state, const SpaceStage& stage) {
  std::vector<Rename> work;
  for (const QStringList& row :
       ReadRows(state, StageQuery(state, stage), stage.LinksToFolders ? 5 : 2).Rows) {
    if (row[1].isEmpty()) continue;
    const QString name = Trim(row[1]);
    const bool followsProfile = stage.LinksToFolders && !row[2].isEmpty();
    const bool localParent = stage.LinksToFolders && Val(row[4]) == 0;
    work.push_back(
        {FormatWhole(Val(row[0])), name,
         followsProfile ? CollapsedLinkName(name, row[2], ColumnUnitsOf(state)) : CollapseBlanks(name),
         localParent ? static_cast<int>(Val(row[3])) : 0});
  }
  return work;
}

// The rows the stage changed; `parents` takes the folders whose chains hold a renamed link.
int RunStage(SharedState& state, const SpaceStage& stage, std::set<int>& parents) {
  ShowStatus(state, QLatin1String(stage.Status));
  WriteLog(state, DashLine());
  const std::vector<Rename> work = ReadRenames(state, stage);
  if (work.empty()) {
    ShowStatus(state, QLatin1String(stage.NoneFound));
    WriteLog(state, DashLine());
    return 0;
  }
  int changed = 0;
  for (const Rename& row : work) {
    if (CommandMetFault(state)) break;
    if (row.NewName.isEmpty() || row.NewName == row.Name) continue;
    Skippable([&] {
      const int renamed =
          RunChange(state, QString::fromLatin1(stage.Update).arg(FixSQLText(row.NewName), row.Key));
      changed += renamed;
      if (renamed > 0 && row.Parent > 0) parents.insert(row.Parent);
    });
  }
  return changed;
}

}  // namespace

bool RemoveDupSpaces(SharedState& state) {
  if (!LibraryCommandMayStart(state, QStringLiteral("RemoveDupSpaces"))) return false;
  const CommandEntry entry = NoteCommandEntry(state);
  if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Selecting library to process"));
  bool chosen = false;
  Skippable([&] { chosen = SelectLibrary(state); });
  if (chosen) {
    // Renamed folders change the order of the chains they are in, which this station may hold.
    WhileStationClaimed(state, QStringLiteral("Remove Duplicate Spaces"), [&] {
      int changed = 0;
      std::set<int> parents;
      for (const SpaceStage& stage : kStages)
        if (!CommandMetFault(state)) Skippable([&] { changed += RunStage(state, stage, parents); });
      // A renamed link stands elsewhere in its chain's name order.
      for (const int parent : parents)
        if (!CommandMetFault(state))
          Skippable([&] { SortFolders(state, parent, ConnectedLibraryName(state), 0); });
      const QString text = QStringLiteral("There were %1 item(s) changed").arg(changed);
      ShowMessage(state, text, BoxIcon::Information);
      WriteLog(state, text);
      WriteLog(state, DashLine());
    });
  }
  WriteLog(state, DashLine());
  RefreshClientViews(state);
  ReconnectAndEndRun(state, entry);
  RestoreStatusLine(state, entry);
  return chosen;
}

void MNRemoveDupSpaces_Click(SharedState& state) {
  Skippable([&] { RemoveDupSpaces(state); });
}

}  // namespace amb
