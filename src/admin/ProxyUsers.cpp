#include "admin/ProxyUsers.h"

#include <QStringList>

#include "admin/AdminLibrary.h"
#include "admin/QueryRows.h"
#include "admin/RowSwap.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

constexpr int kListedType = 2;
constexpr int kAsideType = -2;  // written, not yet live
constexpr int kOldType = -3;    // replaced, about to go

// The ids come from the library's own SYSTEM_ID columns; as numbers they cannot change a statement.
QString PairCondition(const ProxyPair& pair) {
  return QStringLiteral("PROXY_SOURCE = %1 AND PROXY_TARGET = %2")
      .arg(FormatWhole(Val(pair.SourceId)), FormatWhole(Val(pair.TargetId)));
}

RowSwap PairSwap(const ProxyPair& pair) {
  const QString where = QStringLiteral(" WHERE ") + PairCondition(pair);
  RowSwap swap;
  swap.ClearAside = QStringLiteral("DELETE FROM [OWNER].TREL_PROXY") + where +
                    QStringLiteral(" AND PROXY_TYPE IN (%1, %2)").arg(kAsideType).arg(kOldType);
  swap.InsertAside
      << QStringLiteral(
             "INSERT INTO [OWNER].TREL_PROXY (PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, PROXY_TYPE) "
             "VALUES(%1, %2, %3, %4)")
             .arg(FormatWhole(Val(pair.SourceId)), FormatWhole(Val(pair.TargetId)), FormatWhole(pair.Rights))
             .arg(kAsideType);
  // Every row of the pair, whatever its type, gives way to the new one.
  swap.SwapIn =
      QStringLiteral(
          "UPDATE [OWNER].TREL_PROXY SET PROXY_TYPE = CASE WHEN PROXY_TYPE = %1 THEN %2 ELSE %3 END")
          .arg(kAsideType)
          .arg(kListedType)
          .arg(kOldType) +
      where;
  swap.DropOld = QStringLiteral("DELETE FROM [OWNER].TREL_PROXY") + where +
                 QStringLiteral(" AND PROXY_TYPE = %1").arg(kOldType);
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
          "SELECT PS.USER_ID, PT.USER_ID, WP.PROXY_SOURCE, WP.PROXY_TARGET, WP.ACCESSRIGHTS FROM "
          "[OWNER].TREL_PROXY WP LEFT OUTER JOIN [OWNER].PEOPLE PS ON PS.SYSTEM_ID = WP.PROXY_SOURCE "
          "LEFT OUTER JOIN [OWNER].PEOPLE PT ON PT.SYSTEM_ID = WP.PROXY_TARGET WHERE WP.PROXY_TYPE = 2 "
          "ORDER BY PS.USER_ID"),
      [&] {
        const ProxyPair pair{SqlValue(state_, 1), SqlValue(state_, 2), SqlValue(state_, 3),
                             SqlValue(state_, 4), ValAsInt(SqlValue(state_, 5))};
        if (!pair.Source.isEmpty() && !pair.Target.isEmpty()) pairs.push_back(pair);
      });
  return pairs;
}

bool ProxyUsers::Save(const ProxyPair& pair, const std::vector<ProxyPair>& others) {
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
  if (ReplaceRows(state_, PairSwap(pair))) return true;
  ShowMessage(state_,
              QStringLiteral("Error: Unable to save the proxy relationship between %1 and %2 in library %3 - "
                             "nothing was changed")
                  .arg(pair.Source, pair.Target, ConnectedLibraryName(state_)),
              BoxIcon::Critical);
  return false;
}

bool ProxyUsers::Delete(const ProxyPair& pair) {
  return RowsChanged(state_, QStringLiteral("DELETE FROM [OWNER].TREL_PROXY WHERE ") + PairCondition(pair) +
                                 QStringLiteral(" AND PROXY_TYPE = 2")) > 0;
}

}  // namespace amb
