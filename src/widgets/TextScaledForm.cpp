// Places the controls of a window designed in twips as much larger as its text has grown.
#include "widgets/TextScaledForm.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "widgets/ScreenFit.h"

namespace amb {

namespace {

// The screen's dots per inch that twips were turned into pixels for.
constexpr double kDesignedDotsPerInch = 96.0;

int Times(int pixels, double factor) {
  return static_cast<int>(std::lround(pixels * factor));
}

// The edges are scaled, not the width, so that controls that touch or line up still do.
QRect Times(const QRect& rect, double factor) {
  const int left = Times(rect.x(), factor);
  const int top = Times(rect.y(), factor);
  return {left, top, Times(rect.x() + rect.width(), factor) - left,
          Times(rect.y() + rect.height(), factor) - top};
}

// A control the form placed itself: named by the program, in a parent that lays out nothing. The
// toolkit's own parts of a control (named "qt_...") are placed by the control.
bool PlacedByTheForm(const QWidget& control) {
  const QString name = control.objectName();
  if (control.isWindow() || name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return false;
  // A control that places itself with the text's size (rows of tabs and their pages) is left to it.
  if (control.property("placesItself").toBool()) return false;
  const QWidget* parent = control.parentWidget();
  if (!parent || parent->layout()) return false;
  // What a scroll area shows is sized by the area.
  const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
  return !area || area->viewport() != parent;
}

void ScaleColumns(QHeaderView& header, double factor) {
  for (int section = 0; section < header.count(); ++section)
    if (!header.isSectionHidden(section))
      header.resizeSection(section, Times(header.sectionSize(section), factor));
}

}  // namespace

TextScaledForm::TextScaledForm(QWidget& form, std::function<void()> sizeWindow)
    : QObject(&form),
      form_(form),
      sizeWindow_(std::move(sizeWindow)),
      designedPoints_(form.font().pointSizeF()) {
  form.installEventFilter(this);
  const double factor = ScaleControls();
  if (!sizeWindow_) ScaleFixedWindow(factor);
}

int TextScaledForm::Scaled(int designed) const {
  return Times(designed, scale_);
}

QPoint TextScaledForm::Scaled(const QPoint& designed) const {
  return {Scaled(designed.x()), Scaled(designed.y())};
}

QSize TextScaledForm::Scaled(const QSize& designed) const {
  return {Scaled(designed.width()), Scaled(designed.height())};
}

QRect TextScaledForm::Scaled(const QRect& designed) const {
  return Times(designed, scale_);
}

bool TextScaledForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::FontChange) Rescale();
  return false;
}

double TextScaledForm::TextScale() const {
  const double points = form_.font().pointSizeF();
  const double fontScale = points > 0 && designedPoints_ > 0 ? points / designedPoints_ : 1;
  return std::max(1.0, fontScale * form_.logicalDpiY() / kDesignedDotsPerInch);
}

void TextScaledForm::Rescale() {
  const double factor = ScaleControls();
  if (factor == 1) return;
  if (sizeWindow_) {
    sizeWindow_();
  } else {
    ScaleFixedWindow(factor);
  }
}

double TextScaledForm::ScaleControls() {
  const double scale = TextScale();
  if (std::abs(scale - scale_) < 0.001) return 1;
  const double factor = scale / scale_;
  scale_ = scale;
  for (QWidget* control : form_.findChildren<QWidget*>()) {
    if (!PlacedByTheForm(*control)) continue;
    control->setGeometry(Times(control->geometry(), factor));
    if (auto* tree = qobject_cast<QTreeView*>(control)) ScaleColumns(*tree->header(), factor);
    if (auto* table = qobject_cast<QTableView*>(control)) ScaleColumns(*table->horizontalHeader(), factor);
  }
  return factor;
}

void TextScaledForm::ScaleFixedWindow(double factor) {
  if (factor == 1 || !form_.isWindow() || form_.minimumSize() != form_.maximumSize()) return;
  const QSize natural = NaturalSize(form_);
  SetNaturalSize(form_, {Times(natural.width(), factor), Times(natural.height(), factor)});
}

}  // namespace amb
