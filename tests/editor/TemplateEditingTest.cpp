// The folder template as the tree edits it: the chain commands, token drops and the level window's
// save, each compared through the template's stored form.
#include <gtest/gtest.h>

#include <functional>

#include "StateFixture.h"
#include "common/rules/RuleRecord.h"
#include "editor/RuleTemplateText.h"
#include "editor/TemplateCommands.h"

using namespace amb;
using namespace amb::test;

namespace {

using Answer = std::variant<BoxAnswer, std::optional<QString>>;

// Adds two helpers over the fixture's scripted dialogs: Script queues the answers a command will
// be given, and BoxTexts reads back every message box shown so far.
class TemplateEditingTest : public StateFixture {
 protected:
  // Answers are queued in the order given, so a list must follow the order in which the command
  // under test asks; a box answer and a typed answer can be mixed in one list.
  void Script(const std::vector<Answer>& answers) {
    for (const Answer& answer : answers) {
      // A BoxAnswer answers a message box; any other alternative is the text for a typed prompt.
      if (const auto* box = std::get_if<BoxAnswer>(&answer)) {
        dialogs.Expect(*box);
      } else {
        // An empty optional is the cancelled prompt, as in the "substring count cancelled" case,
        // where the command reports no change and leaves the template as it was.
        dialogs.ExpectText(std::get<std::optional<QString>>(answer));
      }
    }
  }
  // Texts come back in the order the boxes were shown, so one comparison can check a whole run of
  // questions and messages.
  QStringList BoxTexts() const {
    QStringList texts;
    for (const MessageBoxRequest& box : dialogs.boxes) texts << box.text;
    return texts;
  }
};

// Short names let each case table read as the answers given.
const BoxAnswer Yes = BoxAnswer::Yes;
const BoxAnswer No = BoxAnswer::No;
const BoxAnswer Ok = BoxAnswer::Ok;
// The result is a prompt answer, so Script sends it to ExpectText and not to Expect.
std::optional<QString> Typed(const char* text) {
  return QString::fromLatin1(text);
}

// Each case builds a chain from a stored template and its parse counts, runs one command, and
// compares the result and the stored form after it. The counts keep one entry per level, split by
// "\": an insert below level 2 of "1\2\3" adds an empty entry and gives "1\2\\3".
TEST_F(TemplateEditingTest, ChainCommandsKeepEveryLevelWithItsParseCharacters) {
  using Command = std::function<bool(SharedState&, TemplateChain&)>;
  // A target of 0 adds the token as a new last level, as the "empty tree" and "below the last
  // level" cases show; a level number appends it to that level's text.
  const auto token = [](int target, const char* value) -> Command {
    return [=](SharedState& s, TemplateChain& c) {
      return DropTokenOnTemplate(s, c, target, QString::fromLatin1(value));
    };
  };
  const auto deleteItem = [](int level) -> Command {
    return [=](SharedState& s, TemplateChain& c) { return DeleteTemplateItem(s, c, level); };
  };
  const auto above = [](int level) -> Command {
    return [=](SharedState& s, TemplateChain& c) { return InsertTemplateAbove(s, c, level); };
  };
  const auto below = [](int level) -> Command {
    return [=](SharedState& s, TemplateChain& c) { return InsertTemplateBelow(s, c, level); };
  };
  // MoveLevelBelow takes no state, so a drag asks nothing: dragging 4 onto 1 in A, B, C, D gives
  // A, D, B, C.
  const auto drag = [](int dragged, int target) -> Command {
    return [=](SharedState&, TemplateChain& c) { return MoveLevelBelow(c, dragged, target); };
  };
  // Changed is what the command returns; NewTemplate and NewCounts are the stored form after the
  // command runs, whether or not it changed anything.
  const struct {
    const char* Name;
    const char* Template;
    const char* Counts;
    Command Do;
    std::vector<Answer> Answers;
    bool Changed;
    const char* NewTemplate;
    const char* NewCounts;
  } cases[] = {
      {"delete the only level", "A", "1", deleteItem(1), {Yes}, true, "", ""},
      {"delete the top level", "A %\\% B %\\% C", "1\\2\\3", deleteItem(1), {Yes}, true, "B %\\% C", "2\\3"},
      {"delete declined", "A %\\% B", "1\\2", deleteItem(2), {No}, false, "A %\\% B", "1\\2"},
      {"insert above the top",
       "A %\\% B",
       "\\2",
       above(1),
       {Yes},
       true,
       "Click here to change this item. %\\% A %\\% B",
       "0\\\\2"},
      {"insert above declined", "A", "", above(1), {No}, false, "A", ""},
      {"insert below the middle",
       "A %\\% B %\\% C",
       "1\\2\\3",
       below(2),
       {Yes},
       true,
       "A %\\% B %\\% Click here to change this item. %\\% C",
       "1\\2\\\\3"},
      {"insert on an empty tree asks nothing",
       "",
       "",
       below(0),
       {},
       true,
       "Click here to change this item.",
       ""},
      {"drag D onto A",
       "A %\\% B %\\% C %\\% D",
       "",
       drag(4, 1),
       {},
       true,
       "A %\\% D %\\% B %\\% C",
       "\\\\\\"},
      {"drag A onto C",
       "A %\\% B %\\% C %\\% D",
       "",
       drag(1, 3),
       {},
       true,
       "B %\\% C %\\% A %\\% D",
       "\\\\\\"},
      {"drag onto itself", "A %\\% B", "", drag(2, 2), {}, false, "A %\\% B", "\\"},
      {"token on an empty tree", "", "", token(0, "%YEAR%"), {}, true, "%YEAR%", ""},
      {"token below the last level", "A", "7", token(0, "%YEAR%"), {}, true, "A %\\% %YEAR%", "7\\"},
      {"token on the empty-level text",
       "Click here to change this item. %\\% B",
       "0\\",
       token(1, "%YEAR%"),
       {},
       true,
       "%YEAR% %\\% B",
       "0\\"},
      {"token after a level's text", "TAX", "3", token(1, "%YEAR%"), {}, true, "TAX %YEAR%", "3"},
      {"token already there", "TAX %YEAR%", "", token(1, "%YEAR%"), {Ok}, false, "TAX %YEAR%", ""},
      {"substring count 3", "A", "", token(1, "%LEFTx%"), {Typed("3")}, true, "A %LEFT3%", ""},
      {"substring count 2.7", "A", "", token(1, "%RIGHTx%"), {Typed("2.7")}, true, "A %RIGHT3%", ""},
      {"substring count 0", "A", "", token(1, "%LEFTx%"), {Typed("0"), Ok}, false, "A", ""},
      {"substring count below one", "A", "", token(1, "%LEFTx%"), {Typed("0.4"), Ok}, false, "A", ""},
      {"substring count negative", "A", "", token(1, "%LEFTx%"), {Typed("-1"), Ok}, false, "A", ""},
      {"substring count text", "A", "", token(1, "%LEFTx%"), {Typed("abc"), Ok}, false, "A", ""},
      {"substring count cancelled",
       "A",
       "",
       token(1, "%LEFTx%"),
       {std::optional<QString>(), Ok},
       false,
       "A",
       ""},
  };
  // The loop reuses the fixture's dialogs, so each case must use up exactly its own answers before
  // the next case scripts more.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Script(c.Answers);
    // Each level of the template is paired with its parse-count entry; "" with "" gives an empty
    // chain.
    TemplateChain chain = TemplateFromStored(QString::fromLatin1(c.Template), QString::fromLatin1(c.Counts));
    EXPECT_EQ(c.Do(state, chain), c.Changed);
    const StoredTemplate stored = TemplateToStored(chain);
    EXPECT_EQ(stored.Template, QString::fromLatin1(c.NewTemplate));
    EXPECT_EQ(stored.ParseCounts, QString::fromLatin1(c.NewCounts));
    // An exhausted script means the command asked exactly what the case's Answers column answers.
    EXPECT_TRUE(dialogs.Exhausted());
  }
}

// Two levels, so every question and message can be checked to name the level it is about.
TEST_F(TemplateEditingTest, QuestionsAndMessagesNameTheLevel) {
  TemplateChain chain{{QStringLiteral("TAX %YEAR%"), QString()}, {QStringLiteral("B"), QString()}};
  // The three No answers leave the chain unchanged, so the token drops still see "TAX %YEAR%" and
  // "B". "0" is refused and the Ok answers the message that follows.
  Script({No, No, No, Ok, Typed("0"), Ok});
  DeleteTemplateItem(state, chain, 1);
  InsertTemplateAbove(state, chain, 1);
  InsertTemplateBelow(state, chain, 2);
  DropTokenOnTemplate(state, chain, 1, QStringLiteral("%YEAR%"));
  DropTokenOnTemplate(state, chain, 2, QStringLiteral("%LEFTx%"));
  EXPECT_EQ(BoxTexts(),
            (QStringList{"Are you sure you want to remove template item \"TAX %YEAR%\"?",
                         "Add a folder level above \"TAX %YEAR%\" to the folder template?",
                         "Add a folder level under \"B\" to the folder template?",
                         "'%YEAR%' already found in 'TAX %YEAR%'", "Invalid value specified - try again"}));
  // Only the %LEFTx% drop asks for a typed count, so the last prompt is the one it asked.
  EXPECT_EQ(dialogs.prompts.back(), QStringLiteral("Enter the number of %LEFTx% characters"));
}

// Level 2 is empty, and a whitespace-only answer counts as blank, so the level is removed.
TEST_F(TemplateEditingTest, EmptyLevelAsksForItsTextAndGoesWhenLeftBlank) {
  TemplateChain chain{
      {QStringLiteral("A"), QString()}, {QString(), QString()}, {QStringLiteral("C"), QString()}};
  Script({Typed("   ")});
  EXPECT_TRUE(PromptEmptyLevel(state, chain, 2));
  EXPECT_EQ(TemplateToStored(chain).Template, QStringLiteral("A %\\% C"));
  // A level with text, the empty-level text included, asks nothing.
  EXPECT_FALSE(PromptEmptyLevel(state, chain, 1));
  // begin() + 1 is level 2 in the 1-based numbering the commands take.
  chain.insert(chain.begin() + 1, {QString(), QString()});
  Script({Typed(" %MATTER.MATTER_ID% ")});
  EXPECT_TRUE(PromptEmptyLevel(state, chain, 2));
  // The typed text is stored trimmed of its outer spaces.
  EXPECT_EQ(chain[1].Text, QStringLiteral("%MATTER.MATTER_ID%"));
}

TEST_F(TemplateEditingTest, LevelWindowSavesUpTo1024CharactersAndNoSeparators) {
  TemplateChain chain{{QStringLiteral("A"), QStringLiteral("2")}, {QStringLiteral("B"), QString()}};
  // This is 1026 characters with a space at each end, so the limit of 1024 must be checked after
  // trimming for this save to pass.
  QString text = u' ' + QString(1024, u'x') + u' ';
  EXPECT_EQ(SaveTemplateLevel(state, chain, 2, text, QStringLiteral("0")), LevelSave::Saved);
  // The text is trimmed in place, so the caller's box shows what was saved.
  EXPECT_EQ(text.size(), 1024);
  EXPECT_EQ(chain[1].Text, QString(1024, u'x'));
  // The parse characters passed in become the level's tag.
  EXPECT_EQ(chain[1].Tag, QStringLiteral("0"));

  Script({Ok});
  // One character over the limit, with nothing to trim, so the save is refused and the level keeps
  // its earlier text.
  text = QString(1025, u'y');
  EXPECT_EQ(SaveTemplateLevel(state, chain, 2, text, QString()), LevelSave::TooLong);
  EXPECT_EQ(
      dialogs.boxes.back().text,
      QStringLiteral("Warning: The length of this line exceeds the maximum length of the template (1024 "
                     "characters). Please reduce the amount of text"));
  EXPECT_EQ(chain[1].Text, QString(1024, u'x'));

  // An empty text leaves the level, parse characters included, as it was.
  text = QStringLiteral("   ");
  // The whitespace-only text trims to empty, so nothing is saved and the tag "2" given at the
  // start survives.
  EXPECT_EQ(SaveTemplateLevel(state, chain, 1, text, QString()), LevelSave::Unchanged);
  EXPECT_EQ(chain[0].Tag, QStringLiteral("2"));

  // Either separator would split the level when the rule is stored and read back.
  Script({Ok, Ok});
  text = QStringLiteral("A %\\% B");
  // The level separator in the text is refused.
  EXPECT_EQ(SaveTemplateLevel(state, chain, 1, text, QString()), LevelSave::Refused);
  text = QStringLiteral("A");
  // A "\" in the parse characters is refused as well.
  EXPECT_EQ(SaveTemplateLevel(state, chain, 1, text, QStringLiteral("1\\2")), LevelSave::Refused);
  // Neither refusal changed a tag, so the counts still read level 1 as "2" and level 2 as "0".
  EXPECT_EQ(TemplateToStored(chain).ParseCounts, QStringLiteral("2\\0"));

  Script({Ok});
  text = QStringLiteral("A");
  // The chain has two levels, so level 3 cannot be set.
  EXPECT_EQ(SaveTemplateLevel(state, chain, 3, text, QString()), LevelSave::NoLevel);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Unable to set this text into the rule template"));
}

}  // namespace
