#pragma once
// Replaces rows of a table that has no key as one change: the new rows are written aside under a
// marker, one statement then makes them the live rows and sets the old ones aside, and the old ones
// are dropped. A failure before that statement leaves the live rows as they were, and removes what
// was written aside.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace amb {

struct SharedState;

struct RowSwap {
  QString ClearAside;       // removes rows set aside by an earlier attempt
  QStringList InsertAside;  // each adds one new row under the marker
  QString SwapIn;           // the marked rows become live, the live ones are set aside
  QString DropOld;          // removes the rows set aside
};

// The swap of one item's rows of TREL_SETTINGS's subscription family under `subKey`: new rows are
// written aside under "<subKey>_NEW", the old ones set aside under "<subKey>_OLD". `item` is the
// condition that picks the item's rows; each entry of `values` is one new row's INT_VAL and CHAR_VAL,
// as SQL literals.
RowSwap SubscriptionRowSwap(const QString& subKey, const QString& item,
                            const std::vector<std::pair<QString, QString>>& values);

// True when the new rows are the live rows.
bool ReplaceRows(SharedState& state, const RowSwap& swap);

}  // namespace amb
