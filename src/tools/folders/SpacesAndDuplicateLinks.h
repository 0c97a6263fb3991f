#pragma once
// Cleaning one library's folders by SQL: runs of blanks in folder profile names, in the names of
// links to local sub-folders and in root objects are collapsed, and where a document is filed more
// than once into one folder, with one node type, the surplus links go and the folder is re-sorted.
#include <QString>

namespace amb {

struct SharedState;

// True only when duplicate links were found, the administrator agreed and every one was worked;
// a folder whose items another workstation was changing has its links left, with an error logged.
// False when `LibraryName` cannot be connected (nothing changes), when there are no duplicate links
// or on any answer but Yes (the names are collapsed all the same). The library connected on entry
// is connected again.
bool StripSpacesAndDups(SharedState& state, const QString& LibraryName);

}  // namespace amb
