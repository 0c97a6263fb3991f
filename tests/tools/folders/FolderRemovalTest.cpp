// Hard deletion of an item by SQL and clearing and removing a folder, over two libraries whose
// links cross: what goes, what stays, the chains left behind and the library connected afterwards.
#include "FolderFixture.h"
#include "SecondStation.h"
#include "common/sql/FolderChainLock.h"
#include "platform/dm/DmClient.h"
#include "platform/dmsim/LibraryCheck.h"
#include "tools/folders/FolderRemoval.h"
#include "tools/folders/HardDeletion.h"

namespace amb::test {
namespace {

class FolderRemoval : public FolderFixture {
 protected:
  void SetUp() override {
    StartLibraries(Engine::SqlServer);
    mainInDoc = RemoteId(kDocLib, kMainLib);
    docInMain = RemoteId(kMainLib, kDocLib);
  }

  // Folder 300 of MAINLIB holds sub-folder 400 of DOCLIB and document 901; it is filed in folder
  // 310 of MAINLIB (between "Alpha" and "Zeta") and in folder 500 of DOCLIB.
  void LayCrossingFolders() {
    AddFolder(kMainLib, 300, QStringLiteral("Folder F"), QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 310, QStringLiteral("Folder Q"), QStringLiteral("AMBRELLIS"));
    AddDocument(kMainLib, 901, QStringLiteral("Memo"));
    AddDocument(kMainLib, 902, QStringLiteral("Alpha"));
    AddDocument(kMainLib, 903, QStringLiteral("Zeta"));
    AddFolder(kDocLib, 400, QStringLiteral("Folder S"), QStringLiteral("AMBRELLIS"));
    AddFolder(kDocLib, 500, QStringLiteral("Folder P"), QStringLiteral("AMBRELLIS"));
    AddLink(kMainLib, 1, 300, 400, QStringLiteral("Folder S"), 0, QStringLiteral("Y"), 0, docInMain,
            QStringLiteral("F"));
    AddLink(kMainLib, 5, 300, 901, QStringLiteral("Memo"), 0, QStringLiteral("N"));
    AddLink(kMainLib, 6, 310, 902, QStringLiteral("Alpha"), 2, QStringLiteral("Y"));
    AddLink(kMainLib, 2, 310, 300, QStringLiteral("Folder F"), 3, QStringLiteral("N"), 0, 0,
            QStringLiteral("F"));
    AddLink(kMainLib, 3, 310, 903, QStringLiteral("Zeta"), 0, QStringLiteral("N"));
    AddLink(kMainLib, 4, 500, 300, QStringLiteral("Folder F"), 0, QStringLiteral("Y"), docInMain, 0,
            QStringLiteral("F"));
    AddLink(kDocLib, 11, 300, 400, QStringLiteral("Folder S"), 0, QStringLiteral("Y"), mainInDoc, 0,
            QStringLiteral("F"));
    AddLink(kDocLib, 12, 500, 300, QStringLiteral("Folder F"), 0, QStringLiteral("Y"), 0, mainInDoc,
            QStringLiteral("F"));
    Exec(kMainLib,
         QStringLiteral(
             "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (11, 45, 300)"));
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.VERSIONS (DOCNUMBER, VERSION_ID) VALUES (300, 1)"));
  }

  QString Count(const QString& library, const QString& table, const QString& condition) {
    return Scalar(library, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.%1 WHERE %2").arg(table, condition));
  }
  int Refreshes() { return Hooks().CountClientCommand(dm::kRefreshAllViews); }

  int mainInDoc = 0;
  int docInMain = 0;
};

TEST_F(FolderRemoval, ClearingAFolderUnlinksItInBothLibrariesAndDeletesItsRows) {
  LayCrossingFolders();
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  ui.status = QStringLiteral("Ready");
  EXPECT_TRUE(ClearAndRemoveFolder(state, 300, kMainLib, kSortAfterRemoval));

  for (const char* table : {"PROFILE", "FOLDER", "VERSIONS"})
    EXPECT_EQ(Count(kMainLib, QLatin1String(table), QStringLiteral("DOCNUMBER = 300")), "0") << table;
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 300")), "0");
  for (const QString& library : {kMainLib, kDocLib})
    EXPECT_EQ(
        Count(library, QStringLiteral("FOLDER_ITEM"), QStringLiteral("DOCNUMBER = 300 OR PARENT = 300")), "0")
        << library.toStdString();
  // The sub-folder and the document keep their profiles; the holder's chain closes over the gap.
  EXPECT_EQ(Count(kDocLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 400")), "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 901")), "1");
  EXPECT_EQ(Chain(kMainLib, 310), (QStringList{"Alpha", "Zeta"}));
  // Each holder is sorted in its own library only.
  EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("Preparing to sort folder #500 in library DOCLIB")));
  EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("Preparing to sort folder #310 in library MAINLIB")));
  EXPECT_FALSE(ui.statusHistory.contains(QStringLiteral("Preparing to sort folder #500 in library MAINLIB")));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  EXPECT_EQ(state.Run.SaveFlags, 3);
}

TEST_F(FolderRemoval, WithoutSortingTheHoldersChainsStayWhole) {
  LayCrossingFolders();
  EXPECT_TRUE(ClearAndRemoveFolder(state, 300, kMainLib, 7));
  EXPECT_EQ(Chain(kMainLib, 310), (QStringList{"Alpha", "Zeta"}));
  for (const QString& line : ui.statusHistory)
    EXPECT_FALSE(line.startsWith(QLatin1String("Preparing to sort")));
}

TEST_F(FolderRemoval, AFolderWithoutParentsIsStillRemovedAndViewsRefreshTwice) {
  AddFolder(kMainLib, 320, QStringLiteral("Lonely"), QStringLiteral("AMBRELLIS"));
  const int before = Refreshes();
  EXPECT_TRUE(ClearAndRemoveFolder(state, 320, kMainLib, kSortAfterRemoval));
  EXPECT_TRUE(Logged(QStringLiteral("No parents found for folder #320 in library MAINLIB")));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 320")), "0");
  EXPECT_EQ(Refreshes() - before, 2);

  state.Program.CommandLine = QStringLiteral("/RV");
  AddFolder(kMainLib, 321, QStringLiteral("Lonely too"), QStringLiteral("AMBRELLIS"));
  EXPECT_TRUE(ClearAndRemoveFolder(state, 321, kMainLib, kSortAfterRemoval));
  EXPECT_EQ(Refreshes() - before, 2);
}

TEST_F(FolderRemoval, ClearingRefusesOnlyAnUnreachableLibrary) {
  AddFolder(kMainLib, 330, QStringLiteral("Kept"), QStringLiteral("AMBRELLIS"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(ClearAndRemoveFolder(state, 0, kMainLib, 6));
  EXPECT_TRUE(ClearAndRemoveFolder(state, 330, QString(), 6));
  EXPECT_FALSE(ClearAndRemoveFolder(state, 330, QStringLiteral("NOSUCH"), 6));
  EXPECT_EQ(CountSent(mark, QStringLiteral("DELETE")), 0);
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 330")), "1");
}

// The document filed between two others, with its history and trustee rows.
class HardDeletion : public FolderRemoval {
 protected:
  void LayDocument() {
    AddFolder(kMainLib, 310, QStringLiteral("Folder Q"), QStringLiteral("AMBRELLIS"));
    // The profile's SYSTEM_ID is not its number, and another profile's SYSTEM_ID is: trustee rows
    // go by SYSTEM_ID.
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                  "ITEM_TYPE, STATUS) VALUES (7700, 700, 'Middle', 1, 'D', 0), (700, 701, "
                                  "'Other', 1, 'D', 0)"));
    AddDocument(kMainLib, 702, QStringLiteral("Alpha"));
    AddDocument(kMainLib, 703, QStringLiteral("Zeta"));
    AddLink(kMainLib, 21, 310, 702, QStringLiteral("Alpha"), 22, QStringLiteral("Y"));
    AddLink(kMainLib, 22, 310, 700, QStringLiteral("Middle"), 23, QStringLiteral("N"));
    AddLink(kMainLib, 23, 310, 703, QStringLiteral("Zeta"), 0, QStringLiteral("N"));
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
                                  "VALUES (11, 45, 7700), (12, 45, 700)"));
    Exec(kMainLib,
         QStringLiteral(
             "INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, REF_DOCUMENT, REF_LIBRARY) VALUES (5, 700, 0)"));
    Exec(kMainLib,
         QStringLiteral("CREATE TABLE DOCSADM.PROJECT (PROFILE_ID INT NULL, NAME VARCHAR(20) NULL)"));
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.PROJECT (PROFILE_ID, NAME) VALUES (700, 'P1')"));
  }
};

TEST_F(HardDeletion, RemovesTheItemWithItsRowsAndClosesTheChain) {
  LayDocument();
  EXPECT_TRUE(RemoveDocUsingSQL(state, 700, kMainLib));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "0");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 7700")), "0");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 700")), "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 701")), "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("ACTIVITYLOG"), QStringLiteral("REF_DOCUMENT = 700")), "0");
  EXPECT_EQ(
      Scalar(kMainLib,
             QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROJECT WHERE NAME = 'P1' AND PROFILE_ID IS NULL")),
      "1");
  EXPECT_EQ(Chain(kMainLib, 310), (QStringList{"Alpha", "Zeta"}));
  // The first row leaving hands ISFIRST on.
  EXPECT_TRUE(RemoveDocUsingSQL(state, 702, kMainLib));
  EXPECT_EQ(Chain(kMainLib, 310), (QStringList{"Zeta"}));
}

// Another workstation holds the chain of the folder the item is filed in for longer than is waited:
// the item keeps its place and all its rows, and a later removal, with the chain free, takes it.
TEST_F(HardDeletion, AChainHeldElsewhereKeepsTheItem) {
  LayDocument();
  MakeFolderLockTable(state);
  SecondStation other(dir.path());
  ASSERT_TRUE(other.Start(*sim, kMainLib));
  FolderChainLock held(other.state, 310, kMainLib);
  ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
  state.Clock = RacingClock();
  EXPECT_FALSE(RemoveDocUsingSQL(state, 700, kMainLib));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 7700")), "1");
  EXPECT_EQ(Chain(kMainLib, 310), (QStringList{"Alpha", "Middle", "Zeta"}));
  EXPECT_TRUE(
      Logged(QStringLiteral("Warning: WS2 is still changing the items of folder #310 in library MAINLIB - "
                            "its links are left as they are")));
  held.Release();
  state.Clock = nullptr;
  EXPECT_TRUE(RemoveDocUsingSQL(state, 700, kMainLib));
  EXPECT_EQ(Chain(kMainLib, 310), (QStringList{"Alpha", "Zeta"}));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "0");
}

TEST_F(HardDeletion, ArgumentsAndLibrariesThatStopIt) {
  LayDocument();
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  ClearLog();
  EXPECT_FALSE(RemoveDocUsingSQL(state, 700, QString()));
  EXPECT_FALSE(RemoveDocUsingSQL(state, 0, kMainLib));
  EXPECT_TRUE(LogText().isEmpty());
  EXPECT_FALSE(RemoveDocUsingSQL(state, 700, QStringLiteral("NOSUCH")));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  // A number that exists nowhere deletes nothing, and nothing is left to remove.
  EXPECT_TRUE(RemoveDocUsingSQL(state, 123456, kMainLib));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "1");
}

TEST_F(HardDeletion, WithoutItsOwnRemoteLibraryRowTheLibraryKeepsEverything) {
  LayDocument();
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'MAINLIB'"));
  EXPECT_FALSE(RemoveDocUsingSQL(state, 700, kMainLib));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("FOLDER_ITEM"), QStringLiteral("DOCNUMBER = 700")), "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 7700")), "1");
}

// The security goes before the profile, so that no stop leaves trustee rows of a profile that is
// gone: a profile the database keeps stays without it (its default rights off with its trustee
// rows, never security on without a trustee), and with its project links, for a later run.
TEST_F(HardDeletion, AProfileTheDatabaseKeepsStaysWithoutItsSecurity) {
  LayDocument();
  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = 700"));
  Hooks().FailStatement(QStringLiteral("^DELETE FROM DOCSADM\\.PROFILE "), 547, QStringLiteral("conflict"));
  EXPECT_FALSE(RemoveDocUsingSQL(state, 700, kMainLib));
  EXPECT_EQ(
      Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700 AND DEFAULT_RIGHTS = 0")),
      "1");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 7700")), "0");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 700")), "1");
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT PROFILE_ID FROM DOCSADM.PROJECT")), "700");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

// The count that would confirm the deleted profile gone fails: the profile went all the same, and
// its trustees and project links go with it.
TEST_F(HardDeletion, AProfileDeletedGoesWithItsTrusteesWhenTheCountAfterFails) {
  LayDocument();
  Hooks().FailStatement(QStringLiteral("^SELECT COUNT\\(\\*\\) FROM DOCSADM\\.PROFILE WHERE DOCNUMBER = 700"),
                        1205, QStringLiteral("deadlock"));
  bool deletedHere = false;
  EXPECT_TRUE(RemoveDocUsingSQL(state, 700, kMainLib, &deletedHere));
  EXPECT_TRUE(deletedHere);
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "0");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = 7700")), "0");
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROJECT WHERE PROFILE_ID IS NULL")),
            "1");
}

// A table the library lacks holds no rows of the item: it is not asked, so that a removal fails no
// statement and its command counts no error.
TEST_F(HardDeletion, TablesTheLibraryLacksAreNotAsked) {
  LayDocument();
  Exec(kMainLib, QStringLiteral("DROP TABLE DOCSADM.PROJECT"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(RemoveDocUsingSQL(state, 700, kMainLib));
  for (size_t i = mark; i < Hooks().Statements.size(); ++i)
    EXPECT_EQ(Hooks().Statements[i].ErrorNumber, 0) << Hooks().Statements[i].Text.toStdString();
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = 700")), "0");
}

}  // namespace
}  // namespace amb::test
