/*
 * Reads the viewer's facts from the session's DM objects and connects the library it chooses; a
 * reader returns empty text when the object it needs is not set.
 */
#include "admin/UserProperties.h"

#include "admin/AdminLibrary.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"

namespace amb {

UserPanels ReadUserPanels(SharedState& state) {
  UserPanels panels;
  // The primary library stays empty when there is no application object or it gives no primary
  // library.
  if (IsSet(state.Session.FusionApp))
    if (const dm::DmLibraryPtr primary = state.Session.FusionApp->PrimaryLibrary())
      panels.PrimaryLibrary = primary->Name();
  if (IsSet(state.Session.LibraryObject)) {
    panels.UserId = ConnectedUserId(state);
    panels.PrimaryGroup = state.Session.LibraryObject->PrimaryGroup();
  }
  return panels;
}

QStringList UserPropertyNames(SharedState& state) {
  QStringList names;
  if (!IsSet(state.Session.LibraryObject)) return names;
  const dm::DmUserPropertiesPtr properties = state.Session.LibraryObject->UserProperties();
  // The collection is indexed from 1 to Count; null items are skipped.
  for (int i = 1; properties && i <= properties->Count(); ++i)
    if (const dm::DmUserPropertyPtr property = properties->Item(i)) names << property->Name();
  names.sort();
  return names;
}

QString UserPropertyValue(SharedState& state, const QString& name) {
  if (!IsSet(state.Session.LibraryObject) || name.isEmpty()) return {};
  const dm::DmUserPropertiesPtr properties = state.Session.LibraryObject->UserProperties();
  // Looks the property up by name; a missing collection or property gives empty text.
  const dm::DmUserPropertyPtr property = properties ? properties->Item(name) : nullptr;
  return property ? property->ValueText() : QString();
}

bool ConnectViewerLibrary(SharedState& state, const QString& library) {
  // Choosing the library already connected succeeds without reconnecting.
  if (library == ConnectedLibraryName(state)) return true;
  const BusyPointer busy(state);
  if (ConnectLibrary(state, library)) return true;
  ShowMessage(state, QStringLiteral("Error: Unable to connect to library ") + library, BoxIcon::Critical);
  return false;
}

}  // namespace amb
