// The step a user can take for a folder no file can be written in, by the system's reason.
#include "common/FolderAdvice.h"

#include <cerrno>

namespace amb {

QString StepToMakeWritable(int error) {
  switch (error) {
    case EROFS:
      return QStringLiteral("Mount its file system for writing");
    case EACCES:
    case EPERM:
      return QStringLiteral("Give this user the right to write in it");
    case ENOSPC:
      return QStringLiteral("Free room on its disk");
    case EDQUOT:
      return QStringLiteral("Free room in this user's disk quota");
    default:
      return {};
  }
}

}  // namespace amb
