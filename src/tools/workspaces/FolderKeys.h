#pragma once
// What the administrator's search text makes of folder names: the part of a name that an item's
// name is matched with (the key), and the folder query that reads the keys.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

struct SearchText {
  QString Text;            // as entered
  QString Part;            // the character(s) to look for; empty: keys are whole names
  bool RightMost = false;  // the key runs from the part to the end of the name
};

SearchText ParseSearchText(const QString& text);

struct FolderKey {
  QString Number;
  QString Key;
  QString Name;
};

// The SQL expression of a name column's key: the whole name, the name up to and including the
// search part, or (right-most) from the search part to the end.
QString NameKeyExpression(const SharedState& state, const SearchText& search, const QString& column);

// The system's folders of the connected library that hold the search part, with their keys, in
// name order.
QString FolderKeyQuery(const SharedState& state, const SearchText& search);

// The folders whose key no other folder shares; a shared key is logged and its folders left out,
// since an item carrying it cannot tell which of them it means.
std::vector<FolderKey> UnambiguousKeys(SharedState& state, const std::vector<FolderKey>& folders);

}  // namespace amb
