// Two workstations that change one folder's items at the same moment: the second one files an item
// into the folder while the first one's sort has read the chain and not yet written it, after an
// item of its own and over a chain out of order, or while the first one's move takes an item out;
// a sub-folder leaves the folder during a sort. Every item stays on the folder's chain, in name
// order; the second one's work waits for a later pass while the first one holds the chain.
#include "TwoStationFixture.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddFolderItem.h"
#include "filing/FolderItemOrder.h"
#include "filing/MoveDoc.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::test {
namespace {

class FolderChainRaceTest : public TwoStationFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartTwoStations());
    AddFolder(kMainLib, 100, QStringLiteral("Clients"));
    int number = 201;
    for (const char* name : {"Bravo", "Charlie", "Delta", "Echo"})
      AddDocument(kMainLib, number++, QString::fromLatin1(name));
  }

  static bool File(SharedState& station, int docnumber) {
    return AddFolderItem(station, docnumber, 100, QStringLiteral("P"), 0, kMainLib, kMainLib);
  }
};

TEST_P(FolderChainRaceTest, AnItemFiledDuringAnotherStationsSortStaysOnTheChain) {
  const auto appendedItemRead = [](const QString& text) {
    return text.startsWith(QLatin1String("SELECT 1, FI.SYSTEM_ID"));
  };
  const auto wholeChainRead = [](const QString& text) {
    return text.startsWith(QLatin1String("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME")) &&
           text.contains(QLatin1String("ORDER BY FI.DISPLAYNAME"));
  };
  const struct {
    const char* Title;
    std::function<bool(const QString&)> Racing;
    bool Appended;
  } cases[] = {
      {"the sort after an append", appendedItemRead, true},
      {"the sort of the whole chain", wholeChainRead, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    if (c.Appended) {
      // Bravo and Delta filed; Charlie, filed next, goes between them.
      ASSERT_TRUE(File(state, 201));
      ASSERT_TRUE(File(state, 203));
    } else {
      // A chain left out of order, to be sorted as a whole.
      AddLink(kMainLib, 1001, 100, 203, QStringLiteral("Delta"), 1002, QStringLiteral("Y"));
      AddLink(kMainLib, 1002, 100, 201, QStringLiteral("Bravo"), 1003, QStringLiteral("N"));
      AddLink(kMainLib, 1003, 100, 202, QStringLiteral("Charlie"), 0, QStringLiteral("N"));
    }
    // The second station files Echo once the first one's sort has read what it will write on.
    bool inside = false;
    bool filedInside = false;
    other.Clock = RacingClock();
    other.Run.FilingDeferred = false;
    state.Clock = [&] {
      const auto& sent = Hooks().Statements;
      if (!inside && !sent.empty() && c.Racing(sent.back().Text)) {
        inside = true;
        filedInside = File(other, 204);
      }
      return QDateTime::currentDateTime();
    };
    if (c.Appended) {
      EXPECT_TRUE(File(state, 202));
    } else {
      EXPECT_TRUE(SortThisFolder(state, 100, kMainLib, 0));
    }
    state.Clock = nullptr;
    ASSERT_TRUE(inside) << "the second station never started";
    // It found the chain held: nothing was added, and its item waits for a later pass.
    EXPECT_FALSE(filedInside);
    EXPECT_TRUE(other.Run.FilingDeferred);
    EXPECT_EQ(LockRows(), 0);
    // On that pass it files the item.
    EXPECT_TRUE(File(other, 204));
    EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie,Delta,Echo");
    EXPECT_EQ(LockRows(), 0);
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
  }
}

// The second station files Echo into folder 100 while the first one's move has read the place of
// the link it takes out there (Charlie, the chain's last) and not yet joined up its neighbours.
TEST_P(FolderChainRaceTest, AnItemFiledWhileAMoveTakesItsNeighbourOutStaysOnTheChain) {
  AddFolder(kMainLib, 300, QStringLiteral("Archive"));
  ASSERT_TRUE(File(state, 201));
  ASSERT_TRUE(File(state, 202));
  ASSERT_TRUE(AddFolderItem(state, 202, 300, QStringLiteral("P"), 0, kMainLib, kMainLib));
  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = 'X' WHERE DOCNUMBER = 202"));
  bool inside = false;
  bool filedInside = false;
  other.Clock = RacingClock();
  other.Run.FilingDeferred = false;
  Hooks().BeforeStatement(QStringLiteral(R"(^UPDATE DOCSADM\.FOLDER_ITEM SET \W?NEXT\W? = 0 WHERE)"), [&] {
    inside = true;
    filedInside = File(other, 204);
  });
  EXPECT_TRUE(MoveDoc(state, 300, 202, kMainLib, kMainLib, 0));
  ASSERT_TRUE(inside) << "the second station never started";
  EXPECT_FALSE(filedInside);
  EXPECT_TRUE(other.Run.FilingDeferred);
  EXPECT_TRUE(File(other, 204));
  EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Echo");
  EXPECT_EQ(Chain(kMainLib, 300).join(u',').toStdString(), "Charlie");
  EXPECT_EQ(LockRows(), 0);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

// A sub-folder filed into another folder leaves folder 100 while the first station's sort of 100
// has read its chain (out of order, the sub-folder in it) and not yet written it.
TEST_P(FolderChainRaceTest, ASubFolderLeavingDuringAnotherStationsSortLeavesTheChainWhole) {
  AddFolder(kMainLib, 150, QStringLiteral("Charlie"));
  AddFolder(kMainLib, 400, QStringLiteral("Others"));
  AddLink(kMainLib, 801001, 100, 203, QStringLiteral("Delta"), 801002, QStringLiteral("Y"));
  AddLink(kMainLib, 801002, 100, 201, QStringLiteral("Bravo"), 801003, QStringLiteral("N"));
  AddLink(kMainLib, 801003, 100, 150, QStringLiteral("Charlie"), 0, QStringLiteral("N"), 0, 0,
          QStringLiteral("F"));
  bool inside = false;
  bool filedInside = false;
  other.Clock = RacingClock();
  other.Run.FilingDeferred = false;
  Hooks().BeforeStatement(
      QStringLiteral(R"(^UPDATE DOCSADM\.FOLDER_ITEM SET \W?NEXT\W? = (\d+, ISFIRST|CASE ))"), [&] {
        inside = true;
        filedInside = AddFolderItem(other, 150, 400, QStringLiteral("F"), 0, kMainLib, kMainLib);
      });
  EXPECT_TRUE(SortThisFolder(state, 100, kMainLib, 0));
  ASSERT_TRUE(inside) << "the second station never started";
  // The sub-folder stayed where it was, filed nowhere new, and waits for a later pass.
  EXPECT_FALSE(filedInside);
  EXPECT_TRUE(other.Run.FilingDeferred);
  EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie,Delta");
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE PARENT = 400")),
            QStringLiteral("0"));
  EXPECT_TRUE(AddFolderItem(other, 150, 400, QStringLiteral("F"), 0, kMainLib, kMainLib));
  EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Delta");
  EXPECT_EQ(Chain(kMainLib, 400).join(u',').toStdString(), "Charlie");
  EXPECT_EQ(LockRows(), 0);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

// Another station holds folder 100's chain for longer than is waited: a move out of the folder and
// a sub-folder leaving it change nothing there, the document waits for a later pass, and that pass
// finishes the work.
TEST_P(FolderChainRaceTest, AChainHeldElsewhereLeavesTheChangeToALaterPass) {
  AddFolder(kMainLib, 150, QStringLiteral("Charlie"));
  AddFolder(kMainLib, 300, QStringLiteral("Archive"));
  const struct {
    const char* Title;
    std::function<bool()> Change;
    const char* Warning;
    bool HeldResult;  // a move ends True and leaves the link; the filing files nothing
  } cases[] = {
      {"a move", [&] { return MoveDoc(state, 300, 202, kMainLib, kMainLib, 0); },
       "document #202 is removed from it on a later pass", true},
      {"a sub-folder filed elsewhere",
       [&] { return AddFolderItem(state, 150, 300, QStringLiteral("F"), 0, kMainLib, kMainLib); },
       "folder #150 waits for a later pass", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    FileChained(100, {{801001, 201, "Bravo"}, {801002, 202, "Charlie"}, {801004, 203, "Delta"}});
    AddLink(kMainLib, 801003, 100, 150, QStringLiteral("Charlie"), 0, QStringLiteral("N"), 0, 0,
            QStringLiteral("F"));
    // Folder 100 holds Charlie twice, the document and the sub-folder; the sub-folder's link is the
    // chain's last.
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 801003 WHERE SYSTEM_ID = 801004"));
    AddLink(kMainLib, 802001, 300, 202, QStringLiteral("Charlie"), 0, QStringLiteral("Y"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = 'X' WHERE DOCNUMBER = 202"));
    FolderChainLock held(other, 100, kMainLib);
    ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
    state.Clock = RacingClock();
    state.Run.FilingDeferred = false;
    ClearLog();
    EXPECT_EQ(c.Change(), c.HeldResult);
    EXPECT_TRUE(state.Run.FilingDeferred);
    EXPECT_TRUE(LogText().contains(QLatin1String(c.Warning))) << LogText().toStdString();
    EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie,Delta,Charlie");
    held.Release();
    state.Clock = nullptr;
    EXPECT_TRUE(c.Change());
    // One Charlie is gone, and the chain holds the rest.
    QStringList left = Chain(kMainLib, 100);
    EXPECT_TRUE(left.removeOne(QStringLiteral("Charlie")));
    EXPECT_EQ(left.join(u',').toStdString(), "Bravo,Delta");
    EXPECT_EQ(LockRows(), 0);
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderChainRaceTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
