#pragma once
// Replaces rows of a table that has no key as one change: the new rows are written aside under a
// marker of this save alone, one statement then makes them the live rows and sets the old ones aside
// under another marker of its own, and the old ones are dropped. That statement changes nothing
// unless every row written aside is still there, so a save whose rows another station removed
// fails and leaves the live rows as they were. A save never touches the rows another save set
// aside, nor counts them.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace amb {

struct SharedState;

struct RowSwap {
  QStringList InsertAside;  // each adds one new row under this save's marker
  QString SwapIn;           // this save's rows become live, the live ones are set aside; changes nothing
                            // when any of this save's rows is missing
  QString DropAside;        // removes this save's rows still aside
  QString DropOld;          // removes the rows this save set aside
  QString AsideToken;       // the marker of this save's rows, and their kind, for their holder row
  QString AsideKind;
};

// A marker no other save uses: a number for a table's type column, or a text to append to a key.
int UniqueAsideNumber();
QString UniqueAsideSuffix();

// The swap of one item's rows of TREL_SETTINGS's subscription family under `subKey`: new rows are
// written aside under "<subKey>_NEW_<token>", the old ones set aside under "<subKey>_OLD_<token>",
// keys the readers of the family, which read `subKey` alone, never take for live rows. `item` is
// the condition that picks the item's rows; each entry of `values` is one new row's INT_VAL and
// CHAR_VAL, as SQL literals.
RowSwap SubscriptionRowSwap(const QString& subKey, const QString& item,
                            const std::vector<std::pair<QString, QString>>& values);

// True when the new rows are the live rows. The rows a stopped save of this station left aside go
// first; this save's rows are held while aside, so that a save stopped half-way leaves them to the next.
bool ReplaceRows(SharedState& state, const RowSwap& swap);

}  // namespace amb
