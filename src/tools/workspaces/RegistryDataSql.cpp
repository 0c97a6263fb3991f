/*
 * Builds SQL pieces on REGISTRY.DATA: a prefix match that falls back to plain equality where the
 * library does not compare with LIKE, a contains match, and the column in a form that can be
 * grouped and ordered.
 */
#include "tools/workspaces/RegistryDataSql.h"

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"

namespace amb {

QString DataBeginsWithOrIs(const SharedState& state, const QString& prefix) {
  if (ComparesWithLike(state)) return LikeMatching(state, {}, prefix, QStringLiteral("%"));
  return DataIs(state, prefix);
}

QString ContainsPattern(const SharedState& state, const QString& part) {
  return LikeMatching(state, QStringLiteral("%"), part, QStringLiteral("%"));
}

QString GroupableData(const SharedState& state, const QString& column) {
  if (IsOracle(state)) return column;
  return QStringLiteral("CONVERT(VARCHAR(255), ") + column + u')';
}

}  // namespace amb
