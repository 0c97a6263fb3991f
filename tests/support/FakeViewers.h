#pragma once
// Desktop viewers that record what they would start, found in a folder of stand-in programs.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/host/DesktopViewers.h"
#include "platform/host/Environment.h"

namespace amb::test {

class ViewerEnvironment : public host::Environment {
 public:
  QString Variable(const QString& name) const override { return variables.value(name); }
  QString ProgramFolder() const override { return programFolder; }
  QString ProgramFileName() const override { return QStringLiteral("ambrellis"); }

  QMap<QString, QString> variables;
  QString programFolder;
};

class RecordingViewerLauncher : public host::ViewerLauncher {
 public:
  struct Start {
    QString program;
    QStringList arguments;
  };
  bool StartViewer(const QString& program, const QStringList& arguments) override {
    starts.push_back({program, arguments});
    if (onStart) onStart();
    return canStart;
  }

  std::vector<Start> starts;
  std::function<void()> onStart;  // runs while the viewer "starts", to see what the user sees then
  bool canStart = true;           // false: the program cannot be started
};

// An executable stand-in for a desktop program, in `folder`; returns its path.
inline QString MakeProgram(const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  const QString path = folder + u'/' + name;
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write("#!/bin/sh\nexit 0\n");
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  return path;
}

}  // namespace amb::test
