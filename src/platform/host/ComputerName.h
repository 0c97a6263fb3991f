#pragma once
// This computer's name as the operating system reports it.
#include <QString>

namespace amb::host {

// The computer name without any terminating character, or "" when it cannot be read.
QString ComputerName();

}  // namespace amb::host
