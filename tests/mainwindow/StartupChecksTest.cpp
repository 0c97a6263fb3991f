// The menu entries kept for particular client firms, chosen by the installation's client name.
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "mainwindow/StartupChecks.h"

using namespace amb;

namespace {

// The fixture's ui records which menu entries were made visible or enabled and which texts they
// were given.
class StartupChecksTest : public test::StateFixture {};

// The table fixes which client names bring which entry: a name cut short, or one sharing only its
// first letters, brings none.
TEST_F(StartupChecksTest, ClientEntriesFollowTheClientName) {
  const struct {
    const char* client;
    bool docTypes;
    const char* custom;  // nullptr: hidden and disabled
  } cases[] = {
      {"", false, nullptr},
      {"Garroden Volk Partners LLP", true, nullptr},
      {"Garroden Vol", false, nullptr},
      {"trl lab", false, "Client functions"},
      {"AMBR test", false, "Client functions"},
      {"TRLX", false, nullptr},
      {"the vardo group", false, "Vardo Workspace Cleanup"},
      {"Morvel Kestrin", false, "Morvel Kestrin Workspace Cleanup"},
      {"NORVICK & VARDO", false, "Vardo Workspace Cleanup"},
      {"Norvick", false, "Norvick Matter Cleanup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client);
    // The ui is reset for each case, so an entry shown by an earlier name cannot carry over.
    ui = test::FakeUi{};
    state.Program.ClientName = QString::fromUtf8(c.client);

    ShowFolderDocTypesEntry(state);
    ShowClientFunctionsEntry(state);

    // value() gives false for an entry never touched, so a hidden entry may also be one that was
    // never set.
    EXPECT_EQ(ui.menuVisible.value(QStringLiteral("MNSetFolderDocTypes")), c.docTypes);
    EXPECT_EQ(ui.menuVisible.value(QStringLiteral("MNCustom")), c.custom != nullptr);
    EXPECT_EQ(ui.menuEnabled.value(QStringLiteral("MNCustom")), c.custom != nullptr);
    if (c.custom) {
      EXPECT_EQ(ui.texts.value(QStringLiteral("MNCustom")), QString::fromUtf8(c.custom));
    }
  }
}

}  // namespace
