#include "setup/TriggerProbe.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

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
      result = value.isEmpty()               ? TriggerState::Missing
               : value == QLatin1String("0") ? TriggerState::Enabled
                                             : TriggerState::Disabled;
    }
  }
  ReleaseSqlResults(state);
  return result;
}

bool TriggerReportedInvalid(SharedState& state, const QString& trigger) {
  const QString statement =
      QStringLiteral(
          "SELECT STATUS FROM ALL_OBJECTS "
          "WHERE OWNER = %1 AND OBJECT_NAME = %2 AND OBJECT_TYPE = 'TRIGGER'")
          .arg(QuotedSqlText(state.Library.OwnerName.toUpper()), QuotedSqlText(trigger));
  const bool invalid = RunSQL(state, statement) && !SqlFailed(state) && SqlRowCount(state) > 0 &&
                       SqlValue(state).trimmed().toUpper() == QLatin1String("INVALID");
  ReleaseSqlResults(state);
  return invalid;
}

}  // namespace amb
