#pragma once
// The process environment the program consults: environment variables and where its own
// executable lives. Tests replace it with fixed answers.
#include <QString>

namespace amb::host {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; "" when it is not set.
  virtual QString Variable(const QString& name) const = 0;
  // The folder of the program's executable file, without a trailing separator.
  virtual QString ProgramFolder() const = 0;
  // The executable's file name without its extension.
  virtual QString ProgramFileName() const = 0;
};

// The folder for temporary and log files: TEMP, else TMPDIR, else the system's temporary folder.
// Never the program's folder, which an installation keeps read-only.
QString TemporaryFolder(const Environment& environment);

// The environment of this process.
class ProcessEnvironment : public Environment {
 public:
  QString Variable(const QString& name) const override;
  QString ProgramFolder() const override;
  QString ProgramFileName() const override;
};

}  // namespace amb::host
