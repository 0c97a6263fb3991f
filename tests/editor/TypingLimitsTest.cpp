// The editor's boxes with a typing limit: a character typed in parts keeps what the box held, and the
// template level's text takes at most its limit however the text arrives.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>

#include "EditorFixture.h"
#include "LimitedBoxes.h"
#include "common/rules/RuleLoader.h"
#include "editor/TemplateCommands.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DMTemplateText.h"
#include "widgets/TypedTextBox.h"

using namespace amb;
using namespace amb::test;

namespace {

// Rules are loaded before the window opens, and the rule at index 1 is picked, so the limited
// boxes hold that rule's values.
class TypingLimitsTest : public EditorFixture {
 protected:
  void SetUp() override {
    StartLibraries();
    RetrieveRules(state);
    window = std::make_unique<AmbrellisConfiguration>(state, owner, nullptr);
    window->Form_Load();
    window->ComboFolderRule->setCurrentIndex(1);
    // The click handler is called directly after the index is set, so the rule's values are loaded
    // into the boxes.
    window->ComboFolderRule_Click(1);
  }

  RecordingOwner owner;
  std::unique_ptr<AmbrellisConfiguration> window;
};

// An empty fault list means the box kept the text it held; the box's object name labels any
// failure.
void ExpectEveryBoxKeepsWhatItHeld(const std::vector<LimitedBox>& boxes) {
  for (const LimitedBox& box : boxes)
    EXPECT_EQ(TypingFaults(box), QStringList()) << box.Box->objectName().toStdString();
}

TEST_F(TypingLimitsTest, ACharacterTypedInPartsKeepsWhatEveryLimitedBoxHeld) {
  EXPECT_EQ(LimitFaults(*window), QStringList());
  const std::vector<LimitedBox> boxes = LimitedBoxesOf(*window);
  ExpectEveryBoxKeepsWhatItHeld(boxes);

  TemplateChain levels = window->TemplateLevels();
  DMTemplateText level(state, levels, 1);
  ASSERT_TRUE(level.Form_Load());
  EXPECT_EQ(LimitFaults(level), QStringList());
  const std::vector<LimitedBox> levelBoxes = LimitedBoxesOf(level);
  ExpectEveryBoxKeepsWhatItHeld(levelBoxes);
}

// With key 0 the event carries only text, as a typed character would, so the box has to judge the
// text itself; the emoji is two UTF-16 units in one event.
void PressKey(QWidget* box, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              int key = 0) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(box, &press);
}

// A commit inserts text with no key events, as an input method does.
void Commit(QWidget* box, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(box, &commit);
}

// The paste slot is called by name, so the box's own paste path runs with the clipboard text.
void Paste(QWidget* box, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  QMetaObject::invokeMethod(box, "paste");
}

// Text dragged in from another program and dropped at the box's start.
void Drop(QPlainTextEdit* box, const QString& text) {
  QMimeData data;
  data.setText(text);
  const QPoint at(2, 2);
  // The enter event comes first, so the viewport can accept the drag before the drop arrives.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &drop);
}

// Each case fills the box with held 'b's and then adds text. kept is what the box still takes:
// with 1020 held, only "abcd" of eight keys fits under 1024. A surrogate pair goes in whole or not
// at all: with 1023 held nothing is added, and with 1022 held the whole pair is added.
TEST_F(TypingLimitsTest, TheLevelTextTakesAtMostItsLimitHoweverTheTextArrives) {
  TemplateChain levels = window->TemplateLevels();
  DMTemplateText level(state, levels, 1);
  ASSERT_TRUE(level.Form_Load());
  QPlainTextEdit* box = level.TextTemplateText;
  const QString emoji = QStringLiteral("\U0001F600");
  const struct {
    const char* name;
    int held;
    std::function<void()> add;
    QString kept;
  } cases[] = {
      {"keys", 1020,
       [&] {
         for (const QChar c : QStringLiteral("abcdefgh")) PressKey(box, c);
       },
       QStringLiteral("abcd")},
      {"an emoji key into one place", 1023, [&] { PressKey(box, emoji); }, QString()},
      {"an emoji key into two places", 1022, [&] { PressKey(box, emoji); }, emoji},
      {"an input-method commit", 1020, [&] { Commit(box, QString(30, u'c')); }, QStringLiteral("cccc")},
      {"a paste", 1020, [&] { Paste(box, QString(30, u'p')); }, QStringLiteral("pppp")},
      {"a drop", 1020, [&] { Drop(box, QString(30, u'd')); }, QStringLiteral("dddd")},
      {"a line break by Ctrl+Enter into a full box", 1024,
       [&] { PressKey(box, QStringLiteral("\r"), Qt::ControlModifier, Qt::Key_Return); }, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString held(c.held, u'b');
    box->setPlainText(held);
    box->moveCursor(QTextCursor::End);
    c.add();
    const QString text = box->toPlainText();
    EXPECT_LE(text.size(), kMaxLevelText);
    // The box's length rises by exactly the length of kept, so no other text may slip in.
    EXPECT_EQ(text.size(), c.held + c.kept.size());
    EXPECT_TRUE(text.contains(c.kept));
  }
  // A longer text loaded from the rule stays whole and can be shortened, never lengthened.
  const QString stored(1100, u'b');
  // 1100 is over the limit: the box keeps this text loaded whole, refuses the commit, and takes
  // the backspace. At 1099 it is still over the limit, so the paste is refused too.
  box->setPlainText(stored);
  box->moveCursor(QTextCursor::End);
  Commit(box, QStringLiteral("more"));
  EXPECT_EQ(box->toPlainText(), stored);
  PressKey(box, QString(), Qt::NoModifier, Qt::Key_Backspace);
  Paste(box, QStringLiteral("xy"));
  EXPECT_EQ(box->toPlainText(), QString(1099, u'b'));
}

}  // namespace
