#pragma once
// Writes the SQL of one statement kind for one table of the connected library from the library's
// data dictionary, and remembers every statement it built for the rest of the program run.
#include <QString>

namespace amb {

struct SharedState;

// The statement, with "[OWNER]." before every table name, or "" on failure. The kinds: "SELECT",
// "INSERT", "UPDATE", "DELETE", "UPDATEFROMKEY", "SELALLKEYS", "SELKEYSORDERED",
// "SELALLKEYSANDNAMES", "SELSIDFROMKEY", "DELETEFROMKEY" (in any case). The data-changing kinds and
// "SELSIDFROMKEY" are templates whose values are "#<column>#" placeholders.
QString BuildSQLStatement(SharedState& state, QString TableName, QString StatementKind);

// The statement built earlier for the table's "<table>:<KIND>" key in `library`; "" when none.
QString CachedStatement(const SharedState& state, const QString& key, const QString& library);

}  // namespace amb
