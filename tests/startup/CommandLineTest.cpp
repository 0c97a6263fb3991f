/*
 * Tests the command-line helpers. Arguments are joined into one upper-case line and switches are
 * found in it by substring. The screen-lock choice and the option checks are set from that line.
 * Each argument list is sorted into start, help or unknown once the window system's own options
 * have been taken out.
 */
#include <gtest/gtest.h>

#include "StateFixture.h"
#include "mainwindow/startup/CommandLine.h"

using namespace amb;

TEST(CommandLineTest, SwitchesAreFoundAnywhereInAnyCase) {
  // Each argument is trimmed and upper-cased, then joined with single spaces: " /kx", "/k", "/g "
  // gives "/KX /K /G". A match can fall inside a longer switch, so "/L" is found in "/LOOP", but
  // "/X" is not found, because "/KX" never holds a slash before its X.
  const QString line = CommandLineText({QStringLiteral(" /kx"), QStringLiteral("/k"), QStringLiteral("/g ")});
  EXPECT_EQ(line, QStringLiteral("/KX /K /G"));
  EXPECT_TRUE(HasSwitch(line, QStringLiteral("/g")));
  EXPECT_FALSE(HasSwitch(line, QStringLiteral("/X")));
  EXPECT_TRUE(HasSwitch(QStringLiteral("/LOOP"), QStringLiteral("/L")));

  struct Case {
    const char* line;
    bool before;
    bool after;
  } cases[] = {{"/KX /K", true, false}, {"/K", false, true}, {"", true, true}, {"/G", false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ScreenLockFromSwitches(QString::fromLatin1(c.line), c.before), c.after) << c.line;
}

// Adds nothing to StateFixture; the option test uses its ui and state.
class OptionSwitchesTest : public test::StateFixture {};

TEST_F(OptionSwitchesTest, TheTickingSwitchWinsAndNoSwitchKeepsTheOption) {
  struct Case {
    const char* line;
    int loop, verbose, lockWorkstation;
  } cases[] = {
      {"/L /NL", 1, 1, 1},
      {"/NVX", 0, 0, 1},  // holds "/NV" but not "/V"
      {"", 0, 1, 1},
      {"/NW /NL /V", 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The checks are reset for every case, because ApplyOptionSwitches writes to the shared ui and
    // one case would otherwise start from the last one's values.
    ui.checks = {{QStringLiteral("CheckLoop"), 0},
                 {QStringLiteral("CheckLogMethod"), 1},
                 {QStringLiteral("CheckLockWorkstation"), 1}};
    state.Program.CommandLine = QString::fromLatin1(c.line);
    ApplyOptionSwitches(state);
    EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckLoop")), c.loop) << c.line;
    EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckLogMethod")), c.verbose) << c.line;
    EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckLockWorkstation")), c.lockWorkstation) << c.line;
  }
}

// "--bogus" beside "--help" still gives Help with no unknown argument reported, while "/G
// --verbose" names "--verbose". "-reverse=1" is not taken out as a window-system option and is
// reported as it was typed.
TEST(CommandLineTest, HelpAndArgumentsThatHoldNoSwitch) {
  const struct {
    QStringList arguments;
    CommandLineRequest request;
    const char* unknown;
  } cases[] = {
      {{}, CommandLineRequest::Start, ""},
      {{"/G", "/X", "/V"}, CommandLineRequest::Start, ""},
      {{"/looping", "/nvx", "/kx"}, CommandLineRequest::Start, ""},  // a switch counts wherever it occurs
      {{"notes.txt"}, CommandLineRequest::Start, ""},                // no switch and none meant
      {{"--help"}, CommandLineRequest::Help, ""},
      {{"/G", "-h"}, CommandLineRequest::Help, ""},
      {{"/?"}, CommandLineRequest::Help, ""},
      {{"--bogus", "--help"}, CommandLineRequest::Help, ""},
      {{"/G", "--verbose"}, CommandLineRequest::Unknown, "--verbose"},
      {{"/Q"}, CommandLineRequest::Unknown, "/Q"},
      // The window system's own options are read before the window system starts, and left to it.
      {{"-platform", "offscreen", "/G"}, CommandLineRequest::Start, ""},
      {{"--platform=xcb", "-reverse", "-style", "fusion", "/X"}, CommandLineRequest::Start, ""},
      {{"-platform", "offscreen", "-bogus"}, CommandLineRequest::Unknown, "-bogus"},
      {{"-reverse=1"}, CommandLineRequest::Unknown, "-reverse=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    QString unknown;
    // The unknown argument is read through the out-parameter, which each case expects to stay
    // empty unless the request is Unknown.
    EXPECT_EQ(ReadCommandLineRequest(WithoutWindowSystemOptions(c.arguments), &unknown), c.request);
    EXPECT_EQ(unknown, QLatin1String(c.unknown));
  }
}
