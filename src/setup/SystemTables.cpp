/*
 * Describes the program's own tables (queue, proxy, autobuilder, subscription and CMPG) and turns
 * those descriptions into SQL text: drop, create, grant and index statements, and the DOCSTABLE
 * and DOCSCOLUMN rows that register each table. Tables() builds the definitions once, and
 * TableDefinition looks one up by kind. The statement builders take a definition together with an
 * engine code, or a form flag chosen by UsesOracleForm or UsesPlainDrop. The file also lists the
 * indexes the program adds to platform tables and the names and statements of the queue's extra
 * indexes, all written against the [OWNER] placeholder.
 */
#include "setup/SystemTables.h"

#include <QStringList>

#include "common/TextSemantics.h"
#include "common/library/DataDictionary.h"
#include "common/sql/SqlLiterals.h"
#include "platform/dm/DmSqlObject.h"
#include "setup/QueueTable.h"
#include "setup/QueueTableUpgrade.h"

namespace amb {

namespace {

const QChar kTrademark(0x2122);  // character 153 of the Windows ANSI code page

// Collects the names in column order; MakeTable uses them as the default dictionary order.
std::vector<QString> NamesOf(const std::vector<SystemColumn>& columns) {
  std::vector<QString> names;
  for (const auto& c : columns) names.push_back(c.Name);
  return names;
}

SystemTable MakeTable(TableKind kind, const QString& name, std::vector<SystemColumn> columns,
                      const QString& index, bool unique) {
  // The braces fill, in SystemTable's member order, the kind, the name, the columns, an empty
  // dictionary order, the index columns and the uniqueness flag.
  SystemTable t{kind, name, std::move(columns), {}, index, unique};
  t.DictionaryOrder = NamesOf(t.Columns);
  return t;
}

const std::vector<SystemTable>& Tables() {
  // The lambda builds the list once, on first call. The queue table is pushed first, which
  // TableDefinition's fallback relies on.
  static const std::vector<SystemTable> tables = [] {
    std::vector<SystemTable> all;
    SystemTable queue = MakeTable(TableKind::Queue, kQueueTable, QueueTableColumns(),
                                  QStringLiteral("(SID, STATUS, LOCKED_BY)"), false);
    // Only the queue table's dictionary order differs from its column order.
    queue.DictionaryOrder = QueueDictionaryOrder();
    all.push_back(queue);
    all.push_back(MakeTable(
        TableKind::Proxy, QStringLiteral("TREL_PROXY"),
        {{"PROXY_SOURCE", "(PROXY_SOURCE Number NULL, ", "(PROXY_SOURCE INT NULL , ", "Proxy_Source", 4, 0},
         {"PROXY_TARGET", "PROXY_TARGET Number NULL, ", "PROXY_TARGET INT NULL , ", "Proxy_Target", 4, 0},
         {"PROXY_TYPE", "PROXY_TYPE Number NULL, ", "PROXY_TYPE INT NULL , ", "Proxy_Type", 4, 0},
         {"ACCESSRIGHTS", "ACCESSRIGHTS Number NULL) ", "ACCESSRIGHTS INT NULL) ", "AccessRights", 4, 0}},
        QStringLiteral("(PROXY_SOURCE, PROXY_TARGET)"), false));
    all.push_back(MakeTable(TableKind::Autobuilder, QStringLiteral("TREL_AUTOBUILDER"),
                            {{"SID", "(SID Number NULL, ", "(SID Int NULL , ", "Document Number", 4, 0},
                             {"RULE_NAME", "RULE_NAME Varchar2(256) NULL, ", "RULE_NAME Varchar(256) NULL , ",
                              "Rule Name", 0, 256},
                             {"TABLE_NAME", "TABLE_NAME Varchar2(64) NULL, ",
                              "TABLE_NAME Varchar(64) NULL , ", "Table Name", 0, 64},
                             {"LOCKED_BY", "LOCKED_BY Varchar2(32) NULL, ", "LOCKED_BY Varchar(32) NULL , ",
                              "Update User", 0, 32},
                             {"STATUS", "STATUS Number NULL) ", "STATUS Int NULL) ", "Update Status", 4, 0}},
                            QStringLiteral("(RULE_NAME, SID, TABLE_NAME)"), true));
    all.push_back(MakeTable(TableKind::Subscription, QStringLiteral("TREL_SUBSCRIPTION"),
                            {{"PERSONORGROUP", "(PERSONORGROUP Number NULL, ", "(PERSONORGROUP Int NULL , ",
                              "PersonOrGroup", 4, 0},
                             {"THING", "THING Number NULL, ", "THING Int NULL , ", "Item", 4, 0},
                             {"LIBRARY", "LIBRARY Number NULL, ", "LIBRARY Int NULL , ", "Library", 4, 0},
                             {"WORKSPACE_NAME", "WORKSPACE_NAME Varchar2(256) NULL, ",
                              "WORKSPACE_NAME Varchar(256) NULL , ", "Workspace", 0, 256},
                             {"STATUS", "STATUS Number NULL) ", "STATUS Int NULL) ", "Status", 4, 0}},
                            QStringLiteral("(PERSONORGROUP, THING, LIBRARY)"), true));
    all.push_back(MakeTable(
        TableKind::Cmpg, QStringLiteral("TREL_CMPG"),
        {{"USER_ID", "(USER_ID Number NULL, ", "(USER_ID Int NULL , ", "User ID", 4, 0, "PEOPLE"},
         {"GROUP_ID", "GROUP_ID Number NULL, ", "GROUP_ID Int NULL , ", "Group ID", 4, 0, "GROUPS"},
         {"CLIENT_ID", "CLIENT_ID Number NULL, ", "CLIENT_ID Int NULL , ", "Client ID", 4, 0, "CLIENT"},
         {"MATTER_ID", "MATTER_ID Number NULL) ", "MATTER_ID Int NULL) ", "Matter_ID", 4, 0, "MATTER"}},
        QStringLiteral("(CLIENT_ID, MATTER_ID, GROUP_ID, USER_ID)"), true));
    return all;
  }();
  return tables;
}

}  // namespace

const SystemTable& TableDefinition(TableKind kind) {
  for (const auto& t : Tables())
    if (t.Kind == kind) return t;
  // A kind with no entry gets the first table, which is the queue's definition.
  return Tables().front();
}

OwnTableShape SystemTableShape(TableKind kind) {
  const SystemTable& table = TableDefinition(kind);
  OwnTableShape shape{table.Name, {}, {}};
  // Names are upper-cased so they can be compared with catalogue names.
  for (const SystemColumn& column : table.Columns) shape.Columns << column.Name.toUpper();
  // Only the queue gets later columns, the ones a table made by an earlier version may lack.
  if (kind == TableKind::Queue) shape.LaterColumns = LaterQueueColumns();
  return shape;
}

bool UsesOracleForm(TableKind kind, int engine) {
  // The proxy table takes the first form only for kVendorOracleAlt; every other kind takes it for
  // any engine IsOracleVendor accepts.
  if (kind == TableKind::Proxy) return engine == dm::kVendorOracleAlt;
  return dm::IsOracleVendor(engine);
}

// Oracle engines and Sybase get the bare drop; every other engine gets the guarded form in
// DropTableStatement.
bool UsesPlainDrop(int engine) {
  return dm::IsOracleVendor(engine) || engine == dm::kVendorSybase;
}

QString DropTableStatement(const QString& table, int engine, const QString& owner) {
  const QString drop = QStringLiteral("drop table [OWNER].") + table;
  if (UsesPlainDrop(engine)) return drop;
  // Other engines get a guarded drop: it runs only when sysobjects holds an object with the id of
  // owner.table that passes the sysstat test. Each part goes on its own line, joined by CRLFs.
  return QStringLiteral("if exists ") + kCrLf + QStringLiteral("(select * from sysobjects ") + kCrLf +
         QStringLiteral("where id = object_id('%1.%2') ").arg(FixSQLText(owner), table) + kCrLf +
         QStringLiteral("and sysstat & 0xf = 3) ") + kCrLf + drop;
}

QString CreateTableStatement(const SystemTable& table, bool oracleForm) {
  const QString head = QStringLiteral("CREATE TABLE [OWNER].%1 ").arg(table.Name);
  // The first form joins the pieces on one line, as in "CREATE TABLE [OWNER].TREL_PROXY
  // (PROXY_SOURCE Number NULL, PROXY_TARGET Number NULL, ...". The other form puts each piece on
  // its own line after a CRLF.
  if (oracleForm) {
    QString text = head;
    for (const auto& c : table.Columns) text += c.OraclePiece;
    return text;
  }
  QString text = head + kCrLf;
  for (const auto& c : table.Columns) text += c.SecondPiece + kCrLf;
  return text;
}

QStringList GrantStatements(const QString& table) {
  QStringList grants;
  // One grant per grantee, so the list always holds two statements.
  for (const char* grantee : {"DOCS_USERS", "DOCSUSER"})
    grants << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON [OWNER].%1 TO %2")
                  .arg(table, QLatin1String(grantee));
  return grants;
}

QString TableIndexStatement(const SystemTable& table) {
  // TREL_CMPG, for example, gives "CREATE UNIQUE INDEX TREL_CMPG_INDEX ON [OWNER].TREL_CMPG
  // (CLIENT_ID, MATTER_ID, GROUP_ID, USER_ID)".
  return QStringLiteral("CREATE %1INDEX %2_INDEX ON [OWNER].%2 %3")
      .arg(table.UniqueIndex ? QStringLiteral("UNIQUE ") : QString(), table.Name, table.IndexColumns);
}

// The caller names the third column of the second index.
QStringList FolderItemIndexStatements(const QString& nextColumn) {
  return {
      QStringLiteral(
          "CREATE /* UNIQUE */ INDEX FOLDER_ITEM_TREL01 ON [OWNER].FOLDER_ITEM  (DOCNUMBER, LIBRARY, PARENT, "
          "PARENT_LIBRARY)"),
      QStringLiteral("CREATE INDEX FOLDER_ITEM_TREL02 ON [OWNER].FOLDER_ITEM  (PARENT, PARENT_LIBRARY, %1, "
                     "LIBRARY)")
          .arg(nextColumn)};
}

QString FolderItemNameIndexStatement() {
  return QStringLiteral(
      "CREATE INDEX FOLDER_ITEM_TREL03 ON [OWNER].FOLDER_ITEM (PARENT, PARENT_LIBRARY, DISPLAYNAME)");
}

// Each queue index has a name function beside its statement, so the name can be used alone and the
// statement is built from the same text.
QString QueueLockOrderIndexName() {
  return QStringLiteral("NEEDS_FOLDERING_LOCK_ORDER");
}

QString QueueLockOrderIndexStatement() {
  return QStringLiteral("CREATE INDEX %1 ON [OWNER].NEEDS_FOLDERING (TABLE_NAME, RETRY_COUNT, SID)")
      .arg(QueueLockOrderIndexName());
}

QString QueueRetryOrderIndexName() {
  return QStringLiteral("NEEDS_FOLDERING_RETRY_ORDER");
}

// These are the same columns as the lock-order index, with RETRY_COUNT leading in place of
// TABLE_NAME.
QString QueueRetryOrderIndexStatement() {
  return QStringLiteral("CREATE INDEX %1 ON [OWNER].NEEDS_FOLDERING (RETRY_COUNT, TABLE_NAME, SID)")
      .arg(QueueRetryOrderIndexName());
}

QString QueueDocumentIndexName() {
  return QStringLiteral("NEEDS_FOLDERING_DOCUMENT");
}

QString QueueDocumentIndexStatement() {
  return QStringLiteral("CREATE INDEX %1 ON [OWNER].NEEDS_FOLDERING (SID, TABLE_NAME)")
      .arg(QueueDocumentIndexName());
}

QString QueueHolderIndexName() {
  return QStringLiteral("NEEDS_FOLDERING_HOLDER");
}

QString QueueHolderIndexStatement() {
  return QStringLiteral("CREATE INDEX %1 ON [OWNER].NEEDS_FOLDERING (LOCKED_BY, TABLE_NAME, SID)")
      .arg(QueueHolderIndexName());
}

// Each entry gives the platform table, the index name and the statement that creates it, with the
// name built into the statement from the same string.
std::vector<PlatformIndex> PlatformIndexes(int engine) {
  const QString creations = QStringLiteral("ACTIVITYLOG_TREL02");
  const QString marks = QStringLiteral("FOLDER_ITEM_TREL04");
  const QString roots = QStringLiteral("ROOT_OBJECT_TREL01");
  const QString profiles = QStringLiteral("PROFILE_TREL01");
  const QString types = QStringLiteral("PROFILE_TREL02");
  const QString authors = QStringLiteral("PROFILE_TREL03");
  const QString matters = QStringLiteral("PROFILE_TREL04");
  const bool oracle = dm::IsOracleVendor(engine);
  // On Oracle engines the two name indexes are built on UPPER(...) expressions; on other engines
  // they use the plain columns.
  const QString rootName = oracle ? QStringLiteral("UPPER(DISPLAYNAME)") : QStringLiteral("DISPLAYNAME");
  const QString profileName = oracle ? QStringLiteral("UPPER(DOCNAME)") : QStringLiteral("DOCNAME");
  return {
      {QStringLiteral("FOLDER_ITEM"), marks,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].FOLDER_ITEM (HAS_PROPS, DOCNUMBER)").arg(marks)},
      {QStringLiteral("ACTIVITYLOG"), creations,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].ACTIVITYLOG (ACTIVITY_TYPE, TYPIST, DOCNUMBER)")
           .arg(creations)},
      {QStringLiteral("ROOT_OBJECT"), roots,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].ROOT_OBJECT (%2)").arg(roots, rootName)},
      {QStringLiteral("PROFILE"), profiles,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].PROFILE (%2)").arg(profiles, profileName)},
      {QStringLiteral("PROFILE"), types,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].PROFILE (DOCUMENTTYPE)").arg(types)},
      {QStringLiteral("PROFILE"), authors,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].PROFILE (AUTHOR)").arg(authors)},
      // Made after the others: an engine that has no figures to tell two indexes apart takes the
      // last one made, and of a rule's columns the matter is the one that holds the fewest documents.
      {QStringLiteral("PROFILE"), matters,
       QStringLiteral("CREATE INDEX %1 ON [OWNER].PROFILE (MATTER)").arg(matters)},
  };
}

std::vector<PlatformIndex> RetiredPlatformIndexes() {
  // As the earlier set-ups made it, by which it is told from another's of its name.
  return {{QStringLiteral("ACTIVITYLOG"), QStringLiteral("ACTIVITYLOG_TREL01"),
           QStringLiteral("CREATE INDEX ACTIVITYLOG_TREL01 ON [OWNER].ACTIVITYLOG (DOCNUMBER, ACTIVITY_TYPE)")}};
}

// The text is the title, " created " and today's date as MM-dd-yyyy, cut to 60 characters; a
// 55-character title gives 55 + 9 + 10 = 74 characters before the cut.
QString TableDescription(TableKind kind, const QString& appTitle, const QDate& today) {
  QString d = appTitle + QStringLiteral(" created ") + today.toString(QStringLiteral("MM-dd-yyyy"));
  if (kind != TableKind::Queue) return d.left(60);
  // Only the queue's description loses its trademark characters, with a trim after each removal;
  // the other tables keep them.
  while (d.contains(kTrademark)) {
    d.remove(d.indexOf(kTrademark), 1);
    d = Trim(d);
  }
  // The text is trimmed again after the cut, so a cut that ends on a space leaves no trailing
  // space.
  return Trim(d.left(60));
}

QString DeleteTableRowStatement(const QString& table) {
  return QStringLiteral("DELETE FROM [OWNER].DOCSTABLE WHERE TABLE_NAME = '%1'").arg(table);
}

// The key goes in through FormatWhole; the row writes 'Y' for USER_MODIFIABLE and 'N' for
// VALIDATION_TABLE and IMPORT_INTO.
QString InsertTableRowStatement(const QString& table, int key, const QString& description) {
  return QStringLiteral(
             "INSERT INTO [OWNER].DOCSTABLE (SYSTEM_ID, TABLE_NAME, TBL_DESCRIPTION, USER_MODIFIABLE, VALIDATION_TABLE, IMPORT_INTO) "
             "VALUES(%1, '%2', '%3', 'Y', 'N', 'N')")
      .arg(FormatWhole(key), table, description);
}

// Removes every DOCSCOLUMN row of the table, so that its rows can be written anew without
// duplicates.
QString DeleteColumnRowsStatement(const QString& table) {
  return QStringLiteral("DELETE FROM [OWNER].DOCSCOLUMN WHERE TBNAME = '%1'").arg(table);
}

QString InsertColumnRowStatement(const SystemTable& table, const SystemColumn& column, int key,
                                 const QString& owner) {
  // CMPG rows are written out in full here: each points to its ForeignTable's SYSTEM_ID, the owner
  // goes to CREATOR, and CMSTYPE 4 and COL_LENGTH 0 are fixed rather than taken from the column.
  if (table.Kind == TableKind::Cmpg)
    return QStringLiteral(
               "INSERT INTO [OWNER].DOCSCOLUMN (SYSTEM_ID, TBNAME, CREATOR, PROTECTED, VISIBLEINLIST, USER_MODIFIABLE, USER_ADDED, REQUIRED, ALLUPPER, ALLOWNULLS, OBJECTTYPE, KEYGROUP, COLNAME, PROMPT, CMSTYPE, COL_LENGTH, FTBNAME, FCOLNAME, CMSKEY) "
               "VALUES (%1, 'TREL_CMPG', '%5', 'N', 'Y', 'Y', 'Y', 'N', 'N', 'Y', 'EDIT', 'N', '%2', '%3', 4, 0, '%4', 'SYSTEM_ID', 'F')")
        .arg(FormatWhole(key), column.Name, column.Prompt, column.ForeignTable, FixSQLText(owner));
  // Every other table's row comes from the shared DOCSCOLUMN builder, using the column's own type
  // and length.
  return InsertDocsColumnStatement({table.Name, column.Name, column.Prompt, column.CmsType, column.Length},
                                   key, owner);
}

// Puts one of two header lines, chosen by secondFormCreate, and a CRLF in front of the statement.
QString StatementCopy(const QString& statement, bool secondFormCreate) {
  return (secondFormCreate ? QStringLiteral("/* SQL Text: /*") : QStringLiteral("/* SQL Text: */")) + kCrLf +
         statement;
}

}  // namespace amb
