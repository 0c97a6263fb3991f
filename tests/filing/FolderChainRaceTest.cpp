// Two workstations that change one folder's items at the same moment: the second one files an item
// into the folder while the first one's sort has read the chain and not yet written it, after an
// item of its own and over a chain out of order. Every item stays on the folder's chain, in name
// order; the second one's item waits for a later pass while the first one holds the chain.
#include "TwoStationFixture.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddFolderItem.h"
#include "filing/FolderItemOrder.h"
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
    if (c.Appended)
      EXPECT_TRUE(File(state, 202));
    else
      EXPECT_TRUE(SortThisFolder(state, 100, kMainLib, 0));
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

INSTANTIATE_TEST_SUITE_P(Engines, FolderChainRaceTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
