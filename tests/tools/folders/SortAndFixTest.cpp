// "Sort && Fix Folders" over a library whose chains are scrambled, and Esc in the middle of it.
#include "FolderFixture.h"
#include "filing/FolderSort.h"
#include "tools/folders/SortAndFix.h"

namespace amb::test {
namespace {

class SortAndFix : public FolderFixture {
 protected:
  void SetUp() override {
    StartLibraries(Engine::SqlServer);
    ui.texts[QStringLiteral("LabelTotal")] = QStringLiteral("7");
    ui.texts[QStringLiteral("LabelRead")] = QStringLiteral("3");
    ui.status = QStringLiteral("Ready");
    // Five folders, each with a chain in reverse order and two first rows.
    int id = 1000;
    for (int folder = 101; folder <= 105; ++folder) {
      AddFolder(kMainLib, folder, QStringLiteral("Folder %1").arg(folder), QStringLiteral("AMBRELLIS"));
      for (int i = 0; i < 4; ++i, ++id)
        AddLink(kMainLib, id, folder, 500 + id, QString(QChar(u'D' - i)), i == 3 ? 0 : id + 1,
                i < 2 ? QStringLiteral("Y") : QStringLiteral("N"));
    }
  }

  // The library chosen in the platform's dialog, and the one box the command shows.
  void ChooseMainLibraryAndExpectBox() {
    sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
    dialogs.Expect(BoxAnswer::Ok);
  }
  QString BoxText() const { return dialogs.boxes.empty() ? QString() : dialogs.boxes.back().text; }
};

TEST_F(SortAndFix, LeavesEveryChainWholeAndInOrder) {
  ChooseMainLibraryAndExpectBox();
  MNAmbrellisSortAndFix_Click(state);
  EXPECT_EQ(BoxText(), QStringLiteral("Folders sorted in library MAINLIB"));
  for (int folder = 101; folder <= 105; ++folder)
    EXPECT_EQ(Chain(kMainLib, folder), (QStringList{"A", "B", "C", "D"})) << folder;
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTotal")], QStringLiteral("7"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelRead")], QStringLiteral("3"));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

TEST_F(SortAndFix, EscStopsAfterTheFolderInHand) {
  // Esc while the second folder (104; the highest number goes first) is being sorted.
  // Esc as the window takes it: the flags, and Exit disabled until the work has stopped.
  ui.onPump = [&] {
    if (state.Run.RunFlag && ui.status.startsWith(QLatin1String("Sorting folder item #2 of 5"))) {
      state.Run.CancelFlag = true;
      ui.controlEnabled[QStringLiteral("Button_Exit")] = false;
    }
  };
  ChooseMainLibraryAndExpectBox();
  MNAmbrellisSortAndFix_Click(state);
  EXPECT_EQ(BoxText(), QStringLiteral("Folders sorted in library MAINLIB"));
  EXPECT_EQ(Chain(kMainLib, 105), (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(Chain(kMainLib, 104), (QStringList{"A", "B", "C", "D"}));
  for (int folder = 101; folder <= 103; ++folder)
    EXPECT_EQ(Chain(kMainLib, folder).last(), QStringLiteral("BROKEN"));
  EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("Finished sorting 2 folder(s) in library MAINLIB")));
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Run.CancelFlag);
  EXPECT_TRUE(ui.controlEnabled[QStringLiteral("Button_Exit")]) << "Exit works again";
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTotal")], QStringLiteral("7"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelRead")], QStringLiteral("3"));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

// A folder whose sort fails is left as it was, the folders after it are still sorted, and the box
// says the library's folders are not sorted.
TEST_F(SortAndFix, AFolderWhoseSortFailsMakesTheBoxSayNotSorted) {
  Hooks().FailStatement(QStringLiteral("^UPDATE DOCSADM\\.FOLDER_ITEM "), 1205,
                        QStringLiteral("deadlock victim"));
  ChooseMainLibraryAndExpectBox();
  MNAmbrellisSortAndFix_Click(state);
  EXPECT_EQ(BoxText(), QStringLiteral("Folders NOT sorted in library MAINLIB"));
  EXPECT_EQ(Chain(kMainLib, 105).last(), QStringLiteral("BROKEN"));
  for (int folder = 101; folder <= 104; ++folder)
    EXPECT_EQ(Chain(kMainLib, folder), (QStringList{"A", "B", "C", "D"})) << folder;
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

TEST_F(SortAndFix, ALibraryWithoutFolderItemsHasNothingToSort) {
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
  ChooseMainLibraryAndExpectBox();
  MNAmbrellisSortAndFix_Click(state);
  EXPECT_EQ(BoxText(), QStringLiteral("Folders sorted in library MAINLIB"));
  EXPECT_TRUE(Logged(QStringLiteral("Nothing to sort")));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelTotal")], QStringLiteral("7"));
  EXPECT_FALSE(state.Run.RunFlag);
}

// A count of 1 sorts nothing and succeeds; a library that does not connect sorts nothing and fails.
TEST_F(SortAndFix, SortFoldersSortsNothingWithACountOfOneOrAnUnconnectedLibrary) {
  const struct {
    const char* Library;
    int SortItemCount;
    bool Result;
    const char* Logged;
  } cases[] = {
      {"MAINLIB", 1, true, ""},
      {"NOSUCHLIB", 0, false, "Unable to connect to library NOSUCHLIB for user DMADMIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Library);
    ASSERT_TRUE(ConnectLibrary(state, kMainLib));
    ClearLog();
    EXPECT_EQ(SortFolders(state, 0, QString::fromLatin1(c.Library), c.SortItemCount), c.Result);
    for (int folder = 101; folder <= 105; ++folder)
      EXPECT_EQ(Chain(kMainLib, folder).last(), QStringLiteral("BROKEN")) << folder;
    // The error line carries the time between its "Error: " and its text.
    const QString line = QString::fromLatin1(c.Logged);
    const QStringList connects = LogLines().filter(QStringLiteral("Unable to connect"));
    if (line.isEmpty()) {
      EXPECT_EQ(LogLines(), QStringList()) << "the sort does not begin";
    } else {
      ASSERT_EQ(connects.size(), 1) << LogText().toStdString();
      EXPECT_TRUE(connects[0].startsWith(QLatin1String("Error: ")) && connects[0].endsWith(line))
          << connects[0].toStdString();
    }
    EXPECT_EQ(ui.texts[QStringLiteral("LabelTotal")], QStringLiteral("7"));
    EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  }
}

}  // namespace
}  // namespace amb::test
