/*
 * Runs a statement and turns a failed run into a reason in words: the cleaned error text, or a
 * stock phrase when there is none.
 */
#include "common/sql/StatementRefusal.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

std::optional<QString> RunForRefusal(SharedState& state, const QString& statement) {
  const bool ran = RunSQL(state, statement);
  std::optional<QString> reason;
  if (!ran) {
    reason = QStringLiteral("the statement could not be run");
  } else if (SqlFailed(state)) {
    const QString text =
        state.Session.SQLObject ? Trim(CleanSqlErrorText(state.Session.SQLObject->ErrorText())) : QString();
    reason = text.isEmpty() ? QStringLiteral("the database refused it") : text;
  }
  // Released on every path, so no pending result is left for the next statement.
  ReleaseSqlResults(state);
  return reason;
}

}  // namespace amb
