#pragma once
// Replacing a file all at once: the new text goes to a file beside it, which takes the old one's place
// only once every byte of it is written and on the disk.
#include <QByteArray>
#include <QString>

namespace amb {

// The system's words for an error number.
QString SystemError(int number);

// Writes every byte at the descriptor's place, or says why not in `reason` (and `error`, the system's
// number, when given): a write may take fewer bytes than it was given (a file-size limit, a disk that
// fills), and only the next one says why. `written`, when given, is how many bytes were written.
bool WriteAllBytes(int fd, const QByteArray& bytes, QString* reason, qint64* written = nullptr,
                   int* error = nullptr);

// Writes `bytes` as the whole of the file at `path`: the one way a file is written or replaced. On
// failure the file at `path` is left as it was, nothing is left beside it, and `reason` says why in the
// system's words, `step` (when given) what the user can do. A file reached through a link is written
// where the link leads; a file nobody may write (or this user may not) is kept; what is not a regular
// file (a device, a named pipe, a folder, a link that leads nowhere) is never replaced.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason, QString* step = nullptr);

// Why no file can be made and written beside `path` (a full disk still lets an empty one be made),
// in the system's words; empty when one can. `error` gets the system's number of the reason.
QString WhyNoFileCanBeMade(const QString& path, int* error = nullptr);

}  // namespace amb
