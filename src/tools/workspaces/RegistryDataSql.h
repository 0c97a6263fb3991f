#pragma once
// Conditions and expressions on REGISTRY.DATA beyond plain equality (DataIs and ComparesWithLike,
// which the folder tools share): prefix and part matches, and the column in a form that can be
// grouped or ordered where the library keeps it as a long text.
#include <QString>

#include "common/sql/RegistryDataLiterals.h"

namespace amb {

struct SharedState;

// DATA begins with `prefix`: a LIKE pattern where the library compares with LIKE, otherwise the
// same as DataIs.
QString DataBeginsWithOrIs(const SharedState& state, const QString& prefix);
// " LIKE '%<part>%'" with the part escaped: the column holds `part` somewhere.
QString ContainsPattern(const SharedState& state, const QString& part);
// The column as an expression that can be grouped and ordered: converted to a character value on
// SQL Server and Sybase, bare on Oracle.
QString GroupableData(const SharedState& state, const QString& column);

}  // namespace amb
