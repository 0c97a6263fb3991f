#pragma once
// The two ways the administration windows run their statements: a query whose rows are read one by
// one, and a change whose count of rows tells what it did.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// Runs the query and calls `row` once per row, while that row is the current one of the SQL object;
// nothing when the query fails or finds none. The result is released.
void ForEachRow(SharedState& state, const QString& statement, const std::function<void()>& row);

// Runs the change; the rows it changed, or -1 when it failed.
int RowsChanged(SharedState& state, const QString& statement);

}  // namespace amb
