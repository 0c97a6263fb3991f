// Showing a file in a desktop viewer and deleting one after the question.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cstdio>
#include <functional>
#include <optional>

#include "DeviceNode.h"
#include "FakeViewers.h"
#include "FileFacts.h"
#include "ReadAsUser.h"
#include "ReadOnlyView.h"
#include "SocketFile.h"
#include "StateFixture.h"
#include "common/FileViewer.h"
#include "common/Log.h"
#include "common/TextSemantics.h"

using namespace amb;

namespace {

// ExpectBox checks every box's title against this text.
const QString kTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");

class FileViewerTest : public test::StateFixture {
 protected:
  FileViewerTest() {
    // A fake opener program is made in the bin folder, and PATH names only that folder, so the
    // program the viewer finds is this one.
    opener = test::MakeProgram(TempPath(QStringLiteral("bin")), QStringLiteral("xdg-open"));
    environment.variables[QStringLiteral("PATH")] = TempPath(QStringLiteral("bin"));
    state.Viewers = &viewers;
    state.Program.AppTitle = kTitle;
    ui.checks[QStringLiteral("CheckLogMethod")] = 1;
    // The status is preset so that each test can check it is put back after a call.
    ui.texts[QStringLiteral("LabelStatus")] = QStringLiteral("Waiting for user input");
  }

  // A file that cannot be opened only adds a failure, and its path is still returned.
  QString MakeFile(const QString& name) {
    const QString path = TempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("line\r\n");
    return path;
  }

  // The log is read by the day of state.Now(); a missing file gives an empty list, and empty lines
  // are dropped.
  QStringList LogLines() const {
    QFile file(LogFileName(state.Program.LogFilePath, state.Now().date()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  void ExpectBox(size_t index, const QString& text, BoxIcon icon, BoxButtons buttons = BoxButtons::Ok) {
    // The assertion stops the check before it reads past the recorded boxes.
    ASSERT_LT(index, dialogs.boxes.size());
    EXPECT_EQ(dialogs.boxes[index].text, text);
    EXPECT_EQ(dialogs.boxes[index].title, kTitle);
    EXPECT_EQ(dialogs.boxes[index].icon, icon);
    EXPECT_EQ(dialogs.boxes[index].buttons, buttons);
  }

  QString opener;
  test::ViewerEnvironment environment;
  test::RecordingViewerLauncher launcher;
  // The viewers start programs through the recording launcher, so no real program is run.
  host::DesktopViewers viewers{environment, launcher};
};

TEST_F(FileViewerTest, PagesGoToTheBrowserAndEverythingElseToTheTextViewer) {
  struct Case {
    const char* name;
    bool inBrowser;
  };
  const std::vector<Case> cases = {
      {"Ambrellis_Maintenance_Readme.htm", true},
      {"PAGE.HTM", true},
      {"page.html", false},  // only the last four characters count
      {"with blanks in name.LOG", false},
      {"no extension", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = MakeFile(QString::fromLatin1(c.name));
    QString statusDuringStart;
    bool busyDuringStart = false;
    // The status and busy pointer are captured at the moment the launch happens.
    launcher.onStart = [&] {
      statusDuringStart = ui.Text(QStringLiteral("LabelStatus"));
      busyDuringStart = ui.busyPointer;
    };
    // The record of starts and the last log text are reset for each case.
    launcher.starts.clear();
    state.Program.LastLogText.clear();

    ViewFile(state, path);

    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].program, opener);
    EXPECT_EQ(launcher.starts[0].arguments, QStringList{path});
    // The status names "Notepad" for text files even though the program started is always the
    // opener.
    EXPECT_EQ(statusDuringStart, QStringLiteral("Viewing File ") + path + QStringLiteral(" using ") +
                                     (c.inBrowser ? opener : QStringLiteral("Notepad")));
    EXPECT_EQ(ui.Text(QStringLiteral("LabelStatus")), QStringLiteral("Waiting for user input"));
    EXPECT_TRUE(busyDuringStart) << "the hourglass shows while the viewer starts";
    EXPECT_FALSE(ui.busyPointer);
    // The last log line must be a dash line; value() gives an empty string when the log has no
    // lines.
    EXPECT_EQ(LogLines().value(LogLines().size() - 1), DashLine());
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FileViewerTest, AMissingFileIsPassedOverWithoutAWord) {
  ViewFile(state, TempPath(QStringLiteral("gone.htm")));
  ViewFile(state, QString());
  ViewFile(state, dir.path());  // a folder is no file
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(FileViewerTest, NoBrowserIsReportedAndTheStatusComesBack) {
  // The browser variable names a program that does not exist, so no viewer can be found for a
  // page.
  environment.variables[host::kBrowserVariable] = QStringLiteral("nosuchbrowser");
  const QString page = MakeFile(QStringLiteral("page.htm"));
  dialogs.Expect(BoxAnswer::Ok);
  ViewFile(state, page);
  ExpectBox(0, QStringLiteral("Unable to locate your Internet Explorer program"), BoxIcon::Exclamation);
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_EQ(ui.Text(QStringLiteral("LabelStatus")), QStringLiteral("Waiting for user input"));
  EXPECT_EQ(LogLines(), QStringList{DashLine()});
}

TEST_F(FileViewerTest, AViewerThatDoesNotStartIsPassedOver) {
  // The launch is still tried once, but its failure shows no box.
  launcher.canStart = false;
  ViewFile(state, MakeFile(QStringLiteral("notes.txt")));
  EXPECT_EQ(launcher.starts.size(), 1u);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(ui.Text(QStringLiteral("LabelStatus")), QStringLiteral("Waiting for user input"));
}

TEST_F(FileViewerTest, PurgeAsksFirstAndDeletesOnlyOnYes) {
  const QString path = MakeFile(QStringLiteral("old log.txt"));
  const QString question = QStringLiteral("Are you sure you want to purge the file ") + path + u'?';

  // On No, the file stays and the log gets only a dash line.
  dialogs.Expect(BoxAnswer::No);
  PurgeFile(state, path);
  ExpectBox(0, question, BoxIcon::Question, BoxButtons::YesNo);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(LogLines(), QStringList{DashLine()});

  dialogs.Expect(BoxAnswer::Yes);
  PurgeFile(state, path);
  ExpectBox(1, question, BoxIcon::Question, BoxButtons::YesNo);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(FileViewerTest, PurgeWithoutAFileSaysSoAndAsksNothing) {
  struct Case {
    QString path;
    QString message;
  };
  const QString missing = TempPath(QStringLiteral("missing.log"));
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("File not specified")},
      {missing, missing + QStringLiteral(" not found")},
  };
  // Boxes build up across the cases, so case i's box is at index i.
  for (size_t i = 0; i < cases.size(); ++i) {
    dialogs.Expect(BoxAnswer::Ok);
    PurgeFile(state, cases[i].path);
    ExpectBox(i, cases[i].message, BoxIcon::Information);
  }
  EXPECT_TRUE(LogLines().isEmpty());
}

// Today's log in the place of a file the viewer would wait on for good or could not read: "View Log"
// and "Purge Log" say the file, the reason and what to do, at once, and leave it as it was.
TEST_F(FileViewerTest, AnOddLogIsSaidWithItsReasonAndLeftAsItWas) {
  // The log is given the file name of today's log, inside its own folder.
  const QString log = TempPath(QStringLiteral("odd/Ambrellis_Maintenance_20240102.log"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(log).absolutePath()));
  // The advice may begin with "Remove" or "remove".
  const QString anyStep = QStringLiteral("(Remove|remove)");
  const struct {
    const char* name;
    std::function<bool(const QString&)> make;
    QString reason;
    QString step;
    bool asNobody = false;  // only the view reads it
  } kinds[] = {
      {"a named pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       QStringLiteral("it is a named pipe (FIFO), not a regular file"), anyStep},
      {"a device", [](const QString& p) { return test::MakeDeviceNode(p); },
       QStringLiteral("it is a character device, not a regular file"), anyStep},
      {"a link to a device",
       [this](const QString& p) { return test::MakeLinkToDeviceNode(p, TempPath(QStringLiteral("null"))); },
       QStringLiteral("it is a character device, not a regular file"), anyStep},
      {"a folder", [](const QString& p) { return QDir().mkdir(p); }, QStringLiteral("Is a directory"),
       anyStep},
      {"a socket", [](const QString& p) { return test::MakeSocket(p); },
       QStringLiteral("it is a socket, not a regular file"), anyStep},
      {"a link loop", [](const QString& p) { return QFile::link(p, p); }, QStringLiteral("cannot be reached"),
       anyStep},
      {"a link to nothing",
       [this](const QString& p) { return QFile::link(TempPath(QStringLiteral("gone")), p); },
       QStringLiteral("cannot be reached"), anyStep},
      {"unreadable",
       [this](const QString& p) {
         // The file is made in the odd folder and must land on the log's path; then all its
         // permissions are removed, and others get execute on the temporary folder so another user
         // can reach it.
         return MakeFile(QStringLiteral("odd/") + QFileInfo(p).fileName()) == p &&
                QFile::setPermissions(p, {}) &&
                QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
       },
       QStringLiteral("Permission denied"), QStringLiteral("Let this user read it"), true},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Kinds this system cannot make, such as device nodes, are reported and skipped rather than
    // failed.
    if (!kind.make(log)) {
      std::printf("skipped \"%s\": it cannot be made here\n", kind.name);
      continue;
    }
    // A snapshot is taken before the call, to show the call made, changed or replaced nothing.
    const QByteArray before = test::FileFacts(log);
    // This makes ViewTodaysLog open the odd file.
    state.Program.CurrentLogFile = log;
    for (const bool purge : {false, true}) {
      // The unreadable kind is only viewed; purging it is not tried.
      if (purge && kind.asNobody) continue;
      SCOPED_TRACE(purge ? "purged" : "viewed");
      dialogs.boxes.clear();
      dialogs.Expect(BoxAnswer::Ok);
      {
        // The call runs as another user only while this block lasts, when the kind needs it; if no
        // such user can be taken, this pass is skipped.
        std::optional<test::FilesAsNobody> nobody;
        if (kind.asNobody && !nobody.emplace().Taken()) {
          std::printf("skipped \"%s\": no other user can be taken here\n", kind.name);
          continue;
        }
        if (purge)
          PurgeFile(state, log);
        else
          ViewTodaysLog(state);
      }
      ASSERT_EQ(dialogs.boxes.size(), 1u) << "asked nothing, said once";
      const QString text = dialogs.boxes[0].text;
      EXPECT_TRUE(text.startsWith(
          log + (purge ? QStringLiteral(" cannot be purged - ") : QStringLiteral(" cannot be shown - "))))
          << text.toStdString();
      EXPECT_TRUE(text.contains(kind.reason)) << text.toStdString();
      EXPECT_TRUE(text.contains(QRegularExpression(kind.step))) << text.toStdString();
      EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
      EXPECT_TRUE(launcher.starts.empty()) << "no viewer is handed it";
      EXPECT_EQ(test::FileFacts(log), before) << "nothing made, changed or replaced";
    }
    // Real folders are removed with their contents, and links and other files are removed as
    // files, so the next kind finds the path free.
    if (QFileInfo(log).isDir() && !QFileInfo(log).isSymLink())
      QDir(log).removeRecursively();
    else
      QFile::remove(log);
  }
}

// A file that cannot be removed (on a read-only mount, which not even the superuser can change).
TEST_F(FileViewerTest, ARefusedDeletionIsLoggedAndReported) {
  const QString folder = TempPath(QStringLiteral("logs"));
  const QString view = TempPath(QStringLiteral("read-only"));
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    QFile made(folder + QStringLiteral("/old.log"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  }
  // A read-only bind mount of the folder is made; the scope guard unmounts it even when a check
  // fails.
  if (!test::BindReadOnly(folder, view)) GTEST_SKIP() << "no read-only mount can be made here";
  const auto unmount = qScopeGuard([&] { test::UnmountView(view); });
  const QString undeletable = view + QStringLiteral("/old.log");
  // Yes answers the purge question, and Ok closes the error box that follows it.
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  PurgeFile(state, undeletable);
  ExpectBox(1, QStringLiteral("File %1 has NOT been removed.").arg(undeletable), BoxIcon::Exclamation);
  EXPECT_TRUE(QFileInfo::exists(undeletable));
  const QStringList lines = LogLines();
  // The error line sits between two dash lines.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], DashLine());
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Error: ")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("was generated by PurgeFile"))) << lines[1].toStdString();
  EXPECT_EQ(lines[2], DashLine());
}

}  // namespace
