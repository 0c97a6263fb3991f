// The client workspace builder and the removal of duplicate workspace items stopped half-way, at
// every statement of their run in turn: statement k fails alone, or the run stops at k (k and
// everything after it fails, then the program starts afresh); then the command is run again to its
// end. The libraries must then hold what a run without faults followed by the same rerun leaves,
// pass the library check, and no box may have reported success over libraries unlike a successful
// run's. Registry rows are compared by where they hang (the names of the rows above them) and what
// they hold, since every run draws new keys for the rows it writes.
// The sweep samples its statements; LIBRARY_SWEEP_FULL=1 runs every one, SWEEP_ONLY=k only k;
// SWEEP_TRACE=1 prints the first statement that failed in each stopped run.
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>
#include <functional>

#include "BoxesOnlyDialogs.h"
#include "FakeUi.h"
#include "LibraryDump.h"
#include "RegistryFixture.h"
#include "SimulatedLogOn.h"
#include "StatementSweep.h"
#include "common/SettingsStore.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/host/StationClaim.h"
#include "tools/workspaces/ClientWorkspaceBuilder.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"

namespace amb::test {
namespace {

const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 0));
const QString kLibraries[] = {kMainLib, kDocLib};
const QString kMyMatters = QStringLiteral("My Matters");
constexpr int kMjones = 22;
constexpr int kTbrown = 23;
constexpr int kAlee = 24;

// An administrator who goes on wherever asked and names the workspace and the folder library.
class Administrator : public BoxesOnlyDialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    boxes << request.text;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    return BoxAnswer::Yes;
  }
  std::optional<QString> InputBox(const QString& prompt, const QString&, const QString&) override {
    return prompt.contains(QLatin1String("workspace")) ? kMyMatters : kMainLib;
  }
  QStringList boxes;
};

// Every REGISTRY row as the path of names (and values) of the rows it hangs under, and its own
// values; a row under no row of the table starts from its ENTITYID, which then names a person or a
// row laid before the runs.
QStringList RegistryPaths(dmsim::LibraryDatabase& db) {
  struct Entry {
    int Parent;
    QString Label;
    QString Values;
  };
  QHash<int, Entry> rows;
  QList<int> order;
  for (const auto& r : db.Run(QStringLiteral("SELECT SYSTEM_ID, ENTITYID, ENTITYSCOPE, NAME, DATA, TYPE, "
                                             "DATATYPE FROM \"%1\".REGISTRY")
                                  .arg(db.Owner()))
                           .Rows) {
    const auto text = [&](int i) { return r[i].isNull() ? QStringLiteral("NULL") : r[i].toString(); };
    rows.insert(r[0].toInt(), {r[1].toInt(), QStringLiteral("%1:%2(%3)").arg(text(2), text(3), text(4)),
                               QStringLiteral("%1|%2|%3").arg(text(5), text(6), text(4))});
    order << r[0].toInt();
  }
  QStringList lines;
  for (const int id : order) {
    QString path = rows[id].Label;
    int at = rows[id].Parent;
    for (int depth = 0; rows.contains(at) && depth < 16; ++depth) {
      path = rows[at].Label + u'/' + path;
      at = rows[at].Parent;
    }
    lines << QStringLiteral("REGISTRY %1 %2 = %3").arg(QString::number(at), path, rows[id].Values);
  }
  return lines;
}

// The lines one list holds more often than the other: repeated items make repeated lines.
QString CountedDifferences(const QStringList& wanted, const QStringList& found) {
  QMap<QString, int> balance;
  for (const QString& line : wanted) ++balance[line];
  for (const QString& line : found) --balance[line];
  QStringList missing, extra;
  for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
    if (it.value() > 0) missing << QStringLiteral("%1x %2").arg(QString::number(it.value()), it.key());
    if (it.value() < 0) extra << QStringLiteral("%1x %2").arg(QString::number(-it.value()), it.key());
  }
  return QStringLiteral("missing: ") + missing.join(QStringLiteral("; ")).left(600) +
         QStringLiteral(" | extra: ") + extra.join(QStringLiteral("; ")).left(600);
}

// One program run on a workstation's copies of the libraries.
class Station : public SweptStation {
 public:
  Station(const dmsim::SessionConfig& base, const QString& folder)
      : SweptStation(base, folder, kMainLib, kNow), claims_(folder + QStringLiteral("/claims")) {
    state.Dialog = &admin;
    state.Claims = &claims_;
    state.Program.ClientName = QStringLiteral("MORVEL KESTRIN");
    LogOnAndConnect({kDocLib, kMainLib});
  }

  QString LastBox() const { return admin.boxes.isEmpty() ? QString() : admin.boxes.last(); }
  // Both libraries, each line led by its library's name; registry rows by their paths.
  QStringList Dump() {
    QStringList lines;
    for (const QString& library : kLibraries) {
      dmsim::LibraryDatabase& db = *Sim().Session()->Database(library);
      QStringList own = RegistryPaths(db);
      for (const QString& line : DumpLibrary(db).Lines)
        if (!line.startsWith(QLatin1String("REGISTRY: "))) own << line;
      own.sort();
      for (const QString& line : own) lines << library + QStringLiteral(": ") + line;
    }
    return lines;
  }
  QStringList Breaches() { return LibraryBreaches(Sim(), kLibraries); }

  Administrator admin;

 private:
  host::StationClaims claims_;
};

struct WorkspaceCommand {
  const char* Name;
  std::function<void(SharedState&)> Run;
  QRegularExpression Success;  // the closing box of a successful run
  bool BareItems;              // JSMITH's workspace holds items without properties
  QStringList Counted{};       // the work its closing box counts, each count's text after its number
};

const WorkspaceCommand kCommands[] = {
    {"ClientWorkspaceBuilder", [](SharedState& s) { MorvelWSCleanup(s); },
     QRegularExpression(QStringLiteral("^Finished cleaning up 1 libraries")), true},
    {"RemoveDuplicateWorkspaces",
     [](SharedState& s) { MNRemoveDupWorkspaces_Click(s); },
     QRegularExpression(QStringLiteral("^\\d+ duplicated workspace\\(s\\) removed from library MAINLIB$")),
     false,
     {QStringLiteral("duplicated workspace(s) removed")}},
};

struct SweepCase {
  const char* Name;
  Engine Db;
  size_t Command;
};

class WorkspaceCommandSweep : public RegistryFixture, public ::testing::WithParamInterface<SweepCase> {
 protected:
  void SetUp() override {
    StartMode(GetParam().Db == Engine::Oracle ? RegistryMode::Oracle : RegistryMode::SqlServerLike);
  }

  // In MAINLIB: JSMITH's workspace (for the builder: one that lost its NAME row) holds three items linking
  // folder 520 and two linking folder 90, and for the builder two items without properties (one folder "Lease
  // review [1234.0001]" fits, none fits "Ghost"); MJONES has no registry row, ALEE only one that is no
  // control record, TBROWN may not log on; the rows of a lost item of matter folder 510 (written by
  // MJONES, typed by ALEE) are left over.
  void Lay(bool bareItems) {
    for (const QString& library : kLibraries)
      Exec(library, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY VARCHAR(32) NULL, "
                                   "TABLE_NAME VARCHAR(32) NULL, SID INT NULL, STATUS INT NULL)"));
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.PEOPLE SET ALLOW_LOGIN = 'N' WHERE SYSTEM_ID = %1").arg(kTbrown));
    Workspace(kMainLib, 1000, 1100, kMyMatters);
    if (bareItems) Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 1101"));
    Item(kMainLib, 1100, 1200, QStringLiteral("Zebra"), QStringLiteral("90"));
    Item(kMainLib, 1100, 1250, QStringLiteral("Zebra"), QStringLiteral("90"));
    for (int node : {1300, 1400, 1500})
      Item(kMainLib, 1100, node, QStringLiteral("North Yard"), QStringLiteral("520"));
    AddFolder(kMainLib, 90, QStringLiteral("Zebra"));
    AddFolder(kMainLib, 520, QStringLiteral("North Yard"));
    AddFolder(kMainLib, 500, QStringLiteral("Lease review [1234.0001]"));
    const auto bareItem = [&](int id, const QString& text) {
      Row(kMainLib, id, QStringLiteral("REGISTRY"), 1100, QStringLiteral("WM") + text.left(13), text,
          QStringLiteral("SubTree"));
    };
    if (bareItems) {
      bareItem(2000, QStringLiteral("Lease review [1234.0001] archive"));
      bareItem(2100, QStringLiteral("Ghost"));
    }
    Row(kMainLib, 1600, QStringLiteral("USER"), kAlee, QStringLiteral("SETTINGS"), QStringLiteral("x"),
        QStringLiteral("SubTree"));
    AddFolder(kMainLib, 510, QStringLiteral("Dispute [1002.0001]"));
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                        "ITEM_TYPE, MATTER, AUTHOR, TYPIST) VALUES (700, 700, 'Claim', 1, 'D', 62, %1, "
                        "99), (701, 701, 'Note', 1, 'D', 62, 99, %2)")
             .arg(QString::number(kMjones), QString::number(kAlee)));
    const QString text = QStringLiteral("Dispute [1002.0001]");
    const QStringList names = {"NAME", "DESCRIPTION", "LINKNAME", "LINKID", "LIBRARY"};
    const QStringList values = {text, text + QStringLiteral("-MAINLIB"), text, QStringLiteral("510"),
                                kMainLib};
    for (int i = 0; i < names.size(); ++i)
      Row(kMainLib, 3001 + i, QStringLiteral("REGISTRY"), 3000, names[i], values[i],
          QStringLiteral("String"));
  }

  SweptRun RunCommand(const WorkspaceCommand& command, const QString& folder, int k, bool stop) {
    Station w(laidOut.Base(), folder);
    SweptRun outcome = RunOnStation(w, command.Run, k, stop);
    outcome.Reported = command.Success.match(outcome.LastBox).hasMatch();
    return outcome;
  }

  void Sweep(const WorkspaceCommand& command) {
    Lay(command.BareItems);
    laidOut.Save(*sim);
    const SweptRun first = RunCommand(command, laidOut.NewStation(QStringLiteral("clean")), 0, false);
    ASSERT_TRUE(first.Reported) << first.LastBox.toStdString();
    ASSERT_EQ(first.Breaches, QStringList());
    const SweptRun expected = RunCommand(command, dir.path() + QStringLiteral("/clean"), 0, false);
    ASSERT_TRUE(expected.Reported) << expected.LastBox.toStdString();
    ASSERT_EQ(expected.Breaches, QStringList());
    // What the check finds in the libraries as laid (items the builder is to repair) is no fault of
    // a stopped run.
    const QStringList laid = Station(laidOut.Base(), laidOut.NewStation(QStringLiteral("laid"))).Breaches();
    SweepPlan plan;
    plan.Title = GetParam().Name;
    plan.Command = command.Name;
    plan.Counted = command.Counted;
    plan.Run = [&](const QString& folder, int k, bool stop) { return RunCommand(command, folder, k, stop); };
    plan.NewStation = [&](int k) { return laidOut.NewStation(QStringLiteral("k%1").arg(k)); };
    // Repeated items make repeated lines: the report counts them.
    plan.Differences = CountedDifferences;
    plan.StopLeft = [&](const QString& breach) { return !laid.contains(breach); };
    plan.RerunReports = true;
    SweepEveryStatement(plan, first, expected);
  }

  LaidLibraries laidOut{dir.path(), kLibraries};
};

TEST_P(WorkspaceCommandSweep, EveryStoppedRunIsFinishedByTheNext) {
  Sweep(kCommands[GetParam().Command]);
}

const SweepCase kCases[] = {{"SqlServer_ClientWorkspaceBuilder", Engine::SqlServer, 0},
                            {"Oracle_ClientWorkspaceBuilder", Engine::Oracle, 0},
                            {"SqlServer_RemoveDuplicateWorkspaces", Engine::SqlServer, 1},
                            {"Oracle_RemoveDuplicateWorkspaces", Engine::Oracle, 1}};
INSTANTIATE_TEST_SUITE_P(Commands, WorkspaceCommandSweep, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace amb::test
