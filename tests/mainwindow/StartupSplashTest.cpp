// The splash window as the start-up's status window.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "DMMainFixture.h"
#include "FakeViewers.h"
#include "ScriptedDialogs.h"
#include "common/SettingsStore.h"
#include "mainwindow/SplashWindow.h"
#include "mainwindow/StartupSequence.h"
#include "platform/host/ProgramLauncher.h"

using namespace amb;

namespace {

class NoPrograms : public host::ProgramLauncher {
 public:
  void StartMinimised(const QString&) override {}
};

class StartupSplashTest : public test::DMMainFixture {
 protected:
  StartupSplashTest() : settings(dir.path() + QStringLiteral("/settings")) {
    state.Settings = &settings;
    state.Dialog = &dialogs;
    settings.SaveSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("RegisterTrelClasses"),
                         QStringLiteral("-1"));
    environment.variables[QStringLiteral("TEMP")] = dir.path();
    environment.programFolder = dir.path();
    // Runs whenever the start-up lets window events through.
    QObject::connect(&watcher, &QTimer::timeout, [this] { Watch(); });
    watcher.start(0);
  }

  void Watch() {
    auto* splash = window.findChild<SplashWindow*>();
    if (!splash || !splash->isVisible()) return;
    const QString text = splash->LabelStatus->text();
    if (!text.isEmpty() && (seen.isEmpty() || seen.last() != text)) seen << text;
    if (pressKeyOn.has_value() && text == *pressKeyOn) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      QApplication::sendEvent(splash, &key);
    }
  }

  bool Start() {
    StartupServices services{environment, launcher};
    const bool started = RunStartupSequence(window, state, services, {});
    watcher.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return started;
  }

  QTemporaryDir dir;
  SettingsStore settings;
  test::ScriptedDialogs dialogs;
  test::ViewerEnvironment environment;
  NoPrograms launcher;
  QTimer watcher;
  QStringList seen;
  std::optional<QString> pressKeyOn;
};

TEST_F(StartupSplashTest, TheSplashCarriesTheProgressUntilTheMainWindowIsShown) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(seen,
            (QStringList{QStringLiteral("One moment..."), QStringLiteral("Getting Command Line Parameters"),
                         QStringLiteral("Retrieving basic configuration settings"),
                         QStringLiteral("Connecting to OpenText eDOCS  patch "),
                         QStringLiteral("Checking Lock Status")}));
  EXPECT_TRUE(window.findChildren<SplashWindow*>().isEmpty());
  EXPECT_EQ(window.StatusWindow(), &window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Waiting for user input"));
}

TEST_F(StartupSplashTest, AKeyOnTheSplashClosesItAndTheStartGoesOn) {
  pressKeyOn = QStringLiteral("Getting Command Line Parameters");
  ASSERT_TRUE(Start());
  EXPECT_EQ(seen.last(), QStringLiteral("Getting Command Line Parameters"));
  EXPECT_TRUE(window.findChildren<SplashWindow*>().isEmpty());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Waiting for user input"));
}

}  // namespace
