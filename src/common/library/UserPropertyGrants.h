#pragma once
// Whether the logged-on user holds a right of a library, as its user properties say: one reading
// for every check, so that a value the platform does not give as True is refused everywhere alike.
#include <QString>

#include "platform/dm/DmSession.h"

namespace amb {

struct SharedState;

enum class PropertyGrant {
  Granted,     // the platform's True (-1)
  NotGranted,  // any other value, or no such property
  Unset,       // the property exists without a value
};

PropertyGrant ReadPropertyGrant(const dm::DmUserPropertiesPtr& properties, const QString& name);

// True only when the property is set to the platform's True (-1); unset or unknown is not held.
bool UserPropertyHeld(const dm::DmUserPropertiesPtr& properties, const QString& name);
bool UserPropertyHeld(const dm::DmLibraryPtr& library, const QString& name);

// Whether the library's user may manage folders: both folder properties held. With `unsetRefuses`
// false a supervisor always may, and a property that holds no value does not refuse.
bool MayManageFolders(const dm::DmLibraryPtr& library, bool unsetRefuses = true);
// "Error: <user> does not have rights to manage folders in library <name>".
QString FolderRightsRefusalText(const QString& user, const QString& library);
// That refusal for the connected library's user, or empty when the user may manage folders there.
QString FolderRightsRefusal(const SharedState& state, bool unsetRefuses = true);
// True, after the box of that refusal, when the connected library's user may not manage folders.
bool FolderRightsRefused(SharedState& state, bool unsetRefuses = true);

}  // namespace amb
