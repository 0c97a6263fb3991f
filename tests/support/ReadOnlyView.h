#pragma once
// A folder of the test's own seen again, read-only, at another path of its own, as a file system
// mounted read-only is: nothing in it can be made, changed or removed there, not even by the superuser.
#include <QDir>
#include <QProcess>
#include <QString>

namespace amb::test {

// `folder` seen read-only at `view`; false where the machine does not let the test mount. Unmounted
// with UnmountView.
inline bool BindReadOnly(const QString& folder, const QString& view) {
  QDir().mkpath(view);
  if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, view}) != 0) return false;
  if (QProcess::execute(QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), view}) == 0)
    return true;
  QProcess::execute(QStringLiteral("umount"), {view});
  return false;
}

inline void UnmountView(const QString& view) {
  QProcess::execute(QStringLiteral("umount"), {view});
}

}  // namespace amb::test
