// A folder's items in name order: the chain in the folder's library, the mirror rows in the items'
// libraries, the size limit, and the sort after one appended item.
#include "FolderFixture.h"
#include "SecondStation.h"
#include "common/sql/OrderCheckTable.h"
#include "filing/ChainCheckWindow.h"
#include "filing/FolderItemOrder.h"

namespace amb::test {
namespace {

constexpr int kFolder = 100;

class FolderItemOrder : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries(GetParam());
    AddFolder(kMainLib, kFolder, QStringLiteral("ACME"), QStringLiteral("AMBRELLIS"));
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.VERSIONS (DOCNUMBER, VERSION_ID, VERSION) VALUES (100, 7, 1)"));
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.VERSIONS (DOCNUMBER, VERSION_ID, VERSION) VALUES (100, 4, 2)"));
  }

  // Files a document into the folder the way the platform does: linked at the chain's end, with the
  // mirror row in the document's library.
  void File(const QString& library, const QString& name) {
    const dm::DmLibraryPtr main = state.Session.LibsObject->Item(1);
    const dm::DmLibraryPtr home = library == kMainLib ? main : state.Session.LibsObject->Item(2);
    auto profile = home->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile->Columns();
    columns->Item(QStringLiteral("DOCNAME"))->SetValue(name);
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
    columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
    ASSERT_TRUE(profile->Save(3)) << profile->ErrorInfo().Text.toStdString();
    auto folder = main->OpenFolder(kFolder);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->AddDocument(profile));
    ASSERT_TRUE(folder->Save(3)) << folder->ErrorInfo().Text.toStdString();
  }

  int ChainWrites(size_t mark) { return CountSent(mark, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ")); }

  // The folder's chain of `chain` in that order, `appended` linked at its end as the platform adds
  // it; the names in name order.
  QStringList LayAppended(const std::vector<const char*>& chain, const char* appended) {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    QStringList names;
    const int rows = static_cast<int>(chain.size());
    for (int i = 0; i < rows; ++i) {
      const QString name = QString::fromUtf8(chain[static_cast<size_t>(i)]);
      AddLink(kMainLib, 1001 + i, kFolder, 501 + i, name, 1002 + i,
              i == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
      names << name;
    }
    AddLink(kMainLib, 1001 + rows, kFolder, 501 + rows, QString::fromUtf8(appended), 0, QStringLiteral("N"));
    names << QString::fromUtf8(appended);
    names.sort();
    return names;
  }
  static QString LargeItemName(int rank) {
    return QStringLiteral("Item %1").arg(rank, 4, 10, QLatin1Char('0'));
  }

  // A folder of `rows` items "Item 0001" on, linked in name order but for the rows of ranks
  // `swapped` and `swapped` + 1, which change places in the chain (none when 0).
  void LayLargeFolder(int rows, int swapped) {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    Exec(kMainLib,
         QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                        "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                        "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) "
                        "SELECT 1000 + I, %2, 0, 5000 + I, 0, printf('Item %04d', I), 'D', "
                        "CASE WHEN I < %1 THEN 1001 + I ELSE 0 END, CASE WHEN I = 1 THEN 'Y' ELSE 'N' END "
                        "FROM N")
             .arg(QString::number(rows), QString::number(kFolder)));
    if (swapped == 0) return;
    const auto link = [&](int rank, int next) {
      Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = %2")
                         .arg(QString::number(next > rows ? 0 : 1000 + next), QString::number(1000 + rank)));
    };
    if (swapped > 1) link(swapped - 1, swapped + 1);
    link(swapped + 1, swapped);
    link(swapped, swapped + 2);
    if (swapped == 1)
      Exec(kMainLib,
           QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = CASE SYSTEM_ID WHEN 1002 THEN 'Y' "
                          "ELSE 'N' END WHERE SYSTEM_ID IN (1001, 1002)"));
  }

  // Files item `name` into the folder as `station` does: linked at the chain's end by the platform,
  // then put in its place; true when the put-back found the chain out of order and sorted it whole.
  bool FileAndSort(SharedState& station, int id, const QString& name) {
    const QString tail = Scalar(
        kMainLib,
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE PARENT = 100 AND \"NEXT\" = 0"));
    AddLink(kMainLib, id, kFolder, id + 4000, name, 0, QStringLiteral("N"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = %2")
                       .arg(QString::number(id), tail));
    const size_t mark = StatementMark();
    EXPECT_TRUE(SortThisFolder(station, kFolder, kMainLib, 0, SortScope::AppendedItem));
    return CountSent(mark, QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, FI.")) == 2;
  }

  // The library's table of where large folders' next windows start, as set-up makes it.
  void MakeOrderCheckTable() {
    for (const QString& statement : OrderCheckTableStatements(state.Library.DatabaseEngine))
      RunAndRelease(state, statement);
    ForgetOrderCheckTable(state);
  }

  int MirrorInserts(size_t mark) {
    return CountSent(mark, QStringLiteral("INSERT INTO [OWNER].FOLDER_ITEM"));
  }
};

TEST_P(FolderItemOrder, FiledItemsFormOneChainWithOneMirrorRowEach) {
  for (const char* name : {"Zeta", "alpha", "Mike", "Bravo"}) File(kMainLib, QString::fromUtf8(name));
  File(kDocLib, QStringLiteral("Delta"));
  ASSERT_EQ(Chain(kMainLib, kFolder), (QStringList{"Zeta", "alpha", "Mike", "Bravo", "Delta"}));

  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  const QStringList sorted = GetParam() == Engine::Oracle
                                 ? QStringList{"Bravo", "Delta", "Mike", "Zeta", "alpha"}
                                 : QStringList{"alpha", "Bravo", "Delta", "Mike", "Zeta"};
  EXPECT_EQ(Chain(kMainLib, kFolder), sorted);
  const int mainLibInDocLib = RemoteId(kDocLib, kMainLib);
  const Rows mirrors =
      Query(kDocLib, QStringLiteral("SELECT REMOTE_SYSTEM_ID, PARENT_VERSION, VERSION_TYPE, \"NEXT\", "
                                    "ISFIRST, DISPLAYNAME FROM DOCSADM.FOLDER_ITEM "
                                    "WHERE PARENT = 100 AND PARENT_LIBRARY = %1")
                         .arg(mainLibInDocLib));
  ASSERT_EQ(mirrors.Count(), 1u);
  EXPECT_EQ(mirrors.Value(0, 0),
            Scalar(kMainLib,
                   QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE DISPLAYNAME = 'Delta'")));
  EXPECT_EQ(mirrors.Values[0][1], QStringLiteral("4"));
  EXPECT_EQ(mirrors.Values[0][2], QStringLiteral("R"));
  EXPECT_EQ(mirrors.Values[0][3], QStringLiteral("0"));
  EXPECT_EQ(mirrors.Values[0][4], QStringLiteral("N"));

  ClearLog();
  const size_t mark = StatementMark();
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  EXPECT_EQ(ChainWrites(mark) + MirrorInserts(mark), 0) << StatementsSince(mark).join(u'\n').toStdString();
  EXPECT_TRUE(Logged(QStringLiteral("Folder #100 in library MAINLIB did not need sorting")));
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

TEST_P(FolderItemOrder, WritesOnlyTheRowsThatMoved) {
  AddLink(kMainLib, 1001, kFolder, 501, QStringLiteral("A"), 1002, QStringLiteral("y"));
  AddLink(kMainLib, 1002, kFolder, 502, QStringLiteral("B"), 1004, QStringLiteral("N"));
  AddLink(kMainLib, 1003, kFolder, 503, QStringLiteral("D"), 0, QStringLiteral("N"));
  AddLink(kMainLib, 1004, kFolder, 504, QStringLiteral("C"), 1003, QStringLiteral("N"));
  // The link of a document of this library to a folder of the same number in DOCLIB is no member.
  AddLink(kMainLib, 1005, kFolder, 505, QStringLiteral("0 other"), 77, QStringLiteral("Y"),
          RemoteId(kMainLib, kDocLib));
  const size_t mark = StatementMark();
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  EXPECT_EQ(ChainWrites(mark), 0);
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT \"NEXT\" FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 1005")),
      QStringLiteral("77"));

  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'E' WHERE SYSTEM_ID = 1001"));
  const size_t again = StatementMark();
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"B", "C", "D", "E"}));
  EXPECT_EQ(ChainWrites(again), 3);  // B becomes first, D links to E, E becomes last
}

TEST_P(FolderItemOrder, SizeLimitsAndGuards) {
  for (int i = 0; i < 6; ++i)
    AddLink(kMainLib, 1001 + i, kFolder, 501 + i, QString(QChar(u'F' - i)), i == 5 ? 0 : 1002 + i,
            i == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
  const struct {
    const char* Title;
    int Parent;
    QString Library;
    int SortItemCount;
    bool Result;
    bool Sorted;
  } cases[] = {
      {"1 sorts nothing", kFolder, kMainLib, 1, true, false},
      {"no folder", 0, kMainLib, 0, false, false},
      {"no library", kFolder, QString(), 0, false, false},
      {"more rows than the limit", kFolder, kMainLib, 5, true, false},
      {"as many rows as the limit", kFolder, kMainLib, 6, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N'"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = 1001"));
    for (int i = 0; i < 6; ++i)
      Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = %2")
                         .arg(QString::number(i == 5 ? 0 : 1002 + i), QString::number(1001 + i)));
    const size_t mark = StatementMark();
    EXPECT_EQ(SortThisFolder(state, c.Parent, c.Library, c.SortItemCount), c.Result);
    EXPECT_EQ(Chain(kMainLib, kFolder).first(), c.Sorted ? QStringLiteral("A") : QStringLiteral("F"));
    if (!c.Sorted) {
      EXPECT_EQ(ChainWrites(mark), 0);
    }
  }
  EXPECT_TRUE(
      Logged(QStringLiteral("Note: Folder will NOT be sorted - 6 items in folder and maximum set to 5")));
}

// A folder a run passes through, found out of name order, is put back in order unless it holds more
// items than the setting sorts: then it is left as it is, and the log says only that.
TEST_P(FolderItemOrder, APutBackOverTheSizeLimitSaysOnlyThatTheFolderIsNotSorted) {
  const struct {
    const char* Title;
    int SortItemCount;
    bool Sorted;
  } cases[] = {{"more items than the limit", 5, false}, {"no limit", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const QStringList names = LayAppended({"B", "C", "D", "E", "F", "G"}, "A");
    ClearLog();
    const size_t mark = StatementMark();
    EXPECT_TRUE(PutBackFolderOrder(state, kFolder, kMainLib, c.SortItemCount));
    EXPECT_EQ(Chain(kMainLib, kFolder).first(), c.Sorted ? QStringLiteral("A") : QStringLiteral("B"));
    EXPECT_EQ(Logged(QStringLiteral("Folder #100 in library MAINLIB is out of name order - its items are put "
                                    "in order")),
              c.Sorted);
    EXPECT_EQ(
        Logged(QStringLiteral("Note: Folder will NOT be sorted - 7 items in folder and maximum set to 5")),
        !c.Sorted);
    EXPECT_FALSE(Logged(QStringLiteral("Folder #100 in library MAINLIB did not need sorting")));
    if (!c.Sorted) {
      EXPECT_EQ(ChainWrites(mark), 0);
    }
  }
}

// An item another workstation appends just before the put-back holds the chain is counted with the
// others: a folder it takes over the size limit is left as it is, and the log never says that its
// items are put in order.
TEST_P(FolderItemOrder, AnItemArrivingBeforeThePutBackHoldsTheChainCountsForTheSizeLimit) {
  MakeFolderLockTable(state);
  LayAppended({"B", "C", "D", "E", "F", "G"}, "A");
  Hooks().BeforeStatement(QStringLiteral("^INSERT INTO .*TREL_FOLDER_LOCK"), [this] {
    AddLink(kMainLib, 1008, kFolder, 508, QStringLiteral("H"), 0, QStringLiteral("N"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 1008 WHERE SYSTEM_ID = 1007"));
  });
  ClearLog();
  EXPECT_TRUE(PutBackFolderOrder(state, kFolder, kMainLib, 7));
  EXPECT_TRUE(
      Logged(QStringLiteral("Note: Folder will NOT be sorted - 8 items in folder and maximum set to 7")));
  EXPECT_FALSE(Logged(
      QStringLiteral("Folder #100 in library MAINLIB is out of name order - its items are put in order")));
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"B", "C", "D", "E", "F", "G", "A", "H"}));
}

// The put-back reads the chain's end and the row before it: a chain whose last row carries the
// greatest name but whose row before it does not is out of order, however it came so, and is put in
// order; a chain in order, equal names at its end included, is left as it is. A row out of place away
// from the end is left to the next item filed into the folder, which reads every link: a document
// passing through a folder of many items does not.
TEST_P(FolderItemOrder, APutBackSeesARowBeforeTheEndOutOfOrder) {
  const struct {
    const char* Title;
    std::vector<const char*> Chain;
    const char* Last;
    bool Sorted;
  } cases[] = {
      {"the row before the end above its neighbour", {"18", "25", "24"}, "5", true},
      {"the end's name twice, one earlier", {"A", "D", "B"}, "D", true},
      {"a row out of place in the middle", {"A", "C", "B", "D"}, "E", false},
      {"in order", {"A", "B", "C"}, "D", false},
      {"equal names at the end", {"A", "B", "D"}, "D", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const QStringList names = LayAppended(c.Chain, c.Last);
    QStringList laid;
    for (const char* name : c.Chain) laid << QString::fromUtf8(name);
    laid << QString::fromUtf8(c.Last);
    ClearLog();
    const size_t mark = StatementMark();
    EXPECT_TRUE(PutBackFolderOrder(state, kFolder, kMainLib, 0));
    EXPECT_EQ(Chain(kMainLib, kFolder), c.Sorted ? names : laid);
    if (!c.Sorted) {
      EXPECT_EQ(ChainWrites(mark), 0);
    }
  }
}

// A read of the chain, or of its size, that the database refuses is no folder too small to sort:
// the sort reports its failure and leaves the chain as it was, and the next sort puts it in order.
TEST_P(FolderItemOrder, AChainThatCannotBeReadIsNotReportedSorted) {
  const struct {
    const char* Title;
    const char* Read;
    int SortItemCount;
    SortScope Scope;
  } cases[] = {
      {"the whole chain", "^SELECT FI.SYSTEM_ID, .* ORDER BY FI.DISPLAYNAME", 0, SortScope::WholeChain},
      {"the size before an appended item's place", "^SELECT COUNT\\(\\*\\) FROM DOCSADM.FOLDER_ITEM FI,", 10,
       SortScope::AppendedItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    AddLink(kMainLib, 1001, kFolder, 501, QStringLiteral("C"), 1002, QStringLiteral("Y"));
    AddLink(kMainLib, 1002, kFolder, 502, QStringLiteral("A"), 1003, QStringLiteral("N"));
    AddLink(kMainLib, 1003, kFolder, 503, QStringLiteral("B"), 0, QStringLiteral("N"));
    ClearLog();
    Hooks().FailStatement(QLatin1String(c.Read), 1205, QStringLiteral("chosen as the deadlock victim"));

    EXPECT_FALSE(SortThisFolder(state, kFolder, kMainLib, c.SortItemCount, c.Scope));
    EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"C", "A", "B"}));
    EXPECT_TRUE(Logged(QStringLiteral("Error: Unable to read the items of folder #100 in library MAINLIB")));
    EXPECT_FALSE(Logged(QStringLiteral("Folder #100 in library MAINLIB did not need sorting")));

    EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, c.SortItemCount, c.Scope));
    EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"A", "B", "C"}));
  }
}

TEST_P(FolderItemOrder, SingleRowIsLeftAsItIs) {
  // After filing, a lone row is found without counting the folder: it has no row before it.
  // Without verbose logging the folder is not counted first. A lone appended item of the folder's
  // own library is seen to be alone without reading the chain as a whole; one of another library
  // goes to the whole-chain sort, which keeps mirror rows.
  const struct {
    const char* Title;
    SortScope Scope;
    QString Next;
    int Verbose;
    bool OwnLibrary;
    int RowReads;
  } cases[] = {
      {"whole chain", SortScope::WholeChain, QStringLiteral("55"), 1, false, 1},
      {"appended, broken link", SortScope::AppendedItem, QStringLiteral("55"), 1, false, 0},
      {"appended, last row", SortScope::AppendedItem, QStringLiteral("0"), 1, false, 0},
      {"appended, broken link, quiet log", SortScope::AppendedItem, QStringLiteral("55"), 0, false, 2},
      {"appended, last row, quiet log", SortScope::AppendedItem, QStringLiteral("0"), 0, false, 2},
      {"appended, no link, quiet log", SortScope::AppendedItem, QStringLiteral("NULL"), 0, false, 2},
      {"appended, last row of the library, quiet log", SortScope::AppendedItem, QStringLiteral("0"), 0, true,
       1},
      {"appended, no link, of the library, quiet log", SortScope::AppendedItem, QStringLiteral("NULL"), 0,
       true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ui.checks[QStringLiteral("CheckLogMethod")] = c.Verbose;
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    AddLink(kMainLib, 1001, kFolder, 501, QStringLiteral("A"), 0, QStringLiteral("N"), 0,
            c.OwnLibrary ? 0 : RemoteId(kMainLib, kDocLib));
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = 1001").arg(c.Next));
    const size_t mark = StatementMark();
    EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, c.Scope));
    EXPECT_EQ(ChainWrites(mark), 0);
    EXPECT_EQ(MirrorInserts(mark), 0);  // not even the mirror row of its item of DOCLIB
    EXPECT_EQ(CountSent(mark, QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, FI.")), c.RowReads);
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COALESCE(\"NEXT\", -1) || ISFIRST "
                                              "FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 1001")),
              (c.Next == QLatin1String("NULL") ? QStringLiteral("-1") : c.Next) + u'N');
  }
}

TEST_P(FolderItemOrder, MirrorRowsOfTwoNewItemsAndAMissingKey) {
  const int docLib = RemoteId(kMainLib, kDocLib);
  AddLink(kMainLib, 1001, kFolder, 601, QStringLiteral("A"), 0, QStringLiteral("N"), 0, docLib);
  AddLink(kMainLib, 1002, kFolder, 602, QStringLiteral("B"), 0, QStringLiteral("N"), 0, docLib);
  AddLink(kMainLib, 1003, kFolder, 603, QStringLiteral("C"), 0, QStringLiteral("Y"), 0, docLib);
  Hooks().FailNextKey(2);
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"A", "B", "C"}));
  const Rows mirrors = Query(kDocLib, QStringLiteral("SELECT DOCNUMBER, ISFIRST FROM DOCSADM.FOLDER_ITEM "
                                                     "WHERE PARENT = 100 ORDER BY DOCNUMBER"));
  ASSERT_EQ(mirrors.Count(), 2u);
  EXPECT_EQ(mirrors.Values[0], (std::vector<QString>{"601", "Y"}));
  EXPECT_EQ(mirrors.Values[1], (std::vector<QString>{"602", "N"}));
  EXPECT_TRUE(
      Logged(QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue.")));
}

TEST_P(FolderItemOrder, AppendedItemTouchesOnlyItsNeighbours) {
  for (const char* name : {"Bravo", "Mike", "Zeta"}) File(kMainLib, QString::fromUtf8(name));
  ASSERT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  File(kDocLib, QStringLiteral("Golf"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"Bravo", "Golf", "Mike", "Zeta"}));
  // Zeta loses its link, Bravo takes Golf, Golf takes Mike, all in one write; the mirror row is
  // refreshed.
  EXPECT_EQ(ChainWrites(mark), 2) << StatementsSince(mark).join(u'\n').toStdString();
  EXPECT_EQ(CountSent(mark, QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, FI.")),
            1);  // the last row only

  File(kMainLib, QStringLiteral("Zulu"));  // already in place
  const size_t inPlace = StatementMark();
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
  EXPECT_EQ(ChainWrites(inPlace), 0);
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"Bravo", "Golf", "Mike", "Zeta", "Zulu"}));
}

TEST_P(FolderItemOrder, AppendedItemEndsTheChainWithNoLinkOrLinkZero) {
  for (const int verbose : {1, 0})
    for (const char* link : {"0", "NULL"}) {
      SCOPED_TRACE(QStringLiteral("NEXT %1, verbose %2")
                       .arg(QLatin1String(link), QString::number(verbose))
                       .toStdString());
      ui.checks[QStringLiteral("CheckLogMethod")] = verbose;
      Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
      AddLink(kMainLib, 1001, kFolder, 501, QStringLiteral("Bravo"), 1002, QStringLiteral("Y"));
      AddLink(kMainLib, 1002, kFolder, 502, QStringLiteral("Mike"), 1003, QStringLiteral("N"));
      AddLink(kMainLib, 1003, kFolder, 503, QStringLiteral("Zeta"), 1004, QStringLiteral("N"));
      AddLink(kMainLib, 1004, kFolder, 504, QStringLiteral("Golf"), 0, QStringLiteral("N"));
      Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = 1004")
                         .arg(QLatin1String(link)));
      const size_t mark = StatementMark();
      EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
      EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"Bravo", "Golf", "Mike", "Zeta"}));
      EXPECT_EQ(ChainWrites(mark), 1);  // Zeta, Bravo and Golf at once; the chain is never read as a whole
      EXPECT_EQ(CountSent(mark, QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, FI.")), 1);
      // The folder is counted only for the verbose log, which shows the count.
      EXPECT_EQ(CountSent(mark, QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM")), verbose);
      if (verbose) {
        EXPECT_TRUE(Logged(QStringLiteral("4 item(s) in folder #100 may need sorting")));
      }
    }
}

TEST_P(FolderItemOrder, AppendedItemOnABrokenChainSortsTheWholeChain) {
  AddLink(kMainLib, 1001, kFolder, 501, QStringLiteral("C"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 1002, kFolder, 502, QStringLiteral("A"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 1003, kFolder, 503, QStringLiteral("B"), 1001, QStringLiteral("N"));
  AddLink(kMainLib, 1004, kFolder, 504, QStringLiteral("0 first"), 1003,
          QStringLiteral("N"));  // sorts before all
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"0 first", "A", "B", "C"}));
}

// The write of the appended item's place that the database refuses leaves the chain as it was: the
// whole chain is sorted from its rows, and no item is lost.
TEST_P(FolderItemOrder, AppendedItemWhoseLinkFailsSortsTheWholeChain) {
  for (const char* name : {"Bravo", "Mike", "Zeta"}) File(kMainLib, QString::fromUtf8(name));
  ASSERT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0));
  File(kMainLib, QStringLiteral("Golf"));
  Hooks().FailStatement(QStringLiteral("^UPDATE DOCSADM.FOLDER_ITEM SET .NEXT. = CASE"), 1205,
                        QStringLiteral("chosen as the deadlock victim"));
  const size_t mark = StatementMark();
  EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
  EXPECT_EQ(Chain(kMainLib, kFolder), (QStringList{"Bravo", "Golf", "Mike", "Zeta"}));
  EXPECT_EQ(CountSent(mark, QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, FI.")), 2)
      << "the last row, then the whole chain";
}

// The sort of an appended item stopped at any of its statements, as a killed run stops, leaves the
// folder's items in one whole chain, the item at its end or at its place; the next sort puts it in
// order.
TEST_P(FolderItemOrder, AnAppendedItemsSortStoppedAnywhereLeavesAWholeChain) {
  const struct {
    const char* name;
    std::vector<const char*> chain;
    const char* appended;
  } cases[] = {
      {"first", {"Bravo", "Mike", "Zeta"}, "Alpha"},
      {"first before one other", {"Bravo"}, "Alpha"},
      {"middle", {"Bravo", "Mike", "Zeta"}, "Golf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList laid;
    for (const char* name : c.chain) laid << QString::fromUtf8(name);
    laid << QString::fromUtf8(c.appended);
    const QStringList sorted = LayAppended(c.chain, c.appended);
    const int before = Hooks().StatementsSent();
    ASSERT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
    const int statements = Hooks().StatementsSent() - before;
    for (int k = 1; k <= statements; ++k) {
      SCOPED_TRACE(k);
      LayAppended(c.chain, c.appended);
      Hooks().FailFromStatementNumber(Hooks().StatementsSent() + k, dmsim::SimHooks::FaultsFrom::Everything);
      SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem);
      Hooks().FailFromStatementNumber(0, dmsim::SimHooks::FaultsFrom::Everything);
      const QStringList left = Chain(kMainLib, kFolder);
      EXPECT_TRUE(left == laid || left == sorted) << left.join(u',').toStdString();
      EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
      EXPECT_EQ(Chain(kMainLib, kFolder), sorted);
    }
  }
}

// The item appended at the chain's end goes to its place reading only the rows around it when the
// chain was in name order before, wherever the place is; a chain out of order anywhere the checks
// reach is sorted as a whole, so the result is always the whole chain's name order.
TEST_P(FolderItemOrder, AppendedItemGetsTheWholeChainsOrder) {
  const struct {
    const char* name;
    std::vector<const char*> chain;  // the rows in chain order before the item came
    const char* appended;
    bool readWhole;
  } cases[] = {
      {"first", {"Bravo", "Mike", "Zeta"}, "Alpha", false},
      {"first before two equal names", {"Bravo", "Bravo", "Mike"}, "Alpha", false},
      {"first before one other", {"Bravo"}, "Alpha", false},
      {"middle", {"Bravo", "Mike", "Zeta"}, "Golf", false},
      {"middle after two equal names", {"Bravo", "Golf", "Golf", "Zeta"}, "Golf", false},
      {"last", {"Bravo", "Mike", "Zeta"}, "Zulu", false},
      {"a greatest name away from the end", {"A", "Z", "C", "D"}, "E", true},
      {"a least name away from the head", {"B", "A", "D"}, "E", true},
      {"out of order at the place", {"A", "D", "C", "F"}, "E", true},
      {"out of order at the place, first", {"B", "A"}, "0", true},
      {"out of order in the middle, away from the place",
       {"Email 3", "Email 37", "Email 34", "Email 41", "Email 57", "Email 59", "Email 6"},
       "Email 60",
       true},
      {"out of order in the middle, the place first", {"B", "D", "C", "E"}, "A", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList expected = LayAppended(c.chain, c.appended);
    const size_t mark = StatementMark();
    EXPECT_TRUE(SortThisFolder(state, kFolder, kMainLib, 0, SortScope::AppendedItem));
    EXPECT_EQ(Chain(kMainLib, kFolder), expected);
    // The tail is read alone; the whole chain only where the checks found it out of order.
    EXPECT_EQ(CountSent(mark, QStringLiteral("SELECT FI.SYSTEM_ID, FI.DISPLAYNAME, FI.")),
              c.readWhole ? 2 : 1)
        << StatementsSince(mark).join(u'\n').toStdString();
  }
}

// A folder larger than one filing checks: each filing into it checks the next rows, going on where
// the last one left off and round again from the head, so a link out of order anywhere in a folder
// of n items is found and the chain sorted within n / 255 + 2 filings (rounded down), and no filing
// before reads the chain whole. Kept in the library, where the next window starts holds for every
// run and workstation, so runs of one document each go round too, whoever files them; a library
// without the table keeps it for the run.
TEST_P(FolderItemOrder, ALargeFoldersDisorderIsFoundWithinTheBoundAsItsFilingsGoRound) {
  const int rows = 1000;
  const int bound = rows / (kChainCheckWindow - 1) + 2;
  ASSERT_EQ(bound, 5);
  enum class Goes { Last, First, AfterTheDisorder };
  enum class Filings { OneRunEach, TwoStationsInTurn, OneRunWithoutTheTable };
  SecondStation second(dir.path());
  ASSERT_TRUE(second.Start(*sim, kMainLib));
  MakeOrderCheckTable();
  for (const Filings filings :
       {Filings::OneRunEach, Filings::TwoStationsInTurn, Filings::OneRunWithoutTheTable}) {
    if (filings == Filings::OneRunWithoutTheTable) {
      Exec(kMainLib, QStringLiteral("DROP TABLE DOCSADM.TREL_ORDER_CHECK"));
      ForgetOrderCheckTable(state);
    }
    // Rows 1 and 2, about the windows' ends and starts, the last two.
    for (const int swapped : {1, 254, 255, 256, 276, 501, 509, 510, 511, 765, 766, 998, 999}) {
      for (const bool startPast : {false, true}) {
        for (const Goes goes : {Goes::Last, Goes::First, Goes::AfterTheDisorder}) {
          SCOPED_TRACE(QStringLiteral("filings %1, rows %2 and %3 swapped, %4, items going %5")
                           .arg(QString::number(static_cast<int>(filings)), QString::number(swapped),
                                QString::number(swapped + 1),
                                startPast ? "the window past them" : "the window at the head",
                                QString::number(static_cast<int>(goes)))
                           .toStdString());
          LayLargeFolder(rows, swapped);
          state.Caches.ChainCheckStarts.clear();
          // The worst start: just past the row that leads to a lower name, as the last filing left it.
          const QString past = LargeItemName(swapped + 2);
          if (filings == Filings::OneRunWithoutTheTable) {
            if (startPast) state.Caches.ChainCheckStarts.insert({kMainLib, kFolder}, {past, false});
          } else {
            Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.TREL_ORDER_CHECK"));
            if (startPast)
              Exec(kMainLib,
                   QStringLiteral("INSERT INTO DOCSADM.TREL_ORDER_CHECK VALUES ('%1', %2, '%3', 'N')")
                       .arg(kMainLib, QString::number(kFolder), past));
          }
          int found = 0;
          for (int filing = 1; filing <= bound + 1 && found == 0; ++filing) {
            const bool other = filings == Filings::TwoStationsInTurn && filing % 2 == 0;
            // Each run is a new program, which knows nothing of the folder.
            if (filings != Filings::OneRunWithoutTheTable) {
              state.Caches.ChainCheckStarts.clear();
              second.state.Caches.ChainCheckStarts.clear();
            }
            const QString item = goes == Goes::Last ? QStringLiteral("Zz %1").arg(filing)
                                 : goes == Goes::First
                                     ? QStringLiteral("A %1").arg(9 - filing)
                                     : LargeItemName(swapped + 1) + QStringLiteral(" %1").arg(filing);
            if (FileAndSort(other ? second.state : state, 3000 + filing, item)) found = filing;
          }
          EXPECT_GE(found, 1) << "not found in " << bound + 1 << " filings";
          EXPECT_LE(found, bound);
          QStringList names = Chain(kMainLib, kFolder);
          EXPECT_EQ(names.size(), rows + std::max(found, 1));
          QStringList expected = names;
          expected.sort();
          EXPECT_EQ(names, expected);
        }
      }
    }
  }
}

// The start kept in the library goes on from where the last filing left it, whichever station
// filed, and back to the head past the chain's end; a folder one window holds keeps no row.
TEST_P(FolderItemOrder, TheLibraryKeepsWhereALargeFoldersNextWindowStarts) {
  MakeOrderCheckTable();
  LayLargeFolder(600, 0);
  const QString kept = QStringLiteral("SELECT START_NAME FROM DOCSADM.TREL_ORDER_CHECK WHERE PARENT = 100");
  const QStringList starts{LargeItemName(256), LargeItemName(511), QString(), LargeItemName(256)};
  for (int filing = 0; filing < starts.size(); ++filing) {
    state.Caches.ChainCheckStarts.clear();
    EXPECT_FALSE(FileAndSort(state, 3000 + filing, QStringLiteral("Zz %1").arg(filing)));
    EXPECT_EQ(Scalar(kMainLib, kept), starts[filing]) << filing;
  }
  LayLargeFolder(kChainCheckWindow - 10, 0);
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.TREL_ORDER_CHECK"));
  EXPECT_FALSE(FileAndSort(state, 3100, QStringLiteral("Zz")));
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_ORDER_CHECK")),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderItemOrder, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
