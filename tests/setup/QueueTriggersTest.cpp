// The queue triggers as the library runs them: installed by the set-up, fired by the DM objects.
#include <functional>

#include "SetupFixture.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/BuildTable.h"
#include "setup/BuildTriggers.h"
#include "setup/TriggerTexts.h"

using namespace amb;
using namespace amb::test;

namespace {

class QueueTriggers : public SetupFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  void SetUp() override { StartLibrary(GetParam().Db, GetParam().VendorCode); }

  // The system's tables and triggers, as "Setup a Library" installs them.
  void Install(bool insertAndUpdate) {
    if (state.Library.QueueTableExists) dialogs.Expect(BoxAnswer::Yes);  // drop and re-create it
    dialogs.Expect(insertAndUpdate ? BoxAnswer::Yes : BoxAnswer::No);
    ASSERT_TRUE(BuildTable(state)) << LogText().toStdString();
  }

  QString Stamp(const QDateTime& moment) const {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  QDateTime Clock() const { return base_.addSecs(ticks_); }
  // A time the database wrote in UTC lies between two readings of the local clock.
  bool UtcBetween(const QString& stamp, const QDateTime& from, const QDateTime& to) const {
    for (QDateTime t = from; t <= to; t = t.addSecs(1))
      if (Stamp(t.toUTC()) == stamp) return true;
    return false;
  }

  // The queue row of a document as the profile trigger writes it.
  std::vector<QString> ProfileRow(int docnumber, const QString& lastUpdate) const {
    const QString blank = Oracle() ? QString() : QStringLiteral("");
    return {QString::number(docnumber),
            QStringLiteral("PROFILE"),
            QStringLiteral("0"),
            blank,
            QStringLiteral("0"),
            QStringLiteral("0"),
            QString(),
            QString(),
            Oracle() ? QString() : lastUpdate,
            QString(),
            QString(),
            QString()};
  }
};

TEST_P(QueueTriggers, NewProfileIsQueuedOnceAndFoldersAndWorkspacesNever) {
  Install(false);
  ClearLog();
  const QDateTime before = Clock();
  auto doc = NewDocument(QStringLiteral("Offer"));
  const Table rows = QueueRows();
  ASSERT_EQ(rows.size(), 1u) << LogText().toStdString();
  // The profile trigger stamps the database's UTC time; the row is the one the queue expects.
  const QString utc = rows[0][8];
  EXPECT_EQ(rows[0], ProfileRow(doc->Number(), utc));
  if (!Oracle()) {
    EXPECT_TRUE(UtcBetween(utc, before, Clock())) << utc.toStdString();
  }

  NewFolder(QStringLiteral("Clients"));
  NewDocument(QStringLiteral("My workspace"), QStringLiteral("W"), QStringLiteral("FOLDER"));
  EXPECT_EQ(QueueRows().size(), 1u);

  // Insert only: saving the profile again queues nothing new.
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Offer v2"));
  ASSERT_TRUE(doc->Save(3));
  EXPECT_TRUE(QueueRows().empty());
}

TEST_P(QueueTriggers, ChangedProfileIsQueuedAgainOnlyWithTheInsertAndUpdateChoice) {
  for (const bool insertAndUpdate : {false, true}) {
    SCOPED_TRACE(insertAndUpdate ? "insert and update" : "insert only");
    Install(insertAndUpdate);
    auto doc = NewDocument(QStringLiteral("Lease"));
    ASSERT_EQ(QueueRows().size(), 1u);
    // The run loop took the row; the profile changes afterwards.
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    const QString number = QString::number(doc->Number());
    if (Oracle()) {
      // Oracle's text queues a change only when the profile becomes available again.
      Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 3 WHERE DOCNUMBER = ") + number);
      EXPECT_TRUE(QueueRows().empty());
      Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 0 WHERE DOCNUMBER = ") + number);
    } else {
      // SQL Server's text ignores a change that touched neither edit date.
      Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = 'x' WHERE DOCNUMBER = ") + number);
      EXPECT_TRUE(QueueRows().empty());
      doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Lease v2"));
      ASSERT_TRUE(doc->Save(3));
    }
    const Table rows = QueueRows();
    if (!insertAndUpdate) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], ProfileRow(doc->Number(), rows[0][8]));
    // A second change replaces the document's row; it never adds one.
    if (Oracle()) {
      Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 3 WHERE DOCNUMBER = ") + number);
      Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 0 WHERE DOCNUMBER = ") + number);
    } else {
      ASSERT_TRUE(doc->Save(3));
      doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Lease v3"));
      ASSERT_TRUE(doc->Save(3));
    }
    EXPECT_EQ(QueueRows().size(), 1u);
  }
}

TEST_P(QueueTriggers, ItemFiledByAUserIntoASystemFolderIsMarkedAndQueued) {
  Install(false);
  auto clients = NewFolder(QStringLiteral("Acme"), QStringLiteral("AMBRELLIS Clients"));
  auto matters = NewFolder(QStringLiteral("Acme matters"), QStringLiteral("AMBRELLIS Matters"));
  auto personal = NewFolder(QStringLiteral("My things"));
  auto doc = NewDocument(QStringLiteral("Contract"));
  auto other = NewDocument(QStringLiteral("Memo"));
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  const QString blank = Oracle() ? QString() : QStringLiteral("");
  auto marker = [&](int item) {
    return Scalar(kMain,
                  QStringLiteral("SELECT HAS_PROPS FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = %1").arg(item));
  };

  // The system files the document under a rule that moves it: the link carries 'X'.
  const int filed = File(clients, doc);
  EXPECT_TRUE(QueueRows().empty());
  Exec(kMain,
       QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = 'X' WHERE SYSTEM_ID = %1").arg(filed));

  // Filed by hand outside the system's folders, a sub-folder, a document the system keeps nowhere:
  // nothing to do.
  const int mine = File(personal, doc);
  ASSERT_TRUE(matters->AddSubFolder(personal));
  ASSERT_TRUE(matters->Save(3));
  File(matters, other);
  EXPECT_TRUE(QueueRows().empty()) << LogText().toStdString();
  EXPECT_EQ(marker(mine), blank);

  // Filed by hand into another of the system's folders: marked 'G' and queued.
  const QDateTime before = Clock();
  const int manual = File(matters, doc);
  EXPECT_EQ(marker(manual), QStringLiteral("G"));
  EXPECT_EQ(marker(filed), QStringLiteral("X"));
  const Table rows = QueueRows();
  ASSERT_EQ(rows.size(), 1u);
  const QString stamped = rows[0][8];
  EXPECT_EQ(rows[0],
            (std::vector<QString>{QString::number(manual), QStringLiteral("FOLDER_ITEM"), QStringLiteral("0"),
                                  blank, QStringLiteral("0"), QStringLiteral("0"), blank, QString(),
                                  Oracle() ? QString() : stamped, QString(), QString(), QString()}));
  // The SQL Server trigger stamps the server's local time.
  if (!Oracle()) {
    bool within = false;
    for (QDateTime t = before; t <= Clock(); t = t.addSecs(1)) within = within || Stamp(t) == stamped;
    EXPECT_TRUE(within) << stamped.toStdString();
  }
}

TEST_P(QueueTriggers, BuildingTwiceLeavesOneTriggerOfEachName) {
  Install(false);
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(BuildTriggers(state));
  const QString catalogue =
      Oracle() ? QStringLiteral("SELECT TRIGGER_NAME, STATUS FROM ALL_TRIGGERS ORDER BY TRIGGER_NAME")
               : QStringLiteral("SELECT name, sysstat FROM sysobjects WHERE xtype = 'TR' ORDER BY name");
  RunSQL(state, catalogue);
  QStringList names;
  if (state.Session.SQLObject->RowCount() > 0) do {
      names << SqlValue(state, 1) + u'|' + SqlValue(state, 2);
    } while (SqlNextRow(state));
  ReleaseSqlResults(state);
  EXPECT_EQ(names, Oracle() ? (QStringList{QStringLiteral("FOLDER_ITEM_NEEDS_FOLDERING|ENABLED"),
                                           QStringLiteral("PROFILE_NEEDS_FOLDERING|ENABLED")})
                            : (QStringList{QStringLiteral("FOLDER_ITEM_NEEDS_FOLDERING|8"),
                                           QStringLiteral("PROFILE_NEEDS_FOLDERING|8")}));
  // The second build asked for changed profiles too: one new profile, one changed profile, two rows.
  auto doc = NewDocument(QStringLiteral("Agenda"));
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  if (Oracle()) {
    Exec(kMain,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 3 WHERE DOCNUMBER = %1").arg(doc->Number()));
    Exec(kMain,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 0 WHERE DOCNUMBER = %1").arg(doc->Number()));
  } else {
    doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Agenda v2"));
    ASSERT_TRUE(doc->Save(3));
  }
  EXPECT_EQ(QueueRows().size(), 1u);
}

// A user saves a document, and files one into a system folder, just as each trigger is built again:
// the trigger in place until then queues them, so nothing saved while the triggers are re-built is
// missed.
TEST_P(QueueTriggers, WorkSavedWhileTheTriggersAreRebuiltIsQueued) {
  Install(false);
  auto clients = NewFolder(QStringLiteral("Acme"), QStringLiteral("AMBRELLIS Clients"));
  auto matters = NewFolder(QStringLiteral("Acme matters"), QStringLiteral("AMBRELLIS Matters"));
  auto filed = NewDocument(QStringLiteral("Contract"));
  // The system filed it before: a user's filing into another of its folders is then queued.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = 'X' WHERE SYSTEM_ID = %1")
                  .arg(File(clients, filed)));
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  int saved = 0;
  int item = 0;
  Hooks().BeforeStatement(QStringLiteral("^CREATE .*TRIGGER .*PROFILE_NEEDS_FOLDERING"),
                          [&] { saved = NewDocument(QStringLiteral("Saved meanwhile"))->Number(); });
  Hooks().BeforeStatement(QStringLiteral("^CREATE .*TRIGGER .*FOLDER_ITEM_NEEDS_FOLDERING"),
                          [&] { item = File(matters, filed); });
  dialogs.Expect(BoxAnswer::No);
  ASSERT_TRUE(BuildTriggers(state)) << LogText().toStdString();
  ASSERT_NE(saved, 0);
  ASSERT_NE(item, 0);

  QStringList queued;
  for (const auto& row : QueueRows()) queued << row[0] + u'|' + row[1];
  queued.sort();
  QStringList expected = {QStringLiteral("%1|PROFILE").arg(saved),
                          QStringLiteral("%1|FOLDER_ITEM").arg(item)};
  expected.sort();
  EXPECT_EQ(queued, expected) << LogText().toStdString();
}

TEST_P(QueueTriggers, DisablingAndEnablingThroughTheProbe) {
  Install(false);
  const auto switchStatement = [&](const QString& trigger, const QString& table, const char* word) {
    return Oracle() ? QStringLiteral("ALTER TRIGGER %1 %2").arg(trigger, QLatin1String(word))
                    : QStringLiteral("ALTER TABLE [OWNER].%1 %2 TRIGGER %3")
                          .arg(table, QLatin1String(word), trigger);
  };
  EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), 0);
  EXPECT_EQ(ui.texts[QStringLiteral("MNAmbrellisToggleTrigger")], QStringLiteral("Disable Triggers"));

  RunSQL(state, switchStatement(kProfileTrigger, QStringLiteral("PROFILE"), "DISABLE"));
  EXPECT_FALSE(SqlFailed(state)) << state.Session.SQLObject->ErrorText().toStdString();
  ReleaseSqlResults(state);
  EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), 1);
  EXPECT_EQ(CheckTriggerStatus(state, kFolderItemTrigger), 0);
  EXPECT_EQ(ui.texts[QStringLiteral("MNAmbrellisToggleTrigger")], QStringLiteral("Disable Triggers"));
  NewDocument(QStringLiteral("Quiet"));
  EXPECT_TRUE(QueueRows().empty());

  RunSQL(state, switchStatement(kProfileTrigger, QStringLiteral("PROFILE"), "ENABLE"));
  ReleaseSqlResults(state);
  EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), 0);
  auto doc = NewDocument(QStringLiteral("Loud"));
  ASSERT_EQ(QueueRows().size(), 1u);
  EXPECT_EQ(QueueRows()[0][0], QString::number(doc->Number()));

  // A switch that names no trigger of the library fails, as on the server.
  RunSQL(state, switchStatement(QStringLiteral("NO_SUCH_TRIGGER"), QStringLiteral("PROFILE"), "DISABLE"));
  EXPECT_TRUE(SqlFailed(state));
  ReleaseSqlResults(state);
}

// The texts as first written, which the engines would not run as meant: the library shows why
// they were changed.
TEST_P(QueueTriggers, TextsAsFirstWrittenDoNotQueue) {
  Install(true);
  TriggerInputs in;
  in.InsertAndUpdate = true;
  in.FolderApplicationId = 2;
  in.Fragments = BuildColumnFragments(
      {QStringLiteral("LOCK_TIME"), QStringLiteral("MACHINE_NAME"), QStringLiteral("TABLE_NAME")});
  in.Created = Clock();
  auto run = [&](const QString& statement) {
    RunSQL(state, statement);
    const int error = state.Session.SQLObject->ErrorNumber();
    ReleaseSqlResults(state);
    return error;
  };
  if (Oracle()) {
    // Sub-queries in the WHEN condition: Oracle refuses the trigger.
    const QString asWritten = QStringLiteral(
        "CREATE OR REPLACE TRIGGER [OWNER].FOLDER_ITEM_NEEDS_FOLDERING\r\nAFTER INSERT "
        "ON [OWNER].FOLDER_ITEM FOR EACH ROW "
        "WHEN ((NEW.NODE_TYPE <> 'F') AND (NEW.HAS_PROPS = '') AND NEW.DOCNUMBER IN (SELECT DISTINCT DOCNUMBER FROM [OWNER].FOLDER_ITEM WHERE HAS_PROPS = 'X') AND NEW.PARENT_LIBRARY = 0 AND NEW.PARENT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%')) "
        "BEGIN UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'G' WHERE SYSTEM_ID = :NEW.SYSTEM_ID; DELETE "
        "FROM [OWNER].NEEDS_FOLDERING WHERE SID = :NEW.SYSTEM_ID AND TABLE_NAME = 'FOLDER_ITEM' ; INSERT "
        "INTO [OWNER].NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, LOCK_TIME, "
        "MACHINE_NAME, TABLE_NAME) VALUES(:NEW.SYSTEM_ID, 0, '', 0, 0, NULL, '', 'FOLDER_ITEM'); END; ");
    run(DropTriggerStatement(kFolderItemTrigger, state.Library.DatabaseEngine));
    EXPECT_NE(run(asWritten), 0);
    EXPECT_EQ(CheckTriggerStatus(state, kFolderItemTrigger), -1);
    return;
  }
  // INSERTED joined with DELETED without a condition: a new profile has no DELETED row.
  QString profile = ProfileTriggerText(state.Library.DatabaseEngine, in);
  profile.replace(QStringLiteral("FROM INSERTED I LEFT JOIN DELETED D ON D.DOCNUMBER = I.DOCNUMBER "),
                  QStringLiteral("FROM INSERTED I, DELETED D "));
  run(DropTriggerStatement(kProfileTrigger, state.Library.DatabaseEngine));
  ASSERT_EQ(run(profile), 0) << state.Session.SQLObject->ErrorText().toStdString();
  auto doc = NewDocument(QStringLiteral("Never queued"));
  EXPECT_TRUE(QueueRows().empty());
  doc->Columns()->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Queued once changed"));
  ASSERT_TRUE(doc->Save(3));
  EXPECT_EQ(QueueRows().size(), 1u);
  Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));

  // @@rowcount read after SET NOCOUNT ON, which sets it to 0: every insert looks like several.
  QString folderItem = FolderItemTriggerText(state.Library.DatabaseEngine, in);
  const QString check = QStringLiteral(
      "/* check value of @@rowcount */\r\nIf @@rowcount <> 1 \r\nBEGIN\r\nRETURN\r\nEND\r\n\r\n");
  const QString noCount = QStringLiteral("SET NOCOUNT ON\r\n\r\n");
  ASSERT_TRUE(folderItem.contains(check + noCount));
  folderItem.replace(check + noCount, noCount + check);
  run(DropTriggerStatement(kFolderItemTrigger, state.Library.DatabaseEngine));
  ASSERT_EQ(run(folderItem), 0) << state.Session.SQLObject->ErrorText().toStdString();
  auto clients = NewFolder(QStringLiteral("Acme"), QStringLiteral("AMBRELLIS Clients"));
  auto matters = NewFolder(QStringLiteral("Matters"), QStringLiteral("AMBRELLIS Matters"));
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = 'X' WHERE SYSTEM_ID = %1")
                  .arg(File(clients, doc)));
  File(matters, doc);
  EXPECT_EQ(
      Scalar(kMain,
             QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE TABLE_NAME = 'FOLDER_ITEM'")),
      QStringLiteral("0"));
}

// What a build ends with when one of its steps fails: the result, the line that says so, which
// trigger is left, and the status line put back. A build succeeds only with both triggers in place
// over a finished queue table. A refused trigger leaves either engine the definition it had; only a
// trigger Oracle reports invalid (it did not compile, and every save would fail on it) is dropped.
TEST_P(QueueTriggers, BuildOutcomeFollowsTheLastCheckThatRan) {
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    bool Result;
    const char* OracleLine;
    const char* OtherLine;
    int ProfileTrigger;  // CheckTriggerStatus afterwards: 0 present, -1 absent
    int FolderItem;      // the same for the folder-item trigger
  };
  const char* notCreated = "Error: FOLDER_ITEM Trigger was NOT created in MAINLIB";
  const char* created = "FOLDER_ITEM Trigger created successfully in MAINLIB";
  const char* unreadable = "Error: Unable to read the columns of NEEDS_FOLDERING in library MAINLIB";
  const Case cases[] = {
      {"all well", [] {}, true, created, created, 0, 0},
      {"profile trigger refused",
       [&] {
         Hooks().FailStatement(
             QStringLiteral("^CREATE (OR (REPLACE|ALTER) )?TRIGGER DOCSADM\\.PROFILE_NEEDS"), 1234,
             QStringLiteral("refused"));
         dialogs.Expect(BoxAnswer::Ok);
       },
       false, "Error: Profile Trigger was NOT created in MAINLIB",
       "Error: Unable to create trigger on the PROFILE table in library MAINLIB",
       // Either engine keeps the definition in place when its replacement is refused.
       0, 0},
      {"no key for a queue column", [&] { Hooks().FailNextKey(1); }, false, notCreated, notCreated, 0, -1},
      {"queue columns unreadable",
       [&] {
         Hooks().FailStatement(
             QStringLiteral("^SELECT COLUMN_NAME FROM (ALL_TAB_COLUMNS|INFORMATION_SCHEMA)"), 1234,
             QStringLiteral("refused"), 100);
       },
       false, unreadable, unreadable, 0, 0},
      {"folder application unknown",
       [&] {
         Hooks().FailStatement(
             QStringLiteral("^SELECT SYSTEM_ID FROM DOCSADM\\.APPS WHERE APPLICATION = 'FOLDER'"), 1234,
             QStringLiteral("refused"));
       },
       false, "Error: Unable to identify the Folder application in library MAINLIB",
       "Error: Unable to identify the Folder application in library MAINLIB", 0, 0},
      {"folder-item trigger refused",
       [&] {
         Hooks().FailStatement(
             QStringLiteral("^CREATE (OR (REPLACE|ALTER) )?TRIGGER (DOCSADM\\.)?FOLDER_ITEM_NEEDS"), 1234,
             QStringLiteral("refused"));
       },
       false, notCreated, notCreated, 0, 0},
  };
  Install(false);
  ui.checks[QStringLiteral("CheckDisplayErrors")] = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs.Expect(BoxAnswer::No);
    ASSERT_TRUE(BuildTriggers(state));  // both triggers in place before the case
    ClearLog();
    ui.SetStatusText(QStringLiteral("Before"));
    dialogs.Expect(BoxAnswer::No);
    c.Arrange();
    EXPECT_EQ(BuildTriggers(state), c.Result);
    Hooks().ClearStatementFaults();
    EXPECT_TRUE(Logged(QLatin1String(Oracle() ? c.OracleLine : c.OtherLine))) << LogText().toStdString();
    EXPECT_EQ(ui.status, QStringLiteral("Before"));
    EXPECT_EQ(CheckTriggerStatus(state, kProfileTrigger), c.ProfileTrigger);
    EXPECT_EQ(CheckTriggerStatus(state, kFolderItemTrigger), c.FolderItem);
    EXPECT_TRUE(dialogs.Exhausted());
    // Whatever trigger is left, a document can be saved.
    NewDocument(QStringLiteral("Saved after the build"));
    if (QLatin1String(c.Name) == QLatin1String("profile trigger refused")) {
      EXPECT_EQ(dialogs.boxes.back().text,
                QStringLiteral("Error: Unable to create trigger on the PROFILE table in library MAINLIB"));
      EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
    }
  }
}

const EngineCase kEngines[] = {{"SqlServer", Engine::SqlServer, 1},
                               {"Sybase", Engine::SqlServer, 6},
                               {"Oracle2", Engine::Oracle, 2},
                               {"Oracle5", Engine::Oracle, 5}};
INSTANTIATE_TEST_SUITE_P(Engines, QueueTriggers, ::testing::ValuesIn(kEngines), EngineCaseName);

// One client's own library gets a folder-item trigger that queues every document filed by hand,
// without the mark.
class ClientVariant : public SetupFixture {};

TEST_F(ClientVariant, QueuesEveryHandFiledDocumentUnmarked) {
  StartLibrary(Engine::SqlServer, 1, QStringLiteral("Ambrellis"));
  state.Program.ClientName = QStringLiteral("Garroden Volk LLP");
  dialogs.Expect(BoxAnswer::No);
  ASSERT_TRUE(BuildTable(state));
  auto folder = NewFolder(QStringLiteral("Anything"));
  auto sub = NewFolder(QStringLiteral("Sub"));
  auto doc = NewDocument(QStringLiteral("Note"));
  const QString lib = QStringLiteral("Ambrellis");
  Exec(lib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  const int item = File(folder, doc);
  ASSERT_TRUE(folder->AddSubFolder(sub));
  ASSERT_TRUE(folder->Save(3));
  EXPECT_EQ(Rows(QStringLiteral("SELECT SID, TABLE_NAME FROM DOCSADM.NEEDS_FOLDERING"), lib),
            (Table{{QString::number(item), QStringLiteral("FOLDER_ITEM")}}));
  EXPECT_EQ(
      Scalar(lib, QStringLiteral("SELECT HAS_PROPS FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = %1").arg(item)),
      QStringLiteral(""));
}

// Oracle has no such trigger: the client's own library on Oracle gets the usual one, which queues
// only an item filed by hand into one of the system's folders beside a filing of the system's.
TEST_F(ClientVariant, OnOracleTheUsualFolderItemTriggerIsInstalled) {
  StartLibrary(Engine::Oracle, 2, QStringLiteral("Ambrellis"));
  state.Program.ClientName = QStringLiteral("Garroden Volk LLP");
  dialogs.Expect(BoxAnswer::No);
  ASSERT_TRUE(BuildTable(state));
  const QString lib = QStringLiteral("Ambrellis");
  auto clients = NewFolder(QStringLiteral("Acme"), QStringLiteral("AMBRELLIS Clients"));
  auto matters = NewFolder(QStringLiteral("Acme matters"), QStringLiteral("AMBRELLIS Matters"));
  auto personal = NewFolder(QStringLiteral("Anything"));
  auto doc = NewDocument(QStringLiteral("Note"));
  Exec(lib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
  const int filed = File(clients, doc);
  Exec(lib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET HAS_PROPS = 'X' WHERE SYSTEM_ID = %1").arg(filed));
  File(personal, doc);
  EXPECT_TRUE(Rows(QStringLiteral("SELECT SID FROM DOCSADM.NEEDS_FOLDERING"), lib).empty());
  const int manual = File(matters, doc);
  EXPECT_EQ(Rows(QStringLiteral("SELECT SID, TABLE_NAME FROM DOCSADM.NEEDS_FOLDERING"), lib),
            (Table{{QString::number(manual), QStringLiteral("FOLDER_ITEM")}}));
}

}  // namespace
