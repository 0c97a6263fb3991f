#include "common/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace amb {

namespace {
QString DefaultFolder() {
  const QString fromEnvironment = qEnvironmentVariable("AMBRELLIS_SETTINGS_DIR");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/ambrellis");
}

// QSettings reads "/" and "\" in a key as a group separator; the stored keys are flat.
QString FlatKey(const QString& section, const QString& key) {
  QString s = section;
  QString k = key;
  s.replace(u'/', u'\x01').replace(u'\\', u'\x02');
  k.replace(u'/', u'\x01').replace(u'\\', u'\x02');
  return k.isEmpty() ? s : s + u'/' + k;
}

QString UnflatKey(QString key) {
  return key.replace(u'\x01', u'/').replace(u'\x02', u'\\');
}
}  // namespace

SettingsStore::SettingsStore(QString folder) : folder_(folder.isEmpty() ? DefaultFolder() : folder) {
  QDir().mkpath(folder_);
}

SettingsStore::~SettingsStore() = default;

SettingsStore::OpenFile& SettingsStore::FileOf(const QString& application) const {
  OpenFile& file = files_[application];
  if (!file.settings)
    file.settings = std::make_unique<QSettings>(folder_ + u'/' + application + QStringLiteral(".ini"),
                                                QSettings::IniFormat);
  return file;
}

QSettings& SettingsStore::ForReading(const QString& application) const {
  OpenFile& file = FileOf(application);
  // Costs a look at the file's size and time; it is read again only when another process changed it.
  if (!file.unsaved) file.settings->sync();
  return *file.settings;
}

QSettings& SettingsStore::ForWriting(const QString& application) {
  OpenFile& file = FileOf(application);
  file.unsaved = true;
  return *file.settings;
}

void SettingsStore::Sync() {
  for (auto& [application, file] : files_) {
    file.settings->sync();
    file.unsaved = false;
  }
}

QString SettingsStore::GetSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) const {
  const QVariant value = ForReading(application).value(FlatKey(section, key));
  return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::SaveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
  ForWriting(application).setValue(FlatKey(section, key), value);
}

void SettingsStore::DeleteSetting(const QString& application, const QString& section, const QString& key) {
  ForWriting(application).remove(FlatKey(section, key));
}

QStringList SettingsStore::Keys(const QString& application, const QString& section) const {
  QSettings& settings = ForReading(application);
  settings.beginGroup(FlatKey(section, {}));
  QStringList keys;
  for (const QString& key : settings.childKeys()) keys << UnflatKey(key);
  settings.endGroup();
  return keys;
}

}  // namespace amb
