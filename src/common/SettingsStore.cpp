#include "common/SettingsStore.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <QTimer>

#include "common/StandardError.h"
#include "common/WholeFile.h"

namespace amb {

namespace {
QString DefaultFolder() {
  const QString fromEnvironment = qEnvironmentVariable("AMBRELLIS_SETTINGS_DIR");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/ambrellis");
}

// A "/" or "\" in a stored name would read as a group separator; the stored keys are flat.
QString FlatKey(const QString& section, const QString& key) {
  QString s = section;
  QString k = key;
  s.replace(u'/', u'\x01').replace(u'\\', u'\x02');
  k.replace(u'/', u'\x01').replace(u'\\', u'\x02');
  if (k.isEmpty()) return s;
  return s.isEmpty() ? k : s + u'/' + k;
}

QString UnflatKey(QString key) {
  return key.replace(u'\x01', u'/').replace(u'\x02', u'\\');
}
}  // namespace

SettingsStore::SettingsStore(QString folder)
    : folder_(folder.isEmpty() ? DefaultFolder() : folder), saveSoon_(std::make_unique<QObject>()) {
  QDir().mkpath(folder_);
}

SettingsStore::~SettingsStore() {
  Sync();
}

SettingsStore::FileStamp SettingsStore::StampOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return {true, static_cast<qint64>(info.st_size),
          static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          static_cast<quint64>(info.st_ino)};
}

void SettingsStore::ReadFile(OpenFile& file) {
  const FileStamp stamp = StampOf(file.path);
  if (file.stamp && *file.stamp == stamp) return;
  QFile in(file.path);
  file.values = in.open(QIODevice::ReadOnly) ? ParseIniText(in.readAll()) : IniValues{};
  file.stamp = stamp;
}

SettingsStore::OpenFile& SettingsStore::ForReading(const QString& application) const {
  OpenFile& file = files_[application];
  if (file.path.isEmpty()) file.path = folder_ + u'/' + application + QStringLiteral(".ini");
  // Costs a look at the file's size and time; it is read again only when it changed.
  if (file.waiting.empty()) ReadFile(file);
  return file;
}

SettingsStore::OpenFile& SettingsStore::ForWriting(const QString& application) {
  OpenFile& file = ForReading(application);
  if (!saveScheduled_ && QCoreApplication::instance()) {
    saveScheduled_ = true;
    QTimer::singleShot(0, saveSoon_.get(), [this] {
      saveScheduled_ = false;
      Sync();
    });
  }
  return file;
}

void SettingsStore::Apply(IniValues& values, const Change& change) {
  if (change.value) {
    values[change.key] = *change.value;
    return;
  }
  values.erase(change.key);
  if (!change.wholeSection) return;
  const QString prefix = change.key + u'/';
  for (auto it = values.lower_bound(prefix); it != values.end() && it->first.startsWith(prefix);)
    it = values.erase(it);
}

// The waiting changes are made again on the file as it is now, so that what another process wrote
// meanwhile stays.
bool SettingsStore::Save(OpenFile& file) {
  if (file.waiting.empty()) {
    ReadFile(file);
    return true;
  }
  file.stamp.reset();
  ReadFile(file);
  for (const Change& change : file.waiting) Apply(file.values, change);
  QString reason;
  if (!WriteWholeFile(file.path, IniText(file.values), &reason)) {
    ReportFailedSave(file, reason);
    return false;
  }
  file.waiting.clear();
  file.stamp = StampOf(file.path);
  file.failureReported = false;
  return true;
}

void SettingsStore::ReportFailedSave(OpenFile& file, const QString& reason) {
  if (file.failureReported) return;
  file.failureReported = true;
  const QString text =
      QStringLiteral("Warning: The settings cannot be saved to %1 (%2) - the file keeps the settings it had")
          .arg(file.path, reason);
  if (report_) {
    report_(text);
    return;
  }
  WriteStandardError(text);
}

bool SettingsStore::Sync() {
  bool saved = true;
  for (auto& [application, file] : files_) saved = Save(file) && saved;
  return saved;
}

QString SettingsStore::GetSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) const {
  const IniValues& values = ForReading(application).values;
  const auto it = values.find(FlatKey(section, key));
  return it != values.end() ? it->second : defaultValue;
}

void SettingsStore::SaveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
  OpenFile& file = ForWriting(application);
  file.waiting.push_back({FlatKey(section, key), value});
  Apply(file.values, file.waiting.back());
}

void SettingsStore::DeleteSetting(const QString& application, const QString& section, const QString& key) {
  OpenFile& file = ForWriting(application);
  file.waiting.push_back({FlatKey(section, key), std::nullopt, key.isEmpty()});
  Apply(file.values, file.waiting.back());
}

QStringList SettingsStore::Keys(const QString& application, const QString& section) const {
  const IniValues& values = ForReading(application).values;
  const QString prefix = FlatKey(section, {}) + u'/';
  QStringList keys;
  for (auto it = values.lower_bound(prefix); it != values.end() && it->first.startsWith(prefix); ++it) {
    const QString key = it->first.mid(prefix.size());
    if (!key.contains(u'/')) keys << UnflatKey(key);
  }
  return keys;
}

}  // namespace amb
