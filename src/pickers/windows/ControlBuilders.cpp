/*
 * Creates labels and push buttons under a parent, giving each an object name, a geometry and, on
 * request, a bold copy of its font.
 */
#include "pickers/windows/ControlBuilders.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

namespace amb {

namespace {

template <typename Control>
Control* Named(Control* control, const QString& name, const QRect& place, bool bold) {
  control->setObjectName(name);
  control->setGeometry(place);
  if (bold) {
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
  }
  return control;
}

}  // namespace

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, bool bold) {
  return Named(new QLabel(text, parent), name, place, bold);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                        bool bold) {
  auto* button = Named(new QPushButton(text, parent), name, place, bold);
  // Without auto-default a focused button can't take Enter over, so the dialog's default button
  // keeps it.
  button->setAutoDefault(false);
  return button;
}

}  // namespace amb
