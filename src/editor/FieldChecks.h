#pragma once
// Checks the editor makes while fields are edited: template levels chosen beyond the template's last
// level, the day counts rewritten as whole numbers, and the test message for the mail settings.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

enum class LevelField { EmailLevel, WorkspaceAuthor, WorkspaceTypist };

// The level to keep for a choice of `chosen` on a template of `levelCount` levels: a level beyond the
// last is logged, shown and brought back to the last level. A workspace level first shows, once per
// user and only when the user reaches several libraries, the notice on primary libraries.
int CheckTemplateLevel(SharedState& state, LevelField field, int chosen, int levelCount);

// A day count as the user left it, as the whole number it begins with; `emptyDefault` stands for an
// empty text.
QString DayCountText(const QString& text, const QString& emptyDefault);

// The window's side of the test message.
struct TestMessageView {
  std::function<QString()> StatusText;
  std::function<void(const QString&)> SetStatus;
  std::function<void()> FocusServer;
  std::function<void(bool)> Busy;
};

// Unconfirmed: the message went whole and the server's answer never came; it may yet arrive.
enum class TestMessageResult {
  NoComponent,
  NoServer,
  NoAddress,
  Declined,
  Sent,
  Unconfirmed,
  Failed,
  Stopped
};
// "Test": one message from and to the user's own address through the mail component and `server`,
// as typed.
TestMessageResult SendTestMessage(SharedState& state, const QString& server, const TestMessageView& view);

}  // namespace amb
