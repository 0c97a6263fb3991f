#pragma once
// A shared state logged on to a fresh simulated DM session (libraries seeded in a temporary
// folder), with a fake main window, scripted boxes and the log in the temporary folder. Verbose
// logging is on, so every line of an operation reaches the log.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <memory>

#include "SimulatedLogOn.h"
#include "StateFixture.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace amb::test {

using dmsim::Engine;

// One library's rows as text, read past the system's own SQL runner.
struct Rows {
  std::vector<std::vector<QString>> Values;
  int ErrorNumber = 0;
  QString Value(size_t row = 0, size_t column = 0) const {
    return row < Values.size() && column < Values[row].size() ? Values[row][column] : QString();
  }
  size_t Count() const { return Values.size(); }
};

class LibraryFixture : public StateFixture {
 protected:
  LibraryFixture() { ui.checks[QStringLiteral("CheckLogMethod")] = 1; }

  // Libraries as name and engine; the first is the primary and current one. `adjust` may change
  // the session's configuration before it is opened.
  void StartSession(std::vector<std::pair<QString, Engine>> libraries,
                    const std::function<void(dmsim::SessionConfig&)>& adjust = {}) {
    OpenSimulator(std::move(libraries), adjust);
    if (!HasFatalFailure()) LogOn(state);
  }
  // The same session, not logged on; with `replace` a session the test made before gives way to it.
  void OpenSimulator(std::vector<std::pair<QString, Engine>> libraries,
                     const std::function<void(dmsim::SessionConfig&)>& adjust = {}, bool replace = false) {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = std::move(libraries);
    options.Replace = replace;
    QString error;
    const QString path = dmsim::InitSession(options, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    auto config = dmsim::SessionConfig::Load(path, &error);
    ASSERT_TRUE(config) << error.toStdString();
    if (adjust) adjust(*config);
    sim = std::make_unique<dmsim::Simulator>(std::move(*config));
  }

  // A new program run on the same session: fresh shared state, same libraries.
  void LogOn(SharedState& s) { LogOnToSimulator(s, *sim); }

  dmsim::SimHooks& Hooks() { return sim->Hooks(); }

  // Makes `library` the connected one without connecting it: library object, a bound SQL object
  // and the engine the SQL object reports.
  void Bind(const QString& library, const QString& engineName = QStringLiteral("MSSQL")) {
    for (int i = 1; i <= state.Session.LibsObject->Count(); ++i)
      if (state.Session.LibsObject->Item(i)->Name() == library)
        state.Session.LibraryObject = state.Session.LibsObject->Item(i);
    ASSERT_TRUE(state.Session.LibraryObject);
    state.Session.SQLObject = sim->CreateSqlObject();
    state.Session.SQLObject->SetToken(state.Session.SessionToken);
    state.Session.SQLObject->SetLibrary(library);
    state.Library.DatabaseEngine = state.Session.SQLObject->VendorCode();
    state.Library.DatabaseEngineName = engineName;
  }

  // Runs a statement on a library directly, as the library's own SQL (dialect applied, no owner
  // placeholder); the statement log is left untouched.
  Rows Query(const QString& library, const QString& sql) {
    Rows rows;
    auto db = sim->Session()->Database(library);
    EXPECT_TRUE(db);
    if (!db) return rows;
    const dmsim::RawResult r = db->Run(sql);
    EXPECT_TRUE(r.Ok) << sql.toStdString() << " -> " << r.Message.toStdString();
    for (const auto& row : r.Rows) {
      std::vector<QString> values;
      for (const auto& v : row) values.push_back(v.isValid() ? v.toString() : QString());
      rows.Values.push_back(values);
    }
    return rows;
  }
  QString Scalar(const QString& library, const QString& sql) { return Query(library, sql).Value(); }
  void Exec(const QString& library, const QString& sql) { Query(library, sql); }

  // Runs a statement through a fresh SQL object of the library, in the library's dialect, as the
  // system's own set-up would.
  void SqlExec(const QString& library, const QString& statement) {
    auto sql = sim->CreateSqlObject();
    sql->SetToken(state.Session.SessionToken);
    sql->SetLibrary(library);
    ASSERT_EQ(sql->Execute(statement), 0)
        << statement.toStdString() << " -> " << sql->ErrorText().toStdString();
  }

  // The texts the SQL objects received since `from`.
  QStringList StatementsSince(size_t from) {
    QStringList texts;
    const auto& all = Hooks().Statements;
    for (size_t i = from; i < all.size(); ++i) texts << all[i].Text;
    return texts;
  }
  size_t StatementMark() { return Hooks().Statements.size(); }

  QString LogText() const {
    QFile file(LogFileName(state.Program.LogFilePath, state.Now().date()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }
  // The log's lines, error and warning lines without the time stamp the log writer puts in them.
  QStringList LogLines() const {
    static const QRegularExpression stamp(
        QStringLiteral("^(error:|warning:) \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d  "),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines = LogText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& line : lines) line.replace(stamp, QStringLiteral("\\1 "));
    return lines;
  }
  bool Logged(const QString& line) const { return LogLines().contains(line); }
  void ClearLog() {
    QFile::remove(LogFileName(state.Program.LogFilePath, state.Now().date()));
    state.Program.LastLogText.clear();
  }

  std::unique_ptr<dmsim::Simulator> sim;
};

}  // namespace amb::test
