#include "mainwindow/LogMenuEntries.h"

#include <QPushButton>
#include <algorithm>
#include <exception>

#include "common/FileViewer.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/UiPort.h"
#include "files/WholeFile.h"
#include "mainwindow/AboutWindow.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"

namespace amb {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kLogFileKey = QStringLiteral("LogFile");

void ChooseLogFolder(SharedState& state) {
  if (state.Program.TempFolder.isEmpty()) state.Program.TempFolder = state.Program.ProgramFolder;
  if (!state.Dialog) return;

  FileDialogRequest request;
  request.title = QStringLiteral("Select location for log file:");
  // The stored path, else the log in use, else the temporary folder.
  QString offered =
      state.Program.LogFilePath.isEmpty() ? state.Program.TempFolder : state.Program.LogFilePath;
  if (state.Settings) offered = state.Settings->GetSetting(kProductName, kGeneral, kLogFileKey, offered);
  request.initialPath = offered;
  request.filter = QStringLiteral("Log files (*.log)");
  const std::optional<QString> chosen = state.Dialog->SaveFile(request);
  if (!chosen || chosen->isEmpty()) return;

  state.Program.CurrentLogFile.clear();  // the writer derives today's name afresh with its next line
  state.Program.LogFilePath = LogPathInFolderOf(*chosen);
  // A folder the log cannot be written in is not kept for the next start; the log's own write says
  // why.
  if (state.Settings && WhyNoFileCanBeMade(state.Program.LogFilePath).isEmpty())
    state.Settings->SaveSetting(kProductName, kGeneral, kLogFileKey, state.Program.LogFilePath);
  if (state.Ui) state.Ui->SetToolTip(QStringLiteral("ButtonLogDir"), state.Program.LogFilePath);
}

}  // namespace

QString LogPathInFolderOf(const QString& chosen) {
  const int separator = std::max(chosen.lastIndexOf(u'/'), chosen.lastIndexOf(u'\\'));
  if (separator < 0) return chosen + u'/' + kLogFileName;
  return chosen.left(separator + 1) + kLogFileName;
}

void ButtonLogDir_Click(SharedState& state) {
  try {
    ChooseLogFolder(state);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("ButtonLogDir_Click"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, QStringLiteral("ButtonLogDir_Click"), QString());
  }
}

void MNAmbrellisViewLog_Click(SharedState& state) {
  ViewTodaysLog(state);
}

void MNAmbrellisPurgeLog_Click(SharedState& state) {
  PurgeFile(state, state.Program.CurrentLogFile);
  // The purge's own closing line may be a repeat that the writer drops, and with it the check.
  UpdateLogMenus(state);
}

void MNHelpReadme_Click(SharedState& state) {
  ViewFile(state, state.Program.ReadmeFilePath);
}

void ConnectLogAndHelpEntries(DMMain& window, SharedState& state) {
  // The log folder's dialog and the purge's question would hold a run until they are answered, and
  // both change the file the run writes to.
  QObject::connect(window.ButtonLogDir, &QPushButton::clicked, &window,
                   WhenNoRun(state, QStringLiteral("Select location for log file"),
                             [&state] { ButtonLogDir_Click(state); }));
  ConnectMenuHandlers(
      window,
      {
          {QLatin1String("MNAmbrellisViewLog"), [&state] { MNAmbrellisViewLog_Click(state); }},
          {QLatin1String("MNAmbrellisPurgeLog"),
           WhenNoRun(state, QStringLiteral("Purge Log"), [&state] { MNAmbrellisPurgeLog_Click(state); })},
          {QLatin1String("MNHelpReadme"), [&state] { MNHelpReadme_Click(state); }},
          {QLatin1String("MNAmbrellisHelp"), [&window, &state] { MNAmbrellisHelp_Click(window, state); }},
      });
}

}  // namespace amb
