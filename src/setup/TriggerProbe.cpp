/*
 * Reads the connected library's trigger catalogs, and words the warnings given about triggers that
 * carry the system's names. Each probe runs one query through the shared SQL runner, reads a
 * single value and releases the results before it returns. The text helpers touch no database.
 */
#include "setup/TriggerProbe.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "setup/TriggerTexts.h"

namespace amb {

// On Oracle the status comes from ALL_TRIGGERS under the owner's upper-cased name; on other
// engines OBJECTPROPERTY is asked of the owner-qualified name. Unknown stands only when the query
// could not run or reported failure.
TriggerState ProbeTrigger(SharedState& state, const QString& trigger) {
  const bool oracle = IsOracle(state);
  const QString statement =
      oracle ? QStringLiteral("SELECT STATUS FROM ALL_TRIGGERS WHERE OWNER = %1 AND TRIGGER_NAME = %2")
                   .arg(QuotedSqlText(state.Library.OwnerName.toUpper()), QuotedSqlText(trigger))
             : QStringLiteral("SELECT OBJECTPROPERTY(OBJECT_ID(%1),'ExecIsTriggerDisabled')")
                   .arg(QuotedSqlText(state.Library.OwnerName + u'.' + trigger));
  TriggerState result = TriggerState::Unknown;
  if (RunSQL(state, statement) && !SqlFailed(state)) {
    if (oracle) {
      if (SqlRowCount(state) == 0)
        result = TriggerState::Missing;
      else
        result = SqlValue(state).trimmed().toUpper() == QLatin1String("ENABLED") ? TriggerState::Enabled
                                                                                 : TriggerState::Disabled;
    } else {
      // The property is NULL for a name that is no trigger.
      const QString value = SqlValue(state).trimmed();
      // Example: "0" gives Enabled, "1" gives Disabled, and an empty value gives Missing.
      result = value.isEmpty()               ? TriggerState::Missing
               : value == QLatin1String("0") ? TriggerState::Enabled
                                             : TriggerState::Disabled;
    }
  }
  // Released on every path, failed or not, so the next query on the shared state starts with no
  // results left over.
  ReleaseSqlResults(state);
  return result;
}

bool TriggerReportedInvalid(SharedState& state, const QString& trigger) {
  const QString statement =
      QStringLiteral(
          "SELECT STATUS FROM ALL_OBJECTS "
          "WHERE OWNER = %1 AND OBJECT_NAME = %2 AND OBJECT_TYPE = 'TRIGGER'")
          .arg(QuotedSqlText(state.Library.OwnerName.toUpper()), QuotedSqlText(trigger));
  // The row count and value are read only after the query ran without failure, because && stops at
  // the first false test.
  const bool invalid = RunSQL(state, statement) && !SqlFailed(state) && SqlRowCount(state) > 0 &&
                       SqlValue(state).trimmed().toUpper() == QLatin1String("INVALID");
  ReleaseSqlResults(state);
  return invalid;
}

// Any name other than kProfileTrigger gets the folder-item text.
QString QueueTriggerWithoutIt(const QString& trigger) {
  return trigger == kProfileTrigger
             ? QStringLiteral("no saved document is queued for filing")
             : QStringLiteral("no folder item filed by hand into a folder of Ambrellis's is queued");
}

QString OtherTriggerText(const QString& library, const QString& trigger, const QString& table,
                         const QString& what, const QString& withoutIt) {
  const QString text =
      QStringLiteral(
          "Warning: Trigger %1 in library %2 was not made by Ambrellis (it is on %3): %4, and "
          "leaves it as it is")
          .arg(trigger, library, table, what);
  // Example: with no `withoutIt`, the warning ends at "leaves it as it is.". With one, it goes on
  // to say what the library loses and how to have the system's own trigger made.
  if (withoutIt.isEmpty()) return text + u'.';
  return text + QStringLiteral(
                    " - without Ambrellis's own %1, %2. To have Ambrellis make its own, rename or drop that "
                    "trigger, then run \"Re-install Triggers\" (Setup > Initial Setup...).")
                    .arg(trigger, withoutIt);
}

}  // namespace amb
