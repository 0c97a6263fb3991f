/*
 * Helpers for the program's own indexes: they read an index's name from its create statement, ask
 * the connected engine whether that name exists, and build the engine's drop.
 */
#include "common/sql/IndexProbe.h"

#include <QRegularExpression>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

QString IndexNameOf(const QString& createStatement) {
  // Takes the word between INDEX and ON, so "CREATE UNIQUE INDEX T_KEY ON ..." gives T_KEY; a
  // statement without that shape gives an empty text.
  static const QRegularExpression name(QStringLiteral("\\bINDEX\\s+(\\w+)\\s+ON\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  return name.match(createStatement).captured(1);
}

std::optional<bool> IndexPresent(SharedState& state, const QString& name) {
  const QString statement =
      IsOracle(state)
          ? QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = %1").arg(QuotedSqlText(name))
          : QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE name = %1").arg(QuotedSqlText(name));
  // Stays empty when the count could not be run or read, so a caller can tell an unknown answer
  // from a missing index.
  std::optional<bool> present;
  if (RunSQL(state, statement) && !SqlFailed(state)) present = SqlNumber(state) != 0;
  ReleaseSqlResults(state);
  return present;
}

QString DropIndexStatement(const QString& table, const QString& index, int engine) {
  if (dm::IsOracleVendor(engine)) return QStringLiteral("DROP INDEX [OWNER].%1").arg(index);
  return QStringLiteral("if exists (select * from sysindexes where name = '%1') drop index [OWNER].%2.%1")
      .arg(index, table);
}

}  // namespace amb
