/*
 * Tests the lookup list a picker shows for one library table. A LookupQuery is built over the
 * shared session state and a LookupRequest. PlaceForm loads the rows and reports whether the load
 * worked, Search runs the query again with a LIKE condition, and Accept or Cancel write the
 * outcome back into the request. Each test checks the model's rows, the statements run on the
 * simulated engine, the boxes shown, and the run and cancel flags. The free helpers
 * SearchColumnExpression and WithCondition are tested on their own at the end.
 */
#include <gtest/gtest.h>

#include "PickersFixture.h"
#include "common/sql/SqlRunner.h"
#include "pickers/LookupQuery.h"

using namespace amb;
using namespace amb::test;

namespace {

// The request is one field shared by every query a test builds. Tests that loop build a new
// LookupQuery for each case but change the request in place, so a field set in one case is still
// there in the next.
class LookupQueryTest : public PickersFixture {
 protected:
  // Only the main library takes the given engine; StartLibraries leaves the other library on its
  // SQL Server default.
  void Start(Engine engine = Engine::SqlServer) {
    StartLibraries(engine);
    request.LookupTable = QStringLiteral("PEOPLE");
    request.LookupReturnText = true;
    request.LookupMultiSelect = true;
  }
  // Reads the Text of each model row in the model's current order, so the result follows any sort
  // already applied to the model.
  QStringList Texts(LookupQuery& query) {
    QStringList texts;
    for (int r = 0; r < query.Model().Count(); ++r) texts << query.Model().Row(r).Text;
    return texts;
  }
  LookupRequest request;
};

// The caption names the table and the library. The model's headers list USER_ID before FULL_NAME,
// but the filter columns put FULL_NAME first. Both flags are cleared once the load ends.
TEST_F(LookupQueryTest, PeopleListedWithTheirKeys) {
  Start();
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QString()));
  EXPECT_EQ(query.Caption(), QStringLiteral("Lookup PEOPLE in library MAINLIB"));
  EXPECT_EQ(query.Model().Headers(), (QStringList{QStringLiteral("USER_ID"), QStringLiteral("FULL_NAME")}));
  EXPECT_EQ(query.FilterColumns(), (QStringList{QStringLiteral("FULL_NAME"), QStringLiteral("USER_ID")}));
  ASSERT_EQ(query.Model().Count(), PeopleCount());
  EXPECT_EQ(query.TotalText(), QString::number(PeopleCount()));
  const QStringList texts = Texts(query);
  // The test does not fix the order of the seeded people, so it finds JSMITH by its text and not
  // by its position.
  const int jsmith = static_cast<int>(texts.indexOf(QStringLiteral("JSMITH")));
  ASSERT_GE(jsmith, 0);
  EXPECT_EQ(query.Model().Row(jsmith).Key, QStringLiteral("SYSTEM_ID:21"));
  EXPECT_EQ(query.Model().Row(jsmith).SubItems, QStringList{QStringLiteral("Jane Smith")});
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Run.CancelFlag);
  EXPECT_EQ(ui.statusColour, (std::array<int, 3>{0, 0, 192}));
}

// The MaxRows text caps the initial load only. A number caps it, and a leading number counts even
// with words after it ("3 rows" lists 3). Zero, empty or non-numeric text lists everyone, and so
// does a cap above the table's size.
TEST_F(LookupQueryTest, MaxRowsBoundsTheLoadButNotTheSearch) {
  Start();
  AddPeople(20);
  const int all = PeopleCount();
  struct Case {
    const char* MaxRows;
    int Listed;
  };
  // Worked example: with 20 added people, "10" lists 10 rows, while "1000" lists all, because the
  // table holds fewer rows than that.
  for (const Case& c : {Case{"10", 10}, Case{"0", all}, Case{"", all}, Case{"abc", all}, Case{"3 rows", 3},
                        Case{"1000", all}}) {
    LookupQuery query(state, request);
    ASSERT_TRUE(query.PlaceForm(QLatin1String(c.MaxRows))) << c.MaxRows;
    EXPECT_EQ(query.Model().Count(), c.Listed) << c.MaxRows;
    EXPECT_EQ(query.TotalText(), QString::number(c.Listed)) << c.MaxRows;
  }
  // The load is capped at 5, yet the search for "USER" still returns all 20 added rows, so the cap
  // does not carry over to Search.
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QStringLiteral("5")));
  query.Search(QStringLiteral("USER_ID"), QStringLiteral("USER"));
  EXPECT_EQ(query.Model().Count(), 20);
}

// Search adds one LIKE condition on the column, qualified with the owner and table, and with the
// text wrapped in percent signs. The lower-case "user1" still finds USER10 to USER19. USER01 does
// not contain that text, so it is not listed.
TEST_F(LookupQueryTest, SearchNarrowsOnTheQualifiedColumn) {
  Start();
  AddPeople(20);
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QString()));
  size_t mark = StatementMark();
  query.Search(QStringLiteral("USER_ID"), QStringLiteral("user1"));
  QStringList texts = Texts(query);
  texts.sort();
  QStringList expected;
  for (int i = 10; i <= 19; ++i) expected << QStringLiteral("USER%1").arg(i);
  EXPECT_EQ(texts, expected);
  ASSERT_EQ(StatementsSince(mark).size(), 1);
  EXPECT_TRUE(
      StatementsSince(mark)[0].contains(QLatin1String(" WHERE DOCSADM.PEOPLE.USER_ID LIKE '%user1%'")))
      << StatementsSince(mark)[0].toStdString();

  // The same search again runs nothing; an empty search brings the whole list back.
  mark = StatementMark();
  // The mark is not reset here, so the single statement counted below comes from the empty search
  // alone.
  query.Search(QStringLiteral("USER_ID"), QStringLiteral("user1"));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  query.Search(QStringLiteral("USER_ID"), QString());
  EXPECT_EQ(query.Model().Count(), PeopleCount());
  EXPECT_EQ(StatementsSince(mark).size(), 1);
}

// AddPeople sets DISABLED to 'N'. Here USER03 and USER11 are set to 'Y', and USER05 is set to
// NULL, so only the IS NULL branch of the filter keeps USER05.
TEST_F(LookupQueryTest, CallersFilterHoldsWhatEverTheSearch) {
  Start();
  AddPeople(12);
  Exec(kMain,
       QStringLiteral("UPDATE \"DOCSADM\".PEOPLE SET DISABLED = 'Y' WHERE USER_ID IN ('USER03', 'USER11')"));
  Exec(kMain, QStringLiteral("UPDATE \"DOCSADM\".PEOPLE SET DISABLED = NULL WHERE USER_ID = 'USER05'"));
  request.LookupFilter = QStringLiteral("DISABLED <> 'Y' OR DISABLED IS NULL");
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QString()));
  EXPECT_TRUE(request.LookupFilter.isEmpty());
  EXPECT_FALSE(Texts(query).contains(QStringLiteral("USER03")));
  EXPECT_TRUE(Texts(query).contains(QStringLiteral("USER05")));

  // The search "USER0" matches USER01 to USER09. USER03 stays out even though the filter contains
  // an OR, which shows the filter is kept as one group next to the search condition. That leaves
  // the eight rows below.
  query.Search(QStringLiteral("USER_ID"), QStringLiteral("USER0"));
  QStringList texts = Texts(query);
  texts.sort();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("USER01"), QStringLiteral("USER02"), QStringLiteral("USER04"),
                                QStringLiteral("USER05"), QStringLiteral("USER06"), QStringLiteral("USER07"),
                                QStringLiteral("USER08"), QStringLiteral("USER09")}));
}

// Runs the same typed-text cases once on each engine.
class TypedSearchText : public LookupQueryTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(TypedSearchText, StaysInsideItsLiteral) {
  Start(GetParam());
  Exec(kMain, QStringLiteral("INSERT INTO \"DOCSADM\".PEOPLE (SYSTEM_ID, USER_ID, FULL_NAME) VALUES (90, "
                             "'OBRIEN', 'Pat O''Brien'), (91, 'BRACKET', 'Name [x]')"));
  const int people = PeopleCount();
  struct Case {
    const char* Text;
    QStringList Found;
  };
  const Case cases[] = {
      {"O'Brien", {QStringLiteral("OBRIEN")}},
      {"[x]", {QStringLiteral("BRACKET")}},
      {"x' OR 'a' = 'a", {}},
      {"'; DELETE FROM DOCSADM.PEOPLE; --", {}},
  };
  // One query serves every case, and each Search replaces the previous result with its own.
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QString()));
  for (const Case& c : cases) {
    query.Search(QStringLiteral("FULL_NAME"), QString::fromUtf8(c.Text));
    EXPECT_FALSE(SqlFailed(state)) << c.Text;
    EXPECT_EQ(Texts(query), c.Found) << c.Text;
  }
  EXPECT_EQ(PeopleCount(), people);
}

// Names the instances "SqlServer" and "Oracle", so each engine shows under its own test name.
INSTANTIATE_TEST_SUITE_P(BothEngines, TypedSearchText, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

// Accept takes row indexes in any order and returns the picked rows in list order. The results
// begin with one empty entry, followed by each row's Text or Key as the request's ReturnText asks.
// Example: picking {2, 0} gives {"", Row(0), Row(2)} with a count of 2. Picking nothing gives only
// the empty entry and a count of 0. Cancel resets both, even after an Accept.
TEST_F(LookupQueryTest, OkHandsBackSelectedRowsInListOrder) {
  Start();
  struct Case {
    bool ReturnText;
    bool SortDescending;
    std::vector<int> Picked;
  };
  for (const Case& c : {Case{true, false, {2, 0}}, Case{false, false, {1}}, Case{true, true, {0, 3}},
                        Case{true, false, {}}}) {
    request.LookupReturnText = c.ReturnText;
    LookupQuery query(state, request);
    ASSERT_TRUE(query.PlaceForm(QString()));
    // One sort on a column gives ascending order, and a second sort on the same column gives
    // descending. The indexes picked afterwards therefore refer to the sorted order.
    query.Model().SortByColumn(0);
    if (c.SortDescending) query.Model().SortByColumn(0);
    std::vector<int> rows = c.Picked;
    std::sort(rows.begin(), rows.end());
    QStringList expected{QString()};
    for (const int r : rows)
      expected << (c.ReturnText ? query.Model().Row(r).Text : query.Model().Row(r).Key);
    query.Accept(c.Picked);
    EXPECT_EQ(request.LookupResults, expected);
    EXPECT_EQ(request.LookupResultCount, static_cast<int>(rows.size()));
    query.Cancel();
    EXPECT_EQ(request.LookupResultCount, 0);
    EXPECT_EQ(request.LookupResults, QStringList{QString()});
  }
}

// The model's sort is compared with a case-insensitive sort of the loaded texts. A second click on
// the same header reverses the order, and a click on another header starts that column over in
// ascending order.
TEST_F(LookupQueryTest, SortingTogglesOnTheSameHeader) {
  Start();
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QString()));
  QStringList ascending = Texts(query);
  ascending.sort(Qt::CaseInsensitive);
  QStringList descending = ascending;
  std::reverse(descending.begin(), descending.end());
  query.Model().SortByColumn(0);
  EXPECT_EQ(Texts(query), ascending);
  query.Model().SortByColumn(0);
  EXPECT_EQ(Texts(query), descending);
  query.Model().SortByColumn(1);  // another header starts ascending
  query.Model().SortByColumn(0);
  EXPECT_EQ(Texts(query), ascending);
}

// Each case makes PlaceForm return false: a FORMS filter, a table that does not exist, or a filter
// naming a missing column. Each time the user sees one exclamation box naming the table and the
// library. The result count, set to 3 beforehand, drops to 0, and the filter stays in the request.
TEST_F(LookupQueryTest, ListThatCannotLoadTellsTheUser) {
  Start();
  struct Case {
    const char* Table;
    const char* Filter;
  };
  for (const Case& c :
       {Case{"FORMS", "FORM_TYPE = 'Z'"}, Case{"NOSUCHTABLE", ""}, Case{"PEOPLE", "NO_SUCH_COLUMN = 1"}}) {
    request.LookupTable = QLatin1String(c.Table);
    request.LookupFilter = QLatin1String(c.Filter);
    request.LookupResultCount = 3;
    // Scripts the answer to the error box before the query is built, because PlaceForm shows that
    // box during the load.
    dialogs.Expect(BoxAnswer::Ok);
    LookupQuery query(state, request);
    EXPECT_FALSE(query.PlaceForm(QString())) << c.Table;
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().text,
              QStringLiteral("Error: Unable to load lookup form for %1 table in library MAINLIB")
                  .arg(QLatin1String(c.Table)));
    EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
    EXPECT_EQ(request.LookupResultCount, 0);
    EXPECT_EQ(request.LookupFilter, QLatin1String(c.Filter));
    EXPECT_FALSE(state.Run.RunFlag);
  }
}

// The pump hook sets the cancel flag only while RunFlag shows a load in progress. PlaceForm still
// reports success and keeps the 51 rows it read. Afterwards the cancel flag is clear again, so the
// query resets the flag it acted on.
TEST_F(LookupQueryTest, CancelDuringTheLoadKeepsTheRowsReadSoFar) {
  Start();
  AddPeople(120);
  // Esc on the main window while the list loads: the pump after row 50 sets the cancel flag, and
  // the load stops once the next row is in.
  ui.onPump = [this] {
    if (state.Run.RunFlag) state.Run.CancelFlag = true;
  };
  LookupQuery query(state, request);
  ASSERT_TRUE(query.PlaceForm(QString()));
  EXPECT_EQ(query.Model().Count(), 51);
  EXPECT_FALSE(state.Run.CancelFlag);
}

// The column name is matched as text at its first occurrence in the select list, and the whole
// qualified name around it is returned. USER_ID is first found inside UPPER(...), so only the
// qualified name comes back. NAME is first found inside FULL_NAME. A name that is not found, or
// one with no qualifier such as SELECT at the start, comes back unchanged.
TEST(SearchColumnExpressionTest, TakesTheQualifierBeforeTheFirstOccurrence) {
  const QString people = QStringLiteral(
      R"(SELECT [OWNER].PEOPLE.SYSTEM_ID, UPPER([OWNER].PEOPLE.USER_ID) "USER_ID", [OWNER].PEOPLE.FULL_NAME FROM [OWNER].PEOPLE)");
  struct Case {
    const char* Column;
    const char* Expression;
  };
  for (const Case& c :
       {Case{"USER_ID", "[OWNER].PEOPLE.USER_ID"}, Case{"FULL_NAME", "[OWNER].PEOPLE.FULL_NAME"},
        Case{"NAME", "[OWNER].PEOPLE.FULL_NAME"}, Case{"MISSING", "MISSING"}, Case{"SELECT", "SELECT"}})
    EXPECT_EQ(SearchColumnExpression(people, QLatin1String(c.Column)), QLatin1String(c.Expression))
        << c.Column;
  // WithCondition adds the condition with WHERE when the statement has none, and with AND after an
  // existing WHERE.
  EXPECT_EQ(WithCondition(QStringLiteral("SELECT A FROM T"), QStringLiteral("(X)")),
            QStringLiteral("SELECT A FROM T WHERE (X)"));
  EXPECT_EQ(WithCondition(QStringLiteral("SELECT A FROM T WHERE B = C"), QStringLiteral("(X)")),
            QStringLiteral("SELECT A FROM T WHERE B = C AND (X)"));
}

}  // namespace
