#pragma once
// The machine registry, reached through the maker's registry key class. Here the registry is an
// INI file: a section per key, named by the key's full path ("HKEY_LOCAL_MACHINE\Software\..."),
// holding that key's values as name=value lines. Key and value names match in any letter case, as
// in a registry. A value with a comma in it is written in double quotes. The file is found through
// the environment variable AMBRELLIS_MACHINE_REGISTRY; without the variable or the file, the
// registry holds no values.
#include <QString>
#include <QVariant>
#include <memory>

namespace amb::host {

// The codes the key class takes for the hives.
enum HiveCode {
  kClassesRoot = 1,
  kCurrentConfig = 2,
  kCurrentUser = 3,
  kLocalMachine = 4,
  kUsers = 5,
};

// One open registry key. A fresh object stands for no key until a hive is opened.
class TrelRegistryKey {
 public:
  virtual ~TrelRegistryKey() = default;
  // Makes this object stand for the root key of the hive (codes 1 to 5) on the named machine; only
  // this machine ("") is reachable. False when the hive cannot be opened.
  virtual bool OpenHive(int hiveCode, const QString& machine) = 0;
  // A key object for that subkey of this object's key, or null when there is no such subkey; this
  // object keeps its own key either way.
  virtual std::unique_ptr<TrelRegistryKey> OpenSubKey(const QString& name) const = 0;
  // The value of that name in this object's key, as text or number; an invalid variant when there
  // is none.
  virtual QVariant ReadValue(const QString& name) const = 0;
};

// The INI file that stands for the machine registry ("" when none is configured).
QString MachineRegistryFile();

// Why the INI file cannot serve as the machine registry, with what to do ("it is a named pipe (FIFO),
// not a regular file - Remove it, ..."); empty when it can, or when none is named or nothing is there.
QString UnusableMachineRegistry(const QString& iniFile);

// A key object over the given INI file, read once when the object is created.
std::unique_ptr<TrelRegistryKey> CreateIniRegistryKey(const QString& iniFile);

// A key object over the configured machine registry.
std::unique_ptr<TrelRegistryKey> CreateTrelRegistryKey();

}  // namespace amb::host
