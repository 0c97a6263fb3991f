#include "platform/dmsim/LibraryDatabase.h"

#include "platform/dmsim/EngineHeap.h"
#include "platform/dmsim/LibraryFileCheck.h"
#include "platform/dmsim/StatementRecording.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

namespace amb::dmsim {

namespace {

// How long a statement waits for another workstation's write to finish. A workstation's own
// writes last milliseconds, each committed on its own: a lock still held at the end of this wait is
// another program's (a database shell, a backup, a program that keeps a transaction open).
constexpr qint64 kBusyTimeoutMs = 15000;
// Once a stop is asked for, a wait goes on this long at most: long enough for another
// workstation's write, short enough for the stop to end the program within a second.
constexpr qint64 kStopGraceMs = 250;
// The steps of a wait: short, so that the lock is taken soon after it is given back.
constexpr int kLongestWaitStepMs = 20;
// How often a change checks that its file is still where the library names it.
constexpr qint64 kMovedCheckMs = 1000;
// The rows of one statement the simulator keeps; a query that gives more is stopped with an error,
// so a runaway query ends instead of taking all memory.
constexpr qint64 kKeptResultBytes = qint64(256) << 20;
// The longest text or binary value a statement may make (SQLite's own limit is a gigabyte).
constexpr int kLongestValueBytes = 64 << 20;
// What a kept value costs besides its data.
constexpr qint64 kValueOverhead = 32;
// Prepared statements kept per connection: more than the shapes a run sends over and over.
constexpr int kKeptStatements = 256;

// Statements worth keeping prepared: those that run again with other values. Schema changes
// and one-off settings are prepared each time.
bool KeepsPrepared(const QString& sql) {
  const QStringView text = QStringView(sql).trimmed();
  for (const char* kind : {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK"})
    if (text.startsWith(QLatin1String(kind), Qt::CaseInsensitive)) return true;
  return false;
}

QString LastMessage(sqlite3* db) {
  return QString::fromUtf8(sqlite3_errmsg(db));
}

// How many UTF-16 code units a UTF-8 text takes: one per character, two beyond the first plane.
qint64 Utf16Units(const unsigned char* text, int bytes) {
  qint64 units = 0;
  for (int i = 0; i < bytes; ++i)
    if ((text[i] & 0xC0) != 0x80) units += text[i] >= 0xF0 ? 2 : 1;
  return units;
}

// The value of a column of the current row added to `rows`; `kept` grows by what keeping it costs
// (its text counted as the QString it reads as).
void AddColumnValue(sqlite3_stmt* stmt, int i, ResultRows* rows, qint64* kept) {
  *kept += kValueOverhead;
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      rows->AddInteger(sqlite3_column_int64(stmt, i));
      return;
    case SQLITE_FLOAT:
      rows->AddReal(sqlite3_column_double(stmt, i));
      return;
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_column_text(stmt, i);
      const int bytes = sqlite3_column_bytes(stmt, i);
      *kept += qint64(sizeof(QChar)) * Utf16Units(text, bytes);
      rows->AddBytes(ResultRows::Cell::Kind::Text, reinterpret_cast<const char*>(text), size_t(bytes));
      return;
    }
    case SQLITE_BLOB: {
      const int bytes = sqlite3_column_bytes(stmt, i);
      *kept += bytes;
      rows->AddBytes(ResultRows::Cell::Kind::Blob, static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                     size_t(bytes));
      return;
    }
    default:
      rows->AddNull();
  }
}

qint64 MonotonicMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Why the file cannot be written now, as the system says it (0 when it can). SQLite's own error
// number may be of a later call than the write that failed; the file system is asked instead: a
// mount made read-only, a file that may not be written, and the folder's sync, which a file system
// turned read-only by an error (or one that no longer answers) refuses. The file itself is not
// opened: closing a second descriptor of it would let go of SQLite's locks on it.
int WriteRefusal(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  struct statvfs disk {};
  if (statvfs(path.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) return EROFS;
  if (access(path.constData(), W_OK) != 0) return errno;
  const int folder =
      open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int refusal = fsync(folder) == 0 ? 0 : errno;
  close(folder);
  return refusal;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

void BindParameter(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
      sqlite3_bind_int64(stmt, index, value.toLongLong());
      break;
    case QMetaType::Double:
      sqlite3_bind_double(stmt, index, value.toDouble());
      break;
    default: {
      const QByteArray utf8 = value.toString().toUtf8();
      sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
  }
}

namespace {

// Binds a text of ASCII characters (its UTF-8 as it stands) from where it is narrowed into `texts`,
// whose room was reserved beforehand so that no text bound moves; false for any other text.
bool BindAsciiText(sqlite3_stmt* stmt, int index, const QString& text, BoundTexts* texts) {
  const auto* units = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype size = text.size();
  if (std::any_of(units, units + size, [](char16_t unit) { return unit >= 0x80; })) return false;
  const qsizetype at = texts->size();
  texts->resize(at + size);
  std::copy(units, units + size, texts->data() + at);
  sqlite3_bind_text(stmt, index, texts->constData() + at, static_cast<int>(size), SQLITE_STATIC);
  return true;
}

}  // namespace

void BindValues(sqlite3_stmt* stmt, const std::vector<QVariant>& values, BoundTexts* texts) {
  qsizetype room = 0;
  for (const QVariant& value : values)
    if (value.typeId() == QMetaType::QString) room += static_cast<const QString*>(value.constData())->size();
  texts->reserve(room);
  for (size_t i = 0; i < values.size(); ++i) {
    const QVariant& value = values[i];
    const int index = static_cast<int>(i) + 1;
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
      case QMetaType::Int:
        sqlite3_bind_int64(stmt, index, *static_cast<const int*>(value.constData()));
        break;
      case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, *static_cast<const qlonglong*>(value.constData()));
        break;
      case QMetaType::QString:
        if (!BindAsciiText(stmt, index, *static_cast<const QString*>(value.constData()), texts))
          BindParameter(stmt, index, value);
        break;
      default:
        BindParameter(stmt, index, value);
    }
  }
}

struct LibraryDatabase::Prepared {
  explicit Prepared(sqlite3_stmt* stmt) : Stmt(stmt) {}
  ~Prepared() { sqlite3_finalize(Stmt); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  // The names of the statement's columns, read again only when SQLite prepared it anew (a change
  // of the schema, here or at another workstation, may change them).
  const QStringList& ColumnNames() {
    const int prepared = sqlite3_stmt_status(Stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (namesRead_ && prepared == namesPrepared_) return names_;
    names_.clear();
    const int columns = sqlite3_column_count(Stmt);
    for (int i = 0; i < columns; ++i) names_.push_back(QString::fromUtf8(sqlite3_column_name(Stmt, i)));
    namesRead_ = true;
    namesPrepared_ = prepared;
    return names_;
  }

  sqlite3_stmt* Stmt;
  bool Running = false;

 private:
  QStringList names_;
  bool namesRead_ = false;
  int namesPrepared_ = 0;
};

QString SqlQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("''"));
  return u'\'' + quoted + u'\'';
}

LibraryDatabase::LibraryDatabase(const LibraryConfig& config) : config_(config), prepared_(kKeptStatements) {}

LibraryDatabase::~LibraryDatabase() {
  prepared_.Clear();
  if (db_) sqlite3_close_v2(db_);
}

std::unique_ptr<LibraryDatabase> LibraryDatabase::Open(const LibraryConfig& config,
                                                       const std::function<QDateTime()>* clock,
                                                       QString* error, const QString& session,
                                                       LibraryAccess access,
                                                       const std::function<bool()>* breaker) {
  // Nothing opens a file for writing before it has shown that it is a library.
  if (const std::optional<QString> why = WhyNotALibraryFile(config, session, access, breaker)) {
    if (error) *error = *why;
    return nullptr;
  }
  std::unique_ptr<LibraryDatabase> lib(new LibraryDatabase(config));
  lib->functions_.Clock = clock;
  lib->breaker_ = breaker;
  // A library that cannot be written is only read, and nothing is made beside it.
  lib->readOnly_ = access == LibraryAccess::Read && CannotBeWritten(config.File);
  if (!lib->Connect(true, error)) return nullptr;
  const RawResult info =
      lib->Run(QStringLiteral("SELECT VALUE FROM \"%1\".DMSIM_INFO WHERE NAME = 'ENGINE'").arg(config.Owner));
  if (!info.Ok || info.Rows.empty()) {
    if (error) *error = QStringLiteral("%1 is not a simulated library: %2").arg(config.File, info.Message);
    return nullptr;
  }
  // The engine a library was created for stays with its data.
  lib->engine_ = ParseEngine(info.Rows[0][0].toString()).value_or(config.DbEngine);
  lib->functions_.DbEngine = lib->engine_;
  lib->dialect_.DbEngine = lib->engine_;
  if (!lib->CreateCatalogueViews(error)) return nullptr;
  lib->LearnColumnTypes();
  return lib;
}

std::unique_ptr<LibraryDatabase> LibraryDatabase::Create(const LibraryConfig& config, QString* error) {
  // A link that leads nowhere is something too: the engine would make the file where it leads.
  if (QFileInfo::exists(config.File) || QFileInfo(config.File).isSymLink()) {
    if (error) *error = QStringLiteral("library file already exists: ") + config.File;
    return nullptr;
  }
  std::unique_ptr<LibraryDatabase> lib(new LibraryDatabase(config));
  if (!lib->Connect(false, error)) return nullptr;
  return lib;
}

bool LibraryDatabase::Connect(bool mustExist, QString* error) {
  if (mustExist && !QFileInfo::exists(config_.File)) {
    if (error) *error = QStringLiteral("library file not found: ") + config_.File;
    return false;
  }
  engine_ = config_.DbEngine;
  functions_.DbEngine = engine_;
  functions_.Owner = config_.Owner;
  functions_.ProductVersion = config_.ProductVersion;
  dialect_.DbEngine = engine_;
  dialect_.VendorCode = config_.VendorCode;
  dialect_.Owner = config_.Owner;
  dialect_.VersionText = config_.Version;
  if (OpenEngineConnection(
          ":memory:", &db_,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI) != SQLITE_OK) {
    if (error) *error = QStringLiteral("cannot open a database connection");
    return false;
  }
  sqlite3_busy_handler(db_, &LibraryDatabase::BusyStep, this);
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kLongestValueBytes);
  sqlite3_extended_result_codes(db_, 0);
  if (!RegisterFunctions(db_, &functions_)) {
    if (error) *error = QStringLiteral("cannot register the engine functions: ") + LastMessage(db_);
    return false;
  }
  const RawResult attach = Run(QStringLiteral("ATTACH DATABASE ?1 AS \"%1\"").arg(config_.Owner),
                               {readOnly_ ? ReadOnlyUri(config_.File) : config_.File});
  if (!attach.Ok) {
    if (error) *error = QStringLiteral("cannot open %1: %2").arg(config_.File, attach.Message);
    return false;
  }
  QString message;
  if ((!readOnly_ && !Exec(QStringLiteral("PRAGMA \"%1\".journal_mode=WAL").arg(config_.Owner), &message)) ||
      !Exec(QStringLiteral("PRAGMA \"%1\".synchronous=NORMAL").arg(config_.Owner), &message)) {
    if (error) *error = QStringLiteral("cannot prepare %1: %2").arg(config_.File, message);
    return false;
  }
  // Tables of the "dbo" schema are not part of a simulated library; naming one finds no table.
  if (config_.Owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
    Exec(QStringLiteral("ATTACH DATABASE ':memory:' AS dbo"));
  return true;
}

bool LibraryDatabase::FinishCreate(QString* error) {
  QString message;
  if (!Exec(QStringLiteral("INSERT OR REPLACE INTO \"%1\".DMSIM_INFO (NAME, VALUE) VALUES ('ENGINE', %2)")
                .arg(config_.Owner, SqlQuote(EngineName(engine_))),
            &message)) {
    if (error) *error = message;
    return false;
  }
  if (!CreateCatalogueViews(error)) return false;
  LearnColumnTypes();
  return true;
}

namespace {

// The library's own tables and views, not SQLite's nor the simulator's.
const QString kUserObjects =
    QStringLiteral("substr(name,1,7) <> 'sqlite_' AND substr(upper(name),1,6) <> 'DMSIM_'");

// sys.tables, sys.schemas, sys.indexes, sys.index_columns and sys.columns: an index's table, its
// uniqueness and its key columns in order, as the engine's catalogue views give them.
QStringList SqlServerSysViews(const LibraryConfig& config) {
  const QString o = config.Owner;
  return {
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_sys_tables AS SELECT dmsim_objid(name) AS object_id, name AS name, "
          "1 AS schema_id, 'U' AS type FROM \"%1\".sqlite_master WHERE type = 'table' AND %2")
          .arg(o, kUserObjects),
      QStringLiteral("CREATE TEMP VIEW dmsim_sys_schemas AS SELECT 1 AS schema_id, %1 AS name")
          .arg(SqlQuote(o)),
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_sys_indexes AS SELECT dmsim_objid(m.tbl_name) AS object_id, "
          "m.name AS name, m.rootpage AS index_id, 2 AS type, l.\"unique\" AS is_unique, "
          "0 AS is_primary_key FROM \"%1\".sqlite_master m CROSS JOIN pragma_index_list(m.tbl_name, '%1') l "
          "WHERE m.type = 'index' AND m.sql IS NOT NULL AND l.name = m.name")
          .arg(o),
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_sys_index_columns AS SELECT dmsim_objid(m.tbl_name) AS object_id, "
          "m.rootpage AS index_id, x.seqno + 1 AS index_column_id, x.cid + 1 AS column_id, "
          "x.seqno + 1 AS key_ordinal, 0 AS is_included_column "
          "FROM \"%1\".sqlite_master m CROSS JOIN pragma_index_xinfo(m.name, '%1') x "
          "WHERE m.type = 'index' AND m.sql IS NOT NULL AND x.\"key\" = 1")
          .arg(o),
      QStringLiteral("CREATE TEMP VIEW dmsim_sys_columns AS SELECT dmsim_objid(m.name) AS object_id, "
                     "p.cid + 1 AS column_id, p.name AS name "
                     "FROM \"%1\".sqlite_master m CROSS JOIN pragma_table_info(m.name, '%1') p "
                     "WHERE m.type IN ('table','view') AND substr(m.name,1,7) <> 'sqlite_' AND "
                     "substr(upper(m.name),1,6) <> 'DMSIM_'")
          .arg(o)};
}

// The SQL Server catalogue (sysobjects, sysindexes, INFORMATION_SCHEMA, sys.databases and the sys views
// of tables and their indexes) as views.
QStringList SqlServerCatalogueViews(const LibraryConfig& config) {
  const QString o = config.Owner;
  return {
      QStringLiteral("CREATE TEMP VIEW dmsim_sysobjects AS SELECT dmsim_objid(name) AS id, name AS name, "
                     "CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype, "
                     "CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS type, "
                     "CASE type WHEN 'table' THEN 3 ELSE 2 END AS sysstat, 1 AS uid, 0 AS parent_obj "
                     "FROM \"%1\".sqlite_master "
                     "WHERE type IN ('table','view') AND %2 "
                     "UNION ALL SELECT dmsim_objid(NAME), NAME, 'TR', 'TR', 8, 1, dmsim_objid(TABLE_NAME) "
                     "FROM \"%1\".DMSIM_TRIGGERS")
          .arg(o, kUserObjects),
      QStringLiteral("CREATE TEMP VIEW dmsim_sysindexes AS SELECT dmsim_objid(tbl_name) AS id, name AS name "
                     "FROM \"%1\".sqlite_master "
                     "WHERE type = 'index' AND sql IS NOT NULL")
          .arg(o),
      QStringLiteral("CREATE TEMP VIEW dmsim_systable AS SELECT name AS TABLE_NAME, 'BASE' AS TABLE_TYPE "
                     "FROM \"%1\".sqlite_master "
                     "WHERE type = 'table' AND %2")
          .arg(o, kUserObjects),
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_information_schema_columns AS SELECT %2 AS TABLE_CATALOG, "
          "%3 AS TABLE_SCHEMA, m.name AS TABLE_NAME, p.name AS COLUMN_NAME, p.cid + 1 AS ORDINAL_POSITION, "
          "p.dflt_value AS COLUMN_DEFAULT, "
          "CASE p.\"notnull\" WHEN 0 THEN 'YES' ELSE 'NO' END AS IS_NULLABLE, "
          "dmsim_datatype(p.type) AS DATA_TYPE, dmsim_typelength(p.type) AS CHARACTER_MAXIMUM_LENGTH "
          "FROM \"%1\".sqlite_master m, pragma_table_info(m.name, '%1') p "
          "WHERE m.type IN ('table','view') AND substr(m.name,1,7) <> 'sqlite_' AND substr(upper(m.name),1,6) <> 'DMSIM_'")
          .arg(o, SqlQuote(config.DatabaseName), SqlQuote(o)),
      QStringLiteral("CREATE TEMP VIEW dmsim_information_schema_tables AS SELECT %2 AS TABLE_CATALOG, "
                     "%3 AS TABLE_SCHEMA, name AS TABLE_NAME, "
                     "CASE type WHEN 'table' THEN 'BASE TABLE' ELSE 'VIEW' END AS TABLE_TYPE "
                     "FROM \"%1\".sqlite_master "
                     "WHERE type IN ('table','view') AND %4")
          .arg(o, SqlQuote(config.DatabaseName), SqlQuote(o), kUserObjects),
      QStringLiteral("CREATE TEMP VIEW dmsim_sys_databases AS SELECT %1 AS name, 5 AS database_id, "
                     "%2 AS compatibility_level")
          .arg(SqlQuote(config.DatabaseName), config.CompatibilityLevel.trimmed().isEmpty()
                                                  ? QStringLiteral("NULL")
                                                  : SqlQuote(config.CompatibilityLevel.trimmed()))};
}

// The Oracle catalogue (ALL_TABLES, ALL_INDEXES, ALL_IND_COLUMNS, ALL_TRIGGERS, ALL_OBJECTS,
// ALL_TAB_COLUMNS, DUAL) as views.
QStringList OracleCatalogueViews(const LibraryConfig& config) {
  const QString o = config.Owner;
  const QString ownerLiteral = SqlQuote(o.toUpper());
  return {
      QStringLiteral("CREATE TEMP VIEW dmsim_all_tables AS SELECT %2 AS OWNER, upper(name) AS TABLE_NAME, "
                     "'USERS' AS TABLESPACE_NAME "
                     "FROM \"%1\".sqlite_master "
                     "WHERE type = 'table' AND %3")
          .arg(o, ownerLiteral, kUserObjects),
      QStringLiteral("CREATE TEMP VIEW dmsim_all_indexes AS SELECT %2 AS OWNER, upper(m.name) AS INDEX_NAME, "
                     "%2 AS TABLE_OWNER, upper(m.tbl_name) AS TABLE_NAME, "
                     "CASE l.\"unique\" WHEN 1 THEN 'UNIQUE' ELSE 'NONUNIQUE' END AS UNIQUENESS "
                     "FROM \"%1\".sqlite_master m CROSS JOIN pragma_index_list(m.tbl_name, '%1') l "
                     "WHERE m.type = 'index' AND m.sql IS NOT NULL AND l.name = m.name")
          .arg(o, ownerLiteral),
      // An expression's place is named by a column the engine makes for it, as Oracle names it.
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_all_ind_columns AS SELECT %2 AS INDEX_OWNER, "
          "upper(m.name) AS INDEX_NAME, %2 AS TABLE_OWNER, upper(m.tbl_name) AS TABLE_NAME, "
          "coalesce(upper(x.name), printf('SYS_NC%05d$', x.seqno + 1)) AS COLUMN_NAME, "
          "x.seqno + 1 AS COLUMN_POSITION, CASE x.\"desc\" WHEN 1 THEN 'DESC' ELSE 'ASC' END AS DESCEND "
          "FROM \"%1\".sqlite_master m CROSS JOIN pragma_index_xinfo(m.name, '%1') x "
          "WHERE m.type = 'index' AND m.sql IS NOT NULL AND x.\"key\" = 1")
          .arg(o, ownerLiteral),
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_all_triggers AS SELECT %2 AS OWNER, upper(NAME) AS TRIGGER_NAME, "
          "%2 AS TABLE_OWNER, upper(TABLE_NAME) AS TABLE_NAME, "
          "CASE ENABLED WHEN 0 THEN 'DISABLED' ELSE 'ENABLED' END AS STATUS, SOURCE AS TRIGGER_BODY "
          "FROM \"%1\".DMSIM_TRIGGERS")
          .arg(o, ownerLiteral),
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_all_objects AS SELECT %2 AS OWNER, upper(name) AS OBJECT_NAME, "
          "upper(type) AS OBJECT_TYPE, 'VALID' AS STATUS "
          "FROM \"%1\".sqlite_master "
          "WHERE type IN ('table','view') AND %3 "
          "UNION ALL SELECT %2, upper(name), 'INDEX', 'VALID' "
          "FROM \"%1\".sqlite_master "
          "WHERE type = 'index' AND sql IS NOT NULL "
          "UNION ALL SELECT %2, upper(NAME), 'TRIGGER', CASE VALID WHEN 0 THEN 'INVALID' ELSE 'VALID' END "
          "FROM \"%1\".DMSIM_TRIGGERS")
          .arg(o, ownerLiteral, kUserObjects),
      QStringLiteral(
          "CREATE TEMP VIEW dmsim_all_tab_columns AS SELECT %2 AS OWNER, upper(m.name) AS TABLE_NAME, "
          "upper(p.name) AS COLUMN_NAME, p.cid + 1 AS COLUMN_ID, "
          "CASE p.\"notnull\" WHEN 0 THEN 'Y' ELSE 'N' END AS NULLABLE "
          "FROM \"%1\".sqlite_master m, pragma_table_info(m.name, '%1') p "
          "WHERE m.type IN ('table','view') AND substr(m.name,1,7) <> 'sqlite_' AND substr(upper(m.name),1,6) <> 'DMSIM_'")
          .arg(o, ownerLiteral),
      QStringLiteral("CREATE TEMP VIEW dmsim_dual AS SELECT 'X' AS DUMMY")};
}

}  // namespace

bool LibraryDatabase::CreateCatalogueViews(QString* error) {
  const QStringList views = engine_ == Engine::SqlServer
                                ? SqlServerCatalogueViews(config_) + SqlServerSysViews(config_)
                                : OracleCatalogueViews(config_);
  for (const QString& view : views) {
    QString message;
    if (!Exec(view, &message)) {
      if (error) *error = QStringLiteral("cannot create the catalogue: ") + message;
      return false;
    }
  }
  return true;
}

LibraryDatabase::Prepared* LibraryDatabase::Prepare(const QString& sql, RawResult* failure, bool keep,
                                                    std::shared_ptr<Prepared>* own, PreparedSlot* slot) {
  if (slot && slot->Statement && !slot->Prepared.expired()) {
    auto* inSlot = static_cast<Prepared*>(slot->Statement);
    if (!inSlot->Running) return inSlot;
  }
  const auto fill = [slot](const std::shared_ptr<Prepared>& prepared) {
    if (!slot) return;
    slot->Prepared = prepared;
    slot->Statement = prepared.get();
  };
  // Only a text worth keeping was kept, so a kept one needs no second look at its kind.
  const auto* kept = keep ? prepared_.Find(sql) : nullptr;
  if (kept && !(*kept)->Running) {
    fill(*kept);
    return kept->get();
  }
  // One prepared while another statement runs is not kept, as keeping it could let go of that one.
  keep = keep && runDepth_ <= 1 && (kept || KeepsPrepared(sql));
  sqlite3_stmt* stmt = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_, utf8.constData(), utf8.size(), &stmt, &tail);
  if (rc != SQLITE_OK) {
    failure->Ok = false;
    failure->Code = rc;
    failure->Message = LastMessage(db_);
    return nullptr;
  }
  if (!stmt) return nullptr;  // only blanks or comments
  auto prepared = std::make_shared<Prepared>(stmt);
  if (tail && QByteArray(tail).trimmed().size() > 0) {
    failure->Ok = false;
    failure->Code = SQLITE_ERROR;
    failure->Message = QStringLiteral("more than one statement");
    return nullptr;
  }
  // A statement that is running already (the same text run from inside it) gets a copy of its own.
  if (keep && !kept) {
    fill(prepared);
    return prepared_.Insert(sql, std::move(prepared)).get();
  }
  *own = std::move(prepared);
  return own->get();
}

LibraryDatabase::Metered::Metered(LibraryDatabase& db) : db_(db) {
  if (db_.meter_ && db_.meterDepth_++ == 0) start_ = ThreadCpuSeconds();
}

LibraryDatabase::Metered::~Metered() {
  if (db_.meter_ && --db_.meterDepth_ == 0) *db_.meter_ += ThreadCpuSeconds() - start_;
}

RawResult LibraryDatabase::Run(const QString& sql, std::vector<QVariant> binds, PreparedSlot* slot,
                               const QStringList* ownNames) {
  return Run(sql, std::move(binds), slot, Naming{ownNames});
}

RawResult LibraryDatabase::Run(const QString& sql, std::vector<QVariant> values, PreparedSlot* slot,
                               Naming naming) {
  const Metered metered(*this);
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{runDepth_};
  // A statement run from inside this one records nothing, so the record stays where it is.
  const bool top = runDepth_++ == 0;
  const bool recorded = top && recording_;
  // Made here and then moved into the recording, so that the share it takes in the text waits on
  // no store into the recording's memory, which is cold.
  if (recorded) recording_->push_back({sql, std::move(values), true, programDepth_ > 0});
  const std::vector<QVariant>& binds = recorded ? recording_->back().Binds : values;
  RawResult result;
  // The recordings learn whether the statement ran once it ended, however it ended.
  struct Outcome {
    LibraryDatabase& db;
    bool recorded, written;
    const QString& sql;
    const std::vector<QVariant>& binds;
    const RawResult& result;
    ~Outcome() {
      if (recorded) db.recording_->back().Ok = result.Ok;
      if (written) db.recorder_->Write(sql, binds, result.Ok, db.programDepth_ > 0);
    }
  } outcome{*this, recorded, top && recorder_, sql, binds, result};
  if (top) waitedOut_ = waitStopped_ = false;
  std::shared_ptr<Prepared> own;
  Prepared* const prepared = Prepare(sql, &result, true, &own, slot);
  if (!prepared) {
    if (!result.Ok) result.Fault = FaultOf(result.Code);
    return result;
  }
  sqlite3_stmt* stmt = prepared->Stmt;
  if (top && !sqlite3_stmt_readonly(stmt) && RefuseWriteToMovedFile(&result)) return result;
  prepared->Running = true;
  BoundTexts texts;
  BindValues(stmt, binds, &texts);
  // The columns are read after the first step: a kept statement is prepared anew there when the
  // schema changed since it last ran (here or at another workstation).
  int rc = sqlite3_step(stmt);
  const int columns = sqlite3_column_count(stmt);
  if (naming.Own && naming.Own->size() == columns)
    result.Columns = *naming.Own;
  else if (naming.Named)
    result.Columns = prepared->ColumnNames();
  ReadRows(stmt, rc, columns, top, result);
  // A kept statement ends its read of the library and lets go of its values until the next run.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  prepared->Running = false;
  return result;
}

void LibraryDatabase::ReadRows(sqlite3_stmt* stmt, int rc, int columns, bool top, RawResult& result) {
  qint64 kept = 0;
  result.Rows.SetColumns(columns);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
    result.Rows.OpenRow();
    for (int i = 0; i < columns; ++i) AddColumnValue(stmt, i, &result.Rows, &kept);
    if (kept > kKeptResultBytes) break;
  }
  if (rc == SQLITE_ROW) {
    result.Ok = false;
    result.Code = SQLITE_NOMEM;
    result.Message = QStringLiteral("The rows of the statement pass the %1 MB the simulator keeps.")
                         .arg(kKeptResultBytes >> 20);
    result.Rows.clear();
  } else if (rc != SQLITE_DONE) {
    result.Ok = false;
    result.Code = rc;
    result.Message = LastMessage(db_);
    result.Rows.clear();
    result.Fault = FaultOf(rc);
  } else if (!sqlite3_stmt_readonly(stmt)) {
    result.Changes = sqlite3_changes(db_);
    // A change went in: the library's file takes writes again.
    if (top) lastFault_ = {};
  }
}

int LibraryDatabase::BusyStep(void* self, int count) {
  return static_cast<LibraryDatabase*>(self)->WaitOnce(count) ? 1 : 0;
}

bool LibraryDatabase::WaitOnce(int count) {
  const qint64 now = MonotonicMs(CLOCK_MONOTONIC);
  if (count == 0) waitStartMs_ = now;
  if (breaker_ && *breaker_ && (*breaker_)()) {
    if (stopSeenMs_ < 0) stopSeenMs_ = now;
    if (now - stopSeenMs_ >= kStopGraceMs) {
      waitStopped_ = true;
      return false;
    }
  }
  const qint64 left = kBusyTimeoutMs - (now - waitStartMs_);
  if (left <= 0) {
    waitedOut_ = true;
    return false;
  }
  sqlite3_sleep(static_cast<int>(std::min<qint64>(left, std::min(count + 1, kLongestWaitStepMs))));
  return true;
}

bool LibraryDatabase::FileMoved() {
  int moved = 0;
  const QByteArray schema = config_.Owner.toUtf8();
  if (sqlite3_file_control(db_, schema.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
    return false;
  return moved != 0;
}

bool LibraryDatabase::RefuseWriteToMovedFile(RawResult* result) {
  const qint64 now = MonotonicMs(CLOCK_MONOTONIC_COARSE);
  // Once the file was found gone, every change asks again until it is back.
  if (!moved_ && movedCheckedMs_ >= 0 && now - movedCheckedMs_ < kMovedCheckMs) return false;
  movedCheckedMs_ = now;
  moved_ = FileMoved();
  if (!moved_) return false;
  result->Ok = false;
  result->Code = SQLITE_CANTOPEN;
  result->Message = QStringLiteral("the library file %1 is no longer there").arg(config_.File);
  result->Fault = {dm::StoreFault::Lost, QFileInfo(config_.File).absoluteFilePath(), SystemReason(ENOENT)};
  lastFault_ = result->Fault;
  return true;
}

dm::StoreFaultInfo LibraryDatabase::FaultOf(int code) {
  const int error = sqlite3_system_errno(db_);
  dm::StoreFaultInfo fault;
  fault.Place = QFileInfo(config_.File).absoluteFilePath();
  switch (code & 0xff) {
    case SQLITE_FULL:
      fault.Kind = dm::StoreFault::Full;
      fault.Reason = SystemReason(error == EDQUOT ? EDQUOT : ENOSPC);
      break;
    case SQLITE_BUSY:
      if (waitStopped_) {
        fault.Kind = dm::StoreFault::WaitStopped;
      } else if (waitedOut_) {
        fault.Kind = dm::StoreFault::Locked;
      } else {
        return {};  // a moment's conflict between two writers, not a lock held
      }
      fault.Reason = QStringLiteral("%1 - waited %2 seconds")
                         .arg(LastMessage(db_), QString::number(kBusyTimeoutMs / 1000));
      break;
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      if (FileMoved()) {
        fault.Kind = dm::StoreFault::Lost;
        fault.Reason = SystemReason(ENOENT);
      } else if (error == ENOSPC || error == EDQUOT) {
        fault.Kind = dm::StoreFault::Full;
        fault.Reason = SystemReason(error);
      } else if (const int refusal = WriteRefusal(config_.File); (code & 0xff) == SQLITE_READONLY ||
                                                                 refusal == EROFS || refusal == EACCES ||
                                                                 refusal == EPERM) {
        fault.Kind = dm::StoreFault::ReadOnly;
        fault.Reason = SystemReason(refusal != 0 ? refusal : EROFS);
      } else if (refusal == ENOSPC || refusal == EDQUOT) {
        fault.Kind = dm::StoreFault::Full;
        fault.Reason = SystemReason(refusal);
      } else {
        fault.Kind = dm::StoreFault::Lost;
        fault.Reason = refusal != 0 ? SystemReason(refusal)
                       : error != 0 ? SystemReason(error)
                                    : LastMessage(db_);
      }
      break;
    default:
      return {};
  }
  lastFault_ = fault;
  return fault;
}

bool LibraryDatabase::Interchangeable(const QString& parameterized, const QString& literal,
                                      int namedColumns) {
  RawResult failure;
  std::shared_ptr<Prepared> sharedOnce, ownOnce;
  const Prepared* shared = Prepare(parameterized, &failure, true, &sharedOnce);
  const Prepared* own = Prepare(literal, &failure, false, &ownOnce);
  if (!shared || !own || sqlite3_bind_parameter_count(own->Stmt) != 0) return false;
  const int columns = sqlite3_column_count(own->Stmt);
  if (sqlite3_column_count(shared->Stmt) != columns) return false;
  if (columns == namedColumns) return true;
  for (int i = 0; i < columns; ++i)
    if (qstrcmp(sqlite3_column_name(shared->Stmt, i), sqlite3_column_name(own->Stmt, i)) != 0) return false;
  return true;
}

void LibraryDatabase::SchemaChanged() {
  prepared_.Clear();
  statements_.Clear();
  LearnColumnTypes();
}

namespace {

// The declared length of a variable-length text type ("VARCHAR(20)", "NVARCHAR2(64)"); 0 for any other.
int VariableTextLength(const QString& upperType) {
  static const QRegularExpression shape(QStringLiteral("^N?VARCHAR2?\\s*\\(\\s*(\\d+)"));
  const QRegularExpressionMatch found = shape.match(upperType);
  return found.hasMatch() ? found.captured(1).toInt() : 0;
}

}  // namespace

void LibraryDatabase::LearnColumnTypes() {
  QSet<QString> text;
  QSet<QString> other;
  QHash<QString, int> lengths;  // -1 where two tables declare two lengths
  const RawResult tables =
      Run(QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table'").arg(config_.Owner));
  for (const auto& table : tables.Rows) {
    const RawResult columns =
        Run(QStringLiteral("PRAGMA \"%1\".table_info(\"%2\")").arg(config_.Owner, table.at(0).toString()));
    for (const auto& column : columns.Rows) {
      const QString type = column.at(2).toString().toUpper();
      const QString name = column.at(1).toString().toUpper();
      const bool isText = type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
                          type.contains(QLatin1String("CLOB"));
      (isText ? text : other).insert(name);
      const int length = VariableTextLength(type);
      if (!lengths.contains(name)) lengths.insert(name, length);
      if (lengths.value(name) != length) lengths.insert(name, -1);
    }
  }
  const QSet<QString> textOnly = text - other;
  QHash<QString, int> textLengths;
  for (auto it = lengths.cbegin(); it != lengths.cend(); ++it)
    if (it.value() > 0 && textOnly.contains(it.key())) textLengths.insert(it.key(), it.value());
  dialect_.TextColumns = std::make_shared<const QSet<QString>>(textOnly);
  dialect_.TextLengths = std::make_shared<const QHash<QString, int>>(textLengths);
}

bool LibraryDatabase::Exec(const QString& sql, QString* error, PreparedSlot* slot) {
  const RawResult r = Run(sql, {}, slot);
  if (!r.Ok && error) *error = r.Message;
  return r.Ok;
}

RawResult LibraryDatabase::CopyInto(const QString& file) {
  return Run(QStringLiteral("VACUUM \"%1\" INTO ?1").arg(config_.Owner), {file});
}

namespace {

constexpr size_t kOwnTableStart = 128;

size_t OwnSqlHash(const LibraryDatabase::OwnSql& sql) {
  uint64_t hash = reinterpret_cast<uintptr_t>(sql.Text);
  for (const char* part : sql.Parts)
    hash = (hash ^ reinterpret_cast<uintptr_t>(part)) * 0x9E3779B97F4A7C15ULL;
  return size_t(hash ^ (hash >> 32));
}

}  // namespace

void LibraryDatabase::PlaceOwn(OwnEntry entry) {
  const size_t mask = own_.size() - 1;
  size_t at = OwnSqlHash(entry.Key) & mask;
  while (own_[at].Key.Text) at = (at + 1) & mask;
  own_[at] = std::move(entry);
}

LibraryDatabase::OwnStatement& LibraryDatabase::FindOwn(const OwnSql& sql) {
  if (own_.empty()) own_.resize(kOwnTableStart);
  for (size_t mask = own_.size() - 1, at = OwnSqlHash(sql) & mask; own_[at].Key.Text; at = (at + 1) & mask)
    if (own_[at].Key == sql) return *own_[at].Statement;
  if (2 * (ownCount_ + 1) > own_.size()) {
    std::vector<OwnEntry> old(own_.size() * 2);
    old.swap(own_);
    for (OwnEntry& entry : old)
      if (entry.Key.Text) PlaceOwn(std::move(entry));
  }
  QString text = QString::fromLatin1(sql.Text);
  for (int i = 0; i < 4; ++i)
    if (sql.Parts[i]) text.replace(u'%' + QString::number(i + 2), QLatin1StringView(sql.Parts[i]));
  text.replace(QStringLiteral("%1"), u'"' + config_.Owner + u'"');
  auto statement = std::make_unique<OwnStatement>(OwnStatement{std::move(text), {}});
  OwnStatement& placed = *statement;
  PlaceOwn({sql, std::move(statement)});
  ++ownCount_;
  return placed;
}

RawResult LibraryDatabase::RunOwn(const OwnSql& sql, std::vector<QVariant> binds) {
  OwnStatement& own = FindOwn(sql);
  return Run(own.Sql, std::move(binds), &own.Slot, Naming{nullptr, false});
}

bool LibraryDatabase::BeginWrite(QString* error) {
  return Exec(QStringLiteral("BEGIN IMMEDIATE"), error, &begin_);
}

bool LibraryDatabase::Commit(QString* error) {
  if (Exec(QStringLiteral("COMMIT"), error, &commit_)) return true;
  Rollback();
  return false;
}

void LibraryDatabase::Rollback() {
  // The fault that made the transaction fail stays the last one told.
  const dm::StoreFaultInfo fault = lastFault_;
  if (!sqlite3_get_autocommit(db_)) Exec(QStringLiteral("ROLLBACK"), nullptr, &rollback_);
  lastFault_ = fault;
}

int LibraryDatabase::NextKey(const QString& name, QString* error) {
  const RawResult r =
      RunOwn({"UPDATE %1.DMSIM_KEYS SET LAST_VALUE = LAST_VALUE + 1 WHERE NAME = ?1 RETURNING LAST_VALUE"},
             {name.trimmed().toUpper()});
  if (!r.Ok) {
    if (error) *error = r.Message;
    return 0;
  }
  if (r.Rows.empty()) {
    if (error) *error = QStringLiteral("unknown key %1").arg(name);
    return 0;
  }
  return r.Rows[0][0].toInt();
}

bool LibraryDatabase::ObjectExists(const QString& name) {
  QStringList parts = name.split(u'.');
  if (parts.size() > 2) return false;
  if (parts.size() == 2 && parts[0].compare(config_.Owner, Qt::CaseInsensitive) != 0) return false;
  const RawResult r = Run(
      QStringLiteral(
          "SELECT 1 FROM \"%1\".sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE")
          .arg(config_.Owner),
      {parts.last()});
  return r.Ok && !r.Rows.empty();
}

}  // namespace amb::dmsim
