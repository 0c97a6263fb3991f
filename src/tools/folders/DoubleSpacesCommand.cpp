#include "tools/folders/DoubleSpacesCommand.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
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
};

const SpaceStage kStages[] = {
    {"Removing duplicate spaces in folder profiles",
     "SELECT P.DOCNUMBER, P.DOCNAME FROM [OWNER].PROFILE P "
     "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION WHERE P.DOCNAME LIKE '%  %' "
     "AND A.APPLICATION = 'FOLDER'",
     "UPDATE [OWNER].PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2",
     "There are no duplicate spaces found in folder profiles"},
    {"Removing duplicate spaces in folder_items",
     "SELECT SYSTEM_ID, DISPLAYNAME FROM [OWNER].FOLDER_ITEM WHERE DISPLAYNAME LIKE '%  %' "
     "AND NODE_TYPE = 'F'",
     "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = '%1' WHERE SYSTEM_ID = %2",
     "There are no duplicate spaces found in folder_items"},
};

// The rows the stage changed.
int RunStage(SharedState& state, const SpaceStage& stage) {
  ShowStatus(state, QLatin1String(stage.Status));
  WriteLog(state, DashLine());
  std::vector<std::pair<QString, QString>> work;  // key, trimmed name
  for (const QStringList& row : ReadRows(state, QLatin1String(stage.Query), 2).Rows)
    if (!row[1].isEmpty()) work.emplace_back(FormatWhole(Val(row[0])), Trim(row[1]));
  if (work.empty()) {
    ShowStatus(state, QLatin1String(stage.NoneFound));
    WriteLog(state, DashLine());
    return 0;
  }
  int changed = 0;
  for (const auto& [key, name] : work) {
    const QString collapsed = CollapseBlanks(name);
    if (collapsed.isEmpty() || collapsed == name) continue;
    Skippable([&] {
      changed += RunChange(state, QString::fromLatin1(stage.Update).arg(FixSQLText(collapsed), key));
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
      for (const SpaceStage& stage : kStages) Skippable([&] { changed += RunStage(state, stage); });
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
