#pragma once
// What a user can do about a folder that no file can be written in, told by the system's reason.
#include <QString>

namespace amb {

// The step that fits the reason `error` (an errno value): "Mount its file system for writing" for a
// read-only one, "Give this user the right to write in it" for a refusal, "Free room on its disk"
// for a full one; empty when the reason names no step of the user's.
QString StepToMakeWritable(int error);

}  // namespace amb
