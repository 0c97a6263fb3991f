/*
 * Decides which programs show files to the user and starts them. Configured reads a setting
 * variable and falls back to xdg-open, and Locate turns that into an executable's full path.
 * Browser answers "" when nothing is found, while TextViewer keeps the configured name. Show
 * passes the file's absolute path to the launcher, which starts a detached process.
 */
#include "platform/host/DesktopViewers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace amb::host {

bool DetachedViewerLauncher::StartViewer(const QString& program, const QStringList& arguments) {
  // An empty program, which is what Browser gives when nothing was found, is refused before any
  // process is started.
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments);
}

DesktopViewers::DesktopViewers(const Environment& environment, ViewerLauncher& launcher)
    : environment_(environment), launcher_(launcher) {}

QString DesktopViewers::Configured(const QString& variable) const {
  const QString chosen = environment_.Variable(variable).trimmed();
  // A value made only of blanks counts as unset: "  " trims to "" and gives xdg-open.
  return chosen.isEmpty() ? kDesktopOpener : chosen;
}

QString DesktopViewers::Locate(const QString& program) const {
  // A name with a slash, such as "./viewer", is checked where it stands, relative to the current
  // folder.
  if (program.contains(u'/')) {
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
  }
  // Only the environment's own PATH counts; an empty one finds nothing.
  const QStringList folders =
      environment_.Variable(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
  // QStandardPaths::findExecutable searches the process's own PATH when given no folders, so this
  // early return keeps the lookup to the environment's PATH.
  if (folders.isEmpty()) return {};
  return QStandardPaths::findExecutable(program, folders);
}

QString DesktopViewers::Browser() const {
  return Locate(Configured(kBrowserVariable));
}

QString DesktopViewers::TextViewer() const {
  const QString configured = Configured(kTextViewerVariable);
  const QString found = Locate(configured);
  // If AMBRELLIS_TEXT_VIEWER=less and less is not on PATH, the answer is "less".
  return found.isEmpty() ? configured : found;
}

bool DesktopViewers::Show(const QString& program, const QString& file) const {
  if (program.isEmpty() || file.isEmpty()) return false;
  return launcher_.StartViewer(program, {QFileInfo(file).absoluteFilePath()});
}

}  // namespace amb::host
