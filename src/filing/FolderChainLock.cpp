/*
 * Holds one folder's chain lock, keyed by the folder's negated number.
 */
#include "filing/FolderChainLock.h"

namespace amb {

FolderChainLock::FolderChainLock(SharedState& state, int folder, const QString& library)
    : lock_(state, FolderPlace{library, -folder, library, kChainLockName}, LockedWork::Chain) {}

}  // namespace amb
