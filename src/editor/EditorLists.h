#pragma once
// The lists the editor offers that come from the connected library and the session: profile forms,
// the profile's check-box columns, the people columns that can pick a workspace, and the libraries.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

QStringList ProfileFormNames(SharedState& state);
QStringList ProfileCheckBoxColumns(SharedState& state);
QStringList PeopleWorkspaceColumns(SharedState& state);
// The session's libraries in the session's order.
QStringList SessionLibraryNames(const SharedState& state);

// The order of the editor's sorted lists: entries that begin with "*" or "[" first, then the others
// alphabetically without regard to case.
QStringList SortedChoices(QStringList entries);

}  // namespace amb
