/*
 * Joins the user's side of editing the rule texts to the text edits of RuleTexts: a drop, lookup
 * or prompt gets the user's choice through the dialogs, message boxes or LookupHandOff, and the
 * matching RuleTexts function builds the new text. A refusal is either shown as a message or
 * passes silently, and nothing returned leaves the caller's box unchanged.
 */
#include "editor/RuleTextCommands.h"

#include "common/Dialogs.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "editor/LookupHandOff.h"
#include "editor/RuleTexts.h"
#include "editor/TemplateCommands.h"

namespace amb {

namespace {

std::optional<QString> AlreadyFound(SharedState& state, const QString& token, const QString& text) {
  // Returns nothing after the message, so the box keeps its text.
  ShowMessage(state, AlreadyFoundText(token, Trim(text)), BoxIcon::Information);
  return std::nullopt;
}

LookupRequest Request(const QString& table, bool multiSelect) {
  LookupRequest request;
  request.LookupTable = table;
  request.LookupMultiSelect = multiSelect;
  // Every lookup made here asks for text results.
  request.LookupReturnText = true;
  return request;
}

}  // namespace

std::optional<QString> DropOnCriteria(SharedState& state, const QString& criteria, const QString& token) {
  if (token.isEmpty()) return std::nullopt;
  // The dropped token needs a number entered; when CountedToken gives none, the criteria stay
  // unchanged.
  const std::optional<QString> counted =
      CountedToken(state, token, QStringLiteral("Enter the number for ") + token,
                   QStringLiteral("Need to specify the number for this entry"));
  if (!counted) return std::nullopt;
  return CriteriaWithToken(criteria, *counted);
}

std::optional<QString> DropOnSecurity(SharedState& state, const QString& security, const QString& token) {
  // A token the security text does not take is ignored without a message.
  if (token.isEmpty() || !SecurityTakesToken(token)) return std::nullopt;
  if (auto text = SecurityWithToken(security, token)) return text;
  return AlreadyFound(state, token, security);
}

std::optional<QString> DropOnEmail(SharedState& state, const QString& email, const QString& token) {
  if (token.isEmpty()) return std::nullopt;
  if (auto text = EmailWithToken(email, token)) return text;
  return AlreadyFound(state, token, email);
}

QString SecurityWithLookup(LookupHandOff* lookup, const QString& security, const QString& table) {
  if (!lookup) return security;
  LookupRequest request = Request(table, true);
  lookup->Pick(request);
  const QString prefix =
      table == QLatin1String("PEOPLE") ? QStringLiteral("USER:") : QStringLiteral("GROUP:");
  QString text = security;
  // Results are read from index 1, up to both the reported count and the list's end; a trustee
  // already present is skipped by SecurityWithTrustee.
  for (int i = 1; i <= request.LookupResultCount && i < request.LookupResults.size(); ++i)
    text = SecurityWithTrustee(text, prefix, request.LookupResults[i]);
  return text;
}

QString ChooseWorkspaceGroup(SharedState& state, LookupHandOff* lookup, const QString& group) {
  LookupRequest request = Request(QStringLiteral("GROUPS"), false);
  if (lookup) lookup->Pick(request);
  // The first result sits at index 1; a chosen group replaces the old one without a question.
  if (request.LookupResultCount > 0 && request.LookupResults.size() > 1) return request.LookupResults[1];
  // With nothing chosen and no group set, there is nothing to ask about.
  if (group.isEmpty()) return group;
  const bool remove = ShowMessage(state, QStringLiteral("Remove associated group ") + group + u'?',
                                  BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
  return remove ? QString() : group;
}

std::optional<QString> AskRights(SharedState& state, const QString& security) {
  const std::optional<QString> trustee = PlaceholderTrustee(security);
  if (!trustee || !state.Dialog) return std::nullopt;
  const std::optional<QString> answer =
      state.Dialog->InputBox(RightsPrompt(*trustee), state.Program.AppTitle, QStringLiteral("0"));
  // Cancel chooses no rights: the trustee keeps waiting for them.
  if (!answer) return std::nullopt;
  const QString text = SecurityWithRights(security, Val(*answer));
  // An answer that is not a whole number from 0 to 255 leaves the text as it was, so nothing is
  // returned.
  if (text == security) return std::nullopt;
  return text;
}

bool WarnParenthesis(SharedState& state, const QString& criteria) {
  if (!CriteriaHaveParenthesis(criteria)) return false;
  ShowMessage(
      state,
      QStringLiteral("Warning: This version of Ambrellis does not support nested rules using parenthesis."),
      BoxIcon::Exclamation);
  return true;
}

}  // namespace amb
