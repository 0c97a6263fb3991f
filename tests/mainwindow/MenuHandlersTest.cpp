// A table of entry names and handlers: a click runs the handler of its own entry only, and entries
// outside the table run none.
#include "DMMainFixture.h"
#include "mainwindow/MenuHandlers.h"

namespace amb::test {
namespace {

class MenuHandlers : public DMMainFixture {};

TEST_F(MenuHandlers, AClickRunsOnlyTheHandlerOfItsEntry) {
  QStringList ran;
  ConnectMenuHandlers(window, {
                                  {QLatin1String("MNCleanupWorkspaces"), [&] { ran << "cleanup"; }},
                                  {QLatin1String("MNRemoveDupSpaces"), [&] { ran << "spaces"; }},
                              });

  for (const char* entry :
       {"MNRemoveDupSpaces", "MNAmbrellisViewLog", "MNCleanupWorkspaces", "MNRemoveDupSpaces"})
    window.MenuEntry(QLatin1String(entry))->trigger();

  EXPECT_EQ(ran, QStringList({"spaces", "cleanup", "spaces"}));
}

}  // namespace
}  // namespace amb::test
