// The stored forms of a rule's template, its names, and the conversion of a record to the editor's
// controls and back.
#include <gtest/gtest.h>

#include "editor/RuleControls.h"
#include "editor/RuleNames.h"
#include "editor/RuleTemplateText.h"

using namespace amb;

namespace {

// Checks the editor's text conversions. A stored template and its backslash-separated count list
// split into levels and join back again. Rule names get removed-rule markers, defaults and
// refusals, and a rule record loads into control values and stores back. Texts flattens levels
// into "text|tag" strings so a whole list compares in one assertion. The round trips rely on
// TemplateToStored keeping an empty count slot for each level that has no count, so
// TemplateFromStored pairs each later count with its own level. SampleRule and Lists give the
// control tests a record and list choices to load against.
QStringList Texts(const std::vector<TemplateLevel>& levels) {
  QStringList texts;
  // Joining with '|' keeps a missing tag visible, so a level with no count shows as "B|" rather
  // than vanishing.
  for (const TemplateLevel& level : levels) texts << level.Text + u'|' + level.Tag;
  return texts;
}

// Levels and counts pair by position. In "A %\%  %\% C" with "1\2\3", the blank middle level drops
// out and takes count 2 with it, leaving C paired with 3. With only one count, the second level
// gets an empty tag.
TEST(TemplateText, StoredTextBecomesLevelsWithTheirCounts) {
  const struct {
    const char* Template;
    const char* Counts;
    QStringList Levels;
  } cases[] = {
      {"%LIBRARY% %\\% %AUTHOR.USER_ID% %\\% %DOCUMENTTYPE.TYPE_ID%",
       "0\\0\\0",
       {"%LIBRARY%|0", "%AUTHOR.USER_ID%|0", "%DOCUMENTTYPE.TYPE_ID%|0"}},
      // Blanks around the separator are optional.
      {"A%\\%B", "1\\2", {"A|1", "B|2"}},
      // An empty level uses up its count.
      {"A %\\%  %\\% C", "1\\2\\3", {"A|1", "C|3"}},
      // Fewer counts than levels.
      {"A %\\% B", "4", {"A|4", "B|"}},
      {"", "1\\2", {}},
  };
  // All cases run in one test, so the template is streamed into the failure message to name the
  // case that failed.
  for (const auto& c : cases)
    EXPECT_EQ(Texts(TemplateFromStored(QString::fromLatin1(c.Template), QString::fromLatin1(c.Counts))),
              c.Levels)
        << c.Template;
}

// TemplateToStored trims each level's text and drops all-blank levels together with their counts.
// In the third case the "  " level and its 9 vanish, giving "A %\% C" with "1\3". A kept level
// with an empty count still writes an empty slot, as in "\2".
TEST(TemplateText, EveryLevelKeepsItsOwnCountSlot) {
  const struct {
    std::vector<TemplateLevel> Levels;
    const char* Template;
    const char* Counts;
  } cases[] = {
      {{{"A", "0"}, {"B", "0"}}, "A %\\% B", "0\\0"},
      // A level without a count still takes its place, so the next count stays with its level.
      {{{"A", ""}, {"B", "2"}}, "A %\\% B", "\\2"},
      {{{" A ", "1"}, {"  ", "9"}, {"C", "3"}}, "A %\\% C", "1\\3"},
  };
  for (const auto& c : cases) {
    const StoredTemplate stored = TemplateToStored(c.Levels);
    EXPECT_EQ(stored.Template, QString::fromLatin1(c.Template));
    EXPECT_EQ(stored.ParseCounts, QString::fromLatin1(c.Counts));
  }
  // Reading back the stored form of a level with an empty count shows that the leading empty slot
  // keeps 2 with B instead of shifting it onto A.
  const StoredTemplate shifted = TemplateToStored({{"A", ""}, {"B", "2"}});
  EXPECT_EQ(Texts(TemplateFromStored(shifted.Template, shifted.ParseCounts)), (QStringList{"A|", "B|2"}));
}

// Names are compared ignoring case, so "tax files" clashes with "Tax Files". The marker row
// "**DELETED**" counts as an existing name too. Any name holding the marker word in any case is
// refused with its own message.
TEST(RuleNames, MarkersDefaultsAndRefusals) {
  // The length checks below use UTF-16 column units, where each 'x' is one unit, so
  // kMaxRuleNameLength characters sits exactly at the limit and one more is refused.
  constexpr auto kServer = dm::ColumnUnits::Utf16;
  // The marker is the word wrapped in as many asterisks on each side as asked for: 1 gives
  // *DELETED*, 3 gives ***DELETED***.
  EXPECT_EQ(RemovedRuleMarker(1), QStringLiteral("*DELETED*"));
  EXPECT_EQ(RemovedRuleMarker(3), QStringLiteral("***DELETED***"));
  // The default name is the user id, " Rule " and the given count plus one, so 4 gives Rule 5.
  EXPECT_EQ(DefaultRuleName(QStringLiteral("JSMITH"), 4), QStringLiteral("JSMITH Rule 5"));

  const QStringList list{QStringLiteral("Default"), QStringLiteral("Tax Files"),
                         QStringLiteral("**DELETED**")};
  const struct {
    const char* Name;
    const char* Refusal;
  } cases[] = {
      {"tax files", "A rule with the name tax files already exists"},
      {"**deleted**", "A rule with the name **deleted** already exists"},
      {"Old *Deleted* one", "A rule name cannot contain *DELETED*, which marks a removed rule"},
      {"Letters", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NewRuleNameRefusal(list, QString::fromLatin1(c.Name), kServer), QString::fromLatin1(c.Refusal))
        << c.Name;
  const QString longName(kMaxRuleNameLength + 1, u'x');
  EXPECT_FALSE(NewRuleNameRefusal(list, longName, kServer).isEmpty());
  EXPECT_TRUE(NewRuleNameRefusal(list, QString(kMaxRuleNameLength, u'x'), kServer).isEmpty());

  // Renaming rule 1 to another casing of its own name passes, since its own entry is not a clash.
  // Taking another rule's name in any case is refused.
  EXPECT_TRUE(RenameRefusal(list, 1, QStringLiteral("TAX FILES"), kServer).isEmpty());
  EXPECT_EQ(RenameRefusal(list, 1, QStringLiteral("DEFAULT"), kServer),
            QStringLiteral("Another rule with the name DEFAULT already exists"));
}

// Choice lists the control tests load against. MAINLIB among the master libraries is what the
// lower-case "mainlib" in the list test must match.
RuleLists Lists() {
  RuleLists lists;
  lists.FolderForms = {QStringLiteral("***DEFAULT FORM***"), QStringLiteral("FOLDERPROF")};
  lists.ProfileForms = lists.FolderForms;
  lists.Purposes = PurposeEntries();
  lists.MasterLibraries = {QStringLiteral("***NONE***"), QStringLiteral("[AUTHOR]"),
                           QStringLiteral("[TYPIST]"), QStringLiteral("MAINLIB")};
  return lists;
}

// The criteria are padded with blanks so loading can be seen to trim them. The two-level template
// carries one count per level.
RuleRecord SampleRule() {
  RuleRecord rule = NewRuleRecord(QStringLiteral("MAINLIB"), QStringLiteral("Tax"));
  rule[RuleCriteria] = QStringLiteral("  %DOCUMENTTYPE.TYPE_ID% = 'TAX'  ");
  rule[RuleTemplate] = QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID%");
  rule[RuleParseCharacters] = QStringLiteral("0\\0");
  return rule;
}

// LoadRuleControls refuses a whole record when a field holds a value the controls cannot show: it
// returns no form and an error. For example, 2 shows but 3 does not for auto-create folders and
// quicksearch filter. -1 passes for workspace author but not for move-into. A source word passes
// in another case ("profile") but not an unlisted one ("Owner").
TEST(RuleControls, RecordsTheControlsCannotShowAreRefusedWhole) {
  const struct {
    int Field;
    const char* Value;
    bool Shown;
  } cases[] = {
      {RuleAutoCreateFolders, "2", true},   {RuleAutoCreateFolders, "3", false},
      {RuleMoveInto, "-1", false},          {RuleWorkspaceAuthor, "9", true},
      {RuleWorkspaceAuthor, "12", false},   {RuleWorkspaceAuthor, "-1", true},
      {RuleQuicksearchFilter, "2", true},   {RuleQuicksearchFilter, "3", false},
      {RuleAuthorSource, "profile", true},  {RuleAuthorSource, "Owner", false},
      {RuleDoctypeSource, "Typist", false}, {RuleEmailLevel, "2.5", true},
  };
  for (const auto& c : cases) {
    RuleRecord rule = SampleRule();
    rule[c.Field] = QString::fromLatin1(c.Value);
    const RuleControlsLoad load = LoadRuleControls(rule, Lists());
    EXPECT_EQ(load.Form.has_value(), c.Shown) << c.Field << " " << c.Value;
    if (!c.Shown) {
      EXPECT_FALSE(load.Error.isEmpty());
    }
  }
}

// Loading does several things at once. It writes Default into an empty author source in the record
// itself. It matches list values without case and returns the list's spelling. It keeps a form
// name missing from the list as stored, and turns an empty purpose into the list's all-modules
// entry.
TEST(RuleControls, ListValuesAreMatchedAndUnknownOnesKept) {
  RuleRecord rule = SampleRule();
  rule[RuleAuthorSource].clear();
  rule[RuleForm] = QStringLiteral("folderprof");
  rule[RuleProfileForm] = QStringLiteral("GONEFORM");
  rule[RuleMasterfolderLibrary] = QStringLiteral("mainlib");
  rule[RulePurpose] = QString();
  rule[RuleEmailLevel] = QStringLiteral("2.5");
  const RuleControlsLoad load = LoadRuleControls(rule, Lists());
  ASSERT_TRUE(load.Form);
  EXPECT_EQ(rule[RuleAuthorSource], QStringLiteral("Default"));
  EXPECT_EQ(load.Form->FolderForm, QStringLiteral("FOLDERPROF"));
  EXPECT_EQ(load.Form->ProfileForm, QStringLiteral("GONEFORM"));
  EXPECT_EQ(load.Form->MasterLibrary, QStringLiteral("MAINLIB"));
  EXPECT_EQ(load.Form->Purpose, QStringLiteral("***All Modules***"));
  EXPECT_EQ(load.Form->EmailLevel, 2);  // halves go to the even neighbour
  EXPECT_EQ(load.Form->Criteria, QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX'"));

  // Storing into an empty record trims the name. It writes the unknown profile form and the
  // template pair back unchanged, so a load followed by a store leaves them as they were.
  RuleRecord stored;
  StoreRuleControls(*load.Form, stored, QStringLiteral("MAINLIB"), QStringLiteral(" Tax "));
  EXPECT_EQ(stored[RuleName], QStringLiteral("Tax"));
  EXPECT_EQ(stored[RuleProfileForm], QStringLiteral("GONEFORM"));
  EXPECT_EQ(stored[RuleTemplate], rule[RuleTemplate]);
  EXPECT_EQ(stored[RuleParseCharacters], rule[RuleParseCharacters]);
}

// Age and range are stored by different rules. A non-numeric age is kept as typed and a numeric
// one is rounded (" 2.5 " gives 3). The range keeps its leading digits or falls back to 0 ("7
// days" gives 7, "abc" gives 0). The e-mail template keeps its blanks while security is trimmed.
TEST(RuleControls, StoredTextsAndNumbers) {
  RuleControls form;
  form.AuthorSource = QStringLiteral("Default");
  form.DocTypeSource = QStringLiteral("Default");
  const struct {
    const char* DocAge;
    const char* DateRange;
    const char* StoredAge;
    const char* StoredRange;
  } cases[] = {
      {"12", "30", "12", "30"},
      {"abc", "abc", "abc", "0"},
      {" 2.5 ", "7 days", "3", "7"},
  };
  for (const auto& c : cases) {
    form.WorkspaceDocAge = QString::fromLatin1(c.DocAge);
    form.QuickSearchDateRange = QString::fromLatin1(c.DateRange);
    form.EmailTemplate = QStringLiteral("  %AUTHOR%@firm  ");
    form.Security = QStringLiteral("  USER:JSMITH = 255 ");
    // A check's state is stored as its number, so 2 is written as "2".
    form.Checks[RuleMoveInto] = 2;
    RuleRecord rule;
    StoreRuleControls(form, rule, QStringLiteral("MAINLIB"), QStringLiteral("R"));
    EXPECT_EQ(rule[RuleWorkspaceAge], QString::fromLatin1(c.StoredAge));
    EXPECT_EQ(rule[RuleQuicksearchRange], QString::fromLatin1(c.StoredRange));
    EXPECT_EQ(rule[RuleEmailTemplate], QStringLiteral("  %AUTHOR%@firm  "));
    EXPECT_EQ(rule[RuleSecurity], QStringLiteral("USER:JSMITH = 255"));
    EXPECT_EQ(rule[RuleMoveInto], QStringLiteral("2"));
    EXPECT_EQ(rule[RuleLibrary], QStringLiteral("MAINLIB"));
  }
}

}  // namespace
