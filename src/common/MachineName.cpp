/*
 * Gives this computer's name by passing on the host layer's answer unchanged.
 */
#include "common/MachineName.h"

#include "platform/host/ComputerName.h"

namespace amb {

QString GetMachineName() {
  return host::ComputerName();
}

}  // namespace amb
