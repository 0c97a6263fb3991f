#pragma once
// Gives a simulated session the windows the DM platform would show: its library chooser, its
// document picker and its profile window. Without them the session answers from its hooks.
#include <QWidget>

#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

void InstallSimWindows(const SimSessionPtr& session, QWidget* owner);

}  // namespace amb::dmsim
