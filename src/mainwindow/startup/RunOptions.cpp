// The stored run options copied into the main window's option controls at start-up.
#include <cmath>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

namespace {

// How a stored value reaches its control: a check box state, a number box's text, the text as
// stored, or a menu check mark.
enum class Copy { CheckBox, Number, Text, MenuMark };

// One row of kRunOptions: the setting's key in "General", the value used when it is not stored,
// and the control that shows it. Plain C strings keep the table constexpr; LoadRunOptions turns
// them into QString.
struct RunOption {
  const char* key;
  const char* defaultValue;
  const char* control;
  Copy copy;
};

// In the order the options are copied.
constexpr RunOption kRunOptions[] = {
    {"DisplayErrors", "0", "CheckDisplayErrors", Copy::CheckBox},
    {"ProcessOrder", "0", "CheckProcessOrder", Copy::CheckBox},
    {"ProcessFolderItems", "0", "CheckProcessFolderItems", Copy::CheckBox},
    {"LogMethod", "1", "CheckLogMethod", Copy::CheckBox},
    {"Loop", "0", "CheckLoop", Copy::CheckBox},
    {"Loop_Delay", "0", "TextLoopDelay", Copy::Number},
    {"Retry_Count", "0", "TextRetryCount", Copy::Number},
    {"BatchSize", "0", "TextBatchSize", Copy::Number},
    {"UsePauseTime", "0", "CheckPauseTime", Copy::CheckBox},
    {"PauseStart", "12:00", "TextPauseStart", Copy::Text},
    {"PauseEnd", "12:00", "TextPauseEnd", Copy::Text},
    {"ShowTimer", "1", "MNAmbrellisShowTimer", Copy::MenuMark},
    {"LockWorkstation", "0", "CheckLockWorkstation", Copy::CheckBox},
};

// Sets the control to the CheckStateFromSetting result. An out-of-range value still reaches the
// control as state 1, and only leaves a warning in the log. Needs state.Ui set.
void CopyCheckBox(SharedState& state, const QString& key, const QString& stored, const QString& control) {
  bool outOfRange = false;
  const int value = CheckStateFromSetting(stored, &outOfRange);
  // A flag saved as "-1" (the store's own "true") or a hand-edited value must not stop the start.
  if (outOfRange)
    WriteLog(state, QStringLiteral("Warning: The stored value \"") + stored +
                        QStringLiteral("\" of the option \"") + key +
                        QStringLiteral("\" is not a check box state - the option is ticked"));
  state.Ui->SetCheckValue(control, value);
}

// Reads one option, falling back to the table's default, and passes it on by its kind. It
// dereferences state.Ui, so it runs only behind LoadRunOptions' check.
void CopyOption(SharedState& state, const QString& key, const QString& defaultValue, const QString& control,
                Copy copy) {
  const QString stored = GeneralSetting(state, kProductName, key, defaultValue);
  switch (copy) {
    case Copy::CheckBox:
      CopyCheckBox(state, key, stored, control);
      break;
    case Copy::Number:
      state.Ui->SetText(control, NumberTextFromSetting(stored));
      break;
    case Copy::Text:
      state.Ui->SetText(control, stored);
      break;
    case Copy::MenuMark:
      state.Ui->SetMenuChecked(control, FlagValue(stored));
      break;
  }
}

}  // namespace

// Example: "-1" rounds to -1, which is no state, so this returns 1 and sets *outOfRange. "1.5"
// rounds to 2 (grey), and "0.5" rounds to 0. outOfRange may be null.
int CheckStateFromSetting(const QString& stored, bool* outOfRange) {
  const double rounded = RoundHalfEven(Val(stored));
  const bool isState = rounded == 0 || rounded == 1 || rounded == 2;
  if (outOfRange) *outOfRange = !isState;
  return isState ? static_cast<int>(rounded) : 1;
}

// The sign is dropped: a stored "-3" is shown as the whole-number text of 3.
QString NumberTextFromSetting(const QString& stored) {
  return FormatWhole(std::fabs(Val(stored)));
}

// Kept outside the table, and it checks state.Ui itself, so it is harmless without a window.
void ApplyTimestampOption(SharedState& state) {
  const QString stored =
      GeneralSetting(state, kProductName, QStringLiteral("TimeStampLogFile"), QStringLiteral("0"));
  if (state.Ui) state.Ui->SetMenuChecked(QStringLiteral("MNTimeStampLogFile"), FlagValue(stored));
}

// Without a window nothing is read. Otherwise each row is read and copied in table order.
void LoadRunOptions(SharedState& state) {
  if (!state.Ui) return;
  for (const RunOption& option : kRunOptions)
    CopyOption(state, QString::fromLatin1(option.key), QString::fromLatin1(option.defaultValue),
               QString::fromLatin1(option.control), option.copy);
}

}  // namespace amb
