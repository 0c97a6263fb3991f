// The typing limit of a line of one row, held on whole characters.
#include "widgets/TypedLine.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "platform/dm/EngineText.h"

namespace amb {

namespace {

// A line's own maximum length cuts what is added in UTF-16 units before anything else sees it, so
// that "e" stays without its mark, or half of a flag: the line is left without one, and this sees
// every change whole. The limit is judged on the whole text after each change, so that a mark typed
// after its letter, the second half of a flag or a joined emoji's last part that does not fit takes
// the parts typed before it along: a character stays whole or goes, in one change as in several.
// Each change ends with the cursor after what it added; what follows the cursor was there before.
class WholeCharactersToTheLimit : public QValidator {
 public:
  WholeCharactersToTheLimit(QLineEdit* line, int limit)
      : QValidator(line), limit_(limit), held_(line->text()) {}

  int Limit() const { return limit_; }
  void Show(const QString& text) { held_ = text; }

  State validate(QString& input, int& pos) const override {
    const qsizetype allowed = std::max<qsizetype>(limit_, held_.size());
    if (input.size() > allowed) Fit(input, pos, allowed);
    held_ = input;
    return Acceptable;
  }

 private:
  // The text up to the cursor is cut where a reader's character ends, to what fits beside the text
  // after it: the character the change added to, begun in an earlier change, goes whole.
  static void Fit(QString& input, int& pos, qsizetype allowed) {
    const qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
    const qsizetype room = std::max<qsizetype>(allowed - (input.size() - end), 0);
    const QString head = dm::LeftInColumn(input.left(end), static_cast<int>(room), dm::ColumnUnits::Utf16);
    input = head + input.mid(end);
    pos = static_cast<int>(head.size());
  }

  int limit_;
  mutable QString held_;  // the line's text as the last change left it
};

WholeCharactersToTheLimit* LimitOf(const QLineEdit* line) {
  return line ? dynamic_cast<WholeCharactersToTheLimit*>(const_cast<QValidator*>(line->validator()))
              : nullptr;
}

}  // namespace

void LimitTyping(QLineEdit* line, int typedLimit) {
  line->setMaxLength(32767);  // the widest a line takes: its own cut would come first
  line->setValidator(new WholeCharactersToTheLimit(line, typedLimit));
}

int TypedLimit(const QLineEdit* line) {
  const WholeCharactersToTheLimit* limit = LimitOf(line);
  return limit ? limit->Limit() : 0;
}

void ShowWhole(QLineEdit* line, const QString& text) {
  if (WholeCharactersToTheLimit* limit = LimitOf(line)) limit->Show(text);
  line->setText(text);
}

}  // namespace amb
