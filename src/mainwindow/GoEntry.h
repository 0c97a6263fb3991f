#pragma once
// The "&Go!" button (also pressed by start-up with "/G"): one run over the queue of the ticked
// libraries, each document filed through the pipeline into its folders.
#include <QString>
#include <functional>

namespace amb {

class DMMain;
struct SharedState;

// `stopRequest` names the stop signal the system sent, empty while none came.
void ConnectGoButton(DMMain& window, SharedState& state, std::function<QString()> stopRequest = {});

}  // namespace amb
