/*
 * Reads a library user's properties into three outcomes and builds the folder-rights check on that
 * reading. ReadPropertyGrant is the single reading, and UserPropertyHeld accepts only Granted.
 * MayManageFolders needs both folder properties; when unsetRefuses is false, Unset passes and
 * supervisors are let in. FolderRightsRefusal turns a refusal into text, and FolderRightsRefused
 * shows that text in a box.
 */
#include "common/library/UserPropertyGrants.h"

#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"

namespace amb {

// A missing collection or missing item reads as NotGranted, and an invalid or null value as Unset.
// Any other value is Granted only when it converts to -1, so a value of 1 reads as NotGranted.
PropertyGrant ReadPropertyGrant(const dm::DmUserPropertiesPtr& properties, const QString& name) {
  const dm::DmUserPropertyPtr property = properties ? properties->Item(name) : nullptr;
  if (!property) return PropertyGrant::NotGranted;
  const QVariant value = property->Value();
  if (!value.isValid() || value.isNull()) return PropertyGrant::Unset;
  return value.toInt() == -1 ? PropertyGrant::Granted : PropertyGrant::NotGranted;
}

bool UserPropertyHeld(const dm::DmUserPropertiesPtr& properties, const QString& name) {
  return ReadPropertyGrant(properties, name) == PropertyGrant::Granted;
}

bool UserPropertyHeld(const dm::DmLibraryPtr& library, const QString& name) {
  return IsSet(library) && UserPropertyHeld(library->UserProperties(), name);
}

namespace {

bool PropertyAllows(const dm::DmUserPropertiesPtr& properties, const char* name, bool unsetRefuses) {
  const PropertyGrant grant = ReadPropertyGrant(properties, QLatin1String(name));
  // Granted always passes. Unset passes only when unsetRefuses is false, and NotGranted never
  // passes.
  return grant == PropertyGrant::Granted || (grant == PropertyGrant::Unset && !unsetRefuses);
}

}  // namespace

bool MayManageFolders(const dm::DmLibraryPtr& library, bool unsetRefuses) {
  if (!IsSet(library)) return false;
  // The supervisor shortcut compares the primary group name exactly and is skipped whenever
  // unsetRefuses is true.
  if (!unsetRefuses && library->PrimaryGroup() == QLatin1String("DOCS_SUPERVISORS")) return true;
  const dm::DmUserPropertiesPtr properties = library->UserProperties();
  return PropertyAllows(properties, "User.ManageRootFolders", unsetRefuses) &&
         PropertyAllows(properties, "User.CreateFolder", unsetRefuses);
}

QString FolderRightsRefusalText(const QString& user, const QString& library) {
  return QStringLiteral("Error: %1 does not have rights to manage folders in library %2").arg(user, library);
}

QString FolderRightsRefusal(const SharedState& state, bool unsetRefuses) {
  // An empty string means the user may manage folders; FolderRightsRefused tests for exactly that.
  if (MayManageFolders(state.Session.LibraryObject, unsetRefuses)) return {};
  return FolderRightsRefusalText(ConnectedUserId(state), ConnectedLibraryName(state));
}

bool FolderRightsRefused(SharedState& state, bool unsetRefuses) {
  const QString refusal = FolderRightsRefusal(state, unsetRefuses);
  if (refusal.isEmpty()) return false;
  ShowMessage(state, refusal, BoxIcon::Exclamation);
  return true;
}

}  // namespace amb
