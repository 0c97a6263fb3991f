// A second process of the settings store's test of saves at once: it opens the store as the program
// does, reads it, and at the agreed moment saves one key and ends.
//
//   settings_save_worker FOLDER KEY START_MS
//
// START_MS is the moment (milliseconds since the epoch) both processes save at. The exit code is 0
// when the save reached the file, 1 when the store said it did not, 2 for wrong arguments.
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include "common/SettingsStore.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 2;
  amb::SettingsStore store(args[1]);
  store.SetSaveFailureReport([](const QString&) {});
  store.GetSetting(amb::kProductName, QStringLiteral("Keys"), args[2]);
  const qint64 start = args[3].toLongLong();
  while (QDateTime::currentMSecsSinceEpoch() < start) QThread::usleep(200);
  store.SaveSetting(amb::kProductName, QStringLiteral("Keys"), args[2], QStringLiteral("-1"));
  return store.Sync() ? 0 : 1;
}
