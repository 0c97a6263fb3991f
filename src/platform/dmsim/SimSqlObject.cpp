/*
 * Runs statements for the simulated SQL object against a library's database connection. Execute
 * clears earlier results, passes the object, token and library checks in Ready, lets the session
 * hooks run actions and inject failures, then takes a plan of the translated statement and hands
 * it to Run, which sends it to a query, a conditional, a trigger statement or a write transaction.
 * Results are kept as column names and rows read through a 1-based cursor that SetRow, NextRow and
 * ColumnValue move and read. Errors are stored on the object and in the shared state, with SQLite
 * messages reworded for SQL Server or Oracle by FailFromEngine. NextKey hands out SYSTEMKEY values
 * under the same connection checks.
 */
#include "platform/dmsim/SimSqlObject.h"

#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlFunctions.h"
#include "platform/dmsim/TriggerCatalogue.h"

namespace amb::dmsim {

namespace {

// A failure of the transaction around the statements, told as the engine tells its own.
RawResult TransactionFailure(int code, const QString& message, const LibraryDatabase& db) {
  // The code passed in goes through FailFromEngine like an engine code, so a failed begin (5) ends
  // as kErrEngineBase + 5 unless its message matches one of the special cases.
  RawResult result;
  result.Code = code;
  result.Message = message;
  result.Fault = db.LastFault();
  return result;
}

// Statements after which what was prepared for the library may no longer fit its tables.
bool ChangesSchema(const TranslatedStatement& t) {
  using Kind = TranslatedStatement::Kind;
  // Conditionals count because their body may be any statement; writes that are neither queries
  // nor DML, such as definitions, count as well.
  return t.What == Kind::Trigger || t.What == Kind::Conditional ||
         (t.What == Kind::Run && !t.IsQuery && !t.IsDml);
}

}  // namespace

SimSqlObject::SimSqlObject(SimSessionPtr session) : state_(std::move(session), ObjectKind::SqlObject) {}

int SimSqlObject::VendorCode() {
  if (!state_.Alive()) return 0;
  const LibraryConfig* lib = state_.Session()->Library(library_);
  // Gives 0 both for a lost object and for a library the session does not know.
  return lib ? lib->VendorCode : 0;
}

void SimSqlObject::ReleaseResults() {
  // Not clear(): on names shared with the statement that would allocate an empty list of their size.
  columns_ = QStringList();
  rows_.clear();
  current_ = 0;
  rowsAffected_ = 0;
  errorNumber_ = 0;
  errorText_.clear();
  fault_ = {};
}

void SimSqlObject::Fail(Engine engine, int number, const QString& text) {
  ReleaseResults();
  errorNumber_ = number;
  // Source tags stand side by side: "[DMSIM][SQL Server][SQLite] message".
  errorText_ = text.startsWith(u'[') ? EngineTag(engine).trimmed() + text : EngineTag(engine) + text;
  // The same number and text go to the shared state, where LastError reads them.
  state_.SetError(number, errorText_);
}

void SimSqlObject::FailFromEngine(Engine engine, const RawResult& result) {
  const bool oracle = engine == Engine::Oracle;
  if (result.Message.contains(QLatin1String(kSubqueryRowsMessage))) {
    Fail(engine, kErrSubqueryRows,
         oracle ? QStringLiteral("ORA-01427: single-row subquery returns more than one row")
                : QStringLiteral(
                      "Subquery returned more than 1 value. This is not permitted when the subquery follows "
                      "=, !=, <, <= , >, >= or when the subquery is used as an expression."));
    return;
  }
  // SQLite parses brackets and sub-queries nested only so deep; the engines go deeper.
  if (result.Message.contains(QLatin1String("parser stack overflow"))) {
    Fail(engine, kErrUnsupported,
         QStringLiteral("The library simulator does not run this statement form: brackets or sub-queries "
                        "nested this deep"));
    return;
  }
  const int lengthCheck = result.Message.indexOf(QLatin1String("dmsim_len_"));
  if (lengthCheck >= 0) {
    // The marker "dmsim_len_" is 10 characters long, so the rest of the message is the column:
    // "... dmsim_len_TITLE" names TITLE.
    const QString column = result.Message.mid(lengthCheck + 10).trimmed();
    Fail(engine, kErrValueTooLong,
         oracle ? QStringLiteral("ORA-12899: value too large for column %1").arg(column)
                : QStringLiteral("String or binary data would be truncated in column '%1'.").arg(column));
    return;
  }
  // Only the low byte of the code is kept, e.g. 0x213 gives kErrEngineBase + 0x13; the "[SQLite] "
  // prefix makes Fail set the tags side by side.
  Fail(engine, kErrEngineBase + (result.Code & 0xff), QStringLiteral("[SQLite] ") + result.Message);
  // This is set after Fail because Fail's ReleaseResults clears fault_; the reworded cases above
  // keep no fault.
  fault_ = result.Fault;
}

std::shared_ptr<LibraryDatabase> SimSqlObject::Ready() {
  // Before a database is open its engine is unknown, so these messages are worded for SQL Server.
  const Engine fallback = Engine::SqlServer;
  if (!state_.Alive()) {
    Fail(fallback, kErrNotConnected, QStringLiteral("The SQL object is no longer connected to the server."));
    return nullptr;
  }
  if (!state_.Session()->IsValidToken(token_)) {
    Fail(fallback, kErrNotConnected, QStringLiteral("Not logged on: the security token is not valid."));
    return nullptr;
  }
  QString error;
  auto db = state_.Session()->Database(library_, &error);
  if (!db) {
    // A file that cannot be opened is no fault met under work: the library never answered, which
    // its connect says with the session's remedy.
    Fail(fallback, state_.Session()->Library(library_) ? kErrLibraryFile : kErrNotConnected, error);
    return nullptr;
  }
  return db;
}

int SimSqlObject::Execute(const QString& statement) {
  ReleaseResults();
  state_.ClearError();
  SimHooks& hooks = state_.Session()->Hooks();
  // The lambda captures by reference, so it reads the error and row counts as they stand when it
  // is called.
  auto finish = [&](const QString& ran) {
    if (!hooks.LogStatements) return;
    StatementRecord record;
    record.Library = library_;
    record.Text = statement;
    record.Translated = ran;
    record.ErrorNumber = errorNumber_;
    record.ErrorText = errorText_;
    record.RowsAffected = rowsAffected_;
    record.RowCount = RowCount();
    hooks.Statements.push_back(std::move(record));
  };
  auto db = Ready();
  if (!db) {
    finish(QString());
    return errorNumber_;
  }
  const LibraryDatabase::Metered metered(*db);
  const LibraryDatabase::ProgramStatements program(*db);
  // Actions run before the injection checks, so they also see statements that are then failed.
  hooks.RunStatementActions(statement);
  SimHooks::InjectedError injected;
  // When CountStatement fails the statement, the short-circuit means TakeStatementFault is not
  // asked for this statement.
  if (hooks.CountStatement(db->DbEngine(), statement, &injected) ||
      hooks.TakeStatementFault(statement, &injected)) {
    Fail(db->DbEngine(), injected.Number, injected.Text);
    finish(QString());
    // An injected failure numbered 0 still returns -1, so the caller sees it as a failure.
    return errorNumber_ != 0 ? errorNumber_ : -1;
  }
  StatementPlan plan = hooks.CacheStatements ? db->Statements().Plan(*db, statement)
                                             : StatementCache::Single(statement, db->Dialect());
  QString ran;
  Run(*db, *plan.Translation, std::move(plan.Binds), plan.Slot, hooks.LogStatements ? &ran : nullptr);
  // The cursor starts on the first row when there are rows, otherwise before the first.
  current_ = rows_.empty() ? 0 : 1;
  // A plan shared from the cache is logged with its own text rather than the text Run gathered.
  finish(plan.Shared() && hooks.LogStatements ? plan.OwnText() : ran);
  // Last: the plan's shared parts are the cache's, which a change of the schema clears.
  if (ChangesSchema(*plan.Translation)) db->SchemaChanged();
  return errorNumber_;
}

bool SimSqlObject::Run(LibraryDatabase& db, const TranslatedStatement& t, std::vector<QVariant> binds,
                       PreparedSlot* slot, QString* ran) {
  const Engine engine = db.DbEngine();
  switch (t.What) {
    case TranslatedStatement::Kind::Error:
      Fail(engine, t.ErrorNumber, t.ErrorText);
      return false;
    case TranslatedStatement::Kind::NoOp:
      if (!t.RequiredObject.isEmpty() && !db.ObjectExists(t.RequiredObject)) {
        Fail(
            engine, kErrObjectMissing,
            engine == Engine::Oracle
                ? QStringLiteral("ORA-00942: table or view does not exist")
                : QStringLiteral(
                      "Cannot find the object '%1', because it does not exist or you do not have permission.")
                      .arg(t.RequiredObject));
        return false;
      }
      rowsAffected_ = -1;
      return true;
    case TranslatedStatement::Kind::Conditional:
      return RunConditional(db, t, ran);
    case TranslatedStatement::Kind::Trigger: {
      QString unlogged;
      // Without logging, a throwaway string still gives the trigger runner somewhere to write.
      if (auto failure = RunTriggerStatement(db, t.TriggerText, ran ? ran : &unlogged)) {
        Fail(engine, failure->Number, failure->Text);
        return false;
      }
      rowsAffected_ = -1;
      return true;
    }
    case TranslatedStatement::Kind::Run:
      break;
  }
  if (ran) *ran = t.Statements.empty() ? QString() : t.Statements.front();
  // Several statements are logged joined by "; ", e.g. "A" and "B" give "A; B".
  for (size_t i = 1; ran && i < t.Statements.size(); ++i) *ran += QStringLiteral("; ") + t.Statements[i];
  if (t.IsQuery) {
    // The engine's names where the statement names its columns, SQLite's otherwise.
    RawResult r = db.Run(t.Statements.front(), std::move(binds), slot, &t.ColumnNames);
    if (!r.Ok) {
      FailFromEngine(engine, r);
      return false;
    }
    columns_ = std::move(r.Columns);
    rows_ = std::move(r.Rows);
    return true;
  }
  return RunWrites(db, t, std::move(binds), slot);
}

// IF condition statement: the statement runs where the condition holds.
bool SimSqlObject::RunConditional(LibraryDatabase& db, const TranslatedStatement& t, QString* ran) {
  const Engine engine = db.DbEngine();
  const QString test = QStringLiteral("SELECT CASE WHEN (%1) THEN 1 ELSE 0 END").arg(t.Condition);
  // The condition runs as a one-row SELECT that answers 1 or 0.
  if (ran) *ran = test;
  const RawResult r = db.Run(test);
  if (!r.Ok) {
    FailFromEngine(engine, r);
    return false;
  }
  // A false condition, or no row at all, counts as success; rowsAffected_ stays 0 from
  // ReleaseResults and only the test is logged.
  if (r.Rows.empty() || r.Rows[0][0].toInt() == 0) return true;
  QString body;
  // The body runs without binds or a prepared slot, and the log becomes "test; body".
  const bool ok = Run(db, *t.Body, {}, nullptr, ran ? &body : nullptr);
  if (ran) *ran += QStringLiteral("; ") + body;
  return ok;
}

// The statements of a change, in one transaction; the rows changed are the statements' together.
bool SimSqlObject::RunWrites(LibraryDatabase& db, const TranslatedStatement& t, std::vector<QVariant> binds,
                             PreparedSlot* slot) {
  const Engine engine = db.DbEngine();
  QString error;
  if (!db.BeginWrite(&error)) {
    FailFromEngine(engine, TransactionFailure(5, error, db));
    return false;
  }
  int changes = 0;
  for (size_t i = 0; i < t.Statements.size(); ++i) {
    const bool last = i + 1 == t.Statements.size();
    // Earlier statements get copies of the binds, while the last takes them moved along with the
    // prepared slot.
    const RawResult r = db.Run(t.Statements[i], last ? std::move(binds) : binds, last ? slot : nullptr);
    if (!r.Ok) {
      // The rollback comes before the report, so the earlier statements of the change are undone
      // as well.
      db.Rollback();
      FailFromEngine(engine, r);
      return false;
    }
    changes += r.Changes;
  }
  if (!db.Commit(&error)) {
    FailFromEngine(engine, TransactionFailure(1, error, db));
    return false;
  }
  // DML reports the sum of its statements' changes, e.g. 2 and 3 give 5; other writes give -1.
  rowsAffected_ = t.IsDml ? changes : -1;
  return true;
}

void SimSqlObject::SetRow(int row) {
  const int count = RowCount();
  // The cursor is clamped: with 3 rows, -2 gives 0, 5 gives 4 (past the end) and 2 stays 2.
  current_ = row < 1 ? 0 : (row > count ? count + 1 : row);
}

QVariant SimSqlObject::ColumnValue(int column) const {
  if (current_ < 1 || current_ > RowCount() || column < 1 || column > ColumnCount())
    return QVariant(QStringLiteral(""));
  QVariant value = rows_[current_ - 1][column - 1];
  if (!value.isValid()) return QVariant(QStringLiteral(""));
  return value;
}

int SimSqlObject::NextRow() {
  if (current_ < RowCount()) {
    ++current_;
    return 1;
  }
  current_ = RowCount() + 1;
  // With 2 rows from the start, calls answer 1, 1, then 0, leaving the cursor at 3, past the end.
  return 0;
}

QString SimSqlObject::ColumnName(int column) const {
  if (column < 1 || column > ColumnCount()) return QString();
  return columns_[column - 1];
}

int SimSqlObject::NextKey(const QString& keyName) {
  state_.ClearError();
  fault_ = {};
  // Unlike Execute, this keeps the earlier results and sets errors only in the shared state, not
  // errorNumber_.
  if (!state_.Alive() || !state_.Session()->IsValidToken(token_)) {
    state_.SetError(kErrNotConnected, QStringLiteral("Not connected: no key can be had."));
    return 0;
  }
  QString error;
  auto db = state_.Session()->Database(library_, &error);
  if (!db) {
    state_.SetError(kErrNotConnected, error);
    return 0;
  }
  // Only the key counter of SYSTEM_IDs is open to callers; document numbers are the platform's.
  if (keyName.trimmed().compare(QLatin1String("SYSTEMKEY"), Qt::CaseInsensitive) != 0) {
    state_.SetError(kErrEngineBase + 1, QStringLiteral("Unknown key %1.").arg(keyName));
    return 0;
  }
  // A key is a statement on the library's key table, counted and failed as one.
  SimHooks::InjectedError injected;
  // The key is counted by the same hook as a statement, with empty text, so an injected failure
  // can land on it.
  if (state_.Session()->Hooks().CountStatement(db->DbEngine(), QString(), &injected)) {
    state_.SetError(injected.Number, EngineTag(db->DbEngine()) + injected.Text);
    return 0;
  }
  if (state_.Session()->Hooks().TakeKeyFault()) {
    state_.SetError(kErrEngineBase + 1, QStringLiteral("The key %1 cannot be had.").arg(keyName));
    return 0;
  }
  const LibraryDatabase::ProgramStatements program(*db);
  const int key = db->NextKey(keyName, &error);
  // 0 marks failure: the database's message and fault are kept, and 0 is returned as the key.
  if (key == 0) {
    state_.SetError(kErrEngineBase + 1, error);
    fault_ = db->LastFault();
  }
  return key;
}

}  // namespace amb::dmsim
