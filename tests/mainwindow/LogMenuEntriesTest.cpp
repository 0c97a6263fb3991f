// The log folder button and the log and help entries of the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "DMMainFixture.h"
#include "FakeViewers.h"
#include "ScriptedDialogs.h"
#include "StateFixture.h"
#include "common/Log.h"
#include "mainwindow/LogMenuEntries.h"
#include "mainwindow/SplashWindow.h"

using namespace amb;

namespace {

// A fixed moment returned by state.Clock, so the day part of today's log name is the same on every
// run.
const QDateTime kToday(QDate(2020, 8, 5), QTime(9, 30));

class LogMenuEntriesTest : public test::StateFixture {
 protected:
  // Makes an executable named opener in a temporary bin folder and puts only that folder on the
  // fake PATH, so the desktop viewers find it; the tests read the starts back from the launcher.
  LogMenuEntriesTest() {
    opener = test::MakeProgram(TempPath(QStringLiteral("bin")), QStringLiteral("xdg-open"));
    environment.variables[QStringLiteral("PATH")] = TempPath(QStringLiteral("bin"));
    state.Viewers = &viewers;
    state.Clock = [] { return kToday; };
    state.Program.TempFolder = dir.path();
  }

  // The day file that LogFileName derives from the configured log path and the fixed day; the
  // tests compare CurrentLogFile, box texts and launch arguments with it.
  QString TodaysLog() const { return LogFileName(state.Program.LogFilePath, kToday.date()); }

  // Append mode creates a missing file without emptying one that exists; a failed ASSERT here
  // returns only from this helper.
  static void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
  }

  // Reads the kept LogFile setting; empty means nothing was stored.
  QString StoredLogFile() const {
    return settings.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("LogFile"));
  }

  QString opener;
  test::ViewerEnvironment environment;
  test::RecordingViewerLauncher launcher;
  // Declared after environment and launcher, which it is built from, so they are constructed
  // first.
  host::DesktopViewers viewers{environment, launcher};
};

// The result is the fixed log name in the folder of the chosen path. A trailing separator marks
// the path itself as the folder, a bare name is taken as a folder and gets a '/', and backslashes
// are kept as given.
TEST(LogPathInFolderOfTest, KeepsOnlyTheFolderOfTheChosenPath) {
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("D:\\Logs\\mine.txt"), QStringLiteral("D:\\Logs\\Ambrellis_Maintenance.log")},
      {QStringLiteral("/var/log/ambrellis/mine.txt"),
       QStringLiteral("/var/log/ambrellis/Ambrellis_Maintenance.log")},
      {QStringLiteral("/srv/logs/"), QStringLiteral("/srv/logs/Ambrellis_Maintenance.log")},
      {QStringLiteral("logs"), QStringLiteral("logs/Ambrellis_Maintenance.log")},
  };
  for (const auto& [chosen, expected] : cases)
    EXPECT_EQ(LogPathInFolderOf(chosen), expected) << chosen.toStdString();
}

TEST_F(LogMenuEntriesTest, ANewLogFolderIsStoredAndTakesEffectWithTheNextLine) {
  // Verbose logging on, so WriteLog names today's file in CurrentLogFile.
  ui.checks[QStringLiteral("CheckLogMethod")] = 1;
  WriteLog(state, QStringLiteral("before the move"));
  ASSERT_EQ(state.Program.CurrentLogFile, TodaysLog());

  const QString folder = TempPath(QStringLiteral("moved"));
  QDir().mkpath(folder);
  dialogs.ExpectText(folder + QStringLiteral("/mine.txt"));
  // Choosing a file in the new folder sets the path, the kept setting and the tooltip to that
  // folder plus the fixed name. It also clears CurrentLogFile, so the next line derives its day
  // file in the new folder.
  ButtonLogDir_Click(state);

  const QString expected = folder + QStringLiteral("/Ambrellis_Maintenance.log");
  EXPECT_EQ(dialogs.prompts.back(), QStringLiteral("Select location for log file:"));
  EXPECT_EQ(state.Program.LogFilePath, expected);
  EXPECT_EQ(StoredLogFile(), expected);
  EXPECT_EQ(ui.toolTips.value(QStringLiteral("ButtonLogDir")), expected);
  EXPECT_TRUE(state.Program.CurrentLogFile.isEmpty());

  WriteLog(state, QStringLiteral("after the move"));
  EXPECT_EQ(state.Program.CurrentLogFile, folder + QStringLiteral("/Ambrellis_Maintenance_20200805.log"));
  EXPECT_TRUE(QFileInfo::exists(state.Program.CurrentLogFile));
}

// A folder no file can be made in is used for the run, whose log says why, but not kept for the
// next start.
TEST_F(LogMenuEntriesTest, AFolderTheLogCannotBeWrittenInIsNotStored) {
  // plain is made a file, so the folder plain/logs cannot be created under it.
  Touch(TempPath(QStringLiteral("plain")));
  const QString folder = TempPath(QStringLiteral("plain/logs"));
  dialogs.ExpectText(folder + QStringLiteral("/mine.txt"));
  ButtonLogDir_Click(state);
  EXPECT_EQ(state.Program.LogFilePath, folder + QStringLiteral("/Ambrellis_Maintenance.log"));
  EXPECT_TRUE(StoredLogFile().isEmpty());
}

TEST_F(LogMenuEntriesTest, CancellingTheDialogChangesNothing) {
  const QString before = state.Program.LogFilePath;
  state.Program.CurrentLogFile = TodaysLog();
  // Both a cancelled prompt and an empty answer leave the path, the current file, the setting and
  // the tooltip untouched.
  for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
    dialogs.ExpectText(answer);
    ButtonLogDir_Click(state);
  }
  EXPECT_EQ(state.Program.LogFilePath, before);
  EXPECT_EQ(state.Program.CurrentLogFile, TodaysLog());
  EXPECT_TRUE(StoredLogFile().isEmpty());
  EXPECT_FALSE(ui.toolTips.contains(QStringLiteral("ButtonLogDir")));
}

TEST_F(LogMenuEntriesTest, WithoutATempFolderTheProgramFolderServes) {
  state.Program.TempFolder.clear();
  state.Program.ProgramFolder = TempPath(QStringLiteral("program"));
  // The prompt is cancelled, yet TempFolder has already been filled from ProgramFolder.
  dialogs.ExpectText(std::nullopt);
  ButtonLogDir_Click(state);
  EXPECT_EQ(state.Program.TempFolder, state.Program.ProgramFolder);
}

TEST_F(LogMenuEntriesTest, ViewLogDerivesTodaysFileWhenNothingWasWrittenYet) {
  // Verbose logging off and no error yet: the writer has not named today's file.
  ASSERT_TRUE(state.Program.CurrentLogFile.isEmpty());
  // With the file missing, the derived name is reported in an information box and nothing is
  // launched; once the file exists it is opened with its path as the only argument.
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisViewLog_Click(state);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, TodaysLog() + QStringLiteral(" not found"));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);
  EXPECT_TRUE(launcher.starts.empty());

  // A file written by an earlier start on the same day.
  Touch(TodaysLog());
  MNAmbrellisViewLog_Click(state);
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].arguments, QStringList{TodaysLog()});
}

TEST_F(LogMenuEntriesTest, ViewLogWithoutAnyLogNameSaysSo) {
  // With no log path there is no name to derive.
  state.Program.LogFilePath.clear();
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisViewLog_Click(state);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Log file not defined"));
}

TEST_F(LogMenuEntriesTest, PurgeLogDeletesTodaysFileAndDisablesTheEntries) {
  ui.checks[QStringLiteral("CheckLogMethod")] = 1;
  // A verbose line makes today's file and enables the purge entry.
  WriteLog(state, QStringLiteral("something"));
  ASSERT_TRUE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisPurgeLog")));
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  MNAmbrellisViewLog_Click(state);  // ends with the separator line that the purge repeats
  ASSERT_EQ(launcher.starts.size(), 1u);

  // Answered Yes, the purge deletes the file and disables both log entries.
  dialogs.Expect(BoxAnswer::Yes);
  MNAmbrellisPurgeLog_Click(state);
  EXPECT_FALSE(QFileInfo::exists(TodaysLog()));
  EXPECT_FALSE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisPurgeLog")));
  EXPECT_FALSE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisViewLog")));

  // A run goes on logging: its next line makes the day's file anew, and the entries follow it.
  ui.checks[QStringLiteral("CheckLogMethod")] = 1;
  WriteLog(state, QStringLiteral("after the purge"));
  QFile purged(TodaysLog());
  ASSERT_TRUE(purged.open(QIODevice::ReadOnly));
  // The recreated file holds only the new line, ended by CR LF.
  EXPECT_EQ(purged.readAll(), QByteArray("after the purge\r\n"));
  EXPECT_TRUE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisPurgeLog")));
  EXPECT_TRUE(ui.menuEnabled.value(QStringLiteral("MNAmbrellisViewLog")));

  // No name is derived for the purge: with nothing named, the purge says so.
  state.Program.CurrentLogFile.clear();
  Touch(TodaysLog());
  dialogs.Expect(BoxAnswer::Ok);
  // The purge reads only CurrentLogFile, so the touched file survives the refusal.
  MNAmbrellisPurgeLog_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("File not specified"));
  EXPECT_TRUE(QFileInfo::exists(TodaysLog()));
}

TEST_F(LogMenuEntriesTest, ReadmeOpensInTheBrowserWhileItExists) {
  state.Program.ReadmeFilePath = TempPath(QStringLiteral("Ambrellis_Maintenance_Readme.htm"));
  // The readme opens through the opener found on PATH; once the file is gone, the entry starts
  // nothing and shows no box.
  Touch(state.Program.ReadmeFilePath);
  MNHelpReadme_Click(state);
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, opener);
  EXPECT_EQ(launcher.starts[0].arguments, QStringList{state.Program.ReadmeFilePath});

  QFile::remove(state.Program.ReadmeFilePath);
  MNHelpReadme_Click(state);
  EXPECT_EQ(launcher.starts.size(), 1u);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The entries reach their handlers on the real window.
class LogMenuWiringTest : public test::DMMainFixture {
 protected:
  // The real window with scripted dialogs; TearDown fails any test that leaves a queued answer
  // unused.
  LogMenuWiringTest() {
    state.Dialog = &dialogs;
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    state.Program.TempFolder = dir.path();
    ConnectLogAndHelpEntries(window, state);
  }
  void TearDown() override { EXPECT_TRUE(dialogs.Exhausted()); }

  QTemporaryDir dir;
  test::ScriptedDialogs dialogs;
};

TEST_F(LogMenuWiringTest, EachEntryRunsItsHandler) {
  dialogs.ExpectText(dir.path() + QStringLiteral("/x.log"));
  window.ButtonLogDir->click();
  window.PumpEvents();
  EXPECT_EQ(window.ButtonLogDir->toolTip(), dir.path() + QStringLiteral("/Ambrellis_Maintenance.log"));

  state.Program.LogFilePath.clear();
  dialogs.Expect(BoxAnswer::Ok);
  window.MenuEntry(QStringLiteral("MNAmbrellisViewLog"))->trigger();
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Log file not defined"));

  dialogs.Expect(BoxAnswer::Ok);
  window.MenuEntry(QStringLiteral("MNAmbrellisPurgeLog"))->trigger();
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("File not specified"));

  // The About box is shown and the entry returns: nothing waits for the box.
  window.MenuEntry(QStringLiteral("MNAmbrellisHelp"))->trigger();
  // The About box is the active modal widget right after the trigger returns; the Escape key sent
  // to it closes it and leaves no modal widget.
  auto* about = qobject_cast<SplashWindow*>(QApplication::activeModalWidget());
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->isVisible());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(about, &key);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
