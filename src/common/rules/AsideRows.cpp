// The keys of a rules replacement's rows written aside, their holder, and the removal of a stopped
// replacement's rows.
#include "common/rules/AsideRows.h"

#include <QRandomGenerator>
#include <QStringList>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/library/QueueItem.h"
#include "common/library/SettingsRowValues.h"
#include "common/library/SettingsTable.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"
#include "platform/host/StationClaim.h"

namespace amb {

namespace {

// The holder rows, beside the system's own: SECTION_KEY the token, CHAR_VAL the station.
const QString kHolderKey = kSystemMasterKey + QStringLiteral("_ASIDE");

// For token T the keys are T itself, AMBRELLIS_IMPORT_T and AMBRELLIS_REPLACED_T. An empty token
// gives the bare prefixes, which UnheldAsideRows uses for its LIKE patterns.
AsideKeys KeysOf(const QString& token) {
  return {token, QStringLiteral("AMBRELLIS_IMPORT_") + token, QStringLiteral("AMBRELLIS_REPLACED_") + token};
}

// The claim of a token: a name no station can have, as none begins with a dot.
QString ClaimOf(const QString& token) {
  return QStringLiteral(".rules-aside.") + token;
}

// True only when the statement ran and the runner reports no failure; the results are released in
// both cases.
bool Run(SharedState& state, const QString& statement) {
  const bool ok = RunSQL(state, statement) && !SqlFailed(state);
  ReleaseSqlResults(state);
  return ok;
}

// The statements that remove what a stopped save of `kind` left under `token`.
QStringList RemovalsOf(const QString& kind, const QString& token, int engine) {
  // The rules kind deletes every row under both the incoming and the replaced MASTER_KEY.
  if (kind == RulesAsideKind()) {
    const AsideKeys keys = KeysOf(token);
    QStringList removals;
    for (const QString& key : {keys.Incoming, keys.Replaced})
      removals << QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS WHERE MASTER_KEY = ") +
                      ExactTextLiteral(key, engine);
    return removals;
  }
  if (kind == ProxyAsideKind()) {
    // The proxy kind's token must parse as a whole number. Otherwise no removals are returned,
    // which RemoveStopped treats as not removed, keeping the holder row. Token 7 deletes
    // PROXY_TYPE 7 and 6.
    bool number = false;
    const qint64 type = token.toLongLong(&number);
    if (!number) return {};
    return {QStringLiteral("DELETE FROM [OWNER].TREL_PROXY WHERE PROXY_TYPE IN (%1, %2)")
                .arg(QString::number(type), QString::number(type - 1))};
  }
  // Any other kind names a subscription sub-key: kind K with token T removes the SUB_KEYs K_NEW_T
  // and K_OLD_T.
  return {QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS "
                         "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'SUBSCRIPTION' "
                         "AND SUB_KEY IN (%1, %2)")
              .arg(ExactTextLiteral(kind + QStringLiteral("_NEW_") + token, engine),
                   ExactTextLiteral(kind + QStringLiteral("_OLD_") + token, engine))};
}

// Deletes the holder row by the holder key and the token as section key, whichever station it
// names.
bool RemoveHolderRow(SharedState& state, const QString& token) {
  const int engine = state.Library.DatabaseEngine;
  return Run(state, QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS "
                                   "WHERE MASTER_KEY = %1 AND SECTION_KEY = %2")
                        .arg(ExactTextLiteral(kHolderKey, engine), ExactTextLiteral(token, engine)));
}

// A stopped replacement's rows go before its holder row, so that a stop in between leaves the
// holder to be found again.
void RemoveStopped(SharedState& state, const QString& kind, const QString& token) {
  const QStringList removals = RemovalsOf(kind, token, state.Library.DatabaseEngine);
  // Each removal runs only while all the ones before it succeeded. The holder row goes only when
  // every removal did, so any failure leaves the holder for the next attempt.
  bool removed = !removals.isEmpty();
  for (const QString& removal : removals) removed = removed && Run(state, removal);
  if (removed && RemoveHolderRow(state, token))
    WriteLog(state,
             QStringLiteral("Removed the rows a stopped save left aside under %1 %2").arg(kind, token));
  else
    WriteLog(state, QStringLiteral("Warning: the rows a stopped save left aside under %1 %2 could not be "
                                   "removed; the next save tries again")
                        .arg(kind, token));
}

}  // namespace

QString RulesAsideKind() {
  return QStringLiteral("STATION");  // the first kind, named before there were others
}

QString ProxyAsideKind() {
  return QStringLiteral("PROXY");
}

// The token is 64 random bits in hex, last 12 digits upper-cased: hex 1a2b3c4d5e6f7081 gives
// 3C4D5E6F7081. A value whose hex has fewer than 12 digits gives a shorter token.
AsideHold::AsideHold(SharedState& state)
    : AsideHold(state, QString::number(QRandomGenerator::global()->generate64(), 16).right(12).toUpper(),
                RulesAsideKind()) {}

// The keys are set even without claims. The holder row is written only after the claim is Taken,
// and the result of its insert is not checked.
AsideHold::AsideHold(SharedState& state, const QString& token, const QString& kind) : state_(state) {
  keys_ = KeysOf(token);
  if (!state_.Claims) return;
  claimed_ = state_.Claims->Take(ClaimOf(token), QStringLiteral("writing rows aside")).Outcome ==
             host::ClaimOutcome::Taken;
  if (!claimed_) return;
  SettingsRowValues holder;
  holder[ExchangeColumn::SectionKey] = token;
  holder[ExchangeColumn::SubKey] = kind;
  holder[ExchangeColumn::CharVal] = StationName(state_);
  holder[ExchangeColumn::KeyType] = QString::number(kTextKeyType);
  Run(state_, InsertSettingsRowStatement(kHolderKey, holder, state_.Library.DatabaseEngine));
}

// Only a hold that took the claim deletes its holder row and then retires the claim. The rows
// under Incoming and Replaced are not touched here.
AsideHold::~AsideHold() {
  if (!claimed_) return;
  RemoveHolderRow(state_, keys_.Token);
  state_.Claims->Retire(ClaimOf(keys_.Token));
}

QStringList UnheldAsideRows(SharedState& state) {
  const std::optional<std::vector<SettingsRowValues>> holders = ReadSettingsRows(state, kHolderKey);
  // Holder rows that cannot be read give an empty list, the same as when there are none.
  if (!holders) return {};
  QStringList held;
  for (const SettingsRowValues& holder : *holders) {
    const AsideKeys keys = KeysOf(holder[ExchangeColumn::SectionKey].value_or(QString()));
    held << keys.Incoming << keys.Replaced;
  }
  const int engine = state.Library.DatabaseEngine;
  // The prefix is escaped for LIKE, then for a SQL literal, and the engine's ESCAPE clause is
  // appended.
  const auto like = [engine](const QString& prefix) {
    return QStringLiteral("MASTER_KEY LIKE '%1%'%2")
        .arg(FixSQLText(EscapeLikeLiteral(prefix, engine)), LikeEscapeClause(engine));
  };
  const bool ran =
      RunSQL(state, QStringLiteral("SELECT MASTER_KEY, COUNT(*) FROM [OWNER].TREL_SETTINGS "
                                   "WHERE %1 OR %2 GROUP BY MASTER_KEY ORDER BY MASTER_KEY")
                        .arg(like(KeysOf(QString()).Incoming), like(KeysOf(QString()).Replaced)));
  QStringList unheld;
  if (ran && !SqlFailed(state) && state.Session.SQLObject->RowCount() > 0) {
    do {
      const QString key = SqlValue(state, 1);
      const QString count = SqlValue(state, 2);
      // Each key not among the held keys is listed with its count, as in "AMBRELLIS_IMPORT_X (3
      // rows)", or with "1 row" when the count is 1.
      if (!key.isEmpty() && !held.contains(key))
        unheld << QStringLiteral("%1 (%2)").arg(
            key, count == QLatin1String("1") ? QStringLiteral("1 row") : count + QStringLiteral(" rows"));
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return unheld;
}

void RemoveStoppedAsideRows(SharedState& state) {
  // Without claims no copy can tell a stopped save from a running one, so nothing is removed.
  if (!state.Claims) return;
  const std::optional<std::vector<SettingsRowValues>> holders = ReadSettingsRows(state, kHolderKey);
  if (!holders) return;
  const QString station = StationName(state);
  for (const SettingsRowValues& holder : *holders) {
    const QString token = holder[ExchangeColumn::SectionKey].value_or(QString());
    // Holder rows with no token, or naming another station (compared without regard to case), are
    // skipped.
    if (token.isEmpty() ||
        holder[ExchangeColumn::CharVal].value_or(QString()).compare(station, Qt::CaseInsensitive))
      continue;
    const QString claim = ClaimOf(token);
    if (state.Claims->Holds(claim)) continue;  // this copy's own, under way
    // The claim is taken before removing, so two copies of the same station cannot remove the same
    // rows at once. It is retired after the removal whether or not that succeeded.
    if (state.Claims->Take(claim, QStringLiteral("removing a stopped import's rows")).Outcome !=
        host::ClaimOutcome::Taken)
      continue;  // a living copy's, or one that cannot be told
    // A holder row without a SubKey is read as the rules kind.
    RemoveStopped(state, holder[ExchangeColumn::SubKey].value_or(RulesAsideKind()), token);
    state.Claims->Retire(claim);
  }
}

}  // namespace amb
