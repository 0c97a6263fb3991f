/*
 * Puts the user's side onto the chain operations: yes/no questions and warnings through
 * ShowMessage, and typed answers through the state's dialog. Each command returns whether the
 * chain changed, and SaveTemplateLevel returns a LevelSave instead. PromptEmptyLevel falls back to
 * DeleteTemplateItem on a blank answer. DropTokenOnTemplate gets the substring count from
 * CountedToken before touching the chain. Both PromptEmptyLevel and SaveTemplateLevel refuse text
 * that TemplateSeparatorProblem objects to.
 */
#include "editor/TemplateCommands.h"

#include "common/Dialogs.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/rules/RuleRecord.h"

namespace amb {

namespace {

// Only a Yes answer counts; any other answer leaves the chain as it is.
bool Confirmed(SharedState& state, const QString& question) {
  return ShowMessage(state, question, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

// No range check; each caller tests HasLevel first.
const QString& TextOf(const TemplateChain& chain, int level) {
  return chain[static_cast<size_t>(level - 1)].Text;
}

// With no dialog attached the answer is absent, which callers treat as blank.
std::optional<QString> Ask(SharedState& state, const QString& prompt, const QString& title) {
  if (!state.Dialog) return std::nullopt;
  return state.Dialog->InputBox(prompt, title, QString());
}

}  // namespace

bool DeleteTemplateItem(SharedState& state, TemplateChain& chain, int level) {
  if (!HasLevel(chain, level)) return false;
  const QString& text = TextOf(chain, level);
  // A level with empty text is removed without a question; answering No keeps it.
  if (!text.isEmpty() && !Confirmed(state, QStringLiteral("Are you sure you want to remove template item ") +
                                               InQuotes(text) + u'?'))
    return false;
  RemoveLevel(chain, level);
  return true;
}

bool InsertTemplateAbove(SharedState& state, TemplateChain& chain, int level) {
  // The question is asked only for an existing level, thanks to the short-circuit.
  if (!HasLevel(chain, level) ||
      !Confirmed(state, QStringLiteral("Add a folder level above ") + InQuotes(TextOf(chain, level)) +
                            QStringLiteral(" to the folder template?")))
    return false;
  InsertLevelAbove(chain, level);
  return true;
}

bool InsertTemplateBelow(SharedState& state, TemplateChain& chain, int level) {
  // On an empty chain no question is asked and `level` is ignored.
  if (chain.empty()) {
    InsertLevelBelow(chain, 0);
    return true;
  }
  if (!HasLevel(chain, level) ||
      !Confirmed(state, QStringLiteral("Add a folder level under ") + InQuotes(TextOf(chain, level)) +
                            QStringLiteral(" to the folder template?")))
    return false;
  InsertLevelBelow(chain, level);
  return true;
}

bool PromptEmptyLevel(SharedState& state, TemplateChain& chain, int level) {
  // Only text that is exactly empty qualifies; text of blanks alone does not.
  if (!HasLevel(chain, level) || !TextOf(chain, level).isEmpty()) return false;
  const QString answer = Trim(Ask(state,
                                  QStringLiteral("Enter the value(s) for this folder level ") +
                                      QStringLiteral("(if you leave this blank, the item will be removed)"),
                                  QStringLiteral("Folder Template Information"))
                                  .value_or(QString()));
  // A blank answer, or no dialog, removes the level. Because its text is empty, DeleteTemplateItem
  // asks nothing.
  if (answer.isEmpty()) return DeleteTemplateItem(state, chain, level);
  // No parse characters are given, so only the text is checked for the level separator.
  const QString problem = TemplateSeparatorProblem(answer, QString());
  if (!problem.isEmpty()) {
    ShowMessage(state, problem, BoxIcon::Exclamation);
    return false;
  }
  // Only the text is set; the level's parse characters stay as they were.
  chain[static_cast<size_t>(level - 1)].Text = answer;
  return true;
}

std::optional<QString> CountedToken(SharedState& state, const QString& token, const QString& prompt,
                                    const QString& title) {
  // Only the exact "%LEFTx%" and "%RIGHTx%" tokens need a count.
  if (token != kLeftToken && token != kRightToken) return token;
  // The answer is read as a number and written back as a whole number, so "3" gives "3".
  const QString count = FormatWhole(Val(Ask(state, prompt, title).value_or(QString())));
  // A count is a whole number of characters, at least one.
  if (count.toLongLong() < 1) {
    ShowMessage(state, QStringLiteral("Invalid value specified - try again"), BoxIcon::Exclamation);
    return std::nullopt;
  }
  // Dropping the last two characters "x%" and adding the count and "%" turns "%LEFTx%" with count
  // 3 into "%LEFT3%".
  return token.left(token.size() - 2) + count + u'%';
}

bool DropTokenOnTemplate(SharedState& state, TemplateChain& chain, int target, const QString& token) {
  if (token.isEmpty()) return false;
  const std::optional<QString> counted = CountedToken(
      state, token, QStringLiteral("Enter the number of ") + token + QStringLiteral(" characters"),
      QStringLiteral("Need to specify the number of characters for this entry"));
  // Asking for the count failed, so the chain is left as it was.
  if (!counted) return false;
  // Captured before the drop so the message can quote the level's text; empty when the target is
  // not a level.
  const QString before = HasLevel(chain, target) ? Trim(TextOf(chain, target)) : QString();
  // Added, Replaced and Appended all count as a change.
  if (DropTokenOnLevel(chain, target, *counted) != TokenDrop::AlreadyFound) return true;
  ShowMessage(state, u'\'' + *counted + QStringLiteral("' already found in '") + before + u'\'',
              BoxIcon::Information);
  return false;
}

QString TemplateSeparatorProblem(const QString& text, const QString& parseCharacters) {
  // The text is checked before the parse characters, so at most one problem is reported.
  if (text.contains(QStringLiteral("%\\%")))
    return QStringLiteral(
        "Warning: A template level cannot contain %\\%, which separates the levels of the template. Please "
        "change the text");
  if (parseCharacters.contains(u'\\'))
    return QStringLiteral(
        "Warning: The characters to parse cannot contain \\, which separates the levels' parse characters. "
        "Please change them");
  return {};
}

LevelSave SaveTemplateLevel(SharedState& state, TemplateChain& chain, int level, QString& text,
                            const QString& parseCharacters) {
  // The trimmed text is written back into the caller's variable even when the save is then
  // refused.
  text = Trim(text);
  // The length is measured after trimming: 1024 characters are accepted, 1025 are refused.
  if (text.size() > kMaxLevelText) {
    ShowMessage(state,
                QStringLiteral("Warning: The length of this line exceeds the maximum length ") +
                    QStringLiteral("of the template (1024 characters). Please reduce the amount of text"),
                BoxIcon::Exclamation);
    return LevelSave::TooLong;
  }
  if (!HasLevel(chain, level)) {
    ShowMessage(state, QStringLiteral("Unable to set this text into the rule template"),
                BoxIcon::Exclamation);
    return LevelSave::NoLevel;
  }
  // A text that is blank after trimming leaves the level untouched, without a warning.
  if (text.isEmpty()) return LevelSave::Unchanged;
  const QString problem = TemplateSeparatorProblem(text, parseCharacters);
  if (!problem.isEmpty()) {
    ShowMessage(state, problem, BoxIcon::Exclamation);
    return LevelSave::Refused;
  }
  // Replaces both the text and the parse characters of the level.
  chain[static_cast<size_t>(level - 1)] = {text, parseCharacters};
  return LevelSave::Saved;
}

}  // namespace amb
