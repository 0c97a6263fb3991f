// Looking at a file, read-only and never waiting, before it is opened as a library or a session.
#include "platform/dmsim/LibraryFileCheck.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "files/UserFile.h"
#include "platform/dmsim/EngineHeap.h"
#include "platform/dmsim/SessionConfig.h"

namespace amb::dmsim {

namespace {

// How long the look into a library waits for another workstation's write to finish, a step at a time.
constexpr int kBusyTimeoutMs = 15000;
constexpr int kBusyStepMs = 20;
// The bytes of a database file's header that say how large it is.
constexpr int kHeaderBytes = 100;

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

struct FileFault {
  enum class Kind { Missing, Unreadable, Other } What = Kind::Other;
  QString Reason;
};

// What a regular file holds at its start, once it has been seen to be one.
struct FileLook {
  qint64 Size = 0;
  QByteArray Header;
};

// Why `file` cannot be read, through the one way a file a user names is read: what is not a regular
// file is never opened (a named pipe would wait for a writer, a device give bytes without end).
std::optional<FileFault> LookAt(const QString& file, FileLook* look) {
  FileRefusal refusal;
  const OpenedFile opened = OpenToRead(file, &refusal);
  if (!opened.IsOpen())
    return FileFault{refusal.missing           ? FileFault::Kind::Missing
                     : refusal.error == EACCES ? FileFault::Kind::Unreadable
                                               : FileFault::Kind::Other,
                     refusal.reason};
  struct stat facts {};
  if (::fstat(opened.Fd(), &facts) != 0) return FileFault{FileFault::Kind::Other, SystemReason(errno)};
  if (facts.st_size == 0) return FileFault{FileFault::Kind::Other, QStringLiteral("the file is empty")};
  if (look) {
    look->Size = facts.st_size;
    look->Header.resize(kHeaderBytes);
    const ssize_t read = ::pread(opened.Fd(), look->Header.data(), kHeaderBytes, 0);
    look->Header.resize(read < 0 ? 0 : static_cast<qsizetype>(read));
  }
  return std::nullopt;
}

quint32 BigEndian(const QByteArray& bytes, int at, int width) {
  quint32 value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool HasLogBeside(const QString& file) {
  struct stat facts {};
  return ::lstat(QFile::encodeName(file + QStringLiteral("-wal")).constData(), &facts) == 0;
}

// Why a database file holds fewer bytes than its header counts (a copy or a transfer that stopped
// part way); nothing when it does not, or when the header does not tell. With a write-ahead log
// beside it, a checkpoint may be writing it: the engine judges that file.
std::optional<QString> WhyCutShort(const QString& file, const FileLook& look) {
  static const QByteArray kMagic("SQLite format 3\0", 16);
  if (look.Header.size() < kHeaderBytes || !look.Header.startsWith(kMagic) || HasLogBeside(file))
    return std::nullopt;
  qint64 pageSize = BigEndian(look.Header, 16, 2);
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = BigEndian(look.Header, 28, 4);
  // The page count is the file's own only while it was written by the change the header counts.
  if (pages == 0 || BigEndian(look.Header, 24, 4) != BigEndian(look.Header, 92, 4)) return std::nullopt;
  const qint64 whole = pageSize * pages;
  if (look.Size >= whole) return std::nullopt;
  return QStringLiteral("the file is cut short: it holds %1 bytes of the %2 its header counts")
      .arg(QString::number(look.Size), QString::number(whole));
}

// One step of the look's wait for another workstation's write; 0 ends the wait, at its end or at a stop.
int LookWaitStep(void* breaker, int count) {
  const auto* stop = static_cast<const std::function<bool()>*>(breaker);
  if ((stop && *stop && (*stop)()) || count * kBusyStepMs >= kBusyTimeoutMs) return 0;
  sqlite3_sleep(kBusyStepMs);
  return 1;
}

// Asks the file for the engine it was made for through a connection that writes nothing, beside it
// neither: a database of another program keeps its journal mode and every byte.
std::optional<QString> WhyNotASimulatedLibrary(const QString& file, const std::function<bool()>* breaker) {
  sqlite3* db = nullptr;
  const int opened = OpenEngineConnection(ReadOnlyUri(file).toUtf8().constData(), &db,
                                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  std::optional<QString> why;
  if (opened != SQLITE_OK) {
    why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
  } else {
    sqlite3_busy_handler(db, &LookWaitStep, const_cast<std::function<bool()>*>(breaker));
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT VALUE FROM DMSIM_INFO WHERE NAME = 'ENGINE'", -1, &statement,
                           nullptr) != SQLITE_OK) {
      const QString message = QString::fromUtf8(sqlite3_errmsg(db));
      // A database without the simulator's table is another program's.
      why = sqlite3_errcode(db) == SQLITE_ERROR ? QStringLiteral("not a simulated library (%1)").arg(message)
                                                : message;
    } else if (const int stepped = sqlite3_step(statement); stepped == SQLITE_DONE) {
      why = QStringLiteral("not a simulated library (no engine recorded)");
    } else if (stepped != SQLITE_ROW) {
      why = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return why;
}

QString NextStep(const LibraryConfig& library, const QString& session) {
  const QString where = session.isEmpty() ? QStringLiteral("the session file") : session;
  return QStringLiteral(
             "name the library's file in File= under [Library.%1] of %2, or make a new library with "
             "\"dmsim init DIR\" (docs/dmsim.md)")
      .arg(library.Name, where);
}

// The file a link leads to, the engine's name of the library (its journal files lie beside it).
QString RealPath(const QString& file) {
  const QString real = QFileInfo(file).canonicalFilePath();
  return real.isEmpty() ? file : real;
}

// The system's reason why `path` cannot be written by this user, 0 when it can.
int WriteRefusal(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0 ? 0 : errno;
}

// Why a library that is one cannot be written where it lies, with what to do; the journal files of
// a library are made in its folder, so that folder counts as well.
std::optional<QString> WhyNotWritable(const LibraryConfig& library, const QString& session) {
  const QString real = RealPath(library.File);
  const QString folder = QFileInfo(real).absolutePath();
  const QString where = session.isEmpty() ? QStringLiteral("the session file") : session;
  for (const QString& path : {real, folder}) {
    const int error = WriteRefusal(path);
    if (error == 0) continue;
    if (error == EROFS)
      return QStringLiteral(
                 "library file %1 is read-only: it lies on a file system mounted read-only (%2) - a library "
                 "is written to as it is worked on: mount it read-write, or copy it to a folder that can be "
                 "written and name the copy in File= under [Library.%3] of %4 (dmsim check, tree and dump "
                 "read it where it lies)")
          .arg(library.File, SystemReason(error), library.Name, where);
    const QString what =
        path == real ? QStringLiteral("the file") : QStringLiteral("its folder %1").arg(folder);
    return QStringLiteral(
               "library file %1 is read-only for this user: %2 cannot be written (%3), and a library is "
               "written to as it is worked on, its journal files beside it - let the user who runs this "
               "write it (chmod u+w), or run as its owner")
        .arg(library.File, what, SystemReason(error));
  }
  return std::nullopt;
}

// Why a file beside the library where the engine makes and removes its journal cannot be one, with
// what to do; nothing when each place holds nothing or a regular file. The engine would open a named
// pipe there and wait for good, or remove it at the end.
std::optional<QString> WhyNotItsJournalFiles(const LibraryConfig& library) {
  for (const QString& path : JournalFiles(RealPath(library.File))) {
    const FileRefusal refusal = LookAtOwnFilePlace(path);
    if (refusal.IsEmpty()) continue;
    return QStringLiteral(
               "library file %1: its journal file %2 cannot be used: %3 - %4 (the journal files beside a "
               "library are made and removed there as it is worked on)")
        .arg(library.File, path, refusal.reason, refusal.step);
  }
  return std::nullopt;
}

}  // namespace

QStringList JournalFiles(const QString& file) {
  return {file + QStringLiteral("-journal"), file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
}

bool CannotBeWritten(const QString& file) {
  const QString real = RealPath(file);
  return WriteRefusal(real) != 0 || WriteRefusal(QFileInfo(real).absolutePath()) != 0;
}

QString ReadOnlyUri(const QString& file) {
  const QString path = QFileInfo(file).absoluteFilePath();
  QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) +
                QStringLiteral("?mode=ro");
  // Without a log beside it, the file holds every change made to it, and nothing is writing it: it is
  // read as it lies, with no lock and no shared index to make.
  if (!HasLogBeside(path)) uri += QStringLiteral("&immutable=1");
  return uri;
}

std::optional<QString> WhyNotALibraryFile(const LibraryConfig& library, const QString& session,
                                          LibraryAccess access, const std::function<bool()>* breaker) {
  const QString& file = library.File;
  FileLook look;
  if (const std::optional<FileFault> fault = LookAt(file, &look)) {
    switch (fault->What) {
      case FileFault::Kind::Missing:
        return QStringLiteral("library file not found: %1 (%2) - %3")
            .arg(file, fault->Reason, NextStep(library, session));
      case FileFault::Kind::Unreadable:
        return QStringLiteral(
                   "library file %1: %2 - let the user who runs this read and write it (chmod u+rw), or "
                   "run as its owner")
            .arg(file, fault->Reason);
      case FileFault::Kind::Other:
        return QStringLiteral("library file %1: %2 - %3")
            .arg(file, fault->Reason, NextStep(library, session));
    }
  }
  if (const std::optional<QString> why = WhyNotItsJournalFiles(library)) return why;
  if (const std::optional<QString> cut = WhyCutShort(file, look))
    return QStringLiteral("library file %1: %2 - restore it from a copy, or %3")
        .arg(file, *cut, NextStep(library, session));
  if (const std::optional<QString> why = WhyNotASimulatedLibrary(file, breaker))
    return QStringLiteral("library file %1: %2 - %3").arg(file, *why, NextStep(library, session));
  if (access == LibraryAccess::ReadWrite) return WhyNotWritable(library, session);
  return std::nullopt;
}

}  // namespace amb::dmsim
