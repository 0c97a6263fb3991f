// The splash window as the start-up's status window.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "WindowSessionFixture.h"
#include "mainwindow/SplashWindow.h"

using namespace amb;
using amb::test::Engine;

namespace {

class StartupSplashTest : public test::WindowSessionFixture {
 protected:
  StartupSplashTest() {
    // Runs whenever the start-up lets window events through.
    QObject::connect(&watcher, &QTimer::timeout, [this] { Watch(); });
    // A zero interval fires the timer on each pass of the event loop, so Watch samples the splash
    // whenever RunStartup processes events; starting it here means it already runs when Start is
    // called.
    watcher.start(0);
  }

  // Records each distinct non-empty status text of a visible splash, dropping consecutive repeats:
  // texts A, A, B leave seen as A, B. While the text equals pressKeyOn, an X key press goes to the
  // splash on every tick.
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

  // Two libraries on different engines, so the start-up reports setting 2 libraries.
  bool Start() {
    StartSession(
        {{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
    ForgetSession();
    const bool started = RunStartup();
    // Stopped before the deferred deletions are delivered, so no tick can add texts afterwards and
    // a splash queued for deletion is no longer among the window's children.
    watcher.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return started;
  }

  QTimer watcher;
  QStringList seen;
  // The status text at which Watch presses a key on the splash; empty means no key is pressed.
  std::optional<QString> pressKeyOn;
};

TEST_F(StartupSplashTest, TheSplashCarriesTheProgressUntilTheMainWindowIsShown) {
  ASSERT_TRUE(Start());
  // The start-up's own texts, with the session start's in between.
  const QStringList expected = {QStringLiteral("One moment..."),
                                QStringLiteral("Getting Command Line Parameters"),
                                QStringLiteral("Retrieving basic configuration settings"),
                                QStringLiteral("Connecting to OpenText eDOCS  patch "),
                                QStringLiteral("Starting DM Browser Object"),
                                QStringLiteral("Creating Fusion Application Object"),
                                QStringLiteral("Logging on to DM Session library MAINLIB"),
                                QStringLiteral("Setting Fusion Libraries Object"),
                                QStringLiteral("Identifying CurrentLibrary Object"),
                                QStringLiteral("Connecting to current library MAINLIB"),
                                kProductName + QStringLiteral(" started with connection to MAINLIB"),
                                QStringLiteral("Checking Lock Status"),
                                QStringLiteral("Setting 2 Libraries"),
                                QStringLiteral("Verifying rights for DMADMIN in library MAINLIB"),
                                QStringLiteral("Activating the main form with current library MAINLIB")};
  // Checks that expected appears in seen as an ordered subsequence, with other texts allowed in
  // between: seen A, X, B against A, B ends with next at 2.
  qsizetype next = 0;
  for (const QString& text : seen)
    if (next < expected.size() && text == expected[next]) ++next;
  // On failure, next is the index of the first expected text not found.
  EXPECT_EQ(next, expected.size()) << "missing from " << next << ": " << seen.join(" | ").toStdString();
  EXPECT_EQ(seen.first(), expected.first());
  EXPECT_EQ(seen.last(), expected.last());
  EXPECT_TRUE(window.findChildren<SplashWindow*>().isEmpty());
  // Once the splash is gone, the main window reports status itself.
  EXPECT_EQ(window.StatusWindow(), &window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Waiting for user input"));
}

TEST_F(StartupSplashTest, AKeyOnTheSplashClosesItAndTheStartGoesOn) {
  pressKeyOn = QStringLiteral("Setting 2 Libraries");
  ASSERT_TRUE(Start());
  // The key closes the splash, so nothing after this text is seen there, yet the start goes on to
  // load both rules.
  EXPECT_EQ(seen.last(), QStringLiteral("Setting 2 Libraries"));
  EXPECT_TRUE(window.findChildren<SplashWindow*>().isEmpty());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Waiting for user input"));
  EXPECT_EQ(window.TVRules->topLevelItemCount(), 2);
}

}  // namespace
