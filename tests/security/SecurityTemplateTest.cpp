// Reading a rule's security template into trustees and marks.
#include <gtest/gtest.h>

#include <QFile>

#include "StateFixture.h"
#include "common/Log.h"
#include "security/SecurityTemplate.h"

using namespace amb;
using namespace amb::test;

namespace {

// Trustees written "U:NAME=rights" / "G:NAME=rights" in list order; marks as "ATDP" letters.
struct TemplateCase {
  // Shown by SCOPED_TRACE, so a failing expectation names the case it came from.
  const char* Name;
  const char* Template;
  // Values the template's variables resolve from, in the order author, typist, author's primary
  // group, typist's primary group, as the %AUTHOR% and %TYPIST% cases below bear out.
  TemplateProfile Profile;
  QStringList Trustees;
  QString Marks;
};

// A trustee with an empty PersonName is listed as a group, so a group trustee must leave
// PersonName empty for the expected "G:" strings to match.
QStringList Listed(const SecurityTemplate& t) {
  QStringList out;
  for (const auto& trustee : t.Trustees)
    out << (trustee.PersonName.isEmpty() ? QStringLiteral("G:") + trustee.GroupName
                                         : QStringLiteral("U:") + trustee.PersonName) +
               u'=' + trustee.Rights;
  return out;
}

// Letters are appended in the fixed order A, T, D, P whatever order the flags were set in, so
// expected strings such as "ATP" must keep that order.
QString Marks(const SecurityTemplate& t) {
  QString m;
  if (t.AuthorCovered) m += u'A';
  if (t.TypistCovered) m += u'T';
  if (t.DocsUsersNamed) m += u'D';
  if (t.PositiveRights) m += u'P';
  return m;
}

// Both primary groups are LITIGATION, so the default rule's two group variables yield one trustee
// rather than two.
const TemplateProfile kShared{QStringLiteral("JSMITH"), QStringLiteral("MJONES"),
                              QStringLiteral("LITIGATION"), QStringLiteral("LITIGATION")};
// Different primary groups, so the default rule gives LITIGATION then CORPORATE as separate
// trustees at rights 127.
const TemplateProfile kSplit{QStringLiteral("JSMITH"), QStringLiteral("MJONES"), QStringLiteral("LITIGATION"),
                             QStringLiteral("CORPORATE")};
// One user as both author and typist, with DOCS_USERS as primary group: naming that group sets the
// D mark, and %AUTHOR.USER_ID% sets both A and T.
const TemplateProfile kDocsUsersAuthor{QStringLiteral("TBROWN"), QStringLiteral("TBROWN"),
                                       QStringLiteral("DOCS_USERS"), QStringLiteral("DOCS_USERS")};
// With no author and no author group, %AUTHOR% adds no trustee, yet the A mark is still set.
const TemplateProfile kNoAuthor{QString(), QStringLiteral("MJONES"), QString(), QStringLiteral("CORPORATE")};

const char* const kDefaultRule =
    "%AUTHOR.PRIMARY_GROUP% = 127; %TYPIST.PRIMARY_GROUP% = 127; GROUP:DOCS_SUPERVISORS = 255; "
    "GROUP:DOCS_USERS = 45";

class TemplateReading : public StateFixture {};

TEST_F(TemplateReading, GivesTrusteesAndMarks) {
  // Worked numbers: 44.5 gives 44 and 45.5 gives 46 (half to even); "2 55" reads as 2 and "1e2" as
  // 1; 300 and -1 drop the trustee; a deny, whether written 0, as a bracketed placeholder or as
  // nothing after "=", lists as 16711680 and beats a grant to the same person in either order.
  const std::vector<TemplateCase> cases = {
      {"default rule, one primary group",
       kDefaultRule,
       kShared,
       {"G:LITIGATION=127", "G:DOCS_SUPERVISORS=255", "G:DOCS_USERS=45"},
       "P"},
      {"default rule, two primary groups",
       kDefaultRule,
       kSplit,
       {"G:LITIGATION=127", "G:CORPORATE=127", "G:DOCS_SUPERVISORS=255", "G:DOCS_USERS=45"},
       "P"},
      {"primary group DOCS_USERS by variable",
       "%AUTHOR.PRIMARY_GROUP% = 127",
       kDocsUsersAuthor,
       {"G:DOCS_USERS=127"},
       "DP"},
      {"deny", "USER:FENN = 0", kSplit, {"U:FENN=16711680"}, "P"},
      {"deny in lower case", "user:fenn = 0", kSplit, {"U:FENN=16711680"}, "P"},
      {"editor placeholder denies", "USER:FENN = [0 - 255]", kSplit, {"U:FENN=16711680"}, "P"},
      {"nothing after = denies", "USER:FENN =", kSplit, {"U:FENN=16711680"}, "P"},
      {"two people", "USER:FENN = 0; USER:PIKE = 45", kSplit, {"U:FENN=16711680", "U:PIKE=45"}, "P"},
      {"deny outweighs a later grant", "USER:FENN = 0; USER:FENN = 45", kSplit, {"U:FENN=16711680"}, "P"},
      {"deny outweighs an earlier grant", "USER:FENN = 45; USER:FENN = 0", kSplit, {"U:FENN=16711680"}, "P"},
      {"larger grant wins", "GROUP:CORPORATE = 31; GROUPS:CORPORATE = 127", kSplit, {"G:CORPORATE=127"}, "P"},
      {"a person and a group of one id stay two trustees",
       "USER:FENN = 255; GROUP:FENN = 45",
       kSplit,
       {"U:FENN=255", "G:FENN=45"},
       "P"},
      {"typist by variable is covered", "%TYPIST% = 31", kSplit, {"U:MJONES=31"}, "TP"},
      {"typist by prefix is not", "USER:MJONES = 31", kSplit, {"U:MJONES=31"}, "P"},
      {"author and typist one user", "%AUTHOR.USER_ID% = 31", kDocsUsersAuthor, {"U:TBROWN=31"}, "ATP"},
      {"PEOPLE and PERSON prefixes",
       "PEOPLE:ALEE = 45, PERSON:FENN = 31",
       kSplit,
       {"U:ALEE=45", "U:FENN=31"},
       "P"},
      {"entries that add nothing",
       "USER:FENN; = 45; OWNER:FENN = 45; FENN = 45; %AUTHOR.FULL_NAME% = 45; USER: = 45",
       kSplit,
       {},
       ""},
      {"variable without a profile value still marks", "%AUTHOR% = 45", kNoAuthor, {}, "A"},
      {"rights outside 0 to 255 are left out",
       "USER:ALEE = 300; USER:FENN = -1; GROUP:CORPORATE = 45",
       kSplit,
       {"G:CORPORATE=45"},
       "P"},
      {"a half rounds to even",
       "USER:ALEE = 44.5; USER:FENN = 45.5",
       kSplit,
       {"U:ALEE=44", "U:FENN=46"},
       "P"},
      {"only the leading decimal number counts",
       "USER:ALEE = 2 55; USER:FENN = 1e2",
       kSplit,
       {"U:ALEE=2", "U:FENN=1"},
       "P"},
      {"trailing separator", "USER:ALEE = 45;", kSplit, {"U:ALEE=45"}, "P"},
      {"leading separators", ";; USER:ALEE = 45", kSplit, {"U:ALEE=45"}, "P"},
      {"blanks and a leading comma", "  , USER:ALEE = 45  ", kSplit, {"U:ALEE=45"}, "P"},
      {"empty", "", kSplit, {}, ""},
      {"separators only", " ; , ;; ", kSplit, {}, ""},
      {"comma then semicolon takes in the rest",
       "USER:ALEE = 45,; USER:FENN = 31; GROUP:CORPORATE = 127",
       kSplit,
       {"U:ALEE=45", "U:FENN=31"},
       "P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case is read afresh from the fixture's state, and one comparison through Listed and
    // Marks covers trustee order, names, rights and flags.
    const SecurityTemplate t = ReadSecurityTemplate(state, QString::fromUtf8(c.Template), c.Profile);
    EXPECT_EQ(Listed(t), c.Trustees);
    EXPECT_EQ(Marks(t), c.Marks);
  }
}

TEST_F(TemplateReading, LogsEachTrusteeOnceAndWarnsAboutRightsOutOfRange) {
  // A log path under the temp directory, with the CheckLogMethod check set, gives the read a log
  // file the test can open afterwards.
  state.Program.LogFilePath = TempPath(QStringLiteral("t.log"));
  ui.checks[QStringLiteral("CheckLogMethod")] = 1;
  // FENN is granted 45 and then denied, and ALEE is given 300, which is out of range.
  ReadSecurityTemplate(state, QStringLiteral("USER:FENN = 45; USER:FENN = 0; USER:ALEE = 300"), kSplit);
  // The file name comes from the configured path and the state's current date.
  QFile file(LogFileName(state.Program.LogFilePath, state.Now().date()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(file.readAll());
  EXPECT_EQ(log.count(QStringLiteral("Adding trustee FENN with rights 45")), 1);
  // The later deny replaces FENN's grant without writing a second "Adding trustee" line.
  EXPECT_FALSE(log.contains(QStringLiteral("Adding trustee FENN with rights 16711680")));
  EXPECT_TRUE(
      log.contains(QStringLiteral("Rights 300 for trustee ALEE are outside 0 to 255 - trustee left out")));
  EXPECT_FALSE(log.contains(QStringLiteral("Adding trustee ALEE")));
}

}  // namespace
