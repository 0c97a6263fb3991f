#pragma once
// Placing and naming the controls of the editor's windows, whose design is in twips.
#include <QLatin1String>
#include <QRect>

#include "common/TextSemantics.h"
#include "widgets/ControlBuilders.h"
#include "widgets/TypedLine.h"

namespace amb {

// Controls keep their names as object names, so that tests find them.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace amb
