#include <gtest/gtest.h>

#include <QRegularExpression>

#include "FolderOperationsDouble.h"
#include "PipelineFixture.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/pipeline/LikeDocuments.h"
#include "engine/pipeline/RuleExpansion.h"
#include "engine/runloop/QueueDisposal.h"
#include "engine/runloop/QueueProtocol.h"
#include "engine/runloop/RunCaches.h"

namespace amb::test {
namespace {

// Documents 1 to 3 share CUSTOM1 '10' and the document type; 4 differs; 5 is alike and not queued.
// The rule files them under "Fixed" \ LETTER, both folders there, the deepest (502) empty.
class DocumentFilingTest : public PipelineFixture {
 protected:
  void SetUp() override {
    StartPipeline(Engine::SqlServer);
    for (int n : {1, 2, 3, 5}) Document(n, QStringLiteral("Alike %1").arg(n), QStringLiteral("10"));
    Document(4, QStringLiteral("Other"), QStringLiteral("20"));
    Rules({{QStringLiteral("Tax"), QStringLiteral("%CUSTOM1% = '10'"),
            QStringLiteral("Fixed %\\% %DOCUMENTTYPE.TYPE_ID%")}});
    Rule()[RuleRetroactive] = QStringLiteral("1");
    folders.folders = {{"0/Fixed", 501}, {"501/LETTER", 502}};
    Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
    for (int n : {2, 3, 4}) Queue(kMain, n);
  }
  RuleRecord& Rule() { return state.Rules.RulesArray[1]; }
  bool Process() {
    FilingStages stages(folders);
    DocumentPipeline pipeline(&stages);
    return pipeline.ProcessDocument(state, 1, 0, kMain, QVariant());
  }
  QStringList Filed() const { return folders.calls.filter(QStringLiteral("file P")); }

  FolderOperationsDouble folders;
};

TEST_F(DocumentFilingTest, ARetroactiveRuleFilesTheClaimedLikeDocumentsAndDisposesOfTheirRows) {
  EXPECT_TRUE(Process());
  EXPECT_EQ(Filed(), (QStringList{"file P 3 into 502", "file P 2 into 502", "file P 1 into 502"}));
  // The claimed rows are gone; the alike document that was not queued waits, held for this station.
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:-1:WS1:0", "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_TRUE(
      Logged(QStringLiteral("Processing 3 document(s) in the queue in library MAINLIB that match the same "
                            "rule and need to go into the "
                            "same folder")));
  EXPECT_EQ(state.Run.AddedDocsCount, 3);
}

// Where the triggers queue changed profiles, filing itself queues the document again (the platform's
// add changes its dates): that row is not work left to do. A trigger that replaces the held row
// leaves the document's only row: held again, the disposal still finds it (and keeps it for another
// try when later work fails); a trigger that adds a twin beside the held row has the twin removed.
TEST_F(DocumentFilingTest, ARowQueuedByTheFilingItselfIsTakenBack) {
  folders.onFiled = [this](int n) {
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = %1").arg(n));
    Queue(kMain, n);
  };
  EXPECT_TRUE(Process());
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:-1:WS1:0", "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_TRUE(Logged(
      QStringLiteral("Document #1 was queued again by its own filing - that queue row is held again")));

  ClearLog();
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
  folders.onFiled = [this](int n) { Queue(kMain, n); };
  EXPECT_TRUE(Process());
  EXPECT_EQ(QueueText(kMain).filter(QRegularExpression(QStringLiteral("^1:"))),
            (QStringList{"1:PROFILE:-1:WS1:0"}));
  EXPECT_TRUE(
      Logged(QStringLiteral("Document #1 was queued again by its own filing - that queue row is removed")));
}

// A save of the profile while it is filed queues it as any edit does: that row is work to do.
TEST_F(DocumentFilingTest, ARowQueuedByAnEditDuringTheFilingStays) {
  folders.onFiled = [this](int n) {
    if (n != 1) return;
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_PRF_EDIT_DATE = '2024-05-15 10:00:05' "
                               "WHERE DOCNUMBER = 1"));
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 1"));
    Queue(kMain, 1);
  };
  EXPECT_TRUE(Process());
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:0::0", "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_TRUE(Logged(QStringLiteral("Document #1 was changed while it was filed - its new queue row stays")));
}

// The documents a rule queued are taken by the next batch of a looping run like any other.
TEST_F(DocumentFilingTest, LikeDocumentsQueuedByFilingAreTakenByTheNextBatch) {
  Rule()[RuleRetroactive] = QStringLiteral("0");
  EXPECT_TRUE(Process());
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID <> 5"));
  EXPECT_EQ(CountWaitingWork(state, false), 1);
  EXPECT_EQ(LockBatch(state, BatchOptions{}), 1);
  EXPECT_EQ(QueueText(kMain), QStringList{"5:PROFILE:-1:WS1:0"});
}

// The folder of a document without a matter stands for documents without one: documents of other
// matters are not claimed into it.
TEST_F(DocumentFilingTest, LikeDocumentsShareEveryValueOfTheTemplate) {
  Rule()[RuleTemplate] = QStringLiteral("Fixed %\\% [%MATTER.MATTER_ID%] %\\% %DOCUMENTTYPE.TYPE_ID%");
  folders.folders = {{"0/Fixed", 501}, {"501/[]", 510}, {"510/LETTER", 511}};
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = NULL WHERE DOCNUMBER IN (1, 3)"));
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = 61 WHERE DOCNUMBER = 5"));
  EXPECT_TRUE(Process());
  EXPECT_EQ(Filed(), (QStringList{"file P 3 into 511", "file P 1 into 511"}));
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:-1:WS1:0", "2:PROFILE:0::0", "4:PROFILE:0::0"}));
}

// A value of a text column goes into the like documents' condition as text, whatever it looks
// like: compared with a number, the engine would fail at the first text that is no number.
TEST_F(DocumentFilingTest, ALikeValueOfATextColumnIsComparedAsText) {
  Document(6, QStringLiteral("Memo"), QStringLiteral("ABC"));
  EXPECT_TRUE(Process());
  EXPECT_EQ(Filed(), (QStringList{"file P 3 into 502", "file P 2 into 502", "file P 1 into 502"}));
  EXPECT_FALSE(LogText().contains(QStringLiteral("SQL Error")));
}

// The folder's name writes a "%" as " pct. "; like documents are found by the value as stored.
TEST_F(DocumentFilingTest, ALikeValueWithAPercentSignFindsTheDocumentsThatStoreIt) {
  for (int n : {1, 2, 3})
    Exec(kMain,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = 'O''Brien 100%' WHERE DOCNUMBER = %1").arg(n));
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID <> 1"));
  Rule()[RuleCriteria] = QStringLiteral("%AUTHOR.USER_ID% = 'JSMITH'");
  Rule()[RuleTemplate] = QStringLiteral("Fixed %\\% %CUSTOM1%");
  folders.folders = {{"0/Fixed", 501}, {"501/O'Brien 100 pct.", 503}};
  EXPECT_TRUE(Process());
  // 2 and 3 wait in the queue for this workstation's next batch.
  EXPECT_EQ(Filed(), QStringList{"file P 1 into 503"});
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:-1:WS1:0", "2:PROFILE:0:WS1:0", "3:PROFILE:0:WS1:0"}));
  EXPECT_TRUE(
      Logged(QStringLiteral("Adding qualifier P.CUSTOM1 = 'O''Brien 100%' for adding existing "
                            "documents into the queue")));
  EXPECT_FALSE(LogText().contains(QStringLiteral("SQL Error")));
}

TEST_F(DocumentFilingTest, ClaimedDocumentsThatCannotBeFiledKeepTheirRows) {
  folders.failingItems = {3};
  folders.statusOf = {{2, 3}};
  EXPECT_FALSE(Process());
  // 3 failed: one attempt counted; 2 is not ready yet: waiting again, no attempt counted.
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:-1:WS1:0", "2:PROFILE:0::0", "3:PROFILE:0::1",
                                           "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_TRUE(Logged(QStringLiteral(
      "Error: Unable to add folder item #3 in library MAINLIB to folder #502 in library MAINLIB")));
}

// A filing that fails after the add (at the item's security, say): the row the add queued is the
// filing's own, so the attempt is counted on the row this workstation holds, and the document is an
// error, not added.
TEST_F(DocumentFilingTest, AFilingThatFailsAfterTheAddCountsTheAttempt) {
  Rule()[RuleRetroactive] = QStringLiteral("0");
  folders.failingAfterAdd = {1};
  folders.onFiled = [this](int n) {
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = %1").arg(n));
    Queue(kMain, n);
  };
  const bool result = Process();
  EXPECT_FALSE(result);
  PostToQueue(state, 1, result, 1, QueueItemKind::Document);
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:0::1", "2:PROFILE:0::0", "3:PROFILE:0::0",
                                           "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_EQ(state.Run.ErrorsCount, 1);
  EXPECT_EQ(state.Run.AddedDocsCount, 0);
}

TEST_F(DocumentFilingTest, WithSeveralTickedRulesAFiledClaimedDocumentWaitsForTheOthers) {
  ui.trees[QStringLiteral("TVRules")] = {
      {kMain, true, true}, {QStringLiteral("Tax"), true, false}, {QStringLiteral("Other"), true, false}};
  EXPECT_TRUE(Process());
  EXPECT_EQ(QueueText(kMain), (QStringList{"1:PROFILE:-1:WS1:0", "2:PROFILE:0::0", "3:PROFILE:0::0",
                                           "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
}

// With several libraries ticked, only the rules ticked under the document's own library decide
// whether a filed claimed document waits for others: the rules of a library before or after it in
// the list never set its row back to waiting, nor count it as left in the queue.
struct TickedLibraries {
  const char* What;
  bool MainFirst;
  bool TwoRulesHere;  // else two in the other library
};

class SeveralTickedLibraries : public DocumentFilingTest,
                               public ::testing::WithParamInterface<TickedLibraries> {};

TEST_P(SeveralTickedLibraries, OnlyTheDocumentsOwnLibrarysRulesKeepAFiledClaimedDocumentWaiting) {
  const bool here = GetParam().TwoRulesHere;
  const std::vector<std::tuple<QString, bool, bool>> main = {
      {kMain, true, true}, {QStringLiteral("Tax"), true, false}, {QStringLiteral("Other"), here, false}};
  const std::vector<std::tuple<QString, bool, bool>> other = {
      {kOther, true, true}, {QStringLiteral("Tax"), true, false}, {QStringLiteral("Other"), !here, false}};
  auto& tree = ui.trees[QStringLiteral("TVRules")];
  tree.clear();
  for (const auto& library : GetParam().MainFirst ? std::vector{main, other} : std::vector{other, main})
    for (const auto& [text, checked, root] : library) tree.push_back({text, checked, root});
  EXPECT_TRUE(Process());
  EXPECT_EQ(Filed(), (QStringList{"file P 3 into 502", "file P 2 into 502", "file P 1 into 502"}));
  EXPECT_EQ(QueueText(kMain),
            here ? (QStringList{"1:PROFILE:-1:WS1:0", "2:PROFILE:0::0", "3:PROFILE:0::0", "4:PROFILE:0::0",
                                "5:PROFILE:0:WS1:0"})
                 : (QStringList{"1:PROFILE:-1:WS1:0", "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_EQ(state.Run.LeftQueuedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, SeveralTickedLibraries,
                         ::testing::Values(TickedLibraries{"OtherFirst", false, false},
                                           TickedLibraries{"OtherAfter", true, false},
                                           TickedLibraries{"TwoRulesHere", false, true}),
                         [](const auto& info) { return std::string(info.param.What); });

TEST_F(DocumentFilingTest, ACancelLetsTheClaimedRowsWaitAgain) {
  ui.onPump = [this] { state.Run.CancelFlag = true; };
  EXPECT_TRUE(Process());
  // Cancelled after the first entry (document 3): 2 and the document itself are not filed here.
  EXPECT_EQ(Filed(), QStringList{"file P 3 into 502"});
  EXPECT_EQ(QueueText(kMain),
            (QStringList{"1:PROFILE:-1:WS1:0", "2:PROFILE:0::0", "4:PROFILE:0::0", "5:PROFILE:0:WS1:0"}));
  EXPECT_TRUE(Logged(QStringLiteral("Cancel was pressed - cleaning up Needs_Foldering table")));
}

// A folder this document's road has just made is known to hold nothing: it is not asked about.
// That knowledge is the one document's: the next document asks.
TEST_F(DocumentFilingTest, AFolderWithContentsOrARuleWithoutQualifiersQueuesNothing) {
  struct Case {
    const char* Title;
    bool WithQualifiers;
    bool FolderHasItems;
    bool MadeByTheRoad;
    bool NextDocument;
    QString Line;
    size_t Queued;
    std::vector<int> Filing = {1};
  } cases[] = {
      {"the folder holds an item", true, true, false, false,
       "NOT Adding existing documents into the queue in library MAINLIB that match the same criteria because "
       "the folder already had contents",
       4},
      {"no qualifier", false, false, false, false,
       "NOT Adding existing documents into the queue in library MAINLIB because the rule names no profile "
       "value that like documents share",
       4},
      {"made by this road",
       true,
       true,
       true,
       false,
       "Adding existing documents into the queue in library MAINLIB that match the same criteria",
       5,
       {1, 2, 3}},
      {"made by the road of the document before", true, true, true, true,
       "NOT Adding existing documents into the queue in library MAINLIB that match the same criteria because "
       "the folder already had contents",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID = 5"));
    if (c.FolderHasItems)
      Exec(kMain,
           QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                          "LIBRARY) VALUES (900, 502, 0, 9, 0)"));
    if (c.MadeByTheRoad) state.Pipeline.MadeFolder = {kMain, 502};
    if (c.NextDocument) StartDocumentTables(state);
    state.Pipeline.RetroactiveQualifiers.clear();
    if (c.WithQualifiers) state.Pipeline.RetroactiveQualifiers.push_back({1, "R", "CUSTOM1", "10"});
    DocumentRun doc;
    doc.Docnumber = 1;
    doc.Rule = 1;
    doc.Document_Library = doc.Folder_Library = kMain;
    doc.ParentFolderNumber = 502;
    ClearLog();
    const size_t mark = StatementMark();
    EXPECT_EQ(QueueLikeDocuments(state, doc), c.Filing);
    EXPECT_EQ(QueueText(kMain).size(), c.Queued);
    EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    EXPECT_EQ(
        StatementsSince(mark).filter(QStringLiteral("EXISTS (SELECT 1 FROM DOCSADM.FOLDER_ITEM")).size(),
        c.MadeByTheRoad && !c.NextDocument ? 0 : 1);
  }
}

// A column's type is read once a batch: every document of the batch with the same qualifier
// column, and the folder-content test that ends most of them, come after the first read.
TEST_F(DocumentFilingTest, AQualifierColumnsTypeIsReadOnceABatch) {
  state.Pipeline.RetroactiveQualifiers = {{1, "R", "CUSTOM1", "10"}};
  DocumentRun doc;
  doc.Docnumber = 1;
  doc.Rule = 1;
  doc.Document_Library = doc.Folder_Library = kMain;
  doc.ParentFolderNumber = 502;
  const auto typeReads = [this](size_t mark) {
    return StatementsSince(mark).filter(QStringLiteral("SELECT CMSTYPE")).size();
  };
  size_t mark = StatementMark();
  for (int pass = 0; pass < 3; ++pass) QueueLikeDocuments(state, doc);
  EXPECT_EQ(typeReads(mark), 1);
  EXPECT_TRUE(Logged(
      QStringLiteral("Adding qualifier P.CUSTOM1 = '10' for adding existing documents into the queue")));
  EmptyBatchCaches(state);
  mark = StatementMark();
  QueueLikeDocuments(state, doc);
  EXPECT_EQ(typeReads(mark), 1);
}

// In a number column a whole number is compared as a number; any other value as the text it stores.
TEST_F(DocumentFilingTest, ANumberColumnsQualifierComparesAWholeNumberAsANumber) {
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.DOCSCOLUMN SET CMSTYPE = 4 "
                             "WHERE TBNAME = 'PROFILE' AND COLNAME = 'CUSTOM1'"));
  const struct {
    const char* Stored;
    const char* Condition;
  } cases[] = {
      {"10", "P.CUSTOM1 = 10"},     {"-3", "P.CUSTOM1 = -3"},  {" 7 ", "P.CUSTOM1 = 7"},
      {"1.5", "P.CUSTOM1 = '1.5'"}, {"-", "P.CUSTOM1 = '-'"},  {"1-2", "P.CUSTOM1 = '1-2'"},
      {"--4", "P.CUSTOM1 = '--4'"}, {"", "P.CUSTOM1 IS NULL"},
  };
  DocumentRun doc;
  doc.Docnumber = 1;
  doc.Rule = 1;
  doc.Document_Library = doc.Folder_Library = kMain;
  doc.ParentFolderNumber = 502;
  for (const auto& c : cases) {
    state.Pipeline.RetroactiveQualifiers = {{1, "R", "CUSTOM1", QString::fromUtf8(c.Stored)}};
    ClearLog();
    QueueLikeDocuments(state, doc);
    EXPECT_TRUE(Logged(QStringLiteral("Adding qualifier ") + QString::fromUtf8(c.Condition) +
                       QStringLiteral(" for adding existing documents into the queue")))
        << c.Stored << "\n"
        << LogText().toStdString();
  }
}

TEST_F(DocumentFilingTest, TheMoveFollowsTheFiling) {
  Rule()[RuleRetroactive] = QStringLiteral("0");
  Rule()[RuleMoveInto] = QStringLiteral("1");
  struct Case {
    const char* Title;
    bool Files;
    bool Moves;
    QStringList Calls;
    bool Moved;
  } cases[] = {
      {"filed and moved", true, true, {"file P 1 into 502", "move 1 leaving 502 under rule 1"}, true},
      {"a failed move is the document's error",
       true,
       false,
       {"file P 1 into 502", "move 1 leaving 502 under rule 1"},
       false},
      {"not filed: not moved either", false, true, {"file P 1 into 502"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    folders.calls.clear();
    folders.failingItems = c.Files ? QList<int>{} : QList<int>{1};
    folders.moveResult = c.Moves;
    ClearLog();
    Process();
    EXPECT_EQ(folders.calls.filter(QRegularExpression(QStringLiteral("^(file P|move)"))), c.Calls);
    EXPECT_EQ(LogText().contains(QStringLiteral("Document #1 will NOT be removed from other Ambrellis")),
              !c.Files);
    // Only a document that was moved stops the rules after its rule.
    EXPECT_EQ(
        Logged(QStringLiteral("Document #1 was Moved into this folder - no more rules will be applied")),
        c.Moved);
  }
}

// A document found busy when it is filed (checked out, say) is no error: its results row shows
// the status it was found in, and the run takes it up again later.
TEST_F(DocumentFilingTest, ADocumentFoundBusyAtItsFilingIsSkippedWithItsStatus) {
  Rule()[RuleRetroactive] = QStringLiteral("0");
  const struct {
    int Status;
    const char* Result;
  } cases[] = {{0, "Finished"}, {3, "Skipped (3)"}, {19, "Skipped (19)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Result);
    folders.statusOf = {{1, c.Status}};
    ui.results.clear();
    EXPECT_TRUE(Process());
    ASSERT_EQ(ui.results.size(), 1u);
    EXPECT_EQ(ui.results[0].last(), QLatin1String(c.Result));
    EXPECT_EQ(state.Run.ErrorsCount, 0);
  }
}

TEST_F(DocumentFilingTest, TheProfileFormIsSetOnlyWhenTheLibraryHoldsItOnce) {
  Rule()[RuleRetroactive] = QStringLiteral("0");
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET FORM = 7"));
  const QString form = QStringLiteral("SELECT FORM FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1");
  Rule()[RuleProfileForm] = QStringLiteral("NO_SUCH_FORM");
  Process();
  EXPECT_EQ(Scalar(kMain, form), QStringLiteral("7"));
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "The form NO_SUCH_FORM is not found once in library MAINLIB - document #1 keeps its form")));

  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME) VALUES (88, 'LEGAL_PROF')"));
  Rule()[RuleProfileForm] = QStringLiteral("LEGAL_PROF");
  Process();
  EXPECT_EQ(Scalar(kMain, form), QStringLiteral("88"));
}

}  // namespace
}  // namespace amb::test
