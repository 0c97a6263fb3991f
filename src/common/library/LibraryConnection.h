#pragma once
// Connecting a library: it becomes the connected library, and every fact the system keeps about
// the connected library (SQL object, engine, owner, versions, tables, queue columns, labels, menu
// entries, rules and settings) is brought into line with it. What a connect learns by probing
// stays in the library's cache entry for the program run.
#include <QString>

namespace amb {

struct SharedState;

// True when, on return, the named library (any case, surrounding blanks ignored) is the connected
// library with all its facts in place. Connecting the library that is already connected changes
// nothing.
bool ConnectLibrary(SharedState& state, const QString& LibraryName);

// Lets the user pick a library in the platform's dialog and connects it. True when a library was
// chosen and connected, or when the session has one library or none.
bool SelectLibrary(SharedState& state);

}  // namespace amb
