// Moving a document out of the system's other folders, and queued folder-item rows.
#include <utility>
#include <vector>

#include "FolderFixture.h"
#include "filing/FolderItemHandler.h"
#include "filing/MoveDoc.h"
#include "platform/dmsim/LibraryCheck.h"

namespace amb::test {
namespace {

class MoveDocTest : public FolderFixture {
 protected:
  void SetUp() override { StartLibraries(Engine::SqlServer); }

  void Mark(const QString& library, int id, const QString& marker = QStringLiteral("X")) {
    Exec(library, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = '%1' WHERE SYSTEM_ID = %2")
                      .arg(marker, QString::number(id)));
  }
  // DOCLIB's document 1, and no other link, filed into MAINLIB's folder 10 (link 101, its mirror
  // row 401 in DOCLIB) and into DOCLIB's folders by `links` (link, folder); every link marked.
  void LayFiledInBoth(const std::vector<std::pair<int, int>>& links) {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    Exec(kDocLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    AddLink(kMainLib, 101, 10, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"), 0,
            RemoteId(kMainLib, kDocLib));
    AddLink(kDocLib, 401, 10, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"), RemoteId(kDocLib, kMainLib),
            0);
    for (const auto& [link, folder] : links)
      AddLink(kDocLib, link, folder, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
    Mark(kDocLib, 401);
    for (const auto& [link, folder] : links) Mark(kDocLib, link);
    Mark(kMainLib, 101);
  }
  int Links(const QString& library, int docnumber) {
    return Scalar(
               library,
               QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1").arg(docnumber))
        .toInt();
  }
};

// Folder 10 holds A, B and C (documents 5, 6, 7); document 1 takes one of the three places and is
// also filed into folder 20, where it stays.
TEST_F(MoveDocTest, TheFolderThatLosesTheDocumentKeepsItsOrder) {
  struct Case {
    const char* Title;
    int Place;  // 0 first, 1 middle, 2 last
    QStringList Chain;
  } cases[] = {
      {"the first item goes: the second becomes first", 0, {"B", "C"}},
      {"the middle item goes: the first links to the third", 1, {"A", "C"}},
      {"the last item goes: its predecessor ends the chain", 2, {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    const int docs[] = {c.Place == 0 ? 1 : 5, c.Place == 1 ? 1 : 6, c.Place == 2 ? 1 : 7};
    FileChained(10, {{101, docs[0], "A"}, {102, docs[1], "B"}, {103, docs[2], "C"}});
    AddLink(kMainLib, 201, 20, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
    Mark(kMainLib, 101 + c.Place);
    Mark(kMainLib, 201);
    // Another folder's chain end stays as it is.
    AddLink(kMainLib, 301, 30, 8, QStringLiteral("Z"), 0, QStringLiteral("Y"));
    EXPECT_TRUE(MoveDoc(state, 20, 1, kMainLib, kMainLib, 0));
    EXPECT_EQ(Chain(kMainLib, 10), c.Chain);
    EXPECT_EQ(Chain(kMainLib, 20), QStringList{QStringLiteral("Doc")});
    EXPECT_EQ(Chain(kMainLib, 30), QStringList{QStringLiteral("Z")});
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

TEST_F(MoveDocTest, OnlyMarkedLinksToOtherFoldersGo) {
  AddLink(kMainLib, 101, 10, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 102, 11, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 201, 20, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
  Mark(kMainLib, 102, QStringLiteral("G"));
  Mark(kMainLib, 201);
  ClearLog();
  EXPECT_TRUE(MoveDoc(state, 20, 1, kMainLib, kMainLib, 0));
  EXPECT_EQ(Links(kMainLib, 1), 3);
  EXPECT_FALSE(LogText().contains(QStringLiteral("Removing document")));

  const size_t mark = StatementMark();
  EXPECT_FALSE(MoveDoc(state, 0, 1, kMainLib, kMainLib, 0));
  EXPECT_FALSE(MoveDoc(state, 20, 0, kMainLib, kMainLib, 0));
  EXPECT_EQ(StatementMark(), mark);
}

// Document 1 of DOCLIB lies in folder 10 of MAINLIB (its link and mirror row) and folder 40 of
// DOCLIB, both marked; the rule moves local links only.
TEST_F(MoveDocTest, TheRuleSaysWhichLibrariesLinksGo) {
  struct Case {
    const char* Title;
    int Rule;
    QString DocumentLibrary;
    int LinksLeftInDocLib;
    bool RemoteKept;
  } cases[] = {
      {"local links only", 1, kDocLib, 1, true},
      {"the library named in another case is still the document's own", 1, QStringLiteral("doclib"), 1, true},
      {"no rule: every link goes", 0, kDocLib, 0, false},
  };
  state.Rules.RulesArray[1][RuleAddRemoteItems] = QStringLiteral("0");
  state.Rules.RulesArray[1][RuleAddLocalItems] = QStringLiteral("1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    LayFiledInBoth({{402, 40}, {403, 50}});
    ClearLog();
    EXPECT_TRUE(MoveDoc(state, 50, 1, kDocLib, c.DocumentLibrary, c.Rule));
    // The link to 50 itself always stays.
    EXPECT_EQ(Links(kDocLib, 1), 1 + c.LinksLeftInDocLib);
    EXPECT_EQ(Links(kMainLib, 1), c.RemoteKept ? 1 : 0);
    EXPECT_EQ(LogText().contains(
                  QStringLiteral("Not removing document #1 from parent #10 in folder library MAINLIB")),
              c.RemoteKept);
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

TEST_F(MoveDocTest, ALinkGoneMeanwhileChangesNoOtherChain) {
  AddLink(kMainLib, 101, 10, 1, QStringLiteral("Doc"), 0, QStringLiteral("N"));
  AddLink(kMainLib, 201, 20, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 301, 30, 8, QStringLiteral("Z"), 0, QStringLiteral("Y"));
  Mark(kMainLib, 101);
  Hooks().FailStatement(QStringLiteral("SELECT SYSTEM_ID, "), 208, QStringLiteral("gone"));
  const size_t mark = StatementMark();
  // The link was not read: the move is not done, and says so.
  EXPECT_FALSE(MoveDoc(state, 20, 1, kMainLib, kMainLib, 0));
  EXPECT_EQ(CountSent(mark, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET")), 0);
  EXPECT_EQ(CountSent(mark, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM")), 0);
}

// Folder 10 holds A, the document and C. A refused statement while the document leaves the folder
// leaves the link, the move reports it, and the next call finishes it. A refused join leaves the
// chain as it was; a refused delete leaves the link out of a chain that already goes round it.
TEST_F(MoveDocTest, ARefusedStatementLeavesTheLinkForTheNextCall) {
  const struct {
    const char* Title;
    const char* Refused;
    QStringList Between;
  } cases[] = {
      {"joining up the neighbours", "^UPDATE DOCSADM\\.FOLDER_ITEM SET", {"A", "Doc", "C"}},
      {"deleting the link", "^DELETE FROM DOCSADM\\.FOLDER_ITEM", {"A", "C", "BROKEN"}},
  };
  AddFolder(kMainLib, 10, QStringLiteral("Ten"));
  AddFolder(kMainLib, 20, QStringLiteral("Twenty"));
  AddDocument(kMainLib, 1, QStringLiteral("Doc"));
  AddDocument(kMainLib, 5, QStringLiteral("A"));
  AddDocument(kMainLib, 7, QStringLiteral("C"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    FileChained(10, {{101, 5, "A"}, {102, 1, "Doc"}, {103, 7, "C"}});
    AddLink(kMainLib, 201, 20, 1, QStringLiteral("Doc"), 0, QStringLiteral("Y"));
    Mark(kMainLib, 102);
    Mark(kMainLib, 201);
    Hooks().FailStatement(QString::fromLatin1(c.Refused), 1205, QStringLiteral("deadlock victim"));
    EXPECT_FALSE(MoveDoc(state, 20, 1, kMainLib, kMainLib, 0));
    EXPECT_EQ(Links(kMainLib, 1), 2);
    EXPECT_EQ(Chain(kMainLib, 10), c.Between);
    EXPECT_TRUE(MoveDoc(state, 20, 1, kMainLib, kMainLib, 0));
    EXPECT_EQ(Chain(kMainLib, 10), (QStringList{"A", "C"}));
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
  }
}

// Document 1 of DOCLIB moves into folder 50 of DOCLIB out of folder 10 of MAINLIB (its link there
// and its mirror row in DOCLIB). A delete refused in either library leaves what the next call needs
// to find the link again, and that call takes it out in both.
TEST_F(MoveDocTest, ADeleteRefusedInEitherLibraryIsFinishedByTheNextCall) {
  AddFolder(kMainLib, 10, QStringLiteral("Ten"));
  AddFolder(kDocLib, 50, QStringLiteral("Fifty"));
  AddDocument(kDocLib, 1, QStringLiteral("Doc"));
  const auto lay = [this] { LayFiledInBoth({{403, 50}}); };
  for (const QString& refusedIn : {kMainLib, kDocLib}) {
    SCOPED_TRACE(refusedIn.toStdString());
    // Where the link's delete in that library comes in the call's statements.
    lay();
    size_t mark = StatementMark();
    ASSERT_TRUE(MoveDoc(state, 50, 1, kDocLib, kDocLib, 0));
    int place = 0;
    for (size_t i = mark; i < Hooks().Statements.size() && place == 0; ++i)
      if (Hooks().Statements[i].Library.compare(refusedIn, Qt::CaseInsensitive) == 0 &&
          Hooks().Statements[i].Text.startsWith(QLatin1String("DELETE FROM DOCSADM.FOLDER_ITEM")))
        place = static_cast<int>(i - mark) + 1;
    ASSERT_NE(place, 0);
    lay();
    mark = StatementMark();
    Hooks().FailStatementNumber(Hooks().StatementsSent() + place);
    EXPECT_FALSE(MoveDoc(state, 50, 1, kDocLib, kDocLib, 0));
    ASSERT_GT(Hooks().Statements.size(), mark + place - 1);
    EXPECT_NE(Hooks().Statements[mark + place - 1].ErrorNumber, 0);
    EXPECT_TRUE(MoveDoc(state, 50, 1, kDocLib, kDocLib, 0));
    EXPECT_EQ(Links(kMainLib, 1), 0);
    EXPECT_EQ(Links(kDocLib, 1), 1);
    for (const QString& library : {kMainLib, kDocLib})
      EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), library), QStringList()) << library.toStdString();
  }
}

// The client's folder library AMBRELLIS: document 1 (matter 0001) moves into folder 10 of matter
// 0002 of the same client and takes that matter.
class ClientMoveTest : public LibraryFixture {
 protected:
  void SetUp() override {
    StartSession({{QStringLiteral("AMBRELLIS"), Engine::SqlServer}});
    ASSERT_TRUE(ConnectLibrary(state, QStringLiteral("AMBRELLIS")));
    state.Program.ClientName = QStringLiteral("Garroden Volk LLP");
    state.Program.MachineName = QStringLiteral("WS1");
    Exec(kLib, QStringLiteral(
                   "CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY VARCHAR(32), TABLE_NAME VARCHAR(32), "
                   "SID INT, STATUS INT)"));
    Exec(kLib,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, MATTER, DOCUMENTTYPE, "
                        "STATUS) VALUES (10, 10, 'Acquisition', 61, 41, 0), (11, 1, 'Letter', 60, 41, 0)"));
  }
  const QString kLib = QStringLiteral("AMBRELLIS");
};

TEST_F(ClientMoveTest, TheDocumentTakesTheFoldersMatterOnlyWhenItIsFoundOnce) {
  struct Case {
    const char* Title;
    bool Ambiguous;
    QString Matter;
  } cases[] = {
      {"the folder's matter", false, "61"},
      {"a matter found twice is not written", true, "60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = 60 WHERE DOCNUMBER = 1"));
    Exec(kLib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    Exec(kLib,
         QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY) VALUES (1, "
                        "'PROFILE', 0, ''), (1, 'PROFILE', -1, 'OTHER'), (1, 'FOLDER_ITEM', 0, '')"));
    if (c.Ambiguous)
      Exec(kLib, QStringLiteral(
                     "INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, CLIENT_ID) VALUES (64, '0002', 50)"));
    EXPECT_TRUE(MoveDoc(state, 10, 1, kLib, kLib, -1));
    EXPECT_EQ(Scalar(kLib, QStringLiteral("SELECT MATTER FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1")),
              c.Matter);
    // Only the document's own free row goes: another station's and a folder item's stay.
    EXPECT_EQ(Scalar(kLib, QStringLiteral("SELECT GROUP_CONCAT(TABLE_NAME || ':' || LOCKED_BY, ',') "
                                          "FROM DOCSADM.NEEDS_FOLDERING")),
              QStringLiteral("PROFILE:OTHER,FOLDER_ITEM:"));
  }
}

class FolderItemHandlerTest : public FolderFixture {
 protected:
  void SetUp() override {
    StartLibraries(Engine::SqlServer);
    Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY VARCHAR(32), TABLE_NAME "
                                  "VARCHAR(32), SID INT, STATUS INT, RETRY_COUNT INT, DOCSTATUS INT)"));
    state.Rules.ReprofileOnMove = 1;
    // Folder 10 is the system's; 11 lies below it; 12 is no one's. Document 1 was filed by hand.
    AddFolder(kMainLib, 10, QStringLiteral("Client"), QStringLiteral("AMBRELLIS RULE ONE"));
    AddFolder(kMainLib, 11, QStringLiteral("Matter"));
    AddFolder(kMainLib, 12, QStringLiteral("Private"));
    AddDocument(kMainLib, 1, QStringLiteral("Letter"));
    AddLink(kMainLib, 501, 10, 11, QStringLiteral("Matter"), 0, QStringLiteral("Y"), 0, 0,
            QStringLiteral("F"));
    AddLink(kMainLib, 601, 30, 1, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    Mark(601);
  }
  void Mark(int id, const QString& marker = QStringLiteral("X")) {
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = '%1' WHERE SYSTEM_ID = %2")
                       .arg(marker, QString::number(id)));
  }
  QString Queue() {
    return Scalar(kMainLib, QStringLiteral("SELECT SID || ':' || TABLE_NAME || ':' || STATUS "
                                           "FROM DOCSADM.NEEDS_FOLDERING"));
  }
};

TEST_F(FolderItemHandlerTest, ADocumentPutIntoTheSystemsFoldersIsMovedAndQueuedAgain) {
  struct Case {
    const char* Title;
    int Parent;
    QString Marker;
    bool Moved;
  } cases[] = {
      {"below a system folder", 11, "G", true},
      {"not in a system folder", 12, "G", false},
      {"a link not queued by the trigger", 11, "g", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID IN (601, 701)"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    AddLink(kMainLib, 601, 30, 1, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    AddLink(kMainLib, 701, c.Parent, 1, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    Mark(701, c.Marker);
    Mark(601);
    EXPECT_TRUE(ProcessFolderItem(state, 701, kMainLib));
    EXPECT_EQ(
        Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 601")),
        c.Moved ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(
        Scalar(kMainLib, QStringLiteral("SELECT HAS_PROPS FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 701")),
        c.Moved ? QStringLiteral("X") : c.Marker);
    EXPECT_EQ(Queue(), c.Moved ? QStringLiteral("1:PROFILE:0") : QString());
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

TEST_F(FolderItemHandlerTest, WithoutReprofilingOnMovesTheRowIsFinishedUntouched) {
  state.Rules.ReprofileOnMove = 0;
  AddLink(kMainLib, 701, 11, 1, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
  Mark(701, QStringLiteral("G"));
  EXPECT_TRUE(ProcessFolderItem(state, 701, kMainLib));
  EXPECT_TRUE(Logged(
      QStringLiteral("Re-Profile on folder item move option is disabled - not processing folder item")));
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 601")),
      QStringLiteral("1"));
  EXPECT_FALSE(ProcessFolderItem(state, 0, kMainLib));
}

}  // namespace
}  // namespace amb::test
