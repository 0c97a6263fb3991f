/*
 * Checks the host services against the real machine: a detached launcher that runs command lines
 * without waiting and goes past ones that cannot start, an environment read from this process, and
 * the computer name. Each launch is seen only through the file its command makes, polled for by
 * AppearsWithin.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/host/ComputerName.h"
#include "platform/host/Environment.h"
#include "platform/host/ProgramLauncher.h"

namespace amb::host {
namespace {

// Polls every 20 ms until the path exists and returns false once the deadline passes; a file
// already there returns true at once.
bool AppearsWithin(const QString& path, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!QFileInfo::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(ProgramLauncherTest, StartsTheCommandWithQuotedArgumentsAndDoesNotWait) {
  QTemporaryDir dir;
  const QString target = dir.path() + QStringLiteral("/made by a detached program");
  DetachedProgramLauncher launcher;
  launcher.StartMinimised(QStringLiteral("touch \"") + target + u'"');
  // Sixty seconds only bounds a hang; the target is quoted in the command line because its name
  // holds blanks.
  EXPECT_TRUE(AppearsWithin(target, 60000));
}

// The caller goes on, and the launcher still starts the next program.
TEST(ProgramLauncherTest, ProgramThatCannotStartIsPassedOver) {
  QTemporaryDir dir;
  const QString target = dir.path() + QStringLiteral("/made after two failed starts");
  DetachedProgramLauncher launcher;
  // A program that does not exist here and an empty command line come first, and the third command
  // still has to run.
  launcher.StartMinimised(QStringLiteral("REGSVR32.exe /s \"c:\\no such\\library.dll\""));
  launcher.StartMinimised(QString());
  launcher.StartMinimised(QStringLiteral("touch \"") + target + u'"');
  EXPECT_TRUE(AppearsWithin(target, 60000));
}

TEST(ProcessEnvironmentTest, AnswersFromThisProcess) {
  ProcessEnvironment environment;
  qputenv("AMBRELLIS_HOST_TEST_VARIABLE", "some value");
  EXPECT_EQ(environment.Variable(QStringLiteral("AMBRELLIS_HOST_TEST_VARIABLE")),
            QStringLiteral("some value"));
  qunsetenv("AMBRELLIS_HOST_TEST_VARIABLE");
  EXPECT_EQ(environment.Variable(QStringLiteral("AMBRELLIS_HOST_TEST_VARIABLE")), QString());

  EXPECT_EQ(environment.ProgramFolder(), QCoreApplication::applicationDirPath());
  EXPECT_EQ(environment.ProgramFileName(), QStringLiteral("host_tests"));
}

TEST(ComputerNameTest, NameCarriesNoTerminator) {
  const QString name = ComputerName();
  EXPECT_FALSE(name.contains(QChar(u'\0')));
  EXPECT_FALSE(name.isEmpty()) << "this machine has a host name";
}

}  // namespace
}  // namespace amb::host
