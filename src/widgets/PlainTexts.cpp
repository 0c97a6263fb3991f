// Makes every label show its text as plain text, and tips show a text that reads like markup as typed.
#include "widgets/PlainTexts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTextDocument>

namespace amb {

namespace {

// Sets a label to plain text as it is first made ready to show, before any text of it is drawn.
class PlainLabels : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish)
      if (auto* label = qobject_cast<QLabel*>(watched)) label->setTextFormat(Qt::PlainText);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void ShowLabelsAsTyped(QObject& owner) {
  // Found by its name: a class without its own meta-object would match any child.
  const QString name = QStringLiteral("PlainLabels");
  auto* application = QCoreApplication::instance();
  if (!application || owner.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new PlainLabels(&owner);
  filter->setObjectName(name);
  application->installEventFilter(filter);
}

QString TipAsTyped(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace amb
