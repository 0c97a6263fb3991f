#pragma once
// The rule's criteria, security template and e-mail address template as the editor builds them from
// column tokens, people, groups and variables: the joining text each box needs, the rights
// placeholder and its prompt, and the e-mail template's clean-up. Plain text in, text out.
#include <QString>
#include <optional>

namespace amb {

inline const QString kRightsPlaceholder = QStringLiteral("[0 - 255]");

// The criteria with a dropped token: joined by " AND" unless the text already ends in " AND" or
// " OR", followed by " = " for the value the user types next.
QString CriteriaWithToken(const QString& criteria, const QString& token);

// Whether the security template takes a dropped token as a trustee: the author and typist variables
// (the user or the user id), not their primary groups, which come from the variables list.
bool SecurityTakesToken(const QString& token);

// A template with `token` added, or nothing when the template already holds it.
std::optional<QString> SecurityWithToken(const QString& security, const QString& token);
std::optional<QString> EmailWithToken(const QString& email, const QString& token);
// The message shown when a box already holds the token.
QString AlreadyFoundText(const QString& token, const QString& text);

// "USER:" or "GROUP:" trustees from a lookup, each with the rights placeholder; ids the template
// names already (as "USER:<id> =") are passed over.
QString SecurityWithTrustee(const QString& security, const QString& prefix, const QString& id);
// A variable from the variables list with the rights placeholder; nothing when it is there already.
std::optional<QString> SecurityWithVariable(const QString& security, const QString& variable);

// The trustee whose rights the first placeholder stands for; nothing without a placeholder.
std::optional<QString> PlaceholderTrustee(const QString& security);
// The prompt that asks for the rights of `trustee`.
QString RightsPrompt(const QString& trustee);
// The first placeholder replaced by `rights` written as a whole number; the text as it is when that
// number is outside 0 to 255.
QString SecurityWithRights(const QString& security, double rights);

// The criteria hold a parenthesis, which the rule matcher does not read.
bool CriteriaHaveParenthesis(const QString& criteria);
// The e-mail template without blanks, "@", quotes and line breaks.
QString CleanEmailTemplate(const QString& email);

}  // namespace amb
