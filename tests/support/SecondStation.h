#pragma once
// A second workstation (WS2) in the test's process, for tests that force its statements in between
// those of the first one (WS1), and the folder-lock table the two hold chains by.
#include <QDate>
#include <QDateTime>
#include <functional>

#include "FakeUi.h"
#include "SimulatedLogOn.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlRunner.h"
#include "platform/dmsim/Simulator.h"

namespace amb::test {

// A clock that runs a minute on at every reading, so that a wait for another workstation ends
// after a few rounds. It starts at midnight, so its log lines stay in today's file however many
// minutes it runs on.
inline std::function<QDateTime()> RacingClock() {
  return [now = QDateTime(QDate::currentDate(), QTime(0, 0))]() mutable { return now = now.addSecs(60); };
}

// The folder-lock table in the state's connected library, as set-up makes it.
inline void MakeFolderLockTable(SharedState& state) {
  for (const QString& statement : FolderLockTableStatements(state.Library.DatabaseEngine))
    RunAndRelease(state, statement);
}

// Makes `other` workstation WS2, its log in `folder`, logged on to `sim` and connected to
// `library` with its rules kept loaded; false when the library could not be connected.
inline bool StartSecondStation(SharedState& other, FakeUi& ui, SettingsStore& settings, dmsim::Simulator& sim,
                               const QString& folder, const QString& library) {
  other.Ui = &ui;
  other.Settings = &settings;
  other.Program.LogFilePath = folder + QStringLiteral("/Other.LOG");
  other.Program.MachineName = QStringLiteral("WS2");
  LogOnToSimulator(other, sim);
  if (!ConnectLibrary(other, library)) return false;
  other.Rules.KeepLoadedRules = true;
  return true;
}

// Workstation WS2 beside the test's own, its log and its settings in the test's folder.
struct SecondStation {
  explicit SecondStation(const QString& folder)
      : folder(folder), settings(folder + QStringLiteral("/other-settings")) {}
  // Logs on to `sim` and connects `library`; false when the library could not be connected.
  bool Start(dmsim::Simulator& sim, const QString& library) {
    return StartSecondStation(state, ui, settings, sim, folder, library);
  }

  QString folder;
  SharedState state;
  FakeUi ui;
  SettingsStore settings;
};

}  // namespace amb::test
