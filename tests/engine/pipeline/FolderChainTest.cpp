/*
 * Tests the FilingStages run by DocumentPipeline. FolderOperationsDouble records each folder
 * lookup, creation and filing as a text line and finds existing folders in a map keyed
 * "parent/name". The fixture's rule files document 1 under Fixed and then its document type, with
 * auto-create on. Each level is looked up under the previous level's folder number, and missing
 * folders are created with numbers from 700 upward. A folder that was found is filed into its
 * parent, and the document goes into the deepest folder. The tests cover found and created chains,
 * failures, the top-level confirmation box, parse characters per level and a separate email
 * library.
 */
#include <gtest/gtest.h>

#include "FolderOperationsDouble.h"
#include "PipelineFixture.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/QueueDisposal.h"

namespace amb::test {
namespace {

// The document's rule files it under "Fixed" \ its document type (LETTER).
class FolderChainTest : public PipelineFixture {
 protected:
  void SetUp() override {
    StartPipeline(Engine::SqlServer);
    Document(1, QStringLiteral("Budget 2021"), QStringLiteral("10"));
    Rules({{QStringLiteral("Tax"), QStringLiteral("%CUSTOM1% = '10'"),
            QStringLiteral("Fixed %\\% %DOCUMENTTYPE.TYPE_ID%")}});
    Rule()[RuleAutoCreateFolders] = QStringLiteral("1");
  }
  // Index 1 is the fixture's only rule. SetUp and the tests edit its columns in place.
  RuleRecord& Rule() { return state.Rules.RulesArray[1]; }
  // Builds the stages from the current folders object on each call, so resetting folders between
  // cases takes effect.
  bool Process() {
    FilingStages stages(folders);
    DocumentPipeline pipeline(&stages);
    return pipeline.ProcessDocument(state, 1, 0, kMain, QVariant());
  }

  FolderOperationsDouble folders;
};

// In the third case Fixed is created as 700, and LETTER is then looked up and created under 700 as
// 701, which receives the document. With auto-create off, the missing LETTER ends the rule after
// the two lookups, yet the document still returns true.
TEST_F(FolderChainTest, FoundAndCreatedFoldersEndInTheDocumentsFiling) {
  const QString checkTop = QStringLiteral("check Fixed under 0 parse '' in MAINLIB");
  const QString checkType = QStringLiteral("check LETTER under 501 parse '' in MAINLIB");
  struct Case {
    const char* Title;
    QMap<QString, int> Existing;
    QString AutoCreate;
    QStringList Calls;
    bool Result;
    QString Line;
  } cases[] = {
      {"both folders exist: the sub-folder is filed into its parent",
       {{"0/Fixed", 501}, {"501/LETTER", 502}},
       "1",
       {checkTop, checkType, "file F 502 into 501", "file P 1 into 502"},
       true,
       "Processing AddFolderItem for folder #502 in library MAINLIB to folder #501 in library MAINLIB"},
      {"a missing sub-folder is created under its parent",
       {{"0/Fixed", 501}},
       "1",
       {checkTop, checkType, "create LETTER under 501 in MAINLIB", "file P 1 into 700"},
       true,
       "Processing AddFolderItem for document #1 in library MAINLIB to folder #700 in library MAINLIB"},
      {"a missing top-level folder is announced and created",
       {},
       "1",
       {checkTop, "create Fixed under 0 in MAINLIB", "check LETTER under 700 parse '' in MAINLIB",
        "create LETTER under 700 in MAINLIB", "file P 1 into 701"},
       true,
       "I will create a top-level folder named \"Fixed\" in library MAINLIB"},
      {"auto-create off leaves the rule without an error",
       {{"0/Fixed", 501}},
       "0",
       {checkTop, checkType},
       true,
       "The Auto-Create Folder option is deselected and one or more required folders do not exist - cannot "
       "continue with document #1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Resetting clears the recorded calls and the creation numbering left by the previous case.
    folders = FolderOperationsDouble{};
    folders.folders = c.Existing;
    Rule()[RuleAutoCreateFolders] = c.AutoCreate;
    ClearLog();
    EXPECT_EQ(Process(), c.Result);
    EXPECT_EQ(folders.calls, c.Calls);
    EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
  }
}

// Each failure leaves the document unfiled and returns false. A failed creation or a failed
// sub-folder filing counts one error, while a failed lookup counts none and logs its own reason.
TEST_F(FolderChainTest, FailuresEndTheDocumentOrLeaveTheRuleWithAnError) {
  struct Case {
    const char* Title;
    bool LookupFails;
    bool CreateFails;
    bool SubFolderFilingFails;
    QString Line;  // empty: the lookup logs its own reason
  } cases[] = {
      {"the lookup abandons the document", true, false, false, ""},
      {"creation fails", false, true, false, "Error: Unable to create folder \"LETTER\" in library MAINLIB"},
      {"a found sub-folder cannot be filed", false, false, true,
       "Error: Unable to add folder item #502 in library MAINLIB to folder #501 in library MAINLIB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    folders = FolderOperationsDouble{};
    folders.folders = {{"0/Fixed", 501}};
    // Only this case finds LETTER as 502, so the chain reaches the sub-folder filing that is set
    // to fail.
    if (c.SubFolderFilingFails) folders.folders[QStringLiteral("501/LETTER")] = 502;
    folders.lookupFails = c.LookupFails;
    folders.createFails = c.CreateFails;
    if (c.SubFolderFilingFails) folders.failingItems = {502};
    const int errors = state.Run.ErrorsCount;
    ClearLog();
    EXPECT_FALSE(Process());
    EXPECT_FALSE(folders.calls.contains(QStringLiteral("file P 1 into 502")));
    EXPECT_FALSE(folders.calls.join(u'|').contains(QStringLiteral("file P")));
    EXPECT_EQ(state.Run.ErrorsCount - errors, c.Line.isEmpty() ? 0 : 1);
    if (!c.Line.isEmpty()) {
      EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    }
  }
}

// With TopLevelWarning set, creating Fixed needs a confirmation box. No stops after the first
// lookup and returns false, and Yes creates the folder. An unattended run gets no box, so the box
// count stays at two.
TEST_F(FolderChainTest, TheTopLevelQuestionIsAskedOnlyWhenSomeoneCanAnswerIt) {
  state.Rules.TopLevelWarning = 1;
  dialogs.Expect(BoxAnswer::No);
  EXPECT_FALSE(Process());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
      QStringLiteral("You are about to create a top-level folder named \"Fixed\" in library MAINLIB at "
                     "2024-05-15 10:00:00")));
  EXPECT_TRUE(Logged(QStringLiteral("You have decided not to create a top-level folder named \"Fixed\"")));
  EXPECT_EQ(folders.calls, QStringList{QStringLiteral("check Fixed under 0 parse '' in MAINLIB")});

  dialogs.Expect(BoxAnswer::Yes);
  folders = FolderOperationsDouble{};
  EXPECT_TRUE(Process());
  EXPECT_TRUE(folders.calls.contains(QStringLiteral("create Fixed under 0 in MAINLIB")));

  // An unattended run gets no box: the document waits for an attended one.
  state.Program.CommandLine = QStringLiteral("/G /X");
  folders = FolderOperationsDouble{};
  ClearLog();
  EXPECT_FALSE(Process());
  EXPECT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "Not creating a top-level folder named \"Fixed\" in library MAINLIB - an unattended run cannot ask for "
      "confirmation; document #1 stays queued")));
}

// Waiting for an attended run is no failed attempt: the row is not given up at the retry limit.
TEST_F(FolderChainTest, AnUnattendedRunKeepsTheRowOfADocumentWaitingForTheTopLevelQuestion) {
  // The trailing 2 passed to Queue comes back unchanged after a false result is posted, so the
  // wait is not counted as a failed attempt.
  state.Rules.TopLevelWarning = 1;
  state.Program.CommandLine = QStringLiteral("/G /X");
  Queue(kMain, 1, QStringLiteral("PROFILE"), QStringLiteral("-1"), QStringLiteral("WS1"), 2);
  const bool result = Process();
  EXPECT_FALSE(result);
  PostToQueue(state, 1, result, 0);
  EXPECT_EQ(QueueText(kMain), QStringList{"1:PROFILE:0::2"});
}

TEST_F(FolderChainTest, EachLevelTakesItsPartOfTheParseCharacters) {
  Rules({{QStringLiteral("Tax"), QStringLiteral("%CUSTOM1% = '10'"),
          QStringLiteral("A %\\% B %\\% C %\\% D")}});
  Rule()[RuleAutoCreateFolders] = QStringLiteral("1");
  Rule()[RuleParseCharacters] = QStringLiteral("2\\ \\-");
  EXPECT_TRUE(Process());
  EXPECT_EQ(
      folders.calls.filter(QStringLiteral("check")),
      (QStringList{"check A under 0 parse '2\\ \\-' in MAINLIB", "check B under 700 parse '\\-' in MAINLIB",
                   "check C under 701 parse '-' in MAINLIB", "check D under 702 parse '-' in MAINLIB"}));
}

// After trimming and a case-insensitive comparison, " letter " names the LETTER level. That level
// is looked up and created in OTHERLIB, while Fixed stays in MAINLIB.
TEST_F(FolderChainTest, TheRulesEmailFolderIsHeldByTheEmailLibrary) {
  Rule()[RuleEmailName] = QStringLiteral(" letter ");
  Rule()[RuleEmailLibrary] = kOther;
  folders.folders = {{"0/Fixed", 501}};
  EXPECT_TRUE(Process());
  EXPECT_EQ(folders.calls, (QStringList{"check Fixed under 0 parse '' in MAINLIB",
                                        "check LETTER under 501 parse '' in OTHERLIB",
                                        "create LETTER under 501 in OTHERLIB", "file P 1 into 700"}));
}

}  // namespace
}  // namespace amb::test
