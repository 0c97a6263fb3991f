#pragma once
// Menu entries hooked to their handlers through a table of entry names.
#include <QLatin1String>
#include <functional>
#include <vector>

namespace amb {

class DMMain;

struct MenuHandler {
  QLatin1String Name;         // the entry's object name, as DMMain::MenuEntryClicked reports it
  std::function<void()> Run;  // what a click on the entry does
};

// Runs the handler of each entry the window reports clicked; names not in the table are left to
// the window's other connections.
void ConnectMenuHandlers(DMMain& window, std::vector<MenuHandler> handlers);

}  // namespace amb
