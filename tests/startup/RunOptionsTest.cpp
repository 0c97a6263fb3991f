/*
 * Loads the stored run options into the main window's controls, through the state, settings and
 * window fake of StateFixture, and checks what each control then shows. A number box shows digits,
 * a time box the stored text, a check box a state from 0 to 2. A check value outside those states
 * ticks its box and writes one warning line to the day's log file. ApplyTimestampOption runs
 * before LoadRunOptions wherever the time stamp menu entry is checked.
 */
#include <QFile>

#include "StateFixture.h"
#include "common/Log.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb::test {
namespace {

class RunOptionsTest : public StateFixture {
 protected:
  // Every run option is stored in the General section under the product's name.
  void Store(const QString& key, const QString& value) {
    settings.SaveSetting(kProductName, QStringLiteral("General"), key, value);
  }
  // The log file of the fixture's day, or empty text when none was written.
  QString LogText() const {
    QFile file(LogFileName(state.Program.LogFilePath, state.Now().date()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

TEST_F(RunOptionsTest, FirstStartShowsTheDefaults) {
  // Checked before the calls, so an unchecked entry after them shows the default was applied
  // rather than left as designed.
  ui.SetMenuChecked(QStringLiteral("MNTimeStampLogFile"), true);  // as the window is designed
  ApplyTimestampOption(state);
  LoadRunOptions(state);

  EXPECT_FALSE(ui.MenuChecked(QStringLiteral("MNTimeStampLogFile")));
  EXPECT_TRUE(ui.MenuChecked(QStringLiteral("MNAmbrellisShowTimer")));
  // With nothing stored, only LogMethod starts ticked.
  const std::pair<const char*, int> boxes[] = {
      {"CheckDisplayErrors", 0},   {"CheckProcessOrder", 0}, {"CheckProcessFolderItems", 0},
      {"CheckLogMethod", 1},       {"CheckLoop", 0},         {"CheckPauseTime", 0},
      {"CheckLockWorkstation", 0},
  };
  for (const auto& [control, value] : boxes) {
    ASSERT_TRUE(ui.checks.contains(QString::fromLatin1(control))) << control;
    EXPECT_EQ(ui.checks.value(QString::fromLatin1(control)), value) << control;
  }
  for (const char* control : {"TextLoopDelay", "TextRetryCount", "TextBatchSize"})
    EXPECT_EQ(ui.Text(QString::fromLatin1(control)), QStringLiteral("0")) << control;
  EXPECT_EQ(ui.Text(QStringLiteral("TextPauseStart")), QStringLiteral("12:00"));
  EXPECT_EQ(ui.Text(QStringLiteral("TextPauseEnd")), QStringLiteral("12:00"));
  EXPECT_EQ(LogText(), QString()) << "nothing to warn about";
}

TEST_F(RunOptionsTest, StoredValuesAreNormalisedForTheirControls) {
  struct Case {
    const char* key;
    const char* stored;
    const char* control;
    const char* shown;  // number and time boxes
    int state;          // check boxes
  };
  // "-7" loses its sign, text with no digits gives "0", the leading digits of " 3 tries" are kept,
  // and "930" is not turned into a time; a check value is rounded, 1.5 to 2 and 0.5 to 0, and
  // "yes" reads as 0.
  const Case cases[] = {
      {"Loop_Delay", "-7", "TextLoopDelay", "7", 0},
      {"BatchSize", "abc", "TextBatchSize", "0", 0},
      {"Retry_Count", " 3 tries", "TextRetryCount", "3", 0},
      {"PauseStart", "930", "TextPauseStart", "930", 0},
      {"PauseEnd", "13:45", "TextPauseEnd", "13:45", 0},
      {"DisplayErrors", "1", "CheckDisplayErrors", nullptr, 1},
      {"ProcessOrder", "2", "CheckProcessOrder", nullptr, 2},
      {"ProcessFolderItems", "0.5", "CheckProcessFolderItems", nullptr, 0},
      {"LogMethod", "0", "CheckLogMethod", nullptr, 0},
      {"Loop", "1.5", "CheckLoop", nullptr, 2},
      {"UsePauseTime", "yes", "CheckPauseTime", nullptr, 0},
  };
  for (const Case& c : cases) Store(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
  Store(QStringLiteral("ShowTimer"), QStringLiteral("0"));
  // "-1" checks the time stamp entry, while "0" unchecks ShowTimer.
  Store(QStringLiteral("TimeStampLogFile"), QStringLiteral("-1"));

  ApplyTimestampOption(state);
  LoadRunOptions(state);

  for (const Case& c : cases) {
    const QString control = QString::fromLatin1(c.control);
    if (c.shown) {
      EXPECT_EQ(ui.Text(control), QString::fromLatin1(c.shown)) << c.key;
    } else {
      EXPECT_EQ(ui.CheckValue(control), c.state) << c.key;
    }
  }
  EXPECT_FALSE(ui.MenuChecked(QStringLiteral("MNAmbrellisShowTimer")));
  EXPECT_TRUE(ui.MenuChecked(QStringLiteral("MNTimeStampLogFile")));
  EXPECT_EQ(LogText(), QString()) << "every check value was a box state";
}

TEST_F(RunOptionsTest, CheckValueOutsideTheBoxStatesTicksWithAWarning) {
  Store(QStringLiteral("DisplayErrors"), QStringLiteral("-1"));
  Store(QStringLiteral("LockWorkstation"), QStringLiteral("7"));
  Store(QStringLiteral("Loop"), QStringLiteral("0"));

  LoadRunOptions(state);

  EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckDisplayErrors")), 1);
  EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckLockWorkstation")), 1);
  EXPECT_EQ(ui.CheckValue(QStringLiteral("CheckLoop")), 0);
  // Later options are still copied.
  EXPECT_EQ(ui.Text(QStringLiteral("TextPauseEnd")), QStringLiteral("12:00"));

  // Log lines end in CR LF; each warning quotes the key and its stored value, in the order the
  // options are loaded.
  const QStringList lines = LogText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << LogText().toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Warning: ")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("\"DisplayErrors\"")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("\"-1\"")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("\"LockWorkstation\"")));
}

TEST(CheckStateFromSettingTest, RoundsHalvesToEvenAndTicksAnythingElse) {
  struct Case {
    const char* stored;
    int state;
    bool outOfRange;
  };
  // Halves round to even, 0.5 to 0 and 2.5 to 2; -0.4 rounds to 0 and stays a state, while -0.6
  // rounds to -1 and, like 3 or 1e9, ticks the box and sets outOfRange. An empty text reads as 0
  // with no warning.
  const Case cases[] = {
      {"0", 0, false},   {"1", 1, false},   {"2", 2, false},    {"", 0, false},
      {"0.5", 0, false}, {"2.5", 2, false}, {"-0.4", 0, false}, {"-1", 1, true},
      {"3", 1, true},    {"-0.6", 1, true}, {"1e9", 1, true},
  };
  for (const Case& c : cases) {
    bool outOfRange = false;
    EXPECT_EQ(CheckStateFromSetting(QString::fromLatin1(c.stored), &outOfRange), c.state) << c.stored;
    EXPECT_EQ(outOfRange, c.outOfRange) << c.stored;
  }
}

}  // namespace
}  // namespace amb::test
