#pragma once
// A filed item takes the trustees of the folder it was filed into, across libraries by user and
// group ids.
#include <QString>

namespace amb {

struct SharedState;
struct KnownTrustees;

// Gives item `docnumber` of `documentLibrary` the person and group trustees of folder `parent` of
// `folderLibrary`, its author and typist 191, and switches its document security on. True when the
// item now carries the folder's trustees, or when the folder's rows hold no rights (nothing
// changed). The connected library is the same on return. `known`, when given, gets the item's rows
// as they now stand when the item and the folder share a library and every statement ran.
bool InheritSecurity(SharedState& state, int docnumber, int parent, const QString& folderLibrary,
                     const QString& documentLibrary, KnownTrustees* known = nullptr);

}  // namespace amb
