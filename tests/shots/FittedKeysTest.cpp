// The keys in windows whose page the screen fit scrolled (a screen scaled by half again, on a
// laptop's 1366x768 and on 1024x768): the lookup takes a typed letter in its filter list, the
// template help turns its page with PgDn, and an input box with a long prompt keeps the typed text
// and accepts it with Enter, as each does where nothing scrolls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include "ModalWindows.h"
#include "admin/AdminFixture.h"
#include "editor/HelpPages.h"
#include "editor/window/FormHelpText.h"
#include "mainwindow/QtDialogs.h"
#include "pickers/windows/TrelLookup.h"
#include "widgets/ScreenFit.h"

using namespace amb;
using namespace amb::test;

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Scrolled(const QWidget& window) {
  return window.findChild<QScrollArea*>(QStringLiteral("ScreenFitArea")) != nullptr;
}

// A key as the window system gives it: to the control with the focus, or the window without one.
void Press(QWidget& window, int key, const QString& text = {}) {
  QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

class FittedKeysTest : public AdminFixture {
 protected:
  void SetUp() override { FitWindowsToScreen(windows_); }
  QObject windows_;
};

// The lookup opens on its filter list, and a letter typed chooses the column it begins.
TEST_F(FittedKeysTest, ALetterTypedIntoTheLookupChoosesItsFilter) {
  Start({{kMain, {}}});
  LookupRequest request;
  request.LookupTable = QStringLiteral("PEOPLE");
  TrelLookup lookup(state, request);
  ASSERT_TRUE(lookup.FormLoad());
  lookup.show();
  Settle();
  ASSERT_TRUE(Scrolled(lookup)) << "the screen holds the whole lookup: nothing to try";
  ASSERT_GE(lookup.ComboFilterList->count(), 2);
  EXPECT_EQ(lookup.focusWidget(), lookup.ComboFilterList);
  const QString wanted = lookup.ComboFilterList->itemText(lookup.ComboFilterList->count() - 1);
  Press(lookup, QChar(wanted.at(0)).toUpper().unicode(), wanted.left(1));
  EXPECT_EQ(lookup.ComboFilterList->currentText(), wanted);
  Press(lookup, Qt::Key_Tab);
  Press(lookup, Qt::Key_J, QStringLiteral("J"));
  EXPECT_EQ(lookup.TextFilter->text(), QStringLiteral("J"));
}

// The help has no control that takes the keys: PgDn turns its page, whatever its page scrolled.
TEST_F(FittedKeysTest, PgDnTurnsTheTemplateHelpsPage) {
  FormHelpText& help = *new FormHelpText(state);
  // A text a quarter larger makes the help taller than the scaled screen.
  QFont larger = help.font();
  larger.setPointSizeF(larger.pointSizeF() * 1.25);
  help.setFont(larger);
  help.Form_Load();
  help.show();
  Settle();
  ASSERT_TRUE(Scrolled(help)) << "the screen holds the whole help: nothing to try";
  const QLabel* title = help.LabelTitle;
  EXPECT_EQ(title->text(), kTemplatePageTitle);
  Press(help, Qt::Key_PageDown);
  EXPECT_EQ(title->text(), kSecurityPageTitle);
  help.close();
}

// An input box with a prompt taller than the screen takes the typed text and accepts it with
// Enter, as a box with a short prompt does.
TEST_F(FittedKeysTest, AnInputBoxWithALongPromptKeepsTheTypedTextAndEnterAcceptsIt) {
  QtDialogs boxes(nullptr);
  const QString sentence = QStringLiteral(
      "Enter a single character to search for in folder names; the part of the name before that "
      "character is taken as the key. ");
  const struct {
    const char* name;
    QString prompt;
  } cases[] = {{"short", sentence}, {"long", sentence.repeated(30)}};
  QStringList answers;
  for (const auto& c : cases) {
    bool scrolled = false;
    OnModalWindow(QString(), [&](QDialog& box) {
      scrolled = Scrolled(box);
      Press(box, Qt::Key_X, QStringLiteral("x"));
      Press(box, Qt::Key_Return);
    });
    answers << boxes.InputBox(c.prompt, QStringLiteral("Enter any search character"), QStringLiteral("("))
                   .value_or(QStringLiteral("(none)"));
    EXPECT_EQ(scrolled, std::string(c.name) == "long") << c.name;
  }
  ASSERT_EQ(answers.size(), 2);
  EXPECT_TRUE(answers[0].contains(u'x')) << answers[0].toStdString();
  EXPECT_EQ(answers[1], answers[0]);
}

}  // namespace
