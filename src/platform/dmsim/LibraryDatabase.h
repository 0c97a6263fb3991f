#pragma once
// One connection to one simulated library: an in-memory main database with the library's SQLite
// file attached under the schema owner (so "DOCSADM.PROFILE" runs as written and unqualified names
// find the library's tables), WAL journal and a busy timeout so several workstations (processes)
// can work one library at once, the engine's functions and collation, and the catalogue views.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/LibraryFileCheck.h"
#include "platform/dmsim/LruCache.h"
#include "platform/dmsim/PreparedSlot.h"
#include "platform/dmsim/ResultRows.h"
#include "platform/dmsim/SessionConfig.h"
#include "platform/dmsim/SqlFunctions.h"
#include "platform/dmsim/StatementCache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace amb::dmsim {

class StatementRecorder;

// What one SQLite statement gave.
struct RawResult {
  bool Ok = true;
  int Code = 0;  // SQLite result code when not Ok
  QString Message;
  QStringList Columns;  // none for the simulator's own statements (see RunOwn)
  ResultRows Rows;      // NULL is an invalid QVariant
  int Changes = 0;
  // When not Ok: whether every next statement would fail the same way (see dm::StoreFault).
  dm::StoreFaultInfo Fault;
};

class LibraryDatabase {
 public:
  // Opens an existing library; `clock` (may be null) stands behind the date functions. A file that
  // is not a library is refused untouched; the error names `session`, the session file naming it.
  // For reading, a library that cannot be written is read where it lies; for writing it is refused.
  // `breaker` is the wait breaker (SetWaitBreaker) from the open on.
  static std::unique_ptr<LibraryDatabase> Open(const LibraryConfig& config,
                                               const std::function<QDateTime()>* clock, QString* error,
                                               const QString& session = QString(),
                                               LibraryAccess access = LibraryAccess::ReadWrite,
                                               const std::function<bool()>* breaker = nullptr);
  // Creates a new, empty library file (the schema is the caller's).
  static std::unique_ptr<LibraryDatabase> Create(const LibraryConfig& config, QString* error);
  ~LibraryDatabase();
  LibraryDatabase(const LibraryDatabase&) = delete;
  LibraryDatabase& operator=(const LibraryDatabase&) = delete;

  // How far the session's time zone lies from the server's, in minutes, behind Oracle's
  // CURRENT_TIMESTAMP; unset, the session's clock is the server's.
  void SetSessionZone(const int* minutes) { functions_.SessionZoneMinutes = minutes; }
  // Asked while a statement waits for another workstation's write: true ends the wait soon (a stop
  // request). Null or empty: the wait lasts the busy time.
  void SetWaitBreaker(const std::function<bool()>* breaker) { breaker_ = breaker; }
  // The fault of the last statement that failed with one, until a change goes in again; for objects
  // that tell only a text.
  const dm::StoreFaultInfo& LastFault() const { return lastFault_; }

  const LibraryConfig& Config() const { return config_; }
  Engine DbEngine() const { return engine_; }
  const QString& Owner() const { return config_.Owner; }
  const DialectContext& Dialect() const { return dialect_; }
  sqlite3* Handle() const { return db_; }

  // Runs one statement with positional parameters (?1, ?2, ...) and keeps every row. Queries and
  // changes of rows stay prepared for the next run of the same text (a bounded number of them).
  // The values are taken, so that a recording keeps them without a copy.
  // With a slot, the statement is taken from it (and kept there) where it holds the text's own.
  // The result's columns are named by `ownNames` where the statement gives as many, by SQLite
  // otherwise.
  RawResult Run(const QString& sql, std::vector<QVariant> binds = {}, PreparedSlot* slot = nullptr,
                const QStringList* ownNames = nullptr);
  bool Exec(const QString& sql, QString* error = nullptr, PreparedSlot* slot = nullptr);
  // Writes a copy of the library as it is now into `file` (which must not exist), for runs to
  // start from; the file's name is bound, never placed into the statement's text.
  RawResult CopyInto(const QString& file);

  // One of the simulator's own statements: `Text` is a string literal in which %2 to %5 stand for
  // the parts, string literals as well, and then %1 for the owner's schema, quoted. The text is
  // made and its statement found once per library, not at every run.
  struct OwnSql {
    const char* Text;
    const char* Parts[4] = {nullptr, nullptr, nullptr, nullptr};
    bool operator==(const OwnSql& other) const {
      return Text == other.Text && std::equal(std::begin(Parts), std::end(Parts), std::begin(other.Parts));
    }
  };
  // Its columns are read by place: the result names none.
  RawResult RunOwn(const OwnSql& sql, std::vector<QVariant> binds = {});
  // A write transaction that waits (up to the busy timeout) for other workstations.
  bool BeginWrite(QString* error = nullptr);
  bool Commit(QString* error = nullptr);
  void Rollback();

  // The next value of a key counter of the library; 0 when it cannot be had.
  int NextKey(const QString& name, QString* error = nullptr);
  // Whether the owner's schema holds a table or view of this name ("owner.name" or "name").
  bool ObjectExists(const QString& name);

  // The translations of the statements sent to this library, by shape.
  StatementCache& Statements() { return statements_; }
  // Whether `parameterized` prepares and gives the columns `literal` would, so one may run in the
  // place of the other; SQLite's column names count unless the first `namedColumns` are all.
  bool Interchangeable(const QString& parameterized, const QString& literal, int namedColumns);
  // After a change of the schema: what was prepared or translated for it is made anew.
  void SchemaChanged();

  // Finishes a new library: records its engine and creates the catalogue views.
  bool FinishCreate(QString* error);

  // What the library's engine was given at the top (a statement run from inside another one is part
  // of that one), kept while a recording is set: the same work, to be run again straight into SQLite.
  struct RunRecord {
    QString Sql;
    std::vector<QVariant> Binds;
    bool Ok = true;  // whether it ran without an error
    // Sent by the program through a SQL object; else the DM objects' own work (a profile read or
    // saved, a folder's items, a key counter), which the real platform does in its own server.
    bool Program = false;
  };
  void SetRecording(std::vector<RunRecord>* records) { recording_ = records; }
  // While set, the same records are written to a file as each statement ends (see StatementRecorder).
  void SetFileRecording(StatementRecorder* recorder) { recorder_ = recorder; }
  // While set, the CPU time this thread spends in the simulator's statements is added up: each SQL
  // object's statement from its text to its rows (see Metered), and each statement run outside one.
  void SetCpuMeter(double* seconds) { meter_ = seconds; }
  // The statements run in a scope are the program's own (sent through a SQL object), for the records.
  class ProgramStatements {
   public:
    explicit ProgramStatements(LibraryDatabase& db) : db_(db) { ++db_.programDepth_; }
    ~ProgramStatements() { --db_.programDepth_; }
    ProgramStatements(const ProgramStatements&) = delete;
    ProgramStatements& operator=(const ProgramStatements&) = delete;

   private:
    LibraryDatabase& db_;
  };
  // The CPU time of a scope added to the meter, once however deep such scopes nest.
  class Metered {
   public:
    explicit Metered(LibraryDatabase& db);
    ~Metered();
    Metered(const Metered&) = delete;
    Metered& operator=(const Metered&) = delete;

   private:
    LibraryDatabase& db_;
    double start_ = 0;
  };

 private:
  LibraryDatabase(const LibraryConfig& config);
  bool Connect(bool mustExist, QString* error);
  bool CreateCatalogueViews(QString* error);
  // Reads which column names are text in every table of the library (DialectContext::TextColumns).
  void LearnColumnTypes();
  struct Prepared;
  // The statement prepared, from the kept ones when it is there and not running; null on failure
  // (told in `failure`) and for a text of only blanks and comments. One not kept is held by `own`;
  // the kept ones stay kept while a statement runs.
  Prepared* Prepare(const QString& sql, RawResult* failure, bool keep, std::shared_ptr<Prepared>* own,
                    PreparedSlot* slot = nullptr);
  // How a result names its columns: by the caller's names where they are as many, by SQLite's
  // otherwise; not at all unless `Named`.
  struct Naming {
    const QStringList* Own = nullptr;
    bool Named = true;
  };
  RawResult Run(const QString& sql, std::vector<QVariant> binds, PreparedSlot* slot, Naming naming);
  // SQLite's busy handler: one more step of the wait for another workstation, or its end.
  static int BusyStep(void* self, int count);
  bool WaitOnce(int count);
  // Why a statement that ended with `code` failed, when every next one would fail alike.
  dm::StoreFaultInfo FaultOf(int code);
  // Whether the file the library was opened from is no longer at its path (deleted or moved).
  bool FileMoved();
  // A change about to be written into a file no longer at its path is refused: the data would go
  // where nobody finds it. Asked at most once a second.
  bool RefuseWriteToMovedFile(RawResult* result);
  // Reads the rows of a statement whose first step gave `rc` into `result`, up to the bytes the simulator
  // keeps, and its end: the fault it met, or the rows it changed.
  void ReadRows(sqlite3_stmt* stmt, int rc, int columns, bool top, RawResult& result);

  LibraryConfig config_;
  Engine engine_ = Engine::SqlServer;
  DialectContext dialect_;
  FunctionContext functions_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;  // attached read-only, taken as it lies when no log is beside it
  LruCache<std::shared_ptr<Prepared>> prepared_;
  PreparedSlot begin_, commit_, rollback_;
  struct OwnStatement {
    QString Sql;
    PreparedSlot Slot;
  };
  // The own statements by the addresses of their texts, in a table of open addressing a power of
  // two long and at most half full: they are few, and one is looked up at every run.
  struct OwnEntry {
    OwnSql Key{nullptr};
    std::unique_ptr<OwnStatement> Statement;
  };
  OwnStatement& FindOwn(const OwnSql& sql);
  void PlaceOwn(OwnEntry entry);
  std::vector<OwnEntry> own_;
  size_t ownCount_ = 0;
  StatementCache statements_;
  std::vector<RunRecord>* recording_ = nullptr;
  StatementRecorder* recorder_ = nullptr;
  int runDepth_ = 0;
  int programDepth_ = 0;
  double* meter_ = nullptr;
  int meterDepth_ = 0;
  const std::function<bool()>* breaker_ = nullptr;
  // The wait of the lock in hand: when it began; when a stop request was first seen in any wait.
  qint64 waitStartMs_ = 0;
  qint64 stopSeenMs_ = -1;
  bool waitedOut_ = false;
  bool waitStopped_ = false;
  qint64 movedCheckedMs_ = -1;
  bool moved_ = false;
  dm::StoreFaultInfo lastFault_;
};

// Binds a value to a parameter of a statement as the simulator binds a statement's literals.
void BindParameter(sqlite3_stmt* stmt, int index, const QVariant& value);
// The bytes of the texts a statement is bound to, kept until its run ends: SQLite reads them
// where they lie instead of copying each one.
using BoundTexts = QVarLengthArray<char, 1024>;
// The statement's parameters bound to `values` as BindParameter binds them, without the copies it
// makes: numbers are read and ASCII texts narrowed into `texts` where they lie.
void BindValues(sqlite3_stmt* stmt, const std::vector<QVariant>& values, BoundTexts* texts);

// The SQL text of a literal value, for statements the simulator writes itself.
QString SqlQuote(const QString& text);

}  // namespace amb::dmsim
