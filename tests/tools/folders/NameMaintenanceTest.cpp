// Name and link maintenance: runs of blanks collapsed in folder names, documents filed twice into
// one folder, the folder repair of a library and the "Remove Duplicate Spaces" command, checked
// against the rows the libraries hold before and after.
#include "FolderFixture.h"
#include "common/sql/SqlLiterals.h"
#include "platform/dm/DmClient.h"
#include "platform/dmsim/LibraryCheck.h"
#include "tools/folders/BlankRuns.h"
#include "tools/folders/DoubleSpacesCommand.h"
#include "tools/folders/FolderRepair.h"
#include "tools/folders/SpacesAndDuplicateLinks.h"

namespace amb::test {
namespace {

TEST(CollapseBlanks, RunsOfBlanksBecomeOneAndTheNameIsTrimmed) {
  struct Case {
    const char* name;
    const char* collapsed;
    const char* literal;  // as written into SQL
  };
  const Case cases[] = {
      {"A  B   C", "A B C", "A B C"},
      {"  Outer name  ", "Outer name", "Outer name"},
      {" A    B ", "A B", "A B"},
      {"Tab\t  kept", "Tab\t kept", "Tab\t kept"},
      {"O'Brien  Hall", "O'Brien Hall", "O''Brien Hall"},
      {"Line\r\nbreak", "Line\r\nbreak", "Line  break"},
      {"     ", "", ""},
  };
  for (const Case& c : cases) {
    const QString collapsed = CollapseBlanks(QString::fromLatin1(c.name));
    EXPECT_EQ(collapsed, QString::fromLatin1(c.collapsed)) << c.name;
    EXPECT_EQ(FixSQLText(collapsed), QString::fromLatin1(c.literal)) << c.name;
  }
}

// A link keeps the first 128 characters of its folder's name: collapsing a run of blanks in them
// lets the name's next characters in, and a cut that now ends on a blank keeps it.
TEST(CollapsedLinkName, ALinkShowingItsProfilesNameShowsTheCutOfTheCollapsedName) {
  struct Case {
    const char* what;
    QString link;
    QString profile;  // as the profile stage left it
    QString expected;
  };
  const QString a60(60, u'a');
  const QString b100(100, u'b');
  const Case cases[] = {
      {"a cut", (a60 + QStringLiteral("   ") + b100).left(128), a60 + u' ' + b100,
       (a60 + u' ' + b100).left(128)},
      {"a cut that now ends on a blank", QString(120, u'c') + QStringLiteral("  ") + QString(6, u'c'),
       QString(120, u'c') + u' ' + QString(6, u'c') + u' ' + QString(10, u'g'),
       QString(120, u'c') + u' ' + QString(6, u'c') + u' '},
      {"a cut ending in the run", QString(127, u'e') + u' ', QString(127, u'e') + QStringLiteral(" f"),
       QString(127, u'e') + u' '},
      {"the whole name", QStringLiteral("Smith  and  Jones"), QStringLiteral("Smith and Jones"),
       QStringLiteral("Smith and Jones")},
      {"a name of its own", QStringLiteral("Mine  too"), QStringLiteral("Smith and Jones"),
       QStringLiteral("Mine too")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CollapsedLinkName(c.link, c.profile, dm::ColumnUnits::Characters).toStdString(),
              c.expected.toStdString())
        << c.what;
}

class NameMaintenance : public FolderFixture {
 protected:
  void Start(Engine engine = Engine::SqlServer) {
    StartLibraries(engine);
    mainSelf = RemoteId(kMainLib, kMainLib);
    docSelf = RemoteId(kDocLib, kDocLib);
    mainInDoc = RemoteId(kDocLib, kMainLib);
    docInMain = RemoteId(kMainLib, kDocLib);
    sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
    ui.status = QStringLiteral("Ready");
  }

  void AddRoot(int id, const QString& docnumber, const QString& name) {
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE) "
                        "VALUES (%1, %2, '%3', 'F')")
             .arg(QString::number(id), docnumber, name));
  }
  // A FOLDER_ITEM row of MAINLIB given as SQL values.
  void AddRawLink(const QString& values) {
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                        "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) VALUES (") +
             values + u')');
  }

  // A table's rows, columns joined by "|" (NULL as empty).
  QStringList Table(const QString& library, const QString& select) {
    QStringList lines;
    for (const auto& row : Query(library, select).Values) {
      QStringList cells(row.begin(), row.end());
      lines << cells.join(u'|');
    }
    return lines;
  }
  QStringList Links(const QString& library = kMainLib) {
    return Table(library,
                 QStringLiteral("SELECT SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
                                "DISPLAYNAME, NODE_TYPE FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID"));
  }
  QString Name(const QString& table, const QString& column, int id, const QString& library = kMainLib) {
    return Scalar(library, QStringLiteral("SELECT %1 FROM DOCSADM.%2 WHERE SYSTEM_ID = %3")
                               .arg(column, table, QString::number(id)));
  }
  QString N(int value) { return QString::number(value); }

  int mainSelf = 0;
  int docSelf = 0;
  int mainInDoc = 0;
  int docInMain = 0;
};

// Folder 100 of MAINLIB holds "Alpha" (902) and document 901 three times (links 5, 7, 9, chained
// in that order), 901 once more as a quick-search node (8), and document 950 of DOCLIB twice (20,
// 21; DOCLIB's copies 30, 31). Names with runs of blanks stand in profiles, links and roots.
class DuplicateLinks : public NameMaintenance {
 protected:
  void SetUp() override {
    Start();
    AddFolder(kMainLib, 100, QStringLiteral("  Main   Folder "), QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 110, QStringLiteral("Sub  Folder"), QStringLiteral("AMBRELLIS"));
    AddDocument(kMainLib, 901, QStringLiteral("Memo  Two"));
    AddDocument(kMainLib, 902, QStringLiteral("Alpha"));
    AddDocument(kDocLib, 950, QStringLiteral("Letter"));
    AddLink(kMainLib, 3, 100, 902, QStringLiteral("Alpha"), 5, QStringLiteral("Y"), mainSelf, mainSelf);
    AddLink(kMainLib, 5, 100, 901, QStringLiteral("Memo  Two"), 7, QStringLiteral("N"), mainSelf, mainSelf);
    AddLink(kMainLib, 7, 100, 901, QStringLiteral("Memo  Two"), 9, QStringLiteral("N"), mainSelf, mainSelf);
    AddLink(kMainLib, 9, 100, 901, QStringLiteral("Memo  Two"), 8, QStringLiteral("N"), mainSelf, mainSelf);
    AddLink(kMainLib, 8, 100, 901, QStringLiteral("Search"), 20, QStringLiteral("N"), mainSelf, mainSelf,
            QStringLiteral("Q"));
    AddLink(kMainLib, 20, 100, 950, QStringLiteral("Letter"), 21, QStringLiteral("N"), mainSelf, docInMain);
    AddLink(kMainLib, 21, 100, 950, QStringLiteral("Letter"), 40, QStringLiteral("N"), mainSelf, docInMain);
    AddLink(kMainLib, 40, 100, 110, QStringLiteral("Sub  Folder"), 0, QStringLiteral("N"), mainSelf, 0,
            QStringLiteral("F"));
    AddLink(kMainLib, 41, 110, 110, QStringLiteral("Far  Folder"), 0, QStringLiteral("Y"), mainSelf,
            docInMain, QStringLiteral("F"));
    AddLink(kDocLib, 30, 100, 950, QStringLiteral("Letter"), 31, QStringLiteral("Y"), mainInDoc, docSelf);
    AddLink(kDocLib, 31, 100, 950, QStringLiteral("Letter"), 0, QStringLiteral("N"), mainInDoc, docSelf);
    AddRoot(60, QStringLiteral("100"), QStringLiteral("Root   One  "));
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  }
  int SortsOf(const QString& text) { return static_cast<int>(ui.statusHistory.count(text)); }
  QStringList LinkIds(const QString& library, int docnumber) {
    return Table(library, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM "
                                         "WHERE PARENT = 100 AND DOCNUMBER = %1 ORDER BY SYSTEM_ID")
                              .arg(docnumber));
  }
};

TEST_F(DuplicateLinks, YesKeepsTheLowestLinkOfEachDocumentAndSortsTheFolderOnce) {
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(StripSpacesAndDups(state, kMainLib));

  EXPECT_EQ(
      dialogs.boxes[0].text,
      QStringLiteral("There are 2 duplicate folder items in library MAINLIB that are in 1 remote libraries - "
                     "do you want to process them now?"));
  // The quick-search node under the same number is another item and stays.
  EXPECT_EQ(LinkIds(kMainLib, 901), (QStringList{"5", "8"}));
  EXPECT_EQ(LinkIds(kMainLib, 950), (QStringList{"20"}));
  EXPECT_EQ(LinkIds(kDocLib, 950), (QStringList{"30"}));
  EXPECT_FALSE(Chain(kMainLib, 100, mainSelf).contains(QStringLiteral("BROKEN")));
  EXPECT_EQ(SortsOf(QStringLiteral("Preparing to sort folder #100 in library MAINLIB")), 1);
  // Folder 100 of DOCLIB is not the folder that held the links.
  EXPECT_EQ(SortsOf(QStringLiteral("Preparing to sort folder #100 in library DOCLIB")), 0);
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  EXPECT_EQ(ui.texts.value(QStringLiteral("LabelTotal")), QString());
  EXPECT_EQ(ui.texts.value(QStringLiteral("LabelRead")), QString());
}

TEST_F(DuplicateLinks, NamesAreCollapsedWhateverTheAnswerAndNoKeepsEveryLink) {
  const QStringList before = Links(kMainLib);
  dialogs.Expect(BoxAnswer::No);
  EXPECT_FALSE(StripSpacesAndDups(state, kMainLib));

  EXPECT_EQ(Name(QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), 100), QStringLiteral("Main Folder"));
  EXPECT_EQ(Name(QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), 110), QStringLiteral("Sub Folder"));
  EXPECT_EQ(Name(QStringLiteral("ROOT_OBJECT"), QStringLiteral("DISPLAYNAME"), 60),
            QStringLiteral("Root One"));
  // A document profile, a document link and a link to another library's folder keep their blanks.
  EXPECT_EQ(Name(QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), 901), QStringLiteral("Memo  Two"));
  QStringList expected = before;
  expected.replaceInStrings(QStringLiteral("|Sub  Folder|"), QStringLiteral("|Sub Folder|"));
  EXPECT_EQ(Links(kMainLib), expected);
  EXPECT_TRUE(expected.join(u'\n').contains(QStringLiteral("Far  Folder")));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

TEST_F(DuplicateLinks, ALibraryThatCannotBeConnectedChangesNothing) {
  const QStringList before = Links(kMainLib);
  EXPECT_FALSE(StripSpacesAndDups(state, QStringLiteral("NOSUCHLIB")));
  EXPECT_EQ(Links(kMainLib), before);
  EXPECT_EQ(Name(QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), 100),
            QStringLiteral("  Main   Folder "));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

// The question names the library as written, whatever signs its name holds.
TEST_F(NameMaintenance, TheDuplicateLinksQuestionNamesTheLibraryAsWritten) {
  const QString library = QStringLiteral("MAIN%1LIB");
  StartSession({{library, Engine::SqlServer}, {kDocLib, Engine::SqlServer}});
  ASSERT_TRUE(ConnectLibrary(state, library));
  const int self = RemoteId(library, library);
  AddFolder(library, 100, QStringLiteral("Folder"), QStringLiteral("AMBRELLIS"));
  AddDocument(library, 901, QStringLiteral("Memo"));
  AddLink(library, 5, 100, 901, QStringLiteral("Memo"), 7, QStringLiteral("Y"), self, self);
  AddLink(library, 7, 100, 901, QStringLiteral("Memo"), 0, QStringLiteral("N"), self, self);
  dialogs.Expect(BoxAnswer::Yes);

  EXPECT_TRUE(StripSpacesAndDups(state, library));

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("There are 1 duplicate folder items in library MAIN%1LIB that are in 0 remote "
                           "libraries - do you want to process them now?"));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), library).join(u'\n').toStdString(), "");
}

// MAINLIB with orphaned root, folder and link rows, NULL library columns, links without names and
// a folder (110) linked twice under different names.
class FolderRepair : public NameMaintenance {
 protected:
  void Lay() {
    AddFolder(kMainLib, 100, QStringLiteral("Main"), QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 110, QStringLiteral("Old name"), QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 120, QStringLiteral("Foreign"));
    AddDocument(kMainLib, 901, QStringLiteral("Memo"));
    AddDocument(kMainLib, 902, QString());
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (777, 777, "
                                  "'AMBRELLIS')"));
    AddRoot(1, QStringLiteral("100"), QStringLiteral("Stale"));
    AddRoot(2, QStringLiteral("999"), QStringLiteral("Orphan"));
    AddRoot(3, QStringLiteral("NULL"), QStringLiteral("No number"));
    AddRoot(4, QStringLiteral("902"), QStringLiteral("Kept"));
    const QString s = N(mainSelf);
    AddRawLink(QStringLiteral("1, 100, %1, 901, %1, 'Memo', 'D', 2, 'Y'").arg(s));
    AddRawLink(QStringLiteral("2, 100, %1, 998, %1, 'Gone', 'D', 4, 'N'").arg(s));
    AddRawLink(QStringLiteral("4, 100, %1, 110, NULL, '', 'D', 5, 'N'").arg(s));
    AddRawLink(QStringLiteral("5, 100, %1, 110, 0, ' Zed ', 'F', 6, 'N'").arg(s));
    AddRawLink(QStringLiteral("6, 100, %1, 901, %1, NULL, 'D', 0, 'N'").arg(s));
    AddRawLink(QStringLiteral("7, 555, %1, 901, %1, 'No parent', 'D', 0, 'Y'").arg(s));
    AddRawLink(QStringLiteral("8, 120, NULL, 120, 0, '', 'F', 0, 'Y'"));
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  }
  QStringList Roots() {
    return Table(kMainLib, QStringLiteral("SELECT SYSTEM_ID, DOCNUMBER, DISPLAYNAME FROM DOCSADM.ROOT_OBJECT "
                                          "ORDER BY SYSTEM_ID"));
  }
  QStringList Folders() {
    return Table(kMainLib, QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER"));
  }
  QStringList Profiles() {
    return Table(kMainLib,
                 QStringLiteral("SELECT DOCNUMBER, DOCNAME FROM DOCSADM.PROFILE ORDER BY DOCNUMBER"));
  }
};

// Oracle, which has no UPDATE ... FROM, is repaired alike.
class FolderRepairOnEngines : public FolderRepair, public ::testing::WithParamInterface<Engine> {};

TEST_P(FolderRepairOnEngines, OrphansGoAndOnlyJoinedRowsTakeTheirProfileNames) {
  const Engine engine = GetParam();
  Start(engine);
  Lay();
  // Oracle keeps an empty text as NULL.
  if (engine == Engine::Oracle)
    for (const char* column : {"PROFILE.DOCNAME", "FOLDER_ITEM.DISPLAYNAME", "ROOT_OBJECT.DISPLAYNAME"}) {
      const QStringList parts = QString::fromLatin1(column).split(u'.');
      Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.%1 SET %2 = NULL WHERE %2 = ''").arg(parts[0], parts[1]));
    }
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(CleanupFolders(state, kMainLib));

  EXPECT_EQ(
      dialogs.boxes[0].text,
      QStringLiteral("Do you want to set the profile document names to match the folder displaynames in "
                     "library MAINLIB?"));
  // The root of 902 has a profile with no name: the update that joins profiles leaves it alone.
  EXPECT_EQ(Roots(), (QStringList{"1|100|Main", "4|902|Kept"}));
  EXPECT_EQ(Folders(), (QStringList{"100", "110", "120"}));
  const QString s = N(mainSelf);
  EXPECT_EQ(Links(), (QStringList{QStringLiteral("1|100|%1|901|%1|Memo|D").arg(s),
                                  QStringLiteral("4|100|%1|110|0|Old name|F").arg(s),
                                  QStringLiteral("5|100|%1|110|0|Zed|F").arg(s),
                                  QStringLiteral("6|100|%1|901|%1||D").arg(s), "8|120|0|120|0||F"}));
  // Folder 110 takes the name of its lowest link; 120 is not the system's and keeps its name.
  EXPECT_EQ(Profiles(), (QStringList{"100|Main", "110|Old name", "120|Foreign", "901|Memo", "902|"}));
  EXPECT_EQ(Chain(kMainLib, 100, mainSelf), (QStringList{"Memo", "Old name", "Zed", ""}));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

// A profile's name is 240 characters wide, a link's and a root entry's 128: the repair gives them the
// name's first 128 characters rather than failing on the wider text.
TEST_P(FolderRepairOnEngines, ALinkAndARootTakeTheFirst128CharactersOfALongName) {
  Start(GetParam());
  const QString name = QString(130, u'a') + QString(70, u'b');
  AddFolder(kMainLib, 100, QStringLiteral("Main"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 130, name, QStringLiteral("AMBRELLIS"));
  AddRoot(1, QStringLiteral("130"), QStringLiteral("Stale"));
  AddRawLink(QStringLiteral("1, 100, %1, 130, %1, NULL, 'F', 0, 'Y'").arg(N(mainSelf)));
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  dialogs.Expect(BoxAnswer::No);
  EXPECT_TRUE(CleanupFolders(state, kMainLib));
  EXPECT_EQ(Name(QStringLiteral("FOLDER_ITEM"), QStringLiteral("DISPLAYNAME"), 1), name.left(128));
  EXPECT_EQ(Name(QStringLiteral("ROOT_OBJECT"), QStringLiteral("DISPLAYNAME"), 1), name.left(128));
}

// A link keeps the first 128 characters of a longer profile name as they are cut, a blank at the
// cut's end included: Yes trims the names of the other links and names the profiles after them,
// but leaves such a link and its profile's whole name alone.
TEST_P(FolderRepairOnEngines, YesLeavesALinkShowingTheCutOfALongerName) {
  Start(GetParam());
  const QString cutName = QString(127, u'a') + QStringLiteral(" bcd");
  const QString renamed = QString(127, u'b') + QStringLiteral(" xyz");
  AddFolder(kMainLib, 100, QStringLiteral("Main"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 130, cutName, QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 140, renamed, QStringLiteral("AMBRELLIS"));
  const QString s = N(mainSelf);
  AddRawLink(QStringLiteral("1, 100, %1, 130, 0, '%2', 'F', 2, 'Y'").arg(s, cutName.left(128)));
  AddRawLink(QStringLiteral("2, 100, %1, 140, 0, ' Renamed ', 'F', 0, 'N'").arg(s));
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(CleanupFolders(state, kMainLib));
  EXPECT_EQ(Name(QStringLiteral("FOLDER_ITEM"), QStringLiteral("DISPLAYNAME"), 1), cutName.left(128));
  EXPECT_EQ(Name(QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), 130), cutName);
  // A link named otherwise carries its blanks: they go, and the profile takes the name.
  EXPECT_EQ(Name(QStringLiteral("FOLDER_ITEM"), QStringLiteral("DISPLAYNAME"), 2), QStringLiteral("Renamed"));
  EXPECT_EQ(Name(QStringLiteral("PROFILE"), QStringLiteral("DOCNAME"), 140), QStringLiteral("Renamed"));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FolderRepairOnEngines,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle));

TEST_F(FolderRepair, NoLeavesProfileNamesAndLinkNamesUntrimmed) {
  Start();
  Lay();
  dialogs.Expect(BoxAnswer::No);
  EXPECT_TRUE(CleanupFolders(state, kMainLib));
  EXPECT_EQ(Name(QStringLiteral("FOLDER_ITEM"), QStringLiteral("DISPLAYNAME"), 5), QStringLiteral(" Zed "));
  EXPECT_EQ(Profiles(), (QStringList{"100|Main", "110|Old name", "120|Foreign", "901|Memo", "902|"}));
}

TEST_F(FolderRepair, ALibraryThatCannotBeConnectedChangesNothing) {
  Start();
  Lay();
  const QStringList links = Links();
  const QStringList roots = Roots();
  EXPECT_FALSE(CleanupFolders(state, QStringLiteral("NOSUCHLIB")));
  EXPECT_EQ(Links(), links);
  EXPECT_EQ(Roots(), roots);
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

TEST_F(FolderRepair, ClientCleanUpIsOfferedOnlyToThatClient) {
  Start();
  Lay();
  state.Program.ClientName = QStringLiteral("Pendraw Legal");
  dialogs.Expect(BoxAnswer::No);
  EXPECT_TRUE(CleanupFolders(state, kMainLib));
  state.Program.ClientName = QStringLiteral("pendraw");
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Yes);  // no library MATTERS here: the clean-up ends
  EXPECT_TRUE(CleanupFolders(state, kMainLib));
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral(
                "You are pendraw - do you want to cleanup the IMPORT.IMPORT folders in library MATTERS?"));
}

// On the client's installation, the folders under its import folder of library MATTERS go, each
// with the folders under it; the import folder itself and folders elsewhere stay, also where a loop
// of links files the import folder under one of its own folders.
class ClientImportCleanUp : public FolderRepair, public ::testing::WithParamInterface<bool> {};

TEST_P(ClientImportCleanUp, RemovesTheImportFoldersOfMatters) {
  const QString matters = QStringLiteral("MATTERS");
  StartSession({{kMainLib, Engine::SqlServer}, {matters, Engine::SqlServer}});
  ASSERT_TRUE(ConnectLibrary(state, matters));
  ASSERT_TRUE(ConnectLibrary(state, kMainLib));
  state.Rules.KeepLoadedRules = true;
  const int self = RemoteId(matters, matters);
  AddFolder(matters, 129480, QStringLiteral("IMPORT"));
  AddFolder(matters, 200, QStringLiteral("Batch"));
  AddFolder(matters, 210, QStringLiteral("Part"));
  AddFolder(matters, 300, QStringLiteral("Elsewhere"));
  AddLink(matters, 1, 129480, 200, QStringLiteral("Batch"), 0, QStringLiteral("Y"), self, 0,
          QStringLiteral("F"));
  AddLink(matters, 2, 200, 210, QStringLiteral("Part"), 0, QStringLiteral("Y"), self, 0, QStringLiteral("F"));
  AddLink(matters, 3, 300, 210, QStringLiteral("Part"), 0, QStringLiteral("Y"), self, 0, QStringLiteral("F"));
  if (GetParam()) {
    Exec(matters, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 4 WHERE SYSTEM_ID = 2"));
    AddLink(matters, 4, 200, 129480, QStringLiteral("IMPORT"), 0, QStringLiteral("N"), self, 0,
            QStringLiteral("F"));
  }
  state.Program.ClientName = QStringLiteral("Pendraw");
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(CleanupFolders(state, kMainLib));

  EXPECT_EQ(Table(matters, QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            (QStringList{"300", "129480"}));
  EXPECT_EQ(Table(matters, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM")), QStringList());
  // Nor is the import folder stamped as one of the system's.
  EXPECT_EQ(Table(matters, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER "
                                          "WHERE DOCNUMBER = 129480 AND PATH LIKE 'AMBRELLIS%'")),
            QStringList{QStringLiteral("0")});
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

INSTANTIATE_TEST_SUITE_P(WithALinkBack, ClientImportCleanUp, ::testing::Bool());

class DoubleSpaces : public NameMaintenance {
 protected:
  void SetUp() override {
    Start();
    AddFolder(kMainLib, 100, QStringLiteral("A  B   C"));
    AddFolder(kMainLib, 110, QStringLiteral("  Outer  "));
    AddFolder(kMainLib, 120, QStringLiteral("O''Brien   Hall"));
    AddDocument(kMainLib, 901, QStringLiteral("Doc  X"));
    AddLink(kMainLib, 1, 100, 110, QStringLiteral("Sub  A"), 0, QStringLiteral("Y"), 0, docInMain,
            QStringLiteral("F"));
    AddLink(kMainLib, 2, 100, 901, QStringLiteral("Doc  X"), 0, QStringLiteral("N"));
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  }
};

TEST_F(DoubleSpaces, CollapsesFolderNamesAndCountsTheRowsChanged) {
  const size_t mark = StatementMark();
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_TRUE(RemoveDupSpaces(state));

  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("There were 3 item(s) changed"));
  EXPECT_EQ(
      Table(kMainLib, QStringLiteral("SELECT DOCNUMBER, DOCNAME FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
      (QStringList{"100|A B C", "110|  Outer  ", "120|O'Brien Hall", "901|Doc  X"}));
  EXPECT_EQ(Links(),
            (QStringList{QStringLiteral("1|100|0|110|%1|Sub A|F").arg(docInMain), "2|100|0|901|0|Doc  X|D"}));
  // A name with blanks only around it is not written back.
  EXPECT_EQ(CountSent(mark, QStringLiteral("UPDATE [OWNER].PROFILE")), 2);
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
}

TEST_F(DoubleSpaces, ACancelledChoiceChangesNothingAndShowsNoCount) {
  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  state.Run.RunFlag = true;
  const QStringList before = Links();
  dialogs.Expect(BoxAnswer::Ok);  // "Selection canceled"
  EXPECT_FALSE(RemoveDupSpaces(state));
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(Links(), before);
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_EQ(ui.statusColour, (std::array<int, 3>{0, 0, 192}));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

// Links to a folder of this library, by 0 or by its own id, keep the cut of its long name: they end
// on the cut of the collapsed name, by which the filing finds the folder; the link to another
// library's folder of the same number keeps its own name, collapsed.
class DoubleSpacesOnEngines : public NameMaintenance, public ::testing::WithParamInterface<Engine> {};

TEST_P(DoubleSpacesOnEngines, LinksToAFolderOfThisLibraryKeepTheCutOfItsCollapsedName) {
  Start(GetParam());
  const QString spaced = QString(60, u'a') + QStringLiteral("   ") + QString(100, u'b');
  const QString collapsed = QString(60, u'a') + u' ' + QString(100, u'b');
  AddFolder(kMainLib, 100, QStringLiteral("Parent"));
  AddFolder(kMainLib, 130, spaced);
  AddLink(kMainLib, 1, 100, 130, spaced.left(128), 2, QStringLiteral("Y"), 0, 0, QStringLiteral("F"));
  AddLink(kMainLib, 2, 100, 130, spaced.left(128), 3, QStringLiteral("N"), 0, mainSelf, QStringLiteral("F"));
  AddLink(kMainLib, 3, 100, 130, QStringLiteral("Their  name"), 0, QStringLiteral("N"), 0, docInMain,
          QStringLiteral("F"));
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_TRUE(RemoveDupSpaces(state));
  EXPECT_EQ(Table(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID")),
            (QStringList{collapsed.left(128), collapsed.left(128), QStringLiteral("Their name")}));
  EXPECT_EQ(Table(kMainLib, QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 130")),
            QStringList{collapsed});
}

INSTANTIATE_TEST_SUITE_P(BothEngines, DoubleSpacesOnEngines,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle));

}  // namespace
}  // namespace amb::test
