/*
 * Wraps a folder-creation lock whose place is the library and the folder's number negated, under
 * the chain key name, and words the warning logged when another workstation held it.
 */
#include "common/sql/FolderChainLock.h"

namespace amb {

FolderChainLock::FolderChainLock(SharedState& state, int folder, const QString& library)
    : lock_(state, FolderPlace{library, -folder, library, kChainLockName}, LockedWork::Chain),
      folder_(folder),
      library_(library) {}

QString FolderChainLock::StillHeldWarning(const QString& outcome) const {
  return QStringLiteral("Warning: %1 is still changing the items of folder #%2 in library %3 - %4")
      .arg(Holder(), QString::number(folder_), library_, outcome);
}

}  // namespace amb
