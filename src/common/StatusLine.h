#pragma once
// Writing a label or the status line of the window that shows them; without a window (an
// unattended start without one, most tests) nothing is written.
#include <QString>

namespace amb {

struct SharedState;

// Sets the text of the label (or counter) named `label`.
void SetLabel(SharedState& state, const QString& label, const QString& text);
// Sets the status line as it is, without logging it (ShowStatus logs and trims).
void SetStatusCaption(SharedState& state, const QString& text);

}  // namespace amb
