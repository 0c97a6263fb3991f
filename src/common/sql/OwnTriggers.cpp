// Tells the program's queue triggers from another's of the same name by the table they are on.
#include "common/sql/OwnTriggers.h"

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryPreparation.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

QString QueueTriggerTable(const QString& trigger) {
  // kQueueTrigger belongs on PROFILE, and every other trigger name on FOLDER_ITEM.
  return trigger == kQueueTrigger ? QStringLiteral("PROFILE") : QStringLiteral("FOLDER_ITEM");
}

TableMaker ProbeTriggerMaker(SharedState& state, const QString& trigger, QString* table) {
  // Oracle looks the trigger up by owner and name. SQL Server resolves owner.trigger with
  // OBJECT_ID, keeps only objects of type TR and reads the table from parent_obj.
  const QString statement =
      IsOracle(state)
          ? QStringLiteral("SELECT TABLE_NAME FROM ALL_TRIGGERS WHERE OWNER = %1 AND TRIGGER_NAME = %2")
                .arg(QuotedSqlText(state.Library.OwnerName.toUpper()), QuotedSqlText(trigger))
          : QStringLiteral(
                "SELECT P.name FROM sysobjects T, sysobjects P "
                "WHERE T.id = OBJECT_ID(%1) AND T.xtype = 'TR' AND P.id = T.parent_obj")
                .arg(QuotedSqlText(state.Library.OwnerName + u'.' + trigger));
  // The answer stays Unknown unless the statement runs and succeeds.
  TableMaker maker = TableMaker::Unknown;
  if (RunSQL(state, statement) && !SqlFailed(state)) {
    // Only the first row's table is read, upper-cased; no row means no trigger of that name.
    const QString found = SqlRowCount(state) > 0 ? SqlValue(state).trimmed().toUpper() : QString();
    // table receives what was found, even when it is the program's own table or empty.
    if (table) *table = found;
    maker = found.isEmpty()                       ? TableMaker::Missing
            : found == QueueTriggerTable(trigger) ? TableMaker::Program
                                                  : TableMaker::Other;
  }
  // Results are released whether or not the statement succeeded.
  ReleaseSqlResults(state);
  return maker;
}

}  // namespace amb
