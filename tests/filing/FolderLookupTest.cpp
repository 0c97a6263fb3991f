// Finding a template level's folder under its parent: which folder wins, what is renamed or adopted,
// and when the document is abandoned, on both engines.
#include "FolderFixture.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "filing/FolderLookup.h"
#include "platform/dmsim/LibraryCheck.h"

namespace amb::test {
namespace {

// A folder laid down before the lookup: numbered 100, 101, ... in table order. Parent -1 is a
// top-level folder; otherwise the index of its parent folder, or -2 for a link from a workspace.
struct FolderSpec {
  // The folder's name as laid down: its profile's DOCNAME, and the display name of its link or
  // root object when it has one.
  const char* Name;
  // The FOLDER row's PATH. The cases expect an empty path to stay empty when the folder is not
  // adopted, and a folder adopted at top level to end with "AMBRELLIS Rule One".
  const char* Path = "";
  int Parent = -1;
  // A public folder also gets a ROOT_OBJECT row whose display name is made from its name by
  // DisplayNameOf, in the column units of the state.
  bool Public = false;
};

// One call of CheckForFolder, together with the name and path of every laid folder after that
// call.
struct LookupCase {
  const char* Title;
  std::vector<FolderSpec> Folders;
  const char* Name;
  // The parse rule text passed with the name, such as "3", "-4", "3\\-4" or " - ". An empty text
  // means no rule, and the cases show that "0" means no rule as well.
  const char* Parse;
  int Parent;  // index of the parent folder, -1 top level, 99 a folder that does not exist
  // Sets RuleCreatePublicFolders of rule level 1 to "1" or "0" before the lookup.
  bool PublicRule;
  int Expected;  // index of the folder found; kNone or kAbandon
  // NamesAfter and PathsAfter are indexed like Folders, with no bounds check, so each must have at
  // least as many entries as Folders.
  std::vector<const char*> NamesAfter;
  std::vector<const char*> PathsAfter;
};

// Both markers lie below every index and below -2, so they can never be read as a folder. The test
// turns kNone into 0 and kAbandon into -1.
constexpr int kNone = -100;
constexpr int kAbandon = -101;
// The number given to the first folder of a case; later folders count up from it in table order.
constexpr int kFirstNumber = 100;

// Each case runs on tables emptied beforehand. For example, in "last characters" the names YY-2024
// and XX-2024 share their last four characters under "-4", so the folder is found and renamed. In
// "parse count keeps a name differing in case", abcdef is found under "3" but keeps its name.
const LookupCase kCases[] = {
    {"whole name, adopted", {{"HARBOUR"}}, "HARBOUR", "", -1, false, 0, {"HARBOUR"}, {"AMBRELLIS Rule One"}},
    {"a longer name is not the folder",
     {{"HARBOURSIDE"}, {"HARBOUR"}},
     "HARBOUR",
     "",
     -1,
     false,
     1,
     {"HARBOURSIDE", "HARBOUR"},
     {"", "AMBRELLIS Rule One"}},
    {"only a longer name: none, nothing adopted",
     {{"HARBOURSIDE"}},
     "HARBOUR",
     "",
     -1,
     false,
     kNone,
     {"HARBOURSIDE"},
     {""}},
    {"the system's folder wins over a lower number",
     {{"ACME"}, {"ACME", "AMBRELLIS Old"}},
     "acme",
     "",
     -1,
     false,
     1,
     {"ACME", "ACME"},
     {"", "AMBRELLIS Old"}},
    {"another case, letters beyond ASCII among them",
     {{"Müller Straße"}},
     "MÜLLER straße",
     "",
     -1,
     false,
     0,
     {"Müller Straße"},
     {"AMBRELLIS Rule One"}},
    {"a sub-folder's link named with letters the engines upper-case one by one",
     {{"ACME", "AMBRELLIS"}, {"Straße", "AMBRELLIS", 0}},
     "STRAßE",
     "",
     0,
     false,
     1,
     {"ACME", "Straße"},
     {"AMBRELLIS", "AMBRELLIS"}},
    {"double blanks reduced",
     {{"NORTH & SOUTH"}},
     "NORTH  &   SOUTH",
     "",
     -1,
     false,
     0,
     {"NORTH & SOUTH"},
     {"AMBRELLIS Rule One"}},
    {"parse count renames",
     {{"ABCxyz", "AMBRELLIS"}},
     "ABCDEF",
     "3\\-4",
     -1,
     false,
     0,
     {"ABCDEF"},
     {"AMBRELLIS"}},
    {"parse count keeps a name differing in case",
     {{"abcdef", "AMBRELLIS"}},
     "ABCDEF",
     "3",
     -1,
     false,
     0,
     {"abcdef"},
     {"AMBRELLIS"}},
    {"last characters",
     {{"YY-2024", "AMBRELLIS"}},
     "XX-2024",
     "-4",
     -1,
     false,
     0,
     {"XX-2024"},
     {"AMBRELLIS"}},
    {"parse character never renames",
     {{"123 - OLD", "AMBRELLIS"}},
     "123 - HARBOUR",
     " - ",
     -1,
     false,
     0,
     {"123 - OLD"},
     {"AMBRELLIS"}},
    {"parse character absent: the whole name",
     {{"HARBOURSIDE"}, {"HARBOUR", "AMBRELLIS"}},
     "HARBOUR",
     "-",
     -1,
     false,
     1,
     {"HARBOURSIDE", "HARBOUR"},
     {"", "AMBRELLIS"}},
    {"'0' is no parse rule",
     {{"HARBOURSIDE", "AMBRELLIS"}},
     "HARBOUR",
     "0",
     -1,
     false,
     kNone,
     {"HARBOURSIDE"},
     {"AMBRELLIS"}},
    {"a percent sign is no wildcard", {{"500 CLUB"}}, "50%", "", -1, false, kNone, {"500 CLUB"}, {""}},
    {"an underscore in a parsed prefix is no wildcard",
     {{"AXB1", "AMBRELLIS"}, {"A_B1", "AMBRELLIS"}},
     "A_BXYZ",
     "3",
     -1,
     false,
     1,
     {"AXB1", "A_BXYZ"},
     {"AMBRELLIS", "AMBRELLIS"}},
    {"a bracket in a parsed prefix matches itself",
     {{"[X] two", "AMBRELLIS"}},
     "[X] one",
     "3",
     -1,
     false,
     0,
     {"[X] one"},
     {"AMBRELLIS"}},
    {"public rule: only root folders",
     {{"CLIENTS", "AMBRELLIS"}, {"CLIENTS", "", -1, true}},
     "CLIENTS",
     "",
     -1,
     true,
     1,
     {"CLIENTS", "CLIENTS"},
     {"AMBRELLIS", "AMBRELLIS Rule One"}},
    {"a folder filed in a folder is no top-level folder",
     {{"ACME", "AMBRELLIS"}, {"CLIENTS", "AMBRELLIS", 0}, {"CLIENTS"}},
     "CLIENTS",
     "",
     -1,
     false,
     2,
     {"ACME", "CLIENTS", "CLIENTS"},
     {"AMBRELLIS", "AMBRELLIS", "AMBRELLIS Rule One"}},
    {"a link from a workspace does not count",
     {{"CLIENTS", "AMBRELLIS", -2}},
     "CLIENTS",
     "",
     -1,
     false,
     0,
     {"CLIENTS"},
     {"AMBRELLIS"}},
    {"sub-folder found, never adopted",
     {{"ACME", "AMBRELLIS"}, {"CONTRACTS", "", 0}},
     "CONTRACTS",
     "",
     0,
     false,
     1,
     {"ACME", "CONTRACTS"},
     {"AMBRELLIS", ""}},
    {"sub-folder of another parent is not found",
     {{"ACME", "AMBRELLIS"}, {"BIRCH", "AMBRELLIS"}, {"CONTRACTS", "", 1}},
     "CONTRACTS",
     "",
     0,
     false,
     kNone,
     {"ACME", "BIRCH", "CONTRACTS"},
     {"AMBRELLIS", "AMBRELLIS", ""}},
    {"sub-folder renamed by a parse count",
     {{"ACME", "AMBRELLIS"}, {"2023 old", "", 0}},
     "2023 NEW",
     "4",
     0,
     false,
     1,
     {"ACME", "2023 NEW"},
     {"AMBRELLIS", ""}},
    {"missing parent abandons the document",
     {{"CONTRACTS"}},
     "CONTRACTS",
     "",
     99,
     false,
     kAbandon,
     {"CONTRACTS"},
     {""}},
};

// Each TEST_P in this suite runs once for each engine given at instantiation.
class FolderLookup : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // The libraries are started on the engine under test before each test, so every test begins on
  // fresh libraries.
  void SetUp() override { StartLibraries(GetParam()); }

  // Lays down the folders of a case in order. It links a folder only when its Parent is -2 or an
  // index, and adds a root object only for public folders.
  void LayDown(const LookupCase& c) {
    // Link ids count up from 5000, so each link laid in a case has its own SYSTEM_ID.
    int linkId = 5000;
    for (size_t i = 0; i < c.Folders.size(); ++i) {
      const FolderSpec& f = c.Folders[i];
      const int number = kFirstNumber + static_cast<int>(i);
      AddFolder(kMainLib, number, QString::fromUtf8(f.Name), QString::fromUtf8(f.Path));
      // The platform's save names the root object as the folder.
      if (f.Public)
        Exec(kMainLib,
             QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, "
                            "LIBRARY) VALUES (%1, %1, '%2', 'F', 0)")
                 .arg(QString::number(number),
                      DoubleApostrophes(DisplayNameOf(QString::fromUtf8(f.Name), ColumnUnitsOf(state)))));
      // A workspace profile with item type 'W' is made the link's parent, so the folder has a link
      // without having a folder as its parent.
      if (f.Parent == -2) {
        Exec(kMainLib,
             QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                            "ITEM_TYPE) VALUES (900, 900, 'My workspace', 1, 'W')"));
        AddLink(kMainLib, linkId++, 900, number, QString::fromUtf8(f.Name), 0, QStringLiteral("Y"), 0, 0,
                QStringLiteral("F"));
      } else if (f.Parent >= 0) {
        // The parent's number is kFirstNumber plus its index. The link is first in its chain
        // (ISFIRST "Y", next 0) and shows the folder's own name.
        AddLink(kMainLib, linkId++, kFirstNumber + f.Parent, number, QString::fromUtf8(f.Name), 0,
                QStringLiteral("Y"), 0, 0, QStringLiteral("F"));
      }
    }
  }
};

// All cases run in turn against the same libraries. SCOPED_TRACE tags each failure with the case's
// title.
TEST_P(FolderLookup, ChoosesTheLevelsFolder) {
  for (const LookupCase& c : kCases) {
    SCOPED_TRACE(c.Title);
    // All four tables are emptied, so no folder, link or root object from an earlier case can be
    // found.
    for (const char* table : {"FOLDER_ITEM", "ROOT_OBJECT", "FOLDER", "PROFILE"})
      Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.%1").arg(QLatin1String(table)));
    LayDown(c);
    // Index 1 here matches the 1 passed to CheckForFolder after the parent.
    state.Rules.RulesArray[1][RuleCreatePublicFolders] =
        c.PublicRule ? QStringLiteral("1") : QStringLiteral("0");
    // Any negative index becomes 0, the top level. Index 99 becomes 199, a number no laid folder
    // has, and that is the case that abandons the document.
    const int parent = c.Parent < 0 ? 0 : kFirstNumber + c.Parent;
    // For example, kNone becomes 0, kAbandon becomes -1 and index 1 becomes 101.
    const int expected = c.Expected == kNone ? 0 : c.Expected == kAbandon ? -1 : kFirstNumber + c.Expected;

    EXPECT_EQ(CheckForFolder(state, QString::fromUtf8(c.Name), QString::fromUtf8(c.Parse), parent, 1,
                             kMainLib, kMainLib),
              expected);

    // Every laid folder is checked, not only the one found, so a rename or adoption of the wrong
    // folder fails the case.
    for (size_t i = 0; i < c.Folders.size(); ++i) {
      const int number = kFirstNumber + static_cast<int>(i);
      EXPECT_EQ(
          Scalar(kMainLib,
                 QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(number)),
          QString::fromUtf8(c.NamesAfter[i]))
          << "folder " << i;
      EXPECT_EQ(Scalar(kMainLib,
                       QStringLiteral("SELECT PATH FROM DOCSADM.FOLDER WHERE DOCNUMBER = %1").arg(number)),
                QString::fromUtf8(c.PathsAfter[i]))
          << "folder " << i;
      // Only folders linked under another folder are checked here. Top-level folders and folders
      // linked from a workspace (-2) are skipped.
      if (c.Folders[i].Parent >= 0) {
        EXPECT_EQ(Scalar(kMainLib,
                         QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1")
                             .arg(number)),
                  QString::fromUtf8(c.NamesAfter[i]));
      }
    }
    // After each case the connection must be back on the main library.
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

// A public rule's top-level folder is found through its root object's name, which keeps the first
// 128 characters of the folder's name: in any case, told apart from a folder whose name only begins
// alike by its profile's name, also where the cut ends on a blank; a folder a parse count renamed is
// found by its new name afterwards.
TEST_P(FolderLookup, APublicFolderIsFoundByItsRootObjectsName) {
  // "Harbour " plus 119 characters makes 127. With " one" or " two" after it, both names share
  // their first 128 characters (head and a blank), so only the profile name tells them apart.
  const QString head = QStringLiteral("Harbour ") + QString(119, u'x');
  // Here the 128th character is the blank before "tail", so the 128-character cut ends on a blank.
  const QString blankCut = QStringLiteral("Harbour ") + QString(119, u'y') + QStringLiteral(" tail");
  const struct {
    const char* Title;
    QStringList Folders;  // public top-level folders 100, 101, ...
    QString Name;
    QString Parse;
    int Expected;  // 0: none
  } cases[] = {
      {"another case", {QStringLiteral("Harbour Lane")}, QStringLiteral("HARBOUR lane"), {}, 100},
      {"a name as made", {QStringLiteral("Müller Straße")}, QStringLiteral("Müller Straße"), {}, 100},
      {"long names alike in their first 128 characters",
       {head + QStringLiteral(" one"), head + QStringLiteral(" two")},
       head + QStringLiteral(" two"),
       {},
       101},
      {"a long name whose cut ends on a blank", {blankCut}, blankCut, {}, 100},
      {"only the beginning alike", {head + QStringLiteral(" one")}, head + QStringLiteral(" three"), {}, 0},
      {"renamed by a parse count",
       {QStringLiteral("2023 old")},
       QStringLiteral("2023 new"),
       QStringLiteral("4"),
       100},
  };
  // The public rule is set once and holds for every case below.
  state.Rules.RulesArray[1][RuleCreatePublicFolders] = QStringLiteral("1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // FOLDER_ITEM is not emptied because these folders are never linked.
    for (const char* table : {"ROOT_OBJECT", "FOLDER", "PROFILE"})
      Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.%1").arg(QLatin1String(table)));
    for (int i = 0; i < c.Folders.size(); ++i) {
      AddFolder(kMainLib, 100 + i, c.Folders[i], QStringLiteral("AMBRELLIS"));
      // The root object is given the same display name a public folder receives when saved.
      Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, "
                                    "NODE_TYPE, LIBRARY) VALUES (%1, %1, '%2', 'F', 0)")
                         .arg(QString::number(100 + i),
                              DoubleApostrophes(DisplayNameOf(c.Folders[i], ColumnUnitsOf(state)))));
    }
    EXPECT_EQ(CheckForFolder(state, c.Name, c.Parse, 0, 1, kMainLib, kMainLib), c.Expected);
    // Only the case with a parse count runs the second lookup and the root-object check.
    if (c.Parse.isEmpty()) continue;
    // Without a parse rule, the folder can be found only if its root object now bears the new full
    // name.
    EXPECT_EQ(CheckForFolder(state, c.Name, QString(), 0, 1, kMainLib, kMainLib), c.Expected);
    EXPECT_EQ(
        Scalar(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.ROOT_OBJECT WHERE DOCNUMBER = 100")),
        c.Name);
  }
}

// An adopted folder's path takes the rule's name as written, whatever signs it holds: a "%1" in
// the name is no place for the folder's number.
TEST_P(FolderLookup, AnAdoptedFolderKeepsTheRulesNameAsWritten) {
  // A top-level folder with an empty path, which is the kind the lookup adopts.
  AddFolder(kMainLib, 100, QStringLiteral("HARBOUR"), QString());
  // The rule name holds a "%1" and apostrophes. It must reach the path unchanged.
  state.Rules.RulesArray[1][RuleName] = QStringLiteral("Top %1 'clients'");

  EXPECT_EQ(CheckForFolder(state, QStringLiteral("HARBOUR"), QString(), 0, 1, kMainLib, kMainLib), 100);
  // The path is "AMBRELLIS " followed by the rule name exactly, with "%1" left as it stands and
  // the apostrophes single.
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT PATH FROM DOCSADM.FOLDER WHERE DOCNUMBER = 100")),
            QStringLiteral("AMBRELLIS Top %1 'clients'"));
  // CheckLibrary returns a list of problems, so an empty joined string means it found none.
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib).join(u'\n').toStdString(), "");
}

// A sub-folder link that names no item (a link the platform left broken) tells nothing of the
// top-level folders: they are still found.
TEST_P(FolderLookup, ALinkWithoutItsItemHidesNoTopLevelFolder) {
  AddFolder(kMainLib, 100, QStringLiteral("ACME"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 101, QStringLiteral("BIRCH"), QStringLiteral("AMBRELLIS"));
  // The link names a parent (101) but no item. The lookup for top-level ACME must still return
  // 100.
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, LIBRARY, "
                      "DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) VALUES (5000, 101, 0, 0, 'Lost', "
                      "'F', 0, 'Y')"));
  EXPECT_EQ(CheckForFolder(state, QStringLiteral("ACME"), QString(), 0, 1, kMainLib, kMainLib), 100);
}

// An empty name returns 0 at once, even with a parse rule given.
TEST_P(FolderLookup, EmptyNameSendsNothing) {
  // The statement mark and the cleared log let the test prove that nothing was sent and nothing
  // was logged.
  const size_t mark = StatementMark();
  ClearLog();
  EXPECT_EQ(CheckForFolder(state, QString(), QStringLiteral("3"), 0, 1, kMainLib, kMainLib), 0);
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(LogLines().isEmpty());
}

// The folder search statement is made to fail with each error in turn. Error 9 yields 0 (no
// folder) and 1205 yields -1 (abandon).
TEST_P(FolderLookup, SearchErrorsAbandonButErrorNineDoesNot) {
  AddFolder(kMainLib, 100, QStringLiteral("ACME"), QStringLiteral("AMBRELLIS"));
  const struct {
    int Error;
    int Expected;
  } cases[] = {{9, 0}, {1205, -1}};
  for (const auto& c : cases) {
    Hooks().FailStatement(QStringLiteral("^SELECT F\\.DOCNUMBER"), c.Error, QStringLiteral("[DB] failed"));
    EXPECT_EQ(CheckForFolder(state, QStringLiteral("ACME"), QString(), 0, 1, kMainLib, kMainLib), c.Expected)
        << c.Error;
  }
  // The check runs once after both calls, so the message must have been logged on at least one of
  // them.
  EXPECT_TRUE(
      Logged(QStringLiteral("Error: Unable to process the SQL statement to locate the folder 'ACME' in "
                            "library MAINLIB")));
}

TEST_P(FolderLookup, ARenamedSubFolderTakesItsPlaceInTheParentsOrder) {
  AddFolder(kMainLib, 1000, QStringLiteral("ACME"), QStringLiteral("AMBRELLIS"));
  AddFolder(kMainLib, 1001, QStringLiteral("2023 old"));
  AddFolder(kMainLib, 1002, QStringLiteral("2023 Now"));
  // Link 5001 starts the parent's chain and points to 5002, which holds "2023 old" and ends the
  // chain.
  AddLink(kMainLib, 5001, 1000, 1002, QStringLiteral("2023 Now"), 5002, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  AddLink(kMainLib, 5002, 1000, 1001, QStringLiteral("2023 old"), 0, QStringLiteral("N"), 0, 0,
          QStringLiteral("F"));
  // "2023 old" matches "2023 NEW" in its first four characters, so folder 1001 is found and
  // renamed.
  EXPECT_EQ(
      CheckForFolder(state, QStringLiteral("2023 NEW"), QStringLiteral("4"), 1000, 1, kMainLib, kMainLib),
      1001);
  // After the rename the chain lists the renamed link first, ahead of "2023 Now", which had come
  // before it.
  EXPECT_EQ(Chain(kMainLib, 1000), (QStringList{"2023 NEW", "2023 Now"}));
}

TEST_P(FolderLookup, RenamesASubFolderOfAnotherLibraryAndItsMirrorRow) {
  AddFolder(kMainLib, 100, QStringLiteral("ACME"), QStringLiteral("AMBRELLIS"));
  AddFolder(kDocLib, 300, QStringLiteral("2023 old"));
  // The sub-folder lives in the document library. Its link in the main library and the mirror link
  // in the document library each name the other library through RemoteId.
  AddLink(kMainLib, 5000, 100, 300, QStringLiteral("2023 old"), 0, QStringLiteral("Y"), 0,
          RemoteId(kMainLib, kDocLib), QStringLiteral("F"));
  AddLink(kDocLib, 6000, 100, 300, QStringLiteral("2023 old"), 0, QStringLiteral("Y"),
          RemoteId(kDocLib, kMainLib), 0, QStringLiteral("F"));

  // The document library is passed first and the main library second. The folder is found by its
  // four-character prefix.
  EXPECT_EQ(CheckForFolder(state, QStringLiteral("2023 NEW"), QStringLiteral("4"), 100, 1, kDocLib, kMainLib),
            300);

  // The rename reaches the profile in the document library and both link rows, main and mirror.
  EXPECT_EQ(Scalar(kDocLib, QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 300")),
            QStringLiteral("2023 NEW"));
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 5000")),
      QStringLiteral("2023 NEW"));
  EXPECT_EQ(
      Scalar(kDocLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 6000")),
      QStringLiteral("2023 NEW"));
  // The connection returns to the main library even after work in the other library.
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

// A folder that a parse count matched takes the level's name once: a later lookup that finds it
// named so writes nothing, also where its link keeps only the first 128 characters of the name (the
// 128th a blank in one case) or its profile only the first 240.
TEST_P(FolderLookup, AFolderMatchedByAParseCountIsRenamedOnlyWhileItsNameDiffers) {
  // "2023 " plus 130 characters plus " tail" makes 140 characters, longer than the link keeps.
  const QString sub = QStringLiteral("2023 ") + QString(130, u'x') + QStringLiteral(" tail");
  // 5 plus 122 makes 127, so the 128th character is the blank before "tail".
  const QString blankCut = QStringLiteral("2023 ") + QString(122, u'x') + QStringLiteral(" tail");
  const struct {
    const char* Title;
    QString Name;
    int Parent;          // 0 for a top-level folder
    QString StoredLink;  // the link's name as laid, the profile's being "2023 old"
  } cases[] = {
      {"top level, named longer than a profile", QStringLiteral("2023 ") + QString(250, u'y'), 0, {}},
      {"sub-folder, named longer than its link", sub, 1000, QStringLiteral("2023 old")},
      {"sub-folder, its link's name cut after a blank", blankCut, 1000, QStringLiteral("2023 old")},
      // The link shows the name already; the profile holds another name after those characters.
      {"sub-folder, only its profile named otherwise", sub, 1000, DisplayNameOf(sub, ColumnUnitsOf(state))},
  };
  // Each case then relays folder 1001 as "2023 old" without its links, so the first lookup always
  // finds a differing name.
  AddFolder(kMainLib, 1000, QStringLiteral("ACME"), QStringLiteral("AMBRELLIS"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1001"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER WHERE DOCNUMBER = 1001"));
    AddFolder(kMainLib, 1001, QStringLiteral("2023 old"), QStringLiteral("AMBRELLIS"));
    // A top-level case gets no link, and only its profile can be renamed.
    if (c.Parent != 0)
      AddLink(kMainLib, 5001, c.Parent, 1001, c.StoredLink, 0, QStringLiteral("Y"), 0, 0,
              QStringLiteral("F"));
    // The same lookup runs twice. The first may rename, and the second finds the name already
    // stored and must write nothing.
    for (const bool again : {false, true}) {
      const size_t mark = StatementMark();
      EXPECT_EQ(CheckForFolder(state, c.Name, QStringLiteral("4"), c.Parent, 1, kMainLib, kMainLib), 1001);
      // Statements are counted as sent, with the [OWNER] placeholder still in place.
      const int renames = CountSent(mark, QStringLiteral("UPDATE [OWNER].PROFILE SET DOCNAME")) +
                          CountSent(mark, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME"));
      // The first lookup expects one rename for a top-level folder and two for a sub-folder; the
      // second lookup expects none.
      EXPECT_EQ(renames, again ? 0 : c.Parent == 0 ? 1 : 2) << (again ? "second lookup" : "first lookup");
    }
    // The profile holds the name as CleanFolderName makes it for the column, not the raw name.
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 1001")),
              CleanFolderName(c.Name, ColumnUnitsOf(state)));
    if (c.Parent != 0) {
      // The link holds the name as DisplayNameOf makes it, which is its form for the link column.
      EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM "
                                                "WHERE SYSTEM_ID = 5001")),
                DisplayNameOf(c.Name, ColumnUnitsOf(state)));
    }
  }
}

TEST_P(FolderLookup, WritesNamesAsTheyAreWhateverTheEngine) {
  // Texts the runner rewrites for an engine stay as they are inside a name.
  const QString name = QStringLiteral("A <> B GETUTCDATE() O'Brien");
  AddFolder(kMainLib, 100, QStringLiteral("A <> old"), QStringLiteral("AMBRELLIS"));
  EXPECT_EQ(CheckForFolder(state, name, QStringLiteral("4"), 0, 1, kMainLib, kMainLib), 100);
  // The stored name matches the input exactly on both engines, including its apostrophe,
  // comparison sign and function text.
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = 100")),
            name);
}

// Each test runs under both engines. The name generator gives each instance a readable suffix,
// "SqlServer" or "Oracle".
INSTANTIATE_TEST_SUITE_P(Engines, FolderLookup, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
