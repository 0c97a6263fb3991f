#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

struct ProgramRun {
  int exitCode = -1;
  QString log;
};

// Starts the real program headless in a fresh settings folder and returns the day's log.
ProgramRun RunProgram(const QTemporaryDir& dir, const QStringList& arguments) {
  const QString settings = dir.path() + QStringLiteral("/settings");
  QDir().mkpath(settings);
  {
    QSettings trel(settings + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
  }
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), settings);
  environment.insert(QStringLiteral("TEMP"), dir.path());
  environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), dir.path() + QStringLiteral("/monitor"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(AMBRELLIS_BINARY), arguments);
  ProgramRun run;
  if (!program.waitForFinished(60000)) {
    program.kill();
    return run;
  }
  run.exitCode = program.exitCode();
  const QStringList logs =
      QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files);
  if (logs.size() == 1) {
    QFile file(dir.filePath(logs.first()));
    if (file.open(QIODevice::ReadOnly)) run.log = QString::fromUtf8(file.readAll());
  }
  return run;
}

}  // namespace

TEST(StartupRun, StartsHeadlessAndEndsWithX) {
  QTemporaryDir dir;
  const ProgramRun run = RunProgram(dir, {QStringLiteral("/x")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.log.contains(QStringLiteral("initiating startup on"))) << run.log.toStdString();
  EXPECT_TRUE(run.log.contains(QStringLiteral("completed startup sequence on")));

  QSettings product(dir.path() + QStringLiteral("/settings/Ambrellis Ruruvidodav For OpenText eDOCS.ini"),
                    QSettings::IniFormat);
  EXPECT_EQ(product.value(QStringLiteral("General/IsRunning")).toString(), QStringLiteral("0"));
}
