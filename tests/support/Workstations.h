#pragma once
// Runs several worker programs as separate workstations that start their work at the same moment:
// each is started, waits for the start file, and all are awaited. Returns each one's output file.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace amb::test {

// `argumentsFor(machine, outputFile)` gives one worker's command line; the start file is the folder's
// "go". Failures are reported as test failures.
inline QStringList RunWorkstationsTogether(
    const QString& program, const QString& folder, const QStringList& machines,
    const std::function<QStringList(const QString& machine, const QString& output, const QString& startFile)>&
        argumentsFor) {
  const QString startFile = folder + QStringLiteral("/go");
  std::vector<std::unique_ptr<QProcess>> workers;
  QStringList outputs;
  for (const QString& machine : machines) {
    const QString output = folder + QStringLiteral("/%1.txt").arg(machine);
    outputs << output;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, argumentsFor(machine, output, startFile));
    workers.push_back(std::move(process));
  }
  for (auto& process : workers) EXPECT_TRUE(process->waitForStarted(10000)) << program.toStdString();
  QFile go(startFile);
  EXPECT_TRUE(go.open(QIODevice::WriteOnly));
  go.close();
  for (auto& process : workers) {
    EXPECT_TRUE(process->waitForFinished(120000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << "a workstation took or was handed a row it did not hold";
  }
  return outputs;
}

}  // namespace amb::test
