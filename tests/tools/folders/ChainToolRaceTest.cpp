// The folder tools that take links out of a folder's chain, while a second workstation files into
// the same folder: the duplicate-link clean-up, the folder repair's removal of links to profiles
// that are gone, and "Sort && Fix Folders". No item falls off the chain at any moment, and a folder
// whose chain the other station holds is left as it is and reported, never counted as done.
#include <QRegularExpression>
#include <memory>

#include "../../filing/TwoStationFixture.h"
#include "filing/AddFolderItem.h"
#include "common/sql/FolderChainLock.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"
#include "tools/folders/FolderRepair.h"
#include "tools/folders/SortAndFix.h"
#include "tools/folders/SpacesAndDuplicateLinks.h"

namespace amb::test {
namespace {

class ChainToolRaceTest : public TwoStationFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartTwoStations());
    AddFolder(kMainLib, 100, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS"));
    AddDocument(kMainLib, 201, QStringLiteral("Bravo"));
    AddDocument(kMainLib, 202, QStringLiteral("Charlie"));
    AddDocument(kMainLib, 204, QStringLiteral("Echo"));
  }

  // Bravo, Charlie and a last link named Charlie to document `last`: 202 once more (a duplicate) or
  // 299, whose profile is gone.
  void LayChain(int last) {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    AddLink(kMainLib, 801001, 100, 201, QStringLiteral("Bravo"), 801002, QStringLiteral("Y"));
    AddLink(kMainLib, 801002, 100, 202, QStringLiteral("Charlie"), 801003, QStringLiteral("N"));
    AddLink(kMainLib, 801003, 100, last, QStringLiteral("Charlie"), 0, QStringLiteral("N"));
  }

  static bool File(SharedState& station, int docnumber) {
    return AddFolderItem(station, docnumber, 100, QStringLiteral("P"), 0, kMainLib, kMainLib);
  }

  std::string Sound() { return dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(); }

  struct Tool {
    const char* Title;
    int Last;
    std::function<bool()> Run;
    const char* HeldError;  // the error line's text
  };
  std::vector<Tool> Tools() {
    return {
        {"duplicate links", 202,
         [this] {
           dialogs.Expect(BoxAnswer::Yes);
           return StripSpacesAndDups(state, kMainLib);
         },
         "The duplicate links of folder(s) #100 in library MAINLIB were left"},
        {"links to profiles that are gone", 299,
         [this] {
           dialogs.Expect(BoxAnswer::No);
           return CleanupFolders(state, kMainLib);
         },
         "The links of folder(s) #100 in library MAINLIB were not repaired"},
    };
  }
};

// The second station files Echo once the tool has read the place of the link it takes out (the
// chain's last) and before it joins up the neighbours. The chain is looked at where the tool ends,
// or where it starts to sort the folder again: a stop there leaves it as it is then.
TEST_P(ChainToolRaceTest, AnItemFiledWhileAToolTakesALinkOutStaysOnTheChain) {
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.Title);
    LayChain(tool.Last);
    bool inside = false;
    bool filedInside = false;
    auto sorting = std::make_shared<bool>(false);
    QStringList beforeSort;
    other.Clock = RacingClock();
    other.Run.FilingDeferred = false;
    Hooks().BeforeStatement(
        QStringLiteral(
            R"(^UPDATE DOCSADM\.FOLDER_ITEM SET \W?NEXT\W? = CASE WHEN SYSTEM_ID = \d+ THEN 0 WHEN)"),
        [&, sorting] {
          inside = true;
          filedInside = File(other, 204);
          *sorting = true;
        });
    Hooks().BeforeStatement(
        QStringLiteral(R"(^SELECT FI\.SYSTEM_ID, FI\.DISPLAYNAME.* ORDER BY FI\.DISPLAYNAME)"), [&, sorting] {
          if (*sorting) beforeSort = Chain(kMainLib, 100);
        });
    tool.Run();
    *sorting = false;
    ASSERT_TRUE(inside) << "the second station never started";
    if (!beforeSort.isEmpty()) {
      EXPECT_EQ(beforeSort.join(u',').toStdString(), "Bravo,Charlie");
    }
    EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie");
    EXPECT_FALSE(filedInside);
    EXPECT_TRUE(other.Run.FilingDeferred);
    EXPECT_TRUE(File(other, 204));
    EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie,Echo");
    EXPECT_EQ(LockRows(), 0);
    EXPECT_EQ(Sound(), "");
  }
}

// The other station holds the folder's chain for longer than is waited: the tool leaves the link
// and its chain as they are and says so; run again, it takes the link out.
TEST_P(ChainToolRaceTest, AChainHeldElsewhereIsLeftAndReported) {
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.Title);
    LayChain(tool.Last);
    FolderChainLock held(other, 100, kMainLib);
    ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
    state.Clock = RacingClock();
    ClearLog();
    EXPECT_FALSE(tool.Run());
    EXPECT_TRUE(LogText().contains(QRegularExpression(
        QStringLiteral("Error: .*") + QRegularExpression::escape(QLatin1String(tool.HeldError)))))
        << LogText().toStdString();
    EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie,Charlie");
    held.Release();
    state.Clock = nullptr;
    ClearLog();
    tool.Run();
    EXPECT_FALSE(LogText().contains(QLatin1String(tool.HeldError)));
    EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie");
    EXPECT_EQ(LockRows(), 0);
    EXPECT_EQ(Sound(), "");
  }
}

// "Sort && Fix Folders" over a folder whose chain the other station holds: the box does not say
// the folders were sorted.
TEST_P(ChainToolRaceTest, SortAndFixSaysSoWhenAFolderWasHeld) {
  AddLink(kMainLib, 801001, 100, 202, QStringLiteral("Charlie"), 801002, QStringLiteral("Y"));
  AddLink(kMainLib, 801002, 100, 201, QStringLiteral("Bravo"), 0, QStringLiteral("N"));
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  FolderChainLock held(other, 100, kMainLib);
  ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
  state.Clock = RacingClock();
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisSortAndFix_Click(state);
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Folders NOT sorted in library MAINLIB"));
  EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Charlie,Bravo");
  held.Release();
  state.Clock = nullptr;
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisSortAndFix_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Folders sorted in library MAINLIB"));
  EXPECT_EQ(Chain(kMainLib, 100).join(u',').toStdString(), "Bravo,Charlie");
  EXPECT_EQ(LockRows(), 0);
  EXPECT_EQ(Sound(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, ChainToolRaceTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
