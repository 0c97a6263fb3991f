// Which desktop programs show a file, and how a file reaches them.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "FakeViewers.h"
#include "platform/host/DesktopViewers.h"

namespace amb::host {
namespace {

using test::MakeProgram;
using test::RecordingViewerLauncher;
using test::ViewerEnvironment;

class DesktopViewersTest : public ::testing::Test {
 protected:
  DesktopViewersTest() {
    bin = dir.path() + QStringLiteral("/bin");
    opener = MakeProgram(bin, QStringLiteral("xdg-open"));
    MakeProgram(bin, QStringLiteral("pagereader"));
    // The missing folder comes first, so a lookup has to pass over it to find the fakes in bin.
    environment.variables[QStringLiteral("PATH")] = QStringLiteral("/nonexistent:") + bin;
  }

  QTemporaryDir dir;
  QString bin;
  QString opener;
  ViewerEnvironment environment;
  RecordingViewerLauncher launcher;
  // Declared last because members are built in declaration order and the viewers are given the
  // environment and the launcher.
  DesktopViewers viewers{environment, launcher};
};

TEST_F(DesktopViewersTest, ProgramsComeFromTheSettingOrTheDesktopOpener) {
  const QString plainFile = dir.path() + QStringLiteral("/not a program");
  // A plain file with no execute bit, for the case whose settings name it.
  QFile(plainFile).open(QIODevice::WriteOnly);
  struct Case {
    const char* what;
    QString browserSetting;
    QString viewerSetting;
    QString path;
    QString browser;
    QString textViewer;
  };
  // Cases run in order on one environment; a null path keeps the PATH already set, so the case
  // that empties PATH must stay last. The browser must resolve to an executable or comes back
  // empty, while a text viewer setting that does not resolve comes back as given.
  const std::vector<Case> cases = {
      {"nothing set", {}, {}, {}, opener, opener},
      {"names on PATH",
       QStringLiteral("pagereader"),
       QStringLiteral("xdg-open"),
       {},
       bin + "/pagereader",
       opener},
      {"full paths", bin + "/pagereader", bin + "/pagereader", {}, bin + "/pagereader", bin + "/pagereader"},
      {"not executable", plainFile, plainFile, {}, QString(), plainFile},
      {"unknown names",
       QStringLiteral("nosuchbrowser"),
       QStringLiteral("nosuchviewer"),
       {},
       QString(),
       QStringLiteral("nosuchviewer")},
      {"no PATH at all", {}, {}, QStringLiteral(""), QString(), QStringLiteral("xdg-open")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    environment.variables[kBrowserVariable] = c.browserSetting;
    environment.variables[kTextViewerVariable] = c.viewerSetting;
    if (!c.path.isNull()) environment.variables[QStringLiteral("PATH")] = c.path;
    EXPECT_EQ(viewers.Browser(), c.browser);
    EXPECT_EQ(viewers.TextViewer(), c.textViewer);
  }
}

TEST_F(DesktopViewersTest, TheFileIsTheOnlyArgumentAndAlwaysAnAbsolutePath) {
  const QString awkward = dir.path() + QStringLiteral("/my \"log\" $(touch x); file.txt");
  EXPECT_TRUE(viewers.Show(opener, awkward));
  // A name that starts with a dash becomes an absolute path, so it cannot be read as an option.
  EXPECT_TRUE(viewers.Show(opener, QStringLiteral("-n relative.txt")));
  // The show with no program returns false and records nothing, so only two starts are recorded.
  EXPECT_FALSE(viewers.Show(QString(), awkward));

  ASSERT_EQ(launcher.starts.size(), 2u);
  EXPECT_EQ(launcher.starts[0].program, opener);
  EXPECT_EQ(launcher.starts[0].arguments, QStringList{awkward});
  EXPECT_EQ(launcher.starts[1].arguments,
            QStringList{QFileInfo(QStringLiteral("-n relative.txt")).absoluteFilePath()});
  EXPECT_TRUE(launcher.starts[1].arguments[0].startsWith(u'/'));
}

TEST(DetachedViewerLauncherTest, HandsTheArgumentOverUnsplitAndWithoutAShell) {
  QTemporaryDir dir;
  const QString record = dir.path() + QStringLiteral("/arguments");
  const QString program = dir.path() + QStringLiteral("/viewer");
  {
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its argument count and first argument to a scratch file, then renames it,
    // so the record appears only when whole.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n")
            .arg(record)
            .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  }
  const QString file = dir.path() + QStringLiteral("/a b; touch injected \"c\".txt");
  DetachedViewerLauncher launcher;
  ASSERT_TRUE(launcher.StartViewer(program, {file}));

  // The launcher does not wait for the viewer, so the test polls up to ten seconds for the record.
  QDeadlineTimer deadline(10000);
  while (!QFileInfo::exists(record) && !deadline.hasExpired()) QThread::msleep(20);
  QFile result(record);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  // One argument equal to the whole name shows it was neither split at blanks nor read by a shell.
  EXPECT_EQ(QString::fromUtf8(result.readAll()), QStringLiteral("1\n") + file + u'\n');
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/injected")));

  // A path that does not exist, or no program at all, reports failure.
  EXPECT_FALSE(launcher.StartViewer(dir.path() + QStringLiteral("/no such viewer"), {file}));
  EXPECT_FALSE(launcher.StartViewer(QString(), {file}));
}

}  // namespace
}  // namespace amb::host
