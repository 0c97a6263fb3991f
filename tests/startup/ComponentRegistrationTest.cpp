/*
 * Tests the once-per-user registration step at start-up. The server library and the class library
 * are each registered by a silent REGSVR32 command through the recording launcher. A "-1" mark is
 * then written for each under General, and a later start skips any library whose mark is "-1". A
 * missing class library leads to a Yes/No question, asked again on every start until the answer is
 * No.
 */
#include <QDir>
#include <QFile>

#include "FakeHost.h"
#include "StateFixture.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb::test {
namespace {

class ComponentRegistrationTest : public StateFixture {
 protected:
  // The server library sits under "dm api" in the temp folder and the class library in the program
  // folder; neither file exists until a test touches it.
  ComponentRegistrationTest() {
    QDir().mkpath(TempPath(QStringLiteral("program")));
    QDir().mkpath(TempPath(QStringLiteral("dm api")));
    environment.programFolder = TempPath(QStringLiteral("program"));
    serverLibrary = TempPath(QStringLiteral("dm api/Pcdserverifps.dll"));
    classLibrary = environment.programFolder + QStringLiteral("/TrelClasses.Dll");
    state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
  }

  // Creates an empty file. A failed ASSERT here only returns from Touch, not from the test.
  static void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // "(none)" is the default, so a key that was never written reads differently from any mark that
  // was saved.
  QString Mark(const QString& key) const {
    return settings.GetSetting(kTrelApplication, QStringLiteral("General"), key, QStringLiteral("(none)"));
  }
  void Start() { RegisterComponentsOnce(state, environment, launcher, serverLibrary); }

  FixedEnvironment environment;
  RecordingLauncher launcher;
  QString serverLibrary;
  QString classLibrary;
};

TEST_F(ComponentRegistrationTest, RegistersBothLibrariesOncePerUser) {
  Touch(serverLibrary);
  Touch(classLibrary);
  // Server first, then class, each path quoted; the second Start launches nothing because both
  // marks are now "-1".
  Start();
  EXPECT_EQ(launcher.started, (QStringList{
                                  QStringLiteral("REGSVR32.exe /s \"") + serverLibrary + u'"',
                                  QStringLiteral("REGSVR32.exe /s \"") + classLibrary + u'"',
                              }));
  EXPECT_EQ(Mark(QStringLiteral("RegisterAPI")), QStringLiteral("-1"));
  EXPECT_EQ(Mark(QStringLiteral("RegisterTrelClasses")), QStringLiteral("-1"));

  launcher.started.clear();
  Start();
  EXPECT_TRUE(launcher.started.isEmpty());
}

TEST_F(ComponentRegistrationTest, MissingServerLibraryIsMarkedDealtWith) {
  Touch(classLibrary);
  Start();
  // Only the class library is launched, yet RegisterAPI is still marked "-1", so the library is
  // not registered when it turns up later.
  EXPECT_EQ(launcher.started.size(), 1);
  EXPECT_EQ(Mark(QStringLiteral("RegisterAPI")), QStringLiteral("-1"));

  // Installed later, it is still not registered: the mark says it was dealt with.
  Touch(serverLibrary);
  launcher.started.clear();
  Start();
  EXPECT_TRUE(launcher.started.isEmpty());
}

TEST_F(ComponentRegistrationTest, OnlyMinusOneCountsAsDone) {
  Touch(serverLibrary);
  Touch(classLibrary);
  settings.SaveSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("RegisterAPI"),
                       QStringLiteral("1"));
  settings.SaveSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("RegisterTrelClasses"),
                       QStringLiteral("-1"));
  // A saved "1" is not treated as done, so the server library is registered again; the class
  // library, marked "-1", is skipped.
  Start();
  EXPECT_EQ(launcher.started, (QStringList{QStringLiteral("REGSVR32.exe /s \"") + serverLibrary + u'"'}));
}

TEST_F(ComponentRegistrationTest, MissingClassLibraryAsksUntilTheUserSaysNo) {
  dialogs.Expect(BoxAnswer::Yes);
  Start();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const MessageBoxRequest& box = dialogs.boxes[0];
  // The title appears in the text without its trademark sign and with "for" written "For", while
  // the box caption is the title unchanged.
  EXPECT_EQ(box.text, QStringLiteral("Ambrellis Ruruvidodav For OpenText eDOCS needs to register the "
                                     "TrelClasses.dll on this computer, but it cannot be located in ") +
                          environment.programFolder +
                          QStringLiteral(". You may not be able to continue running it until this is "
                                         "resolved. \nDo you want to be reminded of this again?"));
  EXPECT_EQ(box.title, state.Program.AppTitle);
  EXPECT_EQ(box.buttons, BoxButtons::YesNo);
  EXPECT_EQ(box.icon, BoxIcon::Question);
  // A Yes answer writes no mark, which is why the next Start asks again.
  EXPECT_EQ(Mark(QStringLiteral("RegisterTrelClasses")), QStringLiteral("(none)"));

  dialogs.Expect(BoxAnswer::Yes);
  Start();
  EXPECT_EQ(dialogs.boxes.size(), 2u);

  dialogs.Expect(BoxAnswer::No);
  Start();
  EXPECT_EQ(Mark(QStringLiteral("RegisterTrelClasses")), QStringLiteral("-1"));
  Start();  // no further question
  // Four starts gave three questions: the one after No is skipped. Nothing is launched, as neither
  // library file was created here.
  EXPECT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_TRUE(launcher.started.isEmpty());
}

}  // namespace
}  // namespace amb::test
