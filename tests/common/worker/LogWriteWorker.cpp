// A second process of the log's test of two writers at once: from the agreed moment it writes
// numbered warning lines (written whatever the options say) to the day's file of the base path given.
//
//   log_write_worker LOG_BASE NAME COUNT START_MS
//
// Each line reads "Warning: <stamp>  <NAME> line <i>". The exit code is 0 once every line was
// given to the log, 2 for wrong arguments.
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include "common/Log.h"
#include "common/SharedState.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) return 2;
  amb::SharedState state;
  state.Program.LogFilePath = args[1];
  const int count = args[3].toInt();
  const qint64 start = args[4].toLongLong();
  while (QDateTime::currentMSecsSinceEpoch() < start) QThread::usleep(200);
  for (int i = 0; i < count; ++i)
    amb::WriteLog(state, QStringLiteral("Warning: %1 line %2").arg(args[2], QString::number(i)));
  return 0;
}
