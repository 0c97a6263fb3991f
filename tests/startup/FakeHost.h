/*
 * Fake host services for the start-up tests: the environment answers from public fields that a
 * test fills in, and the launcher records each command line it is given instead of starting
 * anything.
 */
#pragma once
// Host services with fixed answers for the start-up steps.
#include <QMap>
#include <QStringList>

#include "platform/host/Environment.h"
#include "platform/host/ProgramLauncher.h"

namespace amb::test {

class FixedEnvironment : public host::Environment {
 public:
  // A name that was never set gives an empty string, as QMap::value returns a default-constructed
  // value.
  QString Variable(const QString& name) const override { return variables.value(name); }
  QString ProgramFolder() const override { return programFolder; }
  QString ProgramFileName() const override { return programFileName; }

  QMap<QString, QString> variables;
  QString programFolder;
  QString programFileName = QStringLiteral("ambrellis");
};

class RecordingLauncher : public host::ProgramLauncher {
 public:
  // Keeps every command line in order, so a test can compare the whole list and clear it between
  // runs.
  void StartMinimised(const QString& commandLine) override { started << commandLine; }
  QStringList started;
};

}  // namespace amb::test
