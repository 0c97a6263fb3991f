#pragma once
// The "&Go!" button (also pressed by start-up with "/G"): one run over the queue of the ticked
// libraries, each document filed through the pipeline into its folders.
namespace amb {

class DMMain;
struct SharedState;

void ConnectGoButton(DMMain& window, SharedState& state);

}  // namespace amb
