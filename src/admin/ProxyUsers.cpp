/*
 * Reads and writes the library's TREL_PROXY pairs for the proxy window. Load joins each row of the
 * listed type to PEOPLE on both SYSTEM_IDs to get the two user ids. Save checks the pair itself
 * and the other listed pairs, then builds a RowSwap with PairSwap and hands it to ReplaceRows.
 * Delete removes only the pair's rows of the listed type.
 */
#include "admin/ProxyUsers.h"

#include <QStringList>

#include "admin/AdminLibrary.h"
#include "admin/QueryRows.h"
#include "admin/RowSwap.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/rules/AsideRows.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// PROXY_TYPE of the rows the proxy list shows and writes.
constexpr int kListedType = 2;

// The ids come from the library's own SYSTEM_ID columns; as numbers they cannot change a statement.
QString PairCondition(const ProxyPair& pair) {
  return QStringLiteral("PROXY_SOURCE = %1 AND PROXY_TARGET = %2")
      .arg(FormatWhole(Val(pair.SourceId)), FormatWhole(Val(pair.TargetId)));
}

// The new row is written aside under a negative type of this save alone, the old ones set aside
// under the one below it: the list reads type 2 alone, and no other save's rows carry either type.
RowSwap PairSwap(const ProxyPair& pair) {
  // UniqueAsideNumber gives an even number no higher than -1002, so old, one below it, is odd and
  // also below every type the list uses. For example, aside -1234 gives old -1235.
  const int aside = UniqueAsideNumber();
  const int old = aside - 1;
  const QString where = QStringLiteral(" WHERE ") + PairCondition(pair);
  RowSwap swap;
  // Exactly one row is written aside, and SwapIn's count test requires that single row before it
  // retypes anything. Until then, Load cannot see the new row because it reads type 2 alone.
  swap.InsertAside
      << QStringLiteral(
             "INSERT INTO [OWNER].TREL_PROXY (PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, PROXY_TYPE) "
             "VALUES(%1, %2, %3, %4)")
             .arg(FormatWhole(Val(pair.SourceId)), FormatWhole(Val(pair.TargetId)), FormatWhole(pair.Rights),
                  QString::number(aside));
  // Every row of the pair that is not set aside, whatever its type, gives way to the new one.
  swap.SwapIn =
      QStringLiteral(
          "UPDATE [OWNER].TREL_PROXY SET PROXY_TYPE = CASE WHEN PROXY_TYPE = %1 THEN %2 ELSE %3 END")
          .arg(QString::number(aside), QString::number(kListedType), QString::number(old)) +
      where +
      QStringLiteral(
          " AND (PROXY_TYPE = %1 OR PROXY_TYPE >= 0 OR PROXY_TYPE IS NULL) "
          "AND (SELECT COUNT(*) FROM [OWNER].TREL_PROXY WHERE PROXY_TYPE = %1) = 1")
          .arg(aside);
  // The %1 is left open here and filled twice below, once with each marker, so the two deletes
  // differ only in the type they remove.
  const QString remove =
      QStringLiteral("DELETE FROM [OWNER].TREL_PROXY") + where + QStringLiteral(" AND PROXY_TYPE = %1");
  swap.DropAside = remove.arg(aside);
  swap.DropOld = remove.arg(old);
  swap.AsideToken = QString::number(aside);
  swap.AsideKind = ProxyAsideKind();
  return swap;
}

}  // namespace

const QStringList& AccessRightsEntries() {
  static const QStringList entries = {QStringLiteral("1 - Add Only"), QStringLiteral("2 - Add and Remove")};
  return entries;
}

ProxyUsers::ProxyUsers(SharedState& state) : state_(state) {}

std::vector<ProxyPair> ProxyUsers::Load() {
  std::vector<ProxyPair> pairs;
  ForEachRow(
      state_,
      QStringLiteral(
          "SELECT PS.USER_ID, PT.USER_ID, WP.PROXY_SOURCE, WP.PROXY_TARGET, WP.ACCESSRIGHTS "
          "FROM [OWNER].TREL_PROXY WP LEFT OUTER JOIN [OWNER].PEOPLE PS ON PS.SYSTEM_ID = WP.PROXY_SOURCE "
          "LEFT OUTER JOIN [OWNER].PEOPLE PT ON PT.SYSTEM_ID = WP.PROXY_TARGET "
          "WHERE WP.PROXY_TYPE = %1 "
          "ORDER BY PS.USER_ID")
          .arg(kListedType),
      [&] {
        const ProxyPair pair{SqlValue(state_, 1), SqlValue(state_, 2), SqlValue(state_, 3),
                             SqlValue(state_, 4), ValAsInt(SqlValue(state_, 5))};
        // The outer joins keep TREL_PROXY rows whose user is not in PEOPLE. A row is listed only
        // when both user ids read non-empty.
        if (!pair.Source.isEmpty() && !pair.Target.isEmpty()) pairs.push_back(pair);
      });
  return pairs;
}

bool ProxyUsers::Save(const ProxyPair& pair, const std::vector<ProxyPair>& others) {
  // Both the user ids and the SYSTEM_IDs are checked. A pair is refused when either side is unset,
  // or when both sides name the same user by user id or by SYSTEM_ID.
  if (pair.Source.isEmpty() || pair.Target.isEmpty() || Val(pair.SourceId) == 0 || Val(pair.TargetId) == 0 ||
      pair.Source == pair.Target || pair.SourceId == pair.TargetId) {
    ShowMessage(state_, QStringLiteral("Cannot save this item"), BoxIcon::Information);
    return false;
  }
  for (const ProxyPair& other : others)
    if (other.SamePair(pair) || (other.Source == pair.Source && other.Target == pair.Target)) {
      ShowMessage(
          state_,
          QStringLiteral("Cannot save this item - a proxy relationship already exists between %1 and %2")
              .arg(pair.Source, pair.Target),
          BoxIcon::Information);
      return false;
    }
  const BusyPointer busy(state_);
  // When ReplaceRows returns false, the live rows are as they were, which is what the message
  // below tells the user.
  if (ReplaceRows(state_, PairSwap(pair))) return true;
  ShowMessage(state_,
              QStringLiteral("Error: Unable to save the proxy relationship between %1 and %2 in library %3 - "
                             "nothing was changed")
                  .arg(pair.Source, pair.Target, ConnectedLibraryName(state_)),
              BoxIcon::Critical);
  return false;
}

bool ProxyUsers::Delete(const ProxyPair& pair) {
  // Only rows of the listed type are deleted, so rows another save holds aside under a negative
  // type are left to that save. A failed delete gives -1 and so also returns false.
  return RowsChanged(state_, QStringLiteral("DELETE FROM [OWNER].TREL_PROXY WHERE ") + PairCondition(pair) +
                                 QStringLiteral(" AND PROXY_TYPE = %1").arg(kListedType)) > 0;
}

}  // namespace amb
