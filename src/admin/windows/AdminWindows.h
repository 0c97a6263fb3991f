#pragma once
// Opens each administration window from its menu entry: the command's checks and library choice
// run first, the window is shown modally over `owner`, and the command's closing steps follow.
class QWidget;

namespace amb {

struct SharedState;

void OpenPendingRows(SharedState& state, QWidget* owner);
void OpenProxyUsers(SharedState& state, QWidget* owner);
void OpenSubscriptionForms(SharedState& state, QWidget* owner);
void OpenUserProperties(SharedState& state, QWidget* owner);
void OpenRuleDisplay(SharedState& state, QWidget* owner);

}  // namespace amb
