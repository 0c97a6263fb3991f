/*
 * Tests StartFusion, which builds a session from nothing: browser object, application, log-on,
 * libraries collection, current library and its connection. The Open helper rebuilds the simulator
 * with two libraries and clears every session object the state holds, so each start begins empty.
 * The tests then check the objects left in the state, the order of the status lines, the log, and
 * the single critical box that a failing step raises.
 */
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/library/SessionGuard.h"
#include "common/library/SessionStart.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");

class SessionStartTest : public test::LibraryFixture {
 protected:
  // A session that exists but that this program run has not started yet.
  void Open(const std::function<void(dmsim::SessionConfig&)>& adjust = {}) {
    // The state's pointer is cleared before the simulator is destroyed, so the state never points
    // at a freed session.
    state.Session.Dm = nullptr;
    sim.reset();
    OpenSimulator({{kMain, Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}}, adjust, true);
    // A fatal failure inside OpenSimulator ends the helper before the state is pointed at a
    // simulator that may not exist.
    if (HasFatalFailure()) return;
    state.Session.Dm = sim.get();
    // Clearing each object, the cache and the token puts the state back to before any start, which
    // is where StartFusion begins.
    state.Session.FusionApp.reset();
    state.Session.LibsObject.reset();
    state.Session.LibraryObject.reset();
    state.Session.SQLObject.reset();
    state.Session.BrowserHost.reset();
    state.Library.LibraryCache.clear();
    state.Library.LibraryCacheCount = 0;
    state.Session.SessionToken.clear();
    state.Program.AppTitle = QStringLiteral("Ambrellis");
  }
};

TEST_F(SessionStartTest, LogsOnAndConnectsTheCurrentLibrary) {
  Open([](dmsim::SessionConfig& c) { c.CurrentLibrary = QStringLiteral("ORALIB"); });
  // The caption set here must be back on the status window after the start, in place of the
  // progress lines.
  ui.texts[QStringLiteral("LabelStatus")] = QStringLiteral("main window caption");

  EXPECT_TRUE(StartFusion(state));

  ASSERT_TRUE(IsSet(state.Session.LibraryObject));
  EXPECT_EQ(state.Session.LibraryObject->Name(), QStringLiteral("ORALIB"));
  EXPECT_TRUE(IsSet(state.Session.SQLObject));
  EXPECT_FALSE(state.Session.SessionToken.isEmpty());
  ASSERT_TRUE(state.Session.BrowserHost);
  EXPECT_TRUE(state.Session.BrowserHost->IsAlive());
  const QStringList started = {QStringLiteral("Starting DM Browser Object"),
                               QStringLiteral("Creating Fusion Application Object"),
                               QStringLiteral("Logging on to DM Session library ORALIB"),
                               QStringLiteral("Setting Fusion Libraries Object"),
                               QStringLiteral("Identifying CurrentLibrary Object"),
                               QStringLiteral("Connecting to current library ORALIB")};
  // Only the first six lines are fixed, and in order. value(i) returns an empty string past the
  // end, so a short history fails the comparison instead of reading out of range.
  for (int i = 0; i < started.size(); ++i) EXPECT_EQ(ui.statusHistory.value(i), started[i]);
  // The started line only has to appear somewhere in the history.
  EXPECT_TRUE(ui.statusHistory.contains(kProductName + QStringLiteral(" started with connection to ORALIB")));
  // The main window's caption goes back onto the status window.
  EXPECT_EQ(ui.status, QStringLiteral("main window caption"));
  EXPECT_TRUE(Logged(kProductName + QStringLiteral(" started with connection to ORALIB")));
}

// Each failing step: its error line, the same text in a critical box whatever "Display Errors"
// says, and the NOT started line.
TEST_F(SessionStartTest, EachFailingStepReportsItselfAndGivesUp) {
  const auto nothing = [](auto&) {};
  const struct {
    const char* name;
    std::function<void(dmsim::SessionConfig&)> adjust;
    std::function<void(dmsim::SimHooks&)> fault;
    QString error;
  } cases[] = {
      {"no browser object", nothing,
       [](dmsim::SimHooks& h) { h.FailCreate(QStringLiteral("DmBrowserObject")); },
       QStringLiteral("Error: Unable to start VMBrowser")},
      {"no application object", nothing, [](dmsim::SimHooks& h) { h.FailCreate(dm::kApplicationProgId); },
       QStringLiteral("Error: Unable to set FUSION object - cannot start ") + kProductName},
      {"log-on cancelled", [](dmsim::SessionConfig& c) { c.Logon = QStringLiteral("cancel"); }, nothing,
       QStringLiteral("Error: Unable to set Fusion Security Token - cannot start ") + kProductName},
      {"session without libraries", [](dmsim::SessionConfig& c) { c.Libraries.clear(); }, nothing,
       QStringLiteral("Error: Unable to identify CurrentLibrary object - cannot start ") + kProductName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes and the log are cleared for each case, so every expectation sees only this start's
    // output. ClearLog runs after the fault is armed and before StartFusion.
    dialogs.boxes.clear();
    Open(c.adjust);
    c.fault(Hooks());
    ClearLog();
    // Each failing step is expected to raise exactly one box, answered Ok.
    dialogs.Expect(BoxAnswer::Ok);

    EXPECT_FALSE(StartFusion(state));

    EXPECT_TRUE(Logged(c.error)) << LogText().toStdString();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, c.error);
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Critical);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Ambrellis"));
    EXPECT_TRUE(Logged(kProductName + QStringLiteral(" NOT started in StartFusion function")));
    // No case may leave a library object behind.
    EXPECT_FALSE(state.Session.LibraryObject);
  }
}

TEST_F(SessionStartTest, ACancelledLogOnLeavesNoApplicationBehind) {
  Open([](dmsim::SessionConfig& c) { c.Logon = QStringLiteral("cancel"); });
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_FALSE(StartFusion(state));
  // A cancelled log-on must also drop the application object created just before it, and leave the
  // token empty.
  EXPECT_FALSE(state.Session.FusionApp);
  EXPECT_TRUE(state.Session.SessionToken.isEmpty());
}

TEST_F(SessionStartTest, ALibraryThatCannotBeConnectedStopsTheStartWithoutABoxOfItsOwn) {
  // A library whose user cannot be identified cannot be connected.
  Open([](dmsim::SessionConfig& c) { c.Libraries[0].UserId.clear(); });
  // This failure is reported only in the log. The empty box list shows the step raises no box of
  // its own, unlike the steps in the previous test.
  EXPECT_FALSE(StartFusion(state));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(Logged(QStringLiteral("Error: Library UserName not identified")));
  EXPECT_TRUE(Logged(kProductName + QStringLiteral(" NOT started in StartFusion function")));
}

}  // namespace
