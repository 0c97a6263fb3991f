// The library invariants: a small sound library, then one breach at a time.
#include <QProcess>

#include "SimFixture.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/LibraryDatabase.h"

namespace amb::dmsim::test {
namespace {

// Folder 500 holds documents 501 to 503 in the chain 1 -> 2 -> 3; document 501 has security on with
// its typist (20) as trustee; DMADMIN's workspace "Clients" holds folder 500; the queue holds a row
// in hand of DMADMIN.
class LibraryCheckTest : public SimFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartSession({{QStringLiteral("MAINLIB"), GetParam()}});
    db = sim->Session()->Database(QStringLiteral("MAINLIB"));
    for (const char* sql :
         {"INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, TYPIST, DEFAULT_RIGHTS) VALUES "
          "(9500, 500, 'Acme', 20, 0), (9501, 501, 'One', 20, 1), (9502, 502, 'Two', 20, 0), "
          "(9503, 503, 'Three', 20, 0)",
          "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER) VALUES (9600, 500)",
          "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
          "\"NEXT\", ISFIRST) VALUES (1, 500, 0, 501, 0, 2, 'Y'), (2, 500, 0, 502, 0, 3, 'N'), (3, 500, "
          "0, 503, 0, 0, 'N')",
          "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (20, 191, 9501)",
          "INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, ENTITYID, NAME, DATA, DATATYPE) VALUES (700, 20, "
          "'WORKSPACES', '20 ', 'SubTree'), (701, 700, 'WS-Clients', 'Clients', 'SubTree'), (702, 701, "
          "'WMAcme', 'Acme', 'String'), (703, 702, 'LINKID', '500', 'String'), (704, 702, 'LIBRARY', "
          "'MAINLIB', 'String'), (705, 702, 'TYPE', 'FOLDER', 'String')",
          "CREATE TABLE DOCSADM.NEEDS_FOLDERING (SID INT, TABLE_NAME TEXT, STATUS INT, LOCKED_BY TEXT)",
          "INSERT INTO DOCSADM.NEEDS_FOLDERING VALUES (501, 'PROFILE', 9, 'DMADMIN'), (502, 'PROFILE', "
          "0, NULL)"})
      ASSERT_TRUE(db->Run(QString::fromLatin1(sql)).Ok) << sql;
  }

  QStringList Check() { return CheckLibrary(*sim->Session(), QStringLiteral("MAINLIB")); }

  std::shared_ptr<LibraryDatabase> db;
};

TEST_P(LibraryCheckTest, EachBreachIsNamed) {
  struct Case {
    const char* Breach;
    const char* Expected;  // the one breach listed
  };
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
  };
  EXPECT_EQ(Check(), QStringList());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Breach);
    ASSERT_TRUE(db->Run(QStringLiteral("SAVEPOINT breach")).Ok);
    ASSERT_TRUE(db->Run(QString::fromLatin1(c.Breach)).Ok);
    EXPECT_EQ(Check(), QStringList{QString::fromLatin1(c.Expected)});
    ASSERT_TRUE(db->Run(QStringLiteral("ROLLBACK TO breach")).Ok);
    ASSERT_TRUE(db->Run(QStringLiteral("RELEASE breach")).Ok);
  }
  // A folder that lost its profile leaves its links and its workspace item dangling.
  ASSERT_TRUE(db->Run(QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = 500")).Ok);
  EXPECT_EQ(Check(), (QStringList{QStringLiteral("link 1 points at missing folder 500"),
                                  QStringLiteral("link 2 points at missing folder 500"),
                                  QStringLiteral("link 3 points at missing folder 500"),
                                  QStringLiteral("workspace item 702 points at missing folder 500")}));
}

// An item filed from another library of the session is followed there; one of a library the session
// does not hold is left alone.
TEST_P(LibraryCheckTest, LinksIntoOtherLibrariesAreFollowedWhereTheSessionHoldsThem) {
  ASSERT_TRUE(db->Run(QStringLiteral("INSERT INTO DOCSADM.REMOTE_LIBRARIES (SYSTEM_ID, LIBRARY_NAME) VALUES "
                                     "(41, 'ELSEWHERE')"))
                  .Ok);
  ASSERT_TRUE(db->Run(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET LIBRARY = 41 WHERE SYSTEM_ID = 3")).Ok);
  EXPECT_EQ(Check(), QStringList());
}

TEST(DmsimCheck, ListsBreachesAndExitsWithOneWhenThereIsAny) {
  QTemporaryDir dir;
  QProcess tool;
  const auto run = [&](const QStringList& args) {
    tool.start(QStringLiteral(DMSIM_TOOL), args);
    tool.waitForFinished(60000);
    return tool.exitCode();
  };
  ASSERT_EQ(run({QStringLiteral("init"), dir.path() + QStringLiteral("/s"), QStringLiteral("--libraries"),
                 QStringLiteral("MAIN,ORA:oracle")}),
            0);
  const QString session = dir.path() + QStringLiteral("/s/session.ini");
  EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("--session"), session}), 0);
  EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("no breach in MAIN, ORA\n"));
  ASSERT_EQ(
      run({QStringLiteral("sql"),
           QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, ISFIRST) VALUES "
                          "(5, 77, 78, 'N')"),
           QStringLiteral("--session"), session, QStringLiteral("--library"), QStringLiteral("ORA")}),
      0);
  tool.readAllStandardOutput();
  EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("--session"), session}), 1);
  EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()),
            QStringLiteral("ORA: folder 77: 0 first items among 1\nORA: link 5 points at missing folder 77\n"
                           "ORA: link 5 points at missing item 78\n"));
  EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("--session"), session, QStringLiteral("--library"),
                 QStringLiteral("MAIN")}),
            0);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LibraryCheckTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::dmsim::test
