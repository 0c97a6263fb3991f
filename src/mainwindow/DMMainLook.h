#pragma once
// Colours, font and twips placement shared by the main window's building code.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "common/TextSemantics.h"

namespace amb::look {

inline const QColor kFormGrey{192, 192, 192};
inline const QColor kFrameGrey{224, 224, 224};
inline const QColor kBlue{0, 0, 255};
inline const QColor kDarkBlue{0, 0, 192};
inline const QColor kDarkRed{128, 0, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kGreen{0, 128, 0};
inline const QColor kBlack{0, 0, 0};
inline const QColor kGoGreen{0, 255, 0};
inline const QColor kGrayText{128, 128, 128};
inline const QColor kExitRed{255, 0, 0};

inline QFont FormFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  return font;
}

inline QRect Twips(const QRect& twips) {
  return {TwipsToPixels(twips.x()), TwipsToPixels(twips.y()), TwipsToPixels(twips.width()),
          TwipsToPixels(twips.height())};
}

// Text colour of an enabled control; a disabled one keeps the style's grey so that a frozen option
// looks frozen.
inline void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::Text, colour);
    palette.setColor(group, QPalette::ButtonText, colour);
  }
  widget->setPalette(palette);
}

inline void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Disabled texts in the system grey, readable on the window's grey background.
inline void SetDisabledTextColour(QWidget* widget) {
  QPalette palette = widget->palette();
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, kGrayText);
  widget->setPalette(palette);
}

inline void SetButtonColour(QPushButton* button, const QColor& colour) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, colour);
  button->setPalette(palette);
}

}  // namespace amb::look
