// The queue-table upgrade: optional columns added where the dictionary does not know them, all four
// registered anew under their own names, each only where the table has it.
#include "SetupFixture.h"
#include "common/rules/RuleIndexes.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/SqlRunner.h"
#include "setup/BuildTriggers.h"
#include "setup/QueueTable.h"
#include "setup/QueueTableUpgrade.h"
#include "setup/SystemTables.h"

using namespace amb;
using namespace amb::test;

namespace {

// Runs every test once per entry of kEngines. SetUp starts a library for that case, and the
// helpers below read back what AddFolderColumns left in the queue table, the DOCSCOLUMN dictionary
// and the index catalogue.
class QueueTableUpgrade : public SetupFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  // Each test starts from a fresh library of the case's engine and vendor code, so no queue table
  // exists until a test calls SetUpQueueTable.
  void SetUp() override { StartLibrary(GetParam().Db, GetParam().VendorCode); }

  // The queue table as set-up leaves it, before any trigger build: eleven columns, eleven rows.
  void SetUpQueueTable() {
    // The table is created with the statement for the case's dialect, as chosen by Oracle(). Then
    // one dictionary row is inserted per defined column, each under a new key from NextSystemKey.
    // Results are released after every statement, before the next one runs.
    const SystemTable& queue = TableDefinition(TableKind::Queue);
    RunSQL(state, CreateTableStatement(queue, Oracle()));
    ReleaseSqlResults(state);
    for (const SystemColumn& column : queue.Columns) {
      RunSQL(state, InsertColumnRowStatement(queue, column, NextSystemKey(state), state.Library.OwnerName));
      ReleaseSqlResults(state);
    }
  }

  // Only the four optional columns are read, ordered by SYSTEM_ID. Because keys grow as each row
  // is inserted, comparing with kRegistered checks the order of registration as well as the
  // contents.
  Table Registered() {
    return Rows(
        QStringLiteral("SELECT COLNAME, PROMPT, CMSTYPE, COL_LENGTH FROM DOCSADM.DOCSCOLUMN "
                       "WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME IN ('TABLE_NAME', 'MACHINE_NAME', "
                       "'LOCK_TIME', 'LAST_UPDATE') ORDER BY SYSTEM_ID"));
  }
  // Reads which of the four lock indexes exist on the queue table, sorted by name so the list
  // compares directly with kLockIndexes, which is alphabetical too.
  QStringList LockIndexes() {
    QStringList names;
    for (const auto& row : Rows(QStringLiteral(
             "SELECT name FROM DOCSADM.sqlite_master WHERE type = 'index' AND tbl_name = 'NEEDS_FOLDERING' "
             "AND name IN ('NEEDS_FOLDERING_DOCUMENT', 'NEEDS_FOLDERING_HOLDER', "
             "'NEEDS_FOLDERING_LOCK_ORDER', 'NEEDS_FOLDERING_RETRY_ORDER') ORDER BY name")))
      names << row[0];
    return names;
  }
  const QStringList kLockIndexes = {
      QStringLiteral("NEEDS_FOLDERING_DOCUMENT"), QStringLiteral("NEEDS_FOLDERING_HOLDER"),
      QStringLiteral("NEEDS_FOLDERING_LOCK_ORDER"), QStringLiteral("NEEDS_FOLDERING_RETRY_ORDER")};
  // Keeps only the ALTER TABLE statements recorded after mark. Tests take a mark just before the
  // call they examine, so statements from set-up are left out.
  QStringList Alters(size_t mark) { return StatementsSince(mark).filter(QStringLiteral("ALTER TABLE")); }
  // Reads the column names of the physical table in the DOCSADM schema. Tests use them to count
  // columns and to check which optional columns really exist, whatever the dictionary says.
  QStringList TableColumns() {
    QStringList names;
    for (const auto& row :
         Rows(QStringLiteral("SELECT name FROM pragma_table_info('NEEDS_FOLDERING', 'DOCSADM')")))
      names << row[0];
    return names;
  }

  // Each expected row gives name, prompt, CMSTYPE and COL_LENGTH. The two text columns carry 0 and
  // 32, the two time columns 2 and 0. The prompt always equals the name, which tells these rows
  // apart from set-up's own rows, such as MACHINE_NAME with the prompt "Machine Name".
  const Table kRegistered = {
      {QStringLiteral("TABLE_NAME"), QStringLiteral("TABLE_NAME"), QStringLiteral("0"), QStringLiteral("32")},
      {QStringLiteral("MACHINE_NAME"), QStringLiteral("MACHINE_NAME"), QStringLiteral("0"),
       QStringLiteral("32")},
      {QStringLiteral("LOCK_TIME"), QStringLiteral("LOCK_TIME"), QStringLiteral("2"), QStringLiteral("0")},
      {QStringLiteral("LAST_UPDATE"), QStringLiteral("LAST_UPDATE"), QStringLiteral("2"),
       QStringLiteral("0")}};
};

TEST_P(QueueTableUpgrade, SetUpTableGetsLastUpdateAndFourRowsThenNothingMore) {
  SetUpQueueTable();
  // The mark leaves out the create and insert statements of SetUpQueueTable.
  size_t mark = StatementMark();
  EXPECT_TRUE(AddFolderColumns(state));
  // There is a single ALTER because the set-up table already has the other three optional columns.
  // LAST_UPDATE is typed DATE on Oracle and DATETIME elsewhere.
  EXPECT_EQ(Alters(mark),
            QStringList{QStringLiteral("ALTER TABLE DOCSADM.NEEDS_FOLDERING ADD LAST_UPDATE %1 NULL")
                            .arg(Oracle() ? QStringLiteral("DATE") : QStringLiteral("DATETIME"))});
  EXPECT_EQ(Registered(), kRegistered);
  // The eleven set-up columns plus LAST_UPDATE.
  EXPECT_EQ(TableColumns().size(), 12);
  EXPECT_EQ(LockIndexes(), kLockIndexes);
  // All nine named indexes on the platform's tables exist after the first run, so the count must
  // be exactly 9.
  EXPECT_EQ(Scalar(kMain,
                   QStringLiteral("SELECT COUNT(*) FROM DOCSADM.sqlite_master WHERE type = 'index' AND "
                                  "name IN ('TREL_FOLDER_LOCK_KEY', 'TREL_ORDER_CHECK_KEY', "
                                  "'FOLDER_ITEM_TREL04', 'ACTIVITYLOG_TREL02', 'ROOT_OBJECT_TREL01', "
                                  "'PROFILE_TREL01', 'PROFILE_TREL02', 'PROFILE_TREL03', 'PROFILE_TREL04')")),
            QStringLiteral("9"));
  // The last status line names the last column handled, which is LAST_UPDATE.
  EXPECT_EQ(ui.statusHistory.last(),
            QStringLiteral("Updating DOCSCOLUMN column LAST_UPDATE for NEEDS_FOLDERING in library MAINLIB"));

  mark = StatementMark();
  // Records the highest key before the rerun, to show that exactly four new keys are drawn.
  const QString keysBefore = Scalar(kMain, QStringLiteral("SELECT MAX(SYSTEM_ID) FROM DOCSADM.DOCSCOLUMN"));
  EXPECT_TRUE(AddFolderColumns(state));
  // On the second run there is nothing to add or create. Yet each of the four rows is deleted and
  // inserted again under a new key: MAX(SYSTEM_ID) rises by 4 while the compared rows, which hold
  // no key, stay the same.
  EXPECT_TRUE(Alters(mark).isEmpty());
  EXPECT_TRUE(StatementsSince(mark).filter(QStringLiteral("CREATE ")).isEmpty());
  EXPECT_EQ(StatementsSince(mark).filter(QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN")).size(), 4);
  EXPECT_EQ(Registered(), kRegistered);
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT MAX(SYSTEM_ID) FROM DOCSADM.DOCSCOLUMN")).toInt(),
            keysBefore.toInt() + 4);
}

// A table upgraded before the retry-order index existed has the lock-order index only; the
// index by document, the one by holder and the indexes on the platform's tables came later still.
TEST_P(QueueTableUpgrade, TableWithTheLockOrderIndexGetsTheIndexesItLacks) {
  SetUpQueueTable();
  // Only the lock-order index is made by hand, which gives the older layout.
  RunSQL(state, QueueLockOrderIndexStatement());
  ReleaseSqlResults(state);
  const size_t mark = StatementMark();
  EXPECT_TRUE(AddFolderColumns(state));
  // The creates must come in exactly this order: the three missing queue indexes, the
  // platform-table indexes, then the default rule index. The lock-order index is absent because it
  // already exists. On Oracle the display-name and document-name indexes are built on UPPER(...).
  EXPECT_EQ(
      StatementsSince(mark).filter(QStringLiteral("CREATE INDEX")),
      (QStringList{QStringLiteral("CREATE INDEX NEEDS_FOLDERING_RETRY_ORDER ON DOCSADM.NEEDS_FOLDERING "
                                  "(RETRY_COUNT, TABLE_NAME, SID)"),
                   QStringLiteral("CREATE INDEX NEEDS_FOLDERING_DOCUMENT ON DOCSADM.NEEDS_FOLDERING "
                                  "(SID, TABLE_NAME)"),
                   QStringLiteral("CREATE INDEX NEEDS_FOLDERING_HOLDER ON DOCSADM.NEEDS_FOLDERING "
                                  "(LOCKED_BY, TABLE_NAME, SID)"),
                   QStringLiteral("CREATE INDEX FOLDER_ITEM_TREL03 ON DOCSADM.FOLDER_ITEM "
                                  "(PARENT, PARENT_LIBRARY, DISPLAYNAME)"),
                   QStringLiteral("CREATE INDEX FOLDER_ITEM_TREL04 ON DOCSADM.FOLDER_ITEM "
                                  "(HAS_PROPS, DOCNUMBER)"),
                   QStringLiteral("CREATE INDEX ACTIVITYLOG_TREL02 ON DOCSADM.ACTIVITYLOG "
                                  "(ACTIVITY_TYPE, TYPIST, DOCNUMBER)"),
                   QStringLiteral("CREATE INDEX ROOT_OBJECT_TREL01 ON DOCSADM.ROOT_OBJECT (%1)")
                       .arg(Oracle() ? QStringLiteral("UPPER(DISPLAYNAME)") : QStringLiteral("DISPLAYNAME")),
                   QStringLiteral("CREATE INDEX PROFILE_TREL01 ON DOCSADM.PROFILE (%1)")
                       .arg(Oracle() ? QStringLiteral("UPPER(DOCNAME)") : QStringLiteral("DOCNAME")),
                   QStringLiteral("CREATE INDEX PROFILE_TREL02 ON DOCSADM.PROFILE (DOCUMENTTYPE)"),
                   QStringLiteral("CREATE INDEX PROFILE_TREL03 ON DOCSADM.PROFILE (AUTHOR)"),
                   QStringLiteral("CREATE INDEX PROFILE_TREL04 ON DOCSADM.PROFILE (MATTER)"),
                   // The default rule's, as the library stores no rule.
                   RuleIndexStatement({QStringLiteral("MATTER"), QStringLiteral("DOCUMENTTYPE"),
                                       QStringLiteral("APPLICATION")})
                       .replace(QStringLiteral("[OWNER]"), QStringLiteral("DOCSADM"))}));
  // After the run all four lock indexes exist, the one made by hand included.
  EXPECT_EQ(LockIndexes(), kLockIndexes);
}

// An index an earlier set-up made on ACTIVITYLOG, which no read needs since the one by type, user and
// item serves them all, goes; a library without it has nothing dropped.
TEST_P(QueueTableUpgrade, TheRetiredActivityIndexIsDropped) {
  SetUpQueueTable();
  RunSQL(state,
         QStringLiteral("CREATE INDEX ACTIVITYLOG_TREL01 ON [OWNER].ACTIVITYLOG (DOCNUMBER, ACTIVITY_TYPE)"));
  ReleaseSqlResults(state);
  // Asserted, because if the index were missing the drop checks below would prove nothing.
  ASSERT_EQ(IndexPresent(state, QStringLiteral("ACTIVITYLOG_TREL01")), true);
  size_t mark = StatementMark();
  EXPECT_TRUE(AddFolderColumns(state));
  EXPECT_EQ(IndexPresent(state, QStringLiteral("ACTIVITYLOG_TREL01")), false);
  // Exactly one drop statement names the retired index. The match ignores case, so either engine's
  // spelling counts.
  EXPECT_EQ(StatementsSince(mark)
                .filter(QStringLiteral("ACTIVITYLOG_TREL01"))
                .filter(QStringLiteral("drop "), Qt::CaseInsensitive)
                .size(),
            1);
  // The index by type, user and item, which now serves those reads, is kept.
  EXPECT_EQ(IndexPresent(state, QStringLiteral("ACTIVITYLOG_TREL02")), true);

  mark = StatementMark();
  EXPECT_TRUE(AddFolderColumns(state));
  // On a rerun with the old index gone, no drop of any kind is issued.
  EXPECT_TRUE(StatementsSince(mark).filter(QStringLiteral("drop "), Qt::CaseInsensitive).isEmpty());
}

// The table's own columns decide: a registered column the table lacks is added, an unregistered
// one it has is only registered.
TEST_P(QueueTableUpgrade, TableAndDictionaryThatDisagree) {
  SetUpQueueTable();
  // MACHINE_NAME is in the table but not registered; TABLE_NAME is registered but gone from it.
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN WHERE COLNAME = 'MACHINE_NAME'"));
  Exec(kMain, QStringLiteral("ALTER TABLE DOCSADM.NEEDS_FOLDERING DROP COLUMN TABLE_NAME"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(AddFolderColumns(state));
  const QStringList alters = Alters(mark);
  // Two ALTERs in order: TABLE_NAME comes back because the table lacks it, and LAST_UPDATE is
  // added as usual. MACHINE_NAME gets no ALTER because the table has it, only a dictionary row.
  ASSERT_EQ(alters.size(), 2);
  EXPECT_TRUE(alters[0].contains(QStringLiteral("ADD TABLE_NAME")));
  EXPECT_TRUE(alters[1].contains(QStringLiteral("ADD LAST_UPDATE")));
  EXPECT_TRUE(TableColumns().contains(QStringLiteral("TABLE_NAME")));
  EXPECT_EQ(Registered(), kRegistered);
}

TEST_P(QueueTableUpgrade, NoQueueTableRegistersNothing) {
  // Clears any queue registration the library start may have left. With no queue table the call
  // returns false and registers nothing.
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING'"));
  EXPECT_FALSE(AddFolderColumns(state));
  EXPECT_EQ(Registered(), Table{});
}

// A statement of the upgrade failing under a trigger build: the build says so, every column is
// registered at most once and only where the table has it, documents can still be saved, and the
// next build finishes the table and installs the triggers.
TEST_P(QueueTableUpgrade, FailedStepLeavesASavableLibraryThatTheNextBuildFinishes) {
  struct Case {
    const char* Name;
    const char* Failing;  // the statement that fails once
    bool OldLayout;       // a table made before LOCK_TIME existed
  };
  // There are three points of failure: adding LOCK_TIME to an old layout, deleting the LAST_UPDATE
  // registration, and inserting the TABLE_NAME registration.
  const Case cases[] = {
      {"column addition", "^ALTER TABLE DOCSADM\\.NEEDS_FOLDERING ADD LOCK_TIME", true},
      {"registration delete", "^DELETE FROM DOCSADM\\.DOCSCOLUMN .*COLNAME = 'LAST_UPDATE'", false},
      {"registration insert", "^INSERT INTO DOCSADM\\.DOCSCOLUMN .*'TABLE_NAME', 'TABLE_NAME'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Table and dictionary rows are rebuilt for each case, so no case sees what an earlier one
    // left behind.
    Exec(kMain, QStringLiteral("DROP TABLE IF EXISTS DOCSADM.NEEDS_FOLDERING"));
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING'"));
    SetUpQueueTable();
    // For the old layout, LOCK_TIME goes from both the table and the dictionary so the upgrade
    // must ALTER it back. Otherwise a first successful build finishes the table, and the fault
    // lands in the re-registration that every build repeats.
    if (c.OldLayout) {
      Exec(kMain, QStringLiteral("ALTER TABLE DOCSADM.NEEDS_FOLDERING DROP COLUMN LOCK_TIME"));
      Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN WHERE COLNAME = 'LOCK_TIME'"));
    } else {
      dialogs.Expect(BoxAnswer::No);
      ASSERT_TRUE(BuildTriggers(state)) << LogText().toStdString();
    }
    // The regex is anchored with ^, so only a statement that begins this way fails, with error
    // 1234.
    Hooks().FailStatement(QString::fromLatin1(c.Failing), 1234, QStringLiteral("refused"));
    dialogs.Expect(BoxAnswer::No);
    EXPECT_FALSE(BuildTriggers(state));
    const QStringList columns = TableColumns();
    // After the failed build, each registered optional column must exist in the table and appear
    // exactly once. A broken delete-and-insert must leave neither duplicates nor rows for absent
    // columns.
    for (const auto& row : Registered()) {
      EXPECT_TRUE(columns.contains(row[0])) << row[0].toStdString();
      EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN "
                                             "WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME = '%1'")
                                  .arg(row[0])),
                QStringLiteral("1"));
    }
    // Saving still works on whatever state the failure left.
    NewDocument(QStringLiteral("Saved between the builds"));

    dialogs.Expect(BoxAnswer::No);
    // With no fault in place, the next build succeeds and completes both the dictionary and the
    // table.
    EXPECT_TRUE(BuildTriggers(state)) << LogText().toStdString();
    EXPECT_EQ(Registered(), kRegistered);
    EXPECT_TRUE(TableColumns().contains(QStringLiteral("LOCK_TIME")));
    // The queue is emptied so the count below sees only the row queued by the new document's save.
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    const auto doc = NewDocument(QStringLiteral("Saved after the second build"));
    EXPECT_EQ(
        Scalar(
            kMain,
            QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE SID = %1").arg(doc->Number())),
        QStringLiteral("1"));
    // Every dialog answer queued for this case has been used.
    EXPECT_TRUE(dialogs.Exhausted());
  }
}

// Without a key the column keeps the row set-up gave it, so the dictionary never loses a column the
// table has.
TEST_P(QueueTableUpgrade, MissingKeyKeepsThatColumnsEarlierRow) {
  SetUpQueueTable();
  // The row set-up gave MACHINE_NAME, with its own prompt and the smaller key it already had.
  const std::vector<QString> earlier = {QStringLiteral("MACHINE_NAME"), QStringLiteral("Machine Name"),
                                        QStringLiteral("0"), QStringLiteral("32")};
  // Runs with error display off, then on. Only with it on is one Ok box expected.
  for (const bool displayErrors : {false, true}) {
    ui.checks[QStringLiteral("CheckDisplayErrors")] = displayErrors ? 1 : 0;
    if (displayErrors) dialogs.Expect(BoxAnswer::Ok);
    Hooks().FailNextKey(1);
    const size_t mark = StatementMark();
    EXPECT_FALSE(AddFolderColumns(state));
    // MACHINE_NAME keeps its earlier row, which sorts first by its older key. TABLE_NAME,
    // LOCK_TIME and LAST_UPDATE get the upgrade's rows under new keys. So the failed key costs no
    // registration of a column the table has.
    EXPECT_EQ(Registered(), (Table{earlier, kRegistered[0], kRegistered[2], kRegistered[3]}));
    EXPECT_TRUE(Alters(mark).filter(QStringLiteral("MACHINE_NAME")).isEmpty());
    EXPECT_TRUE(Logged(
        QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue.")));
    // Boxes add up across iterations: none after the first, where display is off, and one after
    // the second.
    EXPECT_EQ(dialogs.boxes.size(), displayErrors ? 1u : 0u);
  }
}

// SQL Server runs with vendor code 1 and Oracle with vendor code 2. EngineCaseName names each
// instance.
const EngineCase kEngines[] = {{"SqlServer", Engine::SqlServer, 1}, {"Oracle", Engine::Oracle, 2}};
INSTANTIATE_TEST_SUITE_P(Engines, QueueTableUpgrade, ::testing::ValuesIn(kEngines), EngineCaseName);

}  // namespace
