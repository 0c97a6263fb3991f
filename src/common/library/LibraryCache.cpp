/*
 * Looks up and updates the per-library cache entries kept in SharedState. Entry 0 of the vector is
 * unused, and the live entries run from 1 to LibraryCacheCount. The queue-table functions keep the
 * shared existence flag and the connected library's entry in step.
 */
#include "common/library/LibraryCache.h"

#include <algorithm>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/TableProbes.h"

namespace amb {

LibraryCacheEntry* CurrentCacheEntry(SharedState& state) {
  const int index = state.Library.LibraryCacheIndex;
  // Index 0 is the unused slot, so it yields nullptr, as does any index past the vector.
  if (index < 1 || index >= static_cast<int>(state.Library.LibraryCache.size())) return nullptr;
  return &state.Library.LibraryCache[static_cast<size_t>(index)];
}

int CacheRowNamed(const SharedState& state, const QString& libraryName, Qt::CaseSensitivity sensitivity) {
  const QString wanted = sensitivity == Qt::CaseSensitive ? libraryName : libraryName.toUpper();
  // Only entries 1 to LibraryCacheCount are live; what lies beyond is left over from an earlier count.
  const int live =
      std::min(state.Library.LibraryCacheCount, static_cast<int>(state.Library.LibraryCache.size()) - 1);
  for (int i = 1; i <= live; ++i) {
    const QString& name = state.Library.LibraryCache[static_cast<size_t>(i)][cache::Name];
    if ((sensitivity == Qt::CaseSensitive ? name : name.toUpper()) == wanted) return i;
  }
  return 0;
}

void ForgetQueueTable(SharedState& state, LibraryCacheEntry& entry) {
  state.Library.QueueTableExists = false;
  entry[cache::QueueTable] = FlagText(false);
  entry[cache::QueueTableMaker].clear();
}

bool QueueTableWentSinceConnect(SharedState& state) {
  LibraryCacheEntry* entry = CurrentCacheEntry(state);
  // Goes on only when a current entry exists, the table was believed present and the probe's
  // answer equals false; any other answer leaves the facts unchanged.
  if (!entry || !state.Library.QueueTableExists || FindTable(state, kQueueTable) != false) return false;
  ForgetQueueTable(state, *entry);
  return true;
}

LibraryCacheEntry* CacheEntryNamed(SharedState& state, const QString& libraryName) {
  // Uses the default case sensitivity, so only an exact name matches.
  const int row = CacheRowNamed(state, libraryName);
  return row == 0 ? nullptr : &state.Library.LibraryCache[static_cast<size_t>(row)];
}

void MirrorRuleSettings(const SharedState& state, LibraryCacheEntry& entry) {
  entry[cache::ProfileExcludeColumn] = state.Rules.ProfileExcludeColumn;
  entry[cache::DefaultWorkspace] = state.Rules.DefaultWorkspace;
  // The root folder is the only number here and is formatted; the other five settings are copied
  // as text.
  entry[cache::RootFolderNumber] = FormatWhole(state.Rules.RootFolderNumber);
  entry[cache::EmailServer] = state.Rules.EmailServer;
  entry[cache::PeopleWsColumn] = state.Rules.PeopleWsColumn;
  entry[cache::PeopleWsValue] = state.Rules.PeopleWsValue;
}

}  // namespace amb
