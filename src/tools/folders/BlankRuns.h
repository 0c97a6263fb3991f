#pragma once
// Runs of blanks in folder names: the one rule the name clean-ups share.
#include <QString>

#include "platform/dm/EngineText.h"

namespace amb {

// The name trimmed of blanks, every run of two or more blanks inside it made one blank. Only the
// blank counts: tabs and other white space stay.
QString CollapseBlanks(const QString& name);

// The name a folder's link in its parent takes when the blanks of `linkName` are collapsed, its
// folder's profile named `profileName`: a link that shows the profile's name, whole or cut, shows
// the cut of the profile's collapsed name, as the filing looks the folder up by it; any other link
// its own name collapsed.
QString CollapsedLinkName(const QString& linkName, const QString& profileName, dm::ColumnUnits units);

}  // namespace amb
