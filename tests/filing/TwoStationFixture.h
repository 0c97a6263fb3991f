#pragma once
// Two workstations on one library, in one process: this one (WS1) with the folder-lock table made,
// and a second one (WS2) logged on to the main library with the same rules, for tests that force
// one workstation's statements in between the other's.
#include "FolderFixture.h"
#include "SecondStation.h"

namespace amb::test {

class TwoStationFixture : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void StartTwoStations() {
    StartLibraries(GetParam());
    state.Program.MachineName = QStringLiteral("WS1");
    MakeFolderLockTable(state);
    ASSERT_TRUE(StartSecondStation(other, otherUi, otherSettings, *sim, dir.path(), kMainLib));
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
