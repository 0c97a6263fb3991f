#include "admin/RowSwap.h"

#include "admin/QueryRows.h"

namespace amb {

RowSwap SubscriptionRowSwap(const QString& subKey, const QString& item,
                            const std::vector<std::pair<QString, QString>>& values) {
  const QString family = QStringLiteral(
      "DELETE FROM [OWNER].TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS' AND "
      "SECTION_KEY = 'SUBSCRIPTION' AND SUB_KEY ");
  const QString aside = subKey + QStringLiteral("_NEW");
  const QString old = subKey + QStringLiteral("_OLD");
  const QString rows = QStringLiteral(" AND ") + item;
  RowSwap swap;
  swap.ClearAside = family + QStringLiteral("IN ('%1', '%2')").arg(aside, old) + rows;
  for (const auto& [intValue, charValue] : values)
    swap.InsertAside
        << QStringLiteral(
               "INSERT INTO [OWNER].TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, INT_VAL, CHAR_VAL) "
               "VALUES('AMBRELLIS', 'SUBSCRIPTION', '%1', %2, %3)")
               .arg(aside, intValue, charValue);
  swap.SwapIn =
      QStringLiteral(
          "UPDATE [OWNER].TREL_SETTINGS SET SUB_KEY = CASE WHEN SUB_KEY = '%1' THEN '%2' ELSE '%3' END "
          "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'SUBSCRIPTION' AND SUB_KEY IN ('%2', '%1')")
          .arg(aside, subKey, old) +
      rows;
  swap.DropOld = family + QStringLiteral("= '%1'").arg(old) + rows;
  return swap;
}

bool ReplaceRows(SharedState& state, const RowSwap& swap) {
  if (RowsChanged(state, swap.ClearAside) < 0) return false;
  for (const QString& insert : swap.InsertAside) {
    if (RowsChanged(state, insert) == 1) continue;
    RowsChanged(state, swap.ClearAside);
    return false;
  }
  // The swap must take every row written aside; fewer means the rows it picks are not the ones
  // written, and the old rows are still the live ones.
  if (RowsChanged(state, swap.SwapIn) < static_cast<int>(swap.InsertAside.size())) {
    RowsChanged(state, swap.ClearAside);
    return false;
  }
  // Rows left aside are no live rows; the next save of the same item removes them.
  RowsChanged(state, swap.DropOld);
  return true;
}

}  // namespace amb
