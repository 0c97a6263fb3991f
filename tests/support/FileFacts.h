#pragma once
// What stands at a path, as one text to compare before and after: its kind and mode, where a link
// leads, and a regular file's checksum.
#include <sys/stat.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace amb::test {

inline QByteArray FileFacts(const QString& path) {
  struct stat facts {};
  if (::lstat(QFile::encodeName(path).constData(), &facts) != 0) return "nothing";
  QByteArray said = QByteArray::number(facts.st_mode, 8) + ' ' + QFileInfo(path).symLinkTarget().toUtf8();
  if (!S_ISREG(facts.st_mode)) return said;
  // Read as the superuser may read it: a file nobody may read keeps its bytes all the same.
  QFile file(path);
  if (file.open(QIODevice::ReadOnly))
    said += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
  return said;
}

}  // namespace amb::test
