// "Remove Duplicate &Folders" over a simulated library: the searches and their summary, merging
// siblings, roots and top-level folders into one survivor, the passes two levels of duplicates need,
// workspace items repointed, and the folders that must never be taken.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <utility>

#include "FolderFixture.h"
#include "SecondStation.h"
#include "common/SettingsStore.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddFolderItem.h"
#include "filing/FolderLookup.h"
#include "platform/dmsim/LibraryCheck.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace amb::test {
namespace {

class DuplicateMerge : public FolderFixture {
 public:
  // The table of guarded cases lays its folders through these.
  using FolderFixture::AddDocument;
  using FolderFixture::AddFolder;
  using FolderFixture::AddLink;

  void SetUp() override {
    StartSession({{kMainLib, engine}, {kDocLib, engine}});
    if (workspaceProfiles)
      Exec(kMainLib,
           QStringLiteral("INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TYPE) VALUES (990, "
                          "'WORKSPACE_PROF', 'P')"));
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
    ASSERT_TRUE(ConnectLibrary(state, kMainLib));
    state.Rules.KeepLoadedRules = true;
    mainInDoc = RemoteId(kDocLib, kMainLib);
    docInMain = RemoteId(kMainLib, kDocLib);
    sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
    services.RemoveDupWorkspaces = [this](SharedState&, const QString& library) {
      dupWorkspaceRuns << library;
      return true;
    };
    ui.texts[QStringLiteral("LabelAddedDocsCaption")] = QStringLiteral("Profiles foldered");
    ui.status = QStringLiteral("Ready");
  }

  // A sub-folder link of MAINLIB.
  void FileFolder(int id, int parent, int folder, const QString& name) {
    AddLink(kMainLib, id, parent, folder, name, 0, QStringLiteral("N"), 0, 0, QStringLiteral("F"));
  }
  void FileDocument(int id, int parent, int document, const QString& name) {
    AddLink(kMainLib, id, parent, document, name, 0, QStringLiteral("N"));
  }
  void MakeRoot(int folder) {
    Exec(kMainLib,
         QStringLiteral(
             "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, NODE_TYPE) VALUES (%1, %1, 'F')")
             .arg(folder));
  }
  // A registry workspace item of MAINLIB with its link properties.
  void AddWorkspaceItem(int node, const QString& type, const QString& linkId, const QString& name) {
    const QStringList names = {"NAME", "LINKID", "LIBRARY", "TYPE"};
    const QStringList values = {name, linkId, kMainLib, type};
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATA) "
                        "VALUES (%1, 'PROPERTY', 'REGISTRY', 1, 'WM%2', '%2')")
             .arg(QString::number(node), name));
    for (int i = 0; i < names.size(); ++i)
      Exec(kMainLib,
           QStringLiteral("INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATA) "
                          "VALUES (%1, 'PROPERTY', 'REGISTRY', %2, '%3', '%4')")
               .arg(QString::number(node * 10 + i), QString::number(node), names[i], values[i]));
  }
  QString Property(int node, const QString& name) {
    return Scalar(kMainLib,
                  QStringLiteral("SELECT DATA FROM DOCSADM.REGISTRY WHERE ENTITYID = %1 AND NAME = '%2'")
                      .arg(QString::number(node), name));
  }
  QString Count(const QString& library, const QString& table, const QString& condition) {
    return Scalar(library, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.%1 WHERE %2").arg(table, condition));
  }
  // The documents filed in a folder of MAINLIB, in number order.
  QStringList Items(int parent) {
    QStringList items;
    for (const auto& row :
         Query(kMainLib, QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM "
                                        "WHERE PARENT = %1 AND PARENT_LIBRARY = 0 ORDER BY DOCNUMBER")
                             .arg(parent))
             .Values)
      items << row[0];
    return items;
  }
  bool Exists(int folder) {
    return Count(kMainLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER = %1").arg(folder)) == "1";
  }
  QString ClosingBox() const {
    return dialogs.boxes.empty() ? QString() : dialogs.boxes.back().text.section(QStringLiteral("\r\n"), 1);
  }

  // Siblings "Smith" 120 and 250 under folder 10; 250 holds a document of DOCLIB, and MAINLIB also
  // keeps the mirror row of a document filed in DOCLIB's own folder 250.
  // The duplicates "Smith" 120 and 250, filed in that order in folder 10.
  void LayTwinFolders() {
    const QString f = QStringLiteral("F");
    AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
    for (int folder : {120, 250})
      AddFolder(kMainLib, folder, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
    FileChained(10, {{1, 120, "Smith", f}, {2, 250, "Smith", f}});
  }

  void LaySiblings() {
    AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 120, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 250, QStringLiteral("Smith "), QStringLiteral("AMBRELLIS"));
    FileFolder(1, 10, 120, QStringLiteral("Smith"));
    FileFolder(2, 10, 250, QStringLiteral(" Smith"));
    for (int doc : {801, 802, 803, 805}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
    AddDocument(kDocLib, 804, QStringLiteral("Doc 804"));
    FileDocument(11, 120, 801, QStringLiteral("Doc 801"));
    FileDocument(12, 120, 803, QStringLiteral("Doc 803"));
    FileDocument(13, 250, 802, QStringLiteral("Doc 802"));
    FileDocument(14, 250, 803, QStringLiteral("Doc 803"));
    AddLink(kMainLib, 15, 250, 804, QStringLiteral("Doc 804"), 0, QStringLiteral("N"), 0, docInMain);
    AddLink(kDocLib, 15, 250, 804, QStringLiteral("Doc 804"), 0, QStringLiteral("N"), mainInDoc, 0);
    AddLink(kMainLib, 16, 250, 805, QStringLiteral("Doc 805"), 0, QStringLiteral("N"), docInMain, 0);
    for (int version : {9, 7})
      Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.VERSIONS (DOCNUMBER, VERSION_ID) VALUES (120, %1)")
                         .arg(version));
  }

  // A second workstation beside this one (WS1) on MAINLIB, whose waits for a held chain end at once.
  bool StartOtherStation() {
    state.Program.MachineName = QStringLiteral("WS1");
    MakeFolderLockTable(state);
    otherSettings = std::make_unique<SettingsStore>(dir.path() + QStringLiteral("/other-settings"));
    if (!StartSecondStation(other, otherUi, *otherSettings, *sim, dir.path(), kMainLib)) return false;
    other.Clock = RacingClock();
    return true;
  }

  MergeServices services;
  SharedState other;
  FakeUi otherUi;
  std::unique_ptr<SettingsStore> otherSettings;
  QStringList dupWorkspaceRuns;
  Engine engine = Engine::SqlServer;
  bool workspaceProfiles = false;
  int mainInDoc = 0;
  int docInMain = 0;
};

TEST_F(DuplicateMerge, SiblingsFoldIntoTheLowestAndWorkspaceItemsFollow) {
  LaySiblings();
  AddWorkspaceItem(5001, QStringLiteral("FOLDER"), QStringLiteral("250"), QStringLiteral("Old name"));
  AddWorkspaceItem(5002, QStringLiteral("qsearch"), QStringLiteral("250"), QStringLiteral("A search"));
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Results for library MAINLIB:\r\n0 root item(s) with 0 duplicate "
                           "name(s)\r\n2 folder item(s) with 1 duplicate name(s).\r\nDo you want "
                           "to continue merging them?"));
  // The survivor holds the union, the shared document once, at its lowest version.
  EXPECT_EQ(Items(120), (QStringList{"801", "802", "803", "804"}));
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                            "WHERE PARENT = 120 AND DOCNUMBER IN (802, 804) "
                                            "AND PARENT_VERSION = 7")),
            "2");
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802", "Doc 803", "Doc 804"}));
  EXPECT_EQ(Scalar(kDocLib, QStringLiteral("SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 804")),
            "120");
  // The duplicate is gone with its rows; the documents and the other library's folder 250 stay.
  EXPECT_FALSE(Exists(250));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("FOLDER"), QStringLiteral("DOCNUMBER = 250")), "0");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("FOLDER_ITEM"),
                  QStringLiteral("DOCNUMBER = 250 OR (PARENT = 250 AND PARENT_LIBRARY = 0)")),
            "0");
  for (int doc : {801, 802, 803, 805}) EXPECT_TRUE(Exists(doc)) << doc;
  EXPECT_EQ(Scalar(kMainLib,
                   QStringLiteral("SELECT PARENT_LIBRARY FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 805")),
            QString::number(docInMain));
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 120")),
            "Smith");
  // Workspace folder items follow the survivor; a quick search of the same number does not.
  EXPECT_EQ(Property(5001, QStringLiteral("LINKID")), "120");
  EXPECT_EQ(Property(5001, QStringLiteral("NAME")), "Smith");
  EXPECT_EQ(Property(5002, QStringLiteral("LINKID")), "250");
  EXPECT_EQ(Property(5002, QStringLiteral("NAME")), "A search");
  EXPECT_EQ(dupWorkspaceRuns, QStringList{kMainLib});

  EXPECT_EQ(
      ClosingBox(),
      QStringLiteral("There were 3 folders(s) and item(s) moved, 1 folder(s) removed, and 0 error(s)."));
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_TRUE(state.Rules.KeepLoadedRules);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  EXPECT_EQ(ui.texts[QStringLiteral("LabelAddedDocsCaption")], QStringLiteral("Profiles foldered"));
  EXPECT_EQ(ui.checks.value(QStringLiteral("CheckDisplayErrors")), 0);
}

// A link whose move into the survivor would close a loop of links is left in the duplicate, which
// stays with it; the rest moves, and the closing box and the log name the link. No merge makes a loop:
// one the library had is left as found. The sibling 250 holds its own parent 10, as a hand edit leaves it.
TEST_F(DuplicateMerge, ALinkWhoseMoveWouldCloseALoopStaysInTheDuplicate) {
  LaySiblings();
  FileFolder(17, 250, 10, QStringLiteral("Parent"));
  const auto loops = [this] {
    return dmsim::CheckLibrary(*sim->Session(), kMainLib).filter(QStringLiteral("a loop of links"));
  };
  const QString loopFound = QStringLiteral("a loop of links: folder 10 holds 250, 250 holds 10");
  ASSERT_EQ(loops(), QStringList{loopFound});
  // A second pass finds the kept duplicate again and leaves it.
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_TRUE(Exists(250));
  EXPECT_EQ(Items(120), (QStringList{"801", "802", "803", "804"}));
  // 803, held by 120 already, stays with the duplicate as well.
  EXPECT_EQ(Items(250), (QStringList{"10", "803"}));
  EXPECT_TRUE(LogText().contains(QLatin1String("Item #10 stays in folder #250"))) << LogText().toStdString();
  EXPECT_TRUE(ClosingBox().endsWith(QStringLiteral(
      " 0 folder(s) removed, and 0 error(s). 1 link(s) were left where they were, as moving them would close "
      "a loop of links: folder #10 in #250 (into #120).")))
      << ClosingBox().toStdString();
  EXPECT_EQ(loops(), QStringList{loopFound});
}

// The root 901, a duplicate of root 31, holds a folder that holds 31: moved into 31, it would hold 31.
TEST_F(DuplicateMerge, ARootsDuplicateKeepsAFolderThatHoldsTheRoot) {
  for (int folder : {31, 901}) {
    AddFolder(kMainLib, folder, QStringLiteral("Matters"), QStringLiteral("AMBRELLIS"));
    MakeRoot(folder);
  }
  AddFolder(kMainLib, 900, QStringLiteral("Holder"), QStringLiteral("AMBRELLIS"));
  AddDocument(kMainLib, 902, QStringLiteral("Memo"));
  FileFolder(21, 901, 900, QStringLiteral("Holder"));
  FileFolder(22, 900, 31, QStringLiteral("Matters"));
  FileDocument(23, 901, 902, QStringLiteral("Memo"));
  const auto loops = [this] {
    return dmsim::CheckLibrary(*sim->Session(), kMainLib).filter(QStringLiteral("a loop of links"));
  };
  ASSERT_EQ(loops(), QStringList());
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_TRUE(Exists(901));
  EXPECT_EQ(Items(31), QStringList{"902"});
  EXPECT_EQ(Items(901), QStringList{"900"});
  EXPECT_TRUE(ClosingBox().endsWith(QStringLiteral(
      "1 link(s) were left where they were, as moving them would close a loop of links: folder #900 in #901 "
      "(into #31).")))
      << ClosingBox().toStdString();
  EXPECT_EQ(loops(), QStringList());
}

// Another workstation merging at the same moment removes the duplicate's profile first: the folder
// ends gone all the same, and this run's closing box counts only what this run removed.
TEST_F(DuplicateMerge, AFolderAnotherWorkstationRemovedFirstIsNotCounted) {
  LaySiblings();
  Hooks().BeforeStatement(QStringLiteral("^DELETE FROM DOCSADM\\.PROFILE WHERE DOCNUMBER = 250$"), [this] {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 250"));
  });
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));
  EXPECT_FALSE(Exists(250));
  EXPECT_EQ(Items(120), (QStringList{"801", "802", "803", "804"}));
  EXPECT_EQ(
      ClosingBox(),
      QStringLiteral("There were 3 folders(s) and item(s) moved, 0 folder(s) removed, and 0 error(s)."));
}

TEST_F(DuplicateMerge, RootsFirstThenTheirSubFoldersInASecondPass) {
  for (int folder : {100, 101}) {
    AddFolder(kMainLib, folder, QStringLiteral("Alpha"), QStringLiteral("AMBRELLIS"));
    MakeRoot(folder);
  }
  AddFolder(kMainLib, 102, QStringLiteral("Beta"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 103, QStringLiteral("Beta"), QStringLiteral("AMBRELLIS"));
  FileFolder(1, 100, 102, QStringLiteral("Beta"));
  FileFolder(2, 101, 103, QStringLiteral("Beta"));
  AddDocument(kMainLib, 900, QStringLiteral("Memo"));
  FileDocument(3, 103, 900, QStringLiteral("Memo"));
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_TRUE(dialogs.boxes[0].text.contains(QLatin1String("2 root item(s) with 1 duplicate name(s)")));
  EXPECT_FALSE(Exists(101));
  EXPECT_FALSE(Exists(103));
  EXPECT_EQ(Items(100), QStringList{"102"});
  EXPECT_EQ(Items(102), QStringList{"900"});
  EXPECT_EQ(Count(kMainLib, QStringLiteral("ROOT_OBJECT"), QStringLiteral("1 = 1")), "1");
}

// Folders that look like duplicates of another but are not: each case must leave them in place.
struct GuardCase {
  const char* name;
  std::function<void(DuplicateMerge&)> lay;
  std::vector<BoxAnswer> answers;
  std::vector<int> kept;
  std::vector<int> removed;
  std::vector<std::pair<int, int>> links;  // parent and document still filed there
  Engine engine = Engine::SqlServer;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
  *os << c.name;
}

class GuardedFolders : public DuplicateMerge, public ::testing::WithParamInterface<GuardCase> {
 public:
  GuardedFolders() { engine = GetParam().engine; }
};

TEST_P(GuardedFolders, Stay) {
  const GuardCase& c = GetParam();
  c.lay(*this);
  for (BoxAnswer a : c.answers) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));
  for (int folder : c.kept) EXPECT_TRUE(Exists(folder)) << folder;
  for (int folder : c.removed) EXPECT_FALSE(Exists(folder)) << folder;
  for (auto [parent, doc] : c.links) EXPECT_TRUE(Items(parent).contains(QString::number(doc))) << parent;
}

// "_" and "%" in names, next to names they would match as wildcards.
void LayWildcardNames(DuplicateMerge& t) {
  for (auto [number, name] : std::vector<std::pair<int, const char*>>{
           {140, "A_B"}, {141, "A_B"}, {142, "AXB"}, {150, "50%"}, {151, "50%"}, {152, "50% off"}})
    t.AddFolder(kMainLib, number, QLatin1String(name), QStringLiteral("AMBRELLIS"));
}

std::vector<GuardCase> GuardCases() {
  std::vector<GuardCase> cases = {
      GuardCase{"FiledTwiceUnderOneParent",
                [](DuplicateMerge& t) {
                  t.AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
                  t.AddFolder(kMainLib, 130, QStringLiteral("Twice"), QStringLiteral("AMBRELLIS"));
                  t.FileFolder(31, 10, 130, QStringLiteral("Twice"));
                  t.FileFolder(32, 10, 130, QStringLiteral("Twice"));
                  t.AddDocument(kMainLib, 930, QStringLiteral("Inside"));
                  t.FileDocument(33, 130, 930, QStringLiteral("Inside"));
                },
                {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok},
                {10, 130},
                {},
                {{130, 930}}},
      GuardCase{"NamesWithWildcards",
                LayWildcardNames,
                {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok},
                {140, 142, 150, 152},
                {141, 151},
                {}},
      GuardCase{"SubFoldersOfParentsInAnotherLibrary",
                [](DuplicateMerge& t) {
                  t.AddFolder(kMainLib, 160, QStringLiteral("Correspondence"), QStringLiteral("AMBRELLIS"));
                  t.AddFolder(kMainLib, 161, QStringLiteral("Correspondence"), QStringLiteral("AMBRELLIS"));
                  t.AddLink(kMainLib, 41, 600, 160, QStringLiteral("Correspondence"), 0, QStringLiteral("N"),
                            t.docInMain, 0, QStringLiteral("F"));
                  t.AddLink(kMainLib, 42, 601, 161, QStringLiteral("Correspondence"), 0, QStringLiteral("N"),
                            t.docInMain, 0, QStringLiteral("F"));
                },
                {BoxAnswer::Ok},
                {160, 161},
                {},
                {}}};
  // The same names where the engine escapes LIKE patterns its own way.
  GuardCase oracle = cases[1];
  oracle.name = "NamesWithWildcardsOnOracle";
  oracle.engine = Engine::Oracle;
  cases.push_back(oracle);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedFolders, ::testing::ValuesIn(GuardCases()),
                         [](const ::testing::TestParamInfo<GuardCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DuplicateMerge, AMemberWhoseContentsCannotMoveIsKeptWithItsRows) {
  LaySiblings();
  AddWorkspaceItem(5001, QStringLiteral("FOLDER"), QStringLiteral("250"), QStringLiteral("Old name"));
  Hooks().FailStatement(QStringLiteral("^UPDATE DOCSADM\\.FOLDER_ITEM SET PARENT = 120"), 1205,
                        QStringLiteral("deadlock victim"));
  // The second pass finds the group again, but not the folder that was kept.
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  // 804 could not move; the rows after it wait with it, to follow in their order on the next run.
  EXPECT_TRUE(Exists(250));
  EXPECT_EQ(Items(250), (QStringList{"803", "804"}));
  EXPECT_EQ(Items(120), (QStringList{"801", "802", "803"}));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("FOLDER_ITEM"), QStringLiteral("DOCNUMBER = 250")), "1");
  EXPECT_EQ(Property(5001, QStringLiteral("LINKID")), "250");
  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String("0 folder(s) removed, and 1 error(s).")));
}

// A statement of the merge fails while the member still goes: the run did not finish its work
// cleanly, and its closing box counts the error.
class FailedMergeStatement : public DuplicateMerge, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedMergeStatement, IsCountedAsAnError) {
  LaySiblings();
  Hooks().FailStatement(QLatin1String(GetParam()), 1205, QStringLiteral("deadlock victim"));
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String("and 1 error(s)."))) << ClosingBox().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Statements, FailedMergeStatement,
                         ::testing::Values("^DELETE FROM DOCSADM\\.FOLDER WHERE DOCNUMBER = 250",
                                           "^DELETE FROM DOCSADM\\.VERSIONS WHERE DOCNUMBER = 250",
                                           "^DELETE FROM DOCSADM\\.SECURITY WHERE THING"));

TEST_F(DuplicateMerge, ACancelStillRepointsTheWorkspaceItemsOfRemovedFolders) {
  for (int folder : {100, 101}) {
    AddFolder(kMainLib, folder, QStringLiteral("Alpha"), QStringLiteral("AMBRELLIS"));
    MakeRoot(folder);
  }
  AddDocument(kMainLib, 900, QStringLiteral("Memo"));
  FileDocument(3, 101, 900, QStringLiteral("Memo"));
  AddWorkspaceItem(5001, QStringLiteral("FOLDER"), QStringLiteral("101"), QStringLiteral("Alpha"));
  // Esc while the second pass counts the sub-folder links.
  ui.onPump = [&] {
    if (ui.status == QLatin1String("Checking for duplicate folder item names in library MAINLIB"))
      state.Run.CancelFlag = true;
  };
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No}) dialogs.Expect(a);

  EXPECT_FALSE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(101));
  EXPECT_EQ(Items(100), QStringList{"900"});
  EXPECT_EQ(Property(5001, QStringLiteral("LINKID")), "100");
  EXPECT_FALSE(state.Run.CancelFlag);
}

TEST_F(DuplicateMerge, DecliningChangesNoFolder) {
  LaySiblings();
  dialogs.Expect(BoxAnswer::No);
  EXPECT_FALSE(RemoveDupFolders(state, services));
  EXPECT_TRUE(Exists(250));
  EXPECT_EQ(Items(250).size(), 3);
  EXPECT_TRUE(Logged(QStringLiteral("You have chosen NOT to merge any items")));
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);

  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  dialogs.Expect(BoxAnswer::Ok);  // "Selection canceled"
  EXPECT_FALSE(RemoveDupFolders(state, services));
  EXPECT_TRUE(Exists(250));
}

// The system asked the program to end just before the merge set its flags up: the stop holds through
// them, no folder is merged, and the flag stays set for the program's end.
TEST_F(DuplicateMerge, AStopAskedAsTheMergeStartsMergesNothing) {
  LaySiblings();
  state.Session.EndAfterRun = true;
  state.Run.CancelFlag = true;

  EXPECT_FALSE(RemoveDupFolders(state, services));

  EXPECT_TRUE(Exists(250));
  EXPECT_EQ(Items(250).size(), 3);
  EXPECT_TRUE(state.Run.CancelFlag);
  EXPECT_FALSE(state.Run.RunFlag);
}

TEST_F(DuplicateMerge, ALibraryWithoutDuplicatesAsksNothingButCloses) {
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_TRUE(RemoveDupFolders(state, services));
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(
      ClosingBox(),
      QStringLiteral("There were 0 folders(s) and item(s) moved, 0 folder(s) removed, and 0 error(s)."));
  EXPECT_TRUE(dupWorkspaceRuns.isEmpty());
}

TEST_F(DuplicateMerge, WithoutSortingTheSurvivorKeepsOneWholeChain) {
  const QString f = QStringLiteral("F");
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 120, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 250, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
  FileChained(10, {{1, 120, "Smith", f}, {2, 250, "Smith", f}});
  for (int doc : {801, 802, 803, 804}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  FileChained(120, {{11, 801, "Doc 801"}, {12, 803, "Doc 803"}});
  FileChained(250, {{13, 804, "Doc 804"}, {14, 803, "Doc 803"}, {15, 802, "Doc 802"}});
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(250));
  // Not sorted: the moved items follow the survivor's own, in the order they were found.
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 803", "Doc 804", "Doc 802"}));
  EXPECT_EQ(Chain(kMainLib, 10), QStringList{"Smith"});
  EXPECT_EQ(BrokenChains(kMainLib), QStringList());
}

// Another library's folders filed here under the same numbers as this library's own duplicates:
// those links neither make this library's top-level folders sub-folders nor are taken with them.
TEST_F(DuplicateMerge, AnotherLibrarysFolderOfTheSameNumberIsNeverTaken) {
  const QString f = QStringLiteral("F");
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  for (int folder : {400, 401})
    AddFolder(kMainLib, folder, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
  for (int folder : {130, 131})
    AddFolder(kMainLib, folder, QStringLiteral("Jones"), QStringLiteral("AMBRELLIS"));
  AddFolder(kDocLib, 400, QStringLiteral("Alpha"), QStringLiteral("AMBRELLIS"));
  AddFolder(kDocLib, 401, QStringLiteral("Beta"), QStringLiteral("AMBRELLIS"));
  AddLink(kMainLib, 21, 10, 400, QStringLiteral("Alpha"), 22, QStringLiteral("Y"), 0, docInMain, f);
  AddLink(kMainLib, 22, 10, 401, QStringLiteral("Beta"), 23, QStringLiteral("N"), 0, docInMain, f);
  AddLink(kMainLib, 23, 10, 130, QStringLiteral("Jones"), 24, QStringLiteral("N"), 0, 0, f);
  AddLink(kMainLib, 24, 10, 131, QStringLiteral("Jones"), 0, QStringLiteral("N"), 0, 0, f);
  AddDocument(kDocLib, 950, QStringLiteral("Memo"));
  AddLink(kDocLib, 31, 401, 950, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  // A run that never ends is stopped, so that the test reports it.
  ui.onPump = [&] {
    if (dialogs.boxes.size() > 6) state.Run.CancelFlag = true;
  };
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  // The top-level pair first; the sub-folders in the pass after, which the removal calls for.
  EXPECT_TRUE(RemoveDupFolders(state, services));
  EXPECT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String(" 2 folder(s) removed, and 0 error(s).")))
      << ClosingBox().toStdString();
  EXPECT_FALSE(Exists(131));
  EXPECT_NE(Exists(400), Exists(401));
  EXPECT_EQ(Count(kDocLib, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER IN (400, 401)")), "2");
  EXPECT_EQ(Count(kDocLib, QStringLiteral("FOLDER_ITEM"), QStringLiteral("PARENT = 401 AND DOCNUMBER = 950")),
            "1");
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 21")),
      "Alpha");
  EXPECT_EQ(Chain(kMainLib, 10), (QStringList{"Alpha", "Beta", "Jones"}));
}

TEST_F(DuplicateMerge, ANameTheLibraryRefusesIsCountedAsAnError) {
  const QString f = QStringLiteral("F");
  const QString longName = QStringLiteral("Long").repeated(33);
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  for (int folder : {140, 141}) AddFolder(kMainLib, folder, longName, QStringLiteral("AMBRELLIS"));
  FileChained(10, {{1, 140, "First", f}, {2, 141, "Second", f}});
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(141));
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 1")),
      "First");
  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String("1 folder(s) removed, and 1 error(s).")));
}

// A merge stopped between two members of a group, by Esc or by the database going away, and run
// again: no workspace item links a removed folder and every chain is whole, after each run.
struct StopCase {
  const char* name;
  const char* when;  // the status line at which the run is stopped
  bool lose;         // the database refuses every later statement, as a killed run writes nothing more
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StoppedMerge : public DuplicateMerge, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedMerge, ASecondRunFinishesTheJob) {
  const QString f = QStringLiteral("F");
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  for (int folder : {120, 250, 251})
    AddFolder(kMainLib, folder, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
  FileChained(10, {{1, 120, "Smith", f}, {2, 250, "Smith", f}, {3, 251, "Smith", f}});
  for (int doc : {801, 802, 803}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  FileChained(120, {{11, 801, "Doc 801"}});
  FileChained(250, {{12, 802, "Doc 802"}});
  FileChained(251, {{13, 803, "Doc 803"}});
  AddWorkspaceItem(5001, QStringLiteral("FOLDER"), QStringLiteral("251"), QStringLiteral("Smith"));
  AddWorkspaceItem(5002, QStringLiteral("FOLDER"), QStringLiteral("250"), QStringLiteral("Smith"));
  // The clean-ups the menu entry runs around the merge.
  services = FolderMergeServices();
  const bool lose = GetParam().lose;
  ui.onPump = [&] {
    if (!ui.status.startsWith(QLatin1String(GetParam().when))) return;
    if (lose)
      Hooks().FailStatement(QStringLiteral("."), 10054, QStringLiteral("Communication link failure"),
                            1 << 30);
    else
      state.Run.CancelFlag = true;
  };
  // The profile names question of the folder repair, then the merge's own two (merge, and sort what
  // it merged into, as the check wants every chain in name order) and its closing box.
  for (BoxAnswer a : {BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);
  RemoveDupFolders(state, services);
  Hooks().ClearStatementFaults();
  ui.onPump = nullptr;

  EXPECT_FALSE(Exists(251));
  EXPECT_EQ(DanglingItems(kMainLib), QStringList());
  EXPECT_EQ(BrokenChains(kMainLib), QStringList());

  for (BoxAnswer a : {BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(250));
  EXPECT_EQ(Items(120), (QStringList{"801", "802", "803"}));
  EXPECT_EQ(Property(5001, QStringLiteral("LINKID")), "120");
  EXPECT_EQ(Property(5002, QStringLiteral("LINKID")), "120");
  EXPECT_EQ(DanglingItems(kMainLib), QStringList());
  EXPECT_EQ(BrokenChains(kMainLib), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedMerge,
    ::testing::Values(StopCase{"Esc", "Removing item #251", false},
                      StopCase{"DatabaseGone", "Retrieving contents of folder #250", true}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A merge run as the menu runs it (its folder repair first), killed at one of the statements that
// remove a member, and run again: the second run finishes the member's removal, though the search no
// longer finds it once its link in folder 10 is gone, the profile's trustee rows go even when the kill
// came just after the profile's delete, the nested duplicates "Matter" are merged on the second pass,
// and the library check finds nothing.
struct KillPoint {
  const char* statement;
};

void PrintTo(const KillPoint& k, std::ostream* os) {
  *os << k.statement;
}

class KilledRemoval : public DuplicateMerge, public ::testing::WithParamInterface<KillPoint> {
 protected:
  void AddTrustee(int folder) {
    Exec(kMainLib, QStringLiteral(
                       "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (%1, 1, 63)")
                       .arg(folder));
  }
};

TEST_P(KilledRemoval, TheRerunFinishesTheMembersRemoval) {
  LayTwinFolders();
  for (int folder : {130, 260})
    AddFolder(kMainLib, folder, QStringLiteral("Matter"), QStringLiteral("AMBRELLIS"));
  for (int folder : {10, 120, 130, 250, 260}) AddTrustee(folder);
  for (int doc : {801, 802}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  const QString f = QStringLiteral("F");
  FileChained(120, {{21, 130, "Matter", f}});
  FileChained(250, {{11, 801, "Doc 801"}, {22, 260, "Matter", f}});
  FileChained(260, {{23, 802, "Doc 802"}});
  Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.VERSIONS (DOCNUMBER, VERSION_ID) VALUES (250, 1)"));
  Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.PROJECT (SYSTEM_ID INT, PROFILE_ID INT)"));
  Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.PROJECT (SYSTEM_ID, PROFILE_ID) VALUES (1, 250)"));
  services = FolderMergeServices();
  // The program is killed there: that statement and every later one never reach the library.
  bool killed = false;
  Hooks().BeforeStatement(QLatin1String(GetParam().statement), [&] {
    killed = true;
    Hooks().StopAtStatementNumber(Hooks().StatementsSent() + 1);
  });
  // The profile names question of the folder repair, then the merge's own two (merge, and sort what
  // it merged into, as the check wants every chain in name order) and its closing box.
  for (BoxAnswer a : {BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);
  RemoveDupFolders(state, services);
  Hooks().StopAtStatementNumber(1 << 30);
  ASSERT_TRUE(killed);
  ASSERT_EQ(Count(kMainLib, QStringLiteral("FOLDER_ITEM"), QStringLiteral("PARENT = 120")), "3");

  for (BoxAnswer a : {BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);
  RemoveDupFolders(state, services);

  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String(" 0 error(s)."))) << ClosingBox().toStdString();
  for (int gone : {250, 260}) {
    for (const char* table : {"PROFILE", "FOLDER", "VERSIONS"})
      EXPECT_EQ(Count(kMainLib, QLatin1String(table), QStringLiteral("DOCNUMBER = %1").arg(gone)), "0")
          << table << " " << gone;
    EXPECT_EQ(Count(kMainLib, QStringLiteral("SECURITY"), QStringLiteral("THING = %1").arg(gone)), "0")
        << gone;
  }
  EXPECT_EQ(Count(kMainLib, QStringLiteral("PROJECT"), QStringLiteral("PROFILE_ID = 250")), "0");
  EXPECT_EQ(Items(120), (QStringList{"130", "801"}));
  EXPECT_EQ(Items(130), QStringList{"802"});
  EXPECT_EQ(Chain(kMainLib, 10), QStringList{"Smith"});
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, KilledRemoval,
    ::testing::Values(KillPoint{"DELETE FROM .*FOLDER_ITEM WHERE \\(DOCNUMBER = 250"},
                      KillPoint{"DELETE FROM .*VERSIONS WHERE DOCNUMBER = 250"},
                      KillPoint{"DELETE FROM .*PROFILE WHERE DOCNUMBER = 250"},
                      KillPoint{"DELETE FROM .*SECURITY WHERE THING = 250"},
                      KillPoint{"UPDATE .*PROJECT SET PROFILE_ID = NULL WHERE PROFILE_ID = 250"},
                      KillPoint{"DELETE FROM .*FOLDER WHERE DOCNUMBER = 250"}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return std::to_string(info.index); });

// What a merge killed after it moved a member's items and before it removed the member leaves: the
// public root 250 empty beside its survivor 120, which now holds the member's "Matter" 260 beside its
// own 130. The rerun's first pass merges the roots alone, which only removes 250; the pass after it
// merges the two "Matter", and the closing box counts no error over a duplicate left.
TEST_F(DuplicateMerge, AMemberAKillLeftEmptyGoesAndTheDuplicatesBelowItAreMerged) {
  for (int folder : {120, 250}) {
    AddFolder(kMainLib, folder, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
    MakeRoot(folder);
  }
  for (int folder : {130, 260})
    AddFolder(kMainLib, folder, QStringLiteral("Matter"), QStringLiteral("AMBRELLIS"));
  for (int doc : {801, 802}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  const QString f = QStringLiteral("F");
  FileChained(120, {{21, 130, "Matter", f}, {22, 260, "Matter", f}});
  FileChained(130, {{23, 801, "Doc 801"}});
  FileChained(260, {{24, 802, "Doc 802"}});
  // The merge and its sort question, the next pass's sort question, and the closing box.
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(250));
  EXPECT_FALSE(Exists(260));
  EXPECT_EQ(Items(120), QStringList{"130"});
  EXPECT_EQ(Items(130), (QStringList{"801", "802"}));
  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String("2 folder(s) removed, and 0 error(s).")))
      << ClosingBox().toStdString();
  EXPECT_EQ(Count(kMainLib, QStringLiteral("ROOT_OBJECT"), QStringLiteral("1 = 1")), "1");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// A second workstation files a document into the survivor just as the merge has read the end of its
// chain and not yet appended a member's item there. The merge holds the survivor's chain, so the
// filing waits for a later pass instead of linking its item after the end the merge read, where the
// merge's append then writes over its place.
TEST_F(DuplicateMerge, AFilingIntoTheSurvivorWaitsWhileItemsMoveIntoIt) {
  ASSERT_TRUE(StartOtherStation());
  LayTwinFolders();
  for (int doc : {801, 802, 901}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  FileChained(120, {{11, 801, "Doc 801"}});
  FileChained(250, {{12, 802, "Doc 802"}});
  const auto file = [&] {
    return AddFolderItem(other, 901, 120, QStringLiteral("P"), 0, kMainLib, kMainLib);
  };
  bool filedInside = true;
  Hooks().BeforeStatement(QStringLiteral("^UPDATE DOCSADM\\.FOLDER_ITEM SET .* = CASE WHEN SYSTEM_ID"),
                          [&] { filedInside = file(); });
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(filedInside);
  EXPECT_TRUE(other.Run.FilingDeferred);
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802"}));
  // On its next pass it files the document.
  EXPECT_TRUE(file());
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802", "Doc 901"}));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("TREL_FOLDER_LOCK"), QStringLiteral("1 = 1")), "0");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// Another workstation (a second process) files a document into the member after its items moved
// and before it is removed. The merge still holds the member's chain, so the filing waits, finds
// the folder gone, and leaves its document queued instead of filing it into a folder whose links
// go with it; the next pass's lookup finds the survivor and files it there.
TEST_F(DuplicateMerge, AFilingIntoTheMemberBeforeItsRemovalKeepsItsDocumentQueued) {
  state.Program.MachineName = QStringLiteral("WS1");
  MakeFolderLockTable(state);
  LayTwinFolders();
  for (int doc : {801, 802, 901}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  FileChained(120, {{11, 801, "Doc 801"}});
  FileChained(250, {{12, 802, "Doc 802"}});
  const QString output = dir.path() + QStringLiteral("/WS2.txt");
  const QString waiting = dir.path() + QStringLiteral("/WS2.waiting");
  const QString go = dir.path() + QStringLiteral("/go");
  QFile(go).open(QIODevice::WriteOnly);
  QProcess other;
  other.setProcessChannelMode(QProcess::ForwardedChannels);
  bool started = false;
  // The member's removal begins with its mark: the other station files then, and this one goes on
  // once that filing has ended or waits for a lock.
  Hooks().BeforeStatement(
      QStringLiteral("^UPDATE DOCSADM\\.FOLDER SET PATH = .* WHERE DOCNUMBER = 250 "), [&] {
        if (std::exchange(started, true)) return;
        other.start(QStringLiteral(FOLDER_COMMAND_WORKER),
                    {sim->Config().Path, QStringLiteral("WS2"), QStringLiteral("file"), output, go,
                     QStringLiteral("901"), QStringLiteral("250"), waiting});
        QDeadlineTimer deadline(60000);
        while (!QFile::exists(waiting) && !other.waitForFinished(5) && !deadline.hasExpired()) {
        }
      });
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  ASSERT_TRUE(started);
  ASSERT_TRUE(other.state() == QProcess::NotRunning || other.waitForFinished(120000));
  EXPECT_EQ(other.exitCode(), 0);
  QFile told(output);
  ASSERT_TRUE(told.open(QIODevice::ReadOnly));
  // Told filed, the run would dispose of the document's queue row: it must then be in a folder.
  EXPECT_EQ(QString::fromUtf8(told.readAll()), QStringLiteral("not filed\ndeferred\n"));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("FOLDER_ITEM"), QStringLiteral("DOCNUMBER = 901")), "0");
  EXPECT_FALSE(Exists(250));
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802"}));
  // The next pass looks the folder up again.
  const int found = CheckForFolder(state, QStringLiteral("Smith"), QString(), 10, 0, kMainLib, kMainLib);
  EXPECT_EQ(found, 120);
  EXPECT_TRUE(AddFolderItem(state, 901, found, QStringLiteral("P"), 0, kMainLib, kMainLib));
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802", "Doc 901"}));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("TREL_FOLDER_LOCK"), QStringLiteral("1 = 1")), "0");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// A filing that does not hold the member's chain (another program's) puts a document into the
// member after its items moved. The member's removal reads what it holds once more and keeps it,
// counted as an error, with the document in it; the next run moves the document and removes it.
TEST_F(DuplicateMerge, ADocumentFiledIntoTheMemberWithoutItsChainKeepsTheMember) {
  LayTwinFolders();
  for (int doc : {801, 802, 901}) AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  FileChained(120, {{11, 801, "Doc 801"}});
  FileChained(250, {{12, 802, "Doc 802"}});
  // The member's contents are read under its chain, and read again before its removal.
  const QString contents = QStringLiteral("^SELECT FI\\.PARENT, .* WHERE FI\\.PARENT = 250 AND");
  Hooks().BeforeStatement(contents, [&] {
    Hooks().BeforeStatement(contents, [&] { FileChained(250, {{13, 901, "Doc 901"}}); });
  });
  // The second pass finds the group again, but not the folder that was kept.
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_TRUE(Exists(250));
  EXPECT_EQ(Chain(kMainLib, 250), QStringList{"Doc 901"});
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802"}));
  EXPECT_TRUE(ClosingBox().endsWith(QLatin1String("0 folder(s) removed, and 1 error(s).")))
      << ClosingBox().toStdString();
  // The member kept is named by the check until a run merges it.
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib),
            QStringList{QStringLiteral("folder 10 holds sub-folders 120, 250 of one name \"SMITH\"")});

  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(250));
  EXPECT_EQ(Chain(kMainLib, 120), (QStringList{"Doc 801", "Doc 802", "Doc 901"}));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// The member is filed into folder 30 just after its removal read the folders that hold it, and a
// second workstation files a document into 30 as the removal takes that late link out. The removal
// holds 30's chain while it does, so the filing waits for a later pass instead of appending after
// the link whose place the removal has read: 30 keeps one whole chain.
TEST_F(DuplicateMerge, AFilingWaitsWhileTheRemovalTakesALateLinkOutOfItsFolder) {
  ASSERT_TRUE(StartOtherStation());
  const QString f = QStringLiteral("F");
  LayTwinFolders();
  AddFolder(kMainLib, 30, QStringLiteral("Other"), QStringLiteral("AMBRELLIS"));
  AddDocument(kMainLib, 803, QStringLiteral("Alpha"));
  AddDocument(kMainLib, 901, QStringLiteral("Zulu"));
  FileChained(30, {{31, 803, "Alpha"}});
  const auto file = [&] { return AddFolderItem(other, 901, 30, QStringLiteral("P"), 0, kMainLib, kMainLib); };
  bool filedInside = true;
  Hooks().BeforeStatement(
      QStringLiteral("^SELECT .* FROM DOCSADM\\.FOLDER_ITEM WHERE \\(DOCNUMBER = 250 AND LIBRARY = "), [&] {
        Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 40 WHERE SYSTEM_ID = 31"));
        AddLink(kMainLib, 40, 30, 250, QStringLiteral("Smith"), 0, QStringLiteral("N"), 0, 0, f);
        Hooks().BeforeStatement(
            QStringLiteral("^UPDATE DOCSADM\\.FOLDER_ITEM SET .* = CASE WHEN SYSTEM_ID = 40 "),
            [&] { filedInside = file(); });
      });
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(250));
  EXPECT_FALSE(filedInside);
  EXPECT_TRUE(other.Run.FilingDeferred);
  EXPECT_EQ(Chain(kMainLib, 30), QStringList{"Alpha"});
  // On its next pass it files the document.
  EXPECT_TRUE(file());
  EXPECT_EQ(Chain(kMainLib, 30), (QStringList{"Alpha", "Zulu"}));
  EXPECT_EQ(Count(kMainLib, QStringLiteral("TREL_FOLDER_LOCK"), QStringLiteral("1 = 1")), "0");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// A run killed while it removes the workspace items that came to repeat a link, and run again: the
// second run has nothing to repoint, and still leaves the workspace one item for the folder.
TEST_F(DuplicateMerge, ARunKilledWhileRemovingRepeatedItemsLeavesThemToTheNext) {
  const QString f = QStringLiteral("F");
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  for (int folder : {120, 250, 251})
    AddFolder(kMainLib, folder, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
  FileChained(10, {{1, 120, "Smith", f}, {2, 250, "Smith", f}, {3, 251, "Smith", f}});
  // The workspace (node 1) of control record 900, with an item for each folder.
  Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, TYPE, ENTITYSCOPE, ENTITYID, NAME, "
                                "DATA) VALUES (1, 'PROPERTY', 'REGISTRY', 900, 'WS-Clients', 'Clients')"));
  AddWorkspaceItem(5000, QStringLiteral("FOLDER"), QStringLiteral("120"), QStringLiteral("Smith"));
  AddWorkspaceItem(5001, QStringLiteral("FOLDER"), QStringLiteral("251"), QStringLiteral("Smith"));
  AddWorkspaceItem(5002, QStringLiteral("FOLDER"), QStringLiteral("250"), QStringLiteral("Smith"));
  services = FolderMergeServices();
  const auto linking = [this] {
    return Count(kMainLib, QStringLiteral("REGISTRY"), QStringLiteral("NAME = 'LINKID' AND DATA LIKE '120'"));
  };
  ui.onPump = [&] {
    if (ui.status.startsWith(QLatin1String("Checking for duplicate workspace item(s)")))
      Hooks().FailStatement(QStringLiteral("."), 10054, QStringLiteral("Communication link failure"),
                            1 << 30);
  };
  // The profile names question of the folder repair, then the merge's own two (merge, and sort what
  // it merged into, as the check wants every chain in name order) and its closing box.
  for (BoxAnswer a : {BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(a);
  RemoveDupFolders(state, services);
  Hooks().ClearStatementFaults();
  ui.onPump = nullptr;
  ASSERT_FALSE(Exists(250) || Exists(251));
  ASSERT_EQ(linking(), "3");

  for (BoxAnswer a : {BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);
  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_EQ(linking(), "1");
  EXPECT_EQ(DanglingItems(kMainLib), QStringList());
}

class WorkspaceProfileMerge : public DuplicateMerge {
 protected:
  WorkspaceProfileMerge() { workspaceProfiles = true; }
};

TEST_F(WorkspaceProfileMerge, WorkspaceLinksOfTheRemovedFolderNowLinkTheSurvivor) {
  LaySiblings();
  Exec(kMainLib,
       QStringLiteral(
           "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, ITEM_TYPE) VALUES (600, 600, "
           "'My Matters', 'W')"));
  AddLink(kMainLib, 61, 600, 250, QStringLiteral("Smith"), 0, QStringLiteral("Y"), 0, 0, QStringLiteral("W"));
  for (BoxAnswer a : {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}) dialogs.Expect(a);

  EXPECT_TRUE(RemoveDupFolders(state, services));

  EXPECT_FALSE(Exists(250));
  EXPECT_EQ(Items(600), QStringList{"120"});
  EXPECT_TRUE(dupWorkspaceRuns.isEmpty());
}

}  // namespace
}  // namespace amb::test
