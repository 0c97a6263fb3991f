/*
 * Finds entries of the shared state's library cache, where slot 0 is never handed out, and copies
 * the rule settings into an entry, the root folder number as text.
 */
#include "common/LibraryCache.h"

#include <algorithm>

#include "common/SharedState.h"
#include "common/TextSemantics.h"

namespace amb {

LibraryCacheEntry* CurrentCacheEntry(SharedState& state) {
  const int index = state.LibraryCacheIndex;
  // Slot 0 and any index past the end give null.
  if (index < 1 || index >= static_cast<int>(state.LibraryCache.size())) return nullptr;
  return &state.LibraryCache[static_cast<size_t>(index)];
}

LibraryCacheEntry* CacheEntryNamed(SharedState& state, const QString& libraryName) {
  // Only entries 1 to LibraryCacheCount are live; what lies beyond is left over from an earlier count.
  const int live = std::min(state.LibraryCacheCount, static_cast<int>(state.LibraryCache.size()) - 1);
  // A count of 5 with four slots searches entries 1 to 3; the first exact name match wins.
  for (int i = 1; i <= live; ++i)
    if (state.LibraryCache[static_cast<size_t>(i)][cache::Name] == libraryName)
      return &state.LibraryCache[static_cast<size_t>(i)];
  return nullptr;
}

void MirrorRuleSettings(const SharedState& state, LibraryCacheEntry& entry) {
  entry[cache::ProfileExcludeColumn] = state.ProfileExcludeColumn;
  entry[cache::DefaultWorkspace] = state.DefaultWorkspace;
  entry[cache::RootFolderNumber] = FormatWhole(state.RootFolderNumber);
  entry[cache::EmailServer] = state.EmailServer;
  entry[cache::PeopleWsColumn] = state.PeopleWsColumn;
  entry[cache::PeopleWsValue] = state.PeopleWsValue;
}

}  // namespace amb
