/*
 * Tests DocumentPipeline::ProcessDocument against the fixture's simulated SQL Server library. Each
 * test starts from document 1, whose CUSTOM1 is '10', and one matching rule whose template expands
 * into an author level and a document type level. The tests then check the returned flag, the log
 * lines, the newest results row and the run state. FolderStagesDouble records the folder names of
 * each level and the parent numbers handed to filing, so a test can see which folders the pipeline
 * asked for. A pipeline built without stages cannot file and defers the document. Table-driven
 * tests re-seed the profile, log or clock for each case under SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "PipelineFixture.h"
#include "common/library/LibraryFacts.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderStages.h"
#include "engine/runloop/QueueDisposal.h"
#include "platform/dm/DmClient.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::test {
namespace {

// Folder creation and filing as a recording stand-in: every level gets folder 500 + level.
class FolderStagesDouble : public FolderStages {
 public:
  // Records this level's folder names joined with '|' and returns folder 500 + level in the
  // folder's own library. With two template levels the deepest folder is 502, which is why the
  // filing checks expect 502.
  StageEnd FolderLevel(SharedState&, DocumentRun& doc, int level) override {
    levels << doc.LevelFolderNames.join(u'|');
    doc.LevelFolderNumber = 500 + level;
    doc.LevelItemLibrary = doc.Folder_Library;
    return levelEnd;
  }
  // Records the parent folder chosen for the document; DocumentMoved takes the preset moves flag
  // so a test can trigger the move stop.
  void FileIntoFolder(SharedState&, DocumentRun& doc) override {
    filed << doc.ParentFolderNumber;
    doc.DocumentMoved = moves;
  }
  // Reports success without side effects.
  bool ProcessFolderItem(SharedState&, int, const QString&) override { return true; }
  bool MoveDoc(SharedState&, int, int, const QString&, const QString&, int) override { return true; }

  QStringList levels;
  QList<int> filed;
  // Setting this to LeaveRule makes every level end the rule instead of going on to the next
  // level.
  StageEnd levelEnd = StageEnd::Next;
  bool moves = false;
};

class DocumentPipelineTest : public PipelineFixture {
 protected:
  // Document 1 with CUSTOM1 '10' matches the Tax rule. The rule's template splits into the author
  // and document type levels, separated by the %\% marker.
  void SetUp() override {
    StartPipeline(Engine::SqlServer);
    Document(1, QStringLiteral("Budget 2021"), QStringLiteral("10"));
    Rules({{QStringLiteral("Tax"), QStringLiteral("%CUSTOM1% = '10'"),
            QStringLiteral("%AUTHOR.USER_ID% %\\% %DOCUMENTTYPE.TYPE_ID%")}});
  }
  // Passes level 0 and an empty QVariant for the trailing arguments. True means the document was
  // finished, including by being skipped or matching no rule. False means it failed or stays
  // queued.
  bool Process(RunLoopServices& pipeline, int docnumber, const QString& library = kMain) {
    return pipeline.ProcessDocument(state, docnumber, 0, library, QVariant());
  }
  // Column 3 of the newest results row holds the outcome text, such as Finished, Error or No
  // rules. With no rows this returns an empty string.
  QString LastResult() const { return ui.results.empty() ? QString() : ui.results.back().value(3); }
};

// Each case changes the re-seeded profile so that one pre-check skips it. The document still
// counts as handled and returns true, but no results row is added. The run status takes the
// profile's STATUS value only in the not-ready case.
TEST_F(DocumentPipelineTest, DocumentsLeftAloneByTheChecksAreFinishedWithoutAResultsRow) {
  struct Case {
    const char* Title;
    QString Change;
    QString Line;
    int Status;
  } cases[] = {
      {"a deleted profile", "DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1",
       "Document #1 no longer exists in library MAINLIB", 0},
      {"a profile not ready", "UPDATE DOCSADM.PROFILE SET STATUS = 3 WHERE DOCNUMBER = 1",
       "Document #1 status is 3 - cannot continue", 3},
      {"an excluded profile", "UPDATE DOCSADM.PROFILE SET EXCLUDE_FILING = 'Y' WHERE DOCNUMBER = 1",
       "Document #1 bypass column EXCLUDE_FILING value is Y", 0},
      {"excluded by 1.0", "UPDATE DOCSADM.PROFILE SET EXCLUDE_FILING = '1' WHERE DOCNUMBER = 1",
       "Document #1 bypass column EXCLUDE_FILING value is 1", 0},
      {"deleted storage", "UPDATE DOCSADM.PROFILE SET STORAGETYPE = 'D' WHERE DOCNUMBER = 1",
       "Document #1 StorageType is Delete - skipping", 0},
  };
  // Both 'Y' and '1' in this column count as excluded.
  state.Rules.ProfileExcludeColumn = QStringLiteral("EXCLUDE_FILING");
  DocumentPipeline pipeline;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Deleting and re-seeding for each case keeps one case's change from carrying into the next.
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.PROFILE"));
    Document(1, QStringLiteral("Budget 2021"), QStringLiteral("10"));
    Exec(kMain, c.Change);
    ClearLog();
    EXPECT_TRUE(Process(pipeline, 1));
    EXPECT_EQ(state.Run.CurrentDocStatus, c.Status);
    EXPECT_TRUE(Logged(c.Line));
    EXPECT_TRUE(ui.results.empty());
  }
}

// The exclusion match is case-sensitive, so 'y' is filed normally into 502.
TEST_F(DocumentPipelineTest, ALowerCaseExclusionValueDoesNotExclude) {
  state.Rules.ProfileExcludeColumn = QStringLiteral("EXCLUDE_FILING");
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET EXCLUDE_FILING = 'y' WHERE DOCNUMBER = 1"));
  FolderStagesDouble stages;
  DocumentPipeline pipeline(&stages);
  EXPECT_TRUE(Process(pipeline, 1));
  EXPECT_EQ(stages.filed, QList<int>{502});
}

// A setting that is not a bare column name is not spliced into SQL. The document is still
// processed, and no statement sent after the mark contains DELETE.
TEST_F(DocumentPipelineTest, AnExclusionSettingThatIsNoColumnNameIsNotRun) {
  state.Rules.ProfileExcludeColumn = QStringLiteral("EXCLUDE_FILING FROM DOCSADM.PROFILE; DELETE");
  FolderStagesDouble stages;
  DocumentPipeline pipeline(&stages);
  const size_t mark = StatementMark();
  EXPECT_TRUE(Process(pipeline, 1));
  EXPECT_EQ(Count(StatementsSince(mark), QStringLiteral("DELETE")), 0);
}

// Document number 0 is rejected before anything is logged.
TEST_F(DocumentPipelineTest, ADocumentNumberOfZeroDoesNothing) {
  DocumentPipeline pipeline;
  ClearLog();
  EXPECT_FALSE(Process(pipeline, 0));
  EXPECT_TRUE(LogText().isEmpty());
}

// CUSTOM1 is '10', so the '11' rule never matches. That still counts as finished rather than as a
// failure.
TEST_F(DocumentPipelineTest, ADocumentMatchingNoRuleIsFinishedAsNoRules) {
  Rules({{QStringLiteral("Tax"), QStringLiteral("%CUSTOM1% = '11'")}});
  DocumentPipeline pipeline;
  EXPECT_TRUE(Process(pipeline, 1));
  EXPECT_EQ(LastResult(), QLatin1String("No rules"));
  EXPECT_TRUE(Logged(QStringLiteral("Document #1 profile did not match any rules")));
}

// With no FolderStages the pipeline can expand the folder path but cannot file the document. It
// returns false and sets FilingDeferred so the queue row is kept, and it still logs the closing
// line.
TEST_F(DocumentPipelineTest, WithoutFilingAnExpandedDocumentStaysQueued) {
  DocumentPipeline pipeline;
  EXPECT_FALSE(Process(pipeline, 1));
  EXPECT_TRUE(state.Run.FilingDeferred);
  EXPECT_EQ(LastResult(), QLatin1String("Not Foldered"));
  EXPECT_TRUE(Logged(QStringLiteral(
      "Warning: Folder creation and filing are not available - document #1 was not filed and stays queued")));
  EXPECT_TRUE(Logged(QStringLiteral("Finished processing document #1")));
}

// The two template levels produce two FolderLevel calls in order. Filing receives 502, the deepest
// level's number, and the pipeline records document 1 in the main library as current.
TEST_F(DocumentPipelineTest, EachLevelGoesToTheFolderChainAndTheDeepestFolderToFiling) {
  FolderStagesDouble stages;
  DocumentPipeline pipeline(&stages);
  EXPECT_TRUE(Process(pipeline, 1));
  EXPECT_EQ(stages.levels, QStringList({"JSMITH", "LETTER"}));
  EXPECT_EQ(stages.filed, QList<int>{502});
  EXPECT_EQ(LastResult(), QLatin1String("Finished"));
  EXPECT_EQ(state.Pipeline.CurrentDocNumber, 1);
  EXPECT_EQ(state.Pipeline.CurrentDocLibrary, kMain);
}

// A document that took over four seconds has its time told, also when it ran past midnight; one
// quicker has not.
TEST_F(DocumentPipelineTest, ADocumentsLongTimeIsToldAlsoPastMidnight) {
  // Start and Seconds feed a clock that jumps forward once SQL is sent; Told says whether the note
  // must appear.
  const struct {
    const char* Title;
    QDateTime Start;
    int Seconds;
    bool Told;
  } cases[] = {
      {"seven seconds in the day", QDateTime(QDate(2024, 5, 15), QTime(10, 0)), 7, true},
      {"seven seconds past midnight", QDateTime(QDate(2024, 5, 15), QTime(23, 59, 58)), 7, true},
      {"three seconds", QDateTime(QDate(2024, 5, 15), QTime(10, 0)), 3, false},
  };
  // Starting at 23:59:58 and adding 7 seconds ends after midnight on the next day. Expecting 7
  // there shows the pipeline measures whole date-times rather than times of day.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const size_t mark = StatementMark();
    // The clock moves on once the document's first statement is sent.
    state.Clock = [&] { return StatementMark() == mark ? c.Start : c.Start.addSecs(c.Seconds); };
    ClearLog();
    FolderStagesDouble stages;
    DocumentPipeline pipeline(&stages);
    EXPECT_TRUE(Process(pipeline, 1));
    EXPECT_EQ(Logged(QStringLiteral("Note: The total processing time for document #1 was %1 second(s).")
                         .arg(c.Seconds)),
              c.Told);
  }
}

// With CheckLogMethod at 0, a finished document's row is removed again, so the list ends empty.
TEST_F(DocumentPipelineTest, AFinishedRowLeavesTheListUnlessLoggingIsVerbose) {
  FolderStagesDouble stages;
  DocumentPipeline pipeline(&stages);
  ui.checks[QStringLiteral("CheckLogMethod")] = 0;
  EXPECT_TRUE(Process(pipeline, 1));
  EXPECT_EQ(ui.ResultRowCount(), 0);
}

// Only errors counted while this document runs can fail it. The first run starts with the count
// already raised and still returns true. CountingStages adds one error during filing, so the
// second run returns false and reports exactly one error.
TEST_F(DocumentPipelineTest, AnErrorCountedWhileTheRulesRanFailsTheDocument) {
  FolderStagesDouble stages;
  DocumentPipeline pipeline(&stages);
  // Ending the rule at its first level is not an error for the document.
  stages.levelEnd = StageEnd::LeaveRule;
  ++state.Run.ErrorsCount;  // counted before the call: not this document's
  EXPECT_TRUE(Process(pipeline, 1));
  // Raises the shared error count from inside filing, which is during this document's run.
  struct CountingStages : FolderStagesDouble {
    void FileIntoFolder(SharedState& s, DocumentRun& doc) override {
      ++s.Run.ErrorsCount;
      FolderStagesDouble::FileIntoFolder(s, doc);
    }
  } counting;
  DocumentPipeline failing(&counting);
  EXPECT_FALSE(Process(failing, 1));
  EXPECT_EQ(LastResult(), QLatin1String("Error"));
  EXPECT_TRUE(Logged(QStringLiteral("There were 1 error(s) encountered while processing document #1")));
}

// The move stop ends the rule loop at once: no rule after it, and no views refresh of the rule
// loop (the one after the loop still runs).
TEST_F(DocumentPipelineTest, AMovingRuleStopsTheRulesAfterIt) {
  // Both rules match document 1. Mover comes after Second and has its own settings.
  Rules({{QStringLiteral("Second"), QStringLiteral("%CUSTOM1% = '10'")},
         {QStringLiteral("Mover"), QStringLiteral("%CUSTOM1% = '10'"), QStringLiteral("Fixed"),
          QStringLiteral("***All Modules***"), QStringLiteral("1")}});
  const QString stop =
      QStringLiteral("Document #1 was Moved into this folder - no more rules will be applied");
  // Filed counts FileIntoFolder calls, and Refreshes counts refresh-all-views commands sent during
  // the run.
  struct Case {
    const char* Title;
    int ContinueOnMove;
    bool Moves;
    int Filed;
    bool Stopped;
    int Refreshes;
  } cases[] = {
      {"moved: the loop stops", 0, true, 1, true, 1},
      {"not moved: no stop", 0, false, 1, false, 2},
      {"moves go on by the setting", 1, true, 2, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // ContinueOnMove at 1 lets a moved document go on to later rules, which adds one filing and
    // one refresh.
    state.Rules.ContinueOnMove = c.ContinueOnMove;
    FolderStagesDouble stages;
    stages.moves = c.Moves;
    DocumentPipeline pipeline(&stages);
    ClearLog();
    // Counting from the total before the run keeps refreshes from earlier cases out of the result.
    const int refreshes = Hooks().CountClientCommand(dm::kRefreshAllViews);
    EXPECT_TRUE(Process(pipeline, 1));
    EXPECT_EQ(stages.filed.size(), c.Filed);
    EXPECT_EQ(Logged(stop), c.Stopped);
    EXPECT_EQ(Hooks().CountClientCommand(dm::kRefreshAllViews) - refreshes, c.Refreshes);
  }
}

// A profile read that fails says nothing about the document: it is neither taken for deleted nor
// filed, and its row waits for another attempt.
TEST_F(DocumentPipelineTest, AProfileThatCannotBeReadStaysQueued) {
  // Each entry is the start of a profile read statement. It is made to fail with a deadlock error.
  const char* const reads[] = {"SELECT P.STATUS, P.LAST_EDIT_DATE"};
  for (const char* read : reads) {
    SCOPED_TRACE(read);
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"));
    // The pattern is regex-escaped so that only statements containing this literal text fail.
    Hooks().FailStatement(QRegularExpression::escape(QLatin1String(read)), 1205,
                          QStringLiteral("Transaction was deadlocked on lock resources"));
    FolderStagesDouble stages;
    DocumentPipeline pipeline(&stages);
    ClearLog();
    const bool result = Process(pipeline, 1);
    EXPECT_FALSE(result);
    EXPECT_TRUE(stages.filed.isEmpty());
    EXPECT_FALSE(Logged(QStringLiteral("Document #1 no longer exists in library MAINLIB")));
    EXPECT_TRUE(Logged(QStringLiteral("Document #1 could not be read in library MAINLIB - it stays queued")));
    // Posting the false result back must keep the row in the queue rather than remove it.
    PostToQueue(state, 1, result, 0);
    EXPECT_EQ(QueueText(kMain), QStringList{"1:PROFILE:0::1"});
  }
}

// A failure nobody expected, in the rule matcher or in a later stage, still takes the document
// through the closing steps: the starting library connected again, the results row, the rule label
// and the status line settled, the closing lines logged.
TEST_F(DocumentPipelineTest, AFailureOnTheWayEndsTheDocumentThroughItsClosingSteps) {
  // Throws at the first folder level, so the failure comes after the rules have matched.
  struct ThrowingStages : FolderStagesDouble {
    StageEnd FolderLevel(SharedState&, DocumentRun&, int) override {
      throw std::runtime_error("folder lost");
    }
  };
  // The status line fails while the rules are checked.
  struct ThrowingUi : FakeUi {
    // Throws only for status texts that begin with "Checking", which are the ones set while rules
    // are checked.
    void SetStatusText(const QString& text) override {
      if (text.startsWith(QLatin1String("Checking"))) throw std::runtime_error("status line lost");
      FakeUi::SetStatusText(text);
    }
  };
  struct Case {
    const char* Title;
    bool InMatcher;
    QString Line;
  } cases[] = {
      {"the rule matcher", true,
       "Document #1 caused an error while attempting to identify rules in library MAINLIB"},
      {"a stage", false, "Error: Processing document to folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    ThrowingUi throwing;
    // Copies the fixture UI's current state into the throwing UI, so both start out alike.
    static_cast<FakeUi&>(throwing) = ui;
    // Only the matcher case shows the throwing UI; the stage case uses the fixture's UI.
    FakeUi& shown = c.InMatcher ? throwing : ui;
    state.Ui = &shown;
    shown.status = QStringLiteral("Waiting");
    ThrowingStages stages;
    FolderStagesDouble plain;
    // In the matcher case the recording stages confirm that nothing was filed; in the stage case
    // the throwing stages fail at the first level.
    DocumentPipeline pipeline(c.InMatcher ? static_cast<FolderStages*>(&plain) : &stages);
    // Connecting another library first lets the test check that the pipeline reconnects to the
    // library it started in.
    Connect(kOther);
    ClearLog();
    EXPECT_FALSE(Process(pipeline, 1));
    // Points the shared state back at the fixture's UI before the checks.
    state.Ui = &ui;
    EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    EXPECT_TRUE(Logged(QStringLiteral("Finished processing document #1")));
    EXPECT_EQ(ConnectedLibraryName(state), kOther);
    ASSERT_FALSE(shown.results.empty());
    EXPECT_EQ(shown.results.back().value(3), QLatin1String("Error"));
    EXPECT_TRUE(shown.texts.value(QStringLiteral("LabelRuleNameText")).isEmpty());
    // The status line must return to what it showed before the document.
    EXPECT_EQ(shown.status, QLatin1String("Waiting"));
    EXPECT_TRUE(plain.filed.isEmpty());
  }
}

// Without stages, ProcessFolderItem also defers instead of reporting a handled row.
TEST_F(DocumentPipelineTest, WithoutFilingAFolderItemRowWaitsUncounted) {
  DocumentPipeline pipeline;
  EXPECT_FALSE(pipeline.ProcessFolderItem(state, 7, kMain));
  EXPECT_TRUE(state.Run.FilingDeferred);
}

}  // namespace
}  // namespace amb::test
