#include "platform/host/StationClaim.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "files/UserFile.h"
#include "platform/host/Environment.h"

namespace amb::host {

namespace {

constexpr char kFolderVariable[] = "AMBRELLIS_CLAIM_DIR";
constexpr qsizetype kLongestHolderText = 512;

QString Key(const QString& station) {
  QString key = station.trimmed().toLower();
  key.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  return key;
}

QString SystemError(int number) {
  return QString::fromLocal8Bit(std::strerror(number));
}

QString UserNamed(uid_t uid) {
  if (const passwd* entry = ::getpwuid(uid)) return QString::fromLocal8Bit(entry->pw_name);
  return {};
}

QString UserName() {
  const QString name = UserNamed(::geteuid());
  return name.isEmpty() ? QString::number(::geteuid()) : name;
}

// What the claim is held for goes last: the copy that is refused says what this one is doing.
QString HolderText(const QString& doing) {
  QString text = QStringLiteral("process %1 of user %2 since %3")
                     .arg(QString::number(::getpid()), UserName(),
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
  if (!doing.isEmpty()) text += QStringLiteral(", ") + doing;
  return text;
}

QString Owner(uid_t uid) {
  const QString name = UserNamed(uid);
  return name.isEmpty() ? QStringLiteral("uid %1").arg(uid)
                        : QStringLiteral("user %1 (uid %2)").arg(name, QString::number(uid));
}

// A file that this user may not open for writing: whose it is and what to do, since the next copy
// would meet it too. A holder that could not write its name would leave refused copies the last
// holder's.
QString Unopenable(const QByteArray& path, int number) {
  if (number == EROFS)
    return QStringLiteral(
               "%1: the claim file %2 is on a file system mounted read-only - an administrator must mount "
               "it writable, or set %3 to one folder that every user may write in, for every copy")
        .arg(SystemError(number), QFile::decodeName(path), QLatin1String(kFolderVariable));
  struct stat facts {};
  if (number != EACCES || ::stat(path.constData(), &facts) != 0) return SystemError(number);
  const QString owner = UserNamed(facts.st_uid);
  return QStringLiteral(
             "%1: the claim file %2 belongs to %3 and other users may not write it - %4 or an "
             "administrator must remove it, or let every user read and write it (chmod 666)")
      .arg(SystemError(number), QFile::decodeName(path), Owner(facts.st_uid),
           owner.isEmpty() ? QStringLiteral("its owner") : owner);
}

// Every copy of the machine claims in the one folder: one that this user may not make files in
// refuses the claim, rather than letting the copy claim elsewhere beside a copy that holds it here.
QString Unusable(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0) return {};
  const int number = errno;
  struct stat facts {};
  if ((number != EACCES && number != EROFS) || ::stat(path.constData(), &facts) != 0)
    return SystemError(number);
  if (number == EROFS)
    return QStringLiteral(
               "%1: the claim folder %2, which belongs to %3 and has mode %4, is on a file system mounted "
               "read-only - every copy on this machine claims there: an administrator must mount it "
               "writable, or set %5 to one folder that every user may write in, for every copy")
        .arg(SystemError(number), folder, Owner(facts.st_uid), QString::number(facts.st_mode & 07777, 8),
             QLatin1String(kFolderVariable));
  return QStringLiteral(
             "%1: user %2 may not make files in the claim folder %3, which belongs to %4 and has mode %5 - "
             "every copy on this machine claims there: an administrator must let every user write in it "
             "(chmod 1777), or set %6 to one folder that every user may write in, for every copy")
      .arg(SystemError(number), UserName(), folder, Owner(facts.st_uid),
           QString::number(facts.st_mode & 07777, 8), QLatin1String(kFolderVariable));
}

// The file may belong to another user: it is opened as it is, and made only when it is not there.
// Any user may open it for writing, so that whoever holds the claim can say who it is.
// What is no plain file in its place (a link, a named pipe, a socket, a folder or a device another
// user put there) is never taken for it, and is said with what to do.
QString NoClaimFile(const QByteArray& path, mode_t mode) {
  return QStringLiteral(
             "%1 is %2, not a claim file - remove it (an administrator, where another user put it there)")
      .arg(QFile::decodeName(path), KindOfFile(mode));
}

// The file may belong to another user: it is opened as it is, and made only when it is not there.
// Any user may open it for writing, so that whoever holds the claim can say who it is. It is looked
// at before it is opened, and again once open, without waiting on what took its place meanwhile.
int OpenClaimFile(const QByteArray& path, QString* error) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat facts {};
    if (::lstat(path.constData(), &facts) == 0 && !S_ISREG(facts.st_mode)) {
      *error = NoClaimFile(path, facts.st_mode);
      return -1;
    }
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) return fd;
      ::close(fd);
      *error = NoClaimFile(path, facts.st_mode);
      return -1;
    }
    if (errno != ENOENT) break;
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      ::fchmod(fd, 0666);  // past the umask
      return fd;
    }
    if (errno != EEXIST) break;
  }
  *error = Unopenable(path, errno);
  return -1;
}

QString ReadHolder(int fd) {
  QByteArray bytes(kLongestHolderText, '\0');
  const ssize_t read = ::pread(fd, bytes.data(), static_cast<size_t>(bytes.size()), 0);
  if (read <= 0) return {};
  bytes.truncate(read);
  return QString::fromUtf8(bytes).trimmed();
}

void WriteHolder(int fd, const QString& text) {
  const QByteArray bytes = text.toUtf8() + '\n';
  if (::ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t written =
      ::pwrite(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0);
}

}  // namespace

StationClaims::StationClaims(QString folder) : folder_(std::move(folder)) {}

StationClaims::~StationClaims() {
  for (auto& [key, held] : held_) ::close(held.Descriptor);
}

QString StationClaims::MachineFolder(const Environment& environment) {
  const QString chosen = environment.Variable(QLatin1String(kFolderVariable));
  if (!chosen.isEmpty()) return chosen;
  // A service's private temporary folder is its own: the system's lock folder is shared by all. The
  // folder is chosen by what the machine has, never by what this user may do, or copies of two users
  // would claim in two folders.
  for (const char* folder : {"/run/lock", "/var/lock"})
    if (QFileInfo(QLatin1String(folder)).isDir()) return QLatin1String(folder);
  return QStringLiteral("/tmp");
}

QString StationClaims::PathFor(const QString& station) const {
  return QDir(folder_).filePath(QStringLiteral("ambrellis-station-%1.claim").arg(Key(station)));
}

ClaimAnswer StationClaims::Take(const QString& station, const QString& doing) {
  const QString key = Key(station);
  if (auto found = held_.find(key); found != held_.end()) {
    // The work nested in another says what is being done now, until it ends.
    found->second.Texts.push_back(doing.isEmpty() ? found->second.Texts.back() : HolderText(doing));
    found->second.Doings.push_back(doing.isEmpty() ? found->second.Doings.back() : doing);
    WriteHolder(found->second.Descriptor, found->second.Texts.back());
    return {ClaimOutcome::Taken, {}};
  }
  QDir().mkpath(folder_);  // a folder that cannot be made shows in the file's error
  if (const QString unusable = Unusable(folder_); !unusable.isEmpty())
    return {ClaimOutcome::Failed, unusable};
  QString error;
  const int fd = OpenClaimFile(QFile::encodeName(PathFor(station)), &error);
  if (fd < 0) return {ClaimOutcome::Failed, error};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int number = errno;
    ClaimAnswer answer = number == EWOULDBLOCK ? ClaimAnswer{ClaimOutcome::HeldElsewhere, ReadHolder(fd)}
                                               : ClaimAnswer{ClaimOutcome::Failed, SystemError(number)};
    ::close(fd);
    return answer;
  }
  const QString text = HolderText(doing);
  WriteHolder(fd, text);
  held_[key] = Held{fd, {text}, {doing}};
  return {ClaimOutcome::Taken, {}};
}

void StationClaims::Release(const QString& station) {
  const auto found = held_.find(Key(station));
  if (found == held_.end()) return;
  Held& held = found->second;
  held.Texts.pop_back();
  held.Doings.pop_back();
  if (!held.Texts.empty()) {
    WriteHolder(held.Descriptor, held.Texts.back());
    return;
  }
  // The text goes first: a name in a free file would point at a copy that no longer holds it.
  [[maybe_unused]] const int emptied = ::ftruncate(held.Descriptor, 0);
  ::close(held.Descriptor);
  held_.erase(found);
}

void StationClaims::Retire(const QString& name) {
  const auto found = held_.find(Key(name));
  if (found == held_.end()) return;
  if (found->second.Texts.size() > 1) return Release(name);
  // Removed while held: nobody finds a file naming a holder that is gone.
  QFile::remove(PathFor(name));
  ::close(found->second.Descriptor);
  held_.erase(found);
}

QStringList StationClaims::WorkInHand() const {
  QStringList doing;
  for (const auto& [key, held] : held_)
    if (!held.Doings.empty() && !held.Doings.back().isEmpty()) doing << held.Doings.back();
  return doing;
}

void StationClaims::ReleaseAll() {
  for (auto& [key, held] : held_) {
    [[maybe_unused]] const int emptied = ::ftruncate(held.Descriptor, 0);
    ::close(held.Descriptor);
  }
  held_.clear();
}

bool StationClaims::Holds(const QString& station) const {
  return held_.count(Key(station)) != 0;
}

ScopedClaim::ScopedClaim(StationClaims& claims, QString station, const QString& doing)
    : claims_(claims), station_(std::move(station)), answer_(claims_.Take(station_, doing)) {}

ScopedClaim::~ScopedClaim() {
  if (Taken()) claims_.Release(station_);
}

}  // namespace amb::host
