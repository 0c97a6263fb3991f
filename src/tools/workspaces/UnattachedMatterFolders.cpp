#include "tools/workspaces/UnattachedMatterFolders.h"

#include <algorithm>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/workspaces/AddToWorkspace.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/ClientWorkspaceRun.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/ToolWindow.h"

namespace amb {

namespace {

struct UnattachedFolder {
  QString Folder;
  QString Library;
  QString Text;
  int Item = 0;  // the SYSTEM_ID the lost item row had
};

// The left-over rows of items that pointed into the folder library. The item's text is taken from
// its NAME or LINKNAME row: its DESCRIPTION carries the library's name after the text.
std::vector<UnattachedFolder> ReadFolders(SharedState& state, const BuilderRun& run) {
  const QString link = GroupableData(state, QStringLiteral("R1.DATA"));
  const QString library = GroupableData(state, QStringLiteral("R2.DATA"));
  const QString text = GroupableData(state, QStringLiteral("R3.DATA"));
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT DISTINCT %1, %2, %3, R3.ENTITYID "
                     "FROM [OWNER].REGISTRY R1, [OWNER].REGISTRY R2, [OWNER].REGISTRY R3 "
                     "WHERE R1.ENTITYID = R2.ENTITYID AND R2.ENTITYID = R3.ENTITYID AND R1.NAME = 'LINKID' "
                     "AND R2.NAME = 'LIBRARY' AND R2.DATA%4 AND R3.NAME IN ('NAME', 'LINKNAME') "
                     "AND R3.DATA LIKE '%]%' AND R3.ENTITYID NOT IN (SELECT SYSTEM_ID FROM [OWNER].REGISTRY) "
                     "ORDER BY %3, %1, %2")
          .arg(link, library, text, DataIs(state, run.FolderLibrary)),
      4);
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(read.Rows.size())));
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  std::vector<UnattachedFolder> folders;
  for (const QStringList& row : NumberedRows(read)) {
    auto same = std::find_if(folders.begin(), folders.end(), [&](const UnattachedFolder& f) {
      return f.Folder == row[0] && f.Library == row[1];
    });
    if (same != folders.end()) {
      same->Text = row[2];
      continue;
    }
    folders.push_back({row[0], row[1], row[2], ValAsInt(row[3])});
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(folders.size())));
  }
  return folders;
}

// Marks the listed users the query names; false when the query failed.
bool MarkUsers(SharedState& state, BuilderRun& run, const QString& column, const MatterCodes& codes) {
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT A.USER_ID FROM [OWNER].PEOPLE A "
          "WHERE A.SYSTEM_ID IN (SELECT DISTINCT %1 FROM [OWNER].PROFILE WHERE MATTER = (SELECT SYSTEM_ID FROM [OWNER].MATTER WHERE MATTER_ID = '%2' AND CLIENT_ID = (SELECT SYSTEM_ID FROM [OWNER].CLIENT WHERE CLIENT_ID = '%3'))) ")
          .arg(column, FixSQLText(codes.Matter), FixSQLText(codes.Client)),
      1);
  for (const QStringList& row : read.Rows) {
    auto user = std::find_if(run.Users.begin(), run.Users.end(),
                             [&](const BuilderUser& u) { return u.UserId == row[0]; });
    if (user != run.Users.end()) user->Marked = true;
  }
  return !read.Failed;
}

// True when the folder is in the workspace of every marked user, and so its rows may go.
bool AddToMarkedUsers(SharedState& state, BuilderRun& run, const UnattachedFolder& folder) {
  bool all = true;
  for (BuilderUser& user : run.Users) {
    if (!user.Marked) continue;
    WorkspaceItemRequest request;
    request.WorkspaceItem = folder.Text;
    request.Docnumber = ClampToInt(Val(folder.Folder));
    request.User_ID = user.UserId;
    request.WorkspaceName = run.Workspace;
    request.Folder_Library = folder.Library;
    request.Item_Type = QStringLiteral("F");
    request.AddRemoteItems = 1;
    request.AddLocalItems = 1;
    request.Document_Library = run.Library;
    request.UsePrimaryLibrary = true;
    if (!AddToWorkspace(state, request)) all = false;
    user.Marked = false;
  }
  return all;
}

// True when the folder's left-over rows may go.
bool RestoreFolder(SharedState& state, BuilderRun& run, const UnattachedFolder& folder) {
  for (BuilderUser& user : run.Users) user.Marked = false;
  const MatterCodes codes = ReadMatterCodes(folder.Text);
  if (codes.Client.isEmpty() || codes.Matter.isEmpty()) {
    WriteLog(state,
             QStringLiteral("Client or Matter not extracted from folder name \"%1\"").arg(folder.Text));
    return true;
  }
  // Without both answers the users are not known; the rows are the only trace of the lost item.
  if (!MarkUsers(state, run, QStringLiteral("AUTHOR"), codes) ||
      !MarkUsers(state, run, QStringLiteral("TYPIST"), codes)) {
    LogWithDash(state,
                QStringLiteral("Warning: The users of matter %1.%2 could not be read - workspace item %3 "
                               "is kept for a later run")
                    .arg(codes.Client, codes.Matter, QString::number(folder.Item)));
    return false;
  }
  return AddToMarkedUsers(state, run, folder);
}

}  // namespace

MatterCodes ReadMatterCodes(const QString& itemText) {
  QString code = itemText;
  const qsizetype close = code.indexOf(u']');
  if (close >= 0) code = code.left(close);
  const qsizetype open = code.indexOf(u'[');
  if (open >= 0) code = code.mid(open + 1);
  code = Trim(code);
  const qsizetype point = code.indexOf(u'.');
  if (point < 0) return {};
  return {code.left(point), code.mid(point + 1)};
}

void RestoreUnattachedFolders(SharedState& state, BuilderRun& run) {
  // The workspaces cached by an earlier run of this program, or in the library before, may be gone
  // or of another library: they are looked up afresh.
  state.Caches.WorkspaceCacheCount = 0;
  state.Caches.WorkspaceCache.assign(1, {});
  ShowStatus(state, QStringLiteral("Retrieving list of unattached folders in library ") + run.Library);
  LogDashLine(state);
  const std::vector<UnattachedFolder> folders = ReadFolders(state, run);
  if (folders.empty()) {
    LogWithDash(state, QStringLiteral("No unattached folders found in library ") + run.Library);
    return;
  }
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(folders.size())));
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  ShowStatus(state, QStringLiteral(
                        "Processing %1 unattached folder(s) for %2 user(s) in library %3 (library %4 of %5)")
                        .arg(QString::number(folders.size()), QString::number(run.Users.size()), run.Library,
                             QString::number(run.Position), QString::number(run.Libraries.size())));
  LogDashLine(state);
  // A user missing from the list may be one of the matter's: the rows are then the only trace of the
  // item for the run that lists that user.
  if (!run.EveryUserListed)
    LogWithDash(state, QStringLiteral("Warning: Not every user's workspace could be made - the rows of lost "
                                      "workspace items are kept for a later run"));
  for (size_t i = 0; i < folders.size(); ++i) {
    const UnattachedFolder& folder = folders[i];
    if (RestoreFolder(state, run, folder) && run.EveryUserListed && !folder.Folder.isEmpty() &&
        !folder.Library.isEmpty())
      RunChange(state, QStringLiteral("DELETE FROM [OWNER].REGISTRY WHERE ENTITYID = %1").arg(folder.Item));
    LogDashLine(state);
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
    if ((i + 1) % 100 == 0 && state.Ui) state.Ui->PumpEvents();
  }
}

}  // namespace amb
