/*
 * Reads a security template text into a SecurityTemplate. The text holds entries separated by ";"
 * or ",", each of the form "trustee=rights". A trustee is a %variable% naming the profile's
 * author, typist or one of their primary groups, or a name with a GROUP, USER, PEOPLE or PERSON
 * prefix before a colon. ReadSecurityTemplate takes entries one by one from the remaining text
 * with NextEntry. ReadEntry parses each entry, rejects rights outside 0 to 255, and merges it
 * through AddTrustee, which keeps a trustee's highest rights and sets the template's flags.
 */
#include "security/SecurityTemplate.h"

#include <QStringBuilder>
#include <cmath>
#include <optional>

#include "common/Log.h"
#include "common/TextSemantics.h"

namespace amb {

namespace {

// A template names only persons and groups.
enum class TrusteeKind { Person, Group };

struct NamedTrustee {
  TrusteeKind Kind = TrusteeKind::Person;
  QString Name;
};

// Cuts the next entry off the remaining text. A separator stays at the front of the remaining text
// for the next round to drop, so a ";" after a "," is not dropped and the entry after it takes in
// the rest of the template.
QString NextEntry(QString& remaining) {
  // Leading separators are dropped, all ";" first, then all ",", so ",;" leaves the ";" in place.
  remaining = Trim(remaining);
  while (remaining.startsWith(u';')) remaining = Trim(remaining.mid(1));
  while (remaining.startsWith(u',')) remaining = Trim(remaining.mid(1));
  if (remaining.isEmpty()) return {};
  qsizetype separator = -1;
  // Finds the first ";" or ",", whichever comes first.
  for (qsizetype i = 0; i < remaining.size() && separator < 0; ++i)
    if (remaining[i] == u';' || remaining[i] == u',') separator = i;
  QString entry;
  if (separator > 0) {
    entry = Trim(remaining.left(separator));
    remaining = remaining.mid(separator);
  } else if (separator == 0) {
    remaining = Trim(remaining.mid(1));
  }
  // With no separator, the rest of the text is the last entry: "B=2" gives "B=2" and leaves
  // nothing.
  if (entry.isEmpty()) {
    entry = Trim(remaining);
    remaining.clear();
  }
  return entry;
}

// The leading decimal number of the rights text, rounded; 0 (also no number at all) denies
// everything. Read strictly: "2 55" is 2 and "1e2" is 1, never 255 or 100.
qint64 RightsNumber(const QString& text) {
  // "2.5" rounds to 2, and "0.4" rounds to 0, which denies everything.
  const double rounded = RoundHalfEven(LeadingDecimal(text));
  // -1 is returned here so that ReadEntry rejects the entry as out of range.
  if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15) return -1;
  const qint64 rights = static_cast<qint64>(rounded);
  return rights == 0 ? kDenyAllRights : rights;
}

std::optional<NamedTrustee> VariableTrustee(const QString& variable, const TemplateProfile& profile) {
  // Variable names are matched without regard to letter case: "%author%" names the author.
  const QString name = variable.toUpper();
  if (name == QLatin1String("AUTHOR") || name == QLatin1String("AUTHOR.USER_ID"))
    return NamedTrustee{TrusteeKind::Person, profile.AuthorId};
  if (name == QLatin1String("TYPIST") || name == QLatin1String("TYPIST.USER_ID"))
    return NamedTrustee{TrusteeKind::Person, profile.TypistId};
  if (name == QLatin1String("AUTHOR.PRIMARY_GROUP") || name == QLatin1String("AUTHOR.PRIMARY_GROUP.GROUP_ID"))
    return NamedTrustee{TrusteeKind::Group, profile.AuthorGroup};
  if (name == QLatin1String("TYPIST.PRIMARY_GROUP") || name == QLatin1String("TYPIST.PRIMARY_GROUP.GROUP_ID"))
    return NamedTrustee{TrusteeKind::Group, profile.TypistGroup};
  // An unknown variable yields nothing, and its entry is skipped.
  return std::nullopt;
}

std::optional<NamedTrustee> PrefixTrustee(const QString& text) {
  const qsizetype colon = text.indexOf(u':');
  if (colon < 0) return std::nullopt;
  // Both prefix and name are upper-cased: "group: docs_users" gives the group DOCS_USERS, and
  // "USERS:" also counts as a person prefix.
  const QString prefix = Trim(text.left(colon)).toUpper();
  const QString name = Trim(text.mid(colon + 1)).toUpper();
  if (prefix.startsWith(QLatin1String("GROUP"))) return NamedTrustee{TrusteeKind::Group, name};
  if (prefix.startsWith(QLatin1String("USER")) || prefix == QLatin1String("PEOPLE") ||
      prefix == QLatin1String("PERSON"))
    return NamedTrustee{TrusteeKind::Person, name};
  return std::nullopt;
}

// Drops the "%" signs around a variable; true when there were any.
bool StripVariableSigns(QString& text) {
  bool variable = false;
  // Example: "% AUTHOR %" becomes "AUTHOR" and returns true.
  while (text.startsWith(u'%')) {
    text = Trim(text.mid(1));
    variable = true;
  }
  while (text.endsWith(u'%')) {
    text = Trim(text.chopped(1));
    variable = true;
  }
  return variable;
}

// Only variable entries set these flags; a prefixed name equal to the author's id does not.
void MarkVariable(SecurityTemplate& result, const NamedTrustee& trustee, const TemplateProfile& profile) {
  if (trustee.Kind == TrusteeKind::Group) {
    if (trustee.Name == QLatin1String("DOCS_USERS")) result.DocsUsersNamed = true;
    return;
  }
  // When the author and the typist are one person, both flags are set.
  if (trustee.Name == profile.AuthorId) result.AuthorCovered = true;
  if (trustee.Name == profile.TypistId) result.TypistCovered = true;
}

// A person and a group that share an id are different trustees: each keeps its own entry.
TemplateTrustee* FindTrustee(SecurityTemplate& result, const NamedTrustee& trustee) {
  for (auto& t : result.Trustees) {
    const QString& name = trustee.Kind == TrusteeKind::Person ? t.PersonName : t.GroupName;
    // An entry of the other kind has an empty name here, and trustee names are never empty, so
    // such an entry cannot match.
    if (name == trustee.Name) return &t;
  }
  return nullptr;
}

void AddTrustee(SharedState& state, SecurityTemplate& result, const NamedTrustee& trustee, qint64 rights) {
  const QString rightsText = QString::number(rights);
  if (TemplateTrustee* known = FindTrustee(result, trustee)) {
    // The higher rights win: USER:BOB=5 followed by USER:BOB=2 keeps 5.
    if (rights > Val(known->Rights)) known->Rights = rightsText;
    return;
  }
  LogNoteWithDash(
      state, [&]() -> QString { return u"Adding trustee " % trustee.Name % u" with rights " % rightsText; });
  TemplateTrustee added;
  (trustee.Kind == TrusteeKind::Person ? added.PersonName : added.GroupName) = trustee.Name;
  added.Rights = rightsText;
  result.Trustees.push_back(added);
  if (rights > 0) result.PositiveRights = true;
}

void ReadEntry(SharedState& state, SecurityTemplate& result, const QString& entry,
               const TemplateProfile& profile) {
  const qsizetype equals = entry.indexOf(u'=');
  // An entry with no "=", or with nothing before it, is skipped.
  if (equals <= 0) return;
  QString trusteeText = Trim(entry.left(equals));
  const QString rightsText = entry.mid(equals + 1);
  std::optional<NamedTrustee> trustee;
  if (StripVariableSigns(trusteeText)) {
    trustee = VariableTrustee(trusteeText, profile);
    if (trustee) MarkVariable(result, *trustee, profile);
  } else {
    trustee = PrefixTrustee(trusteeText);
  }
  if (!trustee || trustee->Name.isEmpty()) return;
  const qint64 rights = RightsNumber(rightsText);
  // Anything else would be written as it stands into the item's rights.
  if (rights != kDenyAllRights && (rights < 0 || rights > 255)) {
    // Example: "300" or "-3" is logged and skipped, as is the -1 that RightsNumber gives for a
    // number it cannot use.
    LogWithDash(state,
                QStringLiteral("Warning: Rights %1 for trustee %2 are outside 0 to 255 - trustee left out")
                    .arg(Trim(rightsText), trustee->Name));
    return;
  }
  AddTrustee(state, result, *trustee, rights);
}

}  // namespace

SecurityTemplate ReadSecurityTemplate(SharedState& state, const QString& templateText,
                                      const TemplateProfile& profile) {
  SecurityTemplate result;
  QString remaining = templateText;
  // An empty template gives an empty result with every flag false.
  while (!remaining.isEmpty()) {
    const QString entry = NextEntry(remaining);
    // An empty entry means the text is used up.
    if (entry.isEmpty()) break;
    ReadEntry(state, result, entry, profile);
  }
  return result;
}

}  // namespace amb
