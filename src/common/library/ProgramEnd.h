#pragma once
// Ending the program: the window's place, the run options and the trees' check marks go to the
// settings store, this workstation's maintenance row leaves the primary library, the DM objects are
// released and the end is logged.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

struct SettingWrite {
  QString Section;
  QString Key;
  QString Value;
};

// What the program end stores, in the order it stores it. The run options only once start-up has
// copied the stored ones into the window: before that the controls hold their design values.
std::vector<SettingWrite> ProgramEndSettings(const SharedState& state);

// What the program end would store, as the window shows it once start-up has taken up the stored
// settings: the end stores only what this copy changed since, so that another copy's change to a
// setting this copy merely showed (its default, a flag read as "1" and stored as "-1") stays.
void TakeEndSettingsAsShown(SharedState& state);

// Never stops part way: a step that fails is passed over. Ends the process through EndProcess; a
// second call while the first runs (the session guard asking from inside it) does nothing.
void EndProgram(SharedState& state);

}  // namespace amb
