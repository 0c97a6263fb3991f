#include "admin/RowSwap.h"

#include <QRandomGenerator>

#include "admin/QueryRows.h"
#include "common/rules/AsideRows.h"

namespace amb {

int UniqueAsideNumber() {
  // Far below the types in use (2 listed, -2 and -3 set aside by earlier versions), even, and with
  // room for the old rows' marker just below it.
  return -1000 - 2 * static_cast<int>(QRandomGenerator::global()->bounded(1, 1 << 28));
}

QString UniqueAsideSuffix() {
  return QString::number(QRandomGenerator::global()->generate64(), 16).right(12).toUpper();
}

RowSwap SubscriptionRowSwap(const QString& subKey, const QString& item,
                            const std::vector<std::pair<QString, QString>>& values) {
  const QString family = QStringLiteral("MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'SUBSCRIPTION'");
  const QString token = UniqueAsideSuffix();
  const QString aside = subKey + QStringLiteral("_NEW_") + token;
  const QString old = subKey + QStringLiteral("_OLD_") + token;
  const QString rows = QStringLiteral(" AND ") + item;
  RowSwap swap;
  for (const auto& [intValue, charValue] : values)
    swap.InsertAside
        << QStringLiteral(
               "INSERT INTO [OWNER].TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, INT_VAL, CHAR_VAL) "
               "VALUES('AMBRELLIS', 'SUBSCRIPTION', '%1', %2, %3)")
               .arg(aside, intValue, charValue);
  swap.SwapIn =
      QStringLiteral(
          "UPDATE [OWNER].TREL_SETTINGS SET SUB_KEY = CASE WHEN SUB_KEY = '%1' THEN '%2' ELSE '%3' END "
          "WHERE %4 AND SUB_KEY IN ('%2', '%1')")
          .arg(aside, subKey, old, family) +
      rows +
      QStringLiteral(" AND (SELECT COUNT(*) FROM [OWNER].TREL_SETTINGS WHERE %1 AND SUB_KEY = '%2') = %3")
          .arg(family, aside, QString::number(values.size()));
  const QString remove = QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS WHERE ") + family +
                         QStringLiteral(" AND SUB_KEY = '%1'");
  swap.DropAside = remove.arg(aside);
  swap.DropOld = remove.arg(old);
  swap.AsideToken = token;
  swap.AsideKind = subKey;
  return swap;
}

bool ReplaceRows(SharedState& state, const RowSwap& swap) {
  RemoveStoppedAsideRows(state);
  const AsideHold hold(state, swap.AsideToken, swap.AsideKind);
  for (const QString& insert : swap.InsertAside) {
    if (RowsChanged(state, insert) == 1) continue;
    RowsChanged(state, swap.DropAside);
    return false;
  }
  // The swap takes this save's rows all or none: fewer than were written means none went live,
  // and the old rows are still the live ones.
  if (RowsChanged(state, swap.SwapIn) < static_cast<int>(swap.InsertAside.size())) {
    RowsChanged(state, swap.DropAside);
    return false;
  }
  // Rows this save set aside are no live rows; when they cannot be dropped they only take room.
  RowsChanged(state, swap.DropOld);
  return true;
}

}  // namespace amb
