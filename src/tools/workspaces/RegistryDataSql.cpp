#include "tools/workspaces/RegistryDataSql.h"

#include "common/SharedState.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRewrites.h"

namespace amb {

namespace {

QString Comparison(const SharedState& state) {
  return state.Library.RegistryDataCompare.trimmed().isEmpty() ? QStringLiteral(" = ")
                                                               : state.Library.RegistryDataCompare;
}

QString LikeLiteral(const SharedState& state, const QString& before, const QString& value,
                    const QString& after) {
  const int engine = state.Library.DatabaseEngine;
  return QStringLiteral(" LIKE '") + before + FixSQLText(EscapeLikeLiteral(value, engine)) + after + u'\'' +
         LikeEscapeClause(engine);
}

}  // namespace

bool ComparesWithLike(const SharedState& state) {
  return Comparison(state).trimmed().compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0;
}

QString DataIs(const SharedState& state, const QString& value) {
  if (ComparesWithLike(state)) return LikeLiteral(state, {}, value, {});
  return Comparison(state) + u'\'' + FixSQLText(value) + u'\'';
}

QString DataBeginsWithOrIs(const SharedState& state, const QString& prefix) {
  if (ComparesWithLike(state)) return LikeLiteral(state, {}, prefix, QStringLiteral("%"));
  return DataIs(state, prefix);
}

QString ContainsPattern(const SharedState& state, const QString& part) {
  return LikeLiteral(state, QStringLiteral("%"), part, QStringLiteral("%"));
}

QString GroupableData(const SharedState& state, const QString& column) {
  if (IsOracleEngine(state.Library.DatabaseEngine)) return column;
  return QStringLiteral("CONVERT(VARCHAR(255), ") + column + u')';
}

}  // namespace amb
