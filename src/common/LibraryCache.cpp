#include "common/LibraryCache.h"

#include "common/SharedState.h"

namespace amb {

LibraryCacheEntry* CurrentCacheEntry(SharedState& state) {
  const int index = state.LibraryCacheIndex;
  if (index < 1 || index >= static_cast<int>(state.LibraryCache.size())) return nullptr;
  return &state.LibraryCache[static_cast<size_t>(index)];
}

LibraryCacheEntry* CacheEntryNamed(SharedState& state, const QString& libraryName) {
  for (size_t i = 1; i < state.LibraryCache.size(); ++i)
    if (state.LibraryCache[i][cache::Name] == libraryName) return &state.LibraryCache[i];
  return nullptr;
}

}  // namespace amb
