/*
 * Builds the new text of the criteria, security and e-mail boxes without asking the user anything.
 * Security entries are "trustee = rights" pairs joined by ";", and a trustee added without rights
 * carries kRightsPlaceholder until SecurityWithRights puts a number in its place.
 */
#include "editor/RuleTexts.h"

#include <QStringList>

#include "common/TextSemantics.h"

namespace amb {

namespace {

// Entries are joined by ";"; a text that does not end in one gets it before the next entry.
QString WithEntrySeparator(const QString& text) {
  // An empty text gets no ";", so the first entry has none before it: "USER:A = 3" becomes "USER:A
  // = 3;" while "" stays "".
  return !text.isEmpty() && !text.endsWith(u';') ? text + u';' : text;
}

QString Placeholder(const QString& trustee) {
  return u' ' + trustee + QStringLiteral(" = ") + kRightsPlaceholder;
}

}  // namespace

QString CriteriaWithToken(const QString& criteria, const QString& token) {
  QString text = Trim(criteria);
  const QString upper = text.toUpper();
  // A text already ending in the word AND or OR, in any letter case, gets no further AND. Example:
  // "%A% = 'X'" with token "%B%" gives "%A% = 'X' AND %B% = ", and empty criteria give "%B% = ".
  if (!text.isEmpty() && !upper.endsWith(QLatin1String(" AND")) && !upper.endsWith(QLatin1String(" OR")))
    text += QStringLiteral(" AND");
  return Trim(text + u' ' + token) + QStringLiteral(" = ");
}

bool SecurityTakesToken(const QString& token) {
  const QString start = token.left(8);
  // The first eight characters must be "%AUTHOR%" or "%TYPIST%"; the two USER_ID tokens begin
  // "%AUTHOR." or "%TYPIST." instead and so need their own match.
  return start == QLatin1String("%AUTHOR%") || start == QLatin1String("%TYPIST%") ||
         token == QLatin1String("%AUTHOR.USER_ID%") || token == QLatin1String("%TYPIST.USER_ID%");
}

std::optional<QString> SecurityWithToken(const QString& security, const QString& token) {
  const QString text = Trim(security);
  // A plain substring test: the token anywhere in the text, also inside a longer token, counts as
  // present.
  if (text.contains(token)) return std::nullopt;
  // An empty box yields the token after a single blank.
  return WithEntrySeparator(text) + u' ' + token;
}

std::optional<QString> EmailWithToken(const QString& email, const QString& token) {
  const QString text = Trim(email);
  if (text.contains(token)) return std::nullopt;
  // E-mail tokens are appended with no separator or blank.
  return Trim(text + token);
}

QString AlreadyFoundText(const QString& token, const QString& text) {
  return u'\'' + token + QStringLiteral("' already found in '") + text + u'\'';
}

QString SecurityWithTrustee(const QString& security, const QString& prefix, const QString& id) {
  // A trustee already listed with any rights, the placeholder included, is left alone and the text
  // returned unchanged.
  if (security.contains(prefix + id + QStringLiteral(" ="))) return security;
  return WithEntrySeparator(security) + Placeholder(prefix + id);
}

std::optional<QString> SecurityWithVariable(const QString& security, const QString& variable) {
  if (security.contains(variable)) return std::nullopt;
  return WithEntrySeparator(security) + Placeholder(variable);
}

std::optional<QString> PlaceholderTrustee(const QString& security) {
  const qsizetype at = security.indexOf(kRightsPlaceholder);
  // Only the first placeholder counts.
  if (at < 0) return std::nullopt;
  QString trustee = Trim(security.left(at));
  // The trustee is what follows the last ";" before the placeholder, cut before its "=": "USER:A =
  // 3; GROUP:B = " followed by the placeholder yields "GROUP:B".
  for (qsizetype semicolon = trustee.indexOf(u';'); semicolon >= 0; semicolon = trustee.indexOf(u';'))
    trustee = Trim(trustee.mid(semicolon + 1));
  if (const qsizetype equals = trustee.indexOf(u'='); equals >= 0) trustee = Trim(trustee.left(equals));
  return trustee;
}

QString RightsPrompt(const QString& trustee) {
  // The rights are bit values to be added: view profile, view document and retrieve document make
  // 1 + 4 + 8 = 13, and all eight make 255, the top value SecurityWithRights takes.
  return QStringList{QStringLiteral("Enter in a value for the security to assign to ") + trustee +
                         QStringLiteral(" by adding the desired rights to grant to this user or group, from "
                                        "the following list:"),
                     QStringLiteral("0:     No rights"),
                     QStringLiteral("1:     View profile"),
                     QStringLiteral("2:     Edit profile"),
                     QStringLiteral("4:     View document"),
                     QStringLiteral("8:     Retrieve document"),
                     QStringLiteral("16:   Edit"),
                     QStringLiteral("32:   Copy"),
                     QStringLiteral("64:   Delete"),
                     QStringLiteral("128: Control access")}
      .join(QStringLiteral("\r\n"));
}

QString SecurityWithRights(const QString& security, double rights) {
  const qsizetype at = security.indexOf(kRightsPlaceholder);
  const QString whole = FormatWhole(rights);
  bool number = false;
  const int value = whole.toInt(&number);
  // The text is left unchanged when it has no placeholder or FormatWhole's text does not read as a
  // whole number from 0 to 255; otherwise only the first placeholder is replaced.
  if (at < 0 || !number || value < 0 || value > 255) return security;
  return security.left(at) + whole + security.mid(at + kRightsPlaceholder.size());
}

bool CriteriaHaveParenthesis(const QString& criteria) {
  return criteria.contains(u'(') || criteria.contains(u')');
}

QString CleanEmailTemplate(const QString& email) {
  QString text = Trim(email);
  // These characters are removed throughout, not only at the ends: blanks, "@", double quotes,
  // carriage returns and line feeds.
  for (const QChar gone : {QChar(u' '), QChar(u'@'), QChar(u'"'), QChar(13), QChar(10)}) text.remove(gone);
  return Trim(text);
}

}  // namespace amb
