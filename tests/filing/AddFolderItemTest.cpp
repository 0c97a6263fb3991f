// Filing an item into a folder: the link in name order in one or two libraries, the item's dates,
// the second filing that adds nothing, the refusals, and the platform's failures.
#include <QRegularExpression>

#include "DaylightSavingZone.h"
#include "FolderFixture.h"
#include "common/sql/SqlLiterals.h"
#include "filing/AddFolderItem.h"
#include "filing/FolderLookup.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::test {
namespace {

class AddFolderItemTest : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries(GetParam());
    AddFolder(kMainLib, 100, QStringLiteral("Clients"));
    AddDocument(kMainLib, 200, QStringLiteral("Memo"));
    AddDocument(kMainLib, 201, QStringLiteral("Agreement"));
    AddDocument(kDocLib, 300, QStringLiteral("Letter"));
    for (const auto& [library, docnumber] : {std::pair{kMainLib, 200}, {kMainLib, 201}, {kDocLib, 300}})
      Exec(library, QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_EDIT_DATE = '2025-03-04 05:06:07', "
                                   "LAST_ACCESS_DATE = '2025-03-05 08:09:10' WHERE DOCNUMBER = %1")
                        .arg(docnumber));
  }

  int Links(const QString& library, int docnumber) {
    return Scalar(library, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                          "WHERE DOCNUMBER = %1 AND PARENT = 100")
                               .arg(docnumber))
        .toInt();
  }
  QString Dates(const QString& library, int docnumber) {
    const Rows rows =
        Query(library, QStringLiteral("SELECT LAST_EDIT_DATE, LAST_ACCESS_DATE FROM DOCSADM.PROFILE "
                                      "WHERE DOCNUMBER = %1")
                           .arg(docnumber));
    return rows.Value(0, 0).left(19) + u'|' + rows.Value(0, 1).left(19);
  }
  // Memo (200) already linked in the folder (100) whose trustee 12 holds rights 63, and a rule whose
  // profiles inherit the folder's security; the memo has no trustee and no record of an add.
  void PrepareInheritedSecurity() {
    AddLink(kMainLib, 5001, 100, 200, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = 100"));
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET AUTHOR = 21, TYPIST = 21 WHERE DOCNUMBER = 200"));
    Exec(kMainLib,
         QStringLiteral(
             "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (12, 63, 100)"));
    state.Rules.RulesArray[1][RuleProfileInheritSecurity] = QStringLiteral("1");
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 200"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.ACTIVITYLOG"));
  }
};

TEST_P(AddFolderItemTest, FilesDocumentsInNameOrderAndOnlyOnce) {
  EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_EQ(state.Pipeline.ResultText, QStringLiteral("Filed"));
  EXPECT_TRUE(AddFolderItem(state, 201, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_EQ(Chain(kMainLib, 100), (QStringList{QStringLiteral("Agreement"), QStringLiteral("Memo")}));
  EXPECT_EQ(Links(kMainLib, 200), 1);
  EXPECT_EQ(Dates(kMainLib, 200), QStringLiteral("2025-03-04 05:06:07|2025-03-05 08:09:10"));
  EXPECT_EQ(state.Run.AddedDocsCount, 2);
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER IN (200, "
                                      "201) AND ACTIVITY_TYPE IN (45, 46, 47)")),
      QStringLiteral("0"));

  const size_t mark = StatementMark();
  EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_EQ(state.Pipeline.ResultText, QStringLiteral("Finished"));
  EXPECT_EQ(Links(kMainLib, 200), 1);
  EXPECT_EQ(CountSent(mark, QStringLiteral("UPDATE [OWNER].PROFILE SET LAST_EDIT_DATE")), 0);
  EXPECT_EQ(state.Run.AddedDocsCount, 2);
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

// The records a filing clears at its end are those of the day it began on the server's clock, which
// dated them: a filing that runs past the server's midnight clears the records the platform dated the
// day before, on a workstation whose clock and zone are a day ahead of the server's as well. A record
// of an earlier day marks an attempt the filing did not make, and stays.
TEST_P(AddFolderItemTest, AFilingClearsTheRecordsOfTheDayItBeganOnTheServersClock) {
  const QDate day(2026, 3, 9);
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) "
                      "SELECT 200, SYSTEM_ID, 47, '2026-03-08 23:59:58' FROM DOCSADM.PEOPLE "
                      "WHERE USER_ID = '%1'")
           .arg(state.Session.LibraryObject->UserId()));
  const QString earlier = QStringLiteral(
      "SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = 200 AND START_DATE < '2026-03-09'");
  ASSERT_EQ(Scalar(kMainLib, earlier), QStringLiteral("1"));
  bool late = false;  // both clocks move on by two seconds as the clean-up comes
  Hooks().Clock = [&] {
    return late ? QDateTime(day.addDays(1), QTime(0, 0, 1)) : QDateTime(day, QTime(23, 59, 59));
  };
  state.Clock = [&] { return QDateTime(day.addDays(1), QTime(10, 0, late ? 2 : 0)); };
  ui.onPump = [&] { late = late || ui.status.startsWith(QLatin1String("Clearing ACTIVITYLOG entries")); };
  EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  ui.onPump = nullptr;
  ASSERT_TRUE(late);
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG "
                                            "WHERE DOCNUMBER = 200 AND ACTIVITY_TYPE IN (45, 46, 47)")),
            QStringLiteral("1"));
  EXPECT_EQ(Scalar(kMainLib, earlier), QStringLiteral("1"));
}

TEST_P(AddFolderItemTest, AcrossLibrariesTheLinkIsWrittenInBoth) {
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  EXPECT_TRUE(AddFolderItem(state, 300, 100, QStringLiteral("P"), 1, kMainLib, kDocLib));
  EXPECT_EQ(Links(kMainLib, 300), 1);
  EXPECT_EQ(Links(kDocLib, 300), 1);
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT LIBRARY FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 300"))
                .toInt(),
            RemoteId(kMainLib, kDocLib));
  EXPECT_EQ(Dates(kDocLib, 300), QStringLiteral("2025-03-04 05:06:07|2025-03-05 08:09:10"));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);

  EXPECT_TRUE(AddFolderItem(state, 300, 100, QStringLiteral("P"), 1, kMainLib, kDocLib));
  EXPECT_EQ(state.Pipeline.ResultText, QStringLiteral("Finished"));
  EXPECT_EQ(Links(kMainLib, 300), 1);
}

TEST_P(AddFolderItemTest, DatesAreWrittenBackAsTheyWereOnAZoneWithDaylightSaving) {
  const DaylightSavingZone zone;
  ASSERT_TRUE(zone.InEffect());
  struct Case {
    int Docnumber;
    const char* Edit;
    const char* Access;
    const char* Expected;
  } cases[] = {
      // 02:30 on the day the clock jumps from 02:00 to 03:00.
      {200, "2026-03-29 02:30:00", "2025-03-05 08:09:10", "2026-03-29 02:30:00|2025-03-05 08:09:10"},
      {201, "2026-03-29T02:30:00.500", "2026-03-29", "2026-03-29 02:30:00|2026-03-29 00:00:00"},
  };
  for (const Case& c : cases) {
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_EDIT_DATE = '%1', LAST_ACCESS_DATE = '%2' "
                                  "WHERE DOCNUMBER = %3")
                       .arg(QLatin1String(c.Edit), QLatin1String(c.Access), QString::number(c.Docnumber)));
    EXPECT_TRUE(AddFolderItem(state, c.Docnumber, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    EXPECT_EQ(Dates(kMainLib, c.Docnumber), QString::fromUtf8(c.Expected)) << c.Edit;
  }
}

TEST_P(AddFolderItemTest, RefusalsFileNothing) {
  AddDocument(kMainLib, 202, QStringLiteral("Draft"));
  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 3 WHERE DOCNUMBER = 202"));
  // A document as the receiving folder: no FOLDER row, so it is left as it is.
  const struct {
    const char* Title;
    int Docnumber;
    int Parent;
    QString DocumentLibrary;
    std::function<void()> Arrange;
    QString Line;
    bool Deferred;
  } cases[] = {
      {"status 3", 202, 100, kMainLib, [] {}, QString(), true},
      {"missing parent", 200, 150, kMainLib, [] {},
       QStringLiteral("Error: Parent folder #150 does not exist, or is not a folder, in library MAINLIB"),
       false},
      {"a document is not a folder", 200, 201, kMainLib, [] {},
       QStringLiteral("Error: Parent folder #201 does not exist, or is not a folder, in library MAINLIB"),
       false},
      {"rights too low", 200, 100, kMainLib,
       [&] {
         Exec(kMainLib,
              QStringLiteral(
                  "UPDATE DOCSADM.GROUPS SET UNIV_ACCESS = 127 WHERE GROUP_ID = 'DOCS_SUPERVISORS'"));
       },
       QStringLiteral(
           "Error: DMADMIN does not have adequate rights to Parent folder #100 in library MAINLIB"),
       false},
      {"may not modify the folder", 200, 100, kMainLib,
       [&] {
         Exec(kMainLib,
              QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = 100"));
         Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
                                       "VALUES (20, 45, 100)"));
       },
       QStringLiteral("Error: User DMADMIN has insufficient rights to folder #100"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ClearLog();
    c.Arrange();
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
    EXPECT_FALSE(
        AddFolderItem(state, c.Docnumber, c.Parent, QStringLiteral("P"), 1, kMainLib, c.DocumentLibrary));
    if (!c.Line.isEmpty()) {
      EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    }
    EXPECT_EQ(state.Run.FilingDeferred, c.Deferred);
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM")),
              QStringLiteral("0"));
    EXPECT_EQ(ConnectedLibraryName(), kDocLib);
  }
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT APPLICATION FROM DOCSADM.PROFILE WHERE DOCNUMBER = 201")),
            QStringLiteral("1"));
  EXPECT_EQ(state.Run.CurrentDocStatus, 0);
}

// A document found filed gets the rule's security only when the attempt that linked it stopped
// before its end, as the platform's record of the add, which a whole filing clears, shows.
TEST_P(AddFolderItemTest, AnItemFoundFiledGetsTheRulesSecurityOnlyAfterAnUnfinishedAttempt) {
  PrepareInheritedSecurity();
  const QString me = state.Session.LibraryObject->UserId();
  const struct {
    const char* name;
    const char* activityBy;  // the user of an add record left on the document, or none
    bool securityApplied;
  } steps[] = {
      // An earlier attempt linked the document and stopped before its security was applied.
      {"attempt stopped after the add", "me", true},
      // Filed whole before; the administrator took the trustee away and the document is queued
      // again by an edit.
      {"filed whole before", nullptr, false},
      {"added by another user", "other", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 200"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.ACTIVITYLOG"));
    if (step.activityBy)
      Exec(kMainLib,
           QStringLiteral(
               "INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) "
               "SELECT 200, SYSTEM_ID, 47, '2025-01-02' FROM DOCSADM.PEOPLE WHERE USER_ID %1 "
               "'%2' AND SYSTEM_ID = (SELECT MIN(SYSTEM_ID) FROM DOCSADM.PEOPLE WHERE USER_ID %1 '%2')")
               .arg(QLatin1String(qstrcmp(step.activityBy, "me") == 0 ? "=" : "<>"), me));
    EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    EXPECT_EQ(state.Pipeline.ResultText, QStringLiteral("Finished"));
    EXPECT_EQ(Links(kMainLib, 200), 1);
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SECURITY "
                                              "WHERE THING = 200 AND PERSONORGROUP = 12 "
                                              "AND ACCESSRIGHTS = 63")),
              step.securityApplied ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }

  // The security left undone fails once more: the item stays queued until it is in place.
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 200"));
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) "
                      "SELECT 200, MIN(SYSTEM_ID), 47, '2025-01-02' FROM DOCSADM.PEOPLE "
                      "WHERE USER_ID = '%1'")
           .arg(me));
  Hooks().FailStatement(QStringLiteral("^UPDATE DOCSADM\\.PROFILE SET DEFAULT_RIGHTS = 1"), 1205,
                        QStringLiteral("deadlock"));
  EXPECT_FALSE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SECURITY "
                                            "WHERE THING = 200 AND PERSONORGROUP = 12 "
                                            "AND ACCESSRIGHTS = 63")),
            QStringLiteral("1"));
}

// So does a sub-folder found filed: the attempt that made and linked it stopped (its clean-up failing
// too) before the folder's security was inherited, leaving the record of its save or of its filing.
// One filed whole before keeps its own security, also once documents were filed into it, which
// leaves the platform's record of each of them on the folder. The same whether it is filed straight
// or after the lookup that found it through its link, which reads the records with the folder.
TEST_P(AddFolderItemTest, ASubFolderFoundFiledInheritsOnlyAfterAnUnfinishedAttempt) {
  AddFolder(kMainLib, 150, QStringLiteral("Letters"));
  AddLink(kMainLib, 5002, 100, 150, QStringLiteral("Letters"), 0, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = 100"));
  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET AUTHOR = 21, TYPIST = 21 WHERE DOCNUMBER = 150"));
  Exec(kMainLib,
       QStringLiteral(
           "INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (12, 63, 100)"));
  state.Rules.RulesArray[1][RuleProfileInheritSecurity] = QStringLiteral("1");
  const struct {
    const char* Title;
    int RecordLeft;          // the activity type of a record of the user's left on the folder, or 0
    bool DocumentFiledInto;  // a document filed into the folder since, by the platform's add
    bool Inherits;
  } cases[] = {
      {"attempt stopped after the save", 45, false, true},
      {"attempt stopped after the filing", 47, false, true},
      {"filed whole before", 0, false, false},
      {"filed whole before, a document filed into it since", 0, true, false},
  };
  for (const bool lookedUp : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Title);
      SCOPED_TRACE(lookedUp ? "filed after the lookup that found it" : "filed straight");
      Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 150"));
      Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 0 WHERE DOCNUMBER = 150"));
      Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.ACTIVITYLOG"));
      if (c.RecordLeft != 0)
        Exec(kMainLib,
             QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, "
                            "START_DATE) SELECT 150, MIN(SYSTEM_ID), %1, '2025-01-02' FROM DOCSADM.PEOPLE "
                            "WHERE USER_ID = '%2'")
                 .arg(QString::number(c.RecordLeft), state.Session.LibraryObject->UserId()));
      if (c.DocumentFiledInto) {
        ASSERT_TRUE(
            AddFolderItem(state, lookedUp ? 201 : 200, 150, QStringLiteral("P"), 1, kMainLib, kMainLib))
            << LogText().toStdString();
        ASSERT_NE(Scalar(kMainLib,
                         QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = 150")),
                  QStringLiteral("0"));
      }
      if (lookedUp) {
        ASSERT_EQ(CheckForFolder(state, QStringLiteral("Letters"), QString(), 100, 1, kMainLib, kMainLib),
                  150);
      }
      EXPECT_TRUE(AddFolderItem(state, 150, 100, QStringLiteral("F"), 1, kMainLib, kMainLib));
      EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SECURITY "
                                                "WHERE THING = 150 AND PERSONORGROUP = 12 "
                                                "AND ACCESSRIGHTS = 63")),
                c.Inherits ? QStringLiteral("1") : QStringLiteral("0"));
      if (c.RecordLeft != 0) {
        EXPECT_EQ(Scalar(kMainLib,
                         QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = 150")),
                  QStringLiteral("0"));
      }
    }
}

// The record of an unfinished attempt (of another day: the attempt ran over midnight or stopped)
// has the security finished once and then goes: a trustee an administrator removes afterwards stays
// removed however often the document is queued again by an edit.
TEST_P(AddFolderItemTest, AnUnfinishedAttemptsRecordGoesOnceItsSecurityIsFinished) {
  PrepareInheritedSecurity();
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) "
                      "SELECT 200, MIN(SYSTEM_ID), 45, '2025-01-02' FROM DOCSADM.PEOPLE "
                      "WHERE USER_ID = '%1'")
           .arg(state.Session.LibraryObject->UserId()));
  const auto granted = [&] {
    return Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SECURITY "
                                           "WHERE THING = 200 AND PERSONORGROUP = 12"));
  };
  EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_EQ(granted(), QStringLiteral("1"));
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = 200")),
      QStringLiteral("0"));
  for (int edit = 1; edit <= 2; ++edit) {
    SCOPED_TRACE(edit);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 200 AND PERSONORGROUP = 12"));
    EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    EXPECT_EQ(granted(), QStringLiteral("0"));
  }
}

// The rule's security stopped at a failed statement: the filing is not reported done, the folder's
// trustees stay on the item, and the next attempt finishes the security.
TEST_P(AddFolderItemTest, RuleSecurityThatFailsKeepsTheItemQueuedUntilItIsInPlace) {
  const struct {
    const char* Title;
    const char* Inherit;
    const char* Failing;
    QStringList RowsAfterFailure;
    int SecurityAfterFailure;
    QStringList RowsAfterRetry;
  } cases[] = {
      {"inheritance stops before switching security on",
       "1",
       "^UPDATE DOCSADM\\.PROFILE SET DEFAULT_RIGHTS = 1",
       {"11=45", "13=127", "21=191", "22=191"},
       0,
       {"10=255", "11=45", "13=127", "21=191", "22=191"}},
      {"the template's first row is refused",
       "0",
       "^INSERT INTO DOCSADM\\.SECURITY",
       {},
       0,
       {"10=255", "21=191", "22=191"}},
  };
  int docnumber = 210;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ++docnumber;
    AddDocument(kMainLib, docnumber, QStringLiteral("Item %1").arg(docnumber));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET AUTHOR = 21, TYPIST = 22 WHERE DOCNUMBER = %1")
                       .arg(docnumber));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 100"));
    for (const char* values : {"13, 127, 100", "11, 45, 100"})
      Exec(kMainLib,
           QStringLiteral("INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (%1)")
               .arg(QLatin1String(values)));
    state.Rules.RulesArray[1][RuleProfileInheritSecurity] = QLatin1String(c.Inherit);
    state.Rules.RulesArray[1][RuleAppendTrustees] = QStringLiteral("1");
    state.Pipeline.RuleSecurityTemplate = QStringLiteral("GROUP:DOCS_SUPERVISORS = 255");
    const auto rows = [&] {
      QStringList list;
      for (const auto& row : Query(kMainLib, QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS "
                                                            "FROM DOCSADM.SECURITY WHERE THING = %1")
                                                 .arg(docnumber))
                                 .Values)
        list << row[0] + u'=' + row[1];
      list.sort();
      return list;
    };
    const auto security = [&] {
      return Scalar(kMainLib,
                    QStringLiteral("SELECT DEFAULT_RIGHTS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                        .arg(docnumber))
          .toInt();
    };

    const int added = state.Run.AddedDocsCount;
    Hooks().FailStatement(QString::fromUtf8(c.Failing), 1205, QStringLiteral("deadlock"));
    EXPECT_FALSE(AddFolderItem(state, docnumber, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    EXPECT_NE(state.Pipeline.ResultText, QStringLiteral("Filed"));
    EXPECT_EQ(state.Run.AddedDocsCount, added);
    EXPECT_EQ(rows(), c.RowsAfterFailure);
    EXPECT_EQ(security(), c.SecurityAfterFailure);

    EXPECT_TRUE(AddFolderItem(state, docnumber, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    EXPECT_EQ(state.Run.AddedDocsCount, added + 1);
    EXPECT_EQ(rows(), c.RowsAfterRetry);
    EXPECT_EQ(security(), 1);
    EXPECT_EQ(Links(kMainLib, docnumber), 1);
  }
}

// Inheritance and then the template: the template works from the rows the inheritance wrote
// without reading them back or switching security on again, and the item ends with the same rows as
// when it reads them. Across libraries the names are looked up again, so the rows are read.
TEST_P(AddFolderItemTest, TheTemplateTakesTheInheritedRowsAsWritten) {
  const struct {
    const char* Title;
    const char* Template;
    const char* Library;
    int Docnumber;
    bool Leftover;  // the item holds the supervisors' group at 255, which the folder does not give
    QStringList Rows;
    int Reads;
    int SwitchesOn;
  } cases[] = {
      {"a trustee the folder does not have",
       "GROUP:DOCS_SUPERVISORS = 255",
       "main",
       241,
       false,
       {"10=255", "11=45", "13=127", "21=191", "22=191"},
       1,
       1},
      {"an inherited trustee with other rights",
       "GROUP:DOCS_USERS = 63",
       "main",
       242,
       false,
       {"11=63", "13=127", "21=191", "22=191"},
       1,
       1},
      {"an inherited trustee with the same rights",
       "GROUP:DOCS_USERS = 45",
       "main",
       243,
       false,
       {"11=45", "13=127", "21=191", "22=191"},
       1,
       1},
      {"a trustee the inheritance took away",
       "GROUP:DOCS_SUPERVISORS = 255",
       "main",
       244,
       true,
       {"10=255", "11=45", "13=127", "21=191", "22=191"},
       1,
       1},
      {"a document in another library",
       "GROUP:DOCS_SUPERVISORS = 255",
       "doc",
       341,
       false,
       {"10=255", "11=45", "13=127", "21=191", "22=191"},
       2,
       2},
  };
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 100"));
  for (const char* values : {"13, 127, 100", "11, 45, 100"})
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES (%1)")
             .arg(QLatin1String(values)));
  state.Rules.RulesArray[1][RuleProfileInheritSecurity] = QStringLiteral("1");
  state.Rules.RulesArray[1][RuleAppendTrustees] = QStringLiteral("1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const QString library = qstrcmp(c.Library, "main") == 0 ? kMainLib : kDocLib;
    AddDocument(library, c.Docnumber, QStringLiteral("Item %1").arg(c.Docnumber));
    Exec(library, QStringLiteral("UPDATE DOCSADM.PROFILE SET AUTHOR = 21, TYPIST = 22 WHERE DOCNUMBER = %1")
                      .arg(c.Docnumber));
    if (c.Leftover)
      Exec(library,
           QStringLiteral("INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) SELECT 10, "
                          "255, SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
               .arg(c.Docnumber));
    state.Pipeline.RuleSecurityTemplate = QLatin1String(c.Template);
    const size_t mark = StatementMark();
    EXPECT_TRUE(AddFolderItem(state, c.Docnumber, 100, QStringLiteral("P"), 1, kMainLib, library));
    const QStringList sent = StatementsSince(mark);
    EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^SELECT S\\.PERSONORGROUP, "))).size(), c.Reads);
    EXPECT_EQ(
        sent.filter(QRegularExpression(QStringLiteral("^UPDATE DOCSADM\\.PROFILE SET DEFAULT_RIGHTS = 1")))
            .size(),
        c.SwitchesOn);
    QStringList rows;
    for (const auto& row :
         Query(library, QStringLiteral("SELECT S.PERSONORGROUP, S.ACCESSRIGHTS FROM DOCSADM.SECURITY S, "
                                       "DOCSADM.PROFILE P WHERE S.THING = P.SYSTEM_ID AND P.DOCNUMBER = %1")
                            .arg(c.Docnumber))
             .Values)
      rows << row[0] + u'=' + row[1];
    rows.sort();
    EXPECT_EQ(rows, c.Rows);
    EXPECT_EQ(
        Scalar(library, QStringLiteral("SELECT DEFAULT_RIGHTS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                            .arg(c.Docnumber)),
        QStringLiteral("1"));
  }
}

// A folder open to everyone (no trustee rows) gives its items nothing to inherit: they are filed, and
// only a read that failed keeps the item queued.
TEST_P(AddFolderItemTest, AnOpenFolderLetsItsItemsBeFiled) {
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = 100"));
  state.Rules.RulesArray[1][RuleProfileInheritSecurity] = QStringLiteral("1");
  AddDocument(kMainLib, 231, QStringLiteral("Item 231"));
  Hooks().FailStatement(QStringLiteral("^SELECT P\\.USER_ID, G\\.GROUP_ID, S\\.ACCESSRIGHTS"), 1205,
                        QStringLiteral("deadlock"));
  EXPECT_FALSE(AddFolderItem(state, 231, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_TRUE(AddFolderItem(state, 231, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
  EXPECT_EQ(Links(kMainLib, 231), 1);
}

TEST_P(AddFolderItemTest, ASubFolderLeavesItsOtherFolders) {
  AddFolder(kMainLib, 110, QStringLiteral("Archive"));
  AddFolder(kMainLib, 120, QStringLiteral("Old"));
  AddFolder(kMainLib, 130, QStringLiteral("Acme"));
  AddLink(kMainLib, 6001, 110, 130, QStringLiteral("Acme"), 0, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  AddLink(kMainLib, 6002, 120, 130, QStringLiteral("Acme"), 0, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  AddDocument(kMainLib, 210, QStringLiteral("Note"));
  AddLink(kMainLib, 6003, 110, 210, QStringLiteral("Note"), 6001, QStringLiteral("N"));
  EXPECT_TRUE(AddFolderItem(state, 130, 100, QStringLiteral("F"), 0, kMainLib, kMainLib));
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 130")),
            QStringLiteral("100"));
  // A document keeps its other folders.
  EXPECT_TRUE(AddFolderItem(state, 210, 100, QStringLiteral("P"), 0, kMainLib, kMainLib));
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 210")),
      QStringLiteral("2"));
  EXPECT_EQ(state.Run.AddedDocsCount, 1);
}

// A sub-folder just found through its link in a folder is not asked for again: the link the lookup
// read carries whether the parent is a folder, the filing reads the parent's facts in one statement
// and does not count the link it was found by; another filing counts the item's links in that same
// statement. What the lookup found serves the next filing only,
// and says nothing of another item filed into the same parent.
TEST_P(AddFolderItemTest, TheFilingAfterALookupTakesWhatTheLookupFound) {
  AddFolder(kMainLib, 140, QStringLiteral("Acme"));
  AddLink(kMainLib, 6010, 100, 140, QStringLiteral("Acme"), 0, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  const auto asked = [this](size_t mark) {
    return QStringList{
        QString::number(
            CountSent(mark, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE P LEFT OUTER JOIN"))),
        QString::number(CountSent(
            mark, QStringLiteral("SELECT (SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = 100"))),
        QString::number(
            StatementsSince(mark)
                .filter(QStringLiteral("(SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 140"))
                .size())};
  };
  size_t mark = StatementMark();
  ASSERT_EQ(CheckForFolder(state, QStringLiteral("Acme"), QString(), 100, 1, kMainLib, kMainLib), 140);
  EXPECT_TRUE(AddFolderItem(state, 140, 100, QStringLiteral("F"), 0, kMainLib, kMainLib));
  EXPECT_EQ(state.Pipeline.ResultText, QStringLiteral("Finished"));
  EXPECT_EQ(asked(mark), (QStringList{"0", "1", "0"}));

  mark = StatementMark();
  EXPECT_TRUE(AddFolderItem(state, 140, 100, QStringLiteral("F"), 0, kMainLib, kMainLib));
  EXPECT_EQ(asked(mark), (QStringList{"0", "1", "1"}));

  ASSERT_EQ(CheckForFolder(state, QStringLiteral("Acme"), QString(), 100, 1, kMainLib, kMainLib), 140);
  EXPECT_TRUE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 0, kMainLib, kMainLib));
  EXPECT_EQ(state.Pipeline.ResultText, QStringLiteral("Filed"));
  EXPECT_EQ(Links(kMainLib, 200), 1);
}

// Another station clears the receiving folder (its links, FOLDER row and profile) while the item is
// added to it, or just after the add was saved: the save is refused as the platform refuses a folder
// it cannot find, and the item is filed nowhere. Either way the item waits for a later pass, and no
// FOLDER row or link of the folder that went comes back.
TEST_P(AddFolderItemTest, AFolderClearedWhileTheItemIsAddedLeavesTheItemQueued) {
  const auto clear = [this] {
    for (const char* rows :
         {"FOLDER_ITEM WHERE PARENT = 100", "FOLDER WHERE DOCNUMBER = 100", "PROFILE WHERE DOCNUMBER = 100"})
      Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.%1").arg(QLatin1String(rows)));
  };
  const struct {
    const char* Title;
    const char* Status;  // the clear comes as the status line shows this
    bool AfterSave;      // ... or at the read that follows the folder's save
  } cases[] = {{"while the item is added", "Adding folder item #200 ", false},
               {"after the folder was saved", "Saving profile object #100 ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    if (Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER = 100")) == "0")
      AddFolder(kMainLib, 100, QStringLiteral("Clients"));
    state.Run.FilingDeferred = false;
    ClearLog();
    bool cleared = false;
    ui.onPump = [&] {
      if (cleared || !ui.status.startsWith(QLatin1String(c.Status))) return;
      cleared = true;
      if (!c.AfterSave) return clear();
      Hooks().BeforeStatement(
          QStringLiteral("^SELECT COUNT\\(\\*\\) FROM \\S*PROFILE WHERE DOCNUMBER = 100( |$)"), clear);
    };

    EXPECT_FALSE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    ui.onPump = nullptr;
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(state.Run.FilingDeferred);
    EXPECT_TRUE(
        Logged(QStringLiteral("Warning: Folder #100 in library MAINLIB was removed before item #200 "
                              "could be added to it - the item waits for a later pass")));
    EXPECT_EQ(state.Run.AddedDocsCount, 0);
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE DOCNUMBER = 100")),
              QStringLiteral("0"));
    EXPECT_EQ(Links(kMainLib, 200), 0);
    for (const QString& breach : dmsim::CheckLibrary(*sim->Session(), kMainLib))
      EXPECT_FALSE(breach.contains(QLatin1String(" 100"))) << breach.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, AddFolderItemTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

// A user property the filing needs, set to False in both libraries, and the line that reports it.
struct MissingRight {
  const char* Property;
  const char* Line;
};

class MissingUserRight : public FolderFixture, public ::testing::WithParamInterface<MissingRight> {};

TEST_P(MissingUserRight, Refuses) {
  StartSession({{kMainLib, Engine::SqlServer}, {kDocLib, Engine::SqlServer}},
               [](dmsim::SessionConfig& config) {
                 for (auto& library : config.Libraries)
                   for (auto& [name, value] : library.UserProperties)
                     if (name == QLatin1String(GetParam().Property)) value = QStringLiteral("False");
               });
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  AddFolder(kMainLib, 100, QStringLiteral("Clients"));
  AddDocument(kDocLib, 300, QStringLiteral("Letter"));
  EXPECT_FALSE(AddFolderItem(state, 300, 100, QStringLiteral("P"), 0, kMainLib, kDocLib));
  EXPECT_TRUE(Logged(QString::fromUtf8(GetParam().Line))) << LogText().toStdString();
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM")),
            QStringLiteral("0"));
  EXPECT_EQ(ConnectedLibraryName(), kDocLib);
}

INSTANTIATE_TEST_SUITE_P(
    Filing, MissingUserRight,
    ::testing::Values(
        MissingRight{"User.ManageRootFolders",
                     "Error: DMADMIN does not have rights to manage folders in library MAINLIB"},
        MissingRight{"User.CreateFolder",
                     "Error: DMADMIN does not have rights to manage folders in library MAINLIB"},
        MissingRight{"User.SaveToRemoteLibrary",
                     "Error: DMADMIN does not have rights to save folders to the (remote) "
                     "Library MAINLIB from library DOCLIB"}));

TEST_P(AddFolderItemTest, PlatformFailuresEndClearly) {
  const struct {
    const char* Title;
    std::function<void()> Inject;
    QString Line;
  } cases[] = {
      {"the folder save fails", [&] { Hooks().FailNextSave(4711, QStringLiteral("disk full")); },
       QStringLiteral(
           "Error: #4711 disk full - Unable to save the folder object for this folder - cannot continue")},
      {"the item's status cannot be read",
       [&] {
         Hooks().FailStatement(QStringLiteral("^SELECT LAST_EDIT_DATE, LAST_ACCESS_DATE, STATUS FROM"), 1205,
                               QStringLiteral("deadlock"));
       },
       // A failed read is not taken for a missing profile.
       QStringLiteral("Error: Unable to read the status of item #200 in library MAINLIB - cannot continue "
                      "AddFolderItem")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ClearLog();
    c.Inject();
    EXPECT_FALSE(AddFolderItem(state, 200, 100, QStringLiteral("P"), 1, kMainLib, kMainLib));
    if (!c.Line.isEmpty()) {
      EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    }
    EXPECT_EQ(Links(kMainLib, 200), 0);
    EXPECT_EQ(state.Run.AddedDocsCount, 0);
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

}  // namespace
}  // namespace amb::test
