// The local-matters clean-up: items of "**Local Matters" workspaces that open something in another
// library are taken out of the chosen library, or listed in the log when the administrator declines.
#include "RegistryFixture.h"
#include "tools/workspaces/LocalMattersCleanup.h"

namespace amb::test {
namespace {

inline constexpr int kMjones = 22;

class LocalMattersCleanup : public RegistryModeTest<> {
 protected:
  void SetUp() override {
    RegistryModeTest::SetUp();
    const QString local = QStringLiteral("**Local Matters");
    // Control records as the system writes them: DATA holds the person's number.
    Row(kMainLib, 1000, QStringLiteral("USER"), kJsmith, QStringLiteral("WORKSPACES"), QStringLiteral("21 "),
        QStringLiteral("SubTree"));
    Workspace(kMainLib, 1000, 1100, local);
    // The user keeps a local and a foreign item of one name: only the foreign one goes.
    Item(kMainLib, 1100, 2000, QStringLiteral("Smith v Jones"), QStringLiteral("100"), kMainLib);
    Item(kMainLib, 1100, 2100, QStringLiteral("Smith v Jones"), QStringLiteral("100"), kDocLib);
    Item(kMainLib, 1100, 2200, QStringLiteral("Dock"), QStringLiteral("200"), kDocLib);
    Item(kMainLib, 1100, 2300, QStringLiteral("Yard"), QStringLiteral("300"), kDocLib);
    // Workspaces of other names keep their foreign items.
    Workspace(kMainLib, 1000, 1200, QStringLiteral("**local matters"));
    Item(kMainLib, 1200, 2400, QStringLiteral("Other case"), QStringLiteral("400"), kDocLib);
    Workspace(kMainLib, 1000, 1300, QStringLiteral("Clients"));
    Item(kMainLib, 1300, 2500, QStringLiteral("Client item"), QStringLiteral("500"), kDocLib);
    // A second user.
    Row(kMainLib, 3000, QStringLiteral("USER"), kMjones, QStringLiteral("WORKSPACES"), QStringLiteral("22 "),
        QStringLiteral("SubTree"));
    Row(kMainLib, 3100, QStringLiteral("REGISTRY"), 3000, QStringLiteral("WS-**Local Matte"), local,
        QStringLiteral("SubTree"));
    Item(kMainLib, 3100, 4000, QStringLiteral("Lease"), QStringLiteral("600"), kDocLib);
    // The same workspace in the user's primary library is not the one being cleaned.
    Workspace(kDocLib, 1000, 1100, local);
    Item(kDocLib, 1100, 2200, QStringLiteral("Dock"), QStringLiteral("200"), kMainLib);
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.PEOPLE SET PRIMARY_LIB = %1").arg(RemoteId(kMainLib, kDocLib)));
    sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  }
};

TEST_P(LocalMattersCleanup, AgreedRemovesTheForeignItemsFoundInTheChosenLibrary) {
  const QSet<QString> main = Registry(kMainLib);
  const QSet<QString> doc = Registry(kDocLib);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);

  VardoWorkspaces(state);

  QSet<QString> expected = main;
  for (int node : {2100, 2200, 2300, 4000}) expected -= ItemRows(main, node);
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(expected));
  EXPECT_EQ(Sorted(Registry(kDocLib)), Sorted(doc));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(
      dialogs.boxes[0].text,
      "I am about to clear up 4 **Local Matters workspace entries from library MAINLIB - should I "
      "continue?\r\n\r\nNote that if you choose not to continue, the list of items will be written to the "
      "logfile.");
  EXPECT_EQ(
      dialogs.boxes[1].text,
      "Finished cleaning up 4 of 4 workspace entries with 0 error(s).\r\n\r\nYou should continue to run "
      "this function until there are zero items left to remove.");
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

TEST_P(LocalMattersCleanup, DeclinedWritesTheListEvenWithoutVerboseLogging) {
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  ClearLog();
  const QSet<QString> main = Registry(kMainLib);
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Ok);

  VardoWorkspaces(state);

  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(main));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, "Task canceled.");
  const QStringList lines = LogLines();
  const QStringList listed = {
      "Cleanup List for library MAINLIB (Note that only items in **Local Matters will be removed)",
      "User: JSMITH Workspace: **Local Matters Item: Smith v Jones",
      "User: JSMITH Workspace: **Local Matters Item: Dock",
      "User: JSMITH Workspace: **Local Matters Item: Yard",
      "User: MJONES Workspace: **Local Matters Item: Lease",
  };
  for (const QString& line : listed) EXPECT_TRUE(lines.contains(line)) << line.toStdString();
  EXPECT_EQ(lines.size(), listed.size() + 1);  // and the line of "="
}

INSTANTIATE_TEST_SUITE_P(Modes, LocalMattersCleanup, EveryMode(), ModeTestName);

}  // namespace
}  // namespace amb::test
