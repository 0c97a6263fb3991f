#pragma once
// What the administration commands share: the connected library's name, the busy pointer, the
// library-selection dialog that the proxy and subscription commands show themselves, and the
// reconnect of the library that was current before a command.
#include <QString>

// The connected library's name (empty when none is connected) is the library facts' ConnectedLibraryName.
#include "common/library/LibraryFacts.h"

namespace amb {

struct SharedState;

// The busy pointer for the lifetime of the object; the windows repaint on the way in and out.
class BusyPointer {
 public:
  explicit BusyPointer(SharedState& state);
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  SharedState& state_;
};

// With two or more libraries, the platform's selection dialog; the chosen library is connected.
// True when the command may go on with the connected library; false after a cancel (no message) or a
// failure (logged and shown).
bool ChooseLibraryInDialog(SharedState& state);

// Connects `remembered` again. A failure is shown with Retry and Cancel, and tried at most three
// times in all; then the connected library stays as it is and the log says so.
void ReconnectLibrary(SharedState& state, const QString& remembered);

}  // namespace amb
