// The library invariants: a small sound library, then one breach at a time.
#include <QDateTime>
#include <QProcess>

#include "SimFixture.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/LibraryDatabase.h"

namespace amb::dmsim::test {
namespace {

// Folder 500, one of the system's, holds documents 501 to 503 in the chain 1 -> 2 -> 3 in name order;
// document 501 has security on with its typist (DMADMIN, 20) as trustee; DMADMIN's workspace
// "Clients" holds folder 500; the queue
// holds document 501 in hand of DMADMIN since an hour and 502 waiting. The library's clock reads
// 15 May 2024 10:00.
class LibraryCheckTest : public SimFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // Each instance gets a fresh single-library session on the parameter engine, filled with the
  // sound library that the class comment describes. Every statement must succeed, or the test
  // stops.
  void SetUp() override {
    StartSession({{QStringLiteral("MAINLIB"), GetParam()}});
    // The clock is fixed so that the queue's lock times have a known age. The 09:00 lock is one
    // hour old, and the 12-hour cases below fall either side of 22:00 the day before.
    sim->Hooks().Clock = [] { return QDateTime(QDate(2024, 5, 15), QTime(10, 0)); };
    // Kept for the tests, which apply their breaches straight to this library.
    db = sim->Session()->Database(QStringLiteral("MAINLIB"));
    // The queue table is created here by the test itself, with text columns for the lock owner and
    // the lock time.
    for (const char* sql :
         {"INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS, ITEM_TYPE) "
          "VALUES (9500, 500, 'Acme', 20, 0, 'F'), (9501, 501, 'One', 20, 1, 'D'), (9502, 502, 'Two', 20, "
          "0, 'D'), (9503, 503, 'Three', 20, 0, 'D')",
          "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9600, 500, 'AMBRELLIS CLIENTS')",
          "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
          "\"NEXT\", ISFIRST, DISPLAYNAME) VALUES (1, 500, 0, 501, 0, 2, 'Y', 'Doc 1'), (2, 500, 0, 502, 0, "
          "3, 'N', 'Doc 2'), (3, 500, 0, 503, 0, 0, 'N', 'doc 3')",
          "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (20, 191, 9501)",
          "INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, ENTITYID, NAME, DATA, DATATYPE) VALUES (700, 20, "
          "'WORKSPACES', '20 ', 'SubTree'), (701, 700, 'WS-Clients', 'Clients', 'SubTree'), (702, 701, "
          "'WMAcme', 'Acme', 'String'), (703, 702, 'LINKID', '500', 'String'), (704, 702, 'LIBRARY', "
          "'MAINLIB', 'String'), (705, 702, 'TYPE', 'FOLDER', 'String'), (706, 702, 'ORDERNUMBER', '1', "
          "'String'), (707, 702, 'NAME', 'Acme', 'String'), (708, 702, 'DESCRIPTION', 'Acme-MAINLIB', "
          "'String'), (709, 702, 'LINKNAME', 'Acme', 'String'), (710, 701, 'NAME', 'Clients', 'String'), "
          "(711, 701, 'DESCRIPTION', 'Clients-MAINLIB', 'String'), (712, 701, 'DATE', '2024-05-15', "
          "'String')",
          "CREATE TABLE DOCSADM.NEEDS_FOLDERING (SID INT, TABLE_NAME TEXT, STATUS INT, LOCKED_BY TEXT, "
          "LOCK_TIME TEXT)",
          "INSERT INTO DOCSADM.NEEDS_FOLDERING VALUES (501, 'PROFILE', 9, 'DMADMIN', '2024-05-15 09:00:00'), "
          "(502, 'PROFILE', 0, NULL, NULL)"})
      ASSERT_TRUE(db->Run(QString::fromLatin1(sql)).Ok) << sql;
  }

  // Runs the whole check for MAINLIB and returns one text per breach found, empty for a sound
  // library.
  QStringList Check() { return CheckLibrary(*sim->Session(), QStringLiteral("MAINLIB")); }

  std::shared_ptr<LibraryDatabase> db;
};

// Applies each breach on its own to the sound library and expects exactly its one line, or none.
TEST_P(LibraryCheckTest, EachBreachIsNamed) {
  struct Case {
    const char* Breach;    // statements, each ending with "; "
    const char* Expected;  // the one breach listed; none for a library still sound
  };
  // Each Breach is split on "; " into statements. A null Expected means the change must leave the
  // library sound. For example, pointing item 1's NEXT at 3 skips item 2, so the chain 1 -> 3
  // reaches 2 of 3 items. Marking item 2 first as well gives 2 first items among 3. A lock time of
  // 21:59 the day before is 12 hours 1 minute old at 10:00 and is named, while 22:01 is 11 hours
  // 59 minutes old and is not.
  const Case cases[] = {
      {"UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = 2",
       "folder 500: 2 first items among 3"},
      {"UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N'", "folder 500: 0 first items among 3"},
      {"UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 1 WHERE SYSTEM_ID = 3",
       "folder 500: its chain comes back to item 1"},
      {"UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 99 WHERE SYSTEM_ID = 2",
       "folder 500: its chain leaves the folder at item 99"},
      {"UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 3 WHERE SYSTEM_ID = 1",
       "folder 500: its chain reaches 2 of its 3 items"},
      {"UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = NULL WHERE SYSTEM_ID = 2",
       "folder 500: its chain reaches 2 of its 3 items"},
      {"DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 503", "link 3 points at missing item 503"},
      {"UPDATE DOCSADM.REGISTRY SET DATA = '999' WHERE SYSTEM_ID = 703",
       "workspace item 702 points at missing folder 999"},
      {"DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 704", "workspace item 702 has no link to its folder"},
      {"DELETE FROM DOCSADM.SECURITY",
       "item 501 has security on without a trustee row for its owner DMADMIN"},
      {"UPDATE DOCSADM.NEEDS_FOLDERING SET LOCKED_BY = NULL WHERE SID = 501",
       "queue row 501 (PROFILE) is held (status 9) by nobody"},
      {"UPDATE DOCSADM.NEEDS_FOLDERING SET LOCKED_BY = ' ', STATUS = -1 WHERE SID = 501",
       "queue row 501 (PROFILE) is held (status -1) by nobody"},
      {"UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 4 WHERE SYSTEM_ID = 3; INSERT INTO DOCSADM.FOLDER_ITEM "
       "(SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, \"NEXT\", ISFIRST) VALUES (4, 500, NULL, "
       "502, "
       "0, 0, 'N')",
       "item 502 is linked 2 times into folder 500"},
      {"INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS, ITEM_TYPE) "
       "VALUES (9504, 504, 'Half', 20, 0, 'F')",
       "folder profile 504 has no FOLDER row"},
      {"INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9604, 504, 'AMBRELLIS GONE')",
       "FOLDER row of 504 has no profile"},
      {"INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9604, 504, "
       "'AMBRELLIS ~REMOVAL UNDER WAY~ 9504')",
       "FOLDER row of 504 has no profile: its removal is under way"},
      {"DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 706", "workspace item 702 has no ORDERNUMBER row"},
      {"DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID IN (707, 709)",
       "workspace item 702 has no NAME, LINKNAME row"},
      {"UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = 500",
       "folder 500 has security on and no trustee rows (open to everyone)"},
      {"INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (20, 191, 9599)",
       "trustee rows of profile 9599, which no longer exists"},
      // A quick search has trustee rows of its own.
      {"INSERT INTO DOCSADM.QUICKSEARCH (SYSTEM_ID, DESCRIPTION) VALUES (9599, 'Acme'); INSERT "
       "INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (20, 45, 9599)",
       nullptr},
      // A document may have security on with its trustees alone.
      {"UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = 502; INSERT INTO DOCSADM.SECURITY "
       "(PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (20, 255, 9502)",
       nullptr},
      {"INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) VALUES (503, 20, 45, "
       "'2024-05-14')",
       "document 503 is filed and no longer queued with an add record of DMADMIN left"},
      // Still queued: the next attempt finishes it. Another user's add, or another activity: not ours.
      {"INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) VALUES (502, 20, 46, "
       "'2024-05-14'), (503, 21, 47, '2024-05-14'), (503, 20, 2, '2024-05-14')",
       nullptr},
      {"UPDATE DOCSADM.NEEDS_FOLDERING SET LOCK_TIME = '2024-05-14 21:59:00' WHERE SID = 501",
       "queue row 501 (PROFILE) is held (status 9) since 2024-05-14 21:59:00, longer than 12 hours"},
      {"UPDATE DOCSADM.NEEDS_FOLDERING SET LOCK_TIME = '2024-05-14 22:01:00' WHERE SID = 501", nullptr},
      {"INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, \"NEXT\", "
       "ISFIRST) VALUES (4, 502, 0, 503, 0, 0, 'N')",
       "items are linked into document 502, which is not a folder"},
      {"DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 711", "workspace 701 has no DESCRIPTION row"},
      {"DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID IN (710, 712)", "workspace 701 has no NAME, DATE row"},
      // A folder whose creation stopped after its save: no security, no trustee, its add record left.
      {"INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) VALUES (500, 20, 45, "
       "'2024-05-14')",
       "folder 500 was left half-made: no security, no trustee rows and the add record of its creation by "
       "DMADMIN (open to everyone)"},
      // Its security in place, or the record of another user or of an item added into it: finished.
      {"INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) VALUES (500, 20, 45, "
       "'2024-05-14'); INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (20, 255, "
       "9500)",
       nullptr},
      {"INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) VALUES (500, 21, 45, "
       "'2024-05-14'), (500, 20, 46, '2024-05-14')",
       nullptr},
      {"UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Doc 9' WHERE SYSTEM_ID = 1",
       "folder 500: its chain is out of name order ('Doc 9' before 'Doc 2')"},
      // Not one of the system's folders, or one the filing leaves unsorted for its size or always.
      {"UPDATE DOCSADM.FOLDER SET PATH = 'MINE'; UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Doc 9' "
       "WHERE SYSTEM_ID = 1",
       nullptr},
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, INT_VAL INT); "
       "INSERT INTO DOCSADM.TREL_SETTINGS VALUES ('AMBRELLIS', 'SETTINGS', 'MAXITEMSTOSORT', 2); UPDATE "
       "DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Doc 9' WHERE SYSTEM_ID = 1",
       nullptr},
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, INT_VAL INT); "
       "INSERT INTO DOCSADM.TREL_SETTINGS VALUES ('AMBRELLIS', 'SETTINGS', 'MAXITEMSTOSORT', 1); UPDATE "
       "DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Doc 9' WHERE SYSTEM_ID = 1",
       nullptr},
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, INT_VAL INT); "
       "INSERT INTO DOCSADM.TREL_SETTINGS VALUES ('AMBRELLIS', 'SETTINGS', 'MAXITEMSTOSORT', 3); UPDATE "
       "DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Doc 9' WHERE SYSTEM_ID = 1",
       "folder 500: its chain is out of name order ('Doc 9' before 'Doc 2')"},
      // A folder of a rule whose top folders are public, with no root entry and no link into it.
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, INT_VAL INT); "
       "INSERT INTO DOCSADM.TREL_SETTINGS VALUES ('AMBRELLIS', 'RULE_VALUES', 'Clients', 1)",
       "system folder 500 (Acme) is reached by no link and no root entry"},
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, "
       "INT_VAL INT); INSERT INTO DOCSADM.TREL_SETTINGS VALUES ('AMBRELLIS', 'RULE_VALUES', 'CLIENTS', "
       "1); INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
       "VALUES (9700, 500, 'Acme', 'F', 0)",
       nullptr},
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, INT_VAL INT); "
       "UPDATE DOCSADM.FOLDER SET PATH = 'AMBRELLIS ***DEFAULT RULE***'",
       "system folder 500 (Acme) is reached by no link and no root entry"},
      // The rule keeps its top folders to their makers: a top folder has neither.
      {"CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY TEXT, SECTION_KEY TEXT, SUB_KEY TEXT, INT_VAL INT); "
       "INSERT INTO DOCSADM.TREL_SETTINGS VALUES ('AMBRELLIS', 'RULE_VALUES', 'CLIENTS', 1), ('AMBRELLIS', "
       "'RULE_CREATE_PUBLIC_FOLDERS', 'CLIENTS', 0)",
       nullptr},
  };
  // The untouched library must be sound first, otherwise its own breaches would show up in every
  // case below.
  EXPECT_EQ(Check(), QStringList());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Breach);
    // Each breach lives inside a savepoint that is rolled back afterwards, so the cases never
    // stack on one another.
    ASSERT_TRUE(db->Run(QStringLiteral("SAVEPOINT breach")).Ok);
    // Statements are split on "; ", so a literal inside a Breach must not contain that pair of
    // characters.
    for (const QString& sql : QString::fromLatin1(c.Breach).split(QStringLiteral("; ")))
      ASSERT_TRUE(db->Run(sql).Ok) << sql.toStdString();
    // QStringList compares in order, so the output order of CheckLibrary is part of what these
    // cases fix.
    EXPECT_EQ(Check(), c.Expected ? QStringList{QString::fromLatin1(c.Expected)} : QStringList());
    ASSERT_TRUE(db->Run(QStringLiteral("ROLLBACK TO breach")).Ok);
    // RELEASE closes the savepoint once it is rolled back, so the next SAVEPOINT of the same name
    // does not nest inside it.
    ASSERT_TRUE(db->Run(QStringLiteral("RELEASE breach")).Ok);
  }
  // A folder that lost its profile leaves its FOLDER row, its links and its workspace item dangling.
  ASSERT_TRUE(db->Run(QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 500")).Ok);
  // Runs outside any savepoint, so the deletion stays. The five lines must come in this order: the
  // links by id, then the FOLDER row, then the workspace item.
  EXPECT_EQ(Check(), (QStringList{QStringLiteral("link 1 points at missing folder 500"),
                                  QStringLiteral("link 2 points at missing folder 500"),
                                  QStringLiteral("link 3 points at missing folder 500"),
                                  QStringLiteral("FOLDER row of 500 has no profile"),
                                  QStringLiteral("workspace item 702 points at missing folder 500")}));
}

// Folders 510 "Deal", 520 "Case" and 530 "Lot" beside 500, linked as each case says (a link appended
// to 500 ends its chain, in name order): each knot of folders that hold one another is named once,
// by one loop through its lowest folder; a folder reached twice without a loop is no breach.
TEST_P(LibraryCheckTest, EachLoopOfLinksIsNamedOnce) {
  struct Case {
    const char* Links;  // statements, each ending with "; "
    QStringList Expected;
  };
  // Adds link 20 to item %1 with the name 'zed' and hangs it after item 3, so the chain 1 -> 2 ->
  // 3 -> 20 stays in name order and only the loop can be named.
  const QString append500 = QStringLiteral(
      "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, \"NEXT\", "
      "ISFIRST, DISPLAYNAME) VALUES (20, 500, 0, %1, 0, 0, 'N', 'zed'); UPDATE DOCSADM.FOLDER_ITEM "
      "SET \"NEXT\" = 20 WHERE SYSTEM_ID = 3; ");
  // A folder's first link, leading on to link `next` (0: none), and a link after it.
  const auto first = [](int id, int parent, int item, int next) {
    // The name 'x' and, in then, 'y' keep a two-link chain in name order, so no order breach mixes
    // with the loop lines.
    return QStringLiteral(
               "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
               "\"NEXT\", ISFIRST, DISPLAYNAME) VALUES (%1, %2, 0, %3, 0, %4, 'Y', 'x'); ")
        .arg(QString::number(id), QString::number(parent), QString::number(item), QString::number(next));
  };
  const auto then = [](int id, int parent, int item) {
    return QStringLiteral(
               "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
               "\"NEXT\", ISFIRST, DISPLAYNAME) VALUES (%1, %2, 0, %3, 0, 0, 'N', 'y'); ")
        .arg(QString::number(id), QString::number(parent), QString::number(item));
  };
  // In the second case, 500 holds 510, 510 holds 520 and 520 holds 500, which is one loop named
  // from its lowest folder, 500. In the third case, 500 and 510 hold each other and 510 and 520
  // hold each other. This is one knot, named once by its loop through 500, with 520 added in the
  // parenthesis.
  const std::vector<std::pair<QString, QStringList>> cases = {
      {append500.arg(500), {QStringLiteral("a loop of links: folder 500 holds 500")}},
      {append500.arg(510) + first(21, 510, 520, 0) + first(22, 520, 500, 0),
       {QStringLiteral("a loop of links: folder 500 holds 510, 510 holds 520, 520 holds 500")}},
      // Two loops through 510: the second is named with the knot.
      {append500.arg(510) + first(21, 510, 500, 22) + then(22, 510, 520) + first(23, 520, 510, 0),
       {QStringLiteral("a loop of links: folder 500 holds 510, 510 holds 500 (and folder(s) 520 in loops "
                       "with them)")}},
      // Two knots apart, each named.
      {append500.arg(500) + first(21, 520, 530, 0) + first(22, 530, 520, 0),
       {QStringLiteral("a loop of links: folder 500 holds 500"),
        QStringLiteral("a loop of links: folder 520 holds 530, 530 holds 520")}},
      // A diamond: 530 is reached through 510 and 520, and holds nothing above it.
      {append500.arg(510) + first(21, 510, 520, 22) + then(22, 510, 530) + first(23, 520, 530, 0), {}},
  };
  // The three new folders have the path 'MINE', which the earlier case shows is not one of the
  // system's folders. They are added once, outside the savepoints, so every case starts with them.
  for (const char* sql :
       {"INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS, ITEM_TYPE) "
        "VALUES (9510, 510, 'Deal', 20, 0, 'F'), (9520, 520, 'Case', 20, 0, 'F'), (9530, 530, 'Lot', 20, 0, "
        "'F')",
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9610, 510, 'MINE'), (9620, 520, "
        "'MINE'), (9630, 530, 'MINE')"})
    ASSERT_TRUE(db->Run(QString::fromLatin1(sql)).Ok) << sql;
  // The three new folders hold nothing yet, so the library must still be sound.
  EXPECT_EQ(Check(), QStringList());
  for (const auto& [links, expected] : cases) {
    SCOPED_TRACE(links.toStdString());
    ASSERT_TRUE(db->Run(QStringLiteral("SAVEPOINT loop")).Ok);
    // Every fragment ends with "; ", so the last split part is empty. SkipEmptyParts drops it
    // instead of running an empty statement.
    for (const QString& sql : links.split(QStringLiteral("; "), Qt::SkipEmptyParts))
      ASSERT_TRUE(db->Run(sql).Ok) << sql.toStdString();
    EXPECT_EQ(Check(), expected);
    ASSERT_TRUE(db->Run(QStringLiteral("ROLLBACK TO loop")).Ok);
    ASSERT_TRUE(db->Run(QStringLiteral("RELEASE loop")).Ok);
  }
}

// An item filed from another library of the session is followed there; one of a library the session
// does not hold is left alone.
TEST_P(LibraryCheckTest, LinksIntoOtherLibrariesAreFollowedWhereTheSessionHoldsThem) {
  // Row 41 names a library, ELSEWHERE, that this session does not hold. The session holds only
  // MAINLIB.
  ASSERT_TRUE(db->Run(QStringLiteral("INSERT INTO DOCSADM.REMOTE_LIBRARIES (SYSTEM_ID, LIBRARY_NAME) "
                                     "VALUES (41, 'ELSEWHERE')"))
                  .Ok);
  // Item 3 now refers to document 503 of library 41. The check must leave it alone instead of
  // naming it missing.
  ASSERT_TRUE(db->Run(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET LIBRARY = 41 WHERE SYSTEM_ID = 3")).Ok);
  EXPECT_EQ(Check(), QStringList());
}

// Folder 500 gains the sub-folders 510 and 511 of the names given, each of the paths given, and
// document 503 is filed into both of them.
TEST_P(LibraryCheckTest, SubFoldersOfOneNameUnderOneParentAreNamed) {
  // Each case gives the names and paths of sub-folders 510 and 511 in that order. An empty
  // expected means the setup is no breach.
  const struct {
    const char* names[2];
    const char* paths[2];
    QStringList expected;
  } cases[] = {
      {{"Matter 7", "MATTER 7 "},
       {"AMBRELLIS Clients", "AMBRELLIS Clients"},
       {QStringLiteral("folder 500 holds sub-folders 510, 511 of one name \"MATTER 7\""),
        QStringLiteral("document 503 is filed in 2 of the sub-folders 510, 511 of folder 500")}},
      {{"Matter 7", "Matter 8"}, {"AMBRELLIS Clients", "AMBRELLIS Clients"}, {}},
      // A user's own folder of the name is no folder the system made twice.
      {{"Matter 7", "Matter 7"}, {"AMBRELLIS Clients", "Mine"}, {}},
  };
  for (const auto& c : cases) {
    // The trace names a case by its second folder name.
    SCOPED_TRACE(c.names[1]);
    ASSERT_TRUE(db->Run(QStringLiteral("SAVEPOINT names")).Ok);
    // Two profiles and FOLDER rows are added. Item 3's NEXT is pointed at link 4 so that links 4
    // and 5 extend folder 500's chain. Links 6 and 7 file document 503 as the first item of each
    // sub-folder. In the first case the names differ only in case and a trailing space, yet they
    // are named as one name, "MATTER 7".
    for (const QString& sql :
         {QStringLiteral(
              "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS, "
              "ITEM_TYPE) VALUES (9510, 510, '%1', 20, 0, 'F'), (9511, 511, '%2', 20, 0, 'F')")
              .arg(QLatin1String(c.names[0]), QLatin1String(c.names[1])),
          QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9610, 510, '%1'), "
                         "(9611, 511, '%2')")
              .arg(QLatin1String(c.paths[0]), QLatin1String(c.paths[1])),
          QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 4 WHERE SYSTEM_ID = 3"),
          QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                         "LIBRARY, \"NEXT\", ISFIRST, NODE_TYPE) VALUES (4, 500, 0, 510, 0, 5, 'N', 'F'), "
                         "(5, 500, 0, 511, 0, 0, 'N', 'F'), (6, 510, 0, 503, 0, 0, 'Y', 'D'), "
                         "(7, 511, 0, 503, 0, 0, 'Y', 'D')")})
      ASSERT_TRUE(db->Run(sql).Ok) << sql.toStdString();
    // The order of the two lines is fixed as well: the shared name first, then the document split
    // across the sub-folders.
    EXPECT_EQ(Check(), c.expected);
    // Rolled back and released, as in the breach loop, so each case starts from the fixture's
    // sound library.
    ASSERT_TRUE(db->Run(QStringLiteral("ROLLBACK TO names")).Ok);
    ASSERT_TRUE(db->Run(QStringLiteral("RELEASE names")).Ok);
  }
}

// Folder 500 of MAINLIB links the sub-folders 800 and 801 of FOLDLIB, of one name, and
// document 900 of MAINLIB is filed into both: the sub-folders and the documents they split are named
// from the parent's library, which holds the links.
class RemoteSubFolderCheck : public SimFixture, public ::testing::WithParamInterface<Engine> {};

TEST_P(RemoteSubFolderCheck, SubFoldersOfOneNameInAnotherLibraryAreNamed) {
  // Two libraries on the same engine, so links can point from one into the other.
  StartSession({{QStringLiteral("MAINLIB"), GetParam()}, {QStringLiteral("FOLDLIB"), GetParam()}});
  const auto main = sim->Session()->Database(QStringLiteral("MAINLIB"));
  const auto folders = sim->Session()->Database(QStringLiteral("FOLDLIB"));
  // Reads, in the given library, the SYSTEM_ID of the REMOTE_LIBRARIES row that names the other
  // library. It takes the first row's first value, so such a row must be there.
  const auto id = [](const std::shared_ptr<LibraryDatabase>& db, const char* library) {
    return db
        ->Run(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = '%1'")
                  .arg(QLatin1String(library)))
        .Rows.at(0)
        .at(0)
        .toString();
  };
  // In MAINLIB, folder 500's links 1 and 2 point at folders 800 and 801 of FOLDLIB, with LIBRARY
  // set to FOLDLIB's id as MAINLIB knows it.
  for (const QString& sql :
       {QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS, "
                       "ITEM_TYPE) VALUES (9500, 500, 'Acme', 20, 0, 'F'), (9900, 900, 'One', 20, 0, 'D')"),
        QStringLiteral(
            "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9600, 500, 'AMBRELLIS C')"),
        QStringLiteral(
            "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
            "\"NEXT\", ISFIRST, NODE_TYPE, DISPLAYNAME) VALUES (1, 500, 0, 800, %1, 2, 'Y', 'F', 'M'), "
            "(2, 500, 0, 801, %1, 0, 'N', 'F', 'M')")
            .arg(id(main, "FOLDLIB"))})
    ASSERT_TRUE(main->Run(sql).Ok) << sql.toStdString();
  // In FOLDLIB, folders 800 and 801 have names that differ only in case and a trailing space. Each
  // one files document 900 of MAINLIB as its only item.
  for (const QString& sql :
       {QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS, "
                       "ITEM_TYPE) VALUES (9800, 800, '%1', 20, 0, 'F'), (9801, 801, '%2', 20, 0, 'F')")
            .arg(QStringLiteral("Matter 7"), QStringLiteral("MATTER 7 ")),
        QStringLiteral(
            "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (9700, 800, 'AMBRELLIS C'), "
            "(9701, 801, 'AMBRELLIS C')"),
        QStringLiteral(
            "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
            "\"NEXT\", ISFIRST, NODE_TYPE, DISPLAYNAME) VALUES (1, 800, 0, 900, %1, 0, 'Y', 'D', 'One'), "
            "(2, 801, 0, 900, %1, 0, 'Y', 'D', 'One')")
            .arg(id(folders, "MAINLIB"))})
    ASSERT_TRUE(folders->Run(sql).Ok) << sql.toStdString();
  // Checked from MAINLIB, the library that holds the links, both breaches are named and tagged
  // with library FOLDLIB.
  EXPECT_EQ(
      CheckLibrary(*sim->Session(), QStringLiteral("MAINLIB")),
      (QStringList{
          QStringLiteral("folder 500 holds sub-folders 800, 801 of library FOLDLIB of one name \"MATTER 7\""),
          QStringLiteral("document 900 is filed in 2 of the sub-folders 800, 801 of library FOLDLIB")}));
  // FOLDLIB on its own reports nothing, so the same sub-folders are not named a second time from
  // the other side.
  EXPECT_EQ(CheckLibrary(*sim->Session(), QStringLiteral("FOLDLIB")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RemoteSubFolderCheck,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle), [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

// Runs the command-line tool. Its output and exit code must show no breach first, then each breach
// of one library, and then a clean result once the check is narrowed to the other library.
TEST(DmsimCheck, ListsBreachesAndExitsWithOneWhenThereIsAny) {
  QTemporaryDir dir;
  QProcess tool;
  // The one QProcess is restarted for each command and waits up to 60 seconds. The caller reads
  // its output afterwards.
  const auto run = [&](const QStringList& args) {
    tool.start(QStringLiteral(DMSIM_TOOL), args);
    tool.waitForFinished(60000);
    return tool.exitCode();
  };
  // Creates a session with two libraries, MAIN and ORA, the second given as "ORA:oracle".
  ASSERT_EQ(run({QStringLiteral("init"), dir.path() + QStringLiteral("/s"), QStringLiteral("--libraries"),
                 QStringLiteral("MAIN,ORA:oracle")}),
            0);
  const QString session = dir.path() + QStringLiteral("/s/session.ini");
  // A sound session exits 0 and prints one line naming each library checked.
  EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("--session"), session}), 0);
  EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("no breach in MAIN, ORA\n"));
  // Adds link 5 in ORA under folder 77 for item 78. Neither of them exists, and the link is not
  // marked as first.
  ASSERT_EQ(run({QStringLiteral("sql"),
                 QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, ISFIRST) "
                                "VALUES (5, 77, 78, 'N')"),
                 QStringLiteral("--session"), session, QStringLiteral("--library"), QStringLiteral("ORA")}),
            0);
  // The sql command's output is read and dropped, so the next read holds only the check's lines.
  tool.readAllStandardOutput();
  // Any breach makes the exit code 1.
  EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("--session"), session}), 1);
  // The one bad link breaks three invariants. Folder 77 has no first item among its 1 link, and
  // the link points at both a missing folder and a missing item. Each line is prefixed with its
  // library.
  EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()),
            QStringLiteral("ORA: folder 77: 0 first items among 1\nORA: link 5 points at missing folder 77\n"
                           "ORA: link 5 points at missing item 78\n"));
  // With the check limited to MAIN, the breaches in ORA are not looked at, and the exit code is 0.
  EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("--session"), session, QStringLiteral("--library"),
                 QStringLiteral("MAIN")}),
            0);
}

// Every LibraryCheckTest runs on both engines, and each instance is named after its engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, LibraryCheckTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::dmsim::test
