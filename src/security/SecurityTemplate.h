#pragma once
// A rule's security template ("USER:FENN = 0; %AUTHOR.PRIMARY_GROUP% = 127") read into the trustees
// it names, with the marks that tell the item's security writer what the template already covers.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

// The rights that deny everything; a 0 in a template becomes this.
inline constexpr qint64 kDenyAllRights = 16711680;

struct TemplateTrustee {
  QString PersonName;  // the user id of a person, empty for a group
  QString GroupName;   // the group id of a group, empty for a person
  QString Rights;      // a whole number 0 to 255, or "16711680"
  QString Present;     // "x" once the item is known to hold a row for this trustee
};

struct SecurityTemplate {
  std::vector<TemplateTrustee> Trustees;
  bool AuthorCovered = false;
  bool TypistCovered = false;
  bool DocsUsersNamed = false;
  bool PositiveRights = false;
};

// The profile values that the template's variables stand for.
struct TemplateProfile {
  QString AuthorId;
  QString TypistId;
  QString AuthorGroup;
  QString TypistGroup;
};

// Reads the template; what it cannot read it skips. Logs each trustee it adds, and warns about
// rights outside 0 to 255, which it leaves out.
SecurityTemplate ReadSecurityTemplate(SharedState& state, const QString& templateText,
                                      const TemplateProfile& profile);

}  // namespace amb
