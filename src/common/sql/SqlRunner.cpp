#include "common/sql/SqlRunner.h"

#include <QVariant>
#include <cstdlib>
#include <utility>

#include "common/ErrorCauses.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRewrites.h"

namespace amb {

namespace {

const QString kServerInterfaceMessage = QStringLiteral(
    "Error: Cannot load the DOCSFusion Server Interface. The DOCSFusion server may not be started.\r\n"
    "This is a known OpenText issue described in SD012671. Use the REGSVR32.EXE utility and register the "
    "PCDSERVERIFPS.DLL file in the following location:\r\n"
    "C:\\Program Files (x86)\\Open Text\\DM API\\PCDSERVERIFPS.DLL");

void LogBetweenDashes(SharedState& state, const QString& text) {
  WriteLog(state, DashLine());
  WriteLog(state, text);
  WriteLog(state, DashLine());
}

// The same characters in the same place: a text that shares them cannot change them without a copy.
bool SameText(const QString& kept, const QString& current) {
  return kept.constData() == current.constData() && kept.size() == current.size();
}

// What statements are prepared for: the connected library's facts, kept from one statement to the
// next and taken again once one of them is another text.
const StatementTarget& TargetOf(const SharedState& state) {
  thread_local StatementTarget target;
  const auto& library = state.Library;
  if (target.Engine != library.DatabaseEngine || !SameText(target.DatabaseVersion, library.DatabaseVersion) ||
      !SameText(target.CompatibilityLevel, library.DatabaseCompatibilityLevel) ||
      !SameText(target.Owner, library.OwnerName))
    target = {library.DatabaseEngine, library.DatabaseVersion, library.DatabaseCompatibilityLevel,
              library.OwnerName};
  return target;
}

// The statement as the library's engine will receive it, in `buffer` where it differs from `text`.
const QString& PrepareForLibrary(const SharedState& state, const QString& text, QString& buffer) {
  return PrepareStatement(text, TargetOf(state), buffer);
}

// The buffer statements are prepared in, kept from one statement to the next: a statement's text
// is long, and a new one for each would take and give back a block of the heap every time. A
// statement run while another runs (from a hook of the library) finds it taken and uses a buffer of
// its own.
struct KeptBuffers {
  QString prepared;  // where statements are prepared
};

KeptBuffers& Kept() {
  thread_local KeptBuffers kept;
  return kept;
}

// A statement's start is enough to find it by: a long one (a list of numbers) would bury its cause.
constexpr int kStatementShownLength = 200;

// The first failed statement of a run is named at its end, with the database's answer.
void NoteFailedStatement(SharedState& state, const QString& errorLine, const QString& statement) {
  const QString shown = statement.simplified();
  NoteErrorCause(
      state, ErrorKind::FailedStatement,
      errorLine + QStringLiteral(", in: ") +
          (shown.size() > kStatementShownLength ? shown.left(kStatementShownLength) + QStringLiteral("...")
                                                : shown));
}

void ReportServerInterface(SharedState& state) {
  WriteLog(state, kServerInterfaceMessage);
  if (!state.Settings) return;
  const QString section = QStringLiteral("Warning");
  const QString key = QStringLiteral("RegisterAPI");
  if (Val(state.Settings->GetSetting(kProductName, section, key, QStringLiteral("0"))) != 0) return;
  ShowMessage(state, kServerInterfaceMessage, BoxIcon::Critical);
  state.Settings->SaveSetting(kProductName, section, key, QStringLiteral("-1"));
}

QString SqlErrorLine(int number, const QString& errorText, const QString& library) {
  const QString cleaned = CleanSqlErrorText(errorText);
  if (cleaned.isEmpty())
    return QStringLiteral("SQL Error #%1 encountered in library %2").arg(QString::number(number), library);
  return QStringLiteral("SQL Error #%1 (%2) encountered in library %3")
      .arg(QString::number(number), cleaned, library);
}

bool StartsWithWord(const QString& statement, QStringView word) {
  return statement.startsWith(word, Qt::CaseInsensitive);
}

// Logs what the database carried out; these lines are kept only while verbose logging is on, so
// they are built only then. A result with rows is put on its first row all the same.
void LogSuccess(SharedState& state, int executeResult, const QString& statement, const QString& library,
                bool verbose) {
  dm::DmSqlObject& sql = *state.Session.SQLObject;
  if (executeResult != 0) {
    if (verbose) WriteLog(state, QStringLiteral("SQL Instruction Executed Successfully on %1.").arg(library));
    return;
  }
  const int affected = sql.RowsAffected();
  const int returned = affected == 0 ? sql.RowCount() : 0;
  if (!verbose) {
    if (returned != 0) sql.SetRow(1);
    return;
  }
  if (affected != 0) {
    WriteLog(state, QStringLiteral("SQL Instruction Executed Successfully on %1 with %2 row(s) processed.")
                        .arg(library, QString::number(std::abs(affected))));
  } else if (returned != 0) {
    WriteLog(state, QStringLiteral("SQL Instruction Executed Successfully on %1 with %2 row(s) returned.")
                        .arg(library, QString::number(std::abs(returned))));
    sql.SetRow(1);
  } else if (StartsWithWord(statement, u"INSERT") || StartsWithWord(statement, u"UPDATE") ||
             StartsWithWord(statement, u"DELETE")) {
    WriteLog(state,
             QStringLiteral("SQL Instruction Executed with nothing added or changed in library ") + library);
  } else {
    WriteLog(state, QStringLiteral("SQL Instruction Executed Successfully on ") + library);
  }
  if (StartsWithWord(statement, u"SELECT COUNT(*)"))
    WriteLog(state, QStringLiteral("SQL Results: ") + FormatWhole(Val(sql.ColumnValue(1).toString())));
}

// Logs a statement the database refused, whatever the verbose setting: a failed statement keeps its
// work queued, and the log tells why. Without verbose logging the statement itself comes first.
void LogFailure(SharedState& state, int number, int executeResult, const QString& statement,
                const QString& library, bool verbose) {
  ++state.Run.FailedStatements;
  if (!verbose) WriteLogAlways(state, statement);
  if (number == dm::kServerInterfaceUnavailable || executeResult == dm::kServerInterfaceUnavailable) {
    ReportServerInterface(state);
    NoteFailedStatement(state, QStringLiteral("the server interface could not be loaded"), statement);
    return;
  }
  const QString line = SqlErrorLine(number, state.Session.SQLObject->ErrorText(), library);
  WriteLogAlways(state, line);
  NoteFailedStatement(state, line, statement);
}

bool ServerInterfaceLost(int number, int executeResult) {
  return number == dm::kServerInterfaceUnavailable || executeResult == dm::kServerInterfaceUnavailable;
}

// Logs what the database answered (error numbers 0 and 9 count as success). A refusal that the
// caller holds for judging is kept there instead, unless the server interface is gone.
void LogOutcome(SharedState& state, int executeResult, const QString& statement, const QString& library,
                bool verbose, HeldRefusal* held) {
  const int number = executeResult == 0 ? 0 : state.Session.SQLObject->ErrorNumber();
  if (number == 0 || number == dm::kSqlBenignError) {
    LogSuccess(state, executeResult, statement, library, verbose);
    return;
  }
  // A refusal every next statement would meet is no outcome of a protocol between stations.
  if (NoteLibraryFault(state, library, state.Session.SQLObject->LastFault())) held = nullptr;
  if (held && !ServerInterfaceLost(number, executeResult)) {
    *held = HeldRefusal{true, statement, number, state.Session.SQLObject->ErrorText(), library};
  } else {
    LogFailure(state, number, executeResult, statement, library, verbose);
  }
}

void LogDuration(SharedState& state, const QDateTime& start) {
  WriteLog(state, DashLine());
  const qint64 seconds = state.Moment().toSecsSinceEpoch() - start.toSecsSinceEpoch();
  if (seconds > 1) {
    WriteLog(state, QStringLiteral("Note: Execution took %1 second(s) to complete").arg(seconds));
    WriteLog(state, DashLine());
  }
}

// Without verbose logging the statement's closing lines are not written; the dashed line that ends
// them still becomes the log's last line, so that a line repeated after the statement is written
// again as it was before.
void CloseQuietly(SharedState& state) {
  WriteLog(state, DashLine(), false);
}

// Without a library object nothing can be named in the log: the error block, and false.
bool NoLibraryObject(SharedState& state) {
  WriteLog(state, DashLine());
  LogError(state, 0, QStringLiteral("RunSQL"), kLibraryObjectNotSet);
  WriteLog(state, DashLine());
  return false;
}

// `buffer`: where the statement is prepared, when its text changes.
bool RunPrepared(SharedState& state, const QString& written, QString& buffer, HeldRefusal* held) {
  if (written.isEmpty()) return false;
  if (!CheckFusion(state, QStringLiteral("RunSQL"))) return false;

  if (!IsSet(state.Session.SQLObject)) {
    const QString text = QStringLiteral("Error: psql Object connection has been lost!");
    LogBetweenDashes(state, text);
    ShowMessage(state, text, BoxIcon::Critical);
    return false;
  }
  if (!state.Session.LibraryObject) return NoLibraryObject(state);
  const QString library = state.Session.LibraryObject->Name();
  if (library.isEmpty()) {
    const QString text = QStringLiteral("Error: Library Name appears to have been lost");
    LogBetweenDashes(state, text);
    ShowMessage(state, text, BoxIcon::Critical);
    return false;
  }

  dm::DmSqlObject& sql = *state.Session.SQLObject;
  sql.ReleaseResults();
  // Said once when it was found; the work that sends this statement stays queued.
  if (!state.Library.Faults.empty() && FaultOfLibrary(state, library)) return false;
  const bool verbose = VerboseLogging(state);
  std::optional<QDateTime> start;
  if (verbose) start = state.Moment();
  const QString& statement = PrepareForLibrary(state, written, buffer);

  if (verbose) {
    WriteLog(
        state,
        QStringLiteral("Executing %1 SQL Instruction on %2").arg(state.Library.DatabaseEngineName, library));
    WriteLog(state, statement);
  }

  sql.ReleaseResults();
  const int result = sql.Execute(statement);
  LogOutcome(state, result, statement, library, verbose, held);
  if (start) {
    LogDuration(state, *start);
  } else {
    CloseQuietly(state);
  }
  return true;
}

bool RunStatement(SharedState& state, const QString& written, HeldRefusal* held) {
  QString buffer = std::move(Kept().prepared);
  const bool ran = RunPrepared(state, written, buffer, held);
  Kept().prepared = std::move(buffer);
  return ran;
}

}  // namespace

bool RunSQL(SharedState& state, QString statement) {
  return RunStatement(state, statement, nullptr);
}

bool RunContestedSQL(SharedState& state, QString statement, HeldRefusal& refusal) {
  refusal = HeldRefusal{};
  return RunStatement(state, statement, &refusal);
}

void SettleExpectedRefusal(SharedState& state, HeldRefusal& refusal, const QString& reason) {
  if (!refusal.Held) return;
  refusal.Held = false;
  if (!VerboseLogging(state)) return;
  const QString answer = CleanSqlErrorText(refusal.ErrorText);
  WriteLog(state, QStringLiteral("SQL Instruction Not Carried Out on %1 because %2%3")
                      .arg(refusal.Library, reason,
                           answer.isEmpty() ? QString() : QStringLiteral(" (") + answer + u')'));
}

void SettleUnexpectedRefusal(SharedState& state, HeldRefusal& refusal) {
  if (!refusal.Held) return;
  refusal.Held = false;
  ++state.Run.FailedStatements;
  // While verbose logging is on, the statement was logged as it was sent.
  if (!VerboseLogging(state)) WriteLogAlways(state, refusal.Statement);
  const QString line = SqlErrorLine(refusal.Number, refusal.ErrorText, refusal.Library);
  WriteLogAlways(state, line);
  NoteFailedStatement(state, line, refusal.Statement);
}

namespace {

// A cell's text as QVariant::toString gives it; a text is taken out of the value, and a whole
// number written at once, without the variant's conversion.
QString CellText(QVariant&& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return std::move(*static_cast<QString*>(value.data()));
    case QMetaType::Int:
      return QString::number(*static_cast<const int*>(value.constData()));
    case QMetaType::LongLong:
      return QString::number(*static_cast<const qlonglong*>(value.constData()));
    default:
      return value.toString();
  }
}

}  // namespace

QString SqlValue(SharedState& state, int column) {
  return state.Session.SQLObject ? CellText(state.Session.SQLObject->ColumnValue(column)) : QString();
}

double SqlNumber(SharedState& state, int column) {
  if (!state.Session.SQLObject) return 0;
  QVariant value = state.Session.SQLObject->ColumnValue(column);
  // A whole number is its own value (Val of its digits gives the same, nearest double included);
  // any other cell is read from its text.
  switch (value.typeId()) {
    case QMetaType::Int:
      return *static_cast<const int*>(value.constData());
    case QMetaType::LongLong:
      return static_cast<double>(*static_cast<const qlonglong*>(value.constData()));
    default:
      return Val(CellText(std::move(value)));
  }
}

int RunChange(SharedState& state, const QString& statement, bool* failed) {
  const bool refused = !RunSQL(state, statement) || SqlFailed(state);
  const int changed = refused ? 0 : state.Session.SQLObject->RowsAffected();
  ReleaseSqlResults(state);
  if (failed) *failed = refused;
  return changed;
}

int SqlNextRow(SharedState& state) {
  return state.Session.SQLObject ? state.Session.SQLObject->NextRow() : 0;
}

void ReleaseSqlResults(SharedState& state) {
  if (state.Session.SQLObject) state.Session.SQLObject->ReleaseResults();
}

bool SqlFailed(const SharedState& state) {
  if (!state.Session.SQLObject) return true;
  // A statement a library's fault kept from being sent failed as surely as one sent.
  if (ConnectedLibraryFaulted(state)) return true;
  const int number = state.Session.SQLObject->ErrorNumber();
  return number != 0 && number != dm::kSqlBenignError;
}

int SqlRowCount(const SharedState& state) {
  return SqlFailed(state) ? 0 : state.Session.SQLObject->RowCount();
}

int SqlRowsAffected(const SharedState& state) {
  return SqlFailed(state) ? 0 : state.Session.SQLObject->RowsAffected();
}

int NextSystemKey(SharedState& state) {
  if (!state.Session.SQLObject || ConnectedLibraryFaulted(state)) {
    ++state.Run.FailedStatements;
    return 0;
  }
  const int key = state.Session.SQLObject->NextKey(QStringLiteral("SYSTEMKEY"));
  if (key != 0) return key;
  ++state.Run.FailedStatements;
  NoteErrorCause(state, ErrorKind::FailedStatement,
                 QStringLiteral("the library gave no new SYSTEMKEY number"));
  if (state.Session.LibraryObject)
    NoteLibraryFault(state, state.Session.LibraryObject->Name(), state.Session.SQLObject->LastFault());
  return 0;
}

std::optional<int> RunForRowCount(SharedState& state, const QString& statement) {
  if (!RunSQL(state, statement) || SqlFailed(state)) return std::nullopt;
  return state.Session.SQLObject->RowCount();
}

std::optional<int> RunForCount(SharedState& state, const QString& statement) {
  std::optional<int> count;
  if (RunSQL(state, statement) && !SqlFailed(state)) count = ClampToInt(SqlNumber(state));
  ReleaseSqlResults(state);
  return count;
}

void RunAndRelease(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  ReleaseSqlResults(state);
}

QString RunForValue(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  const QString value = SqlValue(state);
  ReleaseSqlResults(state);
  return value;
}

double RunForNumber(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  const double value = SqlNumber(state);
  ReleaseSqlResults(state);
  return value;
}

}  // namespace amb
