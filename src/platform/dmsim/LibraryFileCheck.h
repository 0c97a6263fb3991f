#pragma once
// Whether a file is a simulated library, found by reading it alone: a file that is not one (another
// program's database, an empty file, a folder) is refused before anything writes to it.
#include <QString>
#include <optional>

namespace amb::dmsim {

struct LibraryConfig;

// Why a file cannot be read, as the system says it ("Permission denied", "Is a directory"), or that
// it is empty; nothing when it can be read and holds something.
std::optional<QString> WhyFileCannotBeRead(const QString& file);

// Why `library`'s file cannot be opened as a simulated library, with what to do about it; nothing
// when it is one. `session` is the session file that names it, for the next step.
std::optional<QString> WhyNotALibraryFile(const LibraryConfig& library, const QString& session);

}  // namespace amb::dmsim
