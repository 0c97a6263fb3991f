// A stop from the system (SIGTERM, SIGINT, SIGHUP) where a person leaves the program: a folder tool
// at its question, in the middle of its work or at its closing box, the editor (also while its test
// message waits for a mail server that fell silent), an administration window, the idle window and
// an attended run's closing box. The program runs on a virtual display of the test's own and is
// worked by its keys; every stop ends it with exit code 3 and a log line that says what was in hand,
// and the work left is finished by running the command again.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>

#include "DefaultStopSignals.h"
#include "SessionCheck.h"
#include "SmtpSink.h"
#include "VirtualDisplay.h"
#include "files/UserFile.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "platform/dmsim/StatementRecording.h"

namespace {

using amb::dmsim::Engine;

const QString kTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
const QString kEditorTitle = QStringLiteral("Ambrellis\u2122 Configuration and Rules Definition");
const QString kPendingRowsTitle = QStringLiteral("Pending Rows");
const QString kClearQuestion = QStringLiteral("Warning: This option will clear all folders");
const QString kCleared = QStringLiteral("folder information has been cleared");
const QString kMergeResults = QStringLiteral("Results for library ");
const QString kMergeMember = QStringLiteral("Processing duplicate item #");

struct Stop {
  int signal;
  const char* name;
};
constexpr Stop kStops[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The fixture's steps are open to the table of places below.
class StopSignal : public ::testing::TestWithParam<Engine> {
 public:
  void SetUp() override {
    if (const QString why = screen.Start(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  }

  QString Session() const { return dir->path() + QStringLiteral("/library/session.ini"); }
  QString Settings() const { return dir->path() + QStringLiteral("/settings"); }

  QProcessEnvironment Environment(bool onScreen) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       onScreen ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DISPLAY"), screen.Name());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), Settings());
    environment.insert(QStringLiteral("TEMP"), dir->path());
    environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), dir->path() + QStringLiteral("/claims"));
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), dir->path() + QStringLiteral("/monitor"));
    environment.insert(QStringLiteral("AMBRELLIS_DM"), Session());
    if (onScreen && recordStatements)
      environment.insert(QStringLiteral("AMBRELLIS_DMSIM_RECORD"), Recording());
    return environment;
  }

  // The statements the program on screen has run so far, when it records them.
  QString Recording() const { return dir->path() + QStringLiteral("/statements.rec"); }
  QStringList Recorded() const {
    std::vector<amb::dmsim::LibraryDatabase::RunRecord> records;
    QString error;
    // A statement half written is left for the next read.
    amb::dmsim::ReadStatementRecording(Recording(), &records, &error);
    QStringList texts;
    for (const auto& record : records) texts << record.Sql;
    return texts;
  }
  // Whether a statement after the first `before` matches `pattern` (any statement when it is empty).
  bool RanSince(qsizetype before, const QString& pattern) const {
    const QStringList texts = Recorded();
    const QRegularExpression match(pattern, QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = before; i < texts.size(); ++i)
      if (pattern.isEmpty() || match.match(texts[i]).hasMatch()) return true;
    return false;
  }

  int Dmsim(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(Environment(false));
    process.start(QStringLiteral(DMSIM_TOOL), arguments);
    if (!process.waitForFinished(240000)) return -1;
    output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitCode();
  }

  // A library of the test's engine, set up, with `documents` documents filed by an unattended run
  // (the folder tools' work), `twinned` more filed while the root folder went by another name (see
  // FileUnderARenamedRoot), and `queued` more waiting in the queue.
  void PrepareLibrary(int documents, int queued = 0, int twinned = 0) {
    dir.emplace();
    QDir().mkpath(Settings());
    QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    const QString engine =
        GetParam() == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver");
    ASSERT_EQ(Dmsim({QStringLiteral("init"), dir->path() + QStringLiteral("/library"),
                     QStringLiteral("--engine"), engine}),
              0)
        << output.toStdString();
    ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--session"), Session()}), 0)
        << output.toStdString();
    ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(documents), QStringLiteral("--session"),
                     Session()}),
              0)
        << output.toStdString();
    ASSERT_NO_FATAL_FAILURE(FileTheQueue());
    if (twinned > 0) {
      ASSERT_NO_FATAL_FAILURE(FileUnderARenamedRoot(twinned));
    }
    if (queued > 0) {
      ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(queued), QStringLiteral("--session"),
                       Session()}),
                0)
          << output.toStdString();
    }
    RemoveLogs();
  }

  // An unattended run that files the queue.
  void FileTheQueue() {
    QProcess run;
    run.setProcessEnvironment(Environment(false));
    run.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
    ASSERT_TRUE(run.waitForFinished(240000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  }

  // Duplicate folders as a library gets them: its one root folder renamed while `documents` more
  // are filed, which makes a second root and a second of each folder under it, then named as before.
  void FileUnderARenamedRoot(int documents) {
    const QString root = Count(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.ROOT_OBJECT"));
    const QString name =
        Count(QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = ") + root);
    const auto rename = [&](const QString& to) {
      for (const char* change : {"UPDATE DOCSADM.PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2",
                                 "UPDATE DOCSADM.ROOT_OBJECT SET DISPLAYNAME = '%1' WHERE DOCNUMBER = %2",
                                 "UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = '%1' WHERE DOCNUMBER = %2"})
        ASSERT_EQ(Count(QString::fromLatin1(change).arg(to, root)), QString()) << change;
    };
    ASSERT_NO_FATAL_FAILURE(rename(name + QStringLiteral(" OLD")));
    ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(documents), QStringLiteral("--session"),
                     Session()}),
              0)
        << output.toStdString();
    ASSERT_NO_FATAL_FAILURE(FileTheQueue());
    ASSERT_NO_FATAL_FAILURE(rename(name));
    ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ROOT_OBJECT")), QStringLiteral("2"));
  }

  // The first cell of `sql`'s answer; empty for a change, the error text when it failed.
  QString Count(const QString& sql) {
    QString error;
    const auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    if (!config) return error;
    amb::dmsim::Simulator sim(*config);
    const auto result = sim.Session()->Database(config->Libraries.front().Name)->Run(sql);
    if (!result.Ok) return result.Message;
    return result.Rows.empty() ? QString() : result.Rows[0][0].toString();
  }
  // Profiles, which the clear deletes one folder at a time once its first steps are done.
  QString Profiles() { return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE")); }
  QString Waiting() { return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")); }
  // Names held by more than one root folder, or by more than one folder in one folder.
  QString DuplicateNames() {
    return Count(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM (SELECT DISPLAYNAME FROM DOCSADM.ROOT_OBJECT GROUP BY DISPLAYNAME HAVING COUNT(*) > 1) R) + "
        "(SELECT COUNT(*) FROM (SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE = 'F' GROUP BY PARENT, "
        "DISPLAYNAME HAVING COUNT(*) > 1) I)"));
  }

  QString Log() const {
    const QStringList logs =
        QDir(dir->path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files);
    if (logs.isEmpty()) return {};
    QFile file(dir->filePath(logs.first()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  void RemoveLogs() {
    for (const QString& log : QDir(dir->path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}))
      QFile::remove(dir->filePath(log));
  }
  bool WaitForLog(const QString& text, int milliseconds = 120000) const {
    QDeadlineTimer deadline(milliseconds);
    while (!Log().contains(text)) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(20);
    }
    return true;
  }

  // The program with its window on the virtual display, at rest once its start is done and its
  // window has the keyboard.
  void StartOnScreen() {
    program.emplace();
    amb::test::WithDefaultStopSignals(*program);
    program->setProcessEnvironment(Environment(true));
    // Verbose: the tools' progress and closing texts are logged.
    program->start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/V")});
    ASSERT_TRUE(program->waitForStarted());
    ASSERT_TRUE(WaitForLog(QStringLiteral("completed startup sequence"))) << Log().toStdString();
    ASSERT_TRUE(screen.WaitForWindows(kTitle, 1));
    mainWindow = screen.WindowsTitled(kTitle).front();
    ASSERT_TRUE(screen.Focus(kTitle));
  }

  // The boxes shown over the main window.
  QList<quint64> Boxes() const {
    QList<quint64> boxes = screen.WindowsTitled(kTitle);
    boxes.removeAll(mainWindow);
    return boxes;
  }
  // Answers each box that comes with its default button until `done` holds; false when it does not
  // within four minutes.
  bool AnswerBoxesUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(240000);
    for (;;) {
      // The boxes are seen before `done` is asked: a box that comes up after the question is never
      // answered on the strength of an answer given before it was up.
      const QList<quint64> boxes = Boxes();
      if (done()) return true;
      if (deadline.hasExpired()) return false;
      if (boxes.isEmpty()) {
        QThread::msleep(20);
        continue;
      }
      AnswerTheBox("Return");
      while (Boxes().contains(boxes.back()) && !deadline.hasExpired()) QThread::msleep(20);
    }
  }

  // Presses `key` at the box on top (the main window when none is up).
  void AnswerTheBox(const char* key, const char* modifier = nullptr) {
    ASSERT_TRUE(screen.Focus(kTitle));
    screen.Press(key, modifier);
  }
  // Presses `key` at the box on top and waits for a new box (or window) titled `title`.
  void PressForABox(const char* key, const char* modifier = nullptr, const QString& title = kTitle) {
    const QList<quint64> seen = screen.WindowsTitled(title);
    AnswerTheBox(key, modifier);
    ASSERT_TRUE(screen.WaitForAnother(title, seen)) << key << " brought no box\n" << Log().toStdString();
  }
  // Presses `key` (with `modifier`) at the main window until `done`: the window takes the keyboard
  // a moment after it is given it, and a key pressed before is lost.
  void PressAtTheWindow(const char* key, const char* modifier, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 30; ++attempt) {
      ASSERT_TRUE(screen.Focus(kTitle));
      screen.Press(key, modifier);
      QDeadlineTimer deadline(1000);
      while (!deadline.hasExpired()) {
        if (done()) return;
        QThread::msleep(20);
      }
    }
    FAIL() << key << " was never taken";
  }
  // Opens the Tools menu with Alt+T.
  void OpenTheToolsMenu() {
    const QList<quint64> seen = screen.WindowsTitled(QString());
    PressAtTheWindow("t", "Alt_L", [&] { return screen.WaitForAnother(QString(), seen, 0); });
  }
  // Opens "Clear Folders from Library" (the last entry of the Tools menu, one up from the first)
  // and waits for its first question.
  void OpenTheClear() {
    ASSERT_NO_FATAL_FAILURE(OpenTheToolsMenu());
    screen.Press("Up");
    PressForABox("Return");
  }
  // Answers the clear's two questions with Yes; the removals begin.
  void AnswerTheClear() {
    PressForABox("Return");
    AnswerTheBox("Return");
  }
  // Opens "Remove Duplicate &Folders", six entries up from the first of the Tools menu (its
  // mnemonic is shared), and waits for its first box.
  void OpenRemoveDuplicateFolders() {
    ASSERT_NO_FATAL_FAILURE(OpenTheToolsMenu());
    for (int entry = 0; entry < 6; ++entry) screen.Press("Up");
    PressForABox("Return");
  }

  // Remove Duplicate Folders on a library with duplicates, its earlier boxes answered with Yes, at
  // its question whether to merge what it found.
  void OpenTheMergeQuestion() {
    ASSERT_NO_FATAL_FAILURE(OpenRemoveDuplicateFolders());
    ASSERT_TRUE(AnswerBoxesUntil([this] { return Log().contains(kMergeResults) && !Boxes().isEmpty(); }))
        << Log().toStdString();
  }

  // Sends the stop and waits for the end: the exit code, and how long the end took.
  int StopAndFinish(const Stop& stop, qint64* milliseconds) {
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program->processId()), stop.signal);
    const bool ended = program->waitForFinished(60000);
    *milliseconds = clock.elapsed();
    if (!ended) {
      program->kill();
      program->waitForFinished();
      return -1;
    }
    return program->exitStatus() == QProcess::NormalExit ? program->exitCode() : -1;
  }

  // Runs a command to its closing box again, as a person would after the stop, and ends the program
  // with Esc; the log of that run.
  QString RunAgain(const std::function<void()>& toTheClosingBox, const QString& closingLine) {
    RemoveLogs();
    StartOnScreen();
    toTheClosingBox();
    // A box on the way (a folder the stop left half removed) is answered with its default button.
    QDeadlineTimer deadline(240000);
    while (!Log().contains(closingLine) && !deadline.hasExpired()) {
      // The closing line is written before its box shows: a box seen after it is the closing one.
      if (screen.WindowsTitled(kTitle).size() > 1 && !Log().contains(closingLine)) {
        std::printf("a box before the closing line; answered with its default\n");
        AnswerTheBox("Return");
        screen.WaitForWindows(kTitle, 1, 5000);
      }
      QThread::msleep(20);
    }
    EXPECT_TRUE(Log().contains(closingLine)) << Log().toStdString();
    EXPECT_TRUE(screen.WaitForWindows(kTitle, 2)) << "no closing box";
    AnswerTheBox("Return");
    EXPECT_TRUE(screen.WaitForWindows(kTitle, 1));
    AnswerTheBox("Escape");
    EXPECT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    return Log();
  }

  amb::test::VirtualDisplay screen;
  std::optional<QTemporaryDir> dir;
  std::optional<QProcess> program;
  quint64 mainWindow = 0;
  QString output;
  std::optional<amb::test::SmtpSink> sink;  // the library's mail server, when a place names one
  bool recordStatements = false;
};

struct Place {
  const char* name;
  int documents;  // filed before the start
  int queued;     // waiting in the queue
  // Brings the program to the place; false when it cannot be reached.
  std::function<void(StopSignal&)> reach;
  const char* inHand;  // what the log names as stopped
  // The command run again to its end after the stop, and the line that says it ended; none when
  // nothing was left.
  std::function<void(StopSignal&)> rerun;
  const char* rerunEnd;
  int twinned = 0;  // filed under a renamed root: the library's duplicate folders
  // Readies the library before the program starts; nothing when empty.
  std::function<void(StopSignal&)> prepare = {};
  // What the stop must have left undone; none when the rerun tells.
  std::function<void(StopSignal&)> leftUndone = nullptr;
};

// The library's mail server: a sink of the test's that holds the send up as `manner` says.
void SilentMailServer(StopSignal& t, amb::test::SinkManner manner) {
  t.sink.emplace(manner);
  EXPECT_EQ(
      t.Count(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                             "KEY_TYPE, CHAR_VAL) VALUES ('AMBRELLIS', 'SETTINGS', 'EMAIL_SERVER', 1, '%1')")
                  .arg(t.sink->Server())),
      QString());
}

// The editor's "Test" pressed (the second "&E" is the server's box, whose next control is the button)
// and its question answered Yes; the send waits for the silent server.
void SendTheTestMessage(StopSignal& t) {
  t.PressAtTheWindow("F5", nullptr, [&t] { return !t.screen.WindowsTitled(kEditorTitle).isEmpty(); });
  ASSERT_TRUE(t.screen.Focus(kEditorTitle));
  t.screen.Press("e", "Alt_L");
  t.screen.Press("e", "Alt_L");
  t.screen.Press("Tab");
  const QList<quint64> seen = t.screen.WindowsTitled(kTitle);
  t.screen.Press("space");
  ASSERT_TRUE(t.screen.WaitForAnother(kTitle, seen)) << "no question\n" << t.Log().toStdString();
  t.AnswerTheBox("Return");
  ASSERT_TRUE(t.sink->WaitUntilSilent(60000)) << t.Log().toStdString();
}

const Place kPlaces[] = {
    {"the clear at its first question", 40, 0, [](StopSignal& t) { t.OpenTheClear(); },
     "running Clear Folders from Library, the box \"Warning: This option will clear", nullptr, nullptr},
    {"the clear in the middle of its removals", 200, 0,
     [](StopSignal& t) {
       const QString before = t.Profiles();
       t.OpenTheClear();
       t.AnswerTheClear();
       QDeadlineTimer deadline(120000);
       while (t.Profiles() == before && !deadline.hasExpired()) QThread::msleep(5);
       ASSERT_NE(t.Profiles(), before) << "the removals did not start";
     },
     "running Clear Folders from Library",
     // Run again, the clear leaves no folder of the system: its closing box, or the box that says it
     // found none when the stop came after the last, is up once it has listed the folders.
     [](StopSignal& t) {
       t.OpenTheClear();
       t.AnswerTheClear();
       ASSERT_TRUE(t.WaitForLog(QStringLiteral("Identifying folders to remove from library")));
       ASSERT_TRUE(t.screen.WaitForWindows(kTitle, 2, 240000)) << t.Log().toStdString();
       EXPECT_EQ(
           t.Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS%'")),
           QStringLiteral("0"));
       EXPECT_FALSE(t.Log().contains(QStringLiteral("Error"))) << t.Log().toStdString();
     },
     "Identifying folders to remove from library"},
    {"the clear at its closing box", 40, 0,
     [](StopSignal& t) {
       t.OpenTheClear();
       t.AnswerTheClear();
       ASSERT_TRUE(t.WaitForLog(kCleared)) << t.Log().toStdString();
       ASSERT_TRUE(t.screen.WaitForWindows(kTitle, 2)) << "no closing box";
     },
     "the box \"Library ", nullptr, nullptr},
    {"Remove Duplicate Folders at its first question", 40, 0,
     [](StopSignal& t) { t.OpenRemoveDuplicateFolders(); },
     "running Remove Duplicate Folders, the box \"Do you want to set the profile document names", nullptr,
     nullptr},
    {"the merge at its question", 40, 0, [](StopSignal& t) { t.OpenTheMergeQuestion(); },
     "running Remove Duplicate Folders, the box \"Results for library ",
     [](StopSignal& t) { t.OpenRemoveDuplicateFolders(); }, "Finished processing duplicate folder item(s)",
     40},
    {"the merge in the middle of its work", 60, 0,
     [](StopSignal& t) {
       t.OpenTheMergeQuestion();
       // Yes to the merge and to each sort; the second folder merged is well inside the work.
       ASSERT_TRUE(t.AnswerBoxesUntil([&t] { return t.Log().count(kMergeMember) >= 2; }))
           << t.Log().toStdString();
     },
     "running Remove Duplicate Folders", [](StopSignal& t) { t.OpenRemoveDuplicateFolders(); },
     "Finished processing duplicate folder item(s)", 60},
    {"the editor with a change", 10, 0,
     [](StopSignal& t) {
       t.PressAtTheWindow("F5", nullptr, [&t] { return !t.screen.WindowsTitled(kEditorTitle).isEmpty(); });
       ASSERT_TRUE(t.screen.Focus(kEditorTitle));
       t.screen.Press("x");
     },
     "the window \"Ambrellis\u2122 Configuration and Rules Definition", nullptr, nullptr},
    {"the pending rows window", 10, 5,
     [](StopSignal& t) {
       t.PressAtTheWindow("F7", nullptr,
                          [&t] { return !t.screen.WindowsTitled(kPendingRowsTitle).isEmpty(); });
     },
     "Pending Rows", nullptr, nullptr},
    {"the editor's test message to a server that never greets", 10, 0, SendTheTestMessage,
     "the window \"Ambrellis\u2122 Configuration and Rules Definition", nullptr, nullptr, 0,
     [](StopSignal& t) { SilentMailServer(t, amb::test::SinkManner::NeverGreeting); }},
    {"the editor's test message to a server silent after MAIL FROM", 10, 0, SendTheTestMessage,
     "the window \"Ambrellis\u2122 Configuration and Rules Definition", nullptr, nullptr, 0,
     [](StopSignal& t) { SilentMailServer(t, amb::test::SinkManner::SilentAfterMail); }},
    {"the editor's test message to a server silent after the message", 10, 0, SendTheTestMessage,
     "the window \"Ambrellis\u2122 Configuration and Rules Definition", nullptr, nullptr, 0,
     [](StopSignal& t) { SilentMailServer(t, amb::test::SinkManner::SilentAfterMessage); }},
    {"the editor's test message to a server that answers a byte a second", 10, 0, SendTheTestMessage,
     "the window \"Ambrellis\u2122 Configuration and Rules Definition", nullptr, nullptr, 0,
     [](StopSignal& t) { SilentMailServer(t, amb::test::SinkManner::Dripping); }},
    {"the idle window", 10, 0, [](StopSignal&) {}, "nothing was in hand", nullptr, nullptr},
    {"Setup a Library at its question whether to re-create the queue", 10, 5,
     [](StopSignal& t) {
       const QList<quint64> seen = t.screen.WindowsTitled(QString());
       t.PressAtTheWindow("s", "Alt_L", [&] { return t.screen.WaitForAnother(QString(), seen, 0); });
       t.screen.Press("Right");   // "Initial Setup...", its first entry "Setup a Library"
       t.PressForABox("Return");  // "Continue setting up ...?"
       t.PressForABox("Return");  // Yes: the question whether to drop and re-create the queue
     },
     "running Setup a Library, the box \"Table NEEDS_FOLDERING already exists in library", nullptr, nullptr,
     0, nullptr,
     // The set-up ends where it stood: the queue keeps its rows, and nothing after the question runs.
     [](StopSignal& t) {
       EXPECT_EQ(t.Waiting(), QStringLiteral("5"));
       EXPECT_FALSE(t.Log().contains(QStringLiteral("Setup complete"))) << t.Log().toStdString();
       EXPECT_FALSE(t.Log().contains(QStringLiteral("Creating new Profile trigger")))
           << t.Log().toStdString();
     }},
    {"an attended run's closing box", 10, 600,
     [](StopSignal& t) {
       const QList<quint64> seen = t.screen.WindowsTitled(kTitle);
       t.PressAtTheWindow("Return", nullptr,
                          [&t] { return t.Log().contains(QStringLiteral("Claimed station")); });  // Go
       ASSERT_TRUE(t.screen.WaitForAnother(kTitle, seen, 240000)) << "no closing box";
       ASSERT_TRUE(t.Log().contains(QStringLiteral("Finished processing (total time")))
           << t.Log().toStdString();
     },
     "running the queue, the box \"Finished processing (total time", nullptr, nullptr},
};

// The library's breaches after a merge was stopped: the duplicates it had not reached yet are the
// library's as it was given (and those the folders merged so far brought together), left for its
// rerun; every other breach is counted.
QString BreachesBesideDuplicates(const QString& session) {
  QStringList kept;
  static const QRegularExpression duplicate(QStringLiteral(" holds sub-folders [0-9, ]+ of one name \""));
  for (const QString& line : amb::test::SessionBreaches(session).split(u'\n', Qt::SkipEmptyParts))
    if (!line.contains(duplicate)) kept << line;
  return kept.join(u'\n');
}

// `dmsim init` stopped while it makes its libraries takes away what it made, as an init that fails
// does, and says so: the same init then makes the whole session.
TEST(StopSignalOfInit, TakesAwayWhatTheInitMade) {
  QStringList names;
  for (int i = 0; i < 40; ++i) names << QStringLiteral("L%1").arg(i);
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(stop.name);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/session");
    const QStringList init = {QStringLiteral("init"), folder, QStringLiteral("--libraries"),
                              names.join(u',')};
    QProcess process;
    amb::test::WithDefaultStopSignals(process);
    process.start(QStringLiteral(DMSIM_TOOL), init);
    ASSERT_TRUE(process.waitForStarted());
    // Stopped once its first library is begun: the others are still to come.
    const QDeadlineTimer patience(30000);
    while (!QFileInfo::exists(folder + QStringLiteral("/L0.sqlite.new")) && !patience.hasExpired() &&
           process.state() == QProcess::Running)
      QThread::msleep(2);
    ASSERT_EQ(process.state(), QProcess::Running) << "it ended before the stop";
    ::kill(static_cast<pid_t>(process.processId()), stop.signal);
    ASSERT_TRUE(process.waitForFinished(30000)) << "it goes on after the stop";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(said.contains(
        QStringLiteral("init stopped by %1: what it made is taken away").arg(QLatin1String(stop.name))))
        << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder))
        << QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
    QProcess again;
    again.start(QStringLiteral(DMSIM_TOOL), init);
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.sqlite")}).size(), names.size());
    QProcess check;
    check.start(QStringLiteral(DMSIM_TOOL), {QStringLiteral("check"), QStringLiteral("--session"),
                                             folder + QStringLiteral("/session.ini")});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
  }
}

// What `dmsim` printed for `arguments`, and its exit code.
struct DmsimRun {
  int exitCode = -1;
  QString out;
  QString err;
};
DmsimRun RunDmsim(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(DMSIM_TOOL), arguments);
  DmsimRun run;
  if (!tool.waitForFinished(120000)) return run;
  run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  run.out = QString::fromUtf8(tool.readAllStandardOutput());
  run.err = QString::fromUtf8(tool.readAllStandardError());
  return run;
}

// The documents in library A of the session in `folder`.
int DocumentsOfA(const QString& folder) {
  const DmsimRun count =
      RunDmsim({QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE"),
                QStringLiteral("--session"), folder + QStringLiteral("/session.ini"),
                QStringLiteral("--library"), QStringLiteral("A")});
  const QStringList lines = count.out.split(u'\n');
  return count.exitCode == 0 && lines.size() > 1 ? lines[1].toInt() : -1;
}

// Every byte of the session file at `path`.
QByteArray SessionText(const QString& path) {
  QByteArray text;
  amb::FileRefusal refusal;
  amb::ReadWholeFile(path, &text, &refusal);
  return text;
}

// `dmsim init --replace` over a session whose library holds documents, stopped while it makes the new
// libraries: the old session and its libraries stay as they were, nothing of the new is left, and the
// same replace run to its end then puts the new libraries in place.
TEST(StopSignalOfInit, AReplaceStoppedOnTheWayKeepsTheOldLibraries) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/session");
  const QString session = folder + QStringLiteral("/session.ini");
  const QStringList libraries = {
      QStringLiteral("A"), QStringLiteral("B:oracle"), QStringLiteral("C"), QStringLiteral("D:oracle"),
      QStringLiteral("E"), QStringLiteral("F:oracle"), QStringLiteral("G"), QStringLiteral("H:oracle")};
  const QStringList init = {QStringLiteral("init"), folder, QStringLiteral("--libraries"),
                            libraries.join(u',')};
  ASSERT_EQ(RunDmsim(init).exitCode, 0);
  const int seeded = DocumentsOfA(folder);
  const DmsimRun added =
      RunDmsim({QStringLiteral("add-documents"), QStringLiteral("500"), QStringLiteral("--session"), session,
                QStringLiteral("--library"), QStringLiteral("A")});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  ASSERT_EQ(DocumentsOfA(folder), seeded + 500);
  const QByteArray sessionText = SessionText(session);
  const QStringList replace = init + QStringList{QStringLiteral("--replace")};
  const auto leftOvers = [&] {
    return QDir(folder).entryList({QStringLiteral("*.new*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
  };

  // The new library being made when the stop comes: the first, the second, one half-way.
  const struct {
    const char* making;
    Stop stop;
  } moments[] = {{"A.sqlite.new", kStops[0]}, {"B.sqlite.new", kStops[1]}, {"E.sqlite.new", kStops[2]}};
  for (const auto& moment : moments) {
    SCOPED_TRACE(std::string(moment.making) + " " + moment.stop.name);
    QProcess process;
    amb::test::WithDefaultStopSignals(process);
    process.start(QStringLiteral(DMSIM_TOOL), replace);
    ASSERT_TRUE(process.waitForStarted());
    const QDeadlineTimer patience(60000);
    while (!QFileInfo::exists(folder + u'/' + QLatin1String(moment.making)) && !patience.hasExpired() &&
           process.state() == QProcess::Running)
      QThread::msleep(1);
    ASSERT_EQ(process.state(), QProcess::Running) << "it ended before the stop";
    ::kill(static_cast<pid_t>(process.processId()), moment.stop.signal);
    ASSERT_TRUE(process.waitForFinished(60000)) << "it goes on after the stop";
    EXPECT_EQ(process.exitCode(), 1);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("init stopped by %1: what it made is taken away")
                                  .arg(QLatin1String(moment.stop.name))))
        << said.toStdString();
    EXPECT_EQ(SessionText(session), sessionText);
    EXPECT_EQ(DocumentsOfA(folder), seeded + 500);
    EXPECT_EQ(leftOvers(), QStringList());
    EXPECT_EQ(amb::test::SessionBreaches(session), QString());
  }

  const DmsimRun replaced = RunDmsim(replace);
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
  EXPECT_EQ(DocumentsOfA(folder), seeded);
  EXPECT_EQ(leftOvers(), QStringList());
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.sqlite")}).size(), libraries.size());
  EXPECT_EQ(amb::test::SessionBreaches(session), QString());
}

// Each stop at each place ends the program within about a second of its sending (the time is
// printed; a loaded machine may take longer), with exit code 3, the log's line of what was in hand
// and the program's own end; whatever was left is finished by the command run again, and the
// library keeps its invariants throughout. Each place takes one of the signals in turn, another on
// each engine; STOP_SIGNALS=all sends every signal at every place, STOP_PLACE=text stops only at the
// places whose name holds the text.
TEST_P(StopSignal, EndsTheProgramFromEveryPlaceAPersonLeavesIt) {
  const bool everySignal = qEnvironmentVariable("STOP_SIGNALS") == QStringLiteral("all");
  const QString onlyAt = qEnvironmentVariable("STOP_PLACE");
  size_t turn = GetParam() == Engine::Oracle ? 1 : 0;
  for (const Place& place : kPlaces) {
    ++turn;
    if (!QString::fromUtf8(place.name).contains(onlyAt)) continue;
    for (size_t s = 0; s < std::size(kStops); ++s) {
      if (!everySignal && s != turn % std::size(kStops)) continue;
      const Stop& stop = kStops[s];
      SCOPED_TRACE(testing::Message() << stop.name << " at " << place.name);
      ASSERT_NO_FATAL_FAILURE(PrepareLibrary(place.documents, place.queued, place.twinned));
      if (place.prepare) {
        ASSERT_NO_FATAL_FAILURE(place.prepare(*this));
      }
      ASSERT_NO_FATAL_FAILURE(StartOnScreen());
      ASSERT_NO_FATAL_FAILURE(place.reach(*this));
      qint64 took = 0;
      const int exitCode = StopAndFinish(stop, &took);
      std::printf("%-8s %-9s %-45s exit %d after %lld ms\n",
                  GetParam() == Engine::Oracle ? "Oracle" : "SqlServer", stop.name, place.name, exitCode,
                  static_cast<long long>(took));
      std::fflush(stdout);
      EXPECT_EQ(exitCode, 3) << program->readAllStandardError().toStdString() << Log().toStdString();
      const QString log = Log();
      EXPECT_TRUE(log.contains(QStringLiteral("Stopped by %1 - ").arg(QLatin1String(stop.name))))
          << log.toStdString();
      EXPECT_TRUE(log.contains(QString::fromUtf8(place.inHand))) << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral(") Ended on "))) << log.toStdString();
      if (place.leftUndone) place.leftUndone(*this);
      if (place.twinned > 0) {
        EXPECT_EQ(BreachesBesideDuplicates(Session()).toStdString(), "") << "after the stop";
        std::printf("%d duplicate name(s) left by the stop\n", DuplicateNames().toInt());
      } else {
        EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "") << "after the stop";
      }
      if (place.rerun) {
        const QString again = RunAgain([&] { place.rerun(*this); }, QString::fromUtf8(place.rerunEnd));
        EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "") << "after the command ran again";
        if (place.twinned > 0) {
          EXPECT_EQ(DuplicateNames(), QStringLiteral("0")) << again.toStdString();
          EXPECT_TRUE(again.contains(QStringLiteral(" and 0 error(s)."))) << again.toStdString();
        }
      }
    }
  }
}

// A window that reads its rows before it shows: the keys that open it from the idle main window, the
// command the log names as in hand, and a pattern of the statement that reads its rows.
struct LoadingWindow {
  const char* name;
  int queued;  // waiting in the queue
  std::function<void(StopSignal&)> press;
  const char* command;
  const char* rowsRead;
};

// Presses `key` at the main window; the window takes the keyboard a moment after it is given it, and
// a key pressed before is lost: pressed again each second while the program sends no statement.
void PressUntilTaken(StopSignal& t, const char* key, const char* modifier = nullptr) {
  const qsizetype before = t.Recorded().size();
  for (int attempt = 0; attempt < 30; ++attempt) {
    ASSERT_TRUE(t.screen.Focus(kTitle));
    t.screen.Press(key, modifier);
    QDeadlineTimer deadline(1000);
    while (!deadline.hasExpired()) {
      if (t.Recorded().size() > before) return;
      QThread::msleep(1);
    }
  }
  FAIL() << key << " was never taken";
}

// Opens the Tools menu and chooses the entry `downs` down from its first (and the entry `subDowns`
// down in its sub-menu, when it has one).
void ChooseFromTheTools(StopSignal& t, int downs, int subDowns = -1) {
  ASSERT_NO_FATAL_FAILURE(t.OpenTheToolsMenu());
  for (int entry = 0; entry < downs; ++entry) t.screen.Press("Down");
  if (subDowns >= 0) {
    t.screen.Press("Right");
    for (int entry = 0; entry < subDowns; ++entry) t.screen.Press("Down");
  }
  t.screen.Press("Return");
}

const LoadingWindow kLoadingWindows[] = {
    {"Pending Rows", 300, [](StopSignal& t) { PressUntilTaken(t, "F7"); }, "running Display Pending Rows",
     "SET TABLE_NAME = "},
    {"Set Proxy Users", 0, [](StopSignal& t) { PressUntilTaken(t, "F11"); }, "running Set Proxy Users",
     "TREL_PROXY WP"},
    {"Set Subscription Forms", 0, [](StopSignal& t) { ChooseFromTheTools(t, 0); },
     "running Set Subscription Forms", "TREL_SETTINGS WS"},
    {"the lookup picker of Add documents by Author", 0, [](StopSignal& t) { ChooseFromTheTools(t, 3, 2); },
     "running Add documents by Author", "PEOPLE"},
    // Not modal: the main window waits hidden while it is open.
    {"the editor", 0, [](StopSignal& t) { PressUntilTaken(t, "F5"); }, "running Configure Rules",
     "FORMS WHERE FORM_TYPE"},
};

// The moments between a key press and the window it opens: its command's first statement, and the
// statement that reads the window's rows.
struct Moment {
  const char* name;
  bool rowsRead;
};
constexpr Moment kMoments[] = {{"as its command begins", false}, {"as its rows are read", true}};

// A stop between the key press and the window it opens ends the program as a stop anywhere else
// does: exit code 3 within about a second (the time is printed), the log naming the command in hand,
// no window left waiting, and the library whole. Each window and moment takes one of the signals in
// turn, another on each engine; STOP_PLACE=text stops only at the windows whose name holds the text.
TEST_P(StopSignal, EndsTheProgramBetweenAKeyAndTheWindowItOpens) {
  const QString onlyAt = qEnvironmentVariable("STOP_PLACE");
  size_t turn = GetParam() == Engine::Oracle ? 1 : 0;
  recordStatements = true;
  for (const LoadingWindow& window : kLoadingWindows) {
    for (const Moment& moment : kMoments) {
      ++turn;
      if (!QString::fromUtf8(window.name).contains(onlyAt)) continue;
      const Stop& stop = kStops[turn % std::size(kStops)];
      SCOPED_TRACE(testing::Message() << stop.name << " opening " << window.name << " " << moment.name);
      ASSERT_NO_FATAL_FAILURE(PrepareLibrary(10, window.queued));
      ASSERT_NO_FATAL_FAILURE(StartOnScreen());
      const qsizetype before = Recorded().size();
      ASSERT_NO_FATAL_FAILURE(window.press(*this));
      const QString pattern = moment.rowsRead ? QString::fromUtf8(window.rowsRead) : QString();
      QDeadlineTimer deadline(60000);
      while (!RanSince(before, pattern) && !deadline.hasExpired()) QThread::msleep(1);
      ASSERT_TRUE(RanSince(before, pattern)) << "no statement " << pattern.toStdString() << "\n"
                                             << Recorded().mid(before).join(u'\n').toStdString();
      qint64 took = 0;
      const int exitCode = StopAndFinish(stop, &took);
      const QString log = Log();
      std::printf("%-8s %-9s %-45s %-22s exit %d after %lld ms%s\n",
                  GetParam() == Engine::Oracle ? "Oracle" : "SqlServer", stop.name, window.name, moment.name,
                  exitCode, static_cast<long long>(took),
                  log.contains(QStringLiteral("the window \"")) ? " (the window had shown)" : "");
      std::fflush(stdout);
      EXPECT_EQ(exitCode, 3) << program->readAllStandardError().toStdString() << log.toStdString();
      // A window that is not modal (the editor) ends its command as it shows: the stop then names it.
      const QString stopped = QStringLiteral("Stopped by %1 - ").arg(QLatin1String(stop.name));
      EXPECT_TRUE(log.contains(stopped + QLatin1String(window.command)) ||
                  log.contains(stopped + QStringLiteral("the window \"")))
          << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral(") Ended on "))) << log.toStdString();
      EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "") << "after the stop";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, StopSignal, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
