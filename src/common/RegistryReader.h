#pragma once
// Reads one machine registry value named by its full path, such as
// "HKEY_LOCAL_MACHINE\Software\Hummingbird\PowerDOCS\CurrentVersion".
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/host/MachineRegistry.h"

namespace amb {

// Creates the key object a read works through; null when the key class is not available.
using RegistryKeyFactory = std::function<std::unique_ptr<host::TrelRegistryKey>()>;

// The value at Path (text or number), or an invalid variant when the path, its hive, a key or the
// value cannot be found. Never fails otherwise.
QVariant ReadRegistryValue(const QString& Path);
QVariant ReadRegistryValue(const QString& Path, const RegistryKeyFactory& createKey);

// A value as the start-up shows it: a number as its decimal digits, a missing value as "".
QString RegistryValueText(const QVariant& value);

}  // namespace amb
