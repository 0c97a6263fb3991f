// "Remove Duplicate &Workspaces" over registry workspaces kept in each of the three ways: repeats
// of one folder in one workspace go, down to the newest; everything else stays.
#include "RegistryFixture.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"

namespace amb::test {
namespace {

class DuplicateWorkspaceItems : public RegistryModeTest<> {};

// Folder 100 is linked three times in workspace 1100 under different names, so names do not count:
// nodes 2000 and 2100 go and the highest node, 2200, stays as the newest.
TEST_P(DuplicateWorkspaceItems, RepeatsOfOneLinkInOneWorkspaceGoDownToTheNewest) {
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Workspace(kMainLib, 1000, 1200, QStringLiteral("Archive"));
  Item(kMainLib, 1100, 2000, QStringLiteral("North Yard"), QStringLiteral("100"));
  Item(kMainLib, 1100, 2100, QStringLiteral("North Yard"), QStringLiteral("100"));
  Item(kMainLib, 1100, 2200, QStringLiteral("North Yard (copy)"), QStringLiteral("100"));
  Item(kMainLib, 1100, 2300, QStringLiteral("Dock"), QStringLiteral("200"));
  // Same folder but in workspace 1200, so it repeats nothing in 1100 and stays.
  Item(kMainLib, 1200, 2400, QStringLiteral("North Yard"), QStringLiteral("100"));
  // The same number is another folder in DOCLIB, and a quick search: neither repeats folder 100.
  Item(kMainLib, 1100, 2500, QStringLiteral("Other library"), QStringLiteral("100"), kDocLib);
  Item(kMainLib, 1100, 2600, QStringLiteral("Saved search"), QStringLiteral("100"), kMainLib,
       QStringLiteral("qsearch"));
  // Repeats in DOCLIB itself must survive, because only MAINLIB is processed.
  Item(kDocLib, 5100, 5200, QStringLiteral("Untouched"), QStringLiteral("100"));
  Item(kDocLib, 5100, 5300, QStringLiteral("Untouched"), QStringLiteral("100"));
  const QSet<QString> before = Registry(kMainLib);
  const QSet<QString> docBefore = Registry(kDocLib);
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));

  EXPECT_TRUE(RemoveDupWorkspaces(state, kMainLib));

  // Expected state is everything before, minus every registry row of the two older items.
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(before - ItemRows(before, 2000) - ItemRows(before, 2100)));
  // Eight rows per item proves that ItemRows finds rows at all, so the subtraction above cannot
  // pass by removing an empty set.
  EXPECT_EQ(ItemRows(before, 2000).size(), 8);
  EXPECT_EQ(Sorted(Registry(kDocLib)), Sorted(docBefore));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  // Called directly, with no menu, the removal shows no box and only logs its count.
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(Logged("2 duplicated workspace(s) removed from library MAINLIB"));
}

// Items that lost their TYPE or LIBRARY row still repeat each other.
TEST_P(DuplicateWorkspaceItems, RepeatsMissingATypeOrLibraryRowGoToo) {
  // Nodes 2000 and 2100 link folder 100 and nodes 2200 and 2300 link folder 200: two pairs, each
  // with a newer member.
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  for (int node : {2000, 2100, 2200, 2300})
    Item(kMainLib, 1100, node, QStringLiteral("North Yard"),
         node < 2200 ? QStringLiteral("100") : QStringLiteral("200"));
  Exec(kMainLib,
       QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE NAME = 'TYPE' AND ENTITYID IN (2000, 2100)"));
  Exec(kMainLib,
       QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE NAME = 'LIBRARY' AND ENTITYID IN (2200, 2300)"));
  const QSet<QString> before = Registry(kMainLib);

  EXPECT_TRUE(RemoveDupWorkspaces(state, kMainLib));

  // In each pair only the lower node goes (2000 and 2200), so a missing TYPE or LIBRARY row does
  // not keep an item out of the comparison.
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(before - ItemRows(before, 2000) - ItemRows(before, 2200)));
}

// From the menu, a library without repeats yields two boxes, each answered by one of the two
// queued Ok answers.
TEST_P(DuplicateWorkspaceItems, FromTheMenuOneChosenLibraryWithoutRepeatsSaysSoTwice) {
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("North Yard"), QStringLiteral("100"));
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  dialogs.Expect(BoxAnswer::Ok);
  dialogs.Expect(BoxAnswer::Ok);
  const QSet<QString> before = Registry(kMainLib);

  MNRemoveDupWorkspaces_Click(state);

  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text, "No duplicate workspaces found in library MAINLIB");
  EXPECT_EQ(dialogs.boxes[1].text, "0 duplicated workspace(s) removed from library MAINLIB");
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(before));
}

// A statement refused while repeats are searched or removed: the box says the work is not finished
// (and never that the library has no repeats), and the next run removes what is left.
TEST_P(DuplicateWorkspaceItems, ARefusedStatementLeavesTheWorkUnfinishedForTheNextRun) {
  // Each case names the step under test and a regular expression matching the one statement that
  // the hooks refuse.
  const struct {
    const char* Name;
    const char* Statement;  // the refused statement
  } cases[] = {
      {"search for repeats", "HAVING COUNT"},
      {"search for a repeat's items", "^SELECT DISTINCT R1\\.ENTITYID"},
      {"removal", "^DELETE FROM DOCSADM\\.REGISTRY"},
  };
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing the whole registry gives every case the same three repeats, whatever an earlier
    // case left behind.
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY"));
    Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
    for (int node : {2000, 2100, 2200})
      Item(kMainLib, 1100, node, QStringLiteral("North Yard"), QStringLiteral("100"));
    const QSet<QString> before = Registry(kMainLib);
    const QSet<QString> wanted = before - ItemRows(before, 2000) - ItemRows(before, 2100);
    dialogs.boxes.clear();
    // Error 1205, a deadlock, is raised on the matched statement during the first run.
    Hooks().FailStatement(QLatin1String(c.Statement), 1205, QStringLiteral("deadlock victim"));
    dialogs.Expect(BoxAnswer::Ok);

    MNRemoveDupWorkspaces_Click(state);

    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
        QLatin1String("Removing duplicate workspace items is not finished: ")))
        << dialogs.boxes.back().text.toStdString();
    for (const auto& box : dialogs.boxes) EXPECT_FALSE(box.text.startsWith(QLatin1String("No duplicate")));
    // After the refusal, at least part of the expected removal has not happened.
    EXPECT_NE(Sorted(Registry(kMainLib)), Sorted(wanted));

    dialogs.boxes.clear();
    dialogs.Expect(BoxAnswer::Ok);
    // The second run has no refusal queued and must finish the job, reaching the same state a
    // clean run would.
    MNRemoveDupWorkspaces_Click(state);
    EXPECT_TRUE(dialogs.boxes.back().text.endsWith(QLatin1String(" removed from library MAINLIB")))
        << dialogs.boxes.back().text.toStdString();
    EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(wanted));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DuplicateWorkspaceItems, EveryMode(), ModeTestName);

// This suite is not parameterised, so each test picks its own mode with StartMode.
class DuplicateWorkspaceItemsEverywhere : public RegistryFixture {};

TEST_F(DuplicateWorkspaceItemsEverywhere, ACancelledChoiceAsksAboutEveryLibraryAndNoChangesNothing) {
  // THIRDLIB is added to the fixture's libraries, which is why the question counts 3.
  StartMode(RegistryMode::SqlServerLike, {QStringLiteral("THIRDLIB")});
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("North Yard"), QStringLiteral("100"));
  Item(kMainLib, 1100, 2100, QStringLiteral("North Yard"), QStringLiteral("100"));
  // An empty name from the chooser means the choice was cancelled.
  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  dialogs.Expect(BoxAnswer::Ok);  // "Selection canceled"
  // No answers the question about processing every library, so nothing may change.
  dialogs.Expect(BoxAnswer::No);
  const QSet<QString> before = Registry(kMainLib);

  EXPECT_FALSE(RemoveDupWorkspaces(state, QString()));

  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text,
            "Are you sure you want to process the Remove Duplicate Workspace function on 3 "
            "libraries?");
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(before));
  // MAINLIB is still connected after the refusal.
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

}  // namespace
}  // namespace amb::test
