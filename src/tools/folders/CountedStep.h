#pragma once
// One step of a folder command whose failed statements count as an error of the command: a step
// that met a failed statement did not finish its work, whatever its own result says, and the
// command's closing message must not report a clean run over it.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// Runs `step`, passing over what it throws. When statements of the library failed in it and it
// counted no error of its own in `errorCount`, one error is counted and logged with `what`, the
// work the step was doing.
void RunCountedStep(SharedState& state, int& errorCount, const QString& what,
                    const std::function<void()>& step);

}  // namespace amb
