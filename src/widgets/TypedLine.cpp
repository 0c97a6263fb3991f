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
// every change whole. Each change ends with the cursor after what it added; what follows the cursor
// was there before, so the added text lies between the part both texts begin with and the cursor.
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
  void Fit(QString& input, int& pos, qsizetype allowed) const {
    const qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
    const qsizetype common = std::clamp<qsizetype>(held_.size() - (input.size() - end), 0, end);
    qsizetype start = 0;
    while (start < common && input[start] == held_[start]) ++start;
    const QString added = input.mid(start, end - start);
    const qsizetype room = std::max<qsizetype>(allowed - (input.size() - added.size()), 0);
    const QString fitting = dm::LeftInColumn(added, static_cast<int>(room), dm::ColumnUnits::Utf16);
    input = input.left(start) + fitting + input.mid(end);
    pos = static_cast<int>(start + fitting.size());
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
