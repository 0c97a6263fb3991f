// What a box shows of a stored text, and what it gives back of it.
#include "widgets/StoredTextBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "common/BoxMarks.h"
#include "widgets/TypedLine.h"

namespace amb {

namespace {

// Each box keeps, as properties on itself, the text it was given and the marked text it showed for
// it.
constexpr const char* kStored = "ambStoredText";
constexpr const char* kShown = "ambShownText";

// Called before the box is filled, so that Given later compares against exactly what the box was
// set to show.
QString Remember(QObject* box, const QString& text) {
  const QString shown = MarkedForBox(text);
  box->setProperty(kStored, text);
  box->setProperty(kShown, shown);
  return shown;
}

// While the box still shows what Remember recorded, the stored text comes back unchanged; once the
// user edits it, or it was never set here, the current text is unmarked instead.
QString Given(const QObject* box, const QString& now) {
  const QVariant shown = box->property(kShown);
  if (shown.isValid() && shown.toString() == now) return box->property(kStored).toString();
  return UnmarkedFromBox(now);
}

}  // namespace

void ShowStoredText(QLineEdit* box, const QString& text) {
  ShowWhole(box, Remember(box, text));
}

void ShowStoredText(QPlainTextEdit* box, const QString& text) {
  box->setPlainText(Remember(box, text));
}

void ShowStoredText(QLabel* box, const QString& text) {
  box->setText(Remember(box, text));
}

QString StoredTextOf(const QLineEdit* box) {
  return Given(box, box->text());
}

QString StoredTextOf(const QPlainTextEdit* box) {
  return Given(box, box->toPlainText());
}

QString StoredTextOf(const QLabel* box) {
  return Given(box, box->text());
}

// False for a box never filled through ShowStoredText, or edited since.
bool ShowsItsStoredText(const QPlainTextEdit* box) {
  const QVariant shown = box->property(kShown);
  return shown.isValid() && shown.toString() == box->toPlainText();
}

}  // namespace amb
