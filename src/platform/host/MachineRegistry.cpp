#include "platform/host/MachineRegistry.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "files/IniText.h"
#include "files/UserFile.h"

namespace amb::host {

namespace {

QString HiveName(int hiveCode) {
  switch (hiveCode) {
    case kClassesRoot:
      return QStringLiteral("HKEY_CLASSES_ROOT");
    case kCurrentConfig:
      return QStringLiteral("HKEY_CURRENT_CONFIG");
    case kCurrentUser:
      return QStringLiteral("HKEY_CURRENT_USER");
    case kLocalMachine:
      return QStringLiteral("HKEY_LOCAL_MACHINE");
    case kUsers:
      return QStringLiteral("HKEY_USERS");
    default:
      return {};
  }
}

// Key paths are kept lower-cased with "/" between the names, so that lookups ignore letter case
// and both separators.
QString KeyPath(QString path) {
  return path.replace(u'\\', u'/').toLower();
}

struct RegistryData {
  QSet<QString> keys;                               // every key, parents included
  QHash<QString, QHash<QString, QVariant>> values;  // key path -> value name -> value

  void AddKey(const QString& path) {
    QString key = path;
    while (!key.isEmpty() && !keys.contains(key)) {
      keys.insert(key);
      const qsizetype slash = key.lastIndexOf(u'/');
      key = slash < 0 ? QString() : key.left(slash);
    }
  }
};

// QSettings drops sections without values; a registry key may well be empty.
void AddEmptySections(const QByteArray& text, RegistryData& data) {
  for (const QByteArray& bytes : text.split('\n')) {
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (!line.startsWith(u'[')) continue;
    const qsizetype close = line.indexOf(u']');
    if (close > 1) data.AddKey(KeyPath(line.mid(1, close - 1)));
  }
}

std::shared_ptr<const RegistryData> Load(const QString& iniFile) {
  auto data = std::make_shared<RegistryData>();
  // What cannot be read whole (a named pipe would keep the read waiting for good) holds no keys; the
  // start refuses it before (UnusableMachineRegistry). The text read is the one taken apart: the file
  // is not opened again by its name, where something else may stand by then.
  QByteArray text;
  if (FileRefusal refusal; iniFile.isEmpty() || !ReadWholeFile(iniFile, &text, &refusal)) return data;
  for (const auto& [fullName, value] : ParseIniText(text)) {
    const qsizetype slash = fullName.lastIndexOf(u'/');
    if (slash < 0) continue;  // a value outside any hive
    const QString key = KeyPath(fullName.left(slash));
    data->AddKey(key);
    data->values[key].insert(fullName.mid(slash + 1).toLower(), value);
  }
  AddEmptySections(text, *data);
  return data;
}

class IniRegistryKey : public TrelRegistryKey {
 public:
  IniRegistryKey(std::shared_ptr<const RegistryData> data, QString path)
      : data_(std::move(data)), path_(std::move(path)) {}

  bool OpenHive(int hiveCode, const QString& machine) override {
    const QString hive = HiveName(hiveCode);
    if (hive.isEmpty() || !machine.isEmpty()) return false;
    path_ = KeyPath(hive);
    return true;
  }

  std::unique_ptr<TrelRegistryKey> OpenSubKey(const QString& name) const override {
    if (path_.isEmpty() || name.isEmpty()) return nullptr;
    const QString child = path_ + u'/' + KeyPath(name);
    if (!data_->keys.contains(child)) return nullptr;
    return std::make_unique<IniRegistryKey>(data_, child);
  }

  QVariant ReadValue(const QString& name) const override {
    if (path_.isEmpty()) return {};
    const auto key = data_->values.constFind(path_);
    if (key == data_->values.constEnd()) return {};
    return key->value(name.toLower());
  }

 private:
  std::shared_ptr<const RegistryData> data_;
  QString path_;  // "" until a hive is opened
};

}  // namespace

QString MachineRegistryFile() {
  return qEnvironmentVariable("AMBRELLIS_MACHINE_REGISTRY");
}

QString UnusableMachineRegistry(const QString& iniFile) {
  QByteArray text;
  FileRefusal refusal;
  if (iniFile.isEmpty() || ReadWholeFile(iniFile, &text, &refusal) || refusal.missing) return {};
  return refusal.Said();
}

std::unique_ptr<TrelRegistryKey> CreateIniRegistryKey(const QString& iniFile) {
  return std::make_unique<IniRegistryKey>(Load(iniFile), QString());
}

std::unique_ptr<TrelRegistryKey> CreateTrelRegistryKey() {
  return CreateIniRegistryKey(MachineRegistryFile());
}

}  // namespace amb::host
