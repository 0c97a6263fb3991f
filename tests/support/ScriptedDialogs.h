#pragma once
// Answers the system's boxes and dialogs from a script. A box that the script does not expect
// fails the test.
#include <deque>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "common/Dialogs.h"

namespace amb::test {

class ScriptedDialogs : public Dialogs {
 public:
  using Answer = std::variant<BoxAnswer, std::optional<QString>>;

  // Queues the answer to the next box or dialog.
  void Expect(BoxAnswer answer) { script_.push_back(answer); }
  void ExpectText(std::optional<QString> text) { script_.push_back(std::move(text)); }

  BoxAnswer MessageBox(const MessageBoxRequest& request) override;
  // Recorded in `notices`; nothing waits for an answer.
  void Notify(const MessageBoxRequest& request) override { notices.push_back(request); }
  std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  std::optional<QString> PasswordBox(const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
  std::optional<QString> OpenFile(const FileDialogRequest& request) override;
  std::optional<QString> SaveFile(const FileDialogRequest& request) override;
  std::optional<QString> ChooseFolder(const FileDialogRequest& request) override;

  // Every box shown, in order.
  std::vector<MessageBoxRequest> boxes;
  // Every box shown without waiting for its answer, in order.
  std::vector<MessageBoxRequest> notices;
  // Prompts or titles of the input boxes and file dialogs shown.
  std::vector<QString> prompts;
  // Where each file dialog started.
  std::vector<QString> initialPaths;
  // Prompt and default text of each password box.
  std::vector<std::pair<QString, QString>> passwordBoxes;
  bool Exhausted() const { return script_.empty(); }

 private:
  std::optional<QString> NextText(const QString& what);
  std::deque<Answer> script_;
};

}  // namespace amb::test
