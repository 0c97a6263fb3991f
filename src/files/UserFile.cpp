// Looking at a file a user can name before it is opened, and opening it without waiting.
#include "files/UserFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "files/WholeFile.h"

namespace amb {

namespace {

FileRefusal FromSystem(int error) {
  FileRefusal refusal{SystemError(error), {}, error, error == ENOENT};
  if (error == EACCES || error == EPERM)
    refusal.step = QStringLiteral("Let this user read it, or run as its owner");
  if (error == ELOOP) refusal.step = QStringLiteral("Remove the link, or make it lead to a regular file");
  return refusal;
}

FileRefusal NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return {SystemError(EISDIR), QStringLiteral("Remove or rename that folder"), EISDIR};
  return {QStringLiteral("it is %1, not a regular file").arg(KindOfFile(mode)),
          QStringLiteral("Remove it, or put a regular file in its place")};
}

QString LinkTarget(const QString& path) {
  return QFileInfo(path).symLinkTarget();
}

// A link that leads nowhere, or round in a loop, is not followed to make a file.
FileRefusal LinkLeadsNowhere(const QString& path, int error) {
  return {QStringLiteral("it is a link to %1, which cannot be reached (%2)")
              .arg(LinkTarget(path), SystemError(error)),
          QStringLiteral("Remove the link, or make it lead to a regular file"), error};
}

// A folder others may write in (/tmp, one everybody or its group may write in): what another user
// leaves there under a name this user will open is not taken as this user's. The system's own rule
// for such folders goes by the owner, never by the mode, so the superuser is held by it as well.
struct SharedFolder {
  QString path;
  bool shared = false;
  bool everybody = false;  // not only its group
  uid_t owner = 0;
  // Whether an entry `owner` made there is a stranger's: neither this user's nor the folder's owner's.
  bool Strange(uid_t entryOwner) const { return shared && entryOwner != ::geteuid() && entryOwner != owner; }
  QString Said() const {
    return QStringLiteral("%1, a folder %2 may write in")
        .arg(path, everybody ? QStringLiteral("everybody") : QStringLiteral("its group"));
  }
};

SharedFolder FolderOf(const QString& folder) {
  struct stat place {};
  if (::stat(QFile::encodeName(folder).constData(), &place) != 0) return {folder};
  return {folder, (place.st_mode & (S_IWOTH | S_IWGRP)) != 0, (place.st_mode & S_IWOTH) != 0, place.st_uid};
}

// The folder the file at `path` lies in once every link on the way is followed.
SharedFolder FolderOfFile(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return FolderOf(QFileInfo(canonical.isEmpty() ? path : canonical).absolutePath());
}

// The rule the system applies where it protects links: in a shared folder a link is followed only
// when this user or the folder's owner made it, to read as to write.
FileRefusal StrangersLink(const QString& path, const struct stat& link) {
  const SharedFolder folder = FolderOf(QFileInfo(path).absolutePath());
  if (!folder.Strange(link.st_uid)) return {};
  return {QStringLiteral("it is a link to %1 that user %2 made in %3, and such a link is not followed")
              .arg(LinkTarget(path), UserNameOf(link.st_uid), folder.Said()),
          QStringLiteral("Remove the link, or use a folder of this user's own"), EACCES, false, true};
}

QString Done(FileUse use) {
  switch (use) {
    case FileUse::Read:
      return QStringLiteral("read");
    case FileUse::Write:
      return QStringLiteral("written");
    case FileUse::Remove:
      return QStringLiteral("removed");
    case FileUse::Lock:
      return QStringLiteral("taken for a lock");
  }
  return {};
}

// The rule the system applies where it protects regular files, held for every use: in a shared
// folder a file is used only when this user or the folder's owner owns it. Another user's file under
// the name (made there first, or a hard link to a file of theirs) would take what this user writes,
// give what they chose to read, or be taken away.
FileRefusal StrangersFile(const QString& path, const struct stat& file, FileUse use = FileUse::Write) {
  const SharedFolder folder = FolderOfFile(path);
  if (!S_ISREG(file.st_mode) || !folder.Strange(file.st_uid)) return {};
  return {QStringLiteral("it is a file of user %1 in %2, and another user's file there is not %3")
              .arg(UserNameOf(file.st_uid), folder.Said(), Done(use)),
          QStringLiteral("Have it removed, or use a folder of this user's own"), EACCES, false, true};
}

// Clears the open's no-waiting flag: reads and writes of the file then go as for any file.
void WaitAsUsual(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int OpenNoSignal(const QByteArray& name, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Looks at the open file: something else may have taken the place of what was looked at.
FileRefusal LookAtOpen(int fd, bool deviceServes) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) return FromSystem(errno);
  if (S_ISREG(facts.st_mode) || (deviceServes && S_ISCHR(facts.st_mode))) return {};
  return NotRegular(facts.st_mode);
}

OpenedFile AppendOnce(const QString& path, FileRefusal* refusal, bool* regular) {
  const QByteArray name = QFile::encodeName(path);
  struct stat facts {};
  bool link = false;
  if (::lstat(name.constData(), &facts) == 0) {
    link = S_ISLNK(facts.st_mode);
    if (link) {
      if (FileRefusal strange = StrangersLink(path, facts); !strange.IsEmpty()) {
        *refusal = strange;
        return {};
      }
      // A link that leads nowhere makes no file where it points.
      if (::stat(name.constData(), &facts) != 0) {
        *refusal = LinkLeadsNowhere(path, errno);
        return {};
      }
    }
    if (!S_ISREG(facts.st_mode) && !S_ISCHR(facts.st_mode)) {
      *refusal = NotRegular(facts.st_mode);
      return {};
    }
  } else if (errno != ENOENT) {
    *refusal = FromSystem(errno);
    return {};
  }
  const int fd = OpenNoSignal(name, O_RDWR | O_APPEND | O_CREAT | (link ? 0 : O_NOFOLLOW), 0666);
  if (fd < 0) {
    *refusal = FromSystem(errno);
    return {};
  }
  OpenedFile file(fd);
  if (FileRefusal looked = LookAtOpen(fd, true); !looked.IsEmpty()) {
    *refusal = looked;
    return {};
  }
  // The open file is what is asked of: another user's file made under the name meanwhile is seen.
  ::fstat(fd, &facts);
  if (FileRefusal strange = StrangersFile(path, facts); !strange.IsEmpty()) {
    *refusal = strange;
    return {};
  }
  if (regular) *regular = S_ISREG(facts.st_mode);
  WaitAsUsual(fd);
  return file;
}

}  // namespace

QString UserNameOf(uid_t uid) {
  if (const passwd* entry = ::getpwuid(uid)) return QString::fromLocal8Bit(entry->pw_name);
  return QString::number(uid);
}

QString FileRefusal::Said() const {
  return step.isEmpty() ? reason : reason + QStringLiteral(" - ") + step;
}

QString KindOfFile(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe (FIFO)");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISLNK(mode)) return QStringLiteral("a link");
  return QStringLiteral("no file of data");
}

FileRefusal LookAtFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat facts {};
  if (::lstat(name.constData(), &facts) != 0) return FromSystem(errno);
  if (S_ISLNK(facts.st_mode) && ::stat(name.constData(), &facts) != 0) return LinkLeadsNowhere(path, errno);
  if (!S_ISREG(facts.st_mode)) return NotRegular(facts.st_mode);
  return {};
}

FileRefusal LookAtOwner(const QString& path) {
  struct stat facts {};
  if (::stat(QFile::encodeName(path).constData(), &facts) != 0) return {};
  return StrangersFile(path, facts);
}

FileRefusal LookBeforeReplacing(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat facts {};
  if (::lstat(name.constData(), &facts) != 0) return errno == ENOENT ? FileRefusal{} : FromSystem(errno);
  if (S_ISLNK(facts.st_mode)) {
    if (FileRefusal strange = StrangersLink(path, facts); !strange.IsEmpty()) return strange;
    if (::stat(name.constData(), &facts) != 0) return LinkLeadsNowhere(path, errno);
  }
  if (!S_ISREG(facts.st_mode)) return NotRegular(facts.st_mode);
  return StrangersFile(path, facts);
}

FileRefusal LookAtOwnFilePlace(const QString& path) {
  struct stat facts {};
  if (::lstat(QFile::encodeName(path).constData(), &facts) != 0)
    return errno == ENOENT ? FileRefusal{} : FromSystem(errno);
  if (S_ISLNK(facts.st_mode))
    return {QStringLiteral("it is a link to %1, not a regular file").arg(LinkTarget(path)),
            QStringLiteral("Remove the link")};
  if (!S_ISREG(facts.st_mode)) return NotRegular(facts.st_mode);
  return StrangersFile(path, facts);
}

FileRefusal LookAtStrangers(const QString& path, FileUse use) {
  struct stat facts {};
  if (::lstat(QFile::encodeName(path).constData(), &facts) != 0) return {};
  if (S_ISLNK(facts.st_mode)) return StrangersLink(path, facts);
  return StrangersFile(path, facts, use);
}

FileRefusal StrangersKey(const QString& keyFile, uid_t owner, const QString& what) {
  const SharedFolder folder = FolderOf(QFileInfo(keyFile).absolutePath());
  if (!folder.Strange(owner)) return {};
  return {QStringLiteral("it is user %1's, under a key in %2, and another user's %3 is not used")
              .arg(UserNameOf(owner), folder.Said(), what),
          QStringLiteral("Have it removed (ipcrm), or name a folder of this user's own in TMPDIR"), EACCES,
          false, true};
}

bool RemoveFile(const QString& path, FileRefusal* refusal) {
  *refusal = LookAtStrangers(path, FileUse::Remove);
  if (!refusal->IsEmpty()) return false;
  if (::unlink(QFile::encodeName(path).constData()) == 0) return true;
  *refusal = FromSystem(errno);
  return false;
}

bool RemoveOwnFile(const QString& path, FileRefusal* refusal) {
  *refusal = LookAtOwnFilePlace(path);
  if (!refusal->IsEmpty()) return false;
  if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return true;
  *refusal = FromSystem(errno);
  return false;
}

bool PutOwnFileInPlace(const QString& made, const QString& path, FileRefusal* refusal) {
  *refusal = LookAtOwnFilePlace(made);
  if (refusal->IsEmpty()) *refusal = LookAtOwnFilePlace(path);
  if (!refusal->IsEmpty()) return false;
  if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) == 0) return true;
  *refusal = FromSystem(errno);
  return false;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenedFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

OpenedFile OpenToRead(const QString& path, FileRefusal* refusal) {
  const QByteArray name = QFile::encodeName(path);
  struct stat facts {};
  const bool link = ::lstat(name.constData(), &facts) == 0 && S_ISLNK(facts.st_mode);
  if (FileRefusal strange = link ? StrangersLink(path, facts) : FileRefusal{}; !strange.IsEmpty()) {
    *refusal = strange;
    return {};
  }
  if (FileRefusal looked = LookAtFile(path); !looked.IsEmpty()) {
    *refusal = looked;
    return {};
  }
  const int fd = OpenNoSignal(name, O_RDONLY | (link ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    *refusal = FromSystem(errno);
    return {};
  }
  OpenedFile file(fd);
  if (FileRefusal looked = LookAtOpen(fd, false); !looked.IsEmpty()) {
    *refusal = looked;
    return {};
  }
  // The open file is what is asked of: another user's file made under the name meanwhile is seen.
  ::fstat(fd, &facts);
  if (FileRefusal strange = StrangersFile(path, facts, FileUse::Read); !strange.IsEmpty()) {
    *refusal = strange;
    return {};
  }
  WaitAsUsual(fd);
  return file;
}

bool OpenToRead(QFile& file, const QString& path, FileRefusal* refusal) {
  OpenedFile opened = OpenToRead(path, refusal);
  if (!opened.IsOpen()) return false;
  if (!file.open(opened.Fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    *refusal = FileRefusal{file.errorString(), {}};
    return false;
  }
  opened.Release();
  return true;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes, FileRefusal* refusal) {
  const OpenedFile file = OpenToRead(path, refusal);
  if (!file.IsOpen()) return false;
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *refusal = FromSystem(errno);
      return false;
    }
    if (n == 0) return true;
    bytes->append(buffer, n);
  }
}

OpenedFile OpenToAppend(const QString& path, FileRefusal* refusal, bool* regular) {
  OpenedFile file = AppendOnce(path, refusal, regular);
  // A link put in the file's place between the look and the open is looked at once more.
  if (!file.IsOpen() && refusal->error == ELOOP) {
    *refusal = {};
    file = AppendOnce(path, refusal, regular);
  }
  return file;
}

}  // namespace amb
