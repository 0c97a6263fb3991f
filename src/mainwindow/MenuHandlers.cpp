/*
 * Dispatches each menu entry name the window reports clicked to the handlers of a name table.
 */
#include "mainwindow/MenuHandlers.h"

#include "mainwindow/DMMain.h"

namespace amb {

void ConnectMenuHandlers(DMMain& window, std::vector<MenuHandler> handlers) {
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window,
                   [handlers = std::move(handlers)](const QString& name) {
                     // Every matching row runs, so a name listed twice runs twice.
                     for (const MenuHandler& handler : handlers)
                       if (name == handler.Name) handler.Run();
                   });
}

}  // namespace amb
