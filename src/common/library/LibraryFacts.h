#pragma once
// Facts about the connected library and the session's libraries: names, how names compare, the
// database engine and a library's id in REMOTE_LIBRARIES.
#include <QString>

#include "platform/dm/DmSession.h"
#include "platform/dm/EngineText.h"

namespace amb {

struct SharedState;

// The connected library's name; empty without a library object.
QString ConnectedLibraryName(const SharedState& state);
// The id of the user the connected library is open as; empty without a library object.
QString ConnectedUserId(const SharedState& state);
// Library names are the same when they differ only in case or surrounding blanks.
bool SameLibrary(const QString& first, const QString& second);
// True when the library's database speaks the Oracle dialect.
bool IsOracle(const SharedState& state);
// How the library's text columns count a text's length.
dm::ColumnUnits ColumnUnitsOf(const SharedState& state);

// How a library's name is matched against REMOTE_LIBRARIES.LIBRARY_NAME: as written, or with the
// stored name upper-cased, for a caller that holds the name upper-cased and must find it whatever
// case the row was written in.
enum class LibraryNameMatch { AsWritten, UpperCased };
// "SELECT SYSTEM_ID FROM [OWNER].REMOTE_LIBRARIES WHERE LIBRARY_NAME = '<name>'"; with UpperCased
// the condition reads "UPPER(LIBRARY_NAME) = '<name>'".
QString RemoteLibraryIdQuery(const QString& library, LibraryNameMatch match = LibraryNameMatch::AsWritten);
// The same query in parentheses, as a sub-query.
QString RemoteLibraryIdSql(const QString& library, LibraryNameMatch match = LibraryNameMatch::AsWritten);

// The library of the session whose upper-cased name equals `name` upper-cased; nothing when
// none does.
dm::DmLibraryPtr FindSessionLibrary(const SharedState& state, const QString& name);
// The name of the user's primary library as the connected library's PEOPLE and REMOTE_LIBRARIES
// record it; empty when there is none.
QString PrimaryLibraryOfUser(SharedState& state, const QString& userId);
// The name of the library a folder belongs to; empty without a folder or a library.
QString FolderLibraryName(const dm::DmFolderPtr& folder);

}  // namespace amb
