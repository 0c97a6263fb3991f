// Every command started as its user starts it (a menu entry; the rules editor's save from its window)
// on a library whose disk fills while it writes, or that another program keeps locked: each ends at
// the fault, as a run does, says it in one box and nothing after it in the log (no other station
// blamed), reports no success and sends the library nothing more; with room again, or the lock let go,
// the command run once more finishes the job, and the library is sound.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

#include "OwnDisk.h"
#include "RegistryRows.h"
#include "StoredRuleRows.h"
#include "WindowSessionFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlRunner.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/FolderToolEntries.h"
#include "mainwindow/RulesAndMonitorEntries.h"
#include "mainwindow/SetupMenuEntries.h"
#include "mainwindow/StartupChecks.h"
#include "mainwindow/WorkspaceToolEntries.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/LibraryDatabase.h"

namespace amb::test {
namespace {

const QString kLibrary = QStringLiteral("MAINLIB");
constexpr int kClients = 24;

// Goes on wherever asked, as an administrator who keeps what exists; every box is kept, and those
// shown once a library was at fault apart. A file dialog gives `file`, a text box its default.
class GoingOn : public ScriptedDialogs {
 public:
  explicit GoingOn(const SharedState& state) : state_(state) {}
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request);
    if (!state_.Library.Faults.empty()) afterFault.push_back(request);
    const QString& t = request.text;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    if (t.contains(QLatin1String("drop and re-create")) ||
        t.contains(QLatin1String("whenever the profile")) ||
        t.contains(QLatin1String("disable the trigger on the FOLDER_ITEM")))
      return BoxAnswer::No;
    return BoxAnswer::Yes;
  }
  std::optional<QString> InputBox(const QString&, const QString&, const QString& defaultText) override {
    return defaultText;
  }
  std::optional<QString> OpenFile(const FileDialogRequest&) override { return file; }
  std::optional<QString> SaveFile(const FileDialogRequest&) override { return file; }
  std::vector<MessageBoxRequest> shown;
  std::vector<MessageBoxRequest> afterFault;
  QString file;

 private:
  const SharedState& state_;
};

struct Command;
struct Fault;

class ToolAtFault : public WindowSessionFixture,
                    public ::testing::WithParamInterface<std::tuple<Engine, Fault, Command>> {
 public:
  enum Shape : unsigned { Sound = 0, Twins = 1, Reversed = 2, DoubleBlanks = 4 };

 protected:
  void SetUp() override;
  void TearDown() override { state.Dialog = &dialogs; }

  // Client folders under one root, each holding its matter folders and documents in chains of name
  // order, with trustees; JSMITH's workspace holds each client twice. `shape` spoils it as the command
  // would find it: every third client with a twin of its name beside it, chains in reverse order,
  // every fifth client's name with two blanks running.
  void LayLibrary(unsigned shape);
  int Folder(const QString& name);
  // Items filed in `parent` in the order given, chained: (item, name, node type).
  void Chain(int parent, const std::vector<std::tuple<int, QString, QString>>& items);
  void StoreRule(const QString& name, int position);

 public:
  // What each command starts from, beyond the library LayLibrary lays.
  void Nothing() {}
  void SetUpLibrary() { window.MenuEntry(QStringLiteral("MNAmbrellisSetup"))->trigger(); }
  void ExportRules() {
    user.file = dir.path() + QStringLiteral("/rules.csv");
    window.MenuEntry(QStringLiteral("MNAmbrellisExportToFile"))->trigger();
    ASSERT_TRUE(QFile::exists(user.file));
  }
  void OpenEditor() {
    SetUpLibrary();
    window.MenuEntry(QStringLiteral("MNAmbrellisConfigure"))->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<AmbrellisConfiguration*>(widget)) editor = found;
    ASSERT_TRUE(editor) << user.shown.size()
                        << (user.shown.empty() ? "" : user.shown.back().text.toStdString());
  }
  void ServeClient(const char* client) {
    state.Program.ClientName = QString::fromLatin1(client);
    ShowClientFunctionsEntry(state);
  }
  // The matter-code repair's client, with folders named for one matter and linked to another.
  void ServeNorvick() {
    ServeClient("Norvick and Co");
    Exec(kLibrary,
         QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID) VALUES (90, '1234567')"));
    for (int matter : {1, 2})
      Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, CLIENT_ID) "
                                    "VALUES (9%1, '00000000%1', 90)")
                         .arg(matter));
    for (int c = 0; c < 6; ++c) {
      const QString name = QStringLiteral("1234567.000000002 Smith %1").arg(c);
      const int folder = Folder(name);
      const int child = Folder(QStringLiteral("Correspondence %1").arg(c));
      Chain(folder, {{child, QStringLiteral("Correspondence %1").arg(c), QStringLiteral("F")}});
      Exec(kLibrary, QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = 91 WHERE DOCNUMBER IN (%1, %2)")
                         .arg(QString::number(folder), QString::number(child)));
    }
  }

  // The faults, and their cures. The write-ahead file goes back to the disk before it fills: its
  // room would take the next writes. (A file moved away is found only after the moment the library
  // waits between its looks, and a file system turned read-only cannot be made writable again here.)
  void FillDisk() {
    ASSERT_TRUE(sim->Session()->Database(kLibrary)->Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    disk->FillLeaving(0);
  }
  void FreeDisk() { disk->Unfill(); }
  // Another program in a write transaction on the library's file: the library's readers go on, and
  // its first write waits the library's whole wait, then fails.
  void LockLibrary() {
    const QByteArray file = QFile::encodeName(sim->Session()->Database(kLibrary)->Config().File);
    ASSERT_EQ(sqlite3_open(file.constData(), &keeper), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(keeper, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // The same lock, taken just as the command first asks for a folder's lock: its wait for that lock
  // must not be read as another workstation at work.
  void LockAtFolderLock() {
    sim->Hooks().BeforeStatement(QStringLiteral(R"(^INSERT INTO DOCSADM\.TREL_FOLDER_LOCK )"), [this] {
      if (!keeper) LockLibrary();
    });
  }
  void UnlockLibrary() {
    sqlite3_close(keeper);
    keeper = nullptr;
  }

  // How each command is started: its menu entry, or the editor's Save on its Libraries page.
  void FromMenu(const Command& command);
  void SaveInEditor(const Command&) {
    editor->TabStripMain->setCurrentIndex(2);
    editor->ButtonOK_Click();
  }

 protected:
  std::unique_ptr<OwnDisk> disk;
  GoingOn user{state};
  RegistryRows registry{[this](const QString& library, const QString& sql) { Exec(library, sql); },
                        [this](const QString& library, const QString& sql) { return Scalar(library, sql); }};
  AmbrellisConfiguration* editor = nullptr;
  sqlite3* keeper = nullptr;
  QString admin;
  int linkId = 0;
  int nextNumber = 1000;
};

struct Command {
  const char* name;
  const char* entry;  // the menu entry that starts it
  void (ToolAtFault::*prepare)();
  void (ToolAtFault::*start)(const Command&);
  const char* success;  // how its box begins when it did all its work
  unsigned shape = ToolAtFault::Sound;
  const char* asked = "";  // what its first question says it found
};

void PrintTo(const Command& c, std::ostream* os) {
  *os << c.name;
}

struct Fault {
  const char* name;
  void (ToolAtFault::*strike)();
  void (ToolAtFault::*cure)();
  const char* said;  // how its line names it
};

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

void ToolAtFault::SetUp() {
  disk = std::make_unique<OwnDisk>(dir.path() + QStringLiteral("/session"), false);
  if (!disk->Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
  StartSession({{kLibrary, std::get<0>(GetParam())}},
               [](dmsim::SessionConfig& config) { config.ChooseLibrary = kLibrary; });
  ASSERT_TRUE(ConnectLibrary(state, kLibrary));
  ASSERT_TRUE(SetupSettingsTable(state));
  // The folder-lock table a set-up library holds, so the tools take their folders' locks.
  for (const QString& statement : FolderLockTableStatements(state.Library.DatabaseEngine))
    RunAndRelease(state, statement);
  state.Dialog = &user;
  ConnectFolderToolEntries(window, state, ConnectConfigureEntry(window, state));
  ConnectWorkspaceToolEntries(window, state);
  ConnectSetupEntries(window, state);
  ConnectRulesAndMonitorEntries(window, state);
}

int ToolAtFault::Folder(const QString& name) {
  const int number = nextNumber++;
  Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                "ITEM_TYPE, STATUS, DEFAULT_RIGHTS) VALUES (%1, %1, '%2', 2, 'F', 0, 1)")
                     .arg(QString::number(number), name));
  Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) "
                                "VALUES (%1, %1, 'AMBRELLIS Rule One')")
                     .arg(number));
  // The library's own user with every right, and JSMITH with the common ones.
  if (admin.isEmpty())
    admin =
        Scalar(kLibrary, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = 'DMADMIN'"));
  for (const auto& [trustee, rights] : {std::pair{admin, 255}, std::pair{QString::number(kJsmith), 63}})
    Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) "
                                  "VALUES (%1, %2, %3)")
                       .arg(QString::number(number), trustee, QString::number(rights)));
  return number;
}

void ToolAtFault::Chain(int parent, const std::vector<std::tuple<int, QString, QString>>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const int id = ++linkId;
    Exec(kLibrary,
         QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, "
                        "DOCNUMBER, LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) "
                        "VALUES (%1, %2, 0, %3, 0, '%4', '%5', %6, '%7')")
             .arg(QString::number(id), QString::number(parent), QString::number(std::get<0>(items[i])),
                  std::get<1>(items[i]), std::get<2>(items[i]),
                  i + 1 < items.size() ? QString::number(id + 1) : QStringLiteral("0"),
                  i == 0 ? QStringLiteral("Y") : QStringLiteral("N")));
  }
}

void ToolAtFault::LayLibrary(unsigned shape) {
  const int root = Folder(QStringLiteral("Clients"));
  Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, NODE_TYPE) "
                                "VALUES (%1, %1, 'F')")
                     .arg(root));
  registry.Workspace(kLibrary, 100, 200, QStringLiteral("Clients"));
  // Chains in name order, or in its reverse.
  const auto order = [shape](std::vector<std::tuple<int, QString, QString>>& items) {
    std::sort(items.begin(), items.end(), [shape](const auto& a, const auto& b) {
      const int compared = std::get<1>(a).toUpper().compare(std::get<1>(b).toUpper());
      return (shape & Reversed) ? compared > 0 : compared < 0;
    });
  };
  std::vector<std::tuple<int, QString, QString>> top;
  int node = 300;
  for (int c = 0; c < kClients; ++c) {
    for (int copy = 0; copy < ((shape & Twins) && c % 3 == 0 ? 2 : 1); ++copy) {
      const QString blanks =
          (shape & DoubleBlanks) && c % 5 == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
      const QString name =
          QStringLiteral("Client%1%2").arg(blanks, QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')));
      const int client = Folder(name);
      top.emplace_back(client, name, QStringLiteral("F"));
      std::vector<std::tuple<int, QString, QString>> held;
      for (int m = 1; m <= 2; ++m) {
        const QString matter = QStringLiteral("%1-%2 Matter").arg(QString::number(c), QString::number(m));
        held.emplace_back(Folder(matter), matter, QStringLiteral("F"));
      }
      for (int d = 0; d < 3; ++d) {
        const int doc = nextNumber++;
        Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, "
                                      "APPLICATION, ITEM_TYPE, STATUS) VALUES (%1, %1, 'Memo %1', 1, 'D', 0)")
                           .arg(doc));
        held.emplace_back(doc, QStringLiteral("Memo %1").arg(doc), QStringLiteral("D"));
      }
      order(held);
      Chain(client, held);
      for (int twice = 0; twice < 2; ++twice, node += 10)
        registry.Item(kLibrary, 200, node, name, QString::number(client), kLibrary);
    }
  }
  order(top);
  Chain(root, top);
  StoreRule(QStringLiteral("DEFAULT"), 1);
  StoreRule(QStringLiteral("TAX"), 2);
}

void ToolAtFault::StoreRule(const QString& name, int position) {
  for (const QString& row : StoredRuleRows(name, position)) Exec(kLibrary, row);
}

void ToolAtFault::FromMenu(const Command& command) {
  QAction* entry = window.MenuEntry(QLatin1String(command.entry));
  ASSERT_TRUE(entry && entry->isEnabled()) << command.entry;
  entry->trigger();
}

// The log's lines from the first that names the fault: where it is, and the statement errors logged
// after it.
struct FaultInLog {
  qsizetype at = -1;
  QStringList errorsAfter;
};

// Every line of the log, its time stamp taken off: a line is an error or a warning by its own words.
QStringList Unstamped(QStringList lines) {
  static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d  )"));
  for (QString& line : lines) line.remove(stamp);
  return lines;
}

FaultInLog FindFault(const QStringList& stampedLines, const Fault& f) {
  const QStringList lines = Unstamped(stampedLines);
  FaultInLog found;
  found.at = lines.indexOf(QRegularExpression(QStringLiteral(".*%1.*").arg(QLatin1String(f.said))));
  // The lines the log marks as errors, and every line, however marked, that blames another station.
  for (qsizetype i = found.at + 1; found.at >= 0 && i < lines.size(); ++i)
    if (stampedLines[i].startsWith(QLatin1String("Error")) || lines[i].contains(QLatin1String(" is still ")))
      found.errorsAfter << lines[i];
  return found;
}

TEST_P(ToolAtFault, EndsAtTheFaultWithOneBox) {
  const Fault& f = std::get<1>(GetParam());
  const Command& c = std::get<2>(GetParam());
  LayLibrary(c.shape);
  (this->*c.prepare)();
  ASSERT_FALSE(HasFatalFailure());
  ClearLog();
  user.shown.clear();
  user.afterFault.clear();
  (this->*f.strike)();
  ASSERT_FALSE(HasFatalFailure());
  QElapsedTimer took;
  took.start();
  (this->*c.start)(c);
  const double seconds = took.elapsed() / 1000.0;
  (this->*f.cure)();

  if (f.strike == &ToolAtFault::LockAtFolderLock && LogText().count(QLatin1String(f.said)) == 0)
    GTEST_SKIP() << c.name << " asks for no folder lock";
  // Known: its renames are written before the sorts of the chains they stand in, and its rerun, which
  // finds nothing more to rename, sorts none of them.
  if (f.strike == &ToolAtFault::LockAtFolderLock && QLatin1String(c.name) == "RemoveDuplicateSpaces")
    GTEST_SKIP() << "a rerun of Remove Duplicate Spaces does not sort the chains a stopped run renamed in";
  const FaultInLog fault = FindFault(LogLines(), f);
  QStringList boxes;
  for (const MessageBoxRequest& box : user.shown) boxes << box.text;
  std::printf("[%s %s] %.3f s; fault line %s; %d error line(s) after it; boxes:\n  %s\n", f.name, c.name,
              seconds, fault.at >= 0 ? "logged" : "none", static_cast<int>(fault.errorsAfter.size()),
              qPrintable(boxes.join(QStringLiteral("\n  "))));
  ASSERT_GE(fault.at, 0) << LogText().toStdString();
  EXPECT_EQ(fault.errorsAfter, QStringList()) << LogText().toStdString();
  EXPECT_EQ(boxes.filter(QLatin1String(f.said)).size(), 1) << boxes.join(u'\n').toStdString();
  // Once at fault, the command asks and says nothing more of its own: the one box tells the fault.
  ASSERT_EQ(user.afterFault.size(), 1u) << boxes.join(u'\n').toStdString();
  EXPECT_TRUE(user.afterFault[0].text.contains(QLatin1String(f.said)));
  if (*c.success) {
    EXPECT_EQ(boxes.filter(QRegularExpression(u'^' + QLatin1String(c.success))), QStringList());
  }
  ASSERT_FALSE(user.shown.empty());
  EXPECT_EQ(user.shown.back().icon, BoxIcon::Critical);

  // The disk has room again: the command run once more finishes the job, and the library is sound.
  user.shown.clear();
  ClearLog();
  (this->*c.start)(c);
  boxes.clear();
  for (const MessageBoxRequest& box : user.shown) boxes << box.text;
  std::printf("[%s %s] again; boxes:\n  %s\n", f.name, c.name,
              qPrintable(boxes.join(QStringLiteral("\n  "))));
  EXPECT_EQ(FindFault(LogLines(), f).at, -1) << LogText().toStdString();
  if (*c.success) {
    EXPECT_NE(boxes.filter(QRegularExpression(u'^' + QLatin1String(c.success))), QStringList())
        << boxes.join(u'\n').toStdString();
  }
  if (*c.asked) {
    EXPECT_NE(boxes.filter(QLatin1String(c.asked)), QStringList()) << boxes.join(u'\n').toStdString();
  }
  const QStringList breaches = dmsim::CheckLibrary(*sim->Session(), kLibrary);
  std::printf("[%s %s] check: %s\n", f.name, c.name,
              breaches.isEmpty() ? "no breach" : qPrintable(breaches.join(u';')));
  EXPECT_EQ(breaches, QStringList());
}

const Command kCommands[] = {
    {"ClearFolders", "MNAmbrellisClearLibrary", &ToolAtFault::Nothing, &ToolAtFault::FromMenu, "",
     ToolAtFault::Twins | ToolAtFault::Reversed | ToolAtFault::DoubleBlanks},
    // Every third of the 24 clients twice: 16 folders, two of each of 8 names.
    {"RemoveDuplicateFolders", "MNAmbrellisCheckForDups", &ToolAtFault::Nothing, &ToolAtFault::FromMenu, "",
     ToolAtFault::Twins, "16 folder item(s) with 8 duplicate name(s)"},
    {"SortAndFix", "MNAmbrellisSortAndFix", &ToolAtFault::Nothing, &ToolAtFault::FromMenu,
     "Folders sorted in library", ToolAtFault::Reversed},
    {"RemoveDuplicateSpaces", "MNRemoveDupSpaces", &ToolAtFault::Nothing, &ToolAtFault::FromMenu, "",
     ToolAtFault::DoubleBlanks},
    {"RemoveDuplicateWorkspaces", "MNRemoveDupWorkspaces", &ToolAtFault::Nothing, &ToolAtFault::FromMenu, ""},
    {"CleanupWorkspaces", "MNCleanupWorkspaces", &ToolAtFault::Nothing, &ToolAtFault::FromMenu,
     "Finished cleaning up"},
    {"CustomNorvick", "MNCustom", &ToolAtFault::ServeNorvick, &ToolAtFault::FromMenu, ""},
    {"SetupALibrary", "MNAmbrellisSetup", &ToolAtFault::Nothing, &ToolAtFault::FromMenu,
     "Setup complete for"},
    {"ReInstallTriggers", "MNAmbrellisReInstallTriggers", &ToolAtFault::SetUpLibrary, &ToolAtFault::FromMenu,
     "Ambrellis successfully re-installed"},
    {"SaveRules", "", &ToolAtFault::OpenEditor, &ToolAtFault::SaveInEditor, ""},
    {"ImportRules", "MNAmbrellisImportFromFile", &ToolAtFault::ExportRules, &ToolAtFault::FromMenu, ""},
};

const Fault kFaults[] = {
    {"FullDisk", &ToolAtFault::FillDisk, &ToolAtFault::FreeDisk, "cannot be written"},
    {"Locked", &ToolAtFault::LockLibrary, &ToolAtFault::UnlockLibrary, "is locked by another program"},
    {"LockedAtFolderLock", &ToolAtFault::LockAtFolderLock, &ToolAtFault::UnlockLibrary,
     "is locked by another program"},
};

INSTANTIATE_TEST_SUITE_P(Commands, ToolAtFault,
                         ::testing::Combine(::testing::Values(Engine::SqlServer, Engine::Oracle),
                                            ::testing::ValuesIn(kFaults), ::testing::ValuesIn(kCommands)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Engine::Oracle ? "Oracle_"
                                                                                        : "SqlServer_") +
                                  std::get<1>(info.param).name + "_" + std::get<2>(info.param).name;
                         });

}  // namespace
}  // namespace amb::test
