/*
 * Checks the workspace sort on a registry workspace: items are renumbered by name without regard
 * to case, only the numbers that change are written, a workspace over the rules' item limit is
 * left as it is, and a failing item query is retried once and then leaves the order untouched.
 * Each item is written in turn, so its number starts as its place in the written list. Updates
 * counts the UPDATE statements sent after a statement mark. Start must run before anything is
 * built, since the libraries and state come from it.
 */
#include <gtest/gtest.h>

#include "WorkspaceFixture.h"
#include "security/workspaces/SortWorkspace.h"
#include "security/workspaces/WorkspaceRegistry.h"

namespace amb::test {
namespace {

class SortWorkspaceTest : public WorkspaceFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // A workspace whose items carry the given names with the numbers 1, 2, 3 ...
  int Workspace(const QStringList& names) {
    int control = 0;
    int workspace = 0;
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function returning int;
    // a failure is recorded and the number that came back is still returned.
    EXPECT_TRUE(CreateWorkspace(state, control, kJsmithId, workspace, QStringLiteral("Sorted"), kMainLib));
    for (const QString& name : names) {
      int order = 0;
      EXPECT_TRUE(WriteRegistryItem(state, workspace, {name, QStringLiteral("FOLDER"), 1, kMainLib},
                                    QStringLiteral("JSMITH"), order));
    }
    return workspace;
  }
  // Counts only statements that begin with UPDATE since the mark, so the sort's selects and any
  // inserts do not count as writes.
  int Updates(size_t from) {
    int count = 0;
    for (const QString& text : StatementsSince(from))
      if (text.startsWith(QLatin1String("UPDATE"))) ++count;
    return count;
  }
};

TEST_P(SortWorkspaceTest, NumbersItemsByNameWithoutRegardToCaseWritingOnlyChanges) {
  Start(GetParam());
  const int workspace = Workspace({QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")});
  const size_t mark = StatementMark();
  // beta, Alpha and gamma start as 1, 2 and 3. By name without case Alpha comes first, so Alpha
  // and beta swap numbers and gamma stays, which makes two writes.
  EXPECT_TRUE(SortWorkspace(state, workspace));
  EXPECT_EQ(OrderedItems(workspace), (QStringList{"1 Alpha", "2 beta", "3 gamma"}));
  EXPECT_EQ(Updates(mark), 2);  // gamma keeps its 3

  const size_t again = StatementMark();
  // A second sort of an already ordered workspace must write nothing and must not pass through the
  // retry path.
  EXPECT_TRUE(SortWorkspace(state, workspace));
  EXPECT_EQ(Updates(again), 0);
  EXPECT_FALSE(Logged("Warning: An error occured obtaining the workspace item(s) - will retry one time"))
      << LogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SortWorkspaceTest, ::testing::Values(Engine::SqlServer, Engine::Oracle));

TEST_F(WorkspaceFixture, SortLeavesLargeWorkspacesAloneAndSurvivesAFailingQuery) {
  Start(Engine::SqlServer);
  int control = 0;
  int workspace = 0;
  ASSERT_TRUE(CreateWorkspace(state, control, kJsmithId, workspace, QStringLiteral("Big"), kMainLib));
  for (const QString& name : {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}) {
    int order = 0;
    ASSERT_TRUE(
        WriteRegistryItem(state, workspace, {name, QStringLiteral("FOLDER"), 1, kMainLib}, QString(), order));
  }
  // Three items against a limit of two: the sort still reports success, logs both counts and
  // leaves c, b, a in their written order.
  state.Rules.MaxItemsToSort = 2;
  EXPECT_TRUE(SortWorkspace(state, workspace));
  EXPECT_TRUE(
      Logged("Note: Workspace will NOT be sorted - 3 items in this workspace and the maximum sort items is "
             "set to 2"));
  EXPECT_EQ(OrderedItems(workspace), (QStringList{"1 c", "2 b", "3 a"}));

  // With the limit at zero the size check does not stop the sort. The item query (SELECT
  // CONVERT...) then fails with error 207. It is asked to fail twice, so the one retry also fails;
  // the sort still returns true and renumbers nothing.
  state.Rules.MaxItemsToSort = 0;
  Hooks().FailStatement(QStringLiteral("^SELECT CONVERT"), 207, QStringLiteral("Invalid column"), 2);
  EXPECT_TRUE(SortWorkspace(state, workspace));
  EXPECT_TRUE(Logged("Warning: An error occured obtaining the workspace item(s) - will retry one time"));
  EXPECT_EQ(OrderedItems(workspace), (QStringList{"1 c", "2 b", "3 a"}));
}

}  // namespace
}  // namespace amb::test
