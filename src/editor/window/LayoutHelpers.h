#pragma once
// Placing and naming the controls of the editor's windows, whose design is in twips.
#include <QLatin1String>
#include <QRect>

class QLineEdit;

#include "common/TextSemantics.h"
#include "widgets/ControlBuilders.h"

namespace amb {

// Controls keep their names as object names, so that tests find them.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A line whose typing stops at `typedLimit` characters; the texts it is given to show are never cut.
void LimitTyping(QLineEdit* line, int typedLimit);
// Shows `text` whole in a line made by LimitTyping: the limit grows to the text's length, so that
// showing a longer stored text and leaving it changes nothing, while typing cannot add to it.
void ShowWhole(QLineEdit* line, const QString& text);

}  // namespace amb
