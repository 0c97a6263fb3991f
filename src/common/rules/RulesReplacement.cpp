#include "common/rules/RulesReplacement.h"

#include <QMap>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/rules/AsideRows.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

const QString kRulesKey = QStringLiteral("AMBRELLIS");

// What became of one statement; the SQL object's answer is kept before its results are released.
struct StatementOutcome {
  bool Ok = false;  // ran, and the database took it
  int Affected = 0;
  QString Answer;  // the database's error text, as " (text)", or empty
};

StatementOutcome RunStatement(SharedState& state, const QString& statement) {
  StatementOutcome outcome;
  outcome.Ok = RunSQL(state, statement) && !SqlFailed(state);
  if (state.Session.SQLObject) {
    outcome.Affected = outcome.Ok ? state.Session.SQLObject->RowsAffected() : 0;
    const QString text = CleanSqlErrorText(state.Session.SQLObject->ErrorText());
    if (!outcome.Ok && !text.isEmpty()) outcome.Answer = QStringLiteral(" (") + text + u')';
  }
  ReleaseSqlResults(state);
  return outcome;
}

void RemoveRows(SharedState& state, const QString& masterKey) {
  if (RunStatement(state, QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS WHERE MASTER_KEY = ") +
                              ExactTextLiteral(masterKey, state.Library.DatabaseEngine))
          .Ok)
    return;
  WriteLog(state, QStringLiteral("Warning: Rows of TREL_SETTINGS under MASTER_KEY %1 could not be removed; "
                                 "nothing reads them")
                      .arg(masterKey));
}

// The line of the first row that the library does not hold as written; 0 when it holds them all.
int FirstRowNotStored(const SharedState& state, const std::vector<SettingsRowValues>& rows,
                      const std::vector<SettingsRowValues>& stored) {
  const bool emptyIsNull = IsOracle(state);
  QMap<QString, int> counts;
  for (const SettingsRowValues& row : stored) ++counts[ComparableRow(row, emptyIsNull)];
  for (const SettingsRowValues& row : rows) {
    int& count = counts[ComparableRow(row, emptyIsNull)];
    if (count == 0) return row.Line;
    --count;
  }
  return 0;
}

RulesReplacement Failed(QString error) {
  RulesReplacement outcome;
  outcome.Error = std::move(error);
  return outcome;
}

RulesReplacement WriteAside(SharedState& state, const std::vector<SettingsRowValues>& rows,
                            const QString& key, const std::function<void(int)>& progress) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (progress) progress(static_cast<int>(i) + 1);
    // The progress pumps events: Exit may have asked the work to stop.
    if (state.Run.CancelFlag) return Failed(QStringLiteral("the import was canceled"));
    const StatementOutcome insert =
        RunStatement(state, InsertSettingsRowStatement(key, rows[i], state.Library.DatabaseEngine));
    if (!insert.Ok || insert.Affected != 1)
      return Failed(
          QStringLiteral("line %1 could not be written%2").arg(QString::number(rows[i].Line), insert.Answer));
  }
  const std::optional<std::vector<SettingsRowValues>> stored = ReadSettingsRows(state, key);
  if (!stored) return Failed(QStringLiteral("the rows written could not be read back"));
  if (const int line = FirstRowNotStored(state, rows, *stored))
    return Failed(QStringLiteral("the library did not store line %1 exactly as written").arg(line));
  if (stored->size() != rows.size())
    return Failed(QStringLiteral("the library holds other rows than the file"));
  RulesReplacement outcome;
  outcome.Ok = true;
  outcome.Inserted = static_cast<int>(rows.size());
  return outcome;
}

// The condition on the old rows that the new ones replace.
QString ReplacedCondition(const SharedState& state, ReplacedRows replaced) {
  const int engine = state.Library.DatabaseEngine;
  const QString rows = QStringLiteral("MASTER_KEY = ") + ExactTextLiteral(kRulesKey, engine);
  if (replaced == ReplacedRows::All) return rows;
  return QStringLiteral("(%1 AND (UPPER(SECTION_KEY) = 'SETTINGS' OR UPPER(SECTION_KEY) LIKE '%2%'%3))")
      .arg(rows, FixSQLText(EscapeLikeLiteral(QStringLiteral("RULE_"), engine)), LikeEscapeClause(engine));
}

// One statement: the old rows step aside as the new ones take their key. It changes nothing unless
// every row written aside is still there, so that rows another copy removed never leave the library
// without its rules.
StatementOutcome SwapIn(SharedState& state, const AsideKeys& keys, ReplacedRows replaced, size_t written) {
  const int engine = state.Library.DatabaseEngine;
  const QString incoming = ExactTextLiteral(keys.Incoming, engine);
  return RunStatement(
      state, QStringLiteral("UPDATE [OWNER].TREL_SETTINGS "
                            "SET MASTER_KEY = CASE WHEN MASTER_KEY = %1 THEN %2 ELSE %1 END "
                            "WHERE (%4 OR MASTER_KEY = %3) "
                            "AND (SELECT COUNT(*) FROM [OWNER].TREL_SETTINGS WHERE MASTER_KEY = %3) = %5")
                 .arg(ExactTextLiteral(kRulesKey, engine), ExactTextLiteral(keys.Replaced, engine), incoming,
                      ReplacedCondition(state, replaced), QString::number(written)));
}

}  // namespace

RulesReplacement ReplaceLibraryRules(SharedState& state, const std::vector<SettingsRowValues>& rows,
                                     const std::function<void(int)>& progress, ReplacedRows replaced,
                                     const std::function<QString()>& refusal) {
  RemoveStoppedAsideRows(state);
  const AsideHold hold(state);
  const AsideKeys& keys = hold.Keys();
  RulesReplacement outcome = WriteAside(state, rows, keys.Incoming, progress);
  if (outcome.Ok && refusal) {
    if (QString refused = refusal(); !refused.isEmpty()) outcome = Failed(std::move(refused));
  }
  if (outcome.Ok) {
    const StatementOutcome swap = SwapIn(state, keys, replaced, rows.size());
    if (!swap.Ok || swap.Affected < static_cast<int>(rows.size()))
      outcome =
          Failed(QStringLiteral("the new rows could not take the place of the old ones%1").arg(swap.Answer));
  }
  RemoveRows(state, outcome.Ok ? keys.Replaced : keys.Incoming);
  return outcome;
}

}  // namespace amb
