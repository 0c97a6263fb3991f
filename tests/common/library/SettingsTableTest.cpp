/*
 * Tests SetupSettingsTable, which creates the TREL_SETTINGS table in the connected library and
 * records it in the DOCSTABLE and DOCSCOLUMN dictionary tables. The parameter runs every test once
 * for SQL Server and once for Oracle. SetUp connects MAINLIB and checks that the flag says no
 * table exists. Tests then seed tables, flags or hooked faults. They check the statements sent
 * since a mark, the dictionary rows, the cache entry and the status history.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LibraryFixture.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");
using Table = std::vector<std::vector<QString>>;

class SettingsTableTest : public test::LibraryFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartSession({{kMain, GetParam()}});
    // The title feeds the DOCSTABLE description, which the expectation below caps at 60
    // characters.
    state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    ASSERT_FALSE(state.Library.SettingsTableExists);
    // Status is set to Ready and the history cleared, so each test sees only its own lines and can
    // check that Ready comes back at the end.
    ui.SetStatusText(QStringLiteral("Ready"));
    ui.statusHistory.clear();
  }
  bool Oracle() const { return GetParam() == Engine::Oracle; }
  // Rows come back in SYSTEM_ID order, so an expected list must follow the order in which the
  // setup writes the columns.
  Table DictionaryColumns() {
    return Query(kMain,
                 QStringLiteral("SELECT COLNAME, PROMPT, CMSTYPE, COL_LENGTH, CREATOR, OBJECTTYPE "
                                "FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'TREL_SETTINGS' ORDER BY SYSTEM_ID"))
        .Values;
  }
  // Returns the row count as text, as Scalar gives it, for example "0" for an empty table.
  QString CountOf(const QString& table) {
    return Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.") + table);
  }
};

TEST_P(SettingsTableTest, CreatesTheTableAndRegistersIt) {
  const size_t mark = StatementMark();
  std::vector<bool> busyAtEachStatus;
  // Records the busy pointer each time the UI is pumped. A single false entry would mean the
  // hourglass dropped while the work was still going on.
  ui.onPump = [&] { busyAtEachStatus.push_back(ui.busyPointer); };
  EXPECT_TRUE(SetupSettingsTable(state));
  // The hourglass shows while the table is made and is gone afterwards.
  EXPECT_FALSE(busyAtEachStatus.empty());
  EXPECT_EQ(std::count(busyAtEachStatus.begin(), busyAtEachStatus.end(), false), 0);
  EXPECT_FALSE(ui.busyPointer);
  EXPECT_TRUE(state.Library.SettingsTableExists);
  // Cache row 1 keeps the table flag as text: "-1" after a successful setup, and "0" after the key
  // failure tested further down.
  EXPECT_EQ(state.Library.LibraryCache[1][cache::SettingsTable], QStringLiteral("-1"));
  EXPECT_EQ(CountOf(QStringLiteral("TREL_SETTINGS")), QStringLiteral("0"));

  // The description embeds today's date as MM-dd-yyyy from the state's clock, so the expected text
  // is built the same way.
  const QString today = state.Now().date().toString(QStringLiteral("MM-dd-yyyy"));
  EXPECT_EQ(
      Query(kMain, QStringLiteral("SELECT TBL_DESCRIPTION, USER_MODIFIABLE, VALIDATION_TABLE, IMPORT_INTO "
                                  "FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME = 'TREL_SETTINGS'"))
          .Values,
      (Table{{(state.Program.AppTitle + QStringLiteral(" created ") + today).left(60), QStringLiteral("Y"),
              QStringLiteral("N"), QStringLiteral("N")}}));
  // Builds one expected dictionary row. The rows below pair the date column with type 2, the
  // integer columns with 4, and the text columns with 0 and their length. Every row is owned by
  // DOCSADM with object type EDIT.
  const auto row = [](const char* column, const char* prompt, int type, int length) {
    return std::vector<QString>{QString::fromLatin1(column), QString::fromLatin1(prompt),
                                QString::number(type),       QString::number(length),
                                QStringLiteral("DOCSADM"),   QStringLiteral("EDIT")};
  };
  EXPECT_EQ(DictionaryColumns(),
            (Table{row("BOOLEAN_VAL", "Boolean Value", 0, 1), row("CHAR_VAL", "Character Value", 0, 1024),
                   row("DATE_VAL", "Date Value", 2, 0), row("INT_VAL", "Integer Value", 4, 0),
                   row("KEY_TYPE", "Key Type", 4, 0), row("MASTER_KEY", "Master Key", 0, 64),
                   row("SECTION_KEY", "Section Key", 0, 64), row("SUB_KEY", "Sub Key", 0, 64)}));

  // Two GRANT statements are expected. The index is made only on SQL Server, and only SQL Server's
  // statements carry CRLF line breaks.
  const QStringList sent = StatementsSince(mark);
  EXPECT_EQ(
      sent.filter(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON DOCSADM.TREL_SETTINGS TO ")).size(),
      2);
  EXPECT_EQ(sent.filter(QStringLiteral("CREATE INDEX TREL_SETTINGS_INDEX")).size(), Oracle() ? 0 : 1);
  EXPECT_EQ(sent.filter(QStringLiteral("\r\n")).isEmpty(), Oracle());
  EXPECT_TRUE(
      sent.filter(QStringLiteral("drop table"), Qt::CaseInsensitive).isEmpty());  // there was nothing to drop
  // The closing Ready shows that the status from before the setup is put back. The completion line
  // names the current log file.
  EXPECT_EQ(ui.statusHistory,
            (QStringList{QStringLiteral("Preparing to setup table TREL_SETTINGS in library MAINLIB"),
                         QStringLiteral("Creating new table TREL_SETTINGS"),
                         QStringLiteral("Verifying existence of table TREL_SETTINGS"),
                         QStringLiteral("Updating DOCSTABLE for TREL_SETTINGS"),
                         QStringLiteral("Updating DOCSCOLUMN for TREL_SETTINGS"),
                         QStringLiteral("TREL_SETTINGS Setup complete for MAINLIB - Check %1 for any errors.")
                             .arg(state.Program.CurrentLogFile),
                         QStringLiteral("Ready")}));
}

TEST_P(SettingsTableTest, ATableThatExistsIsLeftAsItIs) {
  // With the flag already set, the setup sends no statement at all and only reports that the table
  // exists.
  state.Library.SettingsTableExists = true;
  const size_t mark = StatementMark();
  EXPECT_TRUE(SetupSettingsTable(state));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_EQ(ui.statusHistory,
            QStringList{QStringLiteral("TREL_SETTINGS table already exists in library MAINLIB")});
}

TEST_P(SettingsTableTest, RowsOfATableTheFlagMissedAreNeverDropped) {
  // The table exists and holds a row, while the flag still says there is no table.
  Exec(kMain,
       QStringLiteral(
           "CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL VARCHAR(1), CHAR_VAL VARCHAR(1024), DATE_VAL "
           "DATETIME, INT_VAL INT, KEY_TYPE INT, MASTER_KEY VARCHAR(64), SECTION_KEY VARCHAR(64), "
           "SUB_KEY VARCHAR(64))"));
  Exec(kMain, QStringLiteral(
                  "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL) "
                  "VALUES ('AMBRELLIS', 'RULE_VALUES', 'Tax', '', 1)"));
  const size_t mark = StatementMark();
  // A table with rows is kept: there is no drop and no create, yet all eight dictionary columns
  // are written and the flag is set.
  EXPECT_TRUE(SetupSettingsTable(state));
  EXPECT_EQ(CountOf(QStringLiteral("TREL_SETTINGS")), QStringLiteral("1"));
  const QStringList sent = StatementsSince(mark);
  EXPECT_TRUE(sent.filter(QStringLiteral("drop table"), Qt::CaseInsensitive).isEmpty());
  EXPECT_TRUE(sent.filter(QStringLiteral("CREATE TABLE")).isEmpty());
  EXPECT_EQ(DictionaryColumns().size(), 8u);
  EXPECT_TRUE(state.Library.SettingsTableExists);
}

TEST_P(SettingsTableTest, AnEmptyTableLeftByAnEarlierSetUpIsMadeAgain) {
  // The table has the program's columns but no rows.
  Exec(kMain,
       QStringLiteral(
           "CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL VARCHAR(1), CHAR_VAL VARCHAR(1024), DATE_VAL "
           "DATETIME, INT_VAL INT, KEY_TYPE INT, MASTER_KEY VARCHAR(64), SECTION_KEY VARCHAR(64), "
           "SUB_KEY VARCHAR(64))"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(SetupSettingsTable(state));
  // The setup sends exactly one drop and makes the table again. The select afterwards needs the
  // program's columns on the remade table.
  EXPECT_EQ(StatementsSince(mark).filter(QStringLiteral("drop table"), Qt::CaseInsensitive).size(), 1);
  Exec(kMain, QStringLiteral("SELECT MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL FROM DOCSADM.TREL_SETTINGS"));
}

// An empty table of the name with columns the program never made is another's: it is said, and kept.
TEST_P(SettingsTableTest, AnEmptyTableOfOtherColumnsIsAnothersAndStays) {
  // The table has one column that the program never creates.
  Exec(kMain, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (A INT)"));
  const size_t mark = StatementMark();
  // The setup fails and sends neither a drop nor a create. Selecting A afterwards shows the table
  // is still there.
  EXPECT_FALSE(SetupSettingsTable(state));
  const QStringList sent = StatementsSince(mark);
  EXPECT_TRUE(sent.filter(QStringLiteral("drop table"), Qt::CaseInsensitive).isEmpty())
      << sent.join('\n').toStdString();
  EXPECT_TRUE(sent.filter(QStringLiteral("CREATE TABLE")).isEmpty());
  Exec(kMain, QStringLiteral("SELECT A FROM DOCSADM.TREL_SETTINGS"));
}

TEST_P(SettingsTableTest, KeyFailureOnTheFourthColumnKeepsWhatWasWritten) {
  // Display Errors is checked, so the key failure raises a box, answered Ok.
  ui.checks[QStringLiteral("CheckDisplayErrors")] = 1;
  dialogs.Expect(BoxAnswer::Ok);
  Hooks().FailNextKey(4);  // the table's key and three columns' keys
  EXPECT_FALSE(SetupSettingsTable(state));
  // Rows already written stay: one DOCSTABLE row and three columns. The flag stays false and the
  // cache entry reads "0".
  EXPECT_FALSE(state.Library.SettingsTableExists);
  EXPECT_EQ(state.Library.LibraryCache[1][cache::SettingsTable], QStringLiteral("0"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral(
                              "SELECT COUNT(*) FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME = 'TREL_SETTINGS'")),
            QStringLiteral("1"));
  EXPECT_EQ(DictionaryColumns().size(), 3u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue."));
  EXPECT_TRUE(
      Logged(QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue.")));
  // Even after the failure, the status goes back to Ready.
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

TEST_P(SettingsTableTest, AFailedCreateIsNoSuccess) {
  // No runs first. If Yes ran first, the flag would be set and the No pass would skip the setup,
  // as ATableThatExistsIsLeftAsItIs shows.
  for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
    // The failure is armed again on each pass, so both passes see a failed CREATE TABLE.
    Hooks().FailStatement(QStringLiteral("^CREATE TABLE"), 1031,
                          QStringLiteral("[DMSIM] insufficient privileges"));
    dialogs.Expect(answer);
    const bool result = SetupSettingsTable(state);
    EXPECT_TRUE(Logged(
        QStringLiteral("Error: Unable to create TREL_SETTINGS  table - verify that you are connected to the "
                       "MAINLIB database as DOCSADM")));
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().buttons, BoxButtons::YesNo);
    EXPECT_EQ(dialogs.boxes.back().text,
              QStringLiteral("Error: Unable to create TREL_SETTINGS table - check logfile %1 for "
                             "errors.\r\nContinue updating the data dictionary?")
                  .arg(state.Program.CurrentLogFile));
    // Yes is the user's word that the table is there after all: the dictionary is written.
    EXPECT_EQ(result, answer == BoxAnswer::Yes);
    EXPECT_EQ(state.Library.SettingsTableExists, answer == BoxAnswer::Yes);
    EXPECT_EQ(DictionaryColumns().size(), answer == BoxAnswer::Yes ? 8u : 0u);
  }
}

TEST_P(SettingsTableTest, NoEngineNoSetUp) {
  // The engine check comes before the flag check. With the flag set, the setup would otherwise
  // return true without sending anything.
  state.Library.DatabaseEngine = 0;
  state.Library.SettingsTableExists = true;
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_FALSE(SetupSettingsTable(state));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Error: Database Engine value not set for SQL - cannot continue"));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, SettingsTableTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           // Names the instances SqlServer and Oracle, so a failure shows which
                           // engine ran.
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

}  // namespace
