// Two workstations put folders into one user's workspace profile at the same moment, the second a
// real process: it adds its folder while the first one's sort has read the workspace's items and not
// yet written them. Every item stays on the workspace's chain, in name order; the second one's folder
// waits for a later pass while the first one holds the chain.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "SecondStation.h"
#include "WorkspaceFixture.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::test {
namespace {

class WorkspaceChainRace : public WorkspaceFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    Start(GetParam());
    UseWorkspaceProfiles();
    state.Program.MachineName = QStringLiteral("WS1");
    MakeFolderLockTable(state);
    AddFolder(kMainLib, 701, QStringLiteral("Bravo"));
    AddFolder(kMainLib, 702, QStringLiteral("Alpha"));
    AddFolder(kMainLib, 703, QStringLiteral("Charlie"));
  }

  WorkspaceItemRequest Item(int number, const QString& text) {
    return Folder(number, text, QStringLiteral("MJONES"), QStringLiteral("Matters"));
  }

  // The second workstation's add of folder `number`, run to its end: what it wrote.
  QStringList SecondStationAdds(int number, const QString& text) {
    const QString output = TempPath(QStringLiteral("WS2-%1.txt").arg(++runs_));
    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedChannels);
    worker.start(QStringLiteral(WORKSPACE_ADD_WORKER),
                 {sim->Config().Path, QStringLiteral("WS2"), QString::number(number), text,
                  QStringLiteral("MJONES"), QStringLiteral("Matters"), output});
    EXPECT_TRUE(worker.waitForFinished(60000));
    EXPECT_EQ(worker.exitCode(), 0);
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {QStringLiteral("no output")};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  int Workspace() {
    return Scalar(kMainLib, QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE ITEM_TYPE = 'W'"))
        .toInt();
  }
  int LockRows() {
    return Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK")).toInt();
  }

  int runs_ = 0;
};

TEST_P(WorkspaceChainRace, AFolderAddedDuringAnotherStationsSortStaysOnTheChain) {
  ASSERT_TRUE(AddToWorkspace(state, Item(701, QStringLiteral("Bravo"))));
  // Alpha, added next, goes before Bravo: the sort writes. Just before its first write the second
  // station adds Charlie.
  QStringList racing;
  Hooks().BeforeStatement(QStringLiteral(R"(^UPDATE DOCSADM\.FOLDER_ITEM SET \W?NEXT\W? = \d+, ISFIRST)"),
                          [&] { racing = SecondStationAdds(703, QStringLiteral("Charlie")); });
  EXPECT_TRUE(AddToWorkspace(state, Item(702, QStringLiteral("Alpha"))));
  ASSERT_FALSE(racing.isEmpty()) << "the second station never started";
  // It found the workspace's items held: nothing was added, and its folder waits for a later pass.
  EXPECT_EQ(racing, (QStringList{"refused", "deferred"}));
  EXPECT_EQ(LockRows(), 0);
  // On that pass it adds the folder.
  EXPECT_EQ(SecondStationAdds(703, QStringLiteral("Charlie")), QStringList{"added"});
  EXPECT_EQ(Chain(kMainLib, Workspace()), (QStringList{"Alpha", "Bravo", "Charlie"}));
  EXPECT_EQ(LockRows(), 0);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

// A folder the workspace holds already is found without its chain being taken: nothing is written.
TEST_P(WorkspaceChainRace, AFolderAlreadyInTheWorkspaceTakesNoChain) {
  ASSERT_TRUE(AddToWorkspace(state, Item(701, QStringLiteral("Bravo"))));
  const size_t mark = StatementMark();
  EXPECT_TRUE(AddToWorkspace(state, Item(701, QStringLiteral("Bravo"))));
  EXPECT_TRUE(Logged(
      QStringLiteral("Folder #701 already exists in workspace #%1 in library MAINLIB").arg(Workspace())));
  EXPECT_EQ(StatementsSince(mark).filter(QStringLiteral("TREL_FOLDER_LOCK")).size(), 0);
  EXPECT_EQ(Chain(kMainLib, Workspace()), QStringList{"Bravo"});
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkspaceChainRace, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
}  // namespace amb::test
