#pragma once
// Conditions and expressions on REGISTRY.DATA, which a library keeps either as a character column
// (compared with "=") or as a long text (compared with LIKE, and converted before it is grouped or
// ordered). Values go in as literals that match themselves: where the comparison is LIKE, their
// wildcards are escaped.
#include <QString>

namespace amb {

struct SharedState;

// "<comparison>'<value>'": DATA holds exactly `value`.
QString DataIs(const SharedState& state, const QString& value);
// DATA begins with `prefix`: a LIKE pattern where the library compares with LIKE, otherwise the
// same as DataIs.
QString DataBeginsWithOrIs(const SharedState& state, const QString& prefix);
// " LIKE '%<part>%'" with the part escaped: the column holds `part` somewhere.
QString ContainsPattern(const SharedState& state, const QString& part);
// The column as an expression that can be grouped and ordered: converted to a character value on
// SQL Server and Sybase, bare on Oracle.
QString GroupableData(const SharedState& state, const QString& column);
// The library compares REGISTRY.DATA with LIKE.
bool ComparesWithLike(const SharedState& state);

}  // namespace amb
