// Library set-up's tables: every table, index, grant and data-dictionary row, per engine form.
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "SetupFixture.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/rules/RuleIndexes.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/host/StationClaim.h"
#include "setup/BuildTable.h"
#include "setup/TriggerTexts.h"

using namespace amb;
using namespace amb::test;

namespace {

// A DOCSCOLUMN row as the data dictionary should hold it: COLNAME, PROMPT, CMSTYPE, COL_LENGTH,
// FTBNAME, FCOLNAME, CREATOR, PROTECTED, VISIBLEINLIST, USER_MODIFIABLE, USER_ADDED, REQUIRED,
// ALLUPPER, ALLOWNULLS, OBJECTTYPE, CMSKEY, KEYGROUP.
std::vector<QString> Column(const char* name, const char* prompt, int type, int length,
                            const char* foreign = nullptr) {
  // f stays empty when there is no foreign table. Only a foreign-key column gets FCOLNAME
  // SYSTEM_ID, CMSKEY F and KEYGROUP N; any other column gets CMSKEY N and an empty KEYGROUP.
  const QString f = foreign ? QString::fromLatin1(foreign) : QString();
  // The fixed middle values are what every expected row carries: creator DOCSADM, not protected,
  // visible, user-modifiable, user-added, not required, not all upper, nulls allowed, object type
  // EDIT. For example, Column("USER_ID", "User ID", 4, 0, "PEOPLE") gives FTBNAME PEOPLE, FCOLNAME
  // SYSTEM_ID, CMSKEY F, KEYGROUP N.
  return {QString::fromLatin1(name),
          QString::fromLatin1(prompt),
          QString::number(type),
          QString::number(length),
          f,
          foreign ? QStringLiteral("SYSTEM_ID") : QString(),
          QStringLiteral("DOCSADM"),
          QStringLiteral("N"),
          QStringLiteral("Y"),
          QStringLiteral("Y"),
          QStringLiteral("Y"),
          QStringLiteral("N"),
          QStringLiteral("N"),
          QStringLiteral("Y"),
          QStringLiteral("EDIT"),
          foreign ? QStringLiteral("F") : QStringLiteral("N"),
          foreign ? QStringLiteral("N") : QString()};
}

// The rows after set-up, whose trigger build registers the queue's optional columns anew under
// their own names.
const std::map<QString, Table>& ExpectedColumns() {
  // Built once, on the first call, and kept for the run. Keyed by table name, each value lists the
  // rows in the SYSTEM_ID order DictionaryColumns reads. In these rows type 4 goes to the number
  // columns, 0 with a length to the text columns, and 2 to the two date columns.
  static const std::map<QString, Table> tables = {
      {QStringLiteral("NEEDS_FOLDERING"),
       {Column("SID", "Document Number", 4, 0), Column("PARENT", "Parent", 4, 0),
        Column("LIBRARY", "Item Library", 4, 0), Column("PARENT_LIBRARY", "Parent Library", 4, 0),
        Column("STATUS", "Update Status", 4, 0), Column("LOCKED_BY", "Update User", 0, 32),
        Column("RETRY_COUNT", "Retry Count", 4, 0), Column("DOCSTATUS", "Document Profile Status", 4, 0),
        Column("TABLE_NAME", "TABLE_NAME", 0, 32), Column("MACHINE_NAME", "MACHINE_NAME", 0, 32),
        Column("LOCK_TIME", "LOCK_TIME", 2, 0), Column("LAST_UPDATE", "LAST_UPDATE", 2, 0)}},
      {QStringLiteral("TREL_PROXY"),
       {Column("PROXY_SOURCE", "Proxy_Source", 4, 0), Column("PROXY_TARGET", "Proxy_Target", 4, 0),
        Column("PROXY_TYPE", "Proxy_Type", 4, 0), Column("ACCESSRIGHTS", "AccessRights", 4, 0)}},
      {QStringLiteral("TREL_AUTOBUILDER"),
       {Column("SID", "Document Number", 4, 0), Column("RULE_NAME", "Rule Name", 0, 256),
        Column("TABLE_NAME", "Table Name", 0, 64), Column("LOCKED_BY", "Update User", 0, 32),
        Column("STATUS", "Update Status", 4, 0)}},
      {QStringLiteral("TREL_SUBSCRIPTION"),
       {Column("PERSONORGROUP", "PersonOrGroup", 4, 0), Column("THING", "Item", 4, 0),
        Column("LIBRARY", "Library", 4, 0), Column("WORKSPACE_NAME", "Workspace", 0, 256),
        Column("STATUS", "Status", 4, 0)}},
      {QStringLiteral("TREL_CMPG"),
       {Column("USER_ID", "User ID", 4, 0, "PEOPLE"), Column("GROUP_ID", "Group ID", 4, 0, "GROUPS"),
        Column("CLIENT_ID", "Client ID", 4, 0, "CLIENT"), Column("MATTER_ID", "Matter_ID", 4, 0, "MATTER")}},
  };
  return tables;
}

class BuildTableTest : public SetupFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  // Each case starts the library in its database form together with its vendor code; Engine()
  // returns that code.
  void SetUp() override { StartLibrary(GetParam().Db, GetParam().VendorCode); }
  int Engine() const { return GetParam().VendorCode; }
  // Every form but Oracle's counts as the second form. The expected index list and the logged
  // header for creates both depend on it.
  bool SecondForm() const { return !Oracle(); }

  // The 17 columns are read in the same order Column builds them, so whole rows compare with ==.
  Table DictionaryColumns(const QString& table) {
    return Rows(QStringLiteral(
                    "SELECT COLNAME, PROMPT, CMSTYPE, COL_LENGTH, FTBNAME, FCOLNAME, CREATOR, PROTECTED, "
                    "VISIBLEINLIST, USER_MODIFIABLE, USER_ADDED, REQUIRED, ALLUPPER, ALLOWNULLS, OBJECTTYPE, "
                    "CMSKEY, KEYGROUP FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = '%1' ORDER BY SYSTEM_ID")
                    .arg(table));
  }
  // Column names with their declared types, in table order.
  QStringList TableColumns(const QString& table) {
    QStringList columns;
    for (const auto& row :
         Rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1', 'DOCSADM')").arg(table)))
      columns << (row[0] + u' ' + row[1]).toUpper();
    return columns;
  }
  QStringList Indexes() {
    QStringList names;
    // Only indexes with SQL text are read, which leaves out automatic ones. Their names must
    // contain TREL or start with NEEDS, and they are sorted by name so whole lists compare in
    // order.
    for (const auto& row :
         Rows(QStringLiteral("SELECT name FROM DOCSADM.sqlite_master WHERE type = 'index' AND sql IS "
                             "NOT NULL AND (name LIKE '%TREL%' OR name LIKE 'NEEDS%') ORDER BY name")))
      names << row[0];
    return names;
  }
  // The default rule's index, which set-up makes while the library stores no rule.
  static QString DefaultRuleIndex() {
    // The name is whatever RuleIndexName derives for MATTER, DOCUMENTTYPE and APPLICATION; the
    // test does not spell it out itself.
    return RuleIndexName(
        {QStringLiteral("MATTER"), QStringLiteral("DOCUMENTTYPE"), QStringLiteral("APPLICATION")});
  }
  // Queues answers in the order BuildTable's boxes appear. With a queue table already there, the
  // re-create question comes first; if that answer is No, no further answer is queued.
  void Install(bool queueExists = false, BoxAnswer recreate = BoxAnswer::Yes) {
    if (queueExists) dialogs.Expect(recreate);
    if (!queueExists || recreate == BoxAnswer::Yes) dialogs.Expect(BoxAnswer::No);  // new profiles only
  }
};

TEST_P(BuildTableTest, FreshLibraryGetsEveryTableIndexGrantAndDictionaryRow) {
  // The mark comes before the build, because grants show only in the statements sent.
  const size_t mark = StatementMark();
  Install();
  ASSERT_TRUE(BuildTable(state)) << LogText().toStdString();

  // Declared types, upper-cased (SQLite keeps its own spelling of the types it knows).
  const QString n = Oracle() ? QStringLiteral("NUMBER") : QStringLiteral("INT");
  const QString v = Oracle() ? QStringLiteral("VARCHAR2") : QStringLiteral("VARCHAR");
  const QString date = Oracle() ? QStringLiteral("DATE") : QStringLiteral("DATETIME");
  // The expected order is the table's own: text columns first, then numbers, then dates. It is not
  // the dictionary's order.
  EXPECT_EQ(
      TableColumns(QStringLiteral("NEEDS_FOLDERING")),
      (QStringList{QStringLiteral("LOCKED_BY %1(32)").arg(v), QStringLiteral("TABLE_NAME %1(32)").arg(v),
                   QStringLiteral("MACHINE_NAME %1(32)").arg(v), QStringLiteral("SID ") + n,
                   QStringLiteral("PARENT ") + n, QStringLiteral("LIBRARY ") + n,
                   QStringLiteral("PARENT_LIBRARY ") + n, QStringLiteral("RETRY_COUNT ") + n,
                   QStringLiteral("STATUS ") + n, QStringLiteral("DOCSTATUS ") + n,
                   QStringLiteral("LOCK_TIME ") + date, QStringLiteral("LAST_UPDATE ") + date}));
  // TREL_PROXY takes the Oracle form on engine 5 only.
  const QString proxy = GetParam().VendorCode == 5 ? QStringLiteral("NUMBER") : QStringLiteral("INT");
  EXPECT_EQ(TableColumns(QStringLiteral("TREL_PROXY")),
            (QStringList{QStringLiteral("PROXY_SOURCE ") + proxy, QStringLiteral("PROXY_TARGET ") + proxy,
                         QStringLiteral("PROXY_TYPE ") + proxy, QStringLiteral("ACCESSRIGHTS ") + proxy}));
  EXPECT_EQ(TableColumns(QStringLiteral("TREL_AUTOBUILDER")),
            (QStringList{QStringLiteral("SID ") + n, QStringLiteral("RULE_NAME %1(256)").arg(v),
                         QStringLiteral("TABLE_NAME %1(64)").arg(v),
                         QStringLiteral("LOCKED_BY %1(32)").arg(v), QStringLiteral("STATUS ") + n}));
  EXPECT_EQ(TableColumns(QStringLiteral("TREL_SUBSCRIPTION")),
            (QStringList{QStringLiteral("PERSONORGROUP ") + n, QStringLiteral("THING ") + n,
                         QStringLiteral("LIBRARY ") + n, QStringLiteral("WORKSPACE_NAME %1(256)").arg(v),
                         QStringLiteral("STATUS ") + n}));
  EXPECT_EQ(TableColumns(QStringLiteral("TREL_CMPG")),
            (QStringList{QStringLiteral("USER_ID ") + n, QStringLiteral("GROUP_ID ") + n,
                         QStringLiteral("CLIENT_ID ") + n, QStringLiteral("MATTER_ID ") + n}));
  // TREL_SETTINGS has no entry in ExpectedColumns, so only its column types are checked; its
  // columns run in name order.
  EXPECT_EQ(
      TableColumns(QStringLiteral("TREL_SETTINGS")),
      (QStringList{QStringLiteral("BOOLEAN_VAL %1(1)").arg(v), QStringLiteral("CHAR_VAL %1(1024)").arg(v),
                   QStringLiteral("DATE_VAL ") + date, QStringLiteral("INT_VAL ") + n,
                   QStringLiteral("KEY_TYPE ") + n, QStringLiteral("MASTER_KEY %1(64)").arg(v),
                   QStringLiteral("SECTION_KEY %1(64)").arg(v), QStringLiteral("SUB_KEY %1(64)").arg(v)}));

  // The name and mark indexes on FOLDER_ITEM, the two lock indexes, the indexes by document and by
  // holder, the indexes on ACTIVITYLOG, ROOT_OBJECT and PROFILE and the folder-creation lock table's key come
  // with the queue table on every engine.
  QStringList indexes;
  // The Oracle form's list has the same shared indexes, but lacks eight of these:
  // FOLDER_ITEM_TREL01 and 02, NEEDS_FOLDERING_INDEX, and the indexes of the autobuilder,
  // client-matter, proxy, settings and subscription tables.
  if (SecondForm())
    indexes = QStringList{QStringLiteral("ACTIVITYLOG_TREL02"),
                          QStringLiteral("FOLDER_ITEM_TREL01"),
                          QStringLiteral("FOLDER_ITEM_TREL02"),
                          QStringLiteral("FOLDER_ITEM_TREL03"),
                          QStringLiteral("FOLDER_ITEM_TREL04"),
                          QStringLiteral("NEEDS_FOLDERING_DOCUMENT"),
                          QStringLiteral("NEEDS_FOLDERING_HOLDER"),
                          QStringLiteral("NEEDS_FOLDERING_INDEX"),
                          QStringLiteral("NEEDS_FOLDERING_LOCK_ORDER"),
                          QStringLiteral("NEEDS_FOLDERING_RETRY_ORDER"),
                          QStringLiteral("PROFILE_TREL01"),
                          QStringLiteral("PROFILE_TREL02"),
                          QStringLiteral("PROFILE_TREL03"),
                          QStringLiteral("PROFILE_TREL04"),
                          DefaultRuleIndex(),
                          QStringLiteral("ROOT_OBJECT_TREL01"),
                          QStringLiteral("TREL_AUTOBUILDER_INDEX"),
                          QStringLiteral("TREL_CMPG_INDEX"),
                          QStringLiteral("TREL_FOLDER_LOCK_KEY"),
                          QStringLiteral("TREL_ORDER_CHECK_KEY"),
                          QStringLiteral("TREL_PROXY_INDEX"),
                          QStringLiteral("TREL_SETTINGS_INDEX"),
                          QStringLiteral("TREL_SUBSCRIPTION_INDEX")};
  else
    indexes = QStringList{QStringLiteral("ACTIVITYLOG_TREL02"),
                          QStringLiteral("FOLDER_ITEM_TREL03"),
                          QStringLiteral("FOLDER_ITEM_TREL04"),
                          QStringLiteral("NEEDS_FOLDERING_DOCUMENT"),
                          QStringLiteral("NEEDS_FOLDERING_HOLDER"),
                          QStringLiteral("NEEDS_FOLDERING_LOCK_ORDER"),
                          QStringLiteral("NEEDS_FOLDERING_RETRY_ORDER"),
                          QStringLiteral("PROFILE_TREL01"),
                          QStringLiteral("PROFILE_TREL02"),
                          QStringLiteral("PROFILE_TREL03"),
                          QStringLiteral("PROFILE_TREL04"),
                          DefaultRuleIndex(),
                          QStringLiteral("ROOT_OBJECT_TREL01"),
                          QStringLiteral("TREL_FOLDER_LOCK_KEY"),
                          QStringLiteral("TREL_ORDER_CHECK_KEY")};
  // Oracle's own code (2) has the proxy table's index made with the queue table too.
  if (!SecondForm() && Engine() == 2) indexes << QStringLiteral("TREL_PROXY_INDEX");
  // Both sides are in name order. The proxy index appended for vendor 2 still fits, because it
  // sorts after TREL_ORDER_CHECK_KEY.
  EXPECT_EQ(Indexes(), indexes);

  // Each table in ExpectedColumns must hold exactly those rows in that order; the table name is
  // printed when one differs.
  for (const auto& [table, columns] : ExpectedColumns())
    EXPECT_EQ(DictionaryColumns(table), columns) << table.toStdString();
  // Each description is a title followed by a fixed creation suffix. The queue table has its own
  // title; the other five use the program's AppTitle.
  const QString title = QStringLiteral(" created 12-11-2026");
  EXPECT_EQ(Rows(QStringLiteral(
                "SELECT TABLE_NAME, TBL_DESCRIPTION, USER_MODIFIABLE, VALIDATION_TABLE, IMPORT_INTO "
                "FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME LIKE 'TREL%' OR TABLE_NAME = 'NEEDS_FOLDERING' "
                "ORDER BY TABLE_NAME")),
            (Table{{QStringLiteral("NEEDS_FOLDERING"),
                    QStringLiteral("Ambrellis Ruruvidodav for OpenText eDOCS") + title, QStringLiteral("Y"),
                    QStringLiteral("N"), QStringLiteral("N")},
                   {QStringLiteral("TREL_AUTOBUILDER"), state.Program.AppTitle + title, QStringLiteral("Y"),
                    QStringLiteral("N"), QStringLiteral("N")},
                   {QStringLiteral("TREL_CMPG"), state.Program.AppTitle + title, QStringLiteral("Y"),
                    QStringLiteral("N"), QStringLiteral("N")},
                   {QStringLiteral("TREL_PROXY"), state.Program.AppTitle + title, QStringLiteral("Y"),
                    QStringLiteral("N"), QStringLiteral("N")},
                   {QStringLiteral("TREL_SETTINGS"), state.Program.AppTitle + title, QStringLiteral("Y"),
                    QStringLiteral("N"), QStringLiteral("N")},
                   {QStringLiteral("TREL_SUBSCRIPTION"), state.Program.AppTitle + title, QStringLiteral("Y"),
                    QStringLiteral("N"), QStringLiteral("N")}}));

  // The library keeps no rights: what was granted is seen only in what was sent.
  const QStringList sent = StatementsSince(mark);
  // Six tables, each granted the four rights once to each of two grantees: twelve statements, none
  // of them sent twice.
  for (const char* table : {"NEEDS_FOLDERING", "TREL_PROXY", "TREL_AUTOBUILDER", "TREL_SUBSCRIPTION",
                            "TREL_CMPG", "TREL_SETTINGS"}) {
    for (const char* grantee : {"DOCS_USERS", "DOCSUSER"})
      EXPECT_EQ(sent.count(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON DOCSADM.%1 TO %2")
                               .arg(QLatin1String(table), QLatin1String(grantee))),
                1)
          << table << grantee;
  }

  EXPECT_TRUE(state.Library.QueueTableExists && state.Library.ProxyTableExists &&
              state.Library.AutobuilderTableExists && state.Library.SubscriptionTableExists &&
              state.Library.CmpgTableExists && state.Library.SettingsTableExists);
  // After the build, entry 1 holds -1 in each of the six table fields.
  const LibraryCacheEntry& entry = state.Library.LibraryCache[1];
  for (const int field : {cache::QueueTable, cache::ProxyTable, cache::AutobuilderTable,
                          cache::SubscriptionTable, cache::CmpgTable, cache::SettingsTable})
    EXPECT_EQ(entry[field], QStringLiteral("-1")) << field;
  // The proxy menu is visible and both triggers report status 0 after a fresh build.
  EXPECT_TRUE(ui.menuVisible.value(QStringLiteral("MNAmbrellisProxy")));
  EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), 0);
  EXPECT_EQ(CheckTriggerStatus(state, kFolderItemTrigger), 0);
  EXPECT_EQ(ui.statusHistory.last(),
            QStringLiteral("Ambrellis Ruruvidodav For OpenText eDOCS Setup complete for MAINLIB"));

  // Copies of the statements in the log: none for TREL_PROXY, the odd header for second-form creates.
  const QString log = LogText();
  // Logged copies of statements name the owner as [OWNER] instead of DOCSADM.
  EXPECT_TRUE(log.contains(
      QStringLiteral("/* SQL Text: */\r\nINSERT INTO [OWNER].DOCSTABLE (SYSTEM_ID, TABLE_NAME")));
  // The check equals SecondForm(), so an Oracle-form log must not show that header before the
  // queue table's create.
  EXPECT_EQ(log.contains(QStringLiteral("/* SQL Text: /*\r\nCREATE TABLE [OWNER].NEEDS_FOLDERING")),
            SecondForm());
  // No statement logged after a normal header may name TREL_PROXY.
  EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("SQL Text: \\*/\r\n[^\r]*TREL_PROXY"))));
}

// A stop closes the question whether to re-create the queue: no answer was given, so the set-up
// ends there. The queue keeps its rows and triggers, and no table after it is made or changed.
TEST_P(BuildTableTest, AStopAtTheQueueQuestionEndsTheSetUpThere) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  // A document saved now is queued by the triggers, giving one row the stopped run must keep.
  auto doc = NewDocument(QStringLiteral("Waiting"));
  ASSERT_EQ(QueueRows().size(), 1u);
  const Table triggers =
      Rows(QStringLiteral("SELECT NAME, SOURCE FROM DOCSADM.DMSIM_TRIGGERS ORDER BY NAME"));
  // With one later table missing, the next run would have a reason to send a CREATE. A create
  // statement after the stop would therefore show that the set-up went on.
  Exec(kMain, QStringLiteral("DROP TABLE DOCSADM.TREL_SUBSCRIPTION"));
  state.Library.SubscriptionTableExists = false;

  const size_t mark = StatementMark();
  const qsizetype logged = LogText().size();
  // The stop is set before the run and the queue question answers Cancel. BuildTable must return
  // false with every queued answer used.
  state.Session.EndAfterRun = true;
  dialogs.Expect(BoxAnswer::Cancel);  // the box the stop closed
  EXPECT_FALSE(BuildTable(state));
  EXPECT_TRUE(dialogs.Exhausted());
  EXPECT_EQ(QueueRows().size(), 1u);
  EXPECT_EQ(Rows(QStringLiteral("SELECT NAME, SOURCE FROM DOCSADM.DMSIM_TRIGGERS ORDER BY NAME")), triggers);
  // Any statement after the mark that starts with a schema or row-changing keyword, in any case,
  // breaks the rule that nothing changes.
  const QStringList changes = StatementsSince(mark).filter(
      QRegularExpression(QStringLiteral("^\\s*(CREATE|DROP|ALTER|INSERT|UPDATE|DELETE|GRANT)"),
                         QRegularExpression::CaseInsensitiveOption));
  EXPECT_TRUE(changes.isEmpty()) << changes.join(u'\n').toStdString();
  EXPECT_FALSE(state.Library.SubscriptionTableExists);
  // Only the log written during this run is searched, so the first build's completion line does
  // not count.
  EXPECT_FALSE(LogText().mid(logged).contains(QStringLiteral("Setup complete"))) << LogText().toStdString();
}

TEST_P(BuildTableTest, ExistingQueueKeptOrRecreatedAsTheUserAnswers) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  auto doc = NewDocument(QStringLiteral("Waiting"));
  ASSERT_EQ(QueueRows().size(), 1u);
  const Table triggers =
      Rows(QStringLiteral("SELECT NAME, SOURCE FROM DOCSADM.DMSIM_TRIGGERS ORDER BY NAME"));
  // A table the library lost since: the set-up makes it again, and nothing else.
  Exec(kMain, QStringLiteral("DROP TABLE DOCSADM.TREL_SUBSCRIPTION"));
  state.Library.SubscriptionTableExists = false;

  size_t mark = StatementMark();
  // Answering No keeps the queue table. Its row and triggers survive, and the only table made is
  // the lost TREL_SUBSCRIPTION.
  Install(true, BoxAnswer::No);
  EXPECT_TRUE(BuildTable(state));
  EXPECT_EQ(
      dialogs.boxes[dialogs.boxes.size() - 1].text,
      QStringLiteral(
          "Table NEEDS_FOLDERING already exists in library MAINLIB - do you want to drop and re-create it?"));
  EXPECT_EQ(QueueRows().size(), 1u);
  EXPECT_EQ(Rows(QStringLiteral("SELECT NAME, SOURCE FROM DOCSADM.DMSIM_TRIGGERS ORDER BY NAME")), triggers);
  QStringList sent = StatementsSince(mark);
  // Neither the queue table nor the proxy table is dropped or created, and no sent statement that
  // mentions TRIGGER starts with CREATE or DROP.
  EXPECT_TRUE(
      sent.filter(QRegularExpression(QStringLiteral("(DROP|CREATE) TABLE.*(NEEDS_FOLDERING|TREL_PROXY)"),
                                     QRegularExpression::CaseInsensitiveOption))
          .isEmpty());
  EXPECT_TRUE(
      sent.filter(QRegularExpression(QStringLiteral("TRIGGER"), QRegularExpression::CaseInsensitiveOption))
          .filter(
              QRegularExpression(QStringLiteral("^(CREATE|DROP)"), QRegularExpression::CaseInsensitiveOption))
          .isEmpty());
  EXPECT_EQ(sent.filter(QStringLiteral("CREATE TABLE DOCSADM.TREL_SUBSCRIPTION")).size(), 1);
  EXPECT_TRUE(state.Library.SubscriptionTableExists);

  mark = StatementMark();
  // Answering Yes drops and re-makes the queue. Its waiting row is gone, and its dictionary rows
  // match the expected set again.
  Install(true, BoxAnswer::Yes);
  EXPECT_TRUE(BuildTable(state));
  EXPECT_TRUE(QueueRows().empty());
  EXPECT_EQ(DictionaryColumns(QStringLiteral("NEEDS_FOLDERING")),
            ExpectedColumns().at(QStringLiteral("NEEDS_FOLDERING")));
  // The old triggers go before the table they write into.
  sent = StatementsSince(mark);
  // Returns the index of the first sent statement that contains part, ignoring case, or -1 when
  // none does.
  const auto position = [&](const QString& part) {
    for (int i = 0; i < sent.size(); ++i)
      if (sent[i].contains(part, Qt::CaseInsensitive)) return i;
    return -1;
  };
  EXPECT_LT(position(QStringLiteral("drop trigger PROFILE_NEEDS_FOLDERING")),
            position(QStringLiteral("drop table DOCSADM.NEEDS_FOLDERING")));
  EXPECT_LT(position(QStringLiteral("drop trigger FOLDER_ITEM_NEEDS_FOLDERING")),
            position(QStringLiteral("drop table DOCSADM.NEEDS_FOLDERING")));
  // The re-made triggers must feed the re-made table: after the changed document is saved and one
  // new document is made, exactly one row is queued.
  doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Changed"));
  ASSERT_TRUE(doc->Save(3));
  NewDocument(QStringLiteral("Queued again"));
  EXPECT_EQ(QueueRows().size(), 1u);
}

TEST_P(BuildTableTest, NoEngineNoStatement) {
  // Engine 0 means no engine is set. The build shows one exclamation box with the error and sends
  // no statement at all.
  state.Library.DatabaseEngine = 0;
  const size_t mark = StatementMark();
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_FALSE(BuildTable(state));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Error: Database Engine value not set for SQL - cannot continue"));
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
}

// Keys run out while the queue table is registered: two of its columns are, nothing later runs,
// and the users' profile saves go on working (the triggers were dropped with the table).
TEST_P(BuildTableTest, KeyFailureStopsTheSetUpWithoutBreakingProfileSaves) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  // With TREL_PROXY dropped, a full run would make it again, so its absence afterwards shows the
  // run stopped early.
  Exec(kMain, QStringLiteral("DROP TABLE DOCSADM.TREL_PROXY"));
  state.Library.ProxyTableExists = false;
  // Errors are shown in boxes here: Yes answers the re-create question and Ok answers the key
  // error's box.
  ui.checks[QStringLiteral("CheckDisplayErrors")] = 1;
  dialogs.Expect(BoxAnswer::Yes);  // drop and re-create the queue table
  dialogs.Expect(BoxAnswer::Ok);
  Hooks().FailNextKey(3);  // the DOCSTABLE row and two DOCSCOLUMN rows get theirs
  EXPECT_FALSE(BuildTable(state));
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue."));
  // NEEDS_FOLDERING's third column, LIBRARY, is where keys run out, so only the SID and PARENT
  // rows exist.
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT COLNAME FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING' ORDER "
                          "BY SYSTEM_ID")),
      (Table{{QStringLiteral("SID")}, {QStringLiteral("PARENT")}}));
  // Neither trigger exists after the failed run, which is why saves cannot fail on a half-made
  // queue.
  EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), -1);
  EXPECT_EQ(CheckTriggerStatus(state, kFolderItemTrigger), -1);
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("TREL_PROXY")));
  EXPECT_TRUE(Logged(DashLine()));
  // A save after the failure still works and queues nothing, since the queue table was dropped and
  // made again empty and no trigger writes into it.
  NewDocument(QStringLiteral("Saved all the same"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")),
            QStringLiteral("0"));
}

TEST_P(BuildTableTest, QueueTableThatCannotBeMade) {
  // Both answers run on the same library. No stops after the failed CREATE; Yes goes on to
  // register the queue anyway and to make the later tables.
  for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
    SCOPED_TRACE(answer == BoxAnswer::Yes ? "continue" : "stop");
    dialogs.boxes.clear();
    Hooks().FailStatement(QStringLiteral("^CREATE TABLE DOCSADM\\.NEEDS_FOLDERING"), 1234,
                          QStringLiteral("no room"));
    dialogs.Expect(answer);
    if (answer == BoxAnswer::Yes) dialogs.Expect(BoxAnswer::Ok);  // the trigger build finds no table
    EXPECT_FALSE(BuildTable(state));
    ASSERT_FALSE(dialogs.boxes.empty());
    // The box names the owner as [OWNER] and points to the current log file, while the log line
    // names DOCSADM.
    EXPECT_EQ(
        dialogs.boxes[0].text,
        QStringLiteral(
            "Error: Unable to create NEEDS_FOLDERING table - verify that you are connected to the "
            "MAINLIB database as [OWNER] and check logfile %1 for errors.\r\nWould you like to continue "
            "updating the data dictionary anyway (not recommended)?")
            .arg(state.Program.CurrentLogFile));
    EXPECT_TRUE(
        Logged(QStringLiteral("Error: Unable to create NEEDS_FOLDERING table - verify that you are connected "
                              "to the MAINLIB database as DOCSADM")));
    const QString registered = Scalar(
        kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING'"));
    // On No nothing of the queue is registered, and the run never reaches the proxy table.
    if (answer == BoxAnswer::No) {
      EXPECT_EQ(registered, QStringLiteral("0"));
      EXPECT_FALSE(state.Library.ProxyTableExists);
      continue;
    }
    // Registered anyway (eleven rows; the upgrade finds no table to judge and changes none); the
    // other tables follow.
    EXPECT_EQ(registered, QStringLiteral("11"));
    // The trigger build then finds no queue table. It shows this second box and logs the trigger
    // error, yet the proxy and client-matter tables are still made.
    EXPECT_EQ(dialogs.boxes[1].text,
              QStringLiteral(
                  "NEEDS_FOLDERING table does not appear to exist in library MAINLIB - cannot continue"));
    EXPECT_TRUE(
        Logged(QStringLiteral("Error: Unable to create PROFILE_NEEDS_FOLDERING trigger - verify that you are "
                              "connected to the MAINLIB database as DOCSADM")));
    EXPECT_TRUE(state.Library.ProxyTableExists && state.Library.CmpgTableExists);
  }
}

TEST_P(BuildTableTest, ClientMatterTableOnlyWhereBothAreKnown) {
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME = 'MATTER'"));
  state.Library.CmpgTableExists = true;  // a stale flag is refreshed from the probe
  Install();
  // With no MATTER row in DOCSTABLE the client-matter table is not made. The flag that was set
  // true beforehand becomes false, and the cache field is written as 0.
  EXPECT_TRUE(BuildTable(state));
  EXPECT_FALSE(state.Library.CmpgTableExists);
  EXPECT_EQ(state.Library.LibraryCache[1][cache::CmpgTable], QStringLiteral("0"));
  EXPECT_FALSE(CheckForTable(state, QStringLiteral("TREL_CMPG")));
}

// The flags always follow the probes; a cache field only in a live entry carrying the library's
// name exactly (entry 1 differs in case, entry 2 lies beyond LibraryCacheCount).
TEST_P(BuildTableTest, CacheFieldsOnlyInTheLiveEntryNamedExactly) {
  state.Library.LibraryCache.assign(3, LibraryCacheEntry{});
  state.Library.LibraryCache[1][cache::Name] = QStringLiteral("mainlib");
  state.Library.LibraryCache[2][cache::Name] = kMain;
  state.Library.LibraryCacheCount = 1;
  Install();
  ASSERT_TRUE(BuildTable(state));
  EXPECT_TRUE(state.Library.QueueTableExists && state.Library.ProxyTableExists &&
              state.Library.AutobuilderTableExists && state.Library.SubscriptionTableExists &&
              state.Library.CmpgTableExists);
  // Neither entry gets a value in any table field, even though every flag is set.
  for (const size_t entry : {1u, 2u})
    for (const int field : {cache::QueueTable, cache::ProxyTable, cache::AutobuilderTable,
                            cache::SubscriptionTable, cache::CmpgTable})
      EXPECT_EQ(state.Library.LibraryCache[entry][field], QString()) << entry << ' ' << field;
}

// A whole table is kept with its data and its own dictionary rows: only grants and the queue's
// optional columns are written again.
TEST_P(BuildTableTest, TablesThatExistKeepTheirDataAndRows) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  // A changed prompt, a proxy row and an odd cache value "x" are all made by hand. The rerun must
  // leave every one of them as it is.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.DOCSCOLUMN SET PROMPT = 'Mine' WHERE TBNAME = 'TREL_PROXY'"));
  Exec(kMain,
       QStringLiteral("INSERT INTO DOCSADM.TREL_PROXY (PROXY_SOURCE, PROXY_TARGET, PROXY_TYPE, ACCESSRIGHTS) "
                      "VALUES (21, 22, 2, 1)"));
  state.Library.LibraryCache[1][cache::ProxyTable] = QStringLiteral("x");
  const size_t mark = StatementMark();
  Install(true, BoxAnswer::No);
  EXPECT_TRUE(BuildTable(state));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_PROXY")), QStringLiteral("1"));
  EXPECT_EQ(
      Scalar(kMain, QStringLiteral("SELECT MIN(PROMPT) FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'TREL_PROXY'")),
      QStringLiteral("Mine"));
  EXPECT_EQ(state.Library.LibraryCache[1][cache::ProxyTable], QStringLiteral("x"));
  // Statements after the mark may not drop, create or alter anything. Any row change must name the
  // queue table, whose optional columns are the only rows written again.
  const QRegularExpression structure(QStringLiteral("^(DROP|CREATE|ALTER)"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression change(QStringLiteral("^(INSERT|DELETE|UPDATE)"),
                                  QRegularExpression::CaseInsensitiveOption);
  for (const QString& sent : StatementsSince(mark)) {
    EXPECT_FALSE(sent.contains(structure)) << sent.toStdString();
    if (sent.contains(change)) {
      EXPECT_TRUE(sent.contains(QStringLiteral("'NEEDS_FOLDERING'"))) << sent.toStdString();
    }
  }
}

// Another copy of this station was killed half-way through a rules import: the set-up removes the rows
// it wrote aside, and its holder row.
TEST_P(BuildTableTest, RemovesTheRowsAKilledImportOfThisStationLeft) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  // The claims folder is a temporary path shared with the worker, which runs as the same station,
  // WS1.
  host::StationClaims claims(TempPath(QStringLiteral("claims")));
  state.Claims = &claims;
  state.Program.MachineName = QStringLiteral("WS1");
  const QString file = TempPath(QStringLiteral("rules.csv"));
  QFile rules(file);
  ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
  rules.write(
      "\"SECTION_KEY\",\"SUB_KEY\",\"KEY_TYPE\",\"INT_VAL\",\"DATE_VAL\",\"BOOLEAN_VAL\", \"CHAR_VAL\"\r\n");
  // A header line and 500 rule rows, all in one section.
  for (int i = 1; i <= 500; ++i)
    rules.write(QStringLiteral("\"RULE_VALUES\",\"R%1\",\"1\",\"%1\",\"\",\"0\",\"x\"\r\n").arg(i).toUtf8());
  rules.close();
  const QString ready = TempPath(QStringLiteral("ready"));
  QProcess other;
  other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The worker gets the session path, library, station, claims folder, rules file, a count and the
  // ready-file path. The test takes that file's existence to mean the rows are aside.
  other.start(QStringLiteral(RULES_IMPORT_WORKER), {sim->Config().Path, kMain, QStringLiteral("WS1"),
                                                    claims.Folder(), file, QStringLiteral("20"), ready});
  QDeadlineTimer deadline(60000);
  // Polls in 5 ms steps until the ready file appears, the worker ends, or a minute passes.
  while (!QFile::exists(ready) && !other.waitForFinished(5) && !deadline.hasExpired()) {
  }
  ASSERT_TRUE(QFile::exists(ready)) << "the other copy never wrote its rows aside";
  // SIGKILL ends the worker at once, so the rows it wrote aside and its holder row stay behind.
  ASSERT_EQ(::kill(static_cast<pid_t>(other.processId()), SIGKILL), 0);
  ASSERT_TRUE(other.waitForFinished(30000));
  const QString aside = QStringLiteral(
      "SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
      "WHERE MASTER_KEY LIKE 'AMBRELLIS_IMPORT_%' OR MASTER_KEY = 'AMBRELLIS_ASIDE'");
  // At least 21 rows must be aside, so the rerun has real leftovers to remove.
  ASSERT_GE(Scalar(kMain, aside).toInt(), 21);

  Install(true, BoxAnswer::No);
  EXPECT_TRUE(BuildTable(state));
  // The rerun on the same station removes every one of them.
  EXPECT_EQ(Scalar(kMain, aside), QStringLiteral("0"));
}

// An import stopped by an earlier version left rows aside with no holder row: nothing may remove them,
// and the set-up names them in one line, with their count; rows a holder row names are left to it.
TEST_P(BuildTableTest, NamesOnceTheRowsAnImportLeftAsideWithoutAHolder) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  host::StationClaims claims(TempPath(QStringLiteral("claims")));
  state.Claims = &claims;
  state.Program.MachineName = QStringLiteral("WS1");
  // Inserts one settings row with the given master key, section and text, sub key R and key type
  // 1.
  const auto row = [this](const QString& master, const QString& section, const QString& text) {
    Exec(kMain,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, "
                        "KEY_TYPE) VALUES ('%1', '%2', 'R', '%3', 1)")
             .arg(master, section, text));
  };
  // Two imports of five rows each. Only the second has a holder row, whose section names that
  // import's key and whose text names another station.
  for (int i = 1; i <= 5; ++i) {
    row(QStringLiteral("AMBRELLIS_IMPORT_0123456789AB"), QStringLiteral("RULE_VALUES"), QString::number(i));
    row(QStringLiteral("AMBRELLIS_IMPORT_FEDCBA987654"), QStringLiteral("RULE_VALUES"), QString::number(i));
  }
  row(QStringLiteral("AMBRELLIS_REPLACED_0123456789AC"), QStringLiteral("SETTINGS"), QStringLiteral("x"));
  row(QStringLiteral("AMBRELLIS_ASIDE"), QStringLiteral("FEDCBA987654"), QStringLiteral("WS9"));
  const QString all =
      QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY <> 'AMBRELLIS'");
  const QString before = Scalar(kMain, all);

  ClearLog();
  Install(true, BoxAnswer::No);
  EXPECT_TRUE(BuildTable(state));
  // Exactly one log line names the leftovers: the unheld import with 5 rows, then the replaced row
  // with "1 row" in the singular.
  const QStringList said = LogLines().filter(QStringLiteral("left aside, which nothing removes"));
  ASSERT_EQ(said.size(), 1) << LogText().toStdString();
  EXPECT_TRUE(said.first().contains(
      QStringLiteral(": AMBRELLIS_IMPORT_0123456789AB (5 rows), AMBRELLIS_REPLACED_0123456789AC (1 row).")))
      << said.first().toStdString();
  // The held import is not named; it is left to its holder.
  EXPECT_FALSE(said.first().contains(QStringLiteral("FEDCBA987654")));
  // Nothing is removed: the count of rows with other master keys is unchanged.
  EXPECT_EQ(Scalar(kMain, all), before);
}

// A set-up with one of its own statements failing says it did not complete; one whose addition beside
// the queue (an index, the lock tables' keys) fails completes with a warning. The next one, keeping the
// queue, makes what is missing, and the library ends as a set-up without faults leaves it.
TEST_P(BuildTableTest, ARerunFinishesWhatAFailedStatementLeftOut) {
  Install();
  ASSERT_TRUE(BuildTable(state));
  // The indexes, dictionary rows and table list after a clean build are what each rerun below must
  // end with.
  const QStringList indexes = Indexes();
  std::map<QString, Table> dictionary;
  for (const auto& [table, rows] : ExpectedColumns()) dictionary[table] = DictionaryColumns(table);
  const Table tables = Rows(QStringLiteral("SELECT TABLE_NAME FROM DOCSADM.DOCSTABLE ORDER BY TABLE_NAME"));

  // Set-up statements come first and additions second. The bool paired with each pattern is the
  // result BuildTable is expected to give: false when a set-up statement fails, true when only an
  // addition does.
  const char* const setUps[] = {
      "^INSERT INTO DOCSADM\\.DOCSCOLUMN .*'TREL_AUTOBUILDER'.*'RULE_NAME'",
      "^INSERT INTO DOCSADM\\.DOCSTABLE .*'TREL_PROXY'",
      "^INSERT INTO DOCSADM\\.DOCSCOLUMN .*'NEEDS_FOLDERING'.*'STATUS'",
  };
  const char* const additions[] = {
      "^CREATE INDEX NEEDS_FOLDERING_RETRY_ORDER",
      "^CREATE INDEX NEEDS_FOLDERING_DOCUMENT",
      "^CREATE UNIQUE INDEX TREL_FOLDER_LOCK_KEY",
      "^CREATE UNIQUE INDEX TREL_ORDER_CHECK_KEY",
      "^CREATE INDEX FOLDER_ITEM_TREL04",
      "^CREATE INDEX ACTIVITYLOG_TREL02",
      "^CREATE INDEX ROOT_OBJECT_TREL01",
      "^CREATE INDEX PROFILE_TREL01",
      "^CREATE INDEX PROFILE_TREL02",
      "^CREATE INDEX PROFILE_TREL03",
      "^CREATE INDEX PROFILE_TREL04",
      "^CREATE INDEX NEEDS_FOLDERING_HOLDER",
      "^CREATE INDEX PROFILE_TREL_",
  };
  std::vector<std::pair<const char*, bool>> failing;
  for (const char* pattern : setUps) failing.emplace_back(pattern, false);
  for (const char* pattern : additions) failing.emplace_back(pattern, true);
  for (const auto& [pattern, addition] : failing) {
    SCOPED_TRACE(pattern);
    // Back to a library without the system's tables.
    for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
      RunSQL(state, DropTriggerStatement(trigger, state.Library.DatabaseEngine));
      ReleaseSqlResults(state);
    }
    for (const char* table : {"NEEDS_FOLDERING", "TREL_PROXY", "TREL_AUTOBUILDER", "TREL_SUBSCRIPTION",
                              "TREL_CMPG", "TREL_FOLDER_LOCK", "TREL_ORDER_CHECK"}) {
      Exec(kMain, QStringLiteral("DROP TABLE IF EXISTS DOCSADM.%1").arg(QLatin1String(table)));
      Exec(kMain,
           QStringLiteral("DELETE FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = '%1'").arg(QLatin1String(table)));
      Exec(kMain,
           QStringLiteral("DELETE FROM DOCSADM.DOCSTABLE WHERE TABLE_NAME = '%1'").arg(QLatin1String(table)));
    }
    for (const QString& index :
         {QStringLiteral("ACTIVITYLOG_TREL02"), QStringLiteral("ROOT_OBJECT_TREL01"),
          QStringLiteral("PROFILE_TREL01"), QStringLiteral("PROFILE_TREL02"),
          QStringLiteral("PROFILE_TREL03"), QStringLiteral("PROFILE_TREL04"),
          QStringLiteral("FOLDER_ITEM_TREL03"), QStringLiteral("FOLDER_ITEM_TREL04"), DefaultRuleIndex()})
      Exec(kMain, QStringLiteral("DROP INDEX IF EXISTS DOCSADM.%1").arg(index));
    state.Library.QueueTableExists = state.Library.ProxyTableExists = state.Library.AutobuilderTableExists =
        state.Library.SubscriptionTableExists = state.Library.CmpgTableExists = false;

    Hooks().FailStatement(QString::fromLatin1(pattern), 1234, QStringLiteral("refused"));
    Install();
    ClearLog();
    EXPECT_EQ(BuildTable(state), addition);
    if (addition) {
      // An addition's failure is logged with one of two warning texts; either is accepted.
      EXPECT_TRUE(
          LogText().contains(QStringLiteral("could not be made in library MAINLIB: refused - without it")) ||
          LogText().contains(
              QStringLiteral("could not be created in library MAINLIB: refused - new folders")))
          << LogText().toStdString();
    }
    Hooks().ClearStatementFaults();

    // Keeping the queue, the rerun must make whatever the failed statement left out and end as the
    // clean build ended.
    Install(true, BoxAnswer::No);
    EXPECT_TRUE(BuildTable(state)) << LogText().toStdString();
    EXPECT_EQ(Indexes(), indexes);
    for (const auto& [table, rows] : dictionary)
      EXPECT_EQ(DictionaryColumns(table), rows) << table.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TABLE_NAME FROM DOCSADM.DOCSTABLE ORDER BY TABLE_NAME")), tables);
    // A fresh save must queue exactly one row, which shows the triggers are back and write into
    // the queue.
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    NewDocument(QStringLiteral("Queued"));
    EXPECT_EQ(QueueRows().size(), 1u);
    // Every queued answer has been used, so no box was missed and none was extra.
    EXPECT_TRUE(dialogs.Exhausted());
  }
}

// Four cases: the SQL Server form with vendor codes 1 and 6, and the Oracle form with 2 and 5. The
// first field names each instantiation.
const EngineCase kEngines[] = {{"SqlServer", Engine::SqlServer, 1},
                               {"Sybase", Engine::SqlServer, 6},
                               {"Oracle2", Engine::Oracle, 2},
                               {"Oracle5", Engine::Oracle, 5}};
INSTANTIATE_TEST_SUITE_P(Engines, BuildTableTest, ::testing::ValuesIn(kEngines), EngineCaseName);

}  // namespace
