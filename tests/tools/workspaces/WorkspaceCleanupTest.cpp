// "&Cleanup Workspaces" over registry items in two libraries, with the search texts that cut the
// folder names into keys, in each of the three ways a library keeps REGISTRY.DATA.
#include <map>

#include "RegistryFixture.h"
#include "tools/workspaces/WorkspaceCleanup.h"

namespace amb::test {
namespace {

struct CleanupCase {
  const char* name;
  const char* search;
  bool likeOnly;                 // items are matched by the key's beginning, which only LIKE can do
  std::map<int, int> repointed;  // item node -> the folder it must open afterwards
};

const CleanupCase kCases[] = {
    // Whole names: an item named after a shorter folder name stays with its own folder.
    {"WholeNames", "", false, {{2000, 301}, {2100, 304}, {2200, 302}, {2300, 303}}},
    // "North Yard (" and the others; "Twin (" belongs to two folders, so its item is left alone.
    {"UpToTheBracket", "(", true, {{2000, 301}, {2200, 302}, {2300, 303}, {2400, 301}}},
    {"FromTheBracket", "-(", false, {{2700, 301}}},
};

class WorkspaceCleanup : public RegistryModeTest<std::tuple<RegistryMode, CleanupCase>> {};

TEST_P(WorkspaceCleanup, ItemsCarryingAFoldersKeyOpenThatFolderAndTakeItsName) {
  const auto& [mode, c] = GetParam();
  const std::map<int, QString> folders = {{301, "North Yard (1234)"}, {302, "Dock (77)"},
                                          {303, "O'Brien (9)"},       {304, "North Yard"},
                                          {305, "Twin (1)"},          {306, "Twin (2)"}};
  for (const auto& [number, name] : folders) {
    QString quoted = name;
    AddFolder(kMainLib, number, quoted.replace(u'\'', QStringLiteral("''")), QStringLiteral("AMBRELLIS 1"));
  }
  AddFolder(kMainLib, 399, QStringLiteral("Dock (77) private"));  // not the system's
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Workspace(kDocLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("North Yard (1234)"), QStringLiteral("901"));
  Item(kMainLib, 1100, 2100, QStringLiteral("North Yard"), QStringLiteral("902"));
  Item(kDocLib, 1100, 2200, QStringLiteral("Dock (77)"), QStringLiteral("903"));
  Item(kMainLib, 1100, 2300, QStringLiteral("O'Brien (9)"), QStringLiteral("904"));
  Item(kMainLib, 1100, 2400, QStringLiteral("North Yard (old number)"), QStringLiteral("905"));
  Item(kMainLib, 1100, 2500, QStringLiteral("Twin (3)"), QStringLiteral("906"));
  Item(kMainLib, 1100, 2600, QStringLiteral("North Yard (1234)"), QStringLiteral("907"), kMainLib,
       QStringLiteral("qsearch"));
  Item(kMainLib, 1100, 2700, QStringLiteral("(1234)"), QStringLiteral("908"));
  Item(kDocLib, 1100, 2800, QStringLiteral("North Yard"), QStringLiteral("909"), kDocLib);
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  dialogs.ExpectText(QString::fromUtf8(c.search));
  dialogs.Expect(BoxAnswer::Ok);
  const std::map<int, int> expected =
      c.likeOnly && mode != RegistryMode::SqlServerLike ? std::map<int, int>{} : c.repointed;

  // Rows that may change: the renamed items' names and links, and every item's place.
  const auto stable = [&](QSet<QString> rows) {
    rows = Without(rows, QStringLiteral("ORDERNUMBER"));
    for (const auto& entry : expected) {
      const int node = entry.first;
      for (auto it = rows.begin(); it != rows.end();) {
        const bool itemRow = it->section(u' ', 1, 1).toInt() == node;
        const QString name = it->section(u' ', 2).section(u'=', 0, 0);
        it = itemRow && QStringList{"NAME", "DESCRIPTION", "LINKNAME", "LINKID"}.contains(name)
                 ? rows.erase(it)
                 : std::next(it);
      }
    }
    return rows;
  };
  const QSet<QString> mainBefore = stable(Registry(kMainLib));
  const QSet<QString> docBefore = stable(Registry(kDocLib));

  EXPECT_EQ(CleanupWorkspaces(state), "True");

  int total = 0;
  for (const auto& [node, folder] : expected) {
    const QString library = node == 2200 ? kDocLib : kMainLib;
    EXPECT_EQ(Property(library, node, "LINKID"), QString::number(folder)) << node;
    EXPECT_EQ(Property(library, node, "NAME"), folders.at(folder)) << node;
    EXPECT_EQ(Property(library, node, "LINKNAME"), folders.at(folder)) << node;
    ++total;
  }
  EXPECT_EQ(Sorted(stable(Registry(kMainLib))), Sorted(mainBefore));
  EXPECT_EQ(Sorted(stable(Registry(kDocLib))), Sorted(docBefore));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Finished cleaning up %1 workspace(s) in 2 libraries").arg(total));
  EXPECT_EQ(settings.GetSetting(kProductName, "General", "DupSearchCharacter", "?"),
            QString::fromUtf8(c.search));
  // The connected library's workspace, whose items were all laid down as number 1, is numbered again.
  QSet<QString> places;
  for (int node : {2000, 2100, 2300, 2400, 2500, 2600, 2700})
    places << Property(kMainLib, node, "ORDERNUMBER");
  EXPECT_EQ(places, QSet<QString>({"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_FALSE(state.Run.RunFlag);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkspaceCleanup, EveryModeWith(kCases), ModeCaseTestName);

// A cancel during the library pass ends the pass after the folder in hand; the connected library's
// workspaces are still numbered again and the run still closes.
class WorkspaceCleanupCancel : public RegistryFixture {};

TEST_F(WorkspaceCleanupCancel, TheFolderInHandIsFinishedTheRestLeftAndTheWorkspacesReSorted) {
  StartMode(RegistryMode::SqlServerLike);
  AddFolder(kMainLib, 401, QStringLiteral("Alpha"), QStringLiteral("AMBRELLIS 1"));
  AddFolder(kMainLib, 402, QStringLiteral("Beta"), QStringLiteral("AMBRELLIS 1"));
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Workspace(kDocLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("Alpha"), QStringLiteral("1"), kMainLib, QStringLiteral("FOLDER"),
       7);
  Item(kMainLib, 1100, 2100, QStringLiteral("Beta"), QStringLiteral("2"), kMainLib, QStringLiteral("FOLDER"),
       5);
  Item(kDocLib, 1100, 2200, QStringLiteral("Alpha"), QStringLiteral("3"));
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  ui.onPump = [this] {
    if (ui.status.startsWith(QLatin1String("Cleaning up workspaces in library"))) state.Run.CancelFlag = true;
  };
  dialogs.ExpectText(QString());
  dialogs.Expect(BoxAnswer::Ok);

  EXPECT_EQ(CleanupWorkspaces(state), "True");

  EXPECT_EQ(Property(kMainLib, 2000, "LINKID"), "401");
  EXPECT_EQ(Property(kMainLib, 2100, "LINKID"), "2");
  EXPECT_EQ(Property(kDocLib, 2200, "LINKID"), "3");
  EXPECT_EQ(Property(kMainLib, 2000, "ORDERNUMBER"), "1");
  EXPECT_EQ(Property(kMainLib, 2100, "ORDERNUMBER"), "2");
  EXPECT_FALSE(state.Run.CancelFlag);
}

// Keys that the statements take for one are one key: where the library compares without regard to
// case, keys that differ only in case; and always keys that differ only by blanks around them, as
// the key goes into a statement trimmed. None of their folders takes the items.
class SharedKeys : public RegistryFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedKeys, AreLeftToTheirItems) {
  StartMode(RegistryMode::SqlServerLike);
  AddFolder(kMainLib, 301, QStringLiteral("North Yard (1234)"), QStringLiteral("AMBRELLIS 1"));
  AddFolder(kMainLib, 302, QString::fromUtf8(GetParam()), QStringLiteral("AMBRELLIS 1"));
  AddFolder(kMainLib, 306, QStringLiteral("Dock (77)"), QStringLiteral("AMBRELLIS 1"));
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Workspace(kDocLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("North Yard (1234)"), QStringLiteral("901"));
  Item(kMainLib, 1100, 2100, QStringLiteral("North Yard (old)"), QStringLiteral("902"));
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  dialogs.ExpectText(QStringLiteral("("));
  dialogs.Expect(BoxAnswer::Ok);

  EXPECT_EQ(CleanupWorkspaces(state), "True");

  EXPECT_EQ(Property(kMainLib, 2000, "LINKID"), "901");
  EXPECT_EQ(Property(kMainLib, 2100, "LINKID"), "902");
  EXPECT_EQ(Property(kMainLib, 2100, "NAME"), "North Yard (old)");
  EXPECT_FALSE(LogLines().filter(QStringLiteral("Warning: 2 folders share the name key")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Differing, SharedKeys, ::testing::Values("NORTH YARD (9)", " North Yard (5678)"),
                         [](const auto& info) {
                           return info.index == 0 ? std::string("InCaseOnSqlServer")
                                                  : std::string("ByALeadingBlank");
                         });

// Installations that match item by item: keys A, C and E against items A, B and E, in every mode,
// with the item's key cut from its name as the folders' keys are; a cancel still re-sorts.
class ClientWorkspaceCleanup : public RegistryModeTest<> {};

TEST_P(ClientWorkspaceCleanup, ItemsWhoseKeyEqualsAFoldersKeyAreRepointedOnce) {
  state.Program.ClientName = QStringLiteral("Morvel Kestrin LLP");
  AddFolder(kMainLib, 401, QStringLiteral("A (1)"), QStringLiteral("AMBRELLIS 1"));
  AddFolder(kMainLib, 402, QStringLiteral("C (2)"), QStringLiteral("AMBRELLIS 1"));
  AddFolder(kMainLib, 403, QStringLiteral("E (3)"), QStringLiteral("AMBRELLIS 1"));
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("A (old)"), QStringLiteral("1"));
  Item(kMainLib, 1100, 2100, QStringLiteral("B (old)"), QStringLiteral("2"));
  Item(kMainLib, 1100, 2200, QStringLiteral("E (old)"), QStringLiteral("3"));
  Item(kMainLib, 1100, 2300, QStringLiteral("a (lower)"), QStringLiteral("4"));
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  dialogs.ExpectText(QStringLiteral("("));
  dialogs.Expect(BoxAnswer::Ok);

  EXPECT_EQ(CleanupWorkspaces(state), "True");

  EXPECT_EQ(Property(kMainLib, 2000, "LINKID"), "401");
  EXPECT_EQ(Property(kMainLib, 2000, "NAME"), "A (1)");
  EXPECT_EQ(Property(kMainLib, 2100, "LINKID"), "2");
  EXPECT_EQ(Property(kMainLib, 2200, "LINKID"), "403");
  EXPECT_EQ(Property(kMainLib, 2300, "LINKID"), "4");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Finished cleaning up 2 workspace(s) in 2 libraries");
}

TEST_P(ClientWorkspaceCleanup, ASearchTextOfBlanksCutsNoKeyAndRepointsNothing) {
  state.Program.ClientName = QStringLiteral("Morvel Kestrin LLP");
  AddFolder(kMainLib, 401, QStringLiteral("A (1)"), QStringLiteral("AMBRELLIS 1"));
  Workspace(kMainLib, 1000, 1100, QStringLiteral("Clients"));
  Item(kMainLib, 1100, 2000, QStringLiteral("A (1)"), QStringLiteral("1"));
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  dialogs.ExpectText(QStringLiteral("  "));
  dialogs.Expect(BoxAnswer::Ok);

  EXPECT_EQ(CleanupWorkspaces(state), "True");

  EXPECT_EQ(Property(kMainLib, 2000, "LINKID"), "1");
}

INSTANTIATE_TEST_SUITE_P(Modes, ClientWorkspaceCleanup, EveryMode(), ModeTestName);

}  // namespace
}  // namespace amb::test
