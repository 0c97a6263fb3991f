#include "tools/workspaces/ClientWorkspaceBuilder.h"

#include <algorithm>

#include "common/Dialogs.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "filing/FilingSteps.h"
#include "setup/QueueTable.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/ClientWorkspaceRun.h"
#include "tools/workspaces/PropertylessItems.h"
#include "tools/workspaces/ToolWindow.h"
#include "tools/workspaces/UnattachedMatterFolders.h"
#include "tools/workspaces/UserWorkspaces.h"

namespace amb {

namespace {

const QString kWorkspaceKey = QStringLiteral("MKR_WORKSPACE");
const QString kFolderLibraryKey = QStringLiteral("MKR_FOLDER_LIBRARY");

// False when the administrator does not confirm a run over several libraries.
bool ChooseLibraries(SharedState& state, BuilderRun& run) {
  if (SelectLibrary(state)) {
    run.Libraries = {ConnectedLibraryName(state)};
    return true;
  }
  run.Libraries = SessionLibraries(state);
  if (ShowMessage(state, QStringLiteral("Process from top to bottom? (No processes from bottom to top)"),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    std::reverse(run.Libraries.begin(), run.Libraries.end());
  return run.Libraries.size() <= 1 ||
         ShowMessage(state,
                     QStringLiteral("Are you sure you want to process this function on %1 Libraries?")
                         .arg(run.Libraries.size()),
                     BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

bool InHouseClient(const SharedState& state) {
  return IsInHouseClient(state.Program.ClientName);
}

QString Ask(SharedState& state, const QString& prompt, const QString& key, const QString& fallback) {
  const QString offered =
      state.Settings ? state.Settings->GetSetting(kProductName, QStringLiteral("General"), key, fallback)
                     : fallback;
  const std::optional<QString> answer =
      state.Dialog ? state.Dialog->InputBox(prompt, state.Program.AppTitle, offered) : std::nullopt;
  return answer.value_or(QString());
}

void Remember(SharedState& state, const QString& key, const QString& value) {
  if (state.Settings) state.Settings->SaveSetting(kProductName, QStringLiteral("General"), key, value);
}

// False when an answer was empty.
bool ChooseWorkspace(SharedState& state, BuilderRun& run) {
  if (InHouseClient(state)) {
    run.Workspace = QStringLiteral("MATTERS");
    run.FolderLibrary = QStringLiteral("MKR_AMBRELLIS");
    return true;
  }
  run.Workspace = Ask(state, QStringLiteral("Enter the name of the workspace to process"), kWorkspaceKey,
                      QStringLiteral("My Matters"));
  if (run.Workspace.isEmpty()) return false;
  Remember(state, kWorkspaceKey, run.Workspace);
  run.FolderLibrary = Trim(Ask(state, QStringLiteral("Enter the name of the folder library"),
                               kFolderLibraryKey, QStringLiteral("VUZADA")));
  if (run.FolderLibrary.isEmpty()) return false;
  Remember(state, kFolderLibraryKey, run.FolderLibrary);
  return true;
}

bool FolderLibraryExists(SharedState& state, const BuilderRun& run) {
  for (const QString& name : SessionLibraries(state))
    if (name.toUpper() == run.FolderLibrary.toUpper()) return true;
  const QString text =
      run.FolderLibrary + QStringLiteral(" cannot be processed or does not exist - job canceled.");
  WriteLog(state, text);
  BuilderSeparator(state);
  ShowMessage(state, text, BoxIcon::Exclamation);
  return false;
}

// False when another computer's marker row is in the library.
bool MarkLibrary(SharedState& state) {
  if (RunCount(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].%1 WHERE SID = %2")
                          .arg(kQueueTable)
                          .arg(kQueueMarkerSid)) != 0) {
    LogWithDash(state, QStringLiteral("It appears another computer is running this process"));
    return false;
  }
  RunChange(state,
            QStringLiteral("INSERT INTO [OWNER].%1 (SID) VALUES (%2)").arg(kQueueTable).arg(kQueueMarkerSid));
  return true;
}

void UnmarkLibrary(SharedState& state, const BuilderRun& run) {
  ShowStatus(state, QStringLiteral("Finished with library ") + run.Library);
  BuilderSeparator(state);
  RunChange(state,
            QStringLiteral("DELETE FROM [OWNER].%1 WHERE SID = %2").arg(kQueueTable).arg(kQueueMarkerSid));
}

void BuildWorkspaces(SharedState& state, BuilderRun& run) {
  CreateControlRecords(state, run);
  CreateMissingWorkspaces(state, run);
  RepairWorkspaceProperties(state, run);
  if (run.Users.empty()) return;
  RepairPropertylessItems(state, run);
  RestoreUnattachedFolders(state, run);
}

void ProcessLibrary(SharedState& state, BuilderRun& run, const QString& name) {
  if (!ConnectLibrary(state, name)) {
    LogWithDash(state, QStringLiteral("Skipping library ") + name);
    return;
  }
  if (!MarkLibrary(state)) return;
  run.Library = ConnectedLibraryName(state);
  Skippable([&] { BuildWorkspaces(state, run); });
  // The stages leave the library in hand connected; the marker goes only from there.
  bool connected = false;
  Skippable([&] { connected = ConnectLibrary(state, run.Library); });
  if (connected) UnmarkLibrary(state, run);
}

void RunBuilder(SharedState& state) {
  BuilderRun run;
  if (!ChooseLibraries(state, run)) return;
  state.Rules.KeepLoadedRules = true;
  if (!ChooseWorkspace(state, run) || !FolderLibraryExists(state, run)) return;
  if (state.Ui) state.Ui->SetBusyPointer(true);
  for (int i = 0; i < run.Libraries.size(); ++i) {
    run.Position = i + 1;
    Skippable([&] { ProcessLibrary(state, run, run.Libraries[i]); });
    SetLabel(state, "LabelTotal", QStringLiteral("0"));
    SetLabel(state, "LabelRead", QStringLiteral("0"));
  }
  ShowMessage(state, QStringLiteral("Finished cleaning up %1 libraries").arg(run.Libraries.size()),
              BoxIcon::Information);
}

}  // namespace

void MorvelWSCleanup(SharedState& state) {
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString caption = state.Ui ? state.Ui->StatusText() : QString();
  if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Selecting library to process"));
  Skippable([&] { RunBuilder(state); });
  Skippable([&] {
    BuilderSeparator(state);
    state.Rules.KeepLoadedRules = false;
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  if (state.Ui) {
    state.Ui->SetStatusText(caption);
    state.Ui->SetBusyPointer(false);
  }
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
}

}  // namespace amb
