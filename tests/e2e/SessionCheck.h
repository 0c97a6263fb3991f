#pragma once
// `dmsim check` over every library of a session a test ran the program on: the breaches it lists,
// empty when the libraries are sound (or the session was never written).
#include <QFile>
#include <QProcess>
#include <QString>

namespace amb::test {

inline QString SessionBreaches(const QString& sessionPath) {
  if (sessionPath.isEmpty() || !QFile::exists(sessionPath)) return {};
  QProcess tool;
  tool.start(QStringLiteral(DMSIM_TOOL), {QStringLiteral("check"), QStringLiteral("--session"), sessionPath});
  if (!tool.waitForFinished(120000)) return QStringLiteral("dmsim check did not end");
  if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0) return {};
  return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

}  // namespace amb::test
