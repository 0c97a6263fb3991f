/*
 * Exercises workspace profiles on SQL Server. A user's workspace is made once, as a shared profile
 * typed and written by that user, with that user as its only trustee. Its folders are chained by
 * name, and each folder added mails the owner. The fixture adds three MAINLIB folders whose
 * numbers run against their names (701 B, 702 A, 703 C), so the chain order differs from the order
 * they are added in. The failure cases check that a failed lookup, a failed save or a
 * half-finished workspace never leads to a second workspace or a mail.
 */
#include <gtest/gtest.h>

#include "WorkspaceFixture.h"
#include "platform/dmsim/LibraryCheck.h"
#include "security/workspaces/WorkspaceProfiles.h"

namespace amb::test {
namespace {

class WorkspaceProfile : public WorkspaceFixture {
 protected:
  void SetUp() override {
    Start(Engine::SqlServer);
    UseWorkspaceProfiles();
    AddFolder(kMainLib, 701, QStringLiteral("B"));
    AddFolder(kMainLib, 702, QStringLiteral("A"));
    AddFolder(kMainLib, 703, QStringLiteral("C"));
  }
  // One row for each workspace profile (ITEM_TYPE 'W'). Its columns are docnumber, system id,
  // shared flag, typist, author, folder path and name, in that order. The outer join keeps a
  // workspace that has no FOLDER row.
  Rows Workspaces() {
    return Query(kMainLib,
                 QStringLiteral("SELECT P.DOCNUMBER, P.SYSTEM_ID, P.IS_SHARED, P.TYPIST, P.AUTHOR, "
                                "F.PATH, P.DOCNAME FROM DOCSADM.PROFILE P LEFT OUTER JOIN DOCSADM.FOLDER F "
                                "ON F.DOCNUMBER = P.DOCNUMBER WHERE P.ITEM_TYPE = 'W'"));
  }
};

TEST_F(WorkspaceProfile, AnotherUsersWorkspaceIsMadeOnceAndChainsItsFoldersByName) {
  // The workspace name is given with spaces around it. The stored name is checked below as plain
  // "Matters", so all three adds reach the same workspace.
  for (const auto& [number, name] : {std::pair{701, "B"}, {702, "A"}, {703, "C"}})
    ASSERT_TRUE(AddToWorkspace(
        state, Folder(number, QLatin1String(name), QStringLiteral("MJONES"), QStringLiteral(" Matters "))));
  const Rows workspaces = Workspaces();
  ASSERT_EQ(workspaces.Count(), 1u);
  const QString number = workspaces.Value(0, 0);
  EXPECT_EQ(workspaces.Value(0, 2), "1");                         // shared
  EXPECT_EQ(workspaces.Value(0, 3), QString::number(kMjonesId));  // typed by its owner
  EXPECT_EQ(workspaces.Value(0, 4), QString::number(kMjonesId));  // written by its owner
  // The path is a fixed prefix followed by rule 1's name, upper-cased.
  EXPECT_EQ(workspaces.Value(0, 5), "AMBRELLIS RULE ONE");
  EXPECT_EQ(workspaces.Value(0, 6), "Matters");
  const Rows trustees =
      Query(kMainLib, QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY "
                                     "WHERE THING = %1")
                          .arg(workspaces.Value(0, 1)));
  ASSERT_EQ(trustees.Count(), 1u);
  EXPECT_EQ(trustees.Value(0, 0), QString::number(kMjonesId));
  // The single trustee row is the owner with rights value 255.
  EXPECT_EQ(trustees.Value(0, 1), "255");
  EXPECT_EQ(Chain(kMainLib, number.toInt()), (QStringList{"A", "B", "C"}));
  // One mail for each folder added; the third goes to the owner's address only.
  ASSERT_EQ(sink.Messages().size(), 3u);
  EXPECT_EQ(sink.Messages()[2].To, QStringList{"mjones@example.com"});

  // A folder already in the workspace: success, and no second mail.
  EXPECT_TRUE(AddToWorkspace(
      state, Folder(701, QStringLiteral("B"), QStringLiteral("MJONES"), QStringLiteral("Matters"))));
  // Adding folder 701 again succeeds, but it makes no mail and no second workspace.
  EXPECT_EQ(sink.Messages().size(), 3u);
  EXPECT_EQ(Workspaces().Count(), 1u);
}

TEST_F(WorkspaceProfile, AWorkspacesPathKeepsTheRulesNameAsWritten) {
  // A rule name holding %1 and a bare % checks that the name goes into the path as plain text and
  // that nothing in it is filled in as a placeholder.
  state.Rules.RulesArray[1][RuleName] = QStringLiteral("Rule %1 at 50%");
  for (const auto& [number, name] : {std::pair{701, "B"}, {702, "A"}})
    ASSERT_TRUE(AddToWorkspace(state, Folder(number, QLatin1String(name), QStringLiteral("MJONES"))));
  EXPECT_EQ(Workspaces().Value(0, 5), "AMBRELLIS RULE %1 AT 50%");
  // CheckLibrary returns the library's faults as lines; an empty join means it found none.
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

// B goes in first and is the first item. A sorts before B, so the first mark has to move from B to
// A, and Chain then reads A before B.
TEST_F(WorkspaceProfile, ANewFirstItemTakesTheFirstMarkFromTheOldOne) {
  ASSERT_TRUE(AddToWorkspace(state, Folder(701, QStringLiteral("B"), QStringLiteral("MJONES"))));
  ASSERT_TRUE(AddToWorkspace(state, Folder(702, QStringLiteral("A"), QStringLiteral("MJONES"))));
  EXPECT_EQ(Chain(kMainLib, Workspaces().Value(0, 0).toInt()), (QStringList{"A", "B"}));
}

TEST_F(WorkspaceProfile, FailuresKeepTheItemOutAndSendNothing) {
  // A user the library does not know gets no workspace: trustee 0 would open it to everyone.
  EXPECT_EQ(CreateWorkspaceProfile(state, QStringLiteral("NOBODY"), QStringLiteral("Matters"), 1), 0);
  EXPECT_EQ(Workspaces().Count(), 0u);

  const int workspace = CreateWorkspaceProfile(state, QStringLiteral("MJONES"), QStringLiteral("Matters"), 1);
  ASSERT_NE(workspace, 0);
  // A library name the session does not know makes the link fail rather than write anything.
  EXPECT_EQ(AddToWorkspaceProfile(state, QStringLiteral("B"), QStringLiteral("NOLIB"), workspace, 701,
                                  QStringLiteral("MJONES"), QStringLiteral("Matters")),
            ProfileLink::Failed);
  // Only the next save fails, with error 5: the add returns false, logs the error text with its
  // number and sends no mail.
  Hooks().FailNextSave(5, QStringLiteral("Save refused"));
  EXPECT_FALSE(AddToWorkspace(
      state, Folder(701, QStringLiteral("B"), QStringLiteral("MJONES"), QStringLiteral("Matters"))));
  EXPECT_TRUE(
      Logged("Error: #5 Save refused - Unable to save the folder object for this folder - cannot continue"));
  EXPECT_TRUE(sink.Messages().empty());

  // A quick search has no place in a workspace profile; it is left out.
  WorkspaceItemRequest search = Folder(5001, QStringLiteral("CLIENT_ID=1001"), QStringLiteral("MJONES"));
  // Item type Q is a quick search. The add still reports success, but no workspace is made beyond
  // the one created above.
  search.Item_Type = QStringLiteral("Q");
  EXPECT_TRUE(AddToWorkspace(state, search));
  EXPECT_EQ(Workspaces().Count(), 1u);
  EXPECT_TRUE(sink.Messages().empty());
}

// A lookup of the workspace that fails tells nothing of whether it exists: nothing is made, and the
// next try finds the one there is.
TEST_F(WorkspaceProfile, AFailedLookupMakesNoSecondWorkspace) {
  const int workspace = CreateWorkspaceProfile(state, QStringLiteral("MJONES"), QStringLiteral("Matters"), 1);
  ASSERT_NE(workspace, 0);
  // Only the lookup by docnumber and path fails, with deadlock 1205. Creation then returns 0
  // instead of making a workspace it cannot rule out.
  Hooks().FailStatement(QStringLiteral("^SELECT P\\.DOCNUMBER, F\\.PATH"), 1205, QStringLiteral("deadlock"));
  EXPECT_EQ(CreateWorkspaceProfile(state, QStringLiteral("MJONES"), QStringLiteral("Matters"), 1), 0);
  Hooks().ClearStatementFaults();
  EXPECT_EQ(Workspaces().Count(), 1u);
  // With the fault cleared, the lookup finds the workspace made first and returns its number.
  EXPECT_EQ(CreateWorkspaceProfile(state, QStringLiteral("MJONES"), QStringLiteral("Matters"), 1), workspace);
}

// A workspace whose final values failed and whose removal failed too is found again by its name: the
// next try finishes it (shared, typed by its owner, the owner its only trustee) instead of taking it
// as made.
TEST_F(WorkspaceProfile, AWorkspaceLeftUnfinishedIsFinishedByTheNextTry) {
  // Each pattern fails one step taken after the profile row exists: setting the shared flag and
  // typist, removing old trustees, or inserting the owner as trustee. The next delete fails too,
  // so the half-made profile stays for the retry to find.
  const char* failing[] = {
      "^UPDATE DOCSADM\\.PROFILE SET IS_SHARED",
      "^DELETE FROM DOCSADM\\.SECURITY",
      "^INSERT INTO DOCSADM\\.SECURITY",
  };
  int number = 0;
  for (const char* statement : failing) {
    SCOPED_TRACE(statement);
    // A new name each round keeps the rounds' workspaces apart, which is why three are counted at
    // the end.
    const QString name = QStringLiteral("Matters %1").arg(++number);
    Hooks().FailStatement(QLatin1String(statement), 1205, QStringLiteral("deadlock"));
    Hooks().FailNextDelete(5, QStringLiteral("Delete refused"));
    EXPECT_EQ(CreateWorkspaceProfile(state, QStringLiteral("MJONES"), name, 1), 0);
    Hooks().ClearStatementFaults();

    // The retry finds the unfinished profile by its name and writes the values that were left out.
    const int workspace = CreateWorkspaceProfile(state, QStringLiteral("MJONES"), name, 1);
    ASSERT_NE(workspace, 0);
    const Rows row =
        Query(kMainLib, QStringLiteral("SELECT SYSTEM_ID, IS_SHARED, TYPIST FROM DOCSADM.PROFILE "
                                       "WHERE DOCNUMBER = %1")
                            .arg(workspace));
    ASSERT_EQ(row.Count(), 1u);
    EXPECT_EQ(row.Value(0, 1), "1");
    EXPECT_EQ(row.Value(0, 2), QString::number(kMjonesId));
    const Rows trustees = Query(
        kMainLib, QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = %1")
                      .arg(row.Value(0, 0)));
    ASSERT_EQ(trustees.Count(), 1u);
    EXPECT_EQ(trustees.Value(0, 0), QString::number(kMjonesId));
    EXPECT_EQ(trustees.Value(0, 1), "255");
    // A further call finds the finished workspace and returns the same number.
    EXPECT_EQ(CreateWorkspaceProfile(state, QStringLiteral("MJONES"), name, 1), workspace);
  }
  EXPECT_EQ(Workspaces().Count(), 3u);
}

}  // namespace
}  // namespace amb::test
