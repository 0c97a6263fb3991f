#include "editor/FolderRights.h"

#include "common/SharedState.h"
#include "common/library/SessionGuard.h"

namespace amb {

namespace {

bool PropertyAllows(const dm::DmUserPropertiesPtr& properties, const char* name, bool unsetRefuses) {
  if (!properties) return false;
  const dm::DmUserPropertyPtr property = properties->Item(QLatin1String(name));
  if (!property) return false;
  const QVariant value = property->Value();
  if (!value.isValid() || value.isNull()) return !unsetRefuses;
  return value.toInt() == -1;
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
