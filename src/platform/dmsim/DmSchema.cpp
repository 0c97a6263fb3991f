// The DM schema of a simulated library, its seed rows and the making of a new library file.
#include "platform/dmsim/DmSchema.h"

#include <QDate>
#include <QStringList>
#include <vector>

#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SqlFunctions.h"

namespace amb::dmsim {

namespace {

// Column kinds: I number, T text of a length, D date and time, L long text.
struct ColumnSpec {
  // The column name, used both in CREATE TABLE and as COLNAME in DOCSCOLUMN.
  const char* Name;
  // One of 'I', 'T', 'D', 'L'; ColumnType treats any other letter as text, while TextColumnWidth
  // and COL_LENGTH count only 'T'.
  char Kind;
  // Used for text columns, where it sets VARCHAR(n), the length CHECK and DOCSCOLUMN.COL_LENGTH.
  int Length = 0;
  // Also written as FTBNAME, with FCOLNAME SYSTEM_ID, and makes the column an 'F' key in the
  // dictionary unless an earlier key rule applies.
  const char* Foreign = nullptr;  // the table a key column points into
};

// The positional initialisers in Tables() fill Name, Columns, Dictionary, Validation and
// CodeColumn in that order, so {..., true, true, "USER_ID"} marks a dictionary validation table
// coded by USER_ID.
struct TableSpec {
  const char* Name;
  std::vector<ColumnSpec> Columns;
  bool Dictionary = false;  // described in DOCSTABLE/DOCSCOLUMN
  bool Validation = false;  // a validation (lookup) table
  // The column holding a lookup row's code: it gets key 'C' in DOCSCOLUMN and an index of its own;
  // null for tables without one.
  const char* CodeColumn = nullptr;
};

// Longer than a screen: a table of the library's tables and their columns.
const std::vector<TableSpec>& Tables() {
  // Built once on first call. The order matters: tables are created in it, and SeedDictionary
  // hands out DOCSTABLE and DOCSCOLUMN ids in it, PROFILE first.
  static const std::vector<TableSpec> tables = {
      {"PROFILE",
       {{"SYSTEM_ID", 'I'},
        {"DOCNUMBER", 'I'},
        {"DOCNAME", 'T', 240},
        {"AUTHOR", 'I', 0, "PEOPLE"},
        {"TYPIST", 'I', 0, "PEOPLE"},
        {"LAST_EDITED_BY", 'I', 0, "PEOPLE"},
        {"APPLICATION", 'I', 0, "APPS"},
        {"DOCUMENTTYPE", 'I', 0, "DOCUMENTTYPES"},
        {"MATTER", 'I', 0, "MATTER"},
        {"FORM", 'I', 0, "FORMS"},
        {"STATUS", 'I'},
        {"ITEM_TYPE", 'T', 1},
        {"STORAGETYPE", 'T', 1},
        {"CREATION_DATE", 'D'},
        {"LAST_EDIT_DATE", 'D'},
        {"LAST_ACCESS_DATE", 'D'},
        {"LAST_PRF_EDIT_DATE", 'D'},
        {"FULLTEXT_DATE", 'D'},
        {"PD_OBJ_TYPE", 'I'},
        {"DEFAULT_RIGHTS", 'I'},
        {"SECURITY_LINK", 'I'},
        {"SEC_REASON_LINK", 'I'},
        {"IS_SHARED", 'T', 1},
        {"FULLTEXT", 'T', 1},
        {"PATH", 'T', 255},
        {"RETENTION", 'I'},
        {"EMAIL_SENT", 'D'},
        {"EMAIL_RECEIVED", 'D'},
        {"ABSTRACT", 'T', 2000},
        {"FMD_LANG", 'T', 32},
        {"PD_ADDRESSEE", 'T', 64},
        {"CUSTOM1", 'T', 64},
        {"CUSTOM2", 'T', 64},
        {"EXCLUDE_FILING", 'T', 1}},
       true},
      {"FOLDER",
       {{"SYSTEM_ID", 'I'}, {"DOCNUMBER", 'I'}, {"PATH", 'T', 255}, {"DESCRIPTION", 'T', 255}},
       true},
      {"FOLDER_ITEM",
       {{"SYSTEM_ID", 'I'},
        {"PARENT", 'I'},
        {"PARENT_LIBRARY", 'I'},
        {"PARENT_VERSION", 'I'},
        {"DOCNUMBER", 'I'},
        {"LIBRARY", 'I'},
        {"DISPLAYNAME", 'T', 128},
        {"NODE_TYPE", 'T', 1},
        {"NEXT", 'I'},
        {"ISFIRST", 'T', 1},
        {"HAS_PROPS", 'T', 1},
        {"REMOTE_SYSTEM_ID", 'I'},
        {"VERSION_TYPE", 'T', 1},
        {"STATUS", 'I'},
        {"FOLDERREMLIB_RO", 'I'},
        {"FOLDERDOCNO_RO", 'I'}}},
      {"ROOT_OBJECT",
       {{"SYSTEM_ID", 'I'},
        {"DOCNUMBER", 'I'},
        {"DISPLAYNAME", 'T', 128},
        {"NODE_TYPE", 'T', 1},
        {"LIBRARY", 'I'}}},
      {"SECURITY", {{"PERSONORGROUP", 'I'}, {"ACCESSRIGHTS", 'I'}, {"THING", 'I'}}},
      {"PEOPLE",
       {{"SYSTEM_ID", 'I'},
        {"USER_ID", 'T', 64},
        {"FULL_NAME", 'T', 64},
        {"PRIMARY_GROUP", 'I', 0, "GROUPS"},
        {"PRIMARY_LIB", 'I', 0, "REMOTE_LIBRARIES"},
        {"EMAIL_ADDRESS", 'T', 128},
        {"SEARCH_FORM_ID", 'I', 0, "FORMS"},
        {"LAST_LOGIN_DATE", 'D'},
        {"LAST_LOGIN_TIME", 'T', 16},
        {"LAST_UPDATE", 'D'},
        {"DISABLED", 'T', 1},
        {"ALLOW_LOGIN", 'T', 1}},
       true,
       true,
       "USER_ID"},
      {"GROUPS",
       {{"SYSTEM_ID", 'I'},
        {"GROUP_ID", 'T', 64},
        {"GROUP_NAME", 'T', 64},
        {"UNIV_ACCESS", 'I'},
        {"DISABLED", 'T', 1},
        {"LAST_UPDATE", 'D'}},
       true,
       true,
       "GROUP_ID"},
      {"PEOPLEGROUPS", {{"PEOPLE_SYSTEM_ID", 'I'}, {"GROUPS_SYSTEM_ID", 'I'}, {"LAST_UPDATE", 'D'}}},
      {"APPS",
       {{"SYSTEM_ID", 'I'},
        {"APPLICATION", 'T', 32},
        {"DESCRIPTION", 'T', 64},
        {"DEFAULT_EXTENSION", 'T', 8}},
       true,
       true,
       "APPLICATION"},
      {"FORMS",
       {{"SYSTEM_ID", 'I'},
        {"FORM_NAME", 'T', 32},
        {"FORM_TITLE", 'T', 64},
        {"FORM_TYPE", 'T', 1},
        {"FORM_DEFINITION", 'L'}},
       true,
       true,
       "FORM_NAME"},
      {"SEARCH_FORM", {{"FORM_ID", 'I'}, {"GROUP_ID", 'I'}}},
      {"REMOTE_LIBRARIES",
       {{"SYSTEM_ID", 'I'},
        {"LIBRARY_NAME", 'T', 64},
        {"DATABASE_NAME", 'T', 64},
        {"DATABASE_ENGINE", 'I'},
        {"SERVER_LOCATION", 'T', 64},
        {"DATABASE_OWNER", 'T', 32}}},
      {"DOCSTABLE",
       {{"SYSTEM_ID", 'I'},
        {"TABLE_NAME", 'T', 32},
        {"TBL_DESCRIPTION", 'T', 60},
        {"USER_MODIFIABLE", 'T', 1},
        {"VALIDATION_TABLE", 'T', 1},
        {"IMPORT_INTO", 'T', 1}}},
      {"DOCSCOLUMN", {{"SYSTEM_ID", 'I'},     {"TBNAME", 'T', 32},       {"COLNAME", 'T', 32},
                      {"FTBNAME", 'T', 32},   {"FCOLNAME", 'T', 32},     {"CREATOR", 'T', 32},
                      {"PROTECTED", 'T', 1},  {"VISIBLEINLIST", 'T', 1}, {"USER_MODIFIABLE", 'T', 1},
                      {"USER_ADDED", 'T', 1}, {"REQUIRED", 'T', 1},      {"ALLUPPER", 'T', 1},
                      {"ALLOWNULLS", 'T', 1}, {"OBJECTTYPE", 'T', 16},   {"CMSKEY", 'T', 1},
                      {"KEYGROUP", 'T', 8},   {"PROMPT", 'T', 64},       {"CMSTYPE", 'I'},
                      {"COL_LENGTH", 'I'},    {"MULTI_VALUE", 'T', 1}}},
      {"REGISTRY",
       {{"SYSTEM_ID", 'I'},
        {"TYPE", 'T', 32},
        {"ENTITYSCOPE", 'T', 32},
        {"ENTITYID", 'I'},
        {"NAME", 'T', 64},
        {"DATA", 'L'},
        {"DATATYPE", 'T', 16}}},
      {"QUICKSEARCH",
       {{"SYSTEM_ID", 'I'},
        {"DESCRIPTION", 'T', 255},
        {"CRITERIA", 'T', 2000},
        {"ICONIZED", 'T', 1},
        {"FORM_ID", 'I'},
        {"LIBRARY_LIST", 'T', 255}}},
      {"ACTIVITYLOG",
       {{"DOCNUMBER", 'I'},
        {"TYPIST", 'I'},
        {"ACTIVITY_TYPE", 'I'},
        {"START_DATE", 'D'},
        {"REF_DOCUMENT", 'I'},
        {"REF_LIBRARY", 'I'},
        {"ACTIVITY_DESC", 'T', 255}}},
      {"KEYWORDIX", {{"KEYWORD_FK", 'I'}, {"KEYWORD_ROLE", 'T', 8}, {"PROFILE_FK", 'I'}}},
      {"DOCUMENTTYPES",
       {{"SYSTEM_ID", 'I'},
        {"TYPE_ID", 'T', 16},
        {"DESCRIPTION", 'T', 64},
        {"PC_LINK", 'I', 0, "PRACTICECODE"}},
       true,
       true,
       "TYPE_ID"},
      {"PRACTICECODE",
       {{"SYSTEM_ID", 'I'}, {"PRACTICECODE_ID", 'T', 16}, {"PRACTICECODE_DESC", 'T', 64}},
       true,
       true,
       "PRACTICECODE_ID"},
      {"MATTER",
       {{"SYSTEM_ID", 'I'},
        {"MATTER_ID", 'T', 32},
        {"MATTER_NAME", 'T', 64},
        {"CLIENT_ID", 'I', 0, "CLIENT"},
        {"PC_LINK", 'I', 0, "PRACTICECODE"},
        {"LANGUAGE", 'T', 16}},
       true,
       true,
       "MATTER_ID"},
      {"CLIENT",
       {{"SYSTEM_ID", 'I'}, {"CLIENT_ID", 'T', 32}, {"CLIENT_NAME", 'T', 64}},
       true,
       true,
       "CLIENT_ID"},
      {"VERSIONS",
       {{"DOCNUMBER", 'I'},
        {"VERSION_ID", 'I'},
        {"VERSION", 'I'},
        {"VERSION_LABEL", 'T', 16},
        {"TYPIST", 'I'},
        {"CREATION_DATE", 'D'}}},
      {"COMPONENTS", {{"DOCNUMBER", 'I'}, {"VERSION_ID", 'I'}, {"PATH", 'T', 255}, {"FILE_SIZE", 'I'}}},
      {"RELATED", {{"ITEM1", 'I'}, {"ITEM2", 'I'}, {"REMOTE_LIBRARY", 'I'}}},
      {"SEC_REASON", {{"SYSTEM_ID", 'I'}, {"CODE", 'I'}, {"DESCRIPTION", 'T', 64}}},
  };
  return tables;
}

QString ColumnType(const ColumnSpec& c, Engine engine) {
  // Numbers, dates and long text map to each engine's own type; any other kind falls to the text
  // branch.
  const bool oracle = engine == Engine::Oracle;
  switch (c.Kind) {
    case 'I':
      return oracle ? QStringLiteral("NUMBER") : QStringLiteral("INT");
    case 'D':
      return oracle ? QStringLiteral("DATE") : QStringLiteral("DATETIME");
    case 'L':
      // Only SQL Server text gets the DMCI collation; Oracle text columns are declared without
      // one.
      return oracle ? QStringLiteral("CLOB") : QStringLiteral("TEXT COLLATE DMCI");
    default: {
      const QString type =
          (oracle ? QStringLiteral("VARCHAR2(%1)") : QStringLiteral("VARCHAR(%1) COLLATE DMCI"))
              .arg(c.Length);
      // SQLite does not enforce a declared VARCHAR length, so each text column gets a named CHECK
      // that measures the value with the engine's length function; DOCNAME (240) on SQL Server
      // becomes VARCHAR(240) COLLATE DMCI CONSTRAINT dmsim_len_DOCNAME CHECK (f(DOCNAME) <= 240),
      // where f is ColumnLengthFunction(engine).
      return type + QStringLiteral(" CONSTRAINT dmsim_len_%1 CHECK (%2(%1) <= %3)")
                        .arg(QLatin1String(c.Name), QLatin1String(ColumnLengthFunction(engine)),
                             QString::number(c.Length));
    }
  }
}

QString CreateTableSql(const TableSpec& t, const QString& owner, Engine engine) {
  QStringList columns;
  bool hasId = false;
  for (const auto& c : t.Columns) {
    // Every column allows NULL, so seed rows may leave any column out.
    columns << QStringLiteral("%1 %2 NULL").arg(QLatin1String(c.Name), ColumnType(c, engine));
    if (QLatin1String(c.Name) == QLatin1String("SYSTEM_ID")) hasId = true;
  }
  // Only tables with a SYSTEM_ID column get a primary key; SECURITY, PEOPLEGROUPS and the others
  // without one have none.
  if (hasId) columns << QStringLiteral("PRIMARY KEY (SYSTEM_ID)");
  // The owner is double-quoted ahead of the table name, as in CREATE TABLE "DOCSADM".PROFILE
  // (...).
  return QStringLiteral("CREATE TABLE \"%1\".%2 (%3)")
      .arg(owner, QLatin1String(t.Name), columns.join(QStringLiteral(", ")));
}

QString Prompt(const QString& column) {
  QStringList words;
  // Each underscore-separated word keeps its first character and lowercases the rest, with empty
  // pieces dropped: LAST_EDIT_DATE gives Last Edit Date, and TBL_DESCRIPTION gives Tbl
  // Description.
  for (const QString& w : column.split(u'_', Qt::SkipEmptyParts)) words << w.left(1) + w.mid(1).toLower();
  return words.join(u' ');
}

// Runs the seeding statements against one database and remembers the first failure. After it,
// every Exec and Insert does nothing and returns false, so callers can run a whole sequence and
// test Failed() once.
class Seeder {
 public:
  Seeder(LibraryDatabase& db, QString* error) : db_(db), error_(error) {}

  // Oracle keeps an empty text as NULL.
  QVariant Value(const QVariant& v) const {
    // Only string values are changed; a null QVariant passes through as it is, and on SQL Server
    // empty text is kept as empty text.
    if (db_.DbEngine() == Engine::Oracle && v.typeId() == QMetaType::QString && v.toString().isEmpty())
      return QVariant();
    return v;
  }

  bool Exec(const QString& sql, const std::vector<QVariant>& binds = {}) {
    if (failed_) return false;
    const RawResult r = db_.Run(sql, binds);
    if (!r.Ok) {
      failed_ = true;
      // The message names the failing SQL; with a null error_ only failed_ records the failure.
      if (error_) *error_ = r.Message + QStringLiteral(" in: ") + sql;
    }
    return r.Ok;
  }

  bool Insert(const QString& table, const QStringList& columns, const std::vector<QVariant>& values) {
    QStringList marks;
    // Placeholders are numbered ?1..?n by column count, so values must hold one entry per column,
    // in the same order.
    for (int i = 1; i <= columns.size(); ++i) marks << QStringLiteral("?%1").arg(i);
    std::vector<QVariant> stored;
    // Each value goes through Value, so on Oracle empty texts are bound as NULL.
    for (const auto& v : values) stored.push_back(Value(v));
    return Exec(
        QStringLiteral("INSERT INTO \"%1\".%2 (%3) VALUES (%4)")
            .arg(db_.Owner(), table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        stored);
  }

  bool Failed() const { return failed_; }

 private:
  // The referenced database must outlive the Seeder; in CreateLibraryFile s is declared after db
  // and so is destroyed first.
  LibraryDatabase& db_;
  QString* error_;
  bool failed_ = false;
};

void SeedDictionary(Seeder& s, const QString& owner) {
  // Ids run on across all dictionary tables in Tables() order: PROFILE, the first, gets table id
  // 400 and its columns start at 500, and each later table continues where the previous one
  // stopped.
  int tableId = 400;
  int columnId = 500;
  for (const auto& t : Tables()) {
    if (!t.Dictionary) continue;
    // One DOCSTABLE row per dictionary table, with its description from Prompt, VALIDATION_TABLE
    // from the spec, and USER_MODIFIABLE and IMPORT_INTO always N.
    s.Insert(QStringLiteral("DOCSTABLE"),
             {QStringLiteral("SYSTEM_ID"), QStringLiteral("TABLE_NAME"), QStringLiteral("TBL_DESCRIPTION"),
              QStringLiteral("USER_MODIFIABLE"), QStringLiteral("VALIDATION_TABLE"),
              QStringLiteral("IMPORT_INTO")},
             {tableId++, QLatin1String(t.Name), Prompt(QLatin1String(t.Name)), QStringLiteral("N"),
              t.Validation ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N")});
    for (const auto& c : t.Columns) {
      const QString name = QLatin1String(c.Name);
      // Key letter, where the first matching rule wins: P for SYSTEM_ID of a validation table and
      // for PROFILE.DOCNUMBER, C for the code column, F for a foreign key, N otherwise. MATTER
      // thus gives SYSTEM_ID P, MATTER_ID C, and CLIENT_ID and PC_LINK F; PROFILE's SYSTEM_ID is N
      // because PROFILE is no validation table.
      QString key = QStringLiteral("N");
      if (t.Validation && name == QLatin1String("SYSTEM_ID"))
        key = QStringLiteral("P");
      else if (QLatin1String(t.Name) == QLatin1String("PROFILE") && name == QLatin1String("DOCNUMBER"))
        key = QStringLiteral("P");
      else if (t.CodeColumn && name == QLatin1String(t.CodeColumn))
        key = QStringLiteral("C");
      else if (c.Foreign)
        key = QStringLiteral("F");
      // CMSTYPE is 4 for numbers, 8 for dates, and 0 for text and long text.
      const int cmsType = c.Kind == 'I' ? 4 : (c.Kind == 'D' ? 8 : 0);
      const QString objectType =
          name == QLatin1String("EXCLUDE_FILING") ? QStringLiteral("CHECKBOX") : QStringLiteral("EDIT");
      // Most flags follow from the key: PROTECTED Y unless N, USER_MODIFIABLE Y only for N,
      // REQUIRED Y for P and C, ALLUPPER Y for C alone. COL_LENGTH is the length for text, else 0.
      // PEOPLE.PRIMARY_GROUP (F) gets PROTECTED Y, USER_MODIFIABLE N, REQUIRED N, FTBNAME GROUPS,
      // FCOLNAME SYSTEM_ID and CMSTYPE 4. Empty texts such as KEYGROUP become NULL on Oracle
      // through Seeder::Value.
      s.Insert(
          QStringLiteral("DOCSCOLUMN"),
          {QStringLiteral("SYSTEM_ID"),  QStringLiteral("TBNAME"),        QStringLiteral("COLNAME"),
           QStringLiteral("FTBNAME"),    QStringLiteral("FCOLNAME"),      QStringLiteral("CREATOR"),
           QStringLiteral("PROTECTED"),  QStringLiteral("VISIBLEINLIST"), QStringLiteral("USER_MODIFIABLE"),
           QStringLiteral("USER_ADDED"), QStringLiteral("REQUIRED"),      QStringLiteral("ALLUPPER"),
           QStringLiteral("ALLOWNULLS"), QStringLiteral("OBJECTTYPE"),    QStringLiteral("CMSKEY"),
           QStringLiteral("KEYGROUP"),   QStringLiteral("PROMPT"),        QStringLiteral("CMSTYPE"),
           QStringLiteral("COL_LENGTH"), QStringLiteral("MULTI_VALUE")},
          {columnId++,
           QLatin1String(t.Name),
           name,
           c.Foreign ? QVariant(QLatin1String(c.Foreign)) : QVariant(QString()),
           c.Foreign ? QVariant(QStringLiteral("SYSTEM_ID")) : QVariant(QString()),
           owner,
           key == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("Y"),
           QStringLiteral("Y"),
           key == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N"),
           QStringLiteral("N"),
           key == QLatin1String("P") || key == QLatin1String("C") ? QStringLiteral("Y") : QStringLiteral("N"),
           key == QLatin1String("C") ? QStringLiteral("Y") : QStringLiteral("N"),
           QStringLiteral("Y"),
           objectType,
           key,
           QString(),
           Prompt(name),
           cmsType,
           c.Kind == 'T' ? c.Length : 0,
           QStringLiteral("N")});
    }
  }
}

// Each field's SQLInfo names the profile column that holds its value (empty for CLIENT_ID, which
// the profile reaches through MATTER), then the table and column the value is read from.
const char* const kFormDefinition =
    "[CMSFORM]\r\nName=%1\r\nTitle=%2\r\n"
    "[CMSEDIT]\r\nName=DOCNAME\r\nPrompt=Document Name\r\n"
    "SQLInfo=%3.PROFILE.DOCNAME;%3.PROFILE.DOCNAME\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=AUTHOR_ID\r\nPrompt=Author\r\n"
    "SQLInfo=%3.PROFILE.AUTHOR;%3.PEOPLE.USER_ID\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=TYPIST_ID\r\nPrompt=Typist\r\n"
    "SQLInfo=%3.PROFILE.TYPIST;%3.PEOPLE.USER_ID\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=CLIENT_ID\r\nPrompt=Client\r\n"
    "SQLInfo=;%3.CLIENT.CLIENT_ID\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=MATTER_ID\r\nPrompt=Matter\r\n"
    "SQLInfo=%3.PROFILE.MATTER;%3.MATTER.MATTER_ID\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=TYPE_ID\r\nPrompt=Document Type\r\n"
    "SQLInfo=%3.PROFILE.DOCUMENTTYPE;%3.DOCUMENTTYPES.TYPE_ID\r\nType=0\r\n"
    "[CMSEDIT]\r\nName=DOCNUM\r\nPrompt=Document Number\r\n"
    "SQLInfo=%3.PROFILE.DOCNUMBER;%3.PROFILE.DOCNUMBER\r\nType=4\r\n";

// The libraries of the session, this one with 0 for its id.
void SeedRemoteLibraries(Seeder& s, const SessionConfig& session, const LibraryConfig& lib) {
  for (const auto& other : session.Libraries) {
    // Matched by name without regard to case, as RemoteLibraryId does.
    const bool self = other.Name.compare(lib.Name, Qt::CaseInsensitive) == 0;
    // An Oracle library is written as engine 2 whatever its vendor code; other libraries use their
    // vendor code, or 1 when it is 0 or less.
    const int engineCode =
        other.DbEngine == Engine::Oracle ? 2 : (other.VendorCode > 0 ? other.VendorCode : 1);
    // The other libraries get their 1-based place in session.Libraries as SYSTEM_ID; the owner is
    // upper-cased.
    s.Insert(QStringLiteral("REMOTE_LIBRARIES"),
             {QStringLiteral("SYSTEM_ID"), QStringLiteral("LIBRARY_NAME"), QStringLiteral("DATABASE_NAME"),
              QStringLiteral("DATABASE_ENGINE"), QStringLiteral("SERVER_LOCATION"),
              QStringLiteral("DATABASE_OWNER")},
             {self ? 0 : RemoteLibraryId(session, other.Name), other.Name, other.DatabaseName, engineCode,
              other.ServerLocation, other.Owner.toUpper()});
  }
}

void SeedApplications(Seeder& s) {
  const QStringList appColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("APPLICATION"),
                                  QStringLiteral("DESCRIPTION"), QStringLiteral("DEFAULT_EXTENSION")};
  s.Insert(QStringLiteral("APPS"), appColumns,
           {1, QStringLiteral("WORDPROC"), QStringLiteral("Word processor"), QStringLiteral("DOC")});
  // The folder application's id is kFolderApplicationId, and its empty default extension is stored
  // as NULL on Oracle; the other ids are fixed numbers.
  s.Insert(QStringLiteral("APPS"), appColumns,
           {kFolderApplicationId, QStringLiteral("FOLDER"), QStringLiteral("Folder"), QString()});
  s.Insert(QStringLiteral("APPS"), appColumns,
           {3, QStringLiteral("PDF"), QStringLiteral("Portable document"), QStringLiteral("PDF")});
  s.Insert(QStringLiteral("APPS"), appColumns,
           {4, QStringLiteral("SPREADSHEET"), QStringLiteral("Spreadsheet"), QStringLiteral("XLS")});
  s.Insert(QStringLiteral("APPS"), appColumns,
           {5, QStringLiteral("EMAIL"), QStringLiteral("E-mail message"), QStringLiteral("MSG")});
}

// The groups, the library user's primary group among them; its id.
int SeedGroups(Seeder& s, const LibraryConfig& lib) {
  struct Group {
    int Id;
    const char* Code;
    const char* Name;
    int Access;
  };
  // Four fixed groups, ids 10 to 13; UNIV_ACCESS is 255 for the supervisors and 45 for the rest.
  std::vector<Group> groups = {{10, "DOCS_SUPERVISORS", "Supervisors", 255},
                               {11, "DOCS_USERS", "Users", 45},
                               {12, "LITIGATION", "Litigation", 45},
                               {13, "CORPORATE", "Corporate", 45}};
  const QStringList groupColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("GROUP_ID"),
                                    QStringLiteral("GROUP_NAME"), QStringLiteral("UNIV_ACCESS"),
                                    QStringLiteral("DISABLED")};
  int userGroup = 0;
  for (const auto& g : groups) {
    s.Insert(QStringLiteral("GROUPS"), groupColumns,
             {g.Id, QLatin1String(g.Code), QLatin1String(g.Name), g.Access, QStringLiteral("N")});
    // userGroup becomes the id of the fixed group whose code matches PrimaryGroup without regard
    // to case.
    if (lib.PrimaryGroup.compare(QLatin1String(g.Code), Qt::CaseInsensitive) == 0) userGroup = g.Id;
  }
  // A primary group that is not among the fixed ones is added as id 14, with its text as given
  // used for both code and name; with no primary group configured the result stays 0.
  if (userGroup == 0 && !lib.PrimaryGroup.isEmpty()) {
    userGroup = 14;
    s.Insert(QStringLiteral("GROUPS"), groupColumns,
             {userGroup, lib.PrimaryGroup, lib.PrimaryGroup, 45, QStringLiteral("N")});
  }
  return userGroup;
}

// The people and their memberships, the library's user among them in the group given.
void SeedPeople(Seeder& s, const SessionConfig& session, const LibraryConfig& lib, int userGroup) {
  // LAST_UPDATE of every person: today's local date at midnight, as text in the form yyyy-MM-dd
  // 00:00:00.
  const QString today =
      QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
  const LibraryConfig* primary = nullptr;
  // If several libraries are flagged Primary, the last one in the list wins.
  for (const auto& other : session.Libraries)
    if (other.Primary) primary = &other;
  // PRIMARY_LIB is 0 when no library is primary or this one is; otherwise it is the primary's
  // 1-based place in the session, matching its REMOTE_LIBRARIES id.
  const int primaryLib = !primary || primary->Name.compare(lib.Name, Qt::CaseInsensitive) == 0
                             ? 0
                             : RemoteLibraryId(session, primary->Name);

  struct Person {
    int Id;
    QString UserId;
    QString Name;
    int Group;
  };
  // Fixed people, ids 21 to 24, with primary groups 12, 13, 11 and 12.
  std::vector<Person> people = {{21, QStringLiteral("JSMITH"), QStringLiteral("Jane Smith"), 12},
                                {22, QStringLiteral("MJONES"), QStringLiteral("Mark Jones"), 13},
                                {23, QStringLiteral("TBROWN"), QStringLiteral("Tom Brown"), 11},
                                {24, QStringLiteral("ALEE"), QStringLiteral("Anna Lee"), 12}};
  // A library user who is not one of them (case-insensitive) is put first with id 20, upper-cased,
  // in userGroup, or in group 10 when that is 0. A user who is listed keeps the fixed group, so
  // PrimaryGroup has no effect on them.
  bool userListed = false;
  for (const auto& p : people)
    if (p.UserId.compare(lib.UserId, Qt::CaseInsensitive) == 0) userListed = true;
  if (!userListed && !lib.UserId.isEmpty())
    people.insert(people.begin(), {20, lib.UserId.toUpper(), QStringLiteral("Library Administrator"),
                                   userGroup ? userGroup : 10});
  const QStringList peopleColumns = {
      QStringLiteral("SYSTEM_ID"),     QStringLiteral("USER_ID"),     QStringLiteral("FULL_NAME"),
      QStringLiteral("PRIMARY_GROUP"), QStringLiteral("PRIMARY_LIB"), QStringLiteral("EMAIL_ADDRESS"),
      QStringLiteral("DISABLED"),      QStringLiteral("ALLOW_LOGIN"), QStringLiteral("LAST_UPDATE")};
  const QStringList memberColumns = {QStringLiteral("PEOPLE_SYSTEM_ID"), QStringLiteral("GROUPS_SYSTEM_ID")};
  // Each person gets a PEOPLE row with an e-mail built from the lower-cased user id, a membership
  // in their primary group, and one in group 11 unless that is the primary: a person of group 12
  // belongs to 12 and 11, one of group 11 only to 11.
  for (const auto& p : people) {
    s.Insert(
        QStringLiteral("PEOPLE"), peopleColumns,
        {p.Id, p.UserId, p.Name, p.Group, primaryLib, p.UserId.toLower() + QStringLiteral("@example.com"),
         QStringLiteral("N"), QStringLiteral("Y"), today});
    s.Insert(QStringLiteral("PEOPLEGROUPS"), memberColumns, {p.Id, p.Group});
    if (p.Group != 11) s.Insert(QStringLiteral("PEOPLEGROUPS"), memberColumns, {p.Id, 11});
  }
}

void SeedForms(Seeder& s, const QString& owner) {
  const QStringList formColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("FORM_NAME"),
                                   QStringLiteral("FORM_TITLE"), QStringLiteral("FORM_TYPE"),
                                   QStringLiteral("FORM_DEFINITION")};
  // FORM_DEFINITION is kFormDefinition with %1 the form name, %2 its title and every %3 the
  // upper-cased owner, so the SQLInfo entries read OWNER.PROFILE.DOCNAME and so on.
  const auto form = [&](int id, const char* name, const char* title, const char* type) {
    s.Insert(QStringLiteral("FORMS"), formColumns,
             {id, QLatin1String(name), QLatin1String(title), QLatin1String(type),
              QString::fromLatin1(kFormDefinition)
                  .arg(QLatin1String(name), QLatin1String(title), owner.toUpper())});
  };
  // Two profile forms (type P) and one search form (type S), ids 30 to 32.
  form(30, "DEF_PROF", "Default Profile", "P");
  form(31, "LITIGATION_PROF", "Litigation Profile", "P");
  form(32, "QBE_DEF", "Default Search", "S");
}

// The practice codes, document types, clients, matters and security reasons.
void SeedLookupRows(Seeder& s) {
  const QStringList pcColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("PRACTICECODE_ID"),
                                 QStringLiteral("PRACTICECODE_DESC")};
  s.Insert(QStringLiteral("PRACTICECODE"), pcColumns,
           {70, QStringLiteral("LIT"), QStringLiteral("Litigation")});
  s.Insert(QStringLiteral("PRACTICECODE"), pcColumns,
           {71, QStringLiteral("CORP"), QStringLiteral("Corporate")});

  const QStringList typeColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("TYPE_ID"),
                                   QStringLiteral("DESCRIPTION"), QStringLiteral("PC_LINK")};
  // Document types get ids 40 to 44 in this order, each with a NULL practice-code link.
  const char* const types[][2] = {{"MEMO", "Memorandum"},
                                  {"LETTER", "Letter"},
                                  {"CONTRACT", "Contract"},
                                  {"PLEADING", "Pleading"},
                                  {"EMAIL", "E-mail"}};
  int typeId = 40;
  for (const auto& t : types)
    s.Insert(QStringLiteral("DOCUMENTTYPES"), typeColumns,
             {typeId++, QLatin1String(t[0]), QLatin1String(t[1]), QVariant()});

  const QStringList clientColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("CLIENT_ID"),
                                     QStringLiteral("CLIENT_NAME")};
  // Client codes are stored as text even though they look like numbers.
  s.Insert(QStringLiteral("CLIENT"), clientColumns,
           {50, QStringLiteral("1001"), QStringLiteral("Acme Holdings")});
  s.Insert(QStringLiteral("CLIENT"), clientColumns,
           {51, QStringLiteral("1002"), QStringLiteral("Birch & Co")});
  s.Insert(QStringLiteral("CLIENT"), clientColumns,
           {52, QStringLiteral("1003"), QStringLiteral("Cobalt Partners")});

  const QStringList matterColumns = {QStringLiteral("SYSTEM_ID"),   QStringLiteral("MATTER_ID"),
                                     QStringLiteral("MATTER_NAME"), QStringLiteral("CLIENT_ID"),
                                     QStringLiteral("PC_LINK"),     QStringLiteral("LANGUAGE")};
  // A matter's CLIENT_ID holds the client's SYSTEM_ID and PC_LINK the practice code's. The code
  // 0001 recurs under different clients, so MATTER_ID alone is not unique, and the index made on
  // it in CreateLibraryFile is not a unique one.
  s.Insert(QStringLiteral("MATTER"), matterColumns,
           {60, QStringLiteral("0001"), QStringLiteral("General"), 50, 71, QStringLiteral("ENGLISH")});
  s.Insert(QStringLiteral("MATTER"), matterColumns,
           {61, QStringLiteral("0002"), QStringLiteral("Acquisition"), 50, 71, QStringLiteral("ENGLISH")});
  s.Insert(QStringLiteral("MATTER"), matterColumns,
           {62, QStringLiteral("0001"), QStringLiteral("Lease review"), 51, 70, QStringLiteral("ENGLISH")});
  s.Insert(QStringLiteral("MATTER"), matterColumns,
           {63, QStringLiteral("0001"), QStringLiteral("Dispute"), 52, 70, QStringLiteral("FRENCH")});

  const QStringList reasonColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("CODE"),
                                     QStringLiteral("DESCRIPTION")};
  // A single security reason, id 80 with code 1.
  s.Insert(QStringLiteral("SEC_REASON"), reasonColumns, {80, 1, QStringLiteral("STANDARD")});
}

void SeedRows(Seeder& s, const SessionConfig& session, const LibraryConfig& lib) {
  // Groups are seeded before people because SeedGroups returns the group the library user is
  // placed in; the dictionary comes last and takes the upper-cased owner as CREATOR.
  SeedRemoteLibraries(s, session, lib);
  SeedApplications(s);
  const int userGroup = SeedGroups(s, lib);
  SeedPeople(s, session, lib, userGroup);
  SeedForms(s, lib.Owner);
  SeedLookupRows(s);
  SeedDictionary(s, lib.Owner.toUpper());

  const QStringList keyColumns = {QStringLiteral("NAME"), QStringLiteral("LAST_VALUE")};
  // The key counters: SYSTEMKEY's LAST_VALUE is set one below kFirstSystemKey, and DOCNUMBER's to
  // 0.
  s.Insert(QStringLiteral("DMSIM_KEYS"), keyColumns, {QStringLiteral("SYSTEMKEY"), kFirstSystemKey - 1});
  s.Insert(QStringLiteral("DMSIM_KEYS"), keyColumns, {QStringLiteral("DOCNUMBER"), 0});
}

}  // namespace

int RemoteLibraryId(const SessionConfig& session, const QString& other) {
  // Libraries are numbered by their 1-based place in session.Libraries, with names compared
  // without regard to case; 0 when the name is not there.
  for (size_t i = 0; i < session.Libraries.size(); ++i)
    if (session.Libraries[i].Name.compare(other, Qt::CaseInsensitive) == 0) return static_cast<int>(i) + 1;
  return 0;
}

int TextColumnWidth(const QString& table, const QString& column) {
  for (const auto& t : Tables()) {
    // Table and column names both compare without regard to case.
    if (table.compare(QLatin1String(t.Name), Qt::CaseInsensitive) != 0) continue;
    for (const auto& c : t.Columns)
      if (c.Kind == 'T' && column.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) return c.Length;
  }
  return 0;
}

bool CreateLibraryFile(const SessionConfig& session, const LibraryConfig& library, QString* error) {
  auto db = LibraryDatabase::Create(library, error);
  if (!db) return false;
  // From here on every statement goes through the Seeder, so the first failure stops all later
  // ones.
  Seeder s(*db, error);
  const QString owner = library.Owner;
  // Everything below runs in one transaction, and BEGIN IMMEDIATE takes SQLite's write lock at
  // once. Either the whole library is made or, through Rollback, none of it is.
  s.Exec(QStringLiteral("BEGIN IMMEDIATE"));
  // The simulator's own tables are created alongside the library's; SeedRows fills DMSIM_KEYS.
  s.Exec(QStringLiteral("CREATE TABLE \"%1\".DMSIM_INFO (NAME TEXT PRIMARY KEY, VALUE TEXT)").arg(owner));
  s.Exec(QStringLiteral("CREATE TABLE \"%1\".DMSIM_KEYS (NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL)")
             .arg(owner));
  // The system's triggers as the catalogue shows them: the text it sent, whether it is enabled and
  // whether it compiled (Oracle keeps a trigger that did not, invalid).
  s.Exec(QStringLiteral(
             "CREATE TABLE \"%1\".DMSIM_TRIGGERS (NAME TEXT PRIMARY KEY COLLATE NOCASE, TABLE_NAME TEXT, "
             "ENABLED INTEGER NOT NULL DEFAULT 1, SOURCE TEXT, SQLITE_NAMES TEXT, "
             "VALID INTEGER NOT NULL DEFAULT 1)")
             .arg(owner));
  // The users' saved column defaults per form (DmColumns.ApplyDefaults).
  s.Exec(QStringLiteral(
             "CREATE TABLE \"%1\".DMSIM_DEFAULTS (USER_ID TEXT, FORM_NAME TEXT, COLNAME TEXT, VALUE TEXT)")
             .arg(owner));
  // Library tables are created in Tables() order with the engine's column types.
  for (const auto& t : Tables()) s.Exec(CreateTableSql(t, owner, library.DbEngine));
  // The owner is put on the index name and the table is left bare, as SQLite's CREATE INDEX
  // requires; PROFILE_DOCNUMBER is unique, so no two profiles share a document number.
  const char* const indexes[] = {
      "CREATE UNIQUE INDEX \"%1\".PROFILE_DOCNUMBER ON PROFILE (DOCNUMBER)",
      "CREATE INDEX \"%1\".FOLDER_DOCNUMBER ON FOLDER (DOCNUMBER)",
      "CREATE INDEX \"%1\".FOLDER_ITEM_PARENT ON FOLDER_ITEM (PARENT, PARENT_LIBRARY)",
      "CREATE INDEX \"%1\".FOLDER_ITEM_DOCNUMBER ON FOLDER_ITEM (DOCNUMBER)",
      "CREATE INDEX \"%1\".SECURITY_THING ON SECURITY (THING)",
      "CREATE INDEX \"%1\".REGISTRY_ENTITYID ON REGISTRY (ENTITYID)",
      "CREATE INDEX \"%1\".REGISTRY_NAME ON REGISTRY (NAME)",
      "CREATE INDEX \"%1\".PEOPLE_USER_ID ON PEOPLE (USER_ID)",
      "CREATE INDEX \"%1\".GROUPS_GROUP_ID ON GROUPS (GROUP_ID)",
      "CREATE INDEX \"%1\".VERSIONS_DOCNUMBER ON VERSIONS (DOCNUMBER)",
      "CREATE INDEX \"%1\".ACTIVITYLOG_DOCNUMBER ON ACTIVITYLOG (DOCNUMBER)",
      "CREATE INDEX \"%1\".PEOPLEGROUPS_PEOPLE ON PEOPLEGROUPS (PEOPLE_SYSTEM_ID)",
      // A folder opened or saved tells whether it is public by its root object.
      "CREATE INDEX \"%1\".ROOT_OBJECT_DOCNUMBER ON ROOT_OBJECT (DOCNUMBER)",
  };
  // PEOPLE_USER_ID and GROUPS_GROUP_ID have the same names that the validation-table loop below
  // derives from table and code column. That is why that loop uses IF NOT EXISTS; without it the
  // Exec would fail and the whole creation would roll back.
  for (const char* index : indexes) s.Exec(QString::fromLatin1(index).arg(owner));
  // A lookup table is found by its code (a profile's save checks each value it names), however many
  // rows it holds: a firm's library holds tens of thousands of matters.
  for (const auto& t : Tables())
    if (t.Validation && t.CodeColumn)
      s.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\".%2_%3 ON %2 (%3)")
                 .arg(owner, QLatin1String(t.Name), QLatin1String(t.CodeColumn)));
  // Seed rows go in after the tables and indexes, inside the same transaction.
  SeedRows(s, session, library);
  // Any failed step, whether table, index or row, lands here; the Seeder has already written the
  // error text.
  if (s.Failed()) {
    db->Rollback();
    return false;
  }
  // COMMIT goes through Exec too, so a failure there is reported in error the same way.
  if (!s.Exec(QStringLiteral("COMMIT"))) return false;
  // FinishCreate runs only after a successful commit.
  return db->FinishCreate(error);
}

}  // namespace amb::dmsim
