#pragma once
// Comparisons with REGISTRY.DATA, which a library keeps either as a character column (compared with
// "=") or as a long text (compared with LIKE). Values go in as literals that match themselves: where
// the comparison is LIKE, their wildcards are escaped.
#include <QString>

namespace amb {

struct SharedState;

// The library compares REGISTRY.DATA with LIKE.
bool ComparesWithLike(const SharedState& state);
// "<comparison>'<value>'": DATA holds exactly `value`.
QString DataIs(const SharedState& state, const QString& value);
// " LIKE '<before><value><after>'" on any text column, `value` escaped to match itself on the
// library's engine and the engine's escape clause after it; `before` and `after` go in as written
// (wildcards such as "%").
QString LikeMatching(const SharedState& state, const QString& before, const QString& value,
                     const QString& after);

}  // namespace amb
