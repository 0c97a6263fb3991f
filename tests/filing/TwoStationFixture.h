#pragma once
// Two workstations on one library, in one process: this one (WS1) with the folder-lock table made,
// and a second one (WS2) logged on to the main library with the same rules, for tests that force
// one workstation's statements in between the other's.
#include <QDate>
#include <QDateTime>
#include <functional>

#include "FolderFixture.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlRunner.h"

namespace amb::test {

// A clock that runs a minute on at every reading, so that a wait for another workstation ends
// after a few rounds. It starts at midnight, so its log lines stay in today's file however many
// minutes it runs on.
inline std::function<QDateTime()> RacingClock() {
  return [now = QDateTime(QDate::currentDate(), QTime(0, 0))]() mutable { return now = now.addSecs(60); };
}

class TwoStationFixture : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void StartTwoStations() {
    StartLibraries(GetParam());
    state.Program.MachineName = QStringLiteral("WS1");
    for (const QString& statement : FolderLockTableStatements(state.Library.DatabaseEngine))
      RunAndRelease(state, statement);
    other.Ui = &otherUi;
    other.Settings = &otherSettings;
    other.Program.LogFilePath = dir.path() + QStringLiteral("/Other.LOG");
    other.Program.MachineName = QStringLiteral("WS2");
    LogOn(other);
    ASSERT_TRUE(ConnectLibrary(other, kMainLib));
    other.Rules.KeepLoadedRules = true;
    other.Rules.RulesArray = state.Rules.RulesArray;
  }

  int LockRows() {
    return Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK")).toInt();
  }

  SharedState other;
  FakeUi otherUi;
  SettingsStore otherSettings{dir.path() + QStringLiteral("/other-settings")};
};

}  // namespace amb::test
