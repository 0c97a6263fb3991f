#pragma once
// The name of this workstation, which marks the queue rows it holds.
#include <QString>

namespace amb {

// This computer's name, or "" when it cannot be read.
QString GetMachineName();

}  // namespace amb
