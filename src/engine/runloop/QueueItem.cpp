/*
 * Builds the SQL fragments that pick the queue rows of one item and the rows no other workstation
 * holds, with this workstation's name escaped for quoted literals. It also tells one client and
 * its library apart by fixed names.
 */
#include "engine/runloop/QueueItem.h"

#include "common/SharedState.h"
#include "common/sql/SqlLiterals.h"

namespace amb {

QString MachineLiteral(const SharedState& state) {
  return FixSQLText(state.Program.MachineName);
}

QString QueueItemCondition(const SharedState& state, int sid, QueueItemKind kind) {
  QString condition = QStringLiteral("SID = %1").arg(sid);
  // Without the TABLE_NAME column kinds cannot be told apart, so the SID alone picks the rows.
  if (state.Library.QueueTableNameColumn.isEmpty()) return condition;
  if (kind == QueueItemKind::FolderItem) return condition + QStringLiteral(" AND TABLE_NAME = 'FOLDER_ITEM'");
  return condition + QStringLiteral(" AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')");
}

QString NotHeldElsewhere(const SharedState& state) {
  return QStringLiteral(" AND (LOCKED_BY = '%1' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)")
      .arg(MachineLiteral(state));
}

bool IsGarrodenClient(const SharedState& state) {
  // Compares only the first 13 characters of the client name, upper-cased.
  return state.Program.ClientName.left(13).toUpper() == QLatin1String("GARRODEN VOLK");
}

bool IsClientLibrary(const SharedState& state, const QString& library) {
  return IsGarrodenClient(state) && library.toUpper() == QLatin1String("AMBRELLIS");
}

}  // namespace amb
