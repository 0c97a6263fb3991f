#include "common/library/ProgramEnd.h"

#include <QLocale>
#include <QTime>

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/host/StationClaim.h"

namespace amb {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kPlaceholder = QStringLiteral("[]");

QString CheckText(const UiPort& ui, const char* control) {
  return FormatWhole(ui.CheckValue(QLatin1String(control)));
}

QString WholeNumberText(const UiPort& ui, const char* control) {
  return FormatWhole(Val(ui.Text(QLatin1String(control))));
}

// A time as "HH:MM"; a text that is no time of day stays as it is.
QString PauseTimeText(const QString& text) {
  const QString trimmed = Trim(text);
  for (const char* format : {"H:mm", "H:m", "HH:mm"}) {
    const QTime time = QTime::fromString(trimmed, QLatin1String(format));
    if (time.isValid()) return time.toString(QStringLiteral("HH:mm"));
  }
  return text;
}

void AddRunOptions(const SharedState& state, std::vector<SettingWrite>& writes) {
  const UiPort& ui = *state.Ui;
  auto add = [&](const char* key, const QString& value) {
    writes.push_back({kGeneral, QLatin1String(key), value});
  };
  if (const std::optional<QPoint> corner = ui.WindowTopLeftTwips()) {
    add("Screen.Top", FormatWhole(corner->y()));
    add("Screen.Left", FormatWhole(corner->x()));
  }
  add("Loop", CheckText(ui, "CheckLoop"));
  add("Loop_Delay", WholeNumberText(ui, "TextLoopDelay"));
  add("LogMethod", CheckText(ui, "CheckLogMethod"));
  // A log that could not be written is not kept for the next start: it takes the last one that
  // worked, or the temporary folder's.
  if (state.Program.UnwritableLogFile.isEmpty()) add("LogFile", state.Program.LogFilePath);
  add("Retry_Count", WholeNumberText(ui, "TextRetryCount"));
  add("BatchSize", WholeNumberText(ui, "TextBatchSize"));
  add("DisplayErrors", CheckText(ui, "CheckDisplayErrors"));
  add("ProcessOrder", CheckText(ui, "CheckProcessOrder"));
  add("ProcessFolderItems", CheckText(ui, "CheckProcessFolderItems"));
  add("UsePauseTime", CheckText(ui, "CheckPauseTime"));
  add("PauseStart", PauseTimeText(ui.Text(QStringLiteral("TextPauseStart"))));
  add("PauseEnd", PauseTimeText(ui.Text(QStringLiteral("TextPauseEnd"))));
  add("ShowTimer", FlagText(ui.MenuChecked(QStringLiteral("MNAmbrellisShowTimer"))));
  add("LockWorkstation", CheckText(ui, "CheckLockWorkstation"));
  add("TimeStampLogFile", FlagText(ui.MenuChecked(QStringLiteral("MNTimeStampLogFile"))));
}

// Root nodes under `rootSection`; then every child under its parent's text. The rules tree's
// placeholder "[]" is no rule and is not stored.
void AddTreeMarks(const UiPort& ui, const QString& tree, const QString& rootSection,
                  std::vector<SettingWrite>& writes) {
  const int count = ui.TreeNodeCount(tree);
  for (int i = 1; i <= count; ++i)
    if (ui.TreeNodeIsRoot(tree, i))
      writes.push_back({rootSection, ui.TreeNodeText(tree, i), FlagText(ui.TreeNodeChecked(tree, i))});
  QString parent;
  for (int i = 1; i <= count; ++i) {
    const QString text = ui.TreeNodeText(tree, i);
    if (ui.TreeNodeIsRoot(tree, i)) {
      parent = text;
    } else if (text != kPlaceholder) {
      writes.push_back({parent, text, FlagText(ui.TreeNodeChecked(tree, i))});
    }
  }
}

// The guard may mend lost objects, but a session without an application or a log-on cannot be
// mended without asking the user, and the program is ending already.
bool SessionUsable(SharedState& state) {
  if (state.Session.EndingProgram || !IsSet(state.Session.FusionApp) ||
      Trim(state.Session.FusionApp->SecurityToken()).isEmpty())
    return false;
  if (!IsSet(state.Session.LibsObject)) state.Session.LibsObject = state.Session.FusionApp->Libraries();
  return IsSet(state.Session.LibsObject) && state.Session.LibsObject->Count() > 0;
}

// This workstation's maintenance row goes from the primary library only; the walk stops there
// whether or not the library could be connected. A library whose database did not answer in this
// run is not asked again on the way out: its row stays for a later end.
void DeleteMaintenanceRow(SharedState& state) {
  if (!SessionUsable(state)) return;
  const int count = state.Session.LibsObject->Count();
  for (int i = 1; i <= count; ++i) {
    const dm::DmLibraryPtr library = state.Session.LibsObject->Item(i);
    if (!library || !library->IsPrimary()) continue;
    if (state.Library.SilentLibraries.contains(library->Name(), Qt::CaseInsensitive)) return;
    if (ConnectLibrary(state, library->Name())) {
      RunSQL(state, QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS "
                                   "WHERE MASTER_KEY = 'AMBRELLIS' "
                                   "AND SECTION_KEY = 'MAINTENANCE' AND SUB_KEY = 'MACHINE' "
                                   "AND CHAR_VAL = '%1'")
                        .arg(FixSQLText(state.Program.MachineName)));
      ReleaseSqlResults(state);
    }
    return;
  }
}

void ReleaseObjects(SharedState& state) {
  Skippable([&] { state.Session.LibsObject.reset(); });
  Skippable([&] { state.Session.LibraryObject.reset(); });
  Skippable([&] { state.Session.SQLObject.reset(); });
  Skippable([&] {
    if (state.Session.ProfileObject) state.Session.ProfileObject->Close();
    state.Session.ProfileObject.reset();
  });
  Skippable([&] { state.Session.FolderObject.reset(); });
  Skippable([&] { state.Session.FusionApp.reset(); });
  Skippable([&] {
    if (state.Session.BrowserHost) state.Session.BrowserHost->Shutdown();
    state.Session.BrowserHost.reset();
  });
}

void LogEndLine(SharedState& state) {
  const QDateTime now = state.Now();
  const QLocale locale = QLocale::system();
  WriteLog(state, QStringLiteral("%1 Build %2 (%3) Ended on %4 at %5")
                      .arg(kProductName, state.Program.BuildNumber, state.Program.BuildDateText,
                           locale.toString(now.date(), QLocale::LongFormat),
                           locale.toString(now.time(), QLocale::LongFormat)));
  WriteLog(state, DashLine());
}

}  // namespace

std::vector<SettingWrite> ProgramEndSettings(const SharedState& state) {
  std::vector<SettingWrite> writes;
  if (!state.Ui) return writes;
  if (state.Session.RunOptionsLoaded) AddRunOptions(state, writes);
  AddTreeMarks(*state.Ui, QStringLiteral("TVPause"), QStringLiteral("PauseTimer"), writes);
  AddTreeMarks(*state.Ui, QStringLiteral("TVRules"), QStringLiteral("Libraries"), writes);
  return writes;
}

void TakeEndSettingsAsShown(SharedState& state) {
  if (!state.Settings) return;
  for (const SettingWrite& w : ProgramEndSettings(state))
    state.Settings->TakeAsShown(kProductName, w.Section, w.Key, w.Value);
}

void EndProgram(SharedState& state) {
  if (state.Session.ProgramEndStarted) return;
  state.Session.ProgramEndStarted = true;

  Skippable([&] {
    if (state.Ui) state.Ui->SetStatusText(QStringLiteral("Ending program - please wait..."));
    MonitorHeartbeat(state);
  });
  Skippable([&] {
    const std::vector<SettingWrite> writes = ProgramEndSettings(state);
    for (const SettingWrite& w : writes)
      Skippable([&] {
        if (state.Settings) state.Settings->SaveSetting(kProductName, w.Section, w.Key, w.Value);
      });
    if (state.Settings) state.Settings->Sync();
  });
  Skippable([&] { DeleteMaintenanceRow(state); });
  // From here no session guard may ask anything: the session is being taken down.
  state.Session.EndingProgram = true;
  ReleaseObjects(state);
  Skippable([&] { LogEndLine(state); });
  if (!state.Session.EndProcess) return;
  // The process ends from within the run that holds the station's claim: its file is emptied here,
  // or it would name this process after the end.
  if (state.Claims) state.Claims->ReleaseAll();
  state.Session.EndProcess(state.Session.ExitCode);
}

}  // namespace amb
