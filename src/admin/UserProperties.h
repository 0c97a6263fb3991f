#pragma once
// What the user-properties viewer reads from the DM: the user's primary library, the user id and
// primary group in the connected library, and the value of any of the library's user properties.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

struct UserPanels {
  QString PrimaryLibrary;
  QString UserId;
  QString PrimaryGroup;
};

UserPanels ReadUserPanels(SharedState& state);
// The names of the connected library's user properties, sorted.
QStringList UserPropertyNames(SharedState& state);
// The property's value as text ("True"/"False" for a true/false value); empty when the connected
// library has no property of that name.
QString UserPropertyValue(SharedState& state, const QString& name);

// Connects `library` for the viewer. On failure the user is told and the connected library stays.
bool ConnectViewerLibrary(SharedState& state, const QString& library);

}  // namespace amb
