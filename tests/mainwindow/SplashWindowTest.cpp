// The splash window and the About box: version texts, and what closes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/AboutWindow.h"
#include "mainwindow/SplashWindow.h"

using namespace amb;

namespace {

// The design-time product name; both the splash and the About box add the client line after it.
const QString kDesign = QString::fromLatin1(SplashWindow::kProductNameDesign);

// Empty inputs give empty text; a " (Release)" suffix is dropped only in that exact case, after
// which the patch follows the version with no space between them; a patch without a version leaves
// two spaces.
TEST(DmClientTextTest, BuildsTheSecondLineOfTheProductName) {
  struct Case {
    QString version;
    QString patch;
    QString text;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {QStringLiteral("5.3.1"), QStringLiteral("6"), QStringLiteral("\n(eDOCS 5.3.1 build 6)")},
      {QStringLiteral("5.3.1"), {}, QStringLiteral("\n(eDOCS 5.3.1)")},
      {QStringLiteral("5.3.1 (Release)"), {}, QStringLiteral("\n(eDOCS 5.3.1)")},
      {QStringLiteral("5.3.1 (Release)"), QStringLiteral("6"), QStringLiteral("\n(eDOCS 5.3.1build 6)")},
      {{}, QStringLiteral("6"), QStringLiteral("\n(eDOCS  build 6)")},
      {QStringLiteral("5.3.1 (release)"), {}, QStringLiteral("\n(eDOCS 5.3.1 (release))")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DmClientText(c.version, c.patch), c.text)
        << c.version.toStdString() << "/" << c.patch.toStdString();
}

class SplashWindowTest : public ::testing::Test {
 protected:
  // The version, patch, build number and date set here are what FillVersionTexts turns into the
  // labels checked below.
  SplashWindowTest() {
    state.Program.DmClientVersion = QStringLiteral("5.3.1");
    state.Program.DmClientPatchLevel = QStringLiteral("6");
    state.Program.BuildNumber = QStringLiteral("44048");
    state.Program.BuildDateText = QStringLiteral("Aug 5, 2020");
  }

  // A splash over a main window that start-up has disabled.
  QPointer<SplashWindow> ShowSplash() {
    // The owner is disabled as start-up leaves it; closing the splash must enable it again, and
    // staying open must not.
    owner.setEnabled(false);
    QPointer<SplashWindow> splash = new SplashWindow(&owner);
    splash->FillVersionTexts(state);
    splash->show();
    return splash;
  }

  // Posted deferred deletes are run first, so a splash that scheduled its own deletion is really
  // gone and the QPointer reads null.
  static bool Gone(const QPointer<SplashWindow>& splash) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return splash.isNull();
  }

  // Sends a right-button press, then a release, at a point in the target's own coordinates, with
  // the global point worked out by mapToGlobal.
  static void Release(QWidget* target, QPoint at) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }

  SharedState state;
  QWidget owner;
};

TEST_F(SplashWindowTest, ShowsTheBuildAndTheDmClient) {
  QPointer<SplashWindow> splash = ShowSplash();
  EXPECT_EQ(splash->ProductName->text(), kDesign + QStringLiteral("\n(eDOCS 5.3.1 build 6)"));
  EXPECT_EQ(splash->TrelVersion->text(), QStringLiteral("Build 44048 - Aug 5, 2020"));
  EXPECT_TRUE(splash->LabelStatus->text().isEmpty());
  // The version label grows to the left of its designed right edge.
  EXPECT_EQ(splash->TrelVersion->geometry().right() + 1, TwipsToPixels(6975));
  EXPECT_GE(splash->ProductName->height(), TwipsToPixels(660));
  EXPECT_TRUE(splash->isEnabled());
  // The splash is deleted by hand because nothing in the test closed it.
  delete splash;
}

// Letters, Enter, Esc and Backspace close the splash; keys without text do not, and neither does
// Delete, even though it carries text.
TEST_F(SplashWindowTest, TypingKeysCloseItAndOtherKeysDoNot) {
  struct Case {
    const char* what;
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  };
  const std::vector<Case> cases = {
      {"letter", Qt::Key_A, QStringLiteral("a"), Qt::NoModifier, true},
      {"Enter", Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, true},
      {"Esc", Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier, true},
      {"Backspace", Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier, true},
      {"function key", Qt::Key_F5, {}, Qt::NoModifier, false},
      {"arrow", Qt::Key_Left, {}, Qt::NoModifier, false},
      {"Shift alone", Qt::Key_Shift, {}, Qt::ShiftModifier, false},
      {"Delete", Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<SplashWindow> splash = ShowSplash();
    QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QApplication::sendEvent(splash, &key);
    EXPECT_EQ(Gone(splash), c.closes);
    EXPECT_EQ(owner.isEnabled(), c.closes);
    // When the key closed the splash the pointer is already null, and deleting null does nothing.
    delete splash;
  }
}

// Clicks on child labels and on the margin outside the frame leave the splash open; only a click
// on the bare frame closes it.
TEST_F(SplashWindowTest, OnlyAClickOnTheFreePartOfTheFrameClosesIt) {
  QPointer<SplashWindow> splash = ShowSplash();
  Release(splash->ProductName, splash->ProductName->rect().center());
  Release(splash->TrelLogo, splash->TrelLogo->rect().center());
  Release(splash, QPoint(1, 1));  // the window's margin, outside the frame
  EXPECT_FALSE(Gone(splash));
  EXPECT_FALSE(owner.isEnabled());

  // Two pixels above and left of the status label; the ASSERT confirms no child covers that point,
  // so the click lands on the frame itself.
  const QPoint free = splash->LabelStatus->geometry().topLeft() - QPoint(2, 2);
  ASSERT_EQ(splash->TrelSplashFrame->childAt(free), nullptr);
  Release(splash->TrelSplashFrame, free);
  EXPECT_TRUE(Gone(splash));
  EXPECT_TRUE(owner.isEnabled());
}

// Shows the About box, which returns at once (a run in progress goes on while it is open), reads it,
// then presses a key that does not close it and one that does.
struct AboutVisit {
  QString productName;
  QString status;
  bool modal = false;
  int shown = 0;
  // True only if F5 left the box visible and the letter then closed it.
  bool closedByALetterOnly = false;
};

// HelpAbout returns at once, so the box is found as the active modal widget; if none is visible
// the visit stays empty, with shown at 0.
AboutVisit VisitAbout(QWidget& owner, SharedState& state) {
  AboutVisit visit;
  HelpAbout(owner, state);
  const QPointer<SplashWindow> about = qobject_cast<SplashWindow*>(QApplication::activeModalWidget());
  if (!about || !about->isVisible()) return visit;
  ++visit.shown;
  visit.productName = about->ProductName->text();
  visit.status = about->LabelStatus->text();
  visit.modal = about->isModal();
  QKeyEvent function(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(about, &function);  // not a closing key: the box stays
  // The QPointer turns null if the box deleted itself during sendEvent, so it is checked before
  // isVisible.
  const bool stayed = about && about->isVisible();
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
  QApplication::sendEvent(about, &letter);
  visit.closedByALetterOnly = stayed && (!about || !about->isVisible());
  return visit;
}

// The second visit must show the same text as the first, so the text is rebuilt from the design
// text each time and not added onto the last showing; unlike the splash, a blank comes before the
// client line.
TEST_F(SplashWindowTest, TheAboutBoxIsModalAndStartsFromTheDesignTextEachTime) {
  owner.show();
  for (int showing = 0; showing < 2; ++showing) {
    const AboutVisit visit = VisitAbout(owner, state);
    EXPECT_EQ(visit.shown, 1);
    EXPECT_TRUE(visit.modal);
    EXPECT_TRUE(visit.closedByALetterOnly);
    EXPECT_EQ(visit.productName, kDesign + QStringLiteral(" \n(eDOCS 5.3.1 build 6)"));
    EXPECT_EQ(visit.status, QString::fromLatin1(kAboutPrompt));
  }
  // Once deferred deletes run, no About box is left under the owner, so every closed box has been
  // destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(owner.findChildren<SplashWindow*>().isEmpty());
}

TEST_F(SplashWindowTest, WithoutDmClientValuesTheAboutBoxShowsTheDesignTextAndABlank) {
  state.Program.DmClientVersion.clear();
  state.Program.DmClientPatchLevel.clear();
  // With no client values the client line is empty, which leaves the design text and its blank.
  EXPECT_EQ(VisitAbout(owner, state).productName, kDesign + u' ');
}

}  // namespace
