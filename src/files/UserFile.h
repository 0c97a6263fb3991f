#pragma once
// The ways in to a file a user can name, for reading and for appending: what stands at the path is
// looked at before anything opens it (a named pipe would wait for a writer for good, a device give
// bytes without end), it is opened without waiting and without following a link that was not there
// when it was looked at, and the open file is looked at again. Replacing a file is WholeFile's, taking
// a lock file LeftOverLock's; both look through LookAtFile first.
#include <sys/types.h>

#include <QByteArray>
#include <QString>

class QFile;

namespace amb {

// Why a file cannot be used: the reason, said of the file ("it is a named pipe (FIFO), not a regular
// file"), and what the user can do about it, as a sentence.
struct FileRefusal {
  QString reason;
  QString step;
  int error = 0;           // the system's number where the system gave the reason
  bool missing = false;    // nothing at all is at the path
  bool strangers = false;  // a link or file another user put in a folder others may write in
  bool IsEmpty() const { return reason.isEmpty(); }
  // "<reason> - <step>", for a message that has room for one text.
  QString Said() const;
};

// The name of the user `uid`, or the number where the machine knows no name.
QString UserNameOf(uid_t uid);

// What a file that is not a regular file is, as a user calls it ("a named pipe (FIFO)").
QString KindOfFile(mode_t mode);

// Why what stands at `path` is no regular file that can be read or replaced, never opening it: a
// folder, a named pipe, a device, a socket, a link that leads nowhere or round in a loop. Empty for a
// regular file (also through a link to one); nothing at all is a refusal with `missing` set.
FileRefusal LookAtFile(const QString& path);

// What the program does with a file, as said where another user's is refused.
enum class FileUse { Read, Write, Remove, Lock };

// Why what stands at `path` is not this user's to use as `use` says: in a folder others may write in
// (everybody or its group, such as /tmp), a link or a regular file that neither this user nor the
// folder's owner made. The rule goes by the owner, so the superuser is held by it too. Empty for
// anything else, and where nothing is there; what stands there is never opened.
FileRefusal LookAtStrangers(const QString& path, FileUse use);

// Why a shared object of the system (`what`: "semaphore"), named by the key file at `keyFile`
// and owned by `owner`, is not this user's to use: another user's, where the key lies in a folder
// others may write in. Empty when it is.
FileRefusal StrangersKey(const QString& keyFile, uid_t owner, const QString& what);

// Removes the file or link (never what it leads to) at `path`, or says why not: in a folder others
// may write in, another user's is left as it is (see LookAtStrangers). Nothing at the path is a
// refusal with `missing` set.
bool RemoveFile(const QString& path, FileRefusal* refusal);

// Why the regular file at `path` is not this user's to write, replace or remove: another user's in a
// folder others may write in (see LookAtStrangers). Empty for anything else.
FileRefusal LookAtOwner(const QString& path);

// Why the file at `path` may not be replaced by a whole new one: only a regular file is, or nothing at
// all; a link to a regular file is written through where it leads. In a folder others may write in,
// a stranger's link or file is not (see OpenToAppend).
FileRefusal LookBeforeReplacing(const QString& path);

// Why what stands at `path` cannot be taken for a file the program makes there for itself and removes
// when it is done with it (a database's journal, a block's key file): only nothing, or a regular file
// that is no link, can be one, and in a folder others may write in never another user's (see
// OpenToAppend). What stands there is never opened. Empty when it can.
FileRefusal LookAtOwnFilePlace(const QString& path);

// Removes the file at `path` that the program made there for itself, as LookAtOwnFilePlace tells
// one: a regular file that is no link. Anything else is left as it is, and said in `refusal`; nothing
// at the path is removed already.
bool RemoveOwnFile(const QString& path, FileRefusal* refusal);

// Puts the file the program made at `made` in the place of `path` in one step, taking the place of
// what stood there, which only nothing or a file as LookAtOwnFilePlace tells may be. Anything else at
// either path is left as it is, and said in `refusal`.
bool PutOwnFileInPlace(const QString& made, const QString& path, FileRefusal* refusal);

// The open file a read way gave; closed with this.
class OpenedFile {
 public:
  OpenedFile() = default;
  explicit OpenedFile(int fd) : fd_(fd) {}
  OpenedFile(OpenedFile&& other) noexcept : fd_(other.Release()) {}
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

// Opens the regular file at `path` for reading (a link to one is followed), or says why not: nothing
// at the path is a refusal with `missing` set. A stranger's link or file in a folder others may write
// in is not read (see LookAtStrangers).
OpenedFile OpenToRead(const QString& path, FileRefusal* refusal);
// The same, handed to `file` (which closes it) for a reader that takes a device.
bool OpenToRead(QFile& file, const QString& path, FileRefusal* refusal);
// Every byte of the regular file at `path`.
bool ReadWholeFile(const QString& path, QByteArray* bytes, FileRefusal* refusal);

// Opens `path` for appending, making it when it is not there, or says why not. A link is followed
// only where the system would let a stranger's link be followed: in a folder others may write in
// (see LookAtStrangers), a link that neither this user nor the folder's owner
// made is refused, and so is a file there that neither of them owns (one another user made under
// the name first, or a hard link to a file of theirs), as is a link that leads nowhere, a named
// pipe, a socket, a block device or a folder. A character device (/dev/null to throw lines away) takes the
// lines. `regular` tells whether the file has an end.
OpenedFile OpenToAppend(const QString& path, FileRefusal* refusal, bool* regular = nullptr);

}  // namespace amb
