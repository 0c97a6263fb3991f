#pragma once
// The end of the program that a stop signal asks for outside a run: it waits until the command in
// hand has stopped and returned, and no box or window waits for an answer.
#include <QObject>
#include <functional>

namespace amb {

// Calls `end` once, at the first moment the application's own event loop is about to wait with no
// modal window open: every command has then returned to it. `context` ends the wait with its life.
void EndWhenIdle(QObject* context, std::function<void()> end);

}  // namespace amb
