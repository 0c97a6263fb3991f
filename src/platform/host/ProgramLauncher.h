#pragma once
// Starts other programs the way the system starts its helpers: a separate process in a minimised
// window, not waited for. A program that cannot be started is passed over silently.
#include <QString>

namespace amb::host {

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // commandLine: the program followed by its arguments; an argument with blanks is enclosed in
  // double quotes.
  virtual void StartMinimised(const QString& commandLine) = 0;
};

// Starts a detached process; there is no window to minimise here.
class DetachedProgramLauncher : public ProgramLauncher {
 public:
  void StartMinimised(const QString& commandLine) override;
};

}  // namespace amb::host
