// The DM client's version and patch level, read from the machine registry at start-up.
#include "common/SharedState.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

namespace {

const QString kClientKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\");
const QString kExtensionsKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\Hummingbird DM Extensions API\\");

// The client's own key first; an installation with only the extensions API records it there.
QString ClientValue(const QString& name, const RegistryKeyFactory& createKey) {
  const QString value = RegistryValueText(ReadRegistryValue(kClientKey + name, createKey));
  if (!value.isEmpty()) return value;
  return RegistryValueText(ReadRegistryValue(kExtensionsKey + name, createKey));
}

}  // namespace

void ReadDmClientVersion(SharedState& state, const RegistryKeyFactory& createKey) {
  state.Program.DmClientVersion = ClientValue(QStringLiteral("CurrentVersion"), createKey);
  state.Program.DmClientPatchLevel = ClientValue(QStringLiteral("PatchLevel"), createKey);
}

}  // namespace amb
