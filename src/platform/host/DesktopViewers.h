#pragma once
// The desktop programs that show a file to the user: a web browser for pages and a text viewer for
// everything else. Which programs they are is a setting of this machine: the environment variables
// AMBRELLIS_BROWSER and AMBRELLIS_TEXT_VIEWER name them, each as a program found on PATH or as a
// full path; without them the desktop's own opener, xdg-open, serves for both.
#include <QString>
#include <QStringList>

#include "platform/host/Environment.h"

namespace amb::host {

inline const QString kBrowserVariable = QStringLiteral("AMBRELLIS_BROWSER");
inline const QString kTextViewerVariable = QStringLiteral("AMBRELLIS_TEXT_VIEWER");
inline const QString kDesktopOpener = QStringLiteral("xdg-open");

// Starts a viewer in a window of its own and does not wait for it. The program gets its arguments
// exactly as given, each as one argument: no shell and no splitting at blanks.
class ViewerLauncher {
 public:
  virtual ~ViewerLauncher() = default;
  // False when the program could not be started.
  virtual bool StartViewer(const QString& program, const QStringList& arguments) = 0;
};

// Starts a detached process.
class DetachedViewerLauncher : public ViewerLauncher {
 public:
  bool StartViewer(const QString& program, const QStringList& arguments) override;
};

class DesktopViewers {
 public:
  DesktopViewers(const Environment& environment, ViewerLauncher& launcher);

  // The web browser's full path; "" when it cannot be found.
  QString Browser() const;
  // The text viewer's full path; when it cannot be found, its name as configured (starting it
  // then fails, which a viewer's caller passes over).
  QString TextViewer() const;
  // Shows the file with the program. The file goes over as the program's only argument, made
  // absolute so that a name beginning with "-" cannot pass for an option. False when the program
  // could not be started.
  bool Show(const QString& program, const QString& file) const;

 private:
  QString Configured(const QString& variable) const;
  // The executable's full path: a path is taken as it is, a bare name is looked up in the
  // environment's PATH; "" when there is no such executable.
  QString Locate(const QString& program) const;

  const Environment& environment_;
  ViewerLauncher& launcher_;
};

}  // namespace amb::host
