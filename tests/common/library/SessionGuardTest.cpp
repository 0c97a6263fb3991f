/*
 * Exercises CheckFusion, the guard that runs before a named operation, against a simulated
 * document-management session. The session has a SQL Server library and an Oracle library. Each
 * test breaks one part of the session through the fixture's hooks or the shared state. It then
 * calls the guard with a caller name and checks the returned flag, the status line, the log and
 * any message box. Answers to boxes are queued on the dialog double before the call that raises
 * them.
 */
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/library/SessionGuard.h"

using namespace amb;
using amb::test::Engine;

namespace {

class SessionGuardTest : public test::LibraryFixture {
 protected:
  void SetUp() override {
    StartSession(
        {{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    // Counts end requests, so a test can tell whether a Yes answer asked the program to end and
    // how often it did.
    state.Session.EndProgramRequested = [this] { ++endRequests; };
  }
  int endRequests = 0;
};

TEST_F(SessionGuardTest, SessionInOrderPassesWithoutALine) {
  // A fully started session needs no repair, so the guard returns true and writes nothing to the
  // log.
  EXPECT_TRUE(CheckFusion(state, QStringLiteral("ProcessDocument")));
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(SessionGuardTest, ConnectCreatesALostApplicationAndLogsOnAgain) {
  // Dropping both the application and the token imitates a lost application. The lowercase caller
  // name still takes the connect path, which rebuilds the application and logs on again.
  state.Session.FusionApp.reset();
  state.Session.SessionToken.clear();
  EXPECT_TRUE(CheckFusion(state, QStringLiteral("connectlibrary")));
  ASSERT_TRUE(IsSet(state.Session.FusionApp));
  EXPECT_FALSE(state.Session.SessionToken.isEmpty());
  // The second status line repeats the caller name as it was given, lowercase included.
  EXPECT_EQ(ui.statusHistory,
            QStringList({QStringLiteral("CheckFusion is Re-Creating Fusion Application Object"),
                         QStringLiteral("Logging in to the DM Server for connectlibrary")}));
}

TEST_F(SessionGuardTest, OtherCallersFailOnALostApplicationAndAskToExit) {
  Hooks().Lose(dmsim::ObjectKind::Application);
  // No is queued so the box gets an answer, and that answer must leave the end-request counter at
  // zero.
  dialogs.Expect(BoxAnswer::No);
  EXPECT_FALSE(CheckFusion(state, QStringLiteral("MoveDoc")));
  EXPECT_EQ(endRequests, 0);
  EXPECT_EQ(ui.status, QStringLiteral("Error: Fusion object is not set for MoveDoc"));
  EXPECT_TRUE(Logged(QStringLiteral("Error: CheckFusion failed on MoveDoc")));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const MessageBoxRequest& box = dialogs.boxes[0];
  EXPECT_EQ(box.buttons, BoxButtons::YesNo);
  EXPECT_EQ(box.icon, BoxIcon::Exclamation);
  EXPECT_EQ(box.title, QStringLiteral("Ambrellis"));
  // Only the start and the end of the box text are fixed; the part between them is not checked.
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("Error: CheckFusion failed on MoveDoc on ")));
  EXPECT_TRUE(box.text.endsWith(QStringLiteral("\r\n\r\nDo you want to exit ") + kProductName +
                                QStringLiteral(" now?")));
}

TEST_F(SessionGuardTest, YesEndsTheProgramOnceAndTheGuardNeverAsksAgain) {
  Hooks().Lose(dmsim::ObjectKind::Application);
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_FALSE(CheckFusion(state, QStringLiteral("SortFolders")));
  EXPECT_EQ(endRequests, 1);
  EXPECT_TRUE(state.Session.EndingProgram);
  // The program end connects the primary library, which asks the guard once more.
  EXPECT_FALSE(CheckFusion(state, QStringLiteral("ConnectLibrary")));
  // Once EndingProgram is set, the second failing call adds neither a box nor another end request.
  EXPECT_EQ(endRequests, 1);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(SessionGuardTest, StatusOfEachFailingCheck) {
  const struct {
    const char* name;
    std::function<void(SharedState&)> breakIt;
    const char* status;
  } cases[] = {
      {"token blank", [](SharedState& s) { s.Session.FusionApp = s.Session.Dm->CreateApplication(); },
       "Error: Fusion object security token is blank for CreateFolder"},
      {"libraries gone", [this](SharedState&) { Hooks().Lose(dmsim::ObjectKind::Libraries); }, nullptr},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh SharedState that shares the fixture's UI, dialog double and log file,
    // so one case's damage cannot reach the next. Because ui.status is shared, each case reads the
    // status its own call left.
    SharedState s;
    s.Ui = &ui;
    s.Dialog = &dialogs;
    s.Program.LogFilePath = state.Program.LogFilePath;
    LogOn(s);
    c.breakIt(s);
    // A null status marks the case where the guard repairs the session and passes.
    if (c.status) {
      dialogs.Expect(BoxAnswer::No);
      EXPECT_FALSE(CheckFusion(s, QStringLiteral("CreateFolder"))) << c.name;
      EXPECT_EQ(ui.status, QString::fromLatin1(c.status)) << c.name;
    } else {
      // A lost collection is simply taken again from the application.
      EXPECT_TRUE(CheckFusion(s, QStringLiteral("CreateFolder"))) << c.name;
      EXPECT_TRUE(IsSet(s.Session.LibsObject));
      EXPECT_EQ(ui.status, QStringLiteral("Resetting Libs Object for CreateFolder"));
    }
  }
}

TEST_F(SessionGuardTest, RunSqlCreatesTheSqlObjectForTheCurrentLibraryWhenNoneIsConnected) {
  state.Session.FusionApp->CurrentLibrary();  // the session starts on MAINLIB
  // Item(2) is ORALIB, as the log line below shows. Making it current means the SQL object has to
  // be created for ORALIB rather than MAINLIB.
  state.Session.LibsObject->Item(2)->MakeCurrent();
  ASSERT_FALSE(state.Session.SQLObject);
  EXPECT_TRUE(CheckFusion(state, QStringLiteral("runsql")));
  ASSERT_TRUE(IsSet(state.Session.SQLObject));
  // The engine value follows the library that is current when the SQL object is made.
  EXPECT_EQ(state.Library.DatabaseEngine, 2);
  EXPECT_TRUE(Logged(QStringLiteral("Setting pSQL library to ORALIB for runsql")));
  // With the object in place nothing more happens.
  ClearLog();
  const dm::DmSqlObjectPtr before = state.Session.SQLObject;
  // A second call, spelled RunSQL this time, finds the object in place: it keeps the same object
  // and leaves the log empty.
  EXPECT_TRUE(CheckFusion(state, QStringLiteral("RunSQL")));
  EXPECT_EQ(state.Session.SQLObject, before);
  EXPECT_TRUE(LogText().isEmpty());
}

TEST_F(SessionGuardTest, SqlObjectThatCannotBeCreatedFailsTheGuard) {
  // With the SQL object's creation hooked to fail, the RunSQL path has no object to set, so the
  // guard returns false.
  Hooks().FailCreate(dm::kSqlObjectProgId);
  dialogs.Expect(BoxAnswer::No);
  EXPECT_FALSE(CheckFusion(state, QStringLiteral("RunSQL")));
  EXPECT_TRUE(Logged(QStringLiteral("Error: Unable to set SQL object for RunSQL")));
}

}  // namespace
