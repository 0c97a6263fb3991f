// The editor's field checks, the test message, the column picker's nodes and tokens, the help pages
// and a few help texts that read live values.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "SmtpSink.h"
#include "editor/ColumnPicker.h"
#include "editor/FieldChecks.h"
#include "editor/FieldHelpTexts.h"
#include "editor/HelpPages.h"
#include "platform/mail/Mailer.h"
#include "platform/mail/SmtpMailer.h"

using namespace amb;
using namespace amb::test;

namespace {

// Each test starts the fixture's default libraries, which reach the user as two libraries, so
// workspace checks can show the notice. Notice reads the General/WSWarning setting, which
// CheckTemplateLevel sets to "1" once that notice has been shown.
class FieldChecksTest : public EditorFixture {
 protected:
  void SetUp() override { StartLibraries(); }
  QString Notice() const {
    return settings.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("WSWarning"));
  }
};

// CheckTemplateLevel takes the level asked for and the template's last node. A level above the
// last node is reported in a box and in the log, and the last node comes back: asking for 5 with
// last node 3 returns 3, and the message ends "(3)". A level at or below the last node, or any
// level when the last node is 0, comes back unchanged.
TEST_F(FieldChecksTest, LevelsBeyondTheTemplateComeBackToItsLastLevel) {
  const QString emailMessage =
      QStringLiteral("Error: You cannot select a Email Folder Level that is higher than the last node (3)");
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::EmailLevel, 5, 3), 3);
  EXPECT_EQ(dialogs.boxes.back().text, emailMessage);
  EXPECT_TRUE(Logged(emailMessage));
  // Equal to the last node is not higher, so no answer is queued and 3 comes back as it is.
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::EmailLevel, 3, 3), 3);
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::EmailLevel, 9, 0), 9);  // an empty template takes any level
  // A workspace level: the notice first (two libraries reach the user), once for good.
  dialogs.Expect(BoxAnswer::Ok);
  // Two answers are queued: the first for the notice and the second for the error box, in that
  // order.
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::WorkspaceAuthor, 4, 2), 2);
  // The notice is the box before the error, so it comes first in the sequence.
  EXPECT_TRUE(
      dialogs.boxes[dialogs.boxes.size() - 2].text.startsWith(QStringLiteral("Notice: In order to be able")));
  EXPECT_EQ(
      dialogs.boxes.back().text,
      QStringLiteral("Error: You cannot select a Workspace Level for the Author that is higher than the last "
                     "node (2)"));
  // The shown notice is recorded as "1", which is why the Typist check below queues only one
  // answer.
  EXPECT_EQ(Notice(), QStringLiteral("1"));
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::WorkspaceTypist, 3, 1), 1);
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("for the Typist")));
  // A level below the last node (0 under 1) is kept.
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::WorkspaceTypist, 0, 1), 0);
}

// Only kLibA, on SQL Server, reaches the user, so the two-library condition for the notice never
// holds.
class OneLibraryTest : public EditorFixture {
 protected:
  void SetUp() override { StartLibraries({}, {{kLibA, Engine::SqlServer}}); }
};

TEST_F(OneLibraryTest, NeverShowsTheNotice) {
  // Level 1 under last node 2 passes, and the setting stays empty because no notice was shown.
  EXPECT_EQ(CheckTemplateLevel(state, LevelField::WorkspaceAuthor, 1, 2), 1);
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("WSWarning")),
            QString());
}

// DayCountText turns typed text into a whole number of days. Empty text takes the default, or "0"
// when the default is empty too. Text that is not a number gives "0". Fractions round: "12.5"
// gives 13 and "7.4" gives 7. A leading blank is ignored, and reading stops at a comma, so "1,000"
// gives 1.
TEST(FieldChecks, DayCountsBecomeWholeNumbers) {
  const struct {
    const char* Text;
    const char* EmptyDefault;
    const char* Result;
  } cases[] = {{"", "90", "90"}, {"abc", "90", "0"}, {"12.5", "90", "13"}, {" 30", "90", "30"},
               {"0", "90", "0"}, {"", "", "0"},      {"7.4", "", "7"},     {"1,000", "", "1"}};
  for (const auto& c : cases)
    EXPECT_EQ(DayCountText(QString::fromLatin1(c.Text), QString::fromLatin1(c.EmptyDefault)),
              QString::fromLatin1(c.Result))
        << c.Text;
}

// Records what it is handed and answers with `outcome`.
class RecordingMailer : public mail::Mailer {
 public:
  // Stores the message as it was handed over and answers with whatever outcome the test has set.
  mail::MailOutcome Send(const mail::MailMessage& message) override {
    sent.push_back(message);
    return outcome;
  }
  std::vector<mail::MailMessage> sent;
  // With this default outcome, TheServerGoesAsTyped gets Sent.
  mail::MailOutcome outcome{true, 0, {}, {}};
};

class TestMessageTest : public EditorFixture {
 protected:
  // Mail is made available, the recording mailer is put in place and the user's address is set, so
  // each test starts with every precondition met. The view callbacks keep the current status in
  // status, keep every status set in statuses, and count focus requests on the server field.
  void SetUp() override {
    StartLibraries();
    state.Program.MailAvailable = true;
    state.Mail = &mailer;
    state.Library.UserEmailAddress = QStringLiteral("pike@firm.example");
    view.StatusText = [this] { return status; };
    view.SetStatus = [this](const QString& text) {
      status = text;
      statuses << text;
    };
    view.FocusServer = [this] { ++serverFocused; };
  }
  RecordingMailer mailer;
  TestMessageView view;
  QString status = QStringLiteral("Ready");
  QStringList statuses;
  int serverFocused = 0;
};

// The real SmtpMailer talks to a local sink. Yes answers the confirmation and Ok answers the
// success box. The message goes from and to the user's own address.
TEST_F(TestMessageTest, ReachesTheServerFromAndToTheUsersAddress) {
  SmtpSink sink;
  mail::SmtpMailer smtp;
  state.Mail = &smtp;
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(SendTestMessage(state, sink.Server(), view), TestMessageResult::Sent);
  const std::vector<SinkMessage> received = sink.Messages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].From, QStringLiteral("pike@firm.example"));
  EXPECT_EQ(received[0].To, QStringList{QStringLiteral("pike@firm.example")});
  EXPECT_EQ(received[0].Header(QStringLiteral("Subject")), QStringLiteral("Test Ambrellis EMail Message"));
  EXPECT_TRUE(received[0].Body().startsWith(QStringLiteral("Test Ambrellis Email Message sent ")));
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Do you want to send a test message to pike@firm.example on server ") +
                sink.Server() + u'?');
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral("The test email appears to have been sucessfully sent. Check your inbox "
                           "(pike@firm.example) to see if the test message arrived"));
  // The busy status is shown and then the status read before the send ("Ready") is put back.
  EXPECT_EQ(statuses, (QStringList{"Sending test email...", "Ready"}));
}

TEST_F(TestMessageTest, RefusedSendIsReportedAndTheStatusComesBack) {
  SmtpSink sink(SinkManner::Refusing);
  mail::SmtpMailer smtp;
  state.Mail = &smtp;
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(SendTestMessage(state, sink.Server(), view), TestMessageResult::Failed);
  const QString text =
      QStringLiteral("An error occurred attempting to send the test email to pike@firm.example at ") +
      sink.Server();
  EXPECT_EQ(dialogs.boxes.back().text, text);
  EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
  EXPECT_TRUE(Logged(text));
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(status, QStringLiteral("Ready"));
}

// A server whose answer to the message never comes may still deliver it: the box says it went and that
// the server did not confirm it, not that it failed, so that the user does not send it twice.
TEST_F(TestMessageTest, AMessageTheServerDidNotAnswerIsSaidToHaveGoneUnconfirmed) {
  // With a three-second transfer timeout and a sink that answers late, the message arrives but is
  // never confirmed. The result is Unconfirmed: there is one warning line in the log and no "An
  // error occurred" line.
  SmtpSink sink(SinkManner::LateFinalAnswer);
  mail::SmtpMailer smtp;
  smtp.TransferTimeoutSeconds = 3;
  state.Mail = &smtp;
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(SendTestMessage(state, sink.Server(), view), TestMessageResult::Unconfirmed);
  EXPECT_EQ(sink.Messages().size(), 1u);
  const QString text = QStringLiteral(
                           "The test email to pike@firm.example at %1 was sent, but the server did not "
                           "confirm it (")
                           .arg(sink.Server());
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(text)) << dialogs.boxes.back().text.toStdString();
  EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
  EXPECT_TRUE(LogLines().filter(QStringLiteral("Warning: ") + text).size() == 1) << LogText().toStdString();
  EXPECT_TRUE(LogLines().filter(QStringLiteral("An error occurred")).isEmpty());
  EXPECT_EQ(status, QStringLiteral("Ready"));
}

// A stop during the send is no failure of the server's: the log says the send was stopped, no
// error box waits for an answer, and the status comes back.
TEST_F(TestMessageTest, AStopDuringTheSendEndsItWithoutAnErrorBox) {
  // The stop callback answers from the sink, which goes silent after the MAIL command. Only the
  // confirmation box is shown and no Ok is queued, so any error box would be left without an
  // answer.
  SmtpSink sink(SinkManner::SilentAfterMail);
  mail::SmtpMailer smtp;
  smtp.StopRequested = [&sink] { return sink.WaitUntilSilent(0); };
  state.Mail = &smtp;
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_EQ(SendTestMessage(state, sink.Server(), view), TestMessageResult::Stopped);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(
      Logged(QStringLiteral("Warning: The send of the test email to pike@firm.example at %1 was stopped")
                 .arg(sink.Server())));
  EXPECT_TRUE(LogLines().filter(QStringLiteral("An error occurred")).isEmpty());
  EXPECT_EQ(status, QStringLiteral("Ready"));
}

// The server is passed on without trimming, blanks included. The recorded message carries Format
// 1.
TEST_F(TestMessageTest, TheServerGoesAsTyped) {
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(SendTestMessage(state, QStringLiteral(" smtp.firm "), view), TestMessageResult::Sent);
  ASSERT_EQ(mailer.sent.size(), 1u);
  EXPECT_EQ(mailer.sent[0].Server, QStringLiteral(" smtp.firm "));
  EXPECT_EQ(mailer.sent[0].Format, 1);
}

// The checks come in this order: mail component, then server, then address, then the user's
// confirmation. With mail unavailable, NoComponent wins even though both the server and the
// address are missing. An empty server also moves focus to the server field. Declining sends
// nothing and never touches the status.
TEST_F(TestMessageTest, EachMissingPieceStopsWithItsOwnMessage) {
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(SendTestMessage(state, QString(), view), TestMessageResult::NoServer);
  EXPECT_EQ(serverFocused, 1);
  state.Library.UserEmailAddress.clear();
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_EQ(SendTestMessage(state, QStringLiteral("smtp"), view), TestMessageResult::NoAddress);
  dialogs.Expect(BoxAnswer::Ok);
  state.Program.MailAvailable = false;
  EXPECT_EQ(SendTestMessage(state, QString(), view), TestMessageResult::NoComponent);
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral("Warning: The necessary email component")));
  state.Program.MailAvailable = true;
  state.Library.UserEmailAddress = QStringLiteral("pike@firm.example");
  dialogs.Expect(BoxAnswer::No);
  EXPECT_EQ(SendTestMessage(state, QStringLiteral("smtp"), view), TestMessageResult::Declined);
  EXPECT_TRUE(mailer.sent.empty());
  EXPECT_TRUE(statuses.isEmpty());
}

// ColumnNodeOf trims the column name. With key F or X, or multi Y, the foreign table in brackets
// is added to the text and the Tag keeps that table untrimmed. Lower-case "n" and "y" add neither.
// An empty column name gives no node. Key C gives the colour (0, 192, 0).
TEST(ColumnPicker, DictionaryRowsBecomeNodes) {
  const struct {
    const char* Col;
    const char* Key;
    const char* Ftb;
    const char* Multi;
    const char* Text;
    const char* Tag;
  } cases[] = {
      {"DOCNAME ", "N", "", "N", "DOCNAME", ""},
      {"MATTER_ID", "C", "", "N", "MATTER_ID", ""},
      {"AUTHOR", "F", "PEOPLE  ", "N", "AUTHOR [PEOPLE]", "PEOPLE  "},
      {"KEYWORDS", "N", "KEYWORDS", "Y", "KEYWORDS [KEYWORDS]", "KEYWORDS"},
      {"KEYWORDS", "n", "KEYWORDS", "y", "KEYWORDS", ""},
      {"XREF", "X", "OTHER", "N", "XREF [OTHER]", "OTHER"},
  };
  for (const auto& c : cases) {
    const auto node = ColumnNodeOf(QString::fromLatin1(c.Col), QString::fromLatin1(c.Key),
                                   QString::fromLatin1(c.Ftb), QString::fromLatin1(c.Multi));
    ASSERT_TRUE(node) << c.Col;
    EXPECT_EQ(node->Text, QString::fromLatin1(c.Text));
    EXPECT_EQ(node->Tag, QString::fromLatin1(c.Tag));
  }
  EXPECT_FALSE(ColumnNodeOf(QString(), QStringLiteral("F"), QStringLiteral("X"), QString()));
  EXPECT_EQ(ColumnNodeOf(QStringLiteral("A"), QStringLiteral("C"), {}, {})->Color, (NodeColor{0, 192, 0}));
}

// GetDragValue takes the nodes from the leaf up to the root, drops each bracketed table and joins
// the names from the root down with dots inside % signs. {CLIENT_NAME, CLIENT_ID [CLIENT], MATTER
// [MATTER]} gives %MATTER.CLIENT_ID.CLIENT_NAME%. An empty node gives an empty value.
TEST(ColumnPicker, TokensPlacesAndAppends) {
  EXPECT_EQ(GetDragValue({"CLIENT_NAME", "CLIENT_ID [CLIENT]", "MATTER [MATTER]"}),
            QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME%"));
  EXPECT_EQ(GetDragValue({"USER_ID", "AUTHOR [PEOPLE]"}), QStringLiteral("%AUTHOR.USER_ID%"));
  EXPECT_EQ(GetDragValue({"AUTHOR [PEOPLE]"}), QStringLiteral("%AUTHOR%"));
  EXPECT_EQ(GetDragValue({FixedTokenNodes().first()}), QStringLiteral("%DATE%"));
  EXPECT_EQ(GetDragValue({FixedTokenNodes()[2]}), QStringLiteral("%LEFTx%"));
  EXPECT_EQ(GetDragValue({QString()}), QString());
  // The numbers show the placement. 9000 − 4935 − 120 gives 3945 and 1000 − 120 gives 880. With
  // 3000 and 60 both results fall below 120, so each stops at 120.
  EXPECT_EQ(ColumnPickerPlace({3000, 60}, 4935), QPoint(120, 120));
  EXPECT_EQ(ColumnPickerPlace({9000, 1000}, 4935), QPoint(3945, 880));
  // AppendedToken trims the text and joins the token after one blank, so empty text leaves a
  // leading blank.
  EXPECT_EQ(AppendedToken(QString(), QStringLiteral("%A%")), QStringLiteral(" %A%"));
  EXPECT_EQ(AppendedToken(QStringLiteral("  x = 1  "), QStringLiteral("%A%")), QStringLiteral("x = 1 %A%"));
}

// The picker must connect to kLibA before it can read the dictionary. The columns come back sorted
// by their text. A table name holding a quote returns no columns and the test goes on.
TEST_F(FieldChecksTest, PickerReadsTheDictionaryOfATable) {
  ASSERT_TRUE(ConnectLibrary(state, kLibA));
  std::vector<ColumnNode> matter =
      DictionaryColumns(state, QStringLiteral("MATTER"), QStringLiteral("MATTER [MATTER]"));
  QStringList texts;
  for (const ColumnNode& node : matter) texts << node.Text;
  EXPECT_TRUE(texts.contains(QStringLiteral("CLIENT_ID [CLIENT]"))) << texts.join(u',').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("MATTER_ID")));
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  // A table name with a quote reads nothing and breaks nothing.
  EXPECT_TRUE(DictionaryColumns(state, QStringLiteral("O'NEIL"), QString()).empty());
  EXPECT_TRUE(LogText().contains(QStringLiteral("Running BuildTree on MATTER for node MATTER [MATTER]")));
}

// Each page is split on CRLF. The token column is padded to 24 characters: "%YEAR%" is followed by
// 18 blanks, and the 22-character %AUTHOR.PRIMARY_GROUP% by 2. Each rights number is padded to 3
// characters before " = ".
TEST(HelpPages, PagesLineUpTheirColumns) {
  const QStringList template_ = TemplatePageText().split(QStringLiteral("\r\n"));
  ASSERT_EQ(template_.size(), 21);
  EXPECT_EQ(template_[0], QStringLiteral("%YEAR%                  4-digit year"));
  EXPECT_EQ(template_[4], QStringLiteral("%DATE%                  YYYY-MM-DD"));
  const QStringList security = SecurityPageText().split(QStringLiteral("\r\n"));
  ASSERT_EQ(security.size(), 27);
  EXPECT_EQ(security[0], QStringLiteral("%AUTHOR.PRIMARY_GROUP%  Author Primary Group"));
  EXPECT_EQ(security[16], QStringLiteral("1   = View Profile"));
  EXPECT_EQ(security[23], QStringLiteral("128 = Control Access"));
}

// With nothing stored, the window sits 120 in from the right edge and 600 up from the bottom:
// 19200 − 5865 − 120 and 14400 − 6990 − 600. A stored place wins over that default. A HelpTop that
// is not a number reads as 0.
TEST_F(FieldChecksTest, HelpWindowStandsWhereItWasLeft) {
  EXPECT_EQ(HelpWindowPlace(state, {19200, 14400}, {5865, 6990}),
            QPoint(19200 - 5865 - 120, 14400 - 6990 - 600));
  StoreHelpWindowPlace(state, {300, 450});
  EXPECT_EQ(HelpWindowPlace(state, {19200, 14400}, {5865, 6990}), QPoint(300, 450));
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("HelpTop"),
                       QStringLiteral("top"));
  EXPECT_EQ(HelpWindowPlace(state, {19200, 14400}, {5865, 6990}).y(), 0);
}

// FieldHelpText fills in live values such as UserId: PIKE appears 3 times in one text and 2 in
// another. The CheckAppendTrustees text adds its tail in steps: the folder note always, the
// trustee sentence when SecurityTemplate is set, and the TrelWall note when SecuringTable is set
// as well. A control without help (ButtonTest) gets no text.
TEST(FieldHelp, TextsReadTheirLiveValues) {
  FieldHelpContext context;
  context.UserId = QStringLiteral("PIKE");
  EXPECT_EQ(FieldHelpText(QStringLiteral("ComboAuthorSource"), context)->Text.count(QStringLiteral("PIKE")),
            3);
  EXPECT_EQ(FieldHelpText(QStringLiteral("ComboDocTypeSource"), context)->Text.count(QStringLiteral("PIKE")),
            2);
  const QString effect = QStringLiteral("For Folders: This setting has no effect. ");
  const QString added =
      QStringLiteral("Template trustees are automatically added to new folders when they are created.");
  const QString wall = QStringLiteral("\r\n\r\nNote: TrelWall rules will override this setting.");
  EXPECT_TRUE(FieldHelpText(QStringLiteral("CheckAppendTrustees"), context)->Text.endsWith(effect));
  context.SecurityTemplate = true;
  EXPECT_TRUE(FieldHelpText(QStringLiteral("CheckAppendTrustees"), context)->Text.endsWith(effect + added));
  context.SecuringTable = true;
  EXPECT_TRUE(
      FieldHelpText(QStringLiteral("CheckAppendTrustees"), context)->Text.endsWith(effect + added + wall));
  EXPECT_TRUE(FieldHelpText(QStringLiteral("CheckProfileInheritSecurity"), context)->Text.endsWith(wall));
  context.PeopleColumn = QStringLiteral("WS_FLAG");
  const auto value = FieldHelpText(QStringLiteral("TextPeopleWSValue"), context);
  EXPECT_EQ(value->Panel, HelpPanel::General);
  EXPECT_TRUE(value->Text.contains(QStringLiteral("in the WS_FLAG column")));
  EXPECT_EQ(FieldHelpText(QStringLiteral("ButtonOK"), context)->Panel, HelpPanel::All);
  EXPECT_FALSE(FieldHelpText(QStringLiteral("ButtonTest"), context));
}

}  // namespace
