#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "AdminFixture.h"
#include "admin/AdminLibrary.h"
#include "admin/PendingRows.h"
#include "admin/PendingRowsCommand.h"
#include "admin/windows/AmbrellisSummary.h"
#include "engine/runloop/QueueProtocol.h"
#include "platform/dmsim/SessionConfig.h"

using namespace amb;
using namespace amb::test;

namespace {

// A workstation in its own process: the simulator's lock worker, which locks up to ten queue rows
// under its name, holds them until it is let go, files them and writes each row it filed, then
// "locked", to its output.
struct Station {
  QProcess process;
  QString output;
  QString hold;
  QStringList Lines() const {
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
  }
};

class PendingRowsTest : public AdminFixture {
 protected:
  // Starts `station` as a workstation named `name` and waits until it holds its rows.
  void StartStation(Station& station, const QString& name) {
    const QString folder = dir.path();
    station.output = folder + u'/' + name + QStringLiteral(".txt");
    station.hold = folder + QStringLiteral("/done");
    QFile(folder + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    station.process.setProcessChannelMode(QProcess::ForwardedChannels);
    station.process.start(QStringLiteral(DMSIM_LOCK_WORKER),
                          {folder + QStringLiteral("/session/session.ini"), kMain, name, QStringLiteral("10"),
                           station.output, folder + QStringLiteral("/go"), station.hold});
    ASSERT_TRUE(station.process.waitForStarted(10000));
    QDeadlineTimer deadline(30000);
    while (!station.Lines().contains(QStringLiteral("locked")) && !deadline.hasExpired()) QThread::msleep(10);
    ASSERT_TRUE(station.Lines().contains(QStringLiteral("locked")));
  }
  // Lets the station file the rows it holds, and waits for its end.
  void FinishStation(Station& station) {
    QFile(station.hold).open(QIODevice::WriteOnly);
    ASSERT_TRUE(station.process.waitForFinished(30000));
    EXPECT_EQ(station.process.exitCode(), 0);
  }
  // Opens the window through the command; the window's first read is made, as it would be.
  bool Open(PendingRows& rows) {
    bool shown = false;
    MNAmbrellisDisplayRows_Click(state, [&] {
      shown = true;
      rows.RefreshMe();
    });
    return shown;
  }
  QStringList Column(PendingRows& rows, const QString& header) {
    QStringList cells;
    for (int r = 0; r < rows.Model().rowCount(); ++r)
      cells << rows.Model().Cell(r, rows.Model().ColumnOf(header));
    return cells;
  }
  void ExpectRefused(const char* box) {
    Queue(kMain, 3, "PROFILE", -1, "DEAD", "GETDATE() - 2");
    dialogs.Expect(BoxAnswer::Ok);
    PendingRows rows(state);
    EXPECT_FALSE(Open(rows));
    EXPECT_EQ(dialogs.boxes.back().text, QLatin1String(box));
    EXPECT_EQ(QueueLines(), QStringList{"3 PROFILE -1 DEAD"});
  }
  int RowOf(PendingRows& rows, const QString& sid, const QString& table) {
    for (int r = 0; r < rows.Model().rowCount(); ++r)
      if (rows.Model().Cell(r, 0) == sid &&
          rows.Model().Cell(r, rows.Model().ColumnOf("TABLE_NAME")) == table)
        return r;
    return -1;
  }
};

// Opening the window releases only the rows no live workstation holds: a workstation is live while
// one of its locks is younger than twelve hours, and its claims (no lock time) stay with it. This
// host name is judged alike: a run of it may work in another session while this one runs nothing.
TEST_F(PendingRowsTest, OpeningReleasesOnlyStaleLocks) {
  Start({{kMain, {}}});
  Profile(kMain, 1, "Live batch");
  Queue(kMain, 1, "PROFILE", -1, "WS2", "GETDATE()");              // live workstation's batch
  Queue(kMain, 2, "PROFILE", 8, "WS2");                            // its retroactive claim
  Queue(kMain, 3, "PROFILE", -1, "DEAD", "GETDATE() - 2");         // a workstation that died two days ago
  Queue(kMain, 4, "PROFILE", 8, "DEAD");                           // and its claim
  Queue(kMain, 5, "PROFILE", -1, "");                              // a lock nobody holds
  Queue(kMain, 6, "PROFILE", -1, "WS1", "GETDATE()");              // this host name, a run elsewhere
  Queue(kMain, 7, "FOLDER_ITEM", 0, QString());                    // waiting
  Queue(kMain, 8, "PROFILE", -1, "WS3", "GETDATE() - 11.0 / 24");  // inside the twelve hours
  Queue(kMain, 9, "PROFILE", -1, "WS4", "GETDATE() - 13.0 / 24");  // past them
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  EXPECT_EQ(QueueLines(),
            (QStringList{"1 PROFILE -1 WS2", "2 PROFILE 8 WS2", "3 PROFILE 0", "4 PROFILE 0", "5 PROFILE 0",
                         "6 PROFILE -1 WS1", "7 FOLDER_ITEM 0", "8 PROFILE -1 WS3", "9 PROFILE 0"}));
  EXPECT_TRUE(Logged("4 Needs_Foldering row(s) cleaned up before displaying contents"));
  EXPECT_EQ(ui.status, QString());  // the status label is put back
}

// A run of this host name busy in another process (another session, or another user of the
// machine) keeps its rows while the window opens, and disposes of them as the rows it holds.
TEST_F(PendingRowsTest, OpeningLeavesALiveRunOfThisHostNameInAnotherProcessAlone) {
  Start({{kMain, {}}});
  for (const int sid : {1, 2, 3}) {
    Profile(kMain, sid, QStringLiteral("Doc %1").arg(sid));
    Queue(kMain, sid, "PROFILE", 0, QString());
  }
  Station run;
  ASSERT_NO_FATAL_FAILURE(StartStation(run, QStringLiteral("WS1")));

  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  EXPECT_EQ(QueueLines(), (QStringList{"1 PROFILE -1 WS1", "2 PROFILE -1 WS1", "3 PROFILE -1 WS1"}));

  ASSERT_NO_FATAL_FAILURE(FinishStation(run));
  EXPECT_EQ(run.Lines(), (QStringList{"1", "2", "3", "locked"}));  // no row lost to the release
  EXPECT_TRUE(QueueLines().isEmpty());
}

// Lock times and the stale test read one clock, the server's: a client whose time zone lies far
// from the server's does not make its own fresh locks look stale.
TEST_F(PendingRowsTest, LocksOfAClientFarFromTheServersTimeZoneStayLive) {
  Start({{kMain, {}}}, Engine::Oracle);
  Hooks().SessionTimeZoneMinutes = -13 * 60;
  Profile(kMain, 1, "Lease");
  Queue(kMain, 1, "PROFILE", 0, QString());
  ASSERT_EQ(LockBatch(state, {}), 1);
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  EXPECT_EQ(QueueLines(), QStringList{"1 PROFILE -1 WS1"});
}

TEST_F(PendingRowsTest, ListsDocumentRowsWithTheirProfilesThenFolderItems) {
  Start({{kMain, {}}});
  Profile(kMain, 12, "Lease");
  Queue(kMain, 12, "PROFILE", 0, QString());
  Queue(kMain, 3, "FOLDER_ITEM", 0, QString());
  Queue(kMain, 9, QString(), 0, QString());  // queued before the column existed
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  EXPECT_EQ(rows.Model().Headers(),
            (QStringList{"SID", "RETRY_COUNT", "LOCKED_BY", "STATUS", "TABLE_NAME", "MACHINE_NAME",
                         "LOCK_TIME", "AUTHOR", "TYPIST", "TYPE_ID", "APPLICATION", "DOCNAME"}));
  EXPECT_EQ(Column(rows, "SID"), (QStringList{"9", "12", "3"}));
  EXPECT_EQ(Column(rows, "TABLE_NAME"), (QStringList{"PROFILE", "PROFILE", "FOLDER_ITEM"}));
  const int lease = RowOf(rows, "12", "PROFILE");
  EXPECT_EQ(rows.Model().Cell(lease, 7), "JSMITH");
  EXPECT_EQ(rows.Model().Cell(lease, 8), "MJONES");
  EXPECT_EQ(rows.Model().Cell(lease, 9), "MEMO");
  EXPECT_EQ(rows.Model().Cell(lease, 10), "WORDPROC");
  EXPECT_EQ(rows.Model().Cell(lease, 11), "Lease");
  EXPECT_EQ(rows.Model().Cell(0, 11), QString());  // no profile for 9
  EXPECT_EQ(rows.Caption(), "Ambrellis Pending Rows (Total: 3)");
}

TEST_F(PendingRowsTest, QueueWithoutOptionalColumns) {
  LibraryTables tables;
  tables.OptionalQueueColumns = false;
  Start({{kMain, tables}});
  SqlExec(
      kMain,
      "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, RETRY_COUNT) VALUES (4, -1, 'DEAD', 0)");
  PendingRows rows(state);
  const size_t mark = StatementMark();
  ASSERT_TRUE(Open(rows));
  // Nothing tells a stale lock from a live one here, so nothing is released.
  EXPECT_EQ(Scalar(kMain, "SELECT STATUS FROM DOCSADM.NEEDS_FOLDERING"), "-1");
  for (const QString& statement : StatementsSince(mark))
    EXPECT_FALSE(statement.contains("TABLE_NAME")) << statement.toStdString();
  EXPECT_EQ(rows.Model().Headers(), (QStringList{"SID", "RETRY_COUNT", "LOCKED_BY", "STATUS", "AUTHOR",
                                                 "TYPIST", "TYPE_ID", "APPLICATION", "DOCNAME"}));
}

// Without folder rights, or without the settings table, the user is told and no queue row changes.
// A right is granted only by the platform's True: another number or an unset value refuses.
class PendingRowsRights : public PendingRowsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PendingRowsRights, NoRightsNoWindow) {
  StartSession({{kMain, Engine::SqlServer}}, [](dmsim::SessionConfig& config) {
    config.Libraries[0].UserProperties = {{"User.ManageRootFolders", QString::fromLatin1(GetParam())},
                                          {"User.CreateFolder", "True"}};
  });
  Prepare(kMain, {});
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ExpectRefused("Error: DMADMIN does not have rights to manage folders in library MAINLIB");
}

INSTANTIATE_TEST_SUITE_P(Values, PendingRowsRights, ::testing::Values("False", "1", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string value = info.param;
                           return value.empty() ? std::string("Unset") : "Value" + value;
                         });

TEST_F(PendingRowsTest, NoSettingsTableNoWindow) {
  LibraryTables tables;
  tables.Settings = false;
  Start({{kMain, tables}});
  ExpectRefused(
      "You must create the TREL_SETTINGS table in library MAINLIB before you can display pending rows in "
      "that "
      "library.");
}

TEST_F(PendingRowsTest, EmptyQueueIsTold) {
  Start({{kMain, {}}});
  dialogs.Expect(BoxAnswer::Ok);
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  EXPECT_EQ(dialogs.boxes.at(0).text, "NEEDS_FOLDERING table is empty in library MAINLIB");
  EXPECT_EQ(rows.Model().columnCount(), 0);
  EXPECT_EQ(rows.Caption(), "Ambrellis Pending Rows (Total: 0)");
}

// A document row and a folder-item row may share a number: each command acts on the selected kind.
TEST_F(PendingRowsTest, RowCommandsActOnTheSelectedKindOnly) {
  Start({{kMain, {}}});
  Profile(kMain, 5, "Five");
  Profile(kMain, 77, "Filed document");
  Exec(kMain,
       "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, PARENT_LIBRARY, LIBRARY) VALUES (5, "
       "50, 77, 0, 0)");
  Queue(kMain, 5, "PROFILE", -1, "WS2", "GETDATE()", 2);
  Queue(kMain, 5, "FOLDER_ITEM", -1, "WS2", "GETDATE()", 1);
  Queue(kMain, 6, "PROFILE", 0, QString());
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));

  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Yes);  // WS2 is at work: reset all the same
  dialogs.Expect(BoxAnswer::Ok);
  rows.ResetLock({RowOf(rows, "5", "FOLDER_ITEM")});
  EXPECT_EQ(dialogs.boxes.back().text, "1 row(s) reset in NEEDS_FOLDERING");
  EXPECT_EQ(QueueLines(), (QStringList{"5 FOLDER_ITEM 0", "5 PROFILE -1 WS2", "6 PROFILE 0"}));
  EXPECT_EQ(Scalar(kMain, "SELECT RETRY_COUNT FROM DOCSADM.NEEDS_FOLDERING WHERE TABLE_NAME = 'FOLDER_ITEM'"),
            "0");
  const int item = RowOf(rows, "5", "FOLDER_ITEM");
  EXPECT_EQ(rows.Model().Cell(item, rows.Model().ColumnOf("STATUS")), "0");
  EXPECT_EQ(rows.Model().Cell(item, rows.Model().ColumnOf("LOCKED_BY")), "");

  rows.DisplayProfile({RowOf(rows, "5", "FOLDER_ITEM")});
  rows.DisplayProfile({RowOf(rows, "5", "PROFILE")});
  EXPECT_EQ(Hooks().ShownProfiles, (std::vector<std::pair<QString, int>>{{kMain, 77}, {kMain, 5}}));

  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  rows.Remove({RowOf(rows, "5", "PROFILE")});
  EXPECT_EQ(dialogs.boxes.at(dialogs.boxes.size() - 3).text,
            "Are you sure you want to remove 1 selected row(s) from NEEDS_FOLDERING?");
  EXPECT_EQ(dialogs.boxes.back().text, "1 row(s) removed from NEEDS_FOLDERING");
  EXPECT_EQ(QueueLines(), (QStringList{"5 FOLDER_ITEM 0", "6 PROFILE 0"}));
  EXPECT_EQ(rows.Model().rowCount(), 2);
  EXPECT_EQ(ConnectedLibraryName(state), kMain);
}

// Rows a live workstation holds are touched only when the user agrees, told who holds them and
// since when; refused, they stay with the workstation that is filing them.
TEST_F(PendingRowsTest, RowCommandsAskBeforeTouchingALiveWorkstationsRows) {
  Start({{kMain, {}}});
  Hooks().Clock = [] { return QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0), Qt::LocalTime); };
  Queue(kMain, 1, "PROFILE", -1, "WS2", "GETDATE() - 5.0 / 1440");
  Queue(kMain, 2, "PROFILE", -1, "DEAD", "GETDATE() - 2");
  Queue(kMain, 3, "PROFILE", 8, "WS2");
  PendingRows rows(state);
  rows.RefreshMe();
  const QString live =
      "2 selected row(s) are locked by a workstation that may be filing them now: WS2 (locked 5 minute(s) "
      "ago).\r\n\r\nDo you want to %1 these rows as well?";

  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Ok);
  rows.ResetLock({0, 1, 2});
  EXPECT_EQ(dialogs.boxes.at(1).text, live.arg("reset"));
  EXPECT_EQ(dialogs.boxes.at(2).text, "1 row(s) reset in NEEDS_FOLDERING");
  EXPECT_EQ(QueueLines(), (QStringList{"1 PROFILE -1 WS2", "2 PROFILE 0", "3 PROFILE 8 WS2"}));

  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Ok);
  rows.Remove({0, 1, 2});
  EXPECT_EQ(dialogs.boxes.at(4).text, live.arg("remove"));
  EXPECT_EQ(QueueLines(), (QStringList{"1 PROFILE -1 WS2", "3 PROFILE 8 WS2"}));

  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  rows.Remove({0, 1});
  EXPECT_EQ(dialogs.boxes.back().text, "2 row(s) removed from NEEDS_FOLDERING");
  EXPECT_TRUE(QueueLines().isEmpty());
}

// Two queue rows of one item: both go, the count says so, and only the selected list row leaves
// the list until the next refresh.
TEST_F(PendingRowsTest, RemovingOneOfTwinRowsTakesOnlyTheSelectedListRowOut) {
  Start({{kMain, {}}});
  Queue(kMain, 5, "PROFILE", 0, QString());
  Queue(kMain, 5, "PROFILE", 0, QString());
  PendingRows rows(state);
  rows.RefreshMe();
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  rows.Remove({1});
  EXPECT_EQ(dialogs.boxes.back().text, "2 row(s) removed from NEEDS_FOLDERING");
  EXPECT_TRUE(QueueLines().isEmpty());
  EXPECT_EQ(rows.Model().rowCount(), 1);
}

// The LOCK_TIME and MACHINE_NAME cells are emptied only when the queue has both columns.
TEST_F(PendingRowsTest, ResetKeepsTheLockTimeCellWithoutAMachineNameColumn) {
  LibraryTables tables;
  tables.Registered = {QStringLiteral("TABLE_NAME"), QStringLiteral("LOCK_TIME")};
  Start({{kMain, tables}});
  Queue(kMain, 4, "PROFILE", -1, "DEAD", "'2026-01-02 03:04:05'");
  PendingRows rows(state);
  rows.RefreshMe();
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  rows.ResetLock({0});
  EXPECT_EQ(dialogs.boxes.back().text, "1 row(s) reset in NEEDS_FOLDERING");
  EXPECT_EQ(rows.Model().Cell(0, rows.Model().ColumnOf("LOCKED_BY")), QString());
  EXPECT_EQ(rows.Model().Cell(0, rows.Model().ColumnOf("LOCK_TIME")), "2026-01-02 03:04:05");
}

TEST_F(PendingRowsTest, RowCommandsAskFirstAndSayWhenNothingIsSelected) {
  Start({{kMain, {}}});
  Queue(kMain, 8, "PROFILE", 0, QString());
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  dialogs.Expect(BoxAnswer::Ok);
  rows.Remove({});
  EXPECT_EQ(dialogs.boxes.back().text, "Nothing selected for removal");
  dialogs.Expect(BoxAnswer::Ok);
  rows.ResetLock({});
  EXPECT_EQ(dialogs.boxes.back().text, "Nothing selected to reset");
  dialogs.Expect(BoxAnswer::No);
  rows.Remove({0});
  EXPECT_EQ(QueueLines(), QStringList{"8 PROFILE 0"});
}

TEST_F(PendingRowsTest, HeaderClicksSortAsTextAndToggle) {
  Start({{kMain, {}}});
  for (const int sid : {9, 10, 100}) Queue(kMain, sid, "PROFILE", 0, QString());
  PendingRows rows(state);
  ASSERT_TRUE(Open(rows));
  rows.SortByColumn(0);
  EXPECT_EQ(Column(rows, "SID"), (QStringList{"10", "100", "9"}));
  rows.SortByColumn(0);
  EXPECT_EQ(Column(rows, "SID"), (QStringList{"9", "100", "10"}));
  rows.SortByColumn(0);
  EXPECT_EQ(Column(rows, "SID"), (QStringList{"10", "100", "9"}));
  rows.RefreshMe();
  EXPECT_EQ(Column(rows, "SID"), (QStringList{"9", "10", "100"}));
  rows.SortByColumn(0);  // the remembered ascending order is reversed
  EXPECT_EQ(Column(rows, "SID"), (QStringList{"9", "100", "10"}));
}

// The row menu follows the selection; the Delete key removes, F5 reads the queue again.
TEST_F(PendingRowsTest, WindowRowMenuAndKeys) {
  Start({{kMain, {}}});
  for (const int sid : {1, 2}) Queue(kMain, sid, "PROFILE", 0, QString());
  AmbrellisSummary window(state);
  window.RefreshMe();
  EXPECT_EQ(window.windowTitle(), "Ambrellis Pending Rows (Total: 2)");
  window.ListResults->selectAll();
  window.ShowRowMenu({});
  EXPECT_FALSE(window.MNDisplayProfile->isEnabled());
  EXPECT_TRUE(window.MNRemove->isEnabled());
  window.MNMain->hide();
  window.ListResults->clearSelection();
  window.ShowRowMenu({});
  EXPECT_FALSE(window.MNRemove->isEnabled());
  EXPECT_TRUE(window.MNReset->isEnabled());
  window.MNMain->hide();

  dialogs.Expect(BoxAnswer::Ok);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(window.ListResults, &del);
  EXPECT_EQ(dialogs.boxes.back().text, "Nothing selected for removal");
  QKeyEvent shiftDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
  QApplication::sendEvent(window.ListResults, &shiftDel);
  EXPECT_EQ(dialogs.boxes.size(), 1u);

  Queue(kMain, 3, "PROFILE", 0, QString());
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(window.ListResults, &f5);
  EXPECT_EQ(window.windowTitle(), "Ambrellis Pending Rows (Total: 3)");
}

// A list read and then given a larger text (the desktop's text grown while it is open) keeps each
// heading whole and each row a line of the text tall.
TEST_F(PendingRowsTest, TheColumnsAndRowsGrowWithTheText) {
  Start({{kMain, {}}});
  Queue(kMain, 1, "PROFILE", 0, QString());
  AmbrellisSummary window(state);
  window.show();
  window.RefreshMe();
  QHeaderView* header = window.ListResults->horizontalHeader();
  QFont larger = header->font();
  larger.setPointSizeF(larger.pointSizeF() * 1.5);
  window.setFont(larger);
  header->setFont(larger);
  QApplication::processEvents();
  for (int column = 0; column < header->count(); ++column)
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
  EXPECT_GE(window.ListResults->rowHeight(0), window.ListResults->fontMetrics().height());
}

// A header click reorders the list; the row commands still act on the rows the user selected.
TEST_F(PendingRowsTest, SortingKeepsTheSelectionOnItsRows) {
  Start({{kMain, {}}});
  for (const int sid : {9, 10, 100}) Queue(kMain, sid, "PROFILE", 0, QString());
  AmbrellisSummary window(state);
  window.RefreshMe();
  window.ListResults->selectionModel()->select(window.ListResults->model()->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
  window.ListResults->horizontalHeader()->sectionClicked(0);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  window.MNRemove->trigger();
  EXPECT_EQ(QueueLines(), (QStringList{"10 PROFILE 0", "100 PROFILE 0"}));
}

// Rows another workstation takes after the list was read, while it files them: neither Remove nor
// Reset Lock touches them, the box says they were left, and the workstation files every one.
class PendingRowsTakenMeanwhile : public PendingRowsTest, public ::testing::WithParamInterface<Engine> {};

TEST_P(PendingRowsTakenMeanwhile, AreLeftToTheWorkstationThatTookThem) {
  Start({{kMain, {}}}, GetParam());
  for (const int sid : {1, 2}) {
    Profile(kMain, sid, QStringLiteral("Doc %1").arg(sid));
    Queue(kMain, sid, "PROFILE", 0, QString());
  }
  PendingRows rows(state);
  rows.RefreshMe();
  ASSERT_EQ(rows.Model().rowCount(), 2);

  Station station;
  ASSERT_NO_FATAL_FAILURE(StartStation(station, QStringLiteral("WS2")));

  const QString left =
      "\r\n\r\n2 selected row(s) were left as they are: another workstation took, changed or filed them "
      "after the list was read. Refresh the list (F5) to see them as they are now.";
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  rows.ResetLock({0, 1});
  EXPECT_EQ(dialogs.boxes.back().text, "0 row(s) reset in NEEDS_FOLDERING" + left);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  rows.Remove({0, 1});
  EXPECT_EQ(dialogs.boxes.back().text, "0 row(s) removed from NEEDS_FOLDERING" + left);
  EXPECT_EQ(rows.Model().rowCount(), 2);
  EXPECT_EQ(QueueLines(), (QStringList{"1 PROFILE -1 WS2", "2 PROFILE -1 WS2"}));

  ASSERT_NO_FATAL_FAILURE(FinishStation(station));
  EXPECT_EQ(station.Lines(), (QStringList{"1", "2", "locked"}));  // no row lost
  EXPECT_TRUE(QueueLines().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PendingRowsTakenMeanwhile,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
