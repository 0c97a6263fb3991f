#include "platform/host/StationClaim.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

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

// A file that this user may not open: whose it is and what to do, since the next copy would meet it
// too.
QString Unopenable(const QByteArray& path, int number) {
  struct stat facts {};
  if (number != EACCES || ::stat(path.constData(), &facts) != 0) return SystemError(number);
  const QString owner = UserNamed(facts.st_uid);
  const QString who = owner.isEmpty()
                          ? QStringLiteral("uid %1").arg(facts.st_uid)
                          : QStringLiteral("user %1 (uid %2)").arg(owner, QString::number(facts.st_uid));
  return QStringLiteral(
             "%1: the claim file %2 belongs to %3 and other users may not open it - %4 or an "
             "administrator must remove it, or let every user read and write it (chmod 666)")
      .arg(SystemError(number), QFile::decodeName(path), who,
           owner.isEmpty() ? QStringLiteral("its owner") : owner);
}

// The file may belong to another user: it is opened as it is, and made only when it is not there.
// Any user may open it for writing, so that whoever holds the claim can say who it is.
int OpenClaimFile(const QByteArray& path, QString* error) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) return fd;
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

void WriteHolder(int fd, const QString& doing) {
  const QByteArray text = HolderText(doing).toUtf8() + '\n';
  if (::ftruncate(fd, 0) != 0) return;  // opened for reading only: the holder stays unnamed
  [[maybe_unused]] const ssize_t written =
      ::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0);
}

}  // namespace

StationClaims::StationClaims(QString folder) : folder_(std::move(folder)) {}

StationClaims::~StationClaims() {
  for (auto& [key, held] : held_) ::close(held.Descriptor);
}

QString StationClaims::MachineFolder(const Environment& environment) {
  const QString chosen = environment.Variable(QLatin1String(kFolderVariable));
  if (!chosen.isEmpty()) return chosen;
  // A service's private temporary folder is its own: the system's lock folder is shared by all.
  for (const char* folder : {"/run/lock", "/var/lock"})
    if (::access(folder, W_OK | X_OK) == 0) return QLatin1String(folder);
  return QStringLiteral("/tmp");
}

QString StationClaims::PathFor(const QString& station) const {
  return QDir(folder_).filePath(QStringLiteral("ambrellis-station-%1.claim").arg(Key(station)));
}

ClaimAnswer StationClaims::Take(const QString& station, const QString& doing) {
  const QString key = Key(station);
  if (auto found = held_.find(key); found != held_.end()) {
    ++found->second.Count;
    return {ClaimOutcome::Taken, {}};
  }
  QDir().mkpath(folder_);  // a folder that cannot be made shows in the file's error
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
  WriteHolder(fd, doing);
  held_[key] = Held{fd, 1};
  return {ClaimOutcome::Taken, {}};
}

void StationClaims::Release(const QString& station) {
  const auto found = held_.find(Key(station));
  if (found == held_.end() || --found->second.Count > 0) return;
  // The text goes first: a name in a free file would point at a copy that no longer holds it.
  [[maybe_unused]] const int emptied = ::ftruncate(found->second.Descriptor, 0);
  ::close(found->second.Descriptor);
  held_.erase(found);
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
