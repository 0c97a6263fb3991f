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

QString SettingsStore::FileOf(const QString& application) const {
  return folder_ + u'/' + application + QStringLiteral(".ini");
}

QString SettingsStore::GetSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) const {
  QSettings settings(FileOf(application), QSettings::IniFormat);
  const QVariant value = settings.value(FlatKey(section, key));
  return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::SaveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
  QSettings settings(FileOf(application), QSettings::IniFormat);
  settings.setValue(FlatKey(section, key), value);
}

void SettingsStore::DeleteSetting(const QString& application, const QString& section, const QString& key) {
  QSettings settings(FileOf(application), QSettings::IniFormat);
  settings.remove(FlatKey(section, key));
}

QStringList SettingsStore::Keys(const QString& application, const QString& section) const {
  QSettings settings(FileOf(application), QSettings::IniFormat);
  settings.beginGroup(FlatKey(section, {}));
  QStringList keys;
  for (const QString& key : settings.childKeys()) keys << UnflatKey(key);
  return keys;
}

}  // namespace amb
