#include "platform/host/ProgramLauncher.h"

#include <QProcess>
#include <QStringList>

namespace amb::host {

void DetachedProgramLauncher::StartMinimised(const QString& commandLine) {
  QStringList arguments = QProcess::splitCommand(commandLine);
  if (arguments.isEmpty()) return;
  const QString program = arguments.takeFirst();
  // The caller goes on whether or not the program could be started.
  (void)QProcess::startDetached(program, arguments);
}

}  // namespace amb::host
