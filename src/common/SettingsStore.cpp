#include "common/SettingsStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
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

// Another process's save takes a moment; one that holds the lock longer is stuck.
constexpr int kLockWaitMs = 10000;

QString LockRefusal(const QLockFile& lock, const QString& path) {
  if (lock.error() == QLockFile::LockFailedError) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
      return QStringLiteral("its lock file %1 is held by another process").arg(path);
    return QStringLiteral("its lock file %1 is held by process %2 on %3")
        .arg(path, QString::number(pid), host);
  }
  const QString why = WhyNoFileCanBeMade(path);
  return why.isEmpty() ? QStringLiteral("its lock file %1 cannot be made").arg(path) : why;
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
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return {false, errno == ENOENT || errno == ENOTDIR ? 0 : errno};
  return {true,
          0,
          static_cast<qint64>(info.st_size),
          static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
          static_cast<quint64>(info.st_ino)};
}

// A file that cannot be taken up keeps the values last read of it: they are the user's, and
// nothing is saved over it meanwhile.
void SettingsStore::ReadFile(OpenFile& file) {
  const FileStamp stamp = StampOf(file.path);
  if (file.stamp && *file.stamp == stamp) return;
  file.stamp = stamp;
  QString fault;
  IniValues values;
  if (stamp.error != 0) {
    fault = QString::fromLocal8Bit(std::strerror(stamp.error));
  } else if (stamp.exists) {
    QFile in(file.path);
    const QByteArray text = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    if (in.error() != QFileDevice::NoError)
      fault = in.errorString();
    else
      values = ParseIniText(text, &fault);
  }
  file.unusable = fault;
  if (fault.isEmpty()) file.values = std::move(values);
}

QString SettingsStore::FilePath(const QString& application) const {
  return folder_ + u'/' + application + QStringLiteral(".ini");
}

QString SettingsStore::Unusable(const QString& application) const {
  return ForReading(application).unusable;
}

SettingsStore::OpenFile& SettingsStore::ForReading(const QString& application) const {
  OpenFile& file = files_[application];
  if (file.path.isEmpty()) file.path = FilePath(application);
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
// meanwhile stays. The file's lock (the one the Qt settings class takes as well) makes reading,
// merging and replacing one step: another process's save between them would be lost.
bool SettingsStore::Save(OpenFile& file) {
  if (file.waiting.empty()) {
    ReadFile(file);
    return true;
  }
  const QString lockPath = file.path + QStringLiteral(".lock");
  QLockFile lock(lockPath);
  if (!lock.tryLock(kLockWaitMs)) {
    ReportFailedSave(file, LockRefusal(lock, lockPath));
    return false;
  }
  // Under the lock the file's stamp tells whether another process replaced it since it was read:
  // only then is it read again.
  ReadFile(file);
  if (!file.unusable.isEmpty()) {
    ReportFailedSave(file, QStringLiteral("the file as it is cannot be used: ") + file.unusable);
    return false;
  }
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
