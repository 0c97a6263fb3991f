/*
 * Tests for the program's shutdown, run against a simulated document-management session and a fake
 * window. ProgramEndSettings is checked for the order and form of the settings it saves, and for
 * what it leaves out when options never loaded or the log could not be written. EndProgram is
 * checked for deleting this workstation's maintenance row only in the primary library, releasing
 * the session objects, logging its end and calling EndProcess exactly once. The last two tests
 * cover the session guard's "exit now?" question, both outside and inside the shutdown, so that
 * the program never ends twice.
 */
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/ProgramEnd.h"
#include "common/library/SessionGuard.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");
const QString kOther = QStringLiteral("ORALIB");
const QString kMachine = QStringLiteral("WS-01");

// A window that knows where it stands.
class PlacedUi : public test::FakeUi {
 public:
  // Left empty, the window reports no position.
  std::optional<QPoint> WindowTopLeftTwips() const override { return corner; }
  std::optional<QPoint> corner;
};

class ProgramEndTest : public test::LibraryFixture {
 protected:
  ProgramEndTest() {
    placed.checks[QStringLiteral("CheckLogMethod")] = 1;
    state.Ui = &placed;
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    state.Program.MachineName = kMachine;
    state.Program.BuildNumber = QStringLiteral("44048");
    state.Program.BuildDateText = QStringLiteral("Aug 5, 2020");
    // The exit is captured rather than performed, so each test can count the calls and read the
    // code.
    state.Session.EndProcess = [this](int code) { endedWith.push_back(code); };
    // The guard's exit request comes back here, so the guard tests run the same shutdown path.
    state.Session.EndProgramRequested = [this] { EndProgram(state); };
  }

  // Two libraries, the second the user's primary one, each with this workstation's maintenance row
  // and the primary one also with another workstation's.
  void StartTwoLibraries() {
    // The second library is primary, while only the first is connected, so EndProgram must reach
    // the primary itself.
    StartSession({{kMain, Engine::SqlServer}, {kOther, Engine::Oracle}}, [](dmsim::SessionConfig& c) {
      c.Libraries[0].Primary = false;
      c.Libraries[1].Primary = true;
    });
    for (const QString& library : {kMain, kOther}) {
      Exec(library, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(64), SECTION_KEY "
                                   "VARCHAR(64), SUB_KEY VARCHAR(64), KEY_TYPE INT, INT_VAL INT, CHAR_VAL "
                                   "VARCHAR(1024), DATE_VAL DATE, BOOLEAN_VAL VARCHAR(1))"));
      // Each library gets a row for this machine and one for another; afterwards only this
      // machine's row in the primary should go.
      for (const QString& machine : {kMachine, QStringLiteral("OTHERPC")})
        Exec(library, QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                     "CHAR_VAL) VALUES ('AMBRELLIS', 'MAINTENANCE', 'MACHINE', '%1')")
                          .arg(machine));
    }
    ASSERT_TRUE(ConnectLibrary(state, kMain));
  }

  // The rows are sorted, so "OTHERPC" is listed before "WS-01".
  QStringList MaintenanceRows(const QString& library) {
    QStringList machines;
    for (const auto& row : Query(library, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                                         "WHERE SECTION_KEY = 'MAINTENANCE' ORDER "
                                                         "BY CHAR_VAL"))
                               .Values)
      machines << row[0];
    return machines;
  }

  PlacedUi placed;
  std::vector<int> endedWith;
};

TEST_F(ProgramEndTest, StoresPlaceOptionsAndMarksInTheirOrder) {
  // The corner is given as x, y, so Screen.Top takes 1200 and Screen.Left takes 4500.
  placed.corner = QPoint(4500, 1200);
  placed.checks = {{QStringLiteral("CheckLoop"), 1},          {QStringLiteral("CheckLogMethod"), 1},
                   {QStringLiteral("CheckDisplayErrors"), 0}, {QStringLiteral("CheckProcessOrder"), 1},
                   {QStringLiteral("CheckPauseTime"), 1},     {QStringLiteral("CheckLockWorkstation"), 0}};
  // The delay of 30.6 is saved rounded as 31, the empty batch size as 0, and "9:05" padded to
  // "09:05".
  placed.texts = {{QStringLiteral("TextLoopDelay"), QStringLiteral("30.6")},
                  {QStringLiteral("TextRetryCount"), QStringLiteral("3")},
                  {QStringLiteral("TextBatchSize"), QString()},
                  {QStringLiteral("TextPauseStart"), QStringLiteral("9:05")},
                  {QStringLiteral("TextPauseEnd"), QStringLiteral("17:30")}};
  // A checked menu item is saved as -1, while the check boxes save 1 or 0; options with no control
  // set, such as ProcessFolderItems, are saved as 0.
  placed.menuChecks = {QStringLiteral("MNAmbrellisShowTimer")};
  using Node = test::FakeUi::TreeNode;
  // Checked days are saved as -1 and unchecked days as 0.
  placed.trees[QStringLiteral("TVPause")] = {Node{QStringLiteral("Sunday"), true, true},
                                             Node{QStringLiteral("Monday"), false, true}};
  // Entries with a true third value are saved under Libraries; the others become rules of the
  // library before them. The "[]" entry under ORALIB produces no write.
  placed.trees[QStringLiteral("TVRules")] = {
      Node{kMain, true, true}, Node{QStringLiteral("RULE A"), false, false},
      Node{QStringLiteral("RULE B"), true, false}, Node{kOther, false, true},
      Node{QStringLiteral("[]"), false, false}};
  state.Program.LogFilePath = QStringLiteral("/var/log/Ambrellis_Maintenance.LOG");
  // With the options loaded, every General value is saved in the fixed order checked below.
  state.Session.RunOptionsLoaded = true;

  QStringList written;
  for (const SettingWrite& w : ProgramEndSettings(state))
    written << w.Section + u'/' + w.Key + u'=' + w.Value;

  EXPECT_EQ(written, (QStringList{
                         "General/Screen.Top=1200",
                         "General/Screen.Left=4500",
                         "General/Loop=1",
                         "General/Loop_Delay=31",
                         "General/LogMethod=1",
                         "General/LogFile=/var/log/Ambrellis_Maintenance.LOG",
                         "General/Retry_Count=3",
                         "General/BatchSize=0",
                         "General/DisplayErrors=0",
                         "General/ProcessOrder=1",
                         "General/ProcessFolderItems=0",
                         "General/UsePauseTime=1",
                         "General/PauseStart=09:05",
                         "General/PauseEnd=17:30",
                         "General/ShowTimer=-1",
                         "General/LockWorkstation=0",
                         "General/TimeStampLogFile=0",
                         "PauseTimer/Sunday=-1",
                         "PauseTimer/Monday=0",
                         "Libraries/MAINLIB=-1",
                         "Libraries/ORALIB=0",
                         "MAINLIB/RULE A=0",
                         "MAINLIB/RULE B=-1",
                     }));
}

TEST_F(ProgramEndTest, AStartThatNeverLoadedTheOptionsSavesNoneOverTheUsers) {
  placed.corner = QPoint(4500, 1200);
  placed.trees[QStringLiteral("TVPause")] = {test::FakeUi::TreeNode{QStringLiteral("Friday"), false, true}};
  // The options were never loaded, so only the pause days are saved; even the window position is
  // left as the user had it.
  state.Session.RunOptionsLoaded = false;
  const std::vector<SettingWrite> writes = ProgramEndSettings(state);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].Section, QStringLiteral("PauseTimer"));
}

// A log that could not be written is not kept: the next start takes the last one that worked.
TEST_F(ProgramEndTest, ALogThatCouldNotBeWrittenIsNotStored) {
  state.Session.RunOptionsLoaded = true;
  state.Program.LogFilePath = QStringLiteral("/nowhere/Ambrellis_Maintenance.LOG");
  state.Program.UnwritableLogFile = QStringLiteral("/nowhere/Ambrellis_Maintenance_20200805.LOG");
  // An unwritable log file was recorded, so no LogFile key is written at all.
  for (const SettingWrite& w : ProgramEndSettings(state)) EXPECT_NE(w.Key, QStringLiteral("LogFile"));
}

TEST_F(ProgramEndTest, DeletesThisWorkstationsRowInThePrimaryLibraryReleasesAndEnds) {
  StartTwoLibraries();
  state.Session.RunOptionsLoaded = true;
  placed.checks[QStringLiteral("CheckLoop")] = 1;
  // The stored exit code is the one expected at EndProcess.
  state.Session.ExitCode = 3;
  const dm::DmBrowserHostPtr host = sim->CreateBrowserHost();
  state.Session.BrowserHost = host;

  EndProgram(state);

  // The row is deleted in the primary library, not in the connected one.
  EXPECT_EQ(MaintenanceRows(kOther), QStringList{QStringLiteral("OTHERPC")});
  EXPECT_EQ(MaintenanceRows(kMain), (QStringList{QStringLiteral("OTHERPC"), kMachine}));
  // The saved settings reach the store, with Loop as "1".
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("Loop")),
            QStringLiteral("1"));
  EXPECT_EQ(placed.statusHistory.value(0), QStringLiteral("Ending program - please wait..."));
  // Every session object is cleared, and the browser host is shut down as well.
  EXPECT_FALSE(state.Session.FusionApp || state.Session.LibsObject || state.Session.LibraryObject ||
               state.Session.SQLObject || state.Session.BrowserHost);
  EXPECT_FALSE(host->IsAlive());  // shut down
  const QStringList lines = LogLines();
  ASSERT_GE(lines.size(), 2);
  // The end line comes second to last, followed by the dash line.
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(kProductName +
                                                 QStringLiteral(" Build 44048 (Aug 5, 2020) Ended on ")));
  EXPECT_EQ(lines.last(), DashLine());
  EXPECT_EQ(endedWith, std::vector<int>{3});
}

TEST_F(ProgramEndTest, APrimaryLibraryThatCannotBeConnectedKeepsEveryRow) {
  StartTwoLibraries();
  // The SQL object cannot be created, so the primary cannot be reached; both libraries keep their
  // rows, yet the program still ends once.
  Hooks().FailCreate(dm::kSqlObjectProgId, 4);
  EndProgram(state);
  EXPECT_EQ(MaintenanceRows(kOther), (QStringList{QStringLiteral("OTHERPC"), kMachine}));
  EXPECT_EQ(MaintenanceRows(kMain), (QStringList{QStringLiteral("OTHERPC"), kMachine}));
  EXPECT_EQ(endedWith.size(), 1u);
}

// The guard's "exit now?" ends the program; the program end must neither ask again nor touch the
// libraries through a session that cannot be used.
TEST_F(ProgramEndTest, YesToTheGuardsQuestionEndsOnceWithoutTheRowDelete) {
  StartTwoLibraries();
  // Losing the application makes the guard ask, and the expected Yes leads through
  // EndProgramRequested into EndProgram.
  Hooks().Lose(dmsim::ObjectKind::Application);
  dialogs.Expect(BoxAnswer::Yes);

  EXPECT_FALSE(CheckFusion(state, QStringLiteral("SortFolders")));

  EXPECT_EQ(endedWith.size(), 1u);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  // The row is kept because the lost session is not used for the delete, but the end is still
  // logged.
  EXPECT_EQ(MaintenanceRows(kOther), (QStringList{QStringLiteral("OTHERPC"), kMachine}));
  EXPECT_TRUE(LogText().contains(QStringLiteral(" Ended on ")));
}

TEST_F(ProgramEndTest, AGuardQuestionInsideTheProgramEndDoesNotStartASecondOne) {
  StartTwoLibraries();
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  // The SQL object is lost and cannot be made again: the delete's guard asks whether to exit.
  Hooks().Lose(dmsim::ObjectKind::SqlObject);
  Hooks().FailCreate(dm::kSqlObjectProgId);
  dialogs.Expect(BoxAnswer::Yes);

  // The delete's guard asks and gets Yes; the shutdown already under way must not start another
  // one.
  EndProgram(state);

  // There is exactly one question and one end, and the primary's rows are untouched.
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(endedWith.size(), 1u);
  EXPECT_EQ(MaintenanceRows(kOther), (QStringList{QStringLiteral("OTHERPC"), kMachine}));
}

}  // namespace
