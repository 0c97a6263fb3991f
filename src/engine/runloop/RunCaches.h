#pragma once
// What a run prepares for the parts it hands rows to: the columns never copied to folders, the
// profile's foreign columns per library, the per-batch caches, and the libraries' search flags that
// the pipeline changes and the run puts back.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

// Rebuilds ExcludeList from "EXCLUDELIST.TXT" in `folder` (the current directory when empty): one
// upper-case column per line that is not blank. A list that is there but cannot be read (no regular
// file, one this user may not read) gives no columns and is said in what this returns ("<path>
// cannot be read (<why> - <what to do>)"); empty when the list was read or is not there.
QString LoadExcludeList(SharedState& state, const QString& folder);

// Learns the library's foreign and multi-value profile columns once per program run.
void CacheForeignColumns(SharedState& state, const QString& library);

// The workspace and qualifier caches and the rules' check marks are read afresh for every batch.
void EmptyBatchCaches(SharedState& state);

// Every library's search-library flag as "-1" / "0", by library number (entry 0 unused).
struct SearchFlags {
  std::vector<QString> Names;  // trimmed, upper case
  std::vector<QString> Flags;
  bool Remembered = false;
};
SearchFlags RememberSearchFlags(SharedState& state);
void RestoreSearchFlags(SharedState& state, const SearchFlags& flags);

}  // namespace amb
