#include <gtest/gtest.h>

#include "PipelineFixture.h"
#include "SecondStation.h"
#include "SmtpSink.h"
#include "common/library/QueueItem.h"
#include "common/sql/FolderChainLock.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/StageTimes.h"
#include "engine/pipeline/WorkspaceStep.h"
#include "engine/runloop/QueueDisposal.h"
#include "platform/mail/SmtpMailer.h"
#include "security/workspaces/WorkspaceProfiles.h"

namespace amb::test {
namespace {

// Document 101 written by JSMITH (21, group LITIGATION), typed by MJONES (22), last edited by the
// user running the program (DMADMIN, 20); its level 1 found folder 5001 "Acme".
class WorkspaceStepTest : public PipelineFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartPipeline(GetParam());
    Document(101, QStringLiteral("Letter"));
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_EDITED_BY = 20 WHERE DOCNUMBER = 101"));
    Rules({{QStringLiteral("Client folders")}});
    state.Program.MailAvailable = true;
    state.Rules.EmailServer = sink.Server();
    state.Mail = &mailer;
    doc.Docnumber = 101;
    doc.Document_Library = kMain;
    doc.Rule = 1;
    doc.AuthorWSLevel = 1;
    doc.TypistWSLevel = 1;
    doc.AddRemoteItems = 1;
    doc.AddLocalItems = 1;
    doc.TemplateItems = QStringList{QStringLiteral("Acme")};
    doc.LevelFolderNumber = 5001;
    doc.LevelItemLibrary = kMain;
  }
  // The users who have a workspace of that name in the main library's registry.
  QStringList UsersWithWorkspace(const QString& name) {
    QStringList users;
    for (const auto& row :
         Query(kMain,
               QStringLiteral("SELECT P.USER_ID, W.DATA FROM DOCSADM.REGISTRY W, DOCSADM.REGISTRY C, "
                              "DOCSADM.PEOPLE P "
                              "WHERE W.ENTITYID = C.SYSTEM_ID AND C.NAME = 'WORKSPACES' "
                              "AND C.ENTITYID = P.SYSTEM_ID AND W.NAME LIKE 'WS-%' ORDER BY P.USER_ID"))
             .Values)
      if (row[1] == name) users << row[0];
    return users;
  }
  void Activity(int person, const QString& when) {
    Exec(kMain,
         QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) "
                        "VALUES (101, %1, 2, '%2')")
             .arg(QString::number(person), when));
  }

  DocumentRun doc;
  SmtpSink sink;
  mail::SmtpMailer mailer;
};

TEST_P(WorkspaceStepTest, AuthorTypistAndTodaysEditorsGetTheFolderOnceEach) {
  state.Rules.RulesArray[1][RuleWorkspaceName] = QStringLiteral("Clients of %author.primary_group%");
  state.Rules.RulesArray[1][RuleAddLastEditedBy] = QStringLiteral("1");
  doc.AddLastEditedBy = 1;
  Activity(24, QStringLiteral("2024-05-15 14:30:00"));  // ALEE today, in the afternoon
  Activity(23, QStringLiteral("2024-05-14 09:00:00"));  // TBROWN yesterday

  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_EQ(UsersWithWorkspace(QStringLiteral("Clients of LITIGATION")),
            (QStringList{"ALEE", "JSMITH", "MJONES"}));
  EXPECT_TRUE(Logged("Not adding workspace entry for current user DMADMIN"));
  EXPECT_EQ(sink.Messages().size(), 3u);

  // The next document on the same folder: nothing new for anyone.
  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_EQ(sink.Messages().size(), 3u);
}

TEST_P(WorkspaceStepTest, WorkspaceNamesAndGuards) {
  // Another level than the rule's workspace levels: nothing at all.
  EXPECT_EQ(WorkspaceStep(state, doc, 2), StageEnd::Next);
  // The rule's own name when it names no workspace.
  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_EQ(UsersWithWorkspace(QStringLiteral("Client folders")), (QStringList{"JSMITH", "MJONES"}));
  // No folder for the level: a warning, no item.
  doc.LevelFolderNumber = 0;
  state.Rules.RulesArray[1][RuleWorkspaceName] = QStringLiteral("Other");
  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_TRUE(Logged("Warning: Workspace level reached for this document - DocNumber is not set"));
  EXPECT_TRUE(UsersWithWorkspace(QStringLiteral("Other")).isEmpty());
  // A practice code token without a practice code: the library's default workspace.
  doc.LevelFolderNumber = 5001;
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.MATTER SET PC_LINK = NULL WHERE SYSTEM_ID = 60"));
  state.Rules.DefaultWorkspace = QStringLiteral("Matters");
  state.Rules.RulesArray[1][RuleWorkspaceName] = QStringLiteral("%PRACTICECODE% Work");
  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_EQ(UsersWithWorkspace(QStringLiteral("Matters")), (QStringList{"JSMITH", "MJONES"}));
}

// A rule that asks for the author's quick search: the author gets the folder and the quick search
// of the document's column values in a "Search" workspace; the typist gets the folder only.
TEST_P(WorkspaceStepTest, AuthorsQuickSearchGoesIntoTheirSearchWorkspace) {
  Exec(
      kMain,
      QStringLiteral(
          "INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TITLE, FORM_TYPE, "
          "FORM_DEFINITION) VALUES (38, 'QS_CLIENTS', 'Clients', 'S', "
          "'[CMSFORM]\r\nName=QS_CLIENTS\r\n[CMSEDIT]\r\nName=CLIENT_ID\r\nSQLInfo=DOCSADM.CLIENT.\r\nType=0\r\n')"));
  Exec(kMain,
       QStringLiteral("UPDATE DOCSADM.PEOPLE SET SEARCH_FORM_ID = 38 WHERE USER_ID IN ('JSMITH', 'MJONES')"));
  state.Rules.RulesArray[1][RuleQuicksearchAuthor] = QStringLiteral("1");
  state.Rules.RulesArray[1][RuleQuicksearchTypist] = QStringLiteral("0");
  state.Pipeline.TemplateColumnValues = {
      {QStringLiteral("CLIENT"), QStringLiteral("CLIENT_ID"), QStringLiteral("ACME")}};

  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_EQ(UsersWithWorkspace(QStringLiteral("Client folders")), (QStringList{"JSMITH", "MJONES"}));
  EXPECT_EQ(UsersWithWorkspace(QStringLiteral("Search Client folders")), QStringList{"JSMITH"});
  const Rows search = Query(kMain, QStringLiteral("SELECT SYSTEM_ID, DESCRIPTION FROM DOCSADM.QUICKSEARCH"));
  ASSERT_EQ(search.Count(), 1u);
  EXPECT_EQ(search.Value(0, 1), QStringLiteral("CLIENT_ID=ACME"));
  const Rows item = Query(
      kMain, QStringLiteral("SELECT I.DATA, L.DATA, T.DATA FROM DOCSADM.REGISTRY I, DOCSADM.REGISTRY L, "
                            "DOCSADM.REGISTRY T "
                            "WHERE I.NAME LIKE 'WM%' AND L.ENTITYID = I.SYSTEM_ID AND L.NAME = 'LINKID' "
                            "AND T.ENTITYID = I.SYSTEM_ID AND T.NAME = 'TYPE' AND T.DATA = 'qsearch'"));
  ASSERT_EQ(item.Count(), 1u);
  EXPECT_EQ(item.Value(0, 0), QStringLiteral("CLIENT_ID=ACME"));
  EXPECT_EQ(item.Value(0, 1), search.Value(0, 0));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT P.USER_ID FROM DOCSADM.SECURITY S, DOCSADM.PEOPLE P "
                                         "WHERE S.PERSONORGROUP = P.SYSTEM_ID AND S.THING = %1")
                              .arg(search.Value(0, 0))),
            QStringLiteral("JSMITH"));
}

// Workspaces kept as profiles: a save the platform refuses stops the document as a failed
// statement does, so that it stays queued.
TEST_P(WorkspaceStepTest, ARefusedWorkspaceSaveStopsTheDocument) {
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TITLE, FORM_TYPE) "
                             "VALUES (90, 'WORKSPACE_PROF', 'Workspace', 'P')"));
  state.Library.WorkspaceProfileForm = true;
  DocumentRun attempt = doc;
  attempt.FailedStatementsAtStart = state.Run.FailedStatements;
  Hooks().FailNextSave(5, QStringLiteral("Save refused"));
  EXPECT_EQ(WorkspaceStep(state, attempt, 1), StageEnd::Next);
  EXPECT_TRUE(StatementFailedInDocument(state, attempt));
}

// Workspaces kept as profiles: another workstation that changes a user's workspace for longer than
// is waited keeps the folder out, and the document ends and waits, its row kept without an attempt
// counted; a later pass adds the folder.
TEST_P(WorkspaceStepTest, AWorkspaceHeldElsewhereKeepsTheDocumentQueued) {
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TITLE, FORM_TYPE) "
                             "VALUES (90, 'WORKSPACE_PROF', 'Workspace', 'P')"));
  state.Library.WorkspaceProfileForm = true;
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                      "STATUS) VALUES (5001, 5001, 'Acme', 2, 'F', 0)"));
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER) VALUES (5001, 5001)"));
  MakeFolderLockTable(state);
  Queue(kMain, 101, QStringLiteral("PROFILE"), QStringLiteral("-1"), StationName(state), 2);
  const int workspace =
      CreateWorkspaceProfile(state, QStringLiteral("JSMITH"), QStringLiteral("Client folders"), 1);
  ASSERT_NE(workspace, 0);
  const QString here = state.Program.MachineName;
  state.Program.MachineName = QStringLiteral("WS2");
  FolderChainLock held(state, workspace, kMain);
  ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
  state.Program.MachineName = here;
  const auto items = [&] {
    return Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                        "WHERE PARENT = %1 AND DOCNUMBER = 5001")
                             .arg(workspace));
  };

  state.Clock = RacingClock();
  state.Run.FilingDeferred = false;
  DocumentRun attempt = doc;
  attempt.FailedStatementsAtStart = state.Run.FailedStatements;
  EXPECT_EQ(WorkspaceStep(state, attempt, 1), StageEnd::EndDocument);
  EXPECT_TRUE(state.Run.FilingDeferred);
  EXPECT_FALSE(StatementFailedInDocument(state, attempt));
  EXPECT_TRUE(
      Logged(QStringLiteral("Warning: WS2 is still changing the items of folder #%1 in library MAINLIB - "
                            "folder #5001 waits for a later pass")
                 .arg(workspace)));
  EXPECT_EQ(items(), QStringLiteral("0"));
  EXPECT_TRUE(sink.Messages().empty());
  PostToQueue(state, 101, false, 1);
  EXPECT_EQ(QueueText(kMain), QStringList{"101:PROFILE:0::2"});

  held.Release();
  state.Clock = nullptr;
  state.Run.FilingDeferred = false;
  EXPECT_EQ(WorkspaceStep(state, doc, 1), StageEnd::Next);
  EXPECT_FALSE(state.Run.FilingDeferred);
  EXPECT_EQ(items(), QStringLiteral("1"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK")),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkspaceStepTest, ::testing::Values(Engine::SqlServer, Engine::Oracle));

}  // namespace
}  // namespace amb::test
