#pragma once
// The DM schema of a simulated library and the rows the platform ships with: the 'FOLDER'
// application (SYSTEM_ID 2), REMOTE_LIBRARIES (SYSTEM_ID 0 is the library itself, every other
// library of the session under its position in the session), people, groups and memberships,
// forms, document types, clients, matters, practice codes, reasons, the data dictionary
// (DOCSTABLE, DOCSCOLUMN) of the DM tables, and the key counters.
//
// Not seeded, because the system itself creates or repairs them: its own tables (TREL_*,
// NEEDS_FOLDERING), FOLDER.LAST_UPDATE, the SECURITY row (0, 0) and reason code 98.
//
// Keys: "SYSTEMKEY" counts every SYSTEM_ID from 1000 on (seed rows use smaller ids); document
// numbers come from a counter of their own ("DOCNUMBER", from 1), so a document number and a
// folder item's SYSTEM_ID can be equal, as on a real library.
#include <QString>

#include "platform/dmsim/SessionConfig.h"

namespace amb::dmsim {

class LibraryDatabase;

// Writes a new library file for `library` of `session` (the file must not exist yet).
bool CreateLibraryFile(const SessionConfig& session, const LibraryConfig& library, QString* error);

// The places the text column `column` of `table` holds; 0 for a column that is not text or not there.
int TextColumnWidth(const QString& table, const QString& column);

// The REMOTE_LIBRARIES id under which `other` appears in every library of the session but its own.
int RemoteLibraryId(const SessionConfig& session, const QString& other);

inline constexpr int kFolderApplicationId = 2;
inline constexpr int kFirstSystemKey = 1000;

}  // namespace amb::dmsim
