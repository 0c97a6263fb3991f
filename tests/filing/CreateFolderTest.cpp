// Creating folders: a chain of a public top level and two private levels with the rows each level
// gets, an existing folder of the name, a folder another workstation made meanwhile, and failures
// that must leave nothing half-made.
#include <QRegularExpression>

#include "FolderFixture.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlRunner.h"
#include "filing/CreateFolder.h"
#include "filing/FolderLookup.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::test {
namespace {

class CreateFolderTest : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries(GetParam());
    state.Rules.RulesArray[1][RuleCreatePublicFolders] = QStringLiteral("1");
    AddDocument(kMainLib, 200, QStringLiteral("Memo"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = 'North', ABSTRACT = 'Private note' "
                                  "WHERE DOCNUMBER = 200"));
  }

  int Create(const QString& name, int parent, const QString& library = kMainLib) {
    return CreateFolder(state, name, parent, QString(), 1, library, 200, library, QString(), library);
  }
  QString Profile(int docnumber, const QString& columns) {
    const Rows rows = Query(kMainLib, QStringLiteral("SELECT %1 FROM DOCSADM.PROFILE WHERE DOCNUMBER = %2")
                                          .arg(columns, QString::number(docnumber)));
    QStringList values;
    for (size_t i = 0; i < (rows.Count() ? rows.Values[0].size() : 0); ++i) values << rows.Value(0, i);
    return values.join(u'|');
  }
  int Count(const QString& sql) { return Scalar(kMainLib, sql).toInt(); }
  int Folders() { return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER")); }
  // PERSONORGROUP:ACCESSRIGHTS of a folder's trustees, in order.
  QString Trustees(int docnumber) {
    const Rows rows =
        Query(kMainLib, QStringLiteral("SELECT S.PERSONORGROUP, S.ACCESSRIGHTS FROM DOCSADM.SECURITY S, "
                                       "DOCSADM.PROFILE P WHERE S.THING = P.SYSTEM_ID AND P.DOCNUMBER = %1 "
                                       "ORDER BY S.PERSONORGROUP")
                            .arg(docnumber));
    QStringList trustees;
    for (const auto& row : rows.Values) trustees << row[0] + u':' + row[1];
    return trustees.join(u' ');
  }
};

// A level's name may be longer than a profile's name (240) or a link's display name (128): the
// folder and its link keep the name cut to those widths on whole characters (a character of two
// UTF-16 units or with a combining mark is kept whole or left out whole), and the lookup of the
// whole name finds the folder again (no second folder). A SQL Server column counts a character of two
// UTF-16 units as two of its places, an Oracle column as one.
TEST_P(CreateFolderTest, ANameLongerThanAProfileNameIsCutAndFoundAgain) {
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString faceAtTheCut = GetParam() == dmsim::Engine::Oracle ? face : QString();
  const QString accented = QStringLiteral("e") + QChar(0x0301);
  struct Case {
    const char* Title;
    QString Name;
    QString Stored;
    QString Shown;
  } cases[] = {
      {"plain text", QString(235, u'N') + QStringLiteral(" tail ") + QString(59, u'T'),
       QString(235, u'N') + QStringLiteral(" tail"), QString(128, u'N')},
      {"a surrogate pair at the profile's cut", QString(239, u'x') + face + QStringLiteral("yz"),
       QString(239, u'x') + faceAtTheCut, QString(128, u'x')},
      {"a combining mark across the profile's cut", QString(239, u'w') + accented, QString(239, u'w'),
       QString(128, u'w')},
      {"a surrogate pair at the link's cut", QString(127, u'y') + face + QStringLiteral("zz"),
       QString(127, u'y') + face + QStringLiteral("zz"), QString(127, u'y') + faceAtTheCut},
      {"a combining mark across the link's cut", QString(127, u'v') + accented + QStringLiteral("zz"),
       QString(127, u'v') + accented + QStringLiteral("zz"), QString(127, u'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    const int before = Folders();
    const int top = Create(c.Name, 0);
    ASSERT_NE(top, 0);
    const int sub = Create(c.Name, top);
    ASSERT_NE(sub, 0);
    for (const int folder : {top, sub}) EXPECT_EQ(Profile(folder, QStringLiteral("DOCNAME")), c.Stored);
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM "
                                              "WHERE PARENT = %1 AND DOCNUMBER = %2")
                                   .arg(QString::number(top), QString::number(sub))),
              c.Shown);
    EXPECT_EQ(CheckForFolder(state, c.Name, QString(), 0, 1, kMainLib, kMainLib), top);
    EXPECT_EQ(CheckForFolder(state, c.Name, QString(), top, 1, kMainLib, kMainLib), sub);
    EXPECT_EQ(Create(c.Name, top), sub);
    EXPECT_EQ(Folders(), before + 2);
  }
}

TEST_P(CreateFolderTest, ChainOfAPublicTopAndTwoPrivateLevels) {
  const int top = Create(QStringLiteral("  Acme   Corp "), 0);
  ASSERT_NE(top, 0);
  Exec(kMainLib,
       QStringLiteral("UPDATE DOCSADM.PROFILE SET STORAGETYPE = 'T', PATH = 'X:\\O''Neil', RETENTION = 30 "
                      "WHERE DOCNUMBER = %1")
           .arg(top));
  const int middle = Create(QStringLiteral("Contracts"), top);
  ASSERT_NE(middle, 0);
  const int bottom = Create(QStringLiteral("2026"), middle);
  ASSERT_NE(bottom, 0);

  EXPECT_EQ(Profile(top, QStringLiteral("DOCNAME, CUSTOM1, ABSTRACT, DEFAULT_RIGHTS")),
            QStringLiteral("Acme Corp|North||1"));
  EXPECT_EQ(
      Scalar(kMainLib,
             QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.ROOT_OBJECT WHERE DOCNUMBER = %1").arg(top)),
      QStringLiteral("Acme Corp"));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ROOT_OBJECT WHERE DOCNUMBER IN (%1, %2)")
                      .arg(QString::number(middle), QString::number(bottom))),
            0);
  for (int folder : {top, middle, bottom}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(
        Scalar(kMainLib, QStringLiteral("SELECT PATH FROM DOCSADM.FOLDER WHERE DOCNUMBER = %1").arg(folder)),
        QStringLiteral("AMBRELLIS Rule One"));
    // The supervisors' group, the typist who is also the author, and everyone.
    EXPECT_EQ(Trustees(folder), QStringLiteral("0:127 10:255 20:191"));
  }
  // The sub-folders take the storage type, path and retention of their parent, and its form.
  EXPECT_EQ(Profile(middle, QStringLiteral("DOCNAME, STORAGETYPE, PATH, RETENTION, FULLTEXT, FORM")),
            Profile(top, QStringLiteral("'Contracts', STORAGETYPE, PATH, RETENTION, 'Y', FORM")));
  EXPECT_EQ(Profile(bottom, QStringLiteral("PATH")), QStringLiteral("X:\\O'Neil"));
  EXPECT_EQ(Chain(kMainLib, top), QStringList{QStringLiteral("Contracts")});
  EXPECT_EQ(Chain(kMainLib, middle), QStringList{QStringLiteral("2026")});
  EXPECT_EQ(state.Run.AddedFoldersCount, 3);
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  // The platform's records of making and filing the last level are gone.
  EXPECT_EQ(
      Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = %1").arg(bottom)), 0);

  // Asked again, the existing folder is the answer, and nothing is made or counted.
  const int folders = Folders();
  EXPECT_EQ(Create(QStringLiteral("contracts"), top), middle);
  EXPECT_EQ(Folders(), folders);
  EXPECT_EQ(state.Run.AddedFoldersCount, 3);
  // A longer name is another folder, and wildcards match only themselves.
  const int longer = Create(QStringLiteral("Contracts 2"), top);
  EXPECT_NE(longer, middle);
  EXPECT_NE(Create(QStringLiteral("Contract_"), top), middle);
  EXPECT_EQ(Chain(kMainLib, top), (QStringList{QStringLiteral("Contract_"), QStringLiteral("Contracts"),
                                               QStringLiteral("Contracts 2")}));
}

// Making a sub-folder and filing it into its parent: what the making found out about the parent and
// the activity rows the filing cleared are not asked or cleared again; a folder that already stands
// is filed without the filing's clearing, so its rows are cleared once by the making. Only the
// folder the call made is handed on as one that holds nothing yet.
TEST_P(CreateFolderTest, ASubFolderIsCheckedAndClearedOnce) {
  const int top = Create(QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const auto sent = [&](size_t mark, const QString& pattern) {
    return StatementsSince(mark).filter(QRegularExpression(pattern)).size();
  };
  for (const char* step : {"made", "found standing"}) {
    SCOPED_TRACE(step);
    const size_t mark = StatementMark();
    const int sub = Create(QStringLiteral("Contracts"), top);
    ASSERT_NE(sub, 0);
    EXPECT_EQ(sent(mark, QStringLiteral("^SELECT COUNT\\(\\*\\) FROM DOCSADM\\.PROFILE "
                                        "WHERE DOCNUMBER = %1 AND APPLICATION =")
                             .arg(top)),
              1);
    EXPECT_EQ(sent(mark, QStringLiteral("^DELETE FROM DOCSADM\\.ACTIVITYLOG WHERE DOCNUMBER = %1 ").arg(sub)),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = %1").arg(sub)),
              0);
    EXPECT_EQ(Chain(kMainLib, top), QStringList{QStringLiteral("Contracts")});
    using KnownFolder = SharedState::PipelineState::KnownFolder;
    const KnownFolder made = step == std::string("made") ? KnownFolder{kMainLib, sub} : KnownFolder{};
    EXPECT_EQ(state.Pipeline.MadeFolder, made);
  }
}

// A level's lookup that finds no sub-folder, then its making: the parent is asked about once (by
// the lookup), and the folder is looked for once more, under the place's lock, with the folders an
// earlier creation left in the same statement, not again after the save; the chain holds the one
// new folder.
TEST_P(CreateFolderTest, ALookedForSubFolderIsMadeWithoutAskingTwice) {
  for (const QString& statement : FolderLockTableStatements(state.Library.DatabaseEngine))
    RunAndRelease(state, statement);
  const int top = Create(QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const size_t mark = StatementMark();
  EXPECT_EQ(CheckForFolder(state, QStringLiteral("Contracts"), QString(), top, 1, kMainLib, kMainLib), 0);
  const int sub = Create(QStringLiteral("Contracts"), top);
  ASSERT_NE(sub, 0);
  const QStringList sent = StatementsSince(mark);
  const auto count = [&](const QString& pattern) { return sent.filter(QRegularExpression(pattern)).size(); };
  EXPECT_EQ(count(QStringLiteral("^SELECT COUNT\\(\\*\\) FROM DOCSADM\\.PROFILE .*DOCNUMBER = %1 .*'FOLDER'")
                      .arg(top)),
            1);
  EXPECT_EQ(
      count(QStringLiteral("^SELECT 1, FI\\.DOCNUMBER FROM .* UNION ALL SELECT 2, F\\.DOCNUMBER FROM ")), 1);
  EXPECT_EQ(count(QStringLiteral("^SELECT F\\.DOCNUMBER FROM ")), 0);
  EXPECT_EQ(Chain(kMainLib, top), QStringList{QStringLiteral("Contracts")});
}

TEST_P(CreateFolderTest, ASubFolderInAnotherLibraryIsLinkedInBoth) {
  const int top = Create(QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const int sub = CreateFolder(state, QStringLiteral("Letters"), top, QString(), 1, kMainLib, 0, kDocLib,
                               QString(), kDocLib);
  ASSERT_NE(sub, 0);
  EXPECT_EQ(
      Scalar(kDocLib, QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(sub)),
      QStringLiteral("Letters"));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                 "WHERE PARENT = %1 AND DOCNUMBER = %2 AND LIBRARY = %3")
                      .arg(QString::number(top), QString::number(sub),
                           QString::number(RemoteId(kMainLib, kDocLib)))),
            1);
  EXPECT_EQ(Scalar(kDocLib,
                   QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1").arg(sub)),
            QStringLiteral("1"));
  // Found again under its parent, across the libraries.
  EXPECT_EQ(CreateFolder(state, QStringLiteral("LETTERS"), top, QString(), 1, kMainLib, 0, kDocLib, QString(),
                         kDocLib),
            sub);
}

// Without the place's lock (this library has no lock table), the folder is looked for again after
// the save.
TEST_P(CreateFolderTest, AFolderMadeMeanwhileElsewhereWins) {
  const int top = Create(QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  // Another workstation files its "Reports" under the parent after this one has looked.
  bool made = false;
  state.Clock = [&] {
    if (!made &&
        StatementsSince(0).filter(QRegularExpression(QStringLiteral("^SELECT FI.DOCNUMBER"))).size() >= 1) {
      made = true;
      AddFolder(kMainLib, 900, QStringLiteral("Reports"), QStringLiteral("AMBRELLIS Rule One"));
      AddLink(kMainLib, 9001, top, 900, QStringLiteral("REPORTS"), 0, QStringLiteral("Y"), 0, 0,
              QStringLiteral("F"));
    }
    return QDateTime::currentDateTime();
  };
  const int folders = Folders();
  EXPECT_EQ(Create(QStringLiteral("Reports"), top), 900);
  EXPECT_TRUE(made);
  EXPECT_EQ(Folders(), folders + 1);
  EXPECT_TRUE(Logged(QStringLiteral("Item successfully removed")));
  EXPECT_EQ(Chain(kMainLib, top), QStringList{QStringLiteral("REPORTS")});
  EXPECT_EQ(state.Run.AddedFoldersCount, 1);
  EXPECT_EQ(state.Pipeline.MadeFolder, SharedState::PipelineState::KnownFolder{});
}

TEST_P(CreateFolderTest, FailuresLeaveNothingHalfMade) {
  const int top = Create(QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const struct {
    const char* Title;
    std::function<void()> Inject;
    QString Line;
  } cases[] = {
      {"the profile save fails", [&] { Hooks().FailNextSave(4711, QStringLiteral("disk full")); },
       QStringLiteral("Error: #4711 - disk full")},
      {"the parent's columns cannot be posted",
       [&] {
         Hooks().FailStatement(QStringLiteral("^UPDATE DOCSADM.PROFILE SET DOCNAME = .* FULLTEXT"), 547,
                               QStringLiteral("constraint"));
       },
       QStringLiteral("Error: Unable to post profile information for folder \"Reports\"")},
      {"the filing into the parent fails",
       [&] {
         Hooks().FailStatement(QStringLiteral("^SELECT LAST_EDIT_DATE, LAST_ACCESS_DATE, STATUS FROM"), 1205,
                               QStringLiteral("deadlock"));
       },
       QStringLiteral("Error: Unable to add folder item #")},
      {"the look for the folder under its parent fails",
       [&] {
         Hooks().FailStatement(QStringLiteral("^SELECT (1, )?FI\\.DOCNUMBER FROM "), 1205,
                               QStringLiteral("deadlock"));
       },
       QStringLiteral("Error: Unable to look for folder \"Reports\" under parent folder #")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ClearLog();
    const int folders = Folders();
    const int profiles = Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE"));
    c.Inject();
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
    EXPECT_EQ(Create(QStringLiteral("Reports"), top), 0);
    EXPECT_FALSE(LogLines().filter(c.Line).isEmpty()) << LogText().toStdString();
    EXPECT_EQ(Folders(), folders);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE")), profiles);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1").arg(top)),
              0);
    EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  }
  EXPECT_EQ(state.Run.AddedFoldersCount, 1);
}

// A top-level folder that a stopped run saved and left short of its security still holds its
// creation record (of another day here). The lookup leaves it to the creation, which finishes it
// under the place's lock: the same folder, with the trustees a whole creation gives it and no row
// twice, and without the record; then the lookup uses it.
TEST_P(CreateFolderTest, ATopLevelFolderAStoppedRunLeftIsFinishedNotUsedOpen) {
  const struct {
    const char* Title;
    const char* Template;
    bool RowsKept;  // the trustee rows written before the stop stay
  } cases[] = {
      {"saved, nothing more", "", false},
      {"default trustees written, security not yet on", "", true},
      {"the rule's security not applied", "GROUP:DOCS_SUPERVISORS = 255", false},
      {"the rule's security written, not yet on", "GROUP:DOCS_SUPERVISORS = 255", true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    state.Pipeline.RuleSecurityTemplate = QLatin1String(c.Template);
    const QString name = QStringLiteral("Client %1").arg(++round);
    const int folder = Create(name, 0);
    ASSERT_NE(folder, 0);
    const QString whole = Trustees(folder);
    const QString rights = Profile(folder, QStringLiteral("DEFAULT_RIGHTS"));
    if (!c.RowsKept)
      Exec(kMainLib,
           QStringLiteral("DELETE FROM DOCSADM.SECURITY "
                          "WHERE THING = (SELECT SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1)")
               .arg(folder));
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 0 WHERE DOCNUMBER = %1").arg(folder));
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, "
                                  "START_DATE, REF_LIBRARY) SELECT %1, SYSTEM_ID, 45, '2020-01-01 00:00:00', "
                                  "0 FROM DOCSADM.PEOPLE WHERE USER_ID = '%2'")
                       .arg(QString::number(folder), state.Session.LibraryObject->UserId()));
    const int folders = Folders();
    ClearLog();
    EXPECT_EQ(CheckForFolder(state, name, QString(), 0, 1, kMainLib, kMainLib), 0);
    EXPECT_TRUE(
        Logged(QStringLiteral("Folder #%1 was left unfinished by an earlier run - it is finished before an "
                              "item is filed into it")
                   .arg(folder)))
        << LogText().toStdString();
    EXPECT_EQ(Create(name, 0), folder);
    EXPECT_EQ(Folders(), folders);
    EXPECT_EQ(Trustees(folder), whole);
    EXPECT_EQ(Profile(folder, QStringLiteral("DEFAULT_RIGHTS")), rights);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG "
                                   "WHERE DOCNUMBER = %1 AND ACTIVITY_TYPE = 45")
                        .arg(folder)),
              0);
    EXPECT_EQ(CheckForFolder(state, name, QString(), 0, 1, kMainLib, kMainLib), folder);
  }

  // Its default trustees fail once more: the record stays, the item waits, the next try finishes it.
  state.Pipeline.RuleSecurityTemplate.clear();
  const int folder = Create(QStringLiteral("Client 5"), 0);
  const QString whole = Trustees(folder);
  Exec(kMainLib,
       QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 0 WHERE DOCNUMBER = %1").arg(folder));
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE, "
                      "REF_LIBRARY) SELECT %1, SYSTEM_ID, 45, '2020-01-01 00:00:00', 0 "
                      "FROM DOCSADM.PEOPLE WHERE USER_ID = '%2'")
           .arg(QString::number(folder), state.Session.LibraryObject->UserId()));
  const QString records =
      QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = %1 AND ACTIVITY_TYPE = 45")
          .arg(folder);
  Hooks().FailStatement(QStringLiteral("^INSERT INTO DOCSADM.SECURITY"), 1205, QStringLiteral("deadlock"));
  EXPECT_EQ(Create(QStringLiteral("Client 5"), 0), 0);
  EXPECT_EQ(Count(records), 1);
  EXPECT_EQ(Create(QStringLiteral("Client 5"), 0), folder);
  EXPECT_EQ(Count(records), 0);
  EXPECT_EQ(Trustees(folder), whole);
}

TEST_P(CreateFolderTest, RefusalsCreateNothing) {
  const int top = Create(QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const struct {
    const char* Title;
    QString Name;
    int Parent;
    QString Library;
    QString Line;
  } cases[] = {
      {"a blank name", QStringLiteral("   "), top, kMainLib, QStringLiteral("Folder Name is not specified")},
      {"a missing parent", QStringLiteral("Reports"), 4242, kMainLib,
       QStringLiteral(
           "Error: Parent folder #4242 does not exist in folder library MAINLIB - cannot continue creating "
           "child folder \"Reports\"")},
      {"a library the session does not reach", QStringLiteral("Reports"), 0, QStringLiteral("NOLIB"),
       QStringLiteral("Error: Unable to connect to library NOLIB")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const int folders = Folders();
    EXPECT_EQ(Create(c.Name, c.Parent, c.Library), 0);
    EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    EXPECT_EQ(Folders(), folders);
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

// The user may create folders but not manage the library's public (root) folders: a public top
// level is refused with the rights line and nothing made, while a private one is made.
TEST_P(CreateFolderTest, AUserWhoMayNotManageRootFoldersMakesNoPublicTopLevel) {
  OpenSimulator(
      {{kMainLib, GetParam()}, {kDocLib, GetParam()}},
      [](dmsim::SessionConfig& config) {
        for (auto& [name, value] : config.Libraries[0].UserProperties)
          if (name == QLatin1String("User.ManageRootFolders")) value = QStringLiteral("False");
      },
      true);
  LogOn(state);
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  ASSERT_TRUE(ConnectLibrary(state, kMainLib));
  AddDocument(kMainLib, 200, QStringLiteral("Memo"));
  const int top = Create(QStringLiteral("Acme"), 0);
  EXPECT_EQ(top, 0);
  EXPECT_TRUE(
      Logged(QStringLiteral("Error: DMADMIN does not have rights to manage folders in library MAINLIB")))
      << LogText().toStdString();
  EXPECT_EQ(Folders(), 0);

  state.Rules.RulesArray[1][RuleCreatePublicFolders] = QStringLiteral("0");
  EXPECT_NE(Create(QStringLiteral("Acme"), 0), 0);
  EXPECT_EQ(Folders(), 1);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, CreateFolderTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
