#pragma once
// The steps of connecting a library that look at the library's own contents and repair what the
// system relies on. Each answer is kept in the library's cache entry, so each probe and repair
// runs at most once per library per program run (the unique-names check runs on every connect).
#include <QString>

namespace amb {

struct SharedState;
struct LibraryCacheEntry;

// Warns once after the DM parameter "DOCSParms.UniqueDocNames" was switched on for the library.
void WarnAboutUniqueNames(SharedState& state, const QString& library);
// The queue trigger's status and its menu entry.
void ShowQueueTriggerStatus(SharedState& state, LibraryCacheEntry& entry);
// The library user's e-mail address.
void IdentifyEmailAddress(SharedState& state, LibraryCacheEntry& entry);
// The repairs and checks that follow the loading of the rules: the SECURITY (0, 0) row, reason
// code 98, SECURITY_LINK, WORKSPACE_PROF with its menu entries, FOLDER.LAST_UPDATE, and the
// installed label.
void PrepareLibrary(SharedState& state, LibraryCacheEntry& entry, const QString& library);

inline const QString kQueueTrigger = QStringLiteral("PROFILE_NEEDS_FOLDERING");

}  // namespace amb
