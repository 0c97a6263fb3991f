#include "common/SettingsStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QStandardPaths>
#include <QTimer>

#include "common/LeftOverLock.h"
#include "common/StandardError.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"
#include "platform/host/StopSignals.h"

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
    const QString holder = HolderNamedIn(lock);
    if (holder.isEmpty()) return QStringLiteral("its lock file %1 is held by another process").arg(path);
    return QStringLiteral("its lock file %1 is held by %2").arg(path, holder);
  }
  const QString why = WhyNoFileCanBeMade(path);
  return why.isEmpty() ? QStringLiteral("its lock file %1 cannot be made").arg(path) : why;
}

// A save of another process holds the lock a moment and is waited for; a lock file that nobody
// holds (a process that died before naming itself in it, or after) is cleared at once, not when it
// has aged into a stale one. Something else in the lock file's place is no holder: it is said at
// once, with what the user can do.
bool TakeLock(QLockFile& lock, const QString& path, QString* refusal, QString* step) {
  LockPathFault fault;
  switch (TakeLockFile(lock, path, kLockWaitMs, &fault)) {
    case LockTaken::Held:
      return true;
    case LockTaken::Stopped:
      *refusal = QStringLiteral("a stop (%1) came while its lock file %2 was held by another process")
                     .arg(host::StopSignalName(host::FirstStopSignal()), path);
      return false;
    case LockTaken::Refused:
      if (!fault.IsEmpty()) {
        *refusal = QStringLiteral("its lock file %1 %2").arg(path, fault.what);
        *step = fault.step;
        return false;
      }
      break;
    case LockTaken::HeldByAnother:
      break;
  }
  *refusal = LockRefusal(lock, path);
  return false;
}

// A key set or removed, or a whole section removed, in the values or in what was seen of them.
template <typename Values, typename Change>
void Apply(Values& values, const Change& change) {
  if (change.onlyWhereNone && values.contains(change.key)) return;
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

// Makes one folder whose parent is there; 0, or the system's error number.
int MakeOneFolder(const QByteArray& name) {
  struct stat info {};
  if (::stat(name.constData(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (::mkdir(name.constData(), 0777) == 0) return 0;
  const int error = errno;
  // Made by another process meanwhile, or a link that leads nowhere (a roaming folder not mounted).
  if (error == EEXIST && ::stat(name.constData(), &info) != 0) return errno;
  return error == EEXIST && S_ISDIR(info.st_mode) ? 0 : error;
}

// Makes the folder and the folders above it, or says why not in the system's words.
QString MakeFolder(const QString& folder) {
  QString path;
  for (const QString& part : QDir::cleanPath(QDir(folder).absolutePath()).split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    if (const int error = MakeOneFolder(QFile::encodeName(path)); error != 0) return SystemError(error);
  }
  return {};
}

}  // namespace

SettingsStore::SettingsStore(QString folder)
    : folder_(folder.isEmpty() ? DefaultFolder() : folder),
      folderFault_(MakeFolder(folder_)),
      saveSoon_(std::make_unique<QObject>()) {}

SettingsStore::~SettingsStore() {
  Sync();
}

SettingsStore::FileStamp SettingsStore::StampOf(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    const int error = errno;
    // A link that leads nowhere is no missing file: the settings lie where it leads (a roaming
    // folder not mounted, a folder gone), and defaults would be taken and saved there.
    const bool link = ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode);
    return {false, error == ENOENT || error == ENOTDIR ? (link ? error : 0) : error};
  }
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
  QStringList skipped;
  if (stamp.error != 0) {
    fault = SystemError(stamp.error);
    const QFileInfo link(file.path);
    if (link.isSymLink())
      fault = QStringLiteral(
                  "it is a link to %1, which cannot be reached: %2 - Remove the link, or make it lead to the "
                  "settings file")
                  .arg(link.symLinkTarget(), fault);
  } else if (stamp.exists) {
    QByteArray text;
    if (FileRefusal refusal; !ReadWholeFile(file.path, &text, &refusal))
      fault = refusal.Said();
    else
      values = ParseIniText(text, &fault, &skipped);
  }
  file.unusable = fault;
  if (!fault.isEmpty()) return;
  for (const auto& [key, value] : values) file.held.insert(key);
  file.values = std::move(values);
  file.skipped = std::move(skipped);
}

QString SettingsStore::FilePath(const QString& application) const {
  return folder_ + u'/' + application + QStringLiteral(".ini");
}

QString SettingsStore::Unusable(const QString& application) const {
  return ForReading(application).unusable;
}

QStringList SettingsStore::SkippedLines(const QString& application) const {
  return ForReading(application).skipped;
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
  if (QString refusal, step; !TakeLock(lock, lockPath, &refusal, &step)) {
    ReportFailedSave(file, refusal, step);
    return false;
  }
  // Under the lock the file's stamp tells whether another process replaced it since it was read:
  // only then is it read again.
  ReadFile(file);
  if (!file.unusable.isEmpty()) {
    ReportFailedSave(file, QStringLiteral("the file as it is cannot be used: ") + file.unusable);
    return false;
  }
  for (const Change& change : file.waiting) {
    if (change.onlyWhereNone && file.held.contains(change.key) && !file.values.contains(change.key)) continue;
    Apply(file.values, change);
  }
  QString reason;
  QString step;
  if (!WriteWholeFile(file.path, IniText(file.values), &reason, &step)) {
    ReportFailedSave(file, reason, step);
    return false;
  }
  file.waiting.clear();
  for (const auto& [key, value] : file.values) file.held.insert(key);
  file.stamp = StampOf(file.path);
  file.failureReported = false;
  return true;
}

void SettingsStore::ReportFailedSave(OpenFile& file, const QString& reason, const QString& step) {
  if (file.failureReported) return;
  file.failureReported = true;
  QString text =
      QStringLiteral("Warning: The settings cannot be saved to %1 (%2) - the file keeps the settings it had")
          .arg(file.path, reason);
  if (!step.isEmpty()) text += QStringLiteral(". ") + step;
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
  OpenFile& file = ForReading(application);
  const QString flat = FlatKey(section, key);
  const auto it = file.values.find(flat);
  const QString read = it != file.values.end() ? it->second : defaultValue;
  // What the copy took up first, its default where the file had none: a later read (the run's own
  // look at a rule's mark) changes nothing the copy shows, and the default saved back is no change.
  file.seen.try_emplace(flat, read);
  return read;
}

void SettingsStore::TakeAsShown(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
  ForReading(application).seen[FlatKey(section, key)] = value;
}

void SettingsStore::SaveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
  OpenFile& file = ForWriting(application);
  const QString flat = FlatKey(section, key);
  // What this copy read and has not changed since is no change of its: another copy may have
  // changed it meanwhile, and that change stays. Where the file holds no value, it is stored.
  if (const auto seen = file.seen.find(flat); seen != file.seen.end() && seen->second == value) {
    // Held by the file once and gone from it now: someone removed it, and it stays removed.
    if (file.values.contains(flat) || file.held.contains(flat)) return;
    file.waiting.push_back({flat, value, false, true});
  } else {
    file.seen[flat] = value;
    file.waiting.push_back({flat, value});
  }
  Apply(file.values, file.waiting.back());
}

void SettingsStore::DeleteSetting(const QString& application, const QString& section, const QString& key) {
  OpenFile& file = ForWriting(application);
  file.waiting.push_back({FlatKey(section, key), std::nullopt, key.isEmpty()});
  Apply(file.seen, file.waiting.back());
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
