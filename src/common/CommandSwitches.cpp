/*
 * Looks for a switch's upper-cased text anywhere in the command line.
 */
#include "common/CommandSwitches.h"

namespace amb {

bool HasSwitch(const QString& commandLine, const QString& switchText) {
  return commandLine.contains(switchText.toUpper());
}

}  // namespace amb
