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

// Never stops part way: a step that fails is passed over. Ends the process through EndProcess; a
// second call while the first runs (the session guard asking from inside it) does nothing.
void EndProgram(SharedState& state);

}  // namespace amb
