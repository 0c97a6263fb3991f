#pragma once
// Whether a file is a simulated library, found by looking at it alone: a file that is not one
// (another program's database, an empty file, a folder, a named pipe or a device, a link that leads
// nowhere, a file cut short), or whose journal files are of such a kind, is refused before anything
// opens it, and nothing is left beside it.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace amb::dmsim {

struct LibraryConfig;

// What a command does to a library: a library that cannot be written is refused for writing, and
// read where it lies for reading.
enum class LibraryAccess { ReadWrite, Read };

// The files the database engine makes beside the library file `file` as it works on it, and removes:
// its rollback journal, its write-ahead log and the log's shared index.
QStringList JournalFiles(const QString& file);

// Why `library`'s file cannot be opened as a simulated library for `access`, with what to do about
// it; nothing when it can. `session` is the session file that names it, for the next step. The
// places of its journal files are looked at too: only nothing or a regular file may stand there. A look
// that waits for another workstation's write ends once `breaker` answers true (a stop request).
std::optional<QString> WhyNotALibraryFile(const LibraryConfig& library, const QString& session,
                                          LibraryAccess access = LibraryAccess::ReadWrite,
                                          const std::function<bool()>* breaker = nullptr);

// Whether the library's file cannot be written where it lies (a read-only file system, a file or a
// folder this user may not write): such a library is read through ReadOnlyUri.
bool CannotBeWritten(const QString& file);

// The URI that reads `file` without writing beside it: read-only, and taken as it lies on the disk
// when no write-ahead log is beside it (so that no log and no shared index are made there).
QString ReadOnlyUri(const QString& file);

}  // namespace amb::dmsim
