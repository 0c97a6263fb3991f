// Feeding the queue by hand (by author, typist or date range, and from the document picker) and
// emptying it.
#include "CommandFixture.h"
#include "common/library/QueueItem.h"
#include "setup/AddDocuments.h"
#include "setup/EmptyQueue.h"
#include "setup/QueryDocuments.h"

using namespace amb;
using namespace amb::test;

namespace {

// A second library whose picked documents must be skipped, not queued.
const QString kOther = QStringLiteral("OTHERLIB");

// Parameterised so each feeding test runs once per database engine listed below.
class QueueFeeding : public CommandFixture, public ::testing::WithParamInterface<EngineCase> {};

// Authors JSMITH (21) and MJONES (22) picked, edits from 1 to 5 August 2020.
TEST_P(QueueFeeding, AuthorsInADateRangeAreQueuedUpToTheEndOfTheEndDay) {
  StartLibraries({{kMain, GetParam().Db}});
  // Of these nine documents only 101, 102 and 108 qualify; the trailing comments give the reason
  // each other one is left out.
  Document(kMain, 101, 21, QStringLiteral("2020-08-03 10:00:00"));
  Document(kMain, 102, 22, QStringLiteral("2020-08-05 15:30:00"));        // late on the end day
  Document(kMain, 103, 23, QStringLiteral("2020-08-04 10:00:00"));        // author not picked
  Document(kMain, 104, 21, QStringLiteral("2020-08-06 00:00:00"));        // after the range
  Document(kMain, 105, 21, QStringLiteral("2020-08-02 10:00:00"), 4);     // transferred
  Document(kMain, 106, 21, QStringLiteral("2020-08-02 10:00:00"), 0, 2);  // a folder
  Document(kMain, 107, 22, QStringLiteral("2020-08-02 10:00:00"));        // queued already
  Document(kMain, 108, 21, QStringLiteral("2020-08-01 00:00:00"),
           3);                                                      // a folder item of its number is queued
  Document(kMain, 109, 21, QStringLiteral("2020-07-31 23:59:59"));  // before the range
  Install(kMain);
  // 107 already has a PROFILE row, so it is not queued twice; 108 has only a FOLDER_ITEM row,
  // which does not keep its PROFILE row out.
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) "
                      "VALUES (107, 'PROFILE', 0, 'OTHERPC', 0)"));
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) "
                      "VALUES (108, 'FOLDER_ITEM', 0, NULL, 0)"));
  // The empty value between the two user ids is dropped, leaving JSMITH and MJONES as the authors.
  pickers.lookups.push_back({QStringLiteral("JSMITH"), QString(), QStringLiteral("MJONES")});
  // The end day counts in full: 102 at 15:30 on 5 August is queued, 104 at midnight of the 6th is
  // not.
  pickers.dateRanges.push_back(Range("2020/08/01", "2020/08/05"));
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  AddDocumentsToQueue(state, pickers, PeopleColumn::Author);

  EXPECT_EQ(BoxTexts(),
            (QStringList{
                QStringLiteral("You are about to add 3 document(s) to the NEEDS_FOLDERING table in library "
                               "MAINLIB. Are you sure you wish to continue?"),
                QStringLiteral("3 document(s) added to the NEEDS_FOLDERING table in library MAINLIB")}));
  EXPECT_EQ(pickers.lookupTables, QStringList{QStringLiteral("PEOPLE")});
  EXPECT_EQ(pickers.dateCaptions,
            QStringList{QStringLiteral(
                "Options for adding documents to Ambrellis queue in library MAINLIB for AUTHOR")});
  // Oracle stores an empty string as NULL, so a free row's LOCKED_BY reads as a null QString there
  // and as an empty one on SQL Server.
  const QString free = Oracle() ? QString() : QStringLiteral("");
  // The rows for 107 and 108's FOLDER_ITEM are the ones inserted before the run, left as they
  // were.
  EXPECT_EQ(Queue(kMain), (Table{{"101", "PROFILE", "0", free, "0"},
                                 {"102", "PROFILE", "0", free, "0"},
                                 {"107", "PROFILE", "0", "OTHERPC", ""},
                                 {"108", "FOLDER_ITEM", "0", "", ""},
                                 {"108", "PROFILE", "0", free, "3"}}));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

// Without a start date the range is one of last access, here up to the last day the engines have;
// a queue row without a SID keeps no document out.
TEST_P(QueueFeeding, NoStartDateTakesLastAccessUpToTheLastDay) {
  StartLibraries({{kMain, GetParam().Db}});
  Document(kMain, 101, 21, QStringLiteral("1995-05-05 10:00:00"));
  Document(kMain, 102, 21, QStringLiteral("2020-05-05 10:00:00"));  // edited lately, last read in 1985
  Document(kMain, 103, 21, QStringLiteral("1985-05-05 10:00:00"));  // edited long ago, read lately
  // DateValue writes the literal in the form the library's engine takes.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_ACCESS_DATE = %1 WHERE DOCNUMBER = 102")
                  .arg(DateValue(kMain, QStringLiteral("1985-05-05 10:00:00"))));
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_ACCESS_DATE = %1 WHERE DOCNUMBER = 103")
                  .arg(DateValue(kMain, QStringLiteral("2021-05-05 10:00:00"))));
  Install(kMain);
  // A queue row with a NULL SID matches no document, so it keeps none out.
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS) VALUES (NULL, "
                             "'PROFILE', 0)"));
  // With no start the range uses last access from 1990, whatever column was chosen, and 9999/12/31
  // sets no upper bound: 101 (1995) and 103 (read 2021) are taken, 102 (read 1985) is not.
  pickers.dateRanges.push_back(Range("", "9999/12/31", "LAST_EDIT_DATE"));
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  AddDocumentsToQueue(state, pickers, PeopleColumn::None);
  EXPECT_EQ(BoxTexts().last(),
            QStringLiteral("2 document(s) added to the NEEDS_FOLDERING table in library MAINLIB"));
  // The NULL-SID row sorts first as a null QString, ahead of the two new SIDs.
  EXPECT_EQ(QueuedSids(kMain), (QStringList{QString(), QStringLiteral("101"), QStringLiteral("103")}));
}

// EngineCaseName gives each instance a readable name.
INSTANTIATE_TEST_SUITE_P(Engines, QueueFeeding,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

TEST(DateCondition, WholeDaysOfTheChosenColumnOnEachEngine) {
  // Fixed so an empty end date gives a known bound: the day after today, '2026-12-12'.
  const QDate today(2026, 12, 11);
  struct Case {
    int engine;
    const char* column;
    const char* start;
    const char* end;
    // A condition ends in " AND " so more conditions can follow it; an empty string means no date
    // filter, while a null result means the input was refused.
    const char* condition;  // nullptr: no date
  } cases[] = {
      {1, "LAST_EDIT_DATE", "2020/08/01", "2020/08/05",
       "LAST_EDIT_DATE >= '2020-08-01' AND LAST_EDIT_DATE < '2020-08-06' AND "},
      {2, "LAST_EDIT_DATE", "2020/08/01", "2020/08/05",
       "LAST_EDIT_DATE >= TO_DATE('01-Aug-2020', 'DD-MON-RRRR') AND LAST_EDIT_DATE < TO_DATE('06-Aug-2020', "
       "'DD-MON-RRRR') AND "},
      // No start: last access from 1990, whichever date was chosen. No end: up to today.
      {1, "LAST_EDIT_DATE", "", "2020/08/05",
       "LAST_ACCESS_DATE >= '1990-01-01' AND LAST_ACCESS_DATE < '2020-08-06' AND "},
      {6, "LAST_ACCESS_DATE", "2026/12/01", "",
       "LAST_ACCESS_DATE >= '2026-12-01' AND LAST_ACCESS_DATE < '2026-12-12' AND "},
      {1, "LAST_EDIT_DATE", "", "", ""},
      // The last day either engine has: no day after it to compare with.
      {1, "LAST_EDIT_DATE", "2020/08/01", "9999/12/31", "LAST_EDIT_DATE >= '2020-08-01' AND "},
      {2, "LAST_EDIT_DATE", "2020/08/01", "9999/12/31",
       "LAST_EDIT_DATE >= TO_DATE('01-Aug-2020', 'DD-MON-RRRR') AND "},
      // Text that is no date, or a column that is no profile date, never reaches the statement.
      {1, "LAST_EDIT_DATE", "2020/08/01", "yesterday'--", nullptr},
      {1, "DOCNAME", "2020/08/01", "2020/08/01",
       "LAST_EDIT_DATE >= '2020-08-01' AND LAST_EDIT_DATE < '2020-08-02' AND "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " - " + c.end);
    // The end is exclusive on the day after the chosen end: 2020/08/05 gives "< '2020-08-06'", so
    // every time on 5 August falls inside.
    const auto condition = DateCondition(c.engine, QString::fromLatin1(c.column),
                                         QString::fromLatin1(c.start), QString::fromLatin1(c.end), today);
    // Refused input yields no condition at all, never a partial one.
    if (!c.condition) {
      EXPECT_FALSE(condition);
      continue;
    }
    ASSERT_TRUE(condition);
    EXPECT_EQ(*condition, QString::fromLatin1(c.condition));
  }
}

// One SQL Server library with 101 by user 21 edited in August 2020 and 102 by user 22 with no
// date, installed so the queue table exists.
class FeedingAnswers : public CommandFixture {
 protected:
  void SetUp() override {
    StartLibraries({{kMain, Engine::SqlServer}});
    Document(kMain, 101, 21, QStringLiteral("2020-08-03 10:00:00"));
    Document(kMain, 102, 22, QString());
    Install(kMain);
  }
};

TEST_F(FeedingAnswers, EachWayOutEndsQuietlyOrWithItsBox) {
  // The lookup cancelled, or only empty values picked: no dialog, no box.
  AddDocumentsToQueue(state, pickers, PeopleColumn::Typist);
  pickers.lookups.push_back({QStringLiteral(" ")});
  AddDocumentsToQueue(state, pickers, PeopleColumn::Typist);
  EXPECT_TRUE(pickers.dateCaptions.isEmpty());
  EXPECT_TRUE(dialogs.boxes.empty());

  // The date dialog cancelled.
  dialogs.Expect(BoxAnswer::Ok);
  AddDocumentsToQueue(state, pickers, PeopleColumn::None);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Report Canceled")});
  EXPECT_EQ(pickers.dateCaptions.last(),
            QStringLiteral("Options for adding documents to Ambrellis queue in library MAINLIB"));

  // Nothing in the range.
  dialogs.boxes.clear();
  pickers.dateRanges.push_back(Range("2021/01/01", "2021/01/31"));
  dialogs.Expect(BoxAnswer::Ok);
  AddDocumentsToQueue(state, pickers, PeopleColumn::None);
  EXPECT_EQ(
      BoxTexts(),
      QStringList{QStringLiteral("There are no documents to add to NEEDS_FOLDERING in library MAINLIB")});

  // A date that is no date.
  dialogs.boxes.clear();
  // "someday" is no date, so one exclamation box is shown and no question is asked.
  pickers.dateRanges.push_back(Range("2020/08/01", "someday"));
  dialogs.Expect(BoxAnswer::Ok);
  AddDocumentsToQueue(state, pickers, PeopleColumn::None);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);

  // No to the question: nothing is queued. Without dates every document is a candidate.
  dialogs.boxes.clear();
  // With both dates blank there is no date filter, so both documents count.
  pickers.dateRanges.push_back(Range("", ""));
  dialogs.Expect(BoxAnswer::No);
  AddDocumentsToQueue(state, pickers, PeopleColumn::None);
  EXPECT_TRUE(BoxTexts().first().startsWith(QStringLiteral("You are about to add 2 document(s)")));
  EXPECT_TRUE(Queue(kMain).empty());
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

TEST_F(FeedingAnswers, ATypistWithAnApostropheInTheUserIdIsLookedUpSafely) {
  // The doubled quote stores O'BRIEN as the user id of SYSTEM_ID 22; the lookup then finds that
  // user's document 102 alone.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PEOPLE SET USER_ID = 'O''BRIEN' WHERE SYSTEM_ID = 22"));
  pickers.lookups.push_back({QStringLiteral("O'BRIEN")});
  pickers.dateRanges.push_back(Range("", ""));
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  AddDocumentsToQueue(state, pickers, PeopleColumn::Typist);
  EXPECT_EQ(QueuedSids(kMain), QStringList{QStringLiteral("102")});
}

TEST_F(FeedingAnswers, EmptyingLeavesRowsLockedByOtherWorkstations) {
  // Rows 1, 2 and 5 are free (empty or NULL LOCKED_BY), 3 is locked by DMADMIN, 4 by OTHERPC; with
  // DMADMIN standing for this workstation four rows are removed and 4 stays.
  Exec(kMain,
       QStringLiteral(
           "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY) SELECT 1, 'PROFILE', 0, "
           "'' "
           "UNION ALL SELECT 2, 'PROFILE', 0, NULL UNION ALL SELECT 3, 'PROFILE', -1, 'DMADMIN' UNION ALL "
           "SELECT 4, 'PROFILE', -1, 'OTHERPC' UNION ALL SELECT 5, 'FOLDER_ITEM', 2, ''"));
  // Without a workstation name the library's user id stands for this workstation.
  state.Program.MachineName.clear();
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemoveAllDocs_Click(state);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral(
      "You are about to remove 4 documents from the NEEDS_FOLDERING queue in library MAINLIB. This "
      "includes rows that are locked by you (DMADMIN)")));
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral("4 row(s) have been removed from NEEDS_FOLDERING table in library MAINLIB"));
  EXPECT_EQ(QueuedSids(kMain), QStringList{QStringLiteral("4")});
  EXPECT_EQ(state.Program.MachineName, QStringLiteral("DMADMIN"));

  // Only other workstations' rows left: nothing to remove.
  dialogs.Expect(BoxAnswer::Ok);
  // Only OTHERPC's row is left, so the count is zero and a single box is shown without a question.
  MNAmbrellisRemoveAllDocs_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("There are no rows in the NEEDS_FOLDERING queue in library MAINLIB."));
}

// A count or a change the database refuses is a failure, not an empty queue or 0 rows: the box
// says so, and what was queued stays queued.
TEST_F(FeedingAnswers, ARefusedCountOrChangeIsReportedAsAFailure) {
  // Each case fails one statement by pattern with error 1001; Answers is 1 when the failing count
  // comes before the question and 2 when the insert or delete comes after it.
  struct Case {
    const char* Name;
    const char* Failing;
    bool Emptying;
    int Answers;  // the question and the closing box, or the closing box only
    const char* Failure;
  };
  const Case cases[] = {
      {"feeding count", "^SELECT COUNT\\(\\*\\) FROM DOCSADM\\.PROFILE", false, 1,
       "Error: Unable to count the documents to add to NEEDS_FOLDERING in library MAINLIB - Check "},
      {"feeding insert", "^INSERT INTO DOCSADM\\.NEEDS_FOLDERING", false, 2,
       "Error: Unable to add the documents to the NEEDS_FOLDERING table in library MAINLIB - Check "},
      {"emptying count", "^SELECT COUNT\\(\\*\\) FROM DOCSADM\\.NEEDS_FOLDERING", true, 1,
       "Error: Unable to count the rows of the NEEDS_FOLDERING queue in library MAINLIB - Check "},
      {"emptying delete", "^DELETE FROM DOCSADM\\.NEEDS_FOLDERING", true, 2,
       "Error: Unable to remove the rows from the NEEDS_FOLDERING table in library MAINLIB - Check "},
  };
  // One queued row, 101, which every case must leave in place.
  Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY) "
                             "VALUES (101, 'PROFILE', 0, '')"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs.boxes.clear();
    Hooks().FailStatement(QString::fromLatin1(c.Failing), 1001, QStringLiteral("refused"));
    if (c.Answers == 2) dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    if (c.Emptying) {
      MNAmbrellisRemoveAllDocs_Click(state);
    } else {
      pickers.dateRanges.push_back(Range("", ""));
      AddDocumentsToQueue(state, pickers, PeopleColumn::None);
    }
    ASSERT_EQ(dialogs.boxes.size(), static_cast<size_t>(c.Answers));
    EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QLatin1String(c.Failure)))
        << dialogs.boxes.back().text.toStdString();
    EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
    EXPECT_EQ(QueuedSids(kMain), QStringList{QStringLiteral("101")});
    // Faults are cleared each round so one case's failure cannot reach the next.
    Hooks().ClearStatementFaults();
  }
}

// A host name too long for LOCKED_BY: its rows carry the shortened name the run writes, and the
// question names that name.
TEST_F(FeedingAnswers, EmptyingTakesTheRowsOfALongHostName) {
  state.Program.MachineName = QStringLiteral("build-agent-0042.eu-west-1.compute.internal");
  // The ASSERT makes sure the name really is shortened, or the case would not test shortening at
  // all.
  const QString station = QueueStationName(state.Program.MachineName);
  ASSERT_NE(station, state.Program.MachineName);
  // Row 1 bears the shortened name and counts as this workstation's, row 2 is free, row 3 is
  // OTHERPC's: two rows removed, 3 left.
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY) SELECT 1, "
                      "'PROFILE', -1, '%1' UNION ALL SELECT 2, 'PROFILE', 0, '' UNION ALL SELECT 3, "
                      "'PROFILE', -1, 'OTHERPC'")
           .arg(station));
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemoveAllDocs_Click(state);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("locked by you (%1)").arg(station)))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral("2 row(s) have been removed from NEEDS_FOLDERING table in library MAINLIB"));
  EXPECT_EQ(QueuedSids(kMain), QStringList{QStringLiteral("3")});
}

class QueryDocuments : public CommandFixture {};

TEST_F(QueryDocuments, PicksOfTheLibraryAreQueuedOnceAndTheOthersCounted) {
  StartLibraries({{kMain, Engine::SqlServer}, {kOther, Engine::SqlServer}});
  // 103 gets the extra 3, as 108 did above; 104 gets 0, 2, as the folder 106 did; 201 and 202
  // belong to OTHERLIB.
  for (int n : {101, 102, 103}) Document(kMain, n, 21, QString(), n == 103 ? 3 : 0);
  Document(kMain, 104, 21, QString(), 0, 2);
  Document(kOther, 201, 21, QString());
  Document(kOther, 202, 21, QString());
  Install(kMain);
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY) VALUES (102, "
                      "'PROFILE', 0, '')"));
  Choose(kMain);
  // 101 appears twice and 102 is queued already; only 101 and 103 are added, the two OTHERLIB
  // picks and the folder 104 are counted as skipped, and the duplicate and 102 are not mentioned.
  Hooks().PickedDocuments = {{kMain, 101}, {kMain, 102},  {kMain, 101}, {kOther, 201},
                             {kMain, 103}, {kOther, 202}, {kMain, 104}};
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisAddQueryDocuments_Click(state);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("2 document(s) added to NEEDS_FOLDERING queue;\r\n2 document(s) "
                           "skipped - not in library MAINLIB;\r\n1 selected folder(s) skipped."));
  // 102 keeps the row inserted before the run.
  EXPECT_EQ(Queue(kMain), (Table{{"101", "PROFILE", "0", "", "0"},
                                 {"102", "PROFILE", "0", "", ""},
                                 {"103", "PROFILE", "0", "", "3"}}));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));

  // Closed without choosing: nothing added, no skip lines.
  Hooks().PickedDocuments.clear();
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisAddQueryDocuments_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("0 document(s) added to NEEDS_FOLDERING queue"));
}

TEST_F(QueryDocuments, OverAThousandPicksAreQueuedInListsAnOracleLibraryTakes) {
  StartLibraries({{kMain, Engine::Oracle}});
  // Oracle accepts at most 1000 expressions in an IN list, so 1200 picks must be split into more
  // than one list.
  const int count = 1200;
  for (int n = 1; n <= count; ++n) Document(kMain, 1000 + n, 21, QString());
  Install(kMain);
  for (int n = 1; n <= count; ++n) Hooks().PickedDocuments.emplace_back(kMain, 1000 + n);
  dialogs.Expect(BoxAnswer::Ok);
  // Taken after setup so only the command's statements are counted: two INSERTs, one per list.
  const size_t mark = StatementMark();
  MNAmbrellisAddQueryDocuments_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("1200 document(s) added to NEEDS_FOLDERING queue"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")),
            QStringLiteral("1200"));
  EXPECT_EQ(StatementsSince(mark).filter(QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING")).size(), 2);
}

// Numbers are joined with ", " into lists of at most the limit, the last holding the rest: with
// limit 2, five numbers make three lists; no numbers make no list.
TEST(NumberLists, AtMostTheLimitInEachList) {
  EXPECT_EQ(NumberLists({}), QStringList());
  EXPECT_EQ(NumberLists({1001, 1002, 1005}), QStringList{QStringLiteral("1001, 1002, 1005")});
  EXPECT_EQ(NumberLists({1, 2, 3, 4, 5}, 2),
            (QStringList{QStringLiteral("1, 2"), QStringLiteral("3, 4"), QStringLiteral("5")}));
}

}  // namespace
