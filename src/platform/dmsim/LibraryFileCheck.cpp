// Looking into a file, read-only, before it is opened as a library or a session.
#include "platform/dmsim/LibraryFileCheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/dmsim/SessionConfig.h"

namespace amb::dmsim {

namespace {

// How long the look into a library waits for another workstation's write to finish.
constexpr int kBusyTimeoutMs = 15000;

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// The system's error number when the file cannot be opened for reading or looked at; 0 otherwise,
// with `facts` filled.
int OpenForReading(const QString& file, struct stat& facts) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fstat(fd, &facts) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Asks the file for the engine it was made for through a connection that cannot write: a database
// of another program keeps its journal mode and every byte.
std::optional<QString> WhyNotASimulatedLibrary(const QString& file) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::optional<QString> why;
  if (opened != SQLITE_OK) {
    why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
  } else {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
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
             "\"dmsim init DIR\" (README, \"The dmsim command\")")
      .arg(library.Name, where);
}

}  // namespace

std::optional<QString> WhyFileCannotBeRead(const QString& file) {
  struct stat facts {};
  if (const int error = OpenForReading(file, facts)) return SystemReason(error);
  if (S_ISDIR(facts.st_mode)) return SystemReason(EISDIR);
  if (facts.st_size == 0) return QStringLiteral("the file is empty");
  return std::nullopt;
}

std::optional<QString> WhyNotALibraryFile(const LibraryConfig& library, const QString& session) {
  const QString& file = library.File;
  if (!QFile::exists(file))
    return QStringLiteral("library file not found: %1 (%2) - %3")
        .arg(file, SystemReason(ENOENT), NextStep(library, session));
  struct stat facts {};
  if (OpenForReading(file, facts) == EACCES)
    return QStringLiteral(
               "library file %1: %2 - let the user who runs this read and write it (chmod u+rw), or "
               "run as its owner")
        .arg(file, SystemReason(EACCES));
  std::optional<QString> why = WhyFileCannotBeRead(file);
  if (!why) why = WhyNotASimulatedLibrary(file);
  if (!why) return std::nullopt;
  return QStringLiteral("library file %1: %2 - %3").arg(file, *why, NextStep(library, session));
}

}  // namespace amb::dmsim
