// "DOCSADM Information": the monitor's SQL log-in, its login in the library and its password in
// the user's credential store, never in the log, a box or the table.
#include <gtest/gtest.h>

#include <QAction>
#include <QMap>

#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/MonitorSqlLogin.h"
#include "mainwindow/RulesAndMonitorEntries.h"
#include "platform/host/CredentialStore.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");
const QString kOther = QStringLiteral("OTHER");
// Holds single and double quotes, a colon and a space, so the tests show that none of them is lost
// or split on the way to the store and the prompt.
const QString kPassword = QStringLiteral("Pa55'w:rd \"x\"");

// Keeps secrets in a map by key. With available false, Read reports Unavailable and Write fails,
// both with the same error text that the logged lines carry.
class FakeCredentialStore : public host::CredentialStore {
 public:
  host::CredentialRead Read(const QString& key) override {
    if (!available) return {host::CredentialStatus::Unavailable, {}, QStringLiteral("No D-Bus session")};
    // An absent key is NotFound, which is distinct from an unavailable store.
    if (!secrets.contains(key)) return {host::CredentialStatus::NotFound, {}, {}};
    return {host::CredentialStatus::Found, secrets.value(key), {}};
  }
  // Callers pass a non-null error, which is set only when the store is unavailable; otherwise the
  // secret is added or overwritten.
  bool Write(const QString& key, const QString& secret, QString* error) override {
    if (!available) {
      *error = QStringLiteral("No D-Bus session");
      return false;
    }
    secrets[key] = secret;
    return true;
  }
  bool available = true;
  QMap<QString, QString> secrets;
};

class MonitorSqlLoginTest : public test::LibraryFixture {
 protected:
  void Start(const QString& userId = QStringLiteral("DMADMIN")) {
    // Two libraries on different engines, each logging in as userId; the chooser answers with
    // chosen, so a test picks the library by setting that field.
    StartSession({{kMain, Engine::SqlServer}, {kOther, Engine::Oracle}}, [&](dmsim::SessionConfig& config) {
      for (auto& library : config.Libraries) library.UserId = userId;
    });
    sim->Session()->LibraryChooser = [this](const QStringList&) { return chosen; };
    state.Credentials = &store;
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    // OTHER is set up first and MAINLIB last, so MAINLIB is the connected library when a test
    // begins.
    ASSERT_TRUE(ConnectLibrary(state, kOther));
    ASSERT_TRUE(SetupSettingsTable(state));
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    ASSERT_TRUE(SetupSettingsTable(state));
  }

  QString StoredRow(const QString& library) {
    // Reads the log-in kept in the monitor's SQL_LOGIN row.
    return Scalar(library, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                          "WHERE MASTER_KEY = 'TRELMONITOR' AND SECTION_KEY = 'SQL_LOGIN'"));
  }
  void StoreRow(const QString& library, const QString& value) {
    QString text = value;
    // Writes a raw row keyed by the library name, doubling single quotes so a value such as
    // o'brien fits in the SQL literal.
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                        "CHAR_VAL) VALUES ('TRELMONITOR', 'SQL_LOGIN', '%1', 1, '%2')")
             .arg(library, text.replace(u'\'', QStringLiteral("''"))));
  }

  // The password shows nowhere a person or another DM user can read it.
  void ExpectPasswordHidden(const QString& password) {
    // Checks the log text, every recorded box and every value of every settings row in both
    // libraries.
    EXPECT_FALSE(LogText().contains(password));
    for (const MessageBoxRequest& box : dialogs.boxes)
      EXPECT_FALSE(box.text.contains(password)) << box.text.toStdString();
    for (const QString& library : {kMain, kOther})
      for (const auto& row : Query(library, QStringLiteral("SELECT * FROM DOCSADM.TREL_SETTINGS")).Values)
        for (const QString& value : row) EXPECT_FALSE(value.contains(password));
  }

  QString chosen = kMain;
  FakeCredentialStore store;
};

TEST_F(MonitorSqlLoginTest, KeepsTheLoginInTheLibraryAndThePasswordInTheCredentialStore) {
  Start();
  dialogs.ExpectText(kPassword);
  // The password is typed into the masked box; Ok answers the box that reports the result.
  dialogs.Expect(BoxAnswer::Ok);
  MNTrelMonitorDOCSADM_Click(state);

  ASSERT_EQ(dialogs.passwordBoxes.size(), 1u);
  // With no row, the default login DOCSADM is named and nothing is offered as the password.
  EXPECT_EQ(dialogs.passwordBoxes[0].first, QStringLiteral("Enter the SQL password for DOCSADM:"));
  EXPECT_EQ(dialogs.passwordBoxes[0].second, QString());
  EXPECT_EQ(dialogs.prompts.size(), 1u) << "no box shows the password in clear";
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("DOCSADM SQL password for MAINLIB database set"));
  EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Information);
  // The row keeps the login only; the password goes to the store under the library's key.
  EXPECT_EQ(StoredRow(kMain), QStringLiteral("DOCSADM"));
  EXPECT_EQ(store.secrets.value(MonitorPasswordKey(kMain)), kPassword);
  // The next registration with the monitor hands it on.
  EXPECT_EQ(state.Library.MonitorSqlLogin, QStringLiteral("DOCSADM"));
  EXPECT_EQ(state.Library.MonitorSqlPassword, kPassword);
  ExpectPasswordHidden(kPassword);

  // Asked again, the kept password is offered in the masked box.
  dialogs.ExpectText(QStringLiteral("second"));
  dialogs.Expect(BoxAnswer::Ok);
  MNTrelMonitorDOCSADM_Click(state);
  EXPECT_EQ(dialogs.passwordBoxes[1].second, kPassword);
  // The new answer replaces the stored secret, and the row is updated rather than added, so one
  // TRELMONITOR row remains.
  EXPECT_EQ(store.secrets.value(MonitorPasswordKey(kMain)), QStringLiteral("second"));
  EXPECT_EQ(Scalar(kMain, QStringLiteral(
                              "SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'TRELMONITOR'")),
            QStringLiteral("1"));
}

TEST_F(MonitorSqlLoginTest, ARowThatHeldThePasswordInClearIsReplaced) {
  Start();
  chosen = kOther;
  // An old row holding login:password is split at the first colon and both parts are trimmed,
  // giving o'brien and old:secret, whose own colon is kept.
  StoreRow(kOther, QStringLiteral(" o'brien : old:secret "));
  dialogs.ExpectText(kPassword);
  dialogs.Expect(BoxAnswer::Ok);
  MNTrelMonitorDOCSADM_Click(state);

  EXPECT_EQ(dialogs.passwordBoxes[0].first, QStringLiteral("Enter the SQL password for o'brien:"));
  EXPECT_EQ(dialogs.passwordBoxes[0].second, QStringLiteral("old:secret"))
      << "offered until the store has one";
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("o'brien SQL password for OTHER database set"));
  // The row is rewritten to the login alone, and the password moves to the store.
  EXPECT_EQ(StoredRow(kOther), QStringLiteral("o'brien"));
  EXPECT_EQ(store.secrets.value(MonitorPasswordKey(kOther)), kPassword);
  ExpectPasswordHidden(QStringLiteral("old:secret"));
  ExpectPasswordHidden(kPassword);
  // The library connected before is connected again, which hands the monitor the owner's login.
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_EQ(state.Library.MonitorSqlLogin, QStringLiteral("DOCSADM"));
  EXPECT_TRUE(state.Library.MonitorSqlPassword.isEmpty());
}

TEST_F(MonitorSqlLoginTest, WithoutACredentialStoreNothingIsStored) {
  Start();
  // With the store unavailable, nothing is offered as the password, the failed read is a logged
  // warning, and the failed write is a logged error with an exclamation box; the row is unchanged.
  store.available = false;
  StoreRow(kMain, QStringLiteral("monitor"));
  dialogs.ExpectText(kPassword);
  dialogs.Expect(BoxAnswer::Ok);
  MNTrelMonitorDOCSADM_Click(state);

  EXPECT_EQ(dialogs.passwordBoxes[0].second, QString());
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("Unable to set SQL password for monitor in library MAINLIB"));
  EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
  EXPECT_TRUE(Logged(QStringLiteral("Warning: The credential store could not be read [No D-Bus session]")));
  EXPECT_TRUE(
      Logged(QStringLiteral("Error: The SQL password for library MAINLIB could not be kept in the credential "
                            "store [No D-Bus session]")));
  EXPECT_EQ(StoredRow(kMain), QStringLiteral("monitor"));
  // This session's monitor registration still has it.
  EXPECT_EQ(state.Library.MonitorSqlPassword, kPassword);
  ExpectPasswordHidden(kPassword);
}

TEST_F(MonitorSqlLoginTest, CommandsThatEndBeforeStoring) {
  Start();
  StoreRow(kMain, QStringLiteral("monitor"));
  store.secrets[MonitorPasswordKey(kMain)] = kPassword;

  // Cancel: the stored log-in stays, the password in memory is gone.
  dialogs.ExpectText(std::nullopt);
  dialogs.Expect(BoxAnswer::Ok);
  MNTrelMonitorDOCSADM_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("SQL password not set for monitor in library MAINLIB"));
  EXPECT_EQ(StoredRow(kMain), QStringLiteral("monitor"));
  EXPECT_EQ(store.secrets.value(MonitorPasswordKey(kMain)), kPassword);
  EXPECT_TRUE(state.Library.MonitorSqlPassword.isEmpty());

  // A library without the settings table.
  Exec(kOther, QStringLiteral("DROP TABLE DOCSADM.TREL_SETTINGS"));
  // The library cache is emptied so the dropped table is seen; answering No stops the command
  // before any password box, leaving the count at one.
  state.Library.LibraryCache.clear();
  state.Library.LibraryCacheCount = 0;
  chosen = kOther;
  dialogs.Expect(BoxAnswer::No);
  MNTrelMonitorDOCSADM_Click(state);
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("You must create the TREL_SETTINGS table in library OTHER "
                           "before you can configure TrelMonitor for this library"));
  // The missing table is reported as a Yes/No question.
  EXPECT_EQ(dialogs.boxes.back().buttons, BoxButtons::YesNo);
  EXPECT_EQ(dialogs.passwordBoxes.size(), 1u);
}

TEST_F(MonitorSqlLoginTest, OnlyAMemberOfAGroupWithFullAccessIsAsked) {
  // This user id belongs to no group with full access in the simulated libraries, so the command
  // refuses before any password box.
  Start(QStringLiteral("JSMITH"));
  dialogs.Expect(BoxAnswer::Ok);
  MNTrelMonitorDOCSADM_Click(state);
  EXPECT_EQ(
      dialogs.boxes.back().text,
      QStringLiteral("You are not a member of any group with UNIV_ACCESS = 255. You cannot set the [OWNER] "
                     "password for library MAINLIB into the TREL_SETTINGS table."));
  EXPECT_TRUE(dialogs.passwordBoxes.empty());
}

TEST_F(MonitorSqlLoginTest, MenuEntriesReachTheirCommands) {
  // A real window wired to the entries; with no library connected, each command stops at the same
  // first box, which shows that the entry reached it.
  DMMain window(state);
  state.Ui = &window;
  ConnectRulesAndMonitorEntries(window, state);
  for (const char* entry : {"MNAmbrellisExportToFile", "MNAmbrellisImportFromFile", "MNTrelMonitorDOCSADM"}) {
    SCOPED_TRACE(entry);
    dialogs.Expect(BoxAnswer::Ok);
    auto* action = window.findChild<QAction*>(QLatin1String(entry));
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Library object not set - cannot continue"));
  }
}

}  // namespace
