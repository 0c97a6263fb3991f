// Workspace items kept as registry rows: what goes in, in which order, what keeps an item out, and
// the notice mail.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "WorkspaceFixture.h"
#include "security/workspaces/WorkspaceNotice.h"
#include "security/workspaces/WorkspaceRegistry.h"

namespace amb::test {
namespace {

// Parameterised by Engine, so each test here runs once against SQL Server and once against Oracle.
class RegistryWorkspace : public WorkspaceFixture, public ::testing::WithParamInterface<Engine> {};

// The first item creates the user's control record, the workspace node and an item node; a repeat
// adds nothing; a second item is ordered by name without regard to case.
TEST_P(RegistryWorkspace, FirstItemBuildsTheTreeRepeatAddsNothingSecondIsSortedByName) {
  Start(GetParam());
  ASSERT_TRUE(AddToWorkspace(state, Folder(501, QStringLiteral("Beta matters"))));

  // The control record is per user and is found again by kJsmithId; 0 would mean none was made.
  const int control = ControlRecord(kJsmithId);
  ASSERT_NE(control, 0);
  const int workspace = WorkspaceNode(kJsmithId);
  ASSERT_NE(workspace, 0);
  // The workspace node carries NAME, DESCRIPTION as name-library, FAVORITE 0, a DATE and a
  // property named after the node itself, here "WS-Clients".
  const auto wsProperties = Properties(workspace);
  EXPECT_EQ(wsProperties.value("NAME"), "Clients");
  EXPECT_EQ(wsProperties.value("DESCRIPTION"), "Clients-MAINLIB");
  EXPECT_EQ(wsProperties.value("FAVORITE"), "0");
  EXPECT_TRUE(wsProperties.contains("DATE"));
  EXPECT_TRUE(wsProperties.contains("WS-Clients"));
  // Items are child nodes whose names begin with "WM".
  const std::vector<int> items = Nodes(workspace, QStringLiteral("WM"));
  ASSERT_EQ(items.size(), 1u);
  const auto item = Properties(items[0]);
  EXPECT_EQ(item.value("NAME"), "Beta matters");
  EXPECT_EQ(item.value("DESCRIPTION"), "Beta matters-MAINLIB");
  EXPECT_EQ(item.value("ORDERNUMBER"), "1");
  EXPECT_EQ(item.value("TYPE"), "FOLDER");
  EXPECT_EQ(item.value("LINKID"), "501");
  EXPECT_EQ(item.value("LINKNAME"), "Beta matters");
  EXPECT_EQ(item.value("LIBRARY"), "MAINLIB");
  // Filing an item sends one notice to the user's address, naming the item kind, its text and the
  // workspace.
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].To, QStringList{"jsmith@example.com"});
  EXPECT_EQ(sink.Messages()[0].Header("Subject"), "New workspace subscription");
  EXPECT_EQ(sink.Messages()[0].Body(),
            "You have been subscribed to Folder \"Beta matters\" in workspace \"Clients\"\n");

  // The same folder again, in a fresh batch (no cache): nothing written, no mail.
  const int rows = RegistryCount();
  // An empty cache of one entry and a zero count stand for a fresh batch, so the repeat must be
  // found in the registry, not in memory.
  state.Caches.WorkspaceCache.assign(1, {});
  state.Caches.WorkspaceCacheCount = 0;
  EXPECT_TRUE(AddToWorkspace(state, Folder(501, QStringLiteral("Beta matters"))));
  // An unchanged row count and no second mail show that the duplicate was recognised.
  EXPECT_EQ(RegistryCount(), rows);
  EXPECT_EQ(sink.Messages().size(), 1u);

  ASSERT_TRUE(AddToWorkspace(state, Folder(502, QStringLiteral("alpha"))));
  // "alpha" lands ahead of "Beta matters" despite its lower case, and the existing item is
  // renumbered from 1 to 2.
  EXPECT_EQ(OrderedItems(workspace), (QStringList{"1 alpha", "2 Beta matters"}));
  EXPECT_EQ(sink.Messages().size(), 2u);
  // The second item reuses the control record instead of making another.
  EXPECT_EQ(ControlRecord(kJsmithId), control);
}

// A node whose rows cannot all be written goes again with what was written of it: the filing fails
// without a mail, and nothing half-written makes the next filing add the item twice.
TEST_P(RegistryWorkspace, ANodeThatCannotBeFinishedLeavesNoRowsAndNoMail) {
  Start(GetParam());
  // Inject arms a fault just before the filing; Workspace picks whether the failure falls in an
  // existing workspace or in one being built.
  const struct {
    const char* Title;
    const char* Workspace;
    std::function<void()> Inject;
  } cases[] = {
      // The item node and three properties get keys, the fourth property none.
      {"no key for an item property", "Clients", [&] { Hooks().FailNextKey(4); }},
      {"an item property refused", "Clients",
       [&] {
         // Any INSERT of the LIBRARY property row fails with a deadlock, so the item node is left
         // short of that row.
         Hooks().FailStatement(QStringLiteral("^INSERT INTO DOCSADM\\.REGISTRY .*'LIBRARY'"), 1205,
                               QStringLiteral("deadlock"));
       }},
      {"a workspace property refused", "Matters",
       [&] {
         Hooks().FailStatement(QStringLiteral("^INSERT INTO DOCSADM\\.REGISTRY .*'FAVORITE'"), 1205,
                               QStringLiteral("deadlock"));
       }},
      // A removal that fails as well must not leave a node short of its rows for the next run.
      {"an item property and any removal refused", "Clients",
       [&] {
         Hooks().FailStatement(QStringLiteral("^INSERT INTO DOCSADM\\.REGISTRY .*'LIBRARY'"), 1205,
                               QStringLiteral("deadlock"));
         // Removals fail as well, so the half-written rows cannot be taken out by a DELETE on this
         // attempt either.
         Hooks().FailStatement(QStringLiteral("^DELETE FROM DOCSADM\\.REGISTRY"), 1205,
                               QStringLiteral("deadlock"), 5);
       }},
      {"a workspace property and any removal refused", "Papers",
       [&] {
         Hooks().FailStatement(QStringLiteral("^INSERT INTO DOCSADM\\.REGISTRY .*'FAVORITE'"), 1205,
                               QStringLiteral("deadlock"));
         Hooks().FailStatement(QStringLiteral("^DELETE FROM DOCSADM\\.REGISTRY"), 1205,
                               QStringLiteral("deadlock"), 5);
       }},
  };
  // "First" sets up Clients beforehand, so the Clients cases fail inside an item node while the
  // Matters and Papers cases fail while a new workspace node is built.
  ASSERT_TRUE(AddToWorkspace(state, Folder(501, QStringLiteral("First"))));
  // Incremented per case, so each case files a folder number and text of its own.
  int number = 510;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const QString workspace = QLatin1String(c.Workspace);
    const QString text = QStringLiteral("Second %1").arg(++number);
    // The cache is cleared so that the filing goes to the registry rather than being answered from
    // an earlier case.
    state.Caches.WorkspaceCache.assign(1, {});
    state.Caches.WorkspaceCacheCount = 0;
    const int rows = RegistryCount();
    const size_t mails = sink.Messages().size();
    c.Inject();
    EXPECT_FALSE(AddToWorkspace(state, Folder(number, text, QStringLiteral("JSMITH"), workspace)));
    // Faults are cleared before the checks, so the retries below run without them.
    Hooks().ClearStatementFaults();
    // The row count must match the count before the attempt: nothing from the failed node may
    // remain.
    EXPECT_EQ(RegistryCount(), rows);
    EXPECT_EQ(sink.Messages().size(), mails);

    // The retry must file the item, and the repeat that follows must find it, so only one mail is
    // added in all.
    EXPECT_TRUE(AddToWorkspace(state, Folder(number, text, QStringLiteral("JSMITH"), workspace)));
    EXPECT_TRUE(AddToWorkspace(state, Folder(number, text, QStringLiteral("JSMITH"), workspace)));
    EXPECT_EQ(sink.Messages().size(), mails + 1);
    // The workspace node is found by its "WS-" name and by DATA holding the workspace name.
    const int node = Scalar(kMainLib, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REGISTRY "
                                                     "WHERE NAME LIKE 'WS-%' AND DATA = '%1'")
                                          .arg(workspace))
                         .toInt();
    // Five properties of its own plus one per item; any extra row left by the failed attempt would
    // break this count.
    EXPECT_EQ(Properties(node).size(), 5 + OrderedItems(node).size());
    // The case's text appears among the ordered items exactly once.
    EXPECT_EQ(OrderedItems(node).filter(text).size(), 1);
    // Seven properties per item: NAME, DESCRIPTION, ORDERNUMBER, TYPE, LINKID, LINKNAME and
    // LIBRARY, as the first test checks.
    for (int item : Nodes(node, QStringLiteral("WM"))) EXPECT_EQ(Properties(item).size(), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RegistryWorkspace, ::testing::Values(Engine::SqlServer, Engine::Oracle));

class RegistryItems : public WorkspaceFixture {
 protected:
  // These tests use SQL Server only.
  void SetUp() override { Start(Engine::SqlServer); }
};

// An item is taken as present when its text matches after trimming and without regard to case, or
// when its number matches in the same library; the same number from another library is a new item.
TEST_F(RegistryItems, AnItemIsPresentOnlyWithItsTextOrNumberFromTheSameLibrary) {
  ASSERT_TRUE(AddToWorkspace(state, Folder(601, QStringLiteral("Lease"))));
  WorkspaceItemRequest otherLibrary = Folder(601, QStringLiteral("Lease"));
  otherLibrary.Folder_Library = kDocLib;
  const struct {
    WorkspaceItemRequest request;
    bool added;
  } cases[] = {
      {Folder(602, QStringLiteral("Lease renewal 2020")), true},  // a longer text is another item
      {Folder(603, QStringLiteral(" LEASE ")), false},            // the same text
      {Folder(601, QStringLiteral("Lease (renamed)")), false},    // the same folder
      {otherLibrary, true},
  };
  for (const auto& c : cases) {
    const size_t before = sink.Messages().size();
    const int rows = RegistryCount();
    // AddToWorkspace returns true even when the item is already present and nothing is written.
    EXPECT_TRUE(AddToWorkspace(state, c.request)) << c.request.WorkspaceItem.toStdString();
    EXPECT_EQ(RegistryCount() > rows, c.added) << c.request.WorkspaceItem.toStdString();
    EXPECT_EQ(sink.Messages().size(), before + (c.added ? 1 : 0)) << c.request.WorkspaceItem.toStdString();
  }
}

// With this client name set, "[12.345] New name" matches the item filed as "[12.345] Old name" by
// its bracketed number, though its text differs.
TEST_F(RegistryItems, KeyedClientMatchesItemsByTheirBracketedNumber) {
  state.Program.ClientName = QStringLiteral("Morvel LLP");
  ASSERT_TRUE(AddToWorkspace(state, Folder(701, QStringLiteral("[12.345] Old name"))));
  const int rows = RegistryCount();
  EXPECT_TRUE(AddToWorkspace(state, Folder(702, QStringLiteral("[12.345] New name"))));
  EXPECT_EQ(RegistryCount(), rows);
}

TEST_F(RegistryItems, WorkspaceNamesAreFoundAgainWhateverTheirCaseAndOuterBlanks) {
  int control = 0;
  int first = 0;
  // CreateWorkspace fills in the control record and the workspace node through its reference
  // arguments.
  ASSERT_TRUE(CreateWorkspace(state, control, kJsmithId, first, QStringLiteral("Matters"), kMainLib));
  // Different case, outer blanks and a trailing newline must each lead back to the node made for
  // "Matters".
  for (const QString& name :
       {QStringLiteral("MATTERS"), QStringLiteral(" Matters "), QStringLiteral("matters\n")}) {
    int again = 0;
    int sameControl = 0;
    ASSERT_TRUE(CreateWorkspace(state, sameControl, kJsmithId, again, name, kMainLib));
    EXPECT_EQ(again, first) << name.toStdString();
    EXPECT_EQ(sameControl, control);
  }
  // Only one "WS-" node exists under the control record after all four calls.
  EXPECT_EQ(Nodes(control, QStringLiteral("WS-")).size(), 1u);
}

TEST_F(RegistryItems, NamesAndKindsOfItemsAndWorkspaces) {
  // With no workspace given and Item_Type "Q", the item goes to "My QuickSearches" and is typed
  // "qsearch".
  WorkspaceItemRequest search =
      Folder(88, QStringLiteral("Client's file and all the rest"), QStringLiteral("JSMITH"), QString());
  search.Item_Type = QStringLiteral("Q");
  ASSERT_TRUE(AddToWorkspace(state, search));
  // Only the leading %user_id% becomes the user id; the later %USER_ID% stays as written.
  ASSERT_TRUE(AddToWorkspace(state, Folder(89, QStringLiteral("Lease"), QStringLiteral("JSMITH"),
                                           QStringLiteral("%user_id% matters %USER_ID%"))));
  const int control = ControlRecord(kJsmithId);
  QStringList names;
  for (int node : Nodes(control, QStringLiteral("WS-"))) names << Properties(node).value("NAME");
  EXPECT_EQ(names, (QStringList{"My QuickSearches", "JSMITH matters %USER_ID%"}));
  // Nodes lists "My QuickSearches" first, as the names above show, so front() is that workspace.
  const int searches = Nodes(control, QStringLiteral("WS-")).front();
  const int item = Nodes(searches, QStringLiteral("WM")).front();
  // "WM" plus the first thirteen characters: "Client's file" is exactly thirteen, with the
  // apostrophe counted once.
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT NAME FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = %1").arg(item)),
      "WMClient's file");
  EXPECT_EQ(Properties(item).value("TYPE"), "qsearch");
  EXPECT_EQ(Properties(item).value("NAME"), "Client's file and all the rest");
  EXPECT_EQ(sink.Messages()[0].Body(),
            "You have been subscribed to QuickSearch \"Client's file and all the rest\" in workspace \"My "
            "QuickSearches\"\n");
}

// Node names hold the first thirteen characters of the text as stored: one apostrophe where the
// text has one, a character outside the basic plane whole, leading blanks gone. The workspace
// node's own property row carries the same name as the node.
TEST_F(RegistryItems, NodeNamesHoldTheFirstThirteenCharactersAsStored) {
  // One character that QString holds as two UTF-16 units, so a cut made by units would split it.
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
  const struct {
    QString Workspace;
    QString Item;
    QString WorkspaceNode;
    QString ItemNode;
  } cases[] = {
      {QStringLiteral("O'Brien's matters"), QStringLiteral("Client's file and more"),
       QStringLiteral("WS-O'Brien's mat"), QStringLiteral("WMClient's file")},
      {QStringLiteral("123456789012") + face + QStringLiteral(" ws"), QStringLiteral("abcdefghijkl") + face,
       QStringLiteral("WS-123456789012") + face, QStringLiteral("WMabcdefghijkl") + face},
      {QStringLiteral("  Padded name here"), QStringLiteral("Lease"), QStringLiteral("WS-Padded name"),
       QStringLiteral("WMLease")},
  };
  // Folder numbers start after 900 and grow per case, so each case files a new item.
  int number = 900;
  // The padded case shows the order of steps: the thirteen characters "  Padded name" are taken
  // before the leading blanks go, leaving "WS-Padded name" rather than "WS-Padded name h".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Workspace.toStdString());
    ASSERT_TRUE(AddToWorkspace(state, Folder(++number, c.Item, QStringLiteral("JSMITH"), c.Workspace)));
    // DATA holds the trimmed name; apostrophes are doubled only for the SQL literal.
    QString stored = c.Workspace.trimmed();
    const int node = Scalar(kMainLib, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REGISTRY "
                                                     "WHERE NAME LIKE 'WS-%' AND DATA = '%1'")
                                          .arg(stored.replace(u'\'', QStringLiteral("''"))))
                         .toInt();
    ASSERT_NE(node, 0);
    EXPECT_EQ(
        Scalar(kMainLib, QStringLiteral("SELECT NAME FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = %1").arg(node)),
        c.WorkspaceNode);
    // The workspace node's own property list must contain a key equal to its node name.
    EXPECT_TRUE(Properties(node).contains(c.WorkspaceNode))
        << Properties(node).keys().join(u'|').toStdString();
    const std::vector<int> items = Nodes(node, QStringLiteral("WM"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Scalar(kMainLib,
                     QStringLiteral("SELECT NAME FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = %1").arg(items[0])),
              c.ItemNode);
  }
}

TEST_F(RegistryItems, PeopleColumnDecidesWhoGetsItems) {
  // PeopleWsColumn names the PEOPLE column that is read, and PeopleWsValue is a comma list of
  // values that let a person receive items.
  state.Rules.PeopleWsColumn = QStringLiteral("LAST_LOGIN_TIME");
  const struct {
    const char* value;
    const char* accepted;
    bool added;
  } cases[] = {
      {"a", "A, b ,NULL", true},
      {"B ", "A, b ,NULL", true},
      {"", "A, b ,NULL", true},
      {"C", "A, b ,NULL", false},
      {"", "A,,B", true},
      {"X", "", false},
      {"", "", true},
      {"x", "X", true},
  };
  int number = 800;
  for (const auto& c : cases) {
    // The cache is cleared per case, so that an earlier case's outcome does not decide this one.
    state.Caches.WorkspaceCache.assign(1, {});
    state.Caches.WorkspaceCacheCount = 0;
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PEOPLE SET LAST_LOGIN_TIME = '%1' WHERE USER_ID = 'JSMITH'")
                       .arg(QLatin1String(c.value)));
    state.Rules.PeopleWsValue = QLatin1String(c.accepted);
    const int rows = RegistryCount();
    ++number;
    EXPECT_TRUE(AddToWorkspace(state, Folder(number, QStringLiteral("Item %1").arg(number))));
    EXPECT_EQ(RegistryCount() > rows, c.added) << c.value << " / " << c.accepted;
  }
}

TEST_F(RegistryItems, RulesAndSettingsThatKeepAnItemOut) {
  // A quick-search range of 30 with a last edit in 2000 puts folder 901 outside the range.
  state.Rules.RulesArray[1][RuleQuicksearchRange] = QStringLiteral("30");
  AddFolder(kMainLib, 901, QStringLiteral("Old"));
  Exec(kMainLib,
       QStringLiteral("UPDATE DOCSADM.PROFILE SET LAST_EDIT_DATE = '2000-01-01' WHERE DOCNUMBER = 901"));
  WorkspaceItemRequest remote = Folder(902, QStringLiteral("Remote"));
  remote.Folder_Library = kDocLib;
  remote.AddRemoteItems = 0;
  WorkspaceItemRequest local = Folder(903, QStringLiteral("Local"));
  local.AddLocalItems = 0;
  WorkspaceItemRequest unnumbered = Folder(0, QStringLiteral("Nothing"));
  const struct {
    WorkspaceItemRequest request;
    bool result;
  } cases[] = {
      {Folder(901, QStringLiteral("Old")), true}, {remote, true}, {local, true}, {unnumbered, false}};
  for (const auto& c : cases)
    EXPECT_EQ(AddToWorkspace(state, c.request), c.result) << c.request.WorkspaceItem.toStdString();
  // No row and no mail for any case.
  EXPECT_EQ(RegistryCount(), 0);
  EXPECT_TRUE(sink.Messages().empty());
  // Checking the remote item in kDocLib must leave the session back on the main library.
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMainLib);
}

TEST_F(RegistryItems, MailThatCannotGoOutIsLoggedAndTheItemStays) {
  // The refusing server turns the mail down; the filing must still succeed and log a warning.
  SmtpSink refusing(SinkManner::Refusing);
  state.Rules.EmailServer = refusing.Server();
  EXPECT_TRUE(AddToWorkspace(state, Folder(501, QStringLiteral("Lease"))));
  EXPECT_EQ(OrderedItems(WorkspaceNode(kJsmithId)), QStringList{"1 Lease"});
  const QString warning = QStringLiteral("Warning: Unable to send email to jsmith@example.com on server %1 (")
                              .arg(refusing.Server());
  const QStringList lines = LogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
    return line.startsWith(warning);
  })) << LogText().toStdString();

  // Mail switched off: no attempt at all.
  state.Program.MailAvailable = false;
  state.Rules.EmailServer = sink.Server();
  EXPECT_TRUE(AddToWorkspace(state, Folder(502, QStringLiteral("Other"))));
  EXPECT_TRUE(sink.Messages().empty());
}

// A notice that meets a server silent past its time limit before its end waits, with the notices after
// it, until the server's pause is over or the run ends; at the end they are tried in order until the
// server lets one wait out its limit again, and the rest are not tried. A notice that went whole is
// never sent again, its answer come or not. Each notice not sent, not tried or not confirmed is logged
// with its recipient, and their numbers by server.
TEST_F(RegistryItems, NoticesNotSentNotTriedOrNotConfirmedAreCountedByServer) {
  // Short limits keep the silent servers from stalling the test: 1 second to connect, 5 seconds
  // for the transfer.
  mailer.ConnectTimeoutSeconds = 1;
  mailer.TransferTimeoutSeconds = 5;
  // sentBeforeEnd counts messages before FinishWorkspaceNotices, delivered counts them after it,
  // and unsent, untried and unconfirmed are the warnings expected per recipient.
  const struct {
    const char* name;
    SinkManner manner;
    bool pauseOver;  // the server's pause ends after the first notice
    int sentBeforeEnd;
    int delivered;  // each once
    int connections;
    int unsent;
    int untried;
    int unconfirmed;
  } cases[] = {
      {"slow once", SinkManner::SilentOnce, false, 0, 4, 5, 0, 0, 0},
      {"slow once, its pause over", SinkManner::SilentOnce, true, 4, 4, 5, 0, 0, 0},
      {"silent", SinkManner::NeverGreeting, false, 0, 0, 2, 1, 3, 0},
      {"answering the message late", SinkManner::LateFinalAnswer, false, 1, 2, 2, 0, 2, 2},
      {"refusing", SinkManner::Refusing, false, 0, 0, 4, 4, 0, 0},
      {"closing", SinkManner::Closing, false, 0, 0, 4, 4, 0, 0},
  };
  int folder = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpSink server(c.manner);
    state.Rules.EmailServer = server.Server();
    ClearLog();
    for (int i = 0; i < 4; ++i) {
      ++folder;
      EXPECT_TRUE(AddToWorkspace(state, Folder(folder, QStringLiteral("Item %1").arg(folder))));
      // An expired QDeadlineTimer ends the server's pause after the first notice, so the notices
      // after it go out before the end.
      if (i == 0 && c.pauseOver) mailer.Outbox.Paused[server.Server()] = QDeadlineTimer(0);
    }
    EXPECT_EQ(static_cast<int>(server.Messages().size()), c.sentBeforeEnd);
    // Sends the waiting notices and writes the closing summaries by server.
    FinishWorkspaceNotices(state);
    QStringList bodies;
    for (const SinkMessage& message : server.Messages()) bodies << message.Body();
    EXPECT_EQ(bodies.size(), c.delivered);
    // Each folder gives a distinct body, so a set smaller than the list would mean a notice went
    // twice.
    EXPECT_EQ(QSet<QString>(bodies.begin(), bodies.end()).size(), bodies.size())
        << bodies.join(u'|').toStdString();
    EXPECT_EQ(server.Connections(), c.connections);
    // Counts the log lines that carry this case's recipient and server in the given warning.
    const auto perNotice = [&](const QString& form) {
      return LogLines().filter(form.arg(QStringLiteral("jsmith@example.com"), server.Server())).size();
    };
    EXPECT_EQ(perNotice(QStringLiteral("Warning: Unable to send email to %1 on server %2 (")), c.unsent)
        << LogText().toStdString();
    EXPECT_EQ(perNotice(QStringLiteral("Warning: Email to %1 on server %2 was not tried: ")), c.untried)
        << LogText().toStdString();
    EXPECT_EQ(perNotice(QStringLiteral("Warning: Email to %1 on server %2 was sent; the server did not "
                                       "confirm it (")),
              c.unconfirmed)
        << LogText().toStdString();
    const struct {
      int count;
      QString form;
    } closing[] = {
        {c.unsent,
         QStringLiteral("Warning: %1 email notice(s) were not sent through server %2 (the log names "
                        "each recipient)")},
        {c.untried,
         QStringLiteral("Warning: %1 email notice(s) were not tried through server %2: it let an "
                        "email wait out the time limit once more as the waiting emails were sent at "
                        "the end (the log names each recipient)")},
        {c.unconfirmed,
         QStringLiteral("Warning: %1 email notice(s) were sent through server %2; the server did "
                        "not confirm them, and they are not sent again (the log names each "
                        "recipient)")},
    };
    // Each summary line must appear exactly when its count is above zero.
    for (const auto& line : closing)
      EXPECT_EQ(Logged(line.form.arg(QString::number(line.count), server.Server())), line.count > 0)
          << line.form.toStdString() << LogText().toStdString();
    // Nothing may remain waiting after the finish, whatever the server did.
    EXPECT_TRUE(mailer.Outbox.Waiting.empty());
  }
}

}  // namespace
}  // namespace amb::test

namespace amb::test {
namespace {

TEST_F(RegistryItems, APermanentUnsubscriptionKeepsTheItemOut) {
  // The subscription table is made here, and SubscriptionTableExists tells the filing to consult
  // it.
  Exec(kMainLib,
       QStringLiteral("CREATE TABLE DOCSADM.TREL_SUBSCRIPTION (PERSONORGROUP INT NULL, THING INT NULL, "
                      "LIBRARY INT NULL, WORKSPACE_NAME VARCHAR(64) NULL)"));
  Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.TREL_SUBSCRIPTION VALUES (21, 501, 0, 'Client_s')"));
  state.Library.SubscriptionTableExists = true;
  // The stored row names folder 501 and workspace "Client_s", so filing it there is refused and
  // logged.
  EXPECT_FALSE(AddToWorkspace(
      state, Folder(501, QStringLiteral("Lease"), QStringLiteral("JSMITH"), QStringLiteral("Client_s"))));
  EXPECT_TRUE(Logged("User JSMITH has permanently unsubscribed to this item"));
  EXPECT_EQ(RegistryCount(), 0);
  // The name is matched as written: its "_" stands for itself.
  EXPECT_TRUE(AddToWorkspace(
      state, Folder(501, QStringLiteral("Lease"), QStringLiteral("JSMITH"), QStringLiteral("ClientXs"))));
  EXPECT_EQ(sink.Messages().size(), 1u);
}

}  // namespace
}  // namespace amb::test
