// The typing limit of a line of one row, held on whole characters.
#include "widgets/TypedLine.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "widgets/WholeTyping.h"

namespace amb {

namespace {

// A line's own maximum length cuts what is added in UTF-16 units before anything else sees it, so
// that "e" stays without its mark, or half of a flag: the line is left without one, and this sees
// every change whole. What a change adds beyond the limit is cut where a reader's character ends;
// what was there before the change stays as it was, so a mark typed after a letter already there
// that does not fit is refused, and the letter kept. A change of which nothing fits is refused whole.
class WholeCharactersToTheLimit : public QValidator {
 public:
  WholeCharactersToTheLimit(QLineEdit* line, int limit)
      : QValidator(line), limit_(limit), held_(line->text()) {}

  int Limit() const { return limit_; }
  void Show(const QString& text) { held_ = text; }

  State validate(QString& input, int& pos) const override {
    const qsizetype allowed = std::max<qsizetype>(limit_, held_.size());
    if (input.size() > allowed && !Fit(input, pos, allowed)) return Invalid;
    held_ = input;
    return Acceptable;
  }

 private:
  // The change is told from the text it left and the one before it: what follows the cursor was
  // there before, and so was the longest start both texts share. False when nothing added fits.
  bool Fit(QString& input, int& pos, qsizetype allowed) const {
    const qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
    const qsizetype after = input.size() - end;
    const qsizetype shared = std::clamp<qsizetype>(held_.size() - after, 0, end);
    qsizetype start = 0;
    while (start < shared && input[start] == held_[start]) ++start;
    const QString added = input.mid(start, end - start);
    const qsizetype kept = WholeTypedLength(input.left(start), added, allowed - start - after);
    if (kept == 0) return false;
    input = input.left(start) + added.left(kept) + input.mid(end);
    pos = static_cast<int>(start + kept);
    return true;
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
