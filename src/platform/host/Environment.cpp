/*
 * Gives the real process environment: variables, and the folder and name of the running
 * executable. TemporaryFolder works on any Environment.
 */
#include "platform/host/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace amb::host {

namespace {
// QCoreApplication knows the executable only once it exists; before that the kernel's link does.
QFileInfo Executable() {
  if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath());
  // canonicalFilePath resolves the link; it is "" when the link cannot be resolved, which leaves
  // the folder and name empty.
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}
}  // namespace

QString TemporaryFolder(const Environment& environment) {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const QString folder = environment.Variable(QString::fromLatin1(name));
    if (!folder.isEmpty()) return folder;
  }
  return QDir::tempPath();
}

QString ProcessEnvironment::Variable(const QString& name) const {
  return qEnvironmentVariable(name.toUtf8());
}

QString ProcessEnvironment::ProgramFolder() const {
  return Executable().absolutePath();
}

QString ProcessEnvironment::ProgramFileName() const {
  // Only the last suffix is dropped: "amb.tool.bin" gives "amb.tool".
  return Executable().completeBaseName();
}

}  // namespace amb::host
