#pragma once
// Libraries of a simulated session set up for the system, the pick windows answered from a script,
// and documents written straight into a library's PROFILE table.
#include <deque>
#include <functional>

#include "SetupFixture.h"
#include "common/library/LibraryConnection.h"
#include "setup/BuildTable.h"
#include "setup/SetupPickers.h"

namespace amb::test {

class ScriptedPickers : public SetupPickers {
 public:
  // What the next lookup hands back; none queued: the window was cancelled.
  std::deque<QStringList> lookups;
  // What the next date dialog hands back; none queued: it was cancelled.
  std::deque<ReportOptions> dateRanges;
  QStringList lookupTables;
  QStringList dateCaptions;

  void Lookup(LookupRequest& request) override {
    lookupTables << request.LookupTable;
    request.ClearResults();
    if (lookups.empty()) return;
    for (const QString& value : lookups.front()) request.AddResult(value);
    lookups.pop_front();
  }
  void DateRange(const QString& caption, ReportOptions& options) override {
    dateCaptions << caption;
    if (dateRanges.empty()) {
      options.ReportAccepted = false;
      return;
    }
    options = dateRanges.front();
    dateRanges.pop_front();
  }
};

inline ReportOptions Range(const char* start, const char* end, const char* column = "LAST_EDIT_DATE") {
  return {true, QString::fromLatin1(start), QString::fromLatin1(end), QString::fromLatin1(column)};
}

class CommandFixture : public SetupFixture {
 protected:
  // The libraries as name and engine (the first with its vendor code when one is given); the first is
  // connected. The status line reads "Ready".
  void StartLibraries(std::vector<std::pair<QString, Engine>> libraries, int firstVendorCode = 0,
                      const std::function<void(dmsim::SessionConfig&)>& adjust = {}) {
    libraryName = libraries.front().first;
    StartSession(std::move(libraries), [&](dmsim::SessionConfig& config) {
      if (firstVendorCode != 0) config.Libraries[0].VendorCode = firstVendorCode;
      if (adjust) adjust(config);
    });
    Hooks().Clock = state.Clock = [this] { return base_.addSecs(ticks_++); };
    state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
    state.Program.MachineName = QStringLiteral("WS1");
    ASSERT_TRUE(ConnectLibrary(state, libraryName));
    library = state.Session.LibsObject->Item(1);
    ui.SetStatusText(QStringLiteral("Ready"));
  }

  // The system's tables and triggers in `name`, the triggers queuing new profiles only; the library
  // connected before is connected again.
  void Install(const QString& name) {
    const QString before = state.Session.LibraryObject->Name();
    ASSERT_TRUE(ConnectLibrary(state, name));
    if (state.Library.QueueTableExists) dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::No);
    ASSERT_TRUE(BuildTable(state)) << LogText().toStdString();
    // A new program run learns the set-up library's facts afresh.
    state.Library.LibraryCache.clear();
    state.Library.LibraryCacheCount = 0;
    state.Library.ConnectIncomplete = true;
    ASSERT_TRUE(ConnectLibrary(state, before));
    ASSERT_FALSE(state.Library.QueueTableNameColumn.isEmpty() && before == name);
    dialogs.boxes.clear();
    ui.SetStatusText(QStringLiteral("Ready"));
  }

  // Picks `name` in the library-selection dialog.
  void Choose(const QString& name) {
    sim->Session()->LibraryChooser = [name](const QStringList&) { return name; };
  }

  // A document straight into PROFILE (no trigger is asked for it): number, author and typist (PEOPLE
  // SYSTEM_IDs), status, application and last edit date.
  void Document(const QString& lib, int number, int author, const QString& edited, int status = 0,
                int application = 1) {
    Exec(lib, QStringLiteral(
                  "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, AUTHOR, TYPIST, STATUS, "
                  "APPLICATION, LAST_EDIT_DATE, LAST_ACCESS_DATE) VALUES (%1, %1, 'Doc %1', %2, %2, %3, "
                  "%4, %5, %5)")
                  .arg(QString::number(number), QString::number(author), QString::number(status),
                       QString::number(application), DateValue(lib, edited)));
  }

  bool OracleLibrary(const QString& lib) {
    const dmsim::LibraryConfig* config = sim->Session()->Library(lib);
    return config && config->DbEngine == Engine::Oracle;
  }
  // "yyyy-MM-dd HH:mm:ss" as the library's engine takes a date literal.
  QString DateValue(const QString& lib, const QString& moment) {
    if (moment.isEmpty()) return QStringLiteral("NULL");
    if (OracleLibrary(lib)) return QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD HH24:MI:SS')").arg(moment);
    return QStringLiteral("'%1'").arg(moment);
  }

  // SID, TABLE_NAME, STATUS, LOCKED_BY and DOCSTATUS of the queue rows, by SID.
  Table Queue(const QString& lib) {
    return Rows(
        QStringLiteral("SELECT SID, TABLE_NAME, STATUS, LOCKED_BY, DOCSTATUS FROM DOCSADM.NEEDS_FOLDERING "
                       "ORDER BY SID, TABLE_NAME"),
        lib);
  }
  QStringList QueuedSids(const QString& lib) {
    QStringList sids;
    for (const auto& row : Queue(lib)) sids << row[0];
    return sids;
  }

  QStringList BoxTexts() const {
    QStringList texts;
    for (const auto& box : dialogs.boxes) texts << box.text;
    return texts;
  }

  ScriptedPickers pickers;
};

}  // namespace amb::test
