#include "admin/NameLookup.h"

#include "common/SharedState.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

QString Select(const NameTable& table) {
  return QStringLiteral("SELECT SYSTEM_ID, %1 FROM [OWNER].%2 WHERE %1 ")
      .arg(QLatin1String(table.NameColumn), QLatin1String(table.Table));
}

// The first row of the pending result and how many rows there were.
std::pair<NamedRow, int> TakeRows(SharedState& state) {
  NamedRow row;
  int count = 0;
  if (state.Session.SQLObject && !SqlFailed(state)) {
    count = state.Session.SQLObject->RowCount();
    if (count > 0) row = {SqlValue(state, 1), SqlValue(state, 2)};
  }
  ReleaseSqlResults(state);
  return {row, row.Found() ? count : 0};
}

}  // namespace

// Blanks typed around a name are a slip of the keyboard: the name is looked up without them, and the
// field then shows the name as the library stores it, so nothing typed is lost by the trim.
NamedRow FindNamed(SharedState& state, const NameTable& table, const QString& name) {
  if (FixSQLText(name).isEmpty()) return {};
  RunSQL(state, Select(table) + QStringLiteral("= '") + FixSQLText(name) + u'\'');
  return TakeRows(state).first;
}

TypedName FindTyped(SharedState& state, const NameTable& table, const QString& text) {
  const NamedRow exact = FindNamed(state, table, text);
  if (exact.Found()) return {TypedMatch::Exact, exact};
  if (FixSQLText(text).isEmpty()) return {};
  const int engine = state.Library.DatabaseEngine;
  RunSQL(state, Select(table) + QStringLiteral("LIKE '") + FixSQLText(EscapeLikeLiteral(text, engine)) +
                    QStringLiteral("%'") + LikeEscapeClause(engine) + QStringLiteral(" ORDER BY ") +
                    QLatin1String(table.NameColumn));
  const auto [row, count] = TakeRows(state);
  if (count == 0) return {};
  if (count > 1) return {TypedMatch::Several, {}};
  return {TypedMatch::Prefix, row};
}

}  // namespace amb
