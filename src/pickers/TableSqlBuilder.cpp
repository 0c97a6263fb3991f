/*
 * Builds the SQL of one statement kind for one table and keeps each non-empty result in the shared
 * statement cache, keyed by table, upper-cased kind and library name. On a cache miss, Build reads
 * the table's column entries from the dictionary and feeds them in order to a StatementAssembler,
 * whose joined lists become the statement. Every failure, thrown ones included, is logged and
 * gives an empty string.
 */
#include "pickers/TableSqlBuilder.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "pickers/DictionaryReader.h"
#include "pickers/StatementAssembler.h"

namespace amb {

namespace {

const QString kSource = QStringLiteral("BuildSQLStatement");

const QString kFolderSelect = QStringLiteral(
    "SELECT F.SYSTEM_ID, F.DOCNUMBER, F.PATH, P.DOCNAME, T.USER_ID "
    "FROM [OWNER].FOLDER F, [OWNER].PROFILE P, [OWNER].PEOPLE T "
    "WHERE P.DOCNUMBER = F.DOCNUMBER AND T.SYSTEM_ID = P.TYPIST");

// With owner name "X", "X.PROFILE" becomes "PROFILE" and "Y.PROFILE" stays as it is; an empty
// owner name leaves every table name unchanged instead of matching a bare leading dot.
QString WithoutOwner(const SharedState& state, const QString& table) {
  const QString prefix = state.Library.OwnerName + u'.';
  return !state.Library.OwnerName.isEmpty() && table.startsWith(prefix) ? table.mid(prefix.size()) : table;
}

void Remember(SharedState& state, const QString& key, const QString& library, const QString& statement) {
  auto& cache = state.Caches.StatementCache;
  // The throw is caught in BuildSQLStatement, which logs it under kSource and returns "".
  if (state.Caches.StatementCacheCount == std::numeric_limits<int>::max())
    throw std::overflow_error("The statement cache is full");
  // Resizing to count + 1 before appending puts entry n at index n and leaves index 0 unused: with
  // count 0 the first entry lands at index 1.
  cache.resize(static_cast<size_t>(state.Caches.StatementCacheCount) + 1);
  cache.push_back({key, library, statement});
  ++state.Caches.StatementCacheCount;
}

// Steps from the dictionary to the statement; nothing when a list the kind needs stayed empty, ""
// when the dictionary gave nothing.
std::optional<QString> Build(SharedState& state, const QString& table, const QString& kind) {
  // An unknown kind gives "" rather than nothing, so the caller logs it as unable to build rather
  // than as an error.
  if (!IsStatementKind(kind)) return QString();
  StatementAssembler assembler(table, kind, IsOracle(state));
  // DELETE reads no dictionary and visits no entry before Statement() is asked.
  if (kind != QLatin1String("DELETE")) {
    const std::optional<ColumnTable> columns = ReadColumnTable(state, table, kind);
    if (!columns) return QString();
    if (columns->empty()) {
      LogWithDash(state, QStringLiteral("Warning: No Link tables found to process"));
    } else {
      LogWithDash(state,
                  QStringLiteral("Assembling %1 item(s) for %2").arg(QString::number(columns->size()), kind));
      for (const ColumnEntry& entry : *columns) assembler.Visit(entry);
    }
  }
  return assembler.Statement();
}

}  // namespace

QString CachedStatement(const SharedState& state, const QString& key, const QString& library) {
  const auto& cache = state.Caches.StatementCache;
  // Starts at 1 to match Remember; the size bound stops a count larger than the vector from
  // reading past its end.
  for (int i = 1; i <= state.Caches.StatementCacheCount && i < static_cast<int>(cache.size()); ++i)
    if (cache[i][0] == key && cache[i][1] == library) return cache[i][2];
  return {};
}

QString BuildSQLStatement(SharedState& state, QString TableName, QString StatementKind) {
  try {
    const QString table = WithoutOwner(state, TableName);
    // The folder query is fixed, needs no connected library and is never cached.
    if (StatementKind == QLatin1String("SELECT") && table == QLatin1String("FOLDER")) return kFolderSelect;
    if (!state.Session.LibraryObject) throw std::runtime_error("No library is connected");
    const QString library = state.Session.LibraryObject->Name();
    const QString kind = StatementKind.toUpper();
    // Looked up under the key it is stored with, so a kind asked for in lower case is built once.
    const QString key = table + u':' + kind;
    if (QString cached = CachedStatement(state, key, library); !cached.isEmpty()) return cached;

    WriteLog(state, QStringLiteral("Building %1 SQL Statement for table %2 in library %3")
                        .arg(StatementKind, table, library));
    WriteLog(state, EqualsLine());
    const std::optional<QString> statement = Build(state, table, kind);
    if (!statement) {
      LogError(state, 0, QString(), QString());
      WriteLog(state, DashLine());
      return {};
    }
    // An empty result is not stored, so it is built again on every call.
    if (statement->isEmpty())
      WriteLog(state,
               QStringLiteral("Error: Unable to create SQL Statement %1 for table %2").arg(kind, table));
    else
      Remember(state, key, library, *statement);
    WriteLog(state, DashLine());
    return *statement;
  } catch (const std::exception& e) {
    LogError(state, 0, kSource, QString::fromUtf8(e.what()));
    WriteLog(state, DashLine());
    return {};
  }
}

}  // namespace amb
