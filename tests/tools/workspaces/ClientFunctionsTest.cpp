// The client functions entry: the client identifier's first matching rule gives the entry's caption
// and decides which clean-up a click runs; in-house identifiers are asked which one.
#include <gtest/gtest.h>

#include <optional>

#include "StateFixture.h"
#include "tools/workspaces/ClientFunctions.h"

namespace amb::test {
namespace {

struct ClientCase {
  const char* client;
  const char* caption;              // empty: the entry stays hidden
  std::optional<BoxAnswer> answer;  // the answer to the in-house question, when it is asked
  const char* runs;                 // the clean-up a click runs, empty for none
};

const ClientCase kCases[] = {
    {"", "", std::nullopt, ""},
    {"Plain Legal LLP", "", std::nullopt, ""},
    {"the vardo group", "Vardo Workspace Cleanup", std::nullopt, "Vardo"},
    {"Morvel Vardo", "Vardo Workspace Cleanup", std::nullopt, "Vardo"},
    {"MORVEL Kestrin", "Morvel Kestrin Workspace Cleanup", std::nullopt, "Morvel"},
    {"Norvick & Morvel", "Morvel Kestrin Workspace Cleanup", std::nullopt, "Morvel"},
    {"nOrViCk", "Norvick Matter Cleanup", std::nullopt, "Norvick"},
    {"trl norvick", "Client functions", BoxAnswer::Yes, "Morvel"},
    {"AMBR vardo", "Client functions", BoxAnswer::No, "Vardo"},
    {"TRLX", "", std::nullopt, ""},
    {" TRL norvick", "Norvick Matter Cleanup", std::nullopt, "Norvick"},
};

class ClientFunctions : public StateFixture, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(ClientFunctions, FirstMatchingRuleGivesCaptionAndCleanup) {
  const ClientCase& c = GetParam();
  state.Program.ClientName = QString::fromUtf8(c.client);
  QString ran;
  ClientCleanups cleanups;
  cleanups.VardoWorkspaces = [&](SharedState&) { ran += QStringLiteral("Vardo"); };
  cleanups.MorvelWSCleanup = [&](SharedState&) { ran += QStringLiteral("Morvel"); };
  cleanups.NorvickMatterCleanup = [&](SharedState&) { ran += QStringLiteral("Norvick"); };
  if (c.answer) dialogs.Expect(*c.answer);

  EXPECT_EQ(ClientFunctionCaption(ClientFunctionFor(state.Program.ClientName)), QString::fromUtf8(c.caption));
  MNCustom_Click(state, cleanups);

  EXPECT_EQ(ran, QString::fromUtf8(c.runs));
  ASSERT_EQ(dialogs.boxes.size(), c.answer ? 1u : 0u);
  if (c.answer) {
    EXPECT_EQ(dialogs.boxes[0].text,
              "Do you want to perform the Morvel cleanup (Yes) or the Vardo cleanup (No)?");
    EXPECT_EQ(dialogs.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Question);
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientFunctions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace amb::test
