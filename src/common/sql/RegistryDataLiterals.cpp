/*
 * Builds the right-hand side of REGISTRY.DATA comparisons from the library's configured
 * comparison: blank means " = ", and a LIKE setting sends exact matches through an escaped LIKE
 * pattern.
 */
#include "common/sql/RegistryDataLiterals.h"

#include "common/SharedState.h"
#include "common/sql/SqlLiterals.h"

namespace amb {

namespace {

QString Comparison(const SharedState& state) {
  // A set comparison is used as written, spaces included, so it must carry its own surrounding
  // blanks.
  return state.Library.RegistryDataCompare.trimmed().isEmpty() ? QStringLiteral(" = ")
                                                               : state.Library.RegistryDataCompare;
}

}  // namespace

bool ComparesWithLike(const SharedState& state) {
  // Trimmed and compared without case, so " like " also selects LIKE.
  return Comparison(state).trimmed().compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0;
}

QString DataIs(const SharedState& state, const QString& value) {
  // With nothing before or after, the pattern matches only the value itself.
  if (ComparesWithLike(state)) return LikeMatching(state, {}, value, {});
  return Comparison(state) + u'\'' + FixSQLText(value) + u'\'';
}

QString LikeMatching(const SharedState& state, const QString& before, const QString& value,
                     const QString& after) {
  const int engine = state.Library.DatabaseEngine;
  return QStringLiteral(" LIKE '") + before + FixSQLText(EscapeLikeLiteral(value, engine)) + after + u'\'' +
         LikeEscapeClause(engine);
}

}  // namespace amb
