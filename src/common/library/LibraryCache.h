#pragma once
// What connecting a library learned about it, kept for the program run: one entry of 50 text
// fields per library of the session (entry 0 unused). An empty field means "not learned yet"; flags
// are "-1"/"0", numbers "#0".
#include <QString>
#include <array>

namespace amb {

struct SharedState;

inline constexpr int kLibraryCacheFieldCount = 50;

namespace cache {
enum Field : int {
  Name = 1,
  SettingsTable = 2,
  QueueTable = 3,
  ServerAndDatabase = 4,
  SettingsMirrored = 5,
  SecuringTable = 6,
  AutobuilderTable = 7,
  SubscriptionTable = 8,
  ProxyTable = 9,
  ProfileExcludeColumn = 10,
  DefaultWorkspace = 11,
  CmpgTable = 12,
  FolderLockTable =
      13,  // "-1" the program's, "0" another's, as a lock's take learned; absence is asked again
  RootFolderNumber = 14,
  OrderCheckTable = 15,  // "-1" the program's, "0" absent or another's, as the order check first asked
  TriggerStatus = 16,
  EmailServer = 17,
  EmailAddress = 18,
  AuditSecTable = 19,
  Owner = 20,
  ContinueOnMove = 21,
  WorkspaceThisUser = 23,
  ReprofileOnMove = 24,
  MaxItemsToSort = 25,
  QueueMachineNameColumn = 26,
  QueueLockTimeColumn = 27,
  QueueTableNameColumn = 28,
  TopLevelWarning = 29,
  DoDeletedDocs = 30,
  PeopleWsColumn = 32,
  PeopleWsValue = 33,
  QueueTableMaker = 34,     // "-1" the queue table is the program's, "0" absent or another's, as a run asked
  SettingsTableMaker = 35,  // the same of the settings table
  SecurityRights = 38,
  SecReasonTable = 39,
  ReasonCode98 = 40,
  SqlServerVersion = 41,
  SecurityLink = 42,
  WorkspaceProfileForm = 43,
  FolderLastUpdate = 44,
  Connected = 45,
  RegistryDataCompare = 46,
  DefaultFolderLibrary = 47,
  DatabaseVersion = 48,
  CompatibilityLevel = 49,
};
}  // namespace cache

// The mark of an e-mail address looked up and not found.
inline const QString kNoEmailAddress = QStringLiteral("*NONE*");

struct LibraryCacheEntry {
  std::array<QString, kLibraryCacheFieldCount> Fields;

  QString& operator[](int field) { return Fields[static_cast<size_t>(field)]; }
  const QString& operator[](int field) const { return Fields[static_cast<size_t>(field)]; }
};

// The entry of the library being connected (LibraryCacheIndex); nullptr when there is none.
LibraryCacheEntry* CurrentCacheEntry(SharedState& state);
// The row (1 to LibraryCacheCount) of the first live entry whose name field equals `libraryName`:
// exactly, or both upper-cased with Qt::CaseInsensitive; 0 when none does.
int CacheRowNamed(const SharedState& state, const QString& libraryName,
                  Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);
// The entry of that row, as the library's own commands find the connected library's entry; nullptr
// when there is none.
LibraryCacheEntry* CacheEntryNamed(SharedState& state, const QString& libraryName);

// The library's queue table went (Remove a Library, here or on another station): the connected
// library's facts and `entry` follow.
void ForgetQueueTable(SharedState& state, LibraryCacheEntry& entry);
// The connected library's queue table, known to be there, is looked for again: a library removed
// under a running station is told by it, and its facts follow. True when it is gone; a look that
// failed changes nothing.
bool QueueTableWentSinceConnect(SharedState& state);

// Copies into `entry` the six loaded settings that both connecting and re-reading the rules record
// for the library: profile exclusion column, default workspace, root folder, e-mail server and the
// people workspace column and value.
void MirrorRuleSettings(const SharedState& state, LibraryCacheEntry& entry);

}  // namespace amb
