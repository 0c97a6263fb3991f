/*
 * Decides whether the logged-on user of the session's library may manage folders. With no library
 * the answer is no. A primary group of DOCS_SUPERVISORS passes only when `unsetRefuses` is false.
 * Otherwise both folder properties must allow it.
 */
#include "editor/FolderRights.h"

#include "common/SharedState.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"

namespace amb {

namespace {

bool PropertyAllows(const dm::DmUserPropertiesPtr& properties, const char* name, bool unsetRefuses) {
  const PropertyGrant grant = ReadPropertyGrant(properties, QLatin1String(name));
  // Granted always allows. Unset allows only when `unsetRefuses` is false. Every other grant
  // refuses.
  return grant == PropertyGrant::Granted || (grant == PropertyGrant::Unset && !unsetRefuses);
}

}  // namespace

bool MayManageFolders(SharedState& state, bool unsetRefuses) {
  const dm::DmLibraryPtr& library = state.Session.LibraryObject;
  if (!IsSet(library)) return false;
  if (!unsetRefuses && library->PrimaryGroup() == QLatin1String("DOCS_SUPERVISORS")) return true;
  const dm::DmUserPropertiesPtr properties = library->UserProperties();
  return PropertyAllows(properties, "User.ManageRootFolders", unsetRefuses) &&
         PropertyAllows(properties, "User.CreateFolder", unsetRefuses);
}

}  // namespace amb
