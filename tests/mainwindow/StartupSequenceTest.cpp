// The whole start-up on a simulated session: trees and menus, rights check, switches, and the ways
// a start that cannot go on ends.
#include <unistd.h>
#include <QAction>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <cstdio>

#include "WindowSessionFixture.h"
#include "common/MachineName.h"
#include "common/MessageBoxes.h"
#include "common/TextSemantics.h"
#include "mainwindow/startup/InstanceLock.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");
const QString kOther = QStringLiteral("ORALIB");

class StartupSequenceTest : public test::WindowSessionFixture {
 protected:
  // By default MAINLIB on SQL Server plus ORALIB on Oracle; adjust lets a test change the
  // simulated session config before it starts.
  void Open(std::vector<std::pair<QString, Engine>> libraries = {{kMain, Engine::SqlServer},
                                                                 {kOther, Engine::Oracle}},
            const std::function<void(dmsim::SessionConfig&)>& adjust = {}) {
    StartSession(std::move(libraries), adjust);
    ForgetSession();
  }

  // The captions of the result list's columns; a Library column appears only when there is more
  // than one library.
  QStringList Headers() const {
    QStringList headers;
    for (int i = 0; i < window.ListResults->columnCount(); ++i)
      headers << window.ListResults->headerItem()->text(i);
    return headers;
  }
  QString General(const char* key) const { return Stored(QStringLiteral("General"), QLatin1String(key)); }
  // The universal access of DOCS_SUPERVISORS in MAINLIB; toInt gives 0 when no row comes back.
  int Supervisors() {
    return Scalar(kMain, QStringLiteral("SELECT UNIV_ACCESS FROM DOCSADM.GROUPS "
                                        "WHERE GROUP_ID = 'DOCS_SUPERVISORS'"))
        .toInt();
  }
};

TEST_F(StartupSequenceTest, AStartedSessionFillsTheWindowAndArmsTheMonitorLink) {
  Open();
  // Sunday is stored unticked and ORALIB unticked, so the trees must show the stored marks rather
  // than defaults.
  settings.SaveSetting(kProductName, QStringLiteral("PauseTimer"), QStringLiteral("Sunday"),
                       QStringLiteral("0"));
  settings.SaveSetting(kProductName, QStringLiteral("Libraries"), kOther, QStringLiteral("0"));

  ASSERT_TRUE(RunStartup());

  QStringList days;
  for (int i = 0; i < window.TVPause->topLevelItemCount(); ++i)
    days << window.TVPause->topLevelItem(i)->text(0);
  EXPECT_EQ(days,
            (QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
  EXPECT_FALSE(Ticked(window.TVPause->topLevelItem(0)));
  EXPECT_TRUE(Ticked(window.TVPause->topLevelItem(1)));
  EXPECT_TRUE(Ticked(LibraryNode(kMain)));
  EXPECT_FALSE(Ticked(LibraryNode(kOther)));
  // An unticked library's rules are not loaded at start-up, so it keeps only its placeholder.
  EXPECT_EQ(Children(LibraryNode(kOther)), QStringList{"[]"});
  EXPECT_EQ(window.LibraryEntryCount(), 2);
  EXPECT_TRUE(window.MenuChecked(QStringLiteral("MNLibList(0)")));
  EXPECT_EQ(Headers(), (QStringList{"#", "Library", "DateTime", "Results"}));
  EXPECT_TRUE(state.Run.MonitorLinkArmed);
  EXPECT_TRUE(state.Session.RunOptionsLoaded);
  // After a completed start the stored IsRunning reads "0".
  EXPECT_EQ(General("IsRunning"), QStringLiteral("0"));
  EXPECT_TRUE(window.isVisible() && window.isEnabled());
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Waiting for user input"));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_TRUE(endedWith.empty());
  EXPECT_TRUE(LogText().contains(QStringLiteral("completed startup sequence on")));
}

TEST_F(StartupSequenceTest, OneLibraryKeepsOneEntryOneNodeAndNoLibraryColumn) {
  Open({{kMain, Engine::SqlServer}});
  ASSERT_TRUE(RunStartup());
  EXPECT_EQ(window.LibraryEntryCount(), 1);
  EXPECT_EQ(window.TVRules->topLevelItemCount(), 1);
  EXPECT_EQ(Children(LibraryNode(kMain)), QStringList{"[]"});
  EXPECT_EQ(Headers(), (QStringList{"#", "DateTime", "Results"}));
}

// The user's groups with universal access of at least 191; a DOCS_SUPERVISORS user without any gets
// that group raised once, and is told when even that does not help.
TEST_F(StartupSequenceTest, RightsCheck) {
  // Each case starts a fresh session; every case except the first lowers DOCS_SUPERVISORS to 100,
  // so raising it is the only way to reach 191.
  const struct {
    const char* name;
    QString primaryGroup;
    bool leaveGroup;  // the user is no member of DOCS_SUPERVISORS after all
    int access;       // of DOCS_SUPERVISORS afterwards
    bool warned;
    int raises;
  } cases[] = {
      {"member of a 255 group", QStringLiteral("DOCS_SUPERVISORS"), false, 255, false, 0},
      {"supervisor raised", QStringLiteral("DOCS_SUPERVISORS"), false, 255, false, 1},
      {"raised but still none", QStringLiteral("DOCS_SUPERVISORS"), true, 255, true, 1},
      {"group in other letter case", QStringLiteral("docs_supervisors"), false, 100, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the session folder makes each Open start from a new simulated session.
    QDir(dir.path() + QStringLiteral("/session")).removeRecursively();
    Open({{kMain, Engine::SqlServer}},
         [&](dmsim::SessionConfig& config) { config.Libraries[0].PrimaryGroup = c.primaryGroup; });
    if (QLatin1String(c.name) != QLatin1String("member of a 255 group"))
      Exec(kMain,
           QStringLiteral("UPDATE DOCSADM.GROUPS SET UNIV_ACCESS = 100 WHERE GROUP_ID = 'DOCS_SUPERVISORS'"));
    if (c.leaveGroup)
      Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.PEOPLEGROUPS WHERE GROUPS_SYSTEM_ID = 10"));
    // The library cache is emptied so the rights are read again, not taken from the previous case.
    state.Library.LibraryCache.clear();
    state.Library.LibraryCacheCount = 0;
    dialogs.boxes.clear();
    ClearLog();
    if (c.warned) dialogs.Expect(BoxAnswer::Ok);
    const size_t mark = StatementMark();

    ASSERT_TRUE(RunStartup());

    EXPECT_EQ(Supervisors(), c.access);
    // The raise statement is counted: it is sent at most once per start.
    EXPECT_EQ(StatementsSince(mark).filter(QStringLiteral("SET UNIV_ACCESS = 255")).size(), c.raises);
    EXPECT_EQ(LogText().contains(
                  QStringLiteral("the Universal Access of group DOCS_SUPERVISORS was raised to 255")),
              c.raises == 1);
    // A primary group in other letter case gets no raise and is warned, so group names are
    // compared case-sensitively here.
    ASSERT_EQ(dialogs.boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(
          dialogs.boxes[0].text,
          QStringLiteral("Error: You are not a member of any groups with Universal Access >= 191. This is a "
                         "requirement for running ") +
              kProductName);
      EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
    }
  }
}

// "/k" locks the screen; "/kx" given before "/k" leaves it unlocked; "/RV" skips refreshing the
// views.
TEST_F(StartupSequenceTest, ScreenLockAndViewRefreshSwitches) {
  const struct {
    QStringList arguments;
    bool locked;
    bool refreshed;
  } cases[] = {
      {{}, false, true},
      {{QStringLiteral("/k")}, true, true},
      {{QStringLiteral("/kx"), QStringLiteral("/k")}, false, true},
      {{QStringLiteral("/RV")}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    QDir(dir.path() + QStringLiteral("/session")).removeRecursively();
    Open({{kMain, Engine::SqlServer}});
    // ScreenLocked is carried over in state, so it is reset before each case.
    state.Run.ScreenLocked = false;
    state.Library.LibraryCache.clear();
    state.Library.LibraryCacheCount = 0;

    ASSERT_TRUE(RunStartup(c.arguments));

    EXPECT_EQ(state.Run.ScreenLocked, c.locked);
    EXPECT_EQ(window.LabelLocked->isVisibleTo(&window), c.locked);
    // Counts the refresh-all-views commands sent to the client; any at all means the views were
    // refreshed.
    EXPECT_EQ(Hooks().CountClientCommand(dm::kRefreshAllViews) > 0, c.refreshed);
  }
}

// A cancelled logon gives the token error, then a fatal box whose version and patch are blank
// because they were never read, and the program ends with code 1.
TEST_F(StartupSequenceTest, AFailedLogOnShowsTheSessionsBoxThenOneMoreAndEnds) {
  Open({{kMain, Engine::SqlServer}}, [](dmsim::SessionConfig& c) { c.Logon = QStringLiteral("cancel"); });
  dialogs.Expect(BoxAnswer::Ok);
  dialogs.Expect(BoxAnswer::Ok);

  EXPECT_FALSE(RunStartup());

  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Error: Unable to set Fusion Security Token - cannot start ") + kProductName);
  EXPECT_EQ(
      dialogs.boxes[1].text,
      QStringLiteral("Error: Unable to start the DM  (patch ) application - I will end the program now"));
  EXPECT_EQ(dialogs.boxes[1].icon, BoxIcon::Critical);
  EXPECT_EQ(endedWith, std::vector<int>{1});
  EXPECT_TRUE(LogText().contains(QStringLiteral(" Ended on ")));
  // The options had been loaded: they are saved as the window holds them.
  EXPECT_EQ(General("LogMethod"), QStringLiteral("1"));
}

TEST_F(StartupSequenceTest, ALogFileThatCannotBeRemovedStopsTheStartWithoutSavingOptions) {
  Open({{kMain, Engine::SqlServer}});
  const QString base = dir.path() + QStringLiteral("/Ambrellis_Maintenance.log");
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("LogFile"), base);
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Loop"), QStringLiteral("1"));
  QFile(base).open(QIODevice::WriteOnly);
  // chattr +i makes the file immutable; if chattr fails, or the file can still be removed, the
  // test is skipped.
  if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), base}) != 0 || QFile(base).remove())
    GTEST_SKIP() << "no way to make a file that cannot be removed here";
  dialogs.Expect(BoxAnswer::Ok);

  const bool started = RunStartup({QStringLiteral("/p")});
  // The attribute is cleared before any check, so the temporary folder can still be removed if a
  // check fails.
  QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), base});

  EXPECT_FALSE(started);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            kProductName + QStringLiteral(" stopped at point where the program was Getting "
                                          "Command Line Parameters"));
  EXPECT_TRUE(LogText().contains(QStringLiteral("was generated by Form_Load")));
  EXPECT_EQ(endedWith, std::vector<int>{1});
  // The start stopped before options were saved, so the stored Loop value is kept.
  EXPECT_EQ(General("Loop"), QStringLiteral("1"));  // the design state did not overwrite it
}

// What the process writes to standard error while it lives.
class StandardErrorCapture {
 public:
  // stdio is flushed and fd 2 saved with dup, then fd 2 is pointed at the temporary file; Text
  // restores it first so every write is in the file before it is read.
  StandardErrorCapture() {
    EXPECT_TRUE(file_.open());
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(file_.handle(), 2);
  }
  ~StandardErrorCapture() { Restore(); }
  QString Text() {
    Restore();
    // After dup2 the writes move the shared file offset, so reading must start again from 0.
    file_.seek(0);
    return QString::fromLocal8Bit(file_.readAll());
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    // Marks fd 2 as restored, so a second Restore, from the destructor, does nothing.
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};

TEST_F(StartupSequenceTest, ASecondCopyForThisUserAndMachineIsRefusedBeforeItTouchesAnything) {
  Open({{kMain, Engine::SqlServer}});
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Loop"), QStringLiteral("1"));
  struct Case {
    const char* name;
    QStringList arguments;
    bool boxShown;
  } cases[] = {
      {"attended", {}, true},
      {"unattended, ending after its run", {QStringLiteral("/G"), QStringLiteral("/X")}, false},
      {"ending once started, without a run", {QStringLiteral("/X")}, false},
  };
  // Held through a unique_ptr so the lock can be released part-way through by reset.
  auto running = std::make_unique<InstanceLock>();
  ASSERT_EQ(running->Acquire(settings.Folder(), GetMachineName()), InstanceLock::Outcome::Held);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    endedWith.clear();
    dialogs.boxes.clear();
    if (c.boxShown) dialogs.Expect(BoxAnswer::Ok);
    InstanceLock second;
    // The startup is given its own lock, which cannot be acquired while the first is held.
    StartupServices services{environment, launcher, &second};
    StandardErrorCapture standardError;
    EXPECT_FALSE(RunStartupSequence(window, state, services, c.arguments));
    // Every case writes the refusal to standard error exactly once, shown box or not.
    EXPECT_EQ(standardError.Text().count(QStringLiteral("is already running for this user on this machine")),
              1)
        << "whoever started it reads why it ended";
    EXPECT_EQ(endedWith, std::vector<int>{kAnotherCopyRunningExitCode});
    EXPECT_EQ(LogLines().filter(QStringLiteral("is already running for this user on this machine")).size(),
              c.boxShown ? 1 : 2);  // unattended: the box not shown is logged too
    EXPECT_EQ(dialogs.boxes.size(), c.boxShown ? 1u : 0u);
    // Refused before options were loaded, the application created or the settings written.
    EXPECT_FALSE(state.Session.RunOptionsLoaded);
    EXPECT_FALSE(state.Session.FusionApp);
    EXPECT_EQ(General("Loop"), QStringLiteral("1"));
  }

  // Once the running copy has ended, the next one starts.
  endedWith.clear();
  // The exit code left by the refusals is cleared so the next start is not taken as ending.
  state.Session.ExitCode = 0;
  InstanceLock next;
  // While the first copy holds the lock, acquiring reports HeldByAnother; once it is released, the
  // sequence acquires next and starts.
  EXPECT_EQ(next.Acquire(settings.Folder(), GetMachineName()), InstanceLock::Outcome::HeldByAnother);
  running.reset();
  StartupServices services{environment, launcher, &next};
  EXPECT_TRUE(RunStartupSequence(window, state, services, {}));
  EXPECT_TRUE(endedWith.empty());
}

TEST_F(StartupSequenceTest, AnUnattendedStartShowsNoBoxAndPressesGo) {
  Open({{kMain, Engine::SqlServer}}, [](dmsim::SessionConfig& c) { c.Logon = QStringLiteral("cancel"); });
  // No answers are scripted, so any box shown here would fail the test.
  EXPECT_FALSE(RunStartup({QStringLiteral("/G")}));  // the scripted boxes would fail on any box
  EXPECT_EQ(endedWith, std::vector<int>{1});
  EXPECT_EQ(LogLines()
                .filter(QStringLiteral(
                    "Warning: Unattended run - box (answer OK) not shown: Error: Unable to start "
                    "the DM  (patch ) application"))
                .size(),
            1);
  EXPECT_EQ(state.Dialog, &dialogs);

  // The session and the ending flags are reset so the second start is not treated as one that is
  // already ending.
  QDir(dir.path() + QStringLiteral("/session")).removeRecursively();
  state.Session.ProgramEndStarted = false;
  state.Session.EndingProgram = false;
  state.Session.ExitCode = 0;
  endedWith.clear();
  Open({{kMain, Engine::SqlServer}});
  int runs = 0;
  // The Go press is counted, and a box shown during the unattended run must return Ok without
  // appearing.
  QObject::connect(window.Button_Go, &QPushButton::clicked, [&] {
    ++runs;
    EXPECT_TRUE(window.isVisible());
    // A box inside the unattended run is logged, not shown.
    EXPECT_EQ(ShowMessage(state, QStringLiteral("Finished"), BoxIcon::Information), BoxAnswer::Ok);
  });
  // The lower-case "/g" also starts the run unattended.
  ASSERT_TRUE(RunStartup({QStringLiteral("/g")}));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(state.Dialog, &dialogs);  // attended again once the run has returned
}

TEST_F(StartupSequenceTest, AnUnattendedStartLeavesTheComponentReminderUnanswered) {
  // With the registration setting gone, start-up raises the component reminder; unattended, it is
  // logged as answered Cancel, and the setting stays unset.
  settings.DeleteSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("RegisterTrelClasses"));
  Open({{kMain, Engine::SqlServer}});
  ASSERT_TRUE(RunStartup({QStringLiteral("/G")}));
  EXPECT_EQ(
      LogLines().filter(QStringLiteral("Warning: Unattended run - box (answer Cancel) not shown: ")).size(),
      1);
  EXPECT_EQ(settings.GetSetting(kTrelApplication, QStringLiteral("General"),
                                QStringLiteral("RegisterTrelClasses"), QStringLiteral("unset")),
            QStringLiteral("unset"))
      << "nobody declined the reminder";
}

}  // namespace
