#include "common/library/UserPropertyGrants.h"

#include "common/library/SessionGuard.h"

namespace amb {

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

}  // namespace amb
