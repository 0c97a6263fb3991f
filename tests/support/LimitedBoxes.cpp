// Finds the limited boxes of a window and types characters in parts into them.
#include "LimitedBoxes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

#include "widgets/TypedLine.h"
#include "widgets/TypedTextBox.h"

namespace amb::test {

namespace {

constexpr int kWidestLine = 32767;  // a line's own maximum length when nobody set one

// One typing case: the box is filled to Limit - Room units of 'b' filler ending in Tail, with the
// cursor FromEnd units before the end. Each of Parts is then typed in turn, and the box must end
// up holding the filled text with Kept inserted at the cursor.
struct TypingCase {
  const char* Name;
  int Room;      // units left free
  QString Tail;  // the held text's last letters, after its filler
  int FromEnd;   // where the parts go: this many units before the end of the held text
  QStringList Parts;
  QString Kept;  // what the box holds of the parts afterwards
};

// Each case sits at the edge of the limit, where a box that cuts by units could split what a user
// sees as one character. For example, the flag case leaves 3 units of room and types two parts of
// 2 UTF-16 units each: the first fits, the second would need a fourth unit, so only flag[0] may
// stay.
std::vector<TypingCase> Cases() {
  const QString acute = QStringLiteral("\u0301"), dot = QStringLiteral("\u0323"), e = QStringLiteral("e");
  const QString joiner = QStringLiteral("\u200D");
  const QStringList family = {QStringLiteral("\U0001F468"), joiner, QStringLiteral("\U0001F469"), joiner,
                              QStringLiteral("\U0001F467")};
  const QStringList syllable = {QStringLiteral("\u1112"), QStringLiteral("\u1161"), QStringLiteral("\u11AB")};
  const QStringList flag = {QStringLiteral("\U0001F1EB"), QStringLiteral("\U0001F1F7")};
  return {
      {"a mark on the last letter of a full box", 0, QStringLiteral("xyz"), 0, {acute}, {}},
      {"a mark on a letter inside a full box", 0, QStringLiteral("xyz"), 2, {acute}, {}},
      {"a letter and two marks into a full box", 0, {}, 0, {e, acute, dot}, {}},
      {"a letter and two marks into the middle of a full box", 0, {}, 2, {e, acute, dot}, {}},
      {"a joined family into a full box", 0, QStringLiteral("xyz"), 0, family, {}},
      {"a joined family into the middle of a full box", 0, QStringLiteral("xyz"), 2, family, {}},
      {"a syllable into one unit of room", 1, QStringLiteral("xyz"), 0, syllable, syllable[0]},
      {"a syllable into one unit of room inside", 1, QStringLiteral("xyz"), 2, syllable, syllable[0]},
      {"a mark after the letter that took the last unit", 1, QStringLiteral("xyz"), 0, {e, acute}, e},
      {"a mark after the letter that took the last unit inside", 1, QStringLiteral("xyz"), 1, {e, acute}, e},
      {"a pair into one unit of room", 1, QStringLiteral("xyz"), 0, {QStringLiteral("\U0001F600")}, {}},
      {"a pair into one unit of room inside",
       1,
       QStringLiteral("xyz"),
       2,
       {QStringLiteral("\U0001F600")},
       {}},
      {"a flag's second half beyond the room", 3, {}, 0, flag, flag[0]},
      {"a letter with its mark in the room", 2, QStringLiteral("yz"), 0, {e, acute}, e + acute},
      {"a letter with its mark in the room inside", 2, QStringLiteral("yz"), 1, {e, acute}, e + acute},
  };
}

// A key press with no key code, so the box takes only the event's text.
void PressKey(QWidget* box, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(box, &press);
}

// The other way characters reach a box: an input method's committed string.
void Commit(QWidget* box, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(box, &commit);
}

// A box that is not a QLineEdit is taken to be a QPlainTextEdit, which holds for every box
// TypingBoxesOf returns.
void Hold(QWidget* box, const QString& text, int cursorAt) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->setText(text);
    line->setCursorPosition(cursorAt);
    return;
  }
  auto* edit = qobject_cast<QPlainTextEdit*>(box);
  edit->setPlainText(text);
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(cursorAt);
  edit->setTextCursor(cursor);
}

QString TextOf(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
  return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

// Lists each UTF-16 unit in hex, space-separated, so that marks and halves of pairs show in fault
// messages: an e followed by the acute mark gives "65 301".
QString Units(const QString& text) {
  QStringList units;
  for (const QChar c : text) units << QString::number(c.unicode(), 16);
  return units.join(u' ');
}

// The limit `box` holds typing to; 0 for none.
int LimitOf(const QWidget& box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(&box)) {
    if (const int typed = TypedLimit(line)) return typed;
    return line->maxLength() < kWidestLine ? line->maxLength() : 0;
  }
  if (const auto* text = dynamic_cast<const TypedTextBox*>(&box)) return text->TypedLimit();
  return 0;
}

}  // namespace

// Keeps only the boxes with a non-zero limit, each paired with that limit for TypingFaults.
std::vector<LimitedBox> LimitedBoxesOf(const QWidget& window) {
  std::vector<LimitedBox> boxes;
  for (QWidget* box : TypingBoxesOf(window))
    if (const int limit = LimitOf(*box)) boxes.push_back({box, limit});
  return boxes;
}

// Built once on first use; a box whose name is missing here gets 0 from value(), meaning it should
// hold no limit.
const QMap<QString, int>& DesignedLimits() {
  static const QMap<QString, int> limits = {
      // The main window's run options.
      {QStringLiteral("TextRetryCount"), 4},
      {QStringLiteral("TextBatchSize"), 4},
      {QStringLiteral("TextPauseStart"), 5},
      {QStringLiteral("TextPauseEnd"), 5},
      // The date range of a report.
      {QStringLiteral("TextStartDate"), 10},
      {QStringLiteral("TextEndDate"), 10},
      // The rules editor's general settings: two of 255 characters, and the default workspace no
      // longer than the settings row's text column (1,024 places).
      {QStringLiteral("TextDefaultWorkspace"), 1024},
      {QStringLiteral("TextEMailServer"), 255},
      {QStringLiteral("TextPeopleWSValue"), 255},
      // A rule's texts: criteria, security and the autobuilder's qualifiers as long as the text
      // column, the others 255 characters.
      {QStringLiteral("TextFolderRule"), 1024},
      {QStringLiteral("TextFolderSecurity"), 1024},
      {QStringLiteral("TextAutobuilder"), 1024},
      {QStringLiteral("TextEmailTemplate"), 255},
      {QStringLiteral("TextRuleWorkspaceName"), 255},
      {QStringLiteral("TextRuleQuickSearchDateRange"), 255},
      // A template level edited whole.
      {QStringLiteral("TextTemplateText"), 1024},
  };
  return limits;
}

// findChildren searches all descendants, so nested boxes count too; an editor whose parent is a
// combo box or spin box is skipped, so only free-standing boxes are checked.
std::vector<QWidget*> TypingBoxesOf(const QWidget& window) {
  std::vector<QWidget*> boxes;
  for (QWidget* child : window.findChildren<QWidget*>()) {
    const QWidget* parent = child->parentWidget();
    if (parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
      continue;
    if (qobject_cast<QLineEdit*>(child) || qobject_cast<QPlainTextEdit*>(child)) boxes.push_back(child);
  }
  return boxes;
}

// Reports each box whose limit differs from its designed one either way, including an unlisted box
// that has a limit. A retry box with no limit gives "TextRetryCount holds typing to no limit, not
// 4". Sorting keeps the list independent of the order the widgets were made in.
QStringList LimitFaults(const QWidget& window) {
  QStringList faults;
  for (const QWidget* box : TypingBoxesOf(window)) {
    const int designed = DesignedLimits().value(box->objectName());
    if (const int limit = LimitOf(*box); limit != designed)
      faults << QStringLiteral("%1 holds typing to %2, not %3")
                    .arg(box->objectName(), limit ? QString::number(limit) : QStringLiteral("no limit"),
                         designed ? QString::number(designed) : QStringLiteral("none"));
  }
  faults.sort();
  return faults;
}

// Sorted, so a test can compare the found set with a fixed list.
QStringList NamesOf(const std::vector<LimitedBox>& boxes) {
  QStringList names;
  for (const LimitedBox& box : boxes) names << box.Box->objectName();
  names.sort();
  return names;
}

// Runs every case both as key presses and as input-method commits; Hold resets the box before each
// case, so no case carries over into the next.
QStringList TypingFaults(const LimitedBox& box) {
  const std::pair<const char*, std::function<void(QWidget*, const QString&)>> ways[] = {
      {"key", PressKey}, {"input method", Commit}};
  QStringList faults;
  for (const auto& [way, add] : ways) {
    for (const TypingCase& c : Cases()) {
      // The filler is Limit - Room - Tail units long: with a limit of 4, the one-unit-room cases
      // with tail xyz get no filler and hold xyz, three units.
      const QString held = QString(box.Limit - c.Room - c.Tail.size(), u'b') + c.Tail;
      // at counts back from the end: FromEnd 2 in xyz puts the cursor after x.
      const int at = static_cast<int>(held.size()) - c.FromEnd;
      Hold(box.Box, held, at);
      for (const QString& part : c.Parts) add(box.Box, part);
      // Only Kept may be added at the cursor, and the held text must stay untouched; an empty Kept
      // means the box must refuse every part.
      const QString expected = QString(held).insert(at, c.Kept);
      // A mismatch reports both lengths and the last six units of each text in hex.
      if (const QString text = TextOf(box.Box); text != expected)
        faults << QStringLiteral("%1, %2: %3 units ending %4, not %5 ending %6")
                      .arg(QLatin1String(way), QLatin1String(c.Name), QString::number(text.size()),
                           Units(text.right(6)), QString::number(expected.size()), Units(expected.right(6)));
    }
  }
  return faults;
}

}  // namespace amb::test
