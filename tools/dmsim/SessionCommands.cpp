// dmsim init, sql and dump.
#include <QDir>

#include "DmsimCommands.h"
#include "common/VisibleText.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimSqlObject.h"
#include "platform/dmsim/Simulator.h"
#include "platform/host/StopSignals.h"

namespace amb::dmsim::tool {

namespace {

// A row of values as one line, tab between them: a tab or line break inside a value is shown escaped.
QString ShownRow(const QStringList& values) {
  QStringList shown;
  for (const QString& value : values) shown << VisibleText(value);
  return shown.join(u'\t');
}

void PrintTable(const QStringList& columns, const ResultRows& rows, QTextStream& out) {
  out << ShownRow(columns) << "\n";
  for (const auto& row : rows) {
    QStringList cells;
    // An invalid value prints as NULL, while an empty string prints as nothing, so the two can be
    // told apart.
    for (const auto& v : row) cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
    out << ShownRow(cells) << "\n";
  }
}

// One library of --libraries: NAME, or NAME:ENGINE; none once `err` has been told what is wrong.
std::optional<std::pair<QString, Engine>> ReadLibrarySpec(const QString& spec, Engine engine,
                                                          QTextStream& err) {
  // The spec is split at every colon, so "A:oracle:x" gives three parts and is refused below. The
  // name is trimmed and upper-cased: " mainlib:oracle" gives MAINLIB on oracle.
  const QStringList parts = spec.split(u':');
  const QString name = parts[0].trimmed().toUpper();
  // The message quotes the spec as it was typed, not the upper-cased name.
  const QString quoted = u'"' + spec + u'"';
  if (!IsNewLibraryName(name) || !ReadsAsWritten(name)) {
    Refuse(err, QStringLiteral("init"),
           QStringLiteral("--libraries: %1 is no library name (a file name in the session's folder, without "
                          "a slash, a backslash or a control character; each NAME or NAME:ENGINE)")
               .arg(quoted));
    return std::nullopt;
  }
  if (parts.size() > 2) {
    Refuse(err, QStringLiteral("init"),
           QStringLiteral("--libraries: %1 names more than one engine (NAME:ENGINE)").arg(quoted));
    return std::nullopt;
  }
  // A spec with no engine part keeps the engine passed in, which is --engine or its default.
  if (parts.size() == 2) {
    const auto parsed = ParseEngine(parts[1]);
    if (!parsed) {
      Refuse(err, QStringLiteral("init"),
             QStringLiteral("--libraries: unknown engine in %1 (sqlserver or oracle)").arg(quoted));
      return std::nullopt;
    }
    engine = *parsed;
  }
  return std::pair{name, engine};
}

// The engine of libraries named without one.
std::optional<Engine> ReadEngine(const CommandLine& line, QTextStream& err) {
  // Without --engine the default is sqlserver. Any text ParseEngine rejects is refused.
  const QString text = line.Options.value(QStringLiteral("--engine"), QStringLiteral("sqlserver"));
  if (const auto engine = ParseEngine(text)) return engine;
  Refuse(err, line.Command, QStringLiteral("unknown engine %1 (sqlserver or oracle)").arg(text));
  return std::nullopt;
}

// The libraries of --libraries, each named once (upper-cased, "A" and "a" are one library).
std::optional<std::vector<std::pair<QString, Engine>>> ReadLibraries(const CommandLine& line, Engine engine,
                                                                     QTextStream& err) {
  std::vector<std::pair<QString, Engine>> libraries;
  QStringList names;
  // Without --libraries the single library is MAINLIB. "A,B:oracle" yields two specs, A on the
  // --engine engine and B on oracle.
  for (const QString& spec :
       line.Options.value(QStringLiteral("--libraries"), QStringLiteral("MAINLIB")).split(u',')) {
    const std::optional<std::pair<QString, Engine>> library = ReadLibrarySpec(spec, engine, err);
    if (!library) return std::nullopt;
    // Names are compared after upper-casing, so "a,A" is refused at the second entry.
    if (names.contains(library->first)) {
      Refuse(err, line.Command,
             QStringLiteral("--libraries names the library %1 twice (names are upper-cased: \"a\" is \"A\")")
                 .arg(library->first));
      return std::nullopt;
    }
    names << library->first;
    libraries.push_back(*library);
  }
  return libraries;
}

// The DM user the session logs on as: a name that can be seen and that each library's USER_ID holds.
std::optional<QString> ReadUserId(const CommandLine& line,
                                  const std::vector<std::pair<QString, Engine>>& libraries,
                                  QTextStream& err) {
  // The default is DMADMIN. The checks run in order (blanks, then control characters, then the fit
  // in each library's USER_ID), and only the first failure is reported. The user id is returned
  // untrimmed.
  const QString user = line.Options.value(QStringLiteral("--user"), QStringLiteral("DMADMIN"));
  QString why;
  if (user.trimmed().isEmpty())
    why = QStringLiteral("--user needs a user id, not blanks");
  else if (!ReadsAsWritten(user))
    why = QStringLiteral("--user: \"%1\" holds a control character").arg(user);
  else if (const std::optional<QString> tooLong = WhyUserIdDoesNotFit(user, libraries))
    why = QStringLiteral("--user: ") + *tooLong;
  if (why.isEmpty()) return user;
  Refuse(err, line.Command, why);
  return std::nullopt;
}

// What init is asked to make; none once `err` has been told what is wrong.
std::optional<InitOptions> ReadInitOptions(const CommandLine& line, QTextStream& err) {
  InitOptions options;
  // The first word is DIR.
  options.Directory = line.Words.front();
  options.Replace = line.Options.contains(QStringLiteral("--replace"));
  // The engine is read first because it is the default for each library spec. Libraries come
  // before the user because the user check measures against them.
  const std::optional<Engine> engine = ReadEngine(line, err);
  if (!engine) return std::nullopt;
  auto libraries = ReadLibraries(line, *engine, err);
  if (!libraries) return std::nullopt;
  options.Libraries = std::move(*libraries);
  const std::optional<QString> user = ReadUserId(line, options.Libraries, err);
  if (!user) return std::nullopt;
  options.UserId = *user;
  return options;
}

}  // namespace

int RunInit(const CommandLine& line, QTextStream& out, QTextStream& err) {
  std::optional<InitOptions> options = ReadInitOptions(line, err);
  if (!options) return kUsageError;
  // A stop sent while the session is made ends the making and takes away what it made.
  host::CatchStopSignals();
  options->StopRequest = [] {
    return host::FirstStopSignal() == 0 ? QString() : host::StopSignalName(host::FirstStopSignal());
  };
  QString error;
  // An empty path means failure, with the reason in error.
  const QString path = InitSession(*options, &error);
  if (path.isEmpty()) {
    Say(err, error);
    return 1;
  }
  out << VisibleText(path) << "\n";
  return 0;
}

int RunSql(const QString& statement, const CommonOptions& options, QTextStream& out, QTextStream& err) {
  auto sim = OpenSimulator(options, err);
  if (!sim) return 1;
  auto app = sim->CreateApplication();
  // Logging on is needed for the security token that the SQL object sends with its statement.
  app->Logon(0);
  auto sql = sim->CreateSqlObject();
  sql->SetToken(app->SecurityToken());
  sql->SetLibrary(TargetLibrary(options, *sim));
  // A nonzero result is a failure. A library fault is described by SaidFault when it can be;
  // otherwise the SQL error number and text are printed.
  if (sql->Execute(statement) != 0) {
    if (!SaidFault(TargetLibrary(options, *sim), sql->LastFault(), QString(), err))
      err << VisibleText(QStringLiteral("SQL Error #%1 (%2)")
                             .arg(QString::number(sql->ErrorNumber()), sql->ErrorText()))
          << "\n";
    return 1;
  }
  // Columns mean a result set, and both columns and rows count from 1. A statement without columns
  // reports only the rows it affected.
  if (sql->ColumnCount() > 0) {
    QStringList header;
    for (int c = 1; c <= sql->ColumnCount(); ++c) header << sql->ColumnName(c);
    out << ShownRow(header) << "\n";
    for (int r = 1; r <= sql->RowCount(); ++r) {
      // SetRow picks the row that ColumnValue then reads, so it must come before the cells are
      // taken.
      sql->SetRow(r);
      QStringList cells;
      for (int c = 1; c <= sql->ColumnCount(); ++c) cells << sql->ColumnValue(c).toString();
      out << ShownRow(cells) << "\n";
    }
    out << sql->RowCount() << " row(s) returned\n";
  } else {
    out << sql->RowsAffected() << " row(s) affected\n";
  }
  return 0;
}

int RunDump(const QString& table, const CommonOptions& options, QTextStream& out, QTextStream& err) {
  // A dump only reads, so the session is opened with read access.
  auto sim = OpenSimulator(options, err, LibraryAccess::Read);
  if (!sim) return 1;
  QString error;
  auto db = sim->Session()->Database(TargetLibrary(options, *sim), &error);
  if (!db) {
    Say(err, error);
    return 1;
  }
  // The existence check comes first, so a missing table gives this plain message instead of an SQL
  // error.
  if (!db->ObjectExists(table)) {
    Say(err, QStringLiteral("no table %1 in library %2").arg(table, db->Config().Name));
    return 1;
  }
  // Only the part after the last dot is used, under the library's owner. "X.DOCS" and "DOCS" both
  // select "owner"."DOCS".
  const RawResult r =
      db->Run(QStringLiteral("SELECT * FROM \"%1\".\"%2\"").arg(db->Owner(), table.section(u'.', -1)));
  if (!r.Ok) {
    if (!SaidFault(db->Config().Name, r.Fault, QString(), err)) Say(err, r.Message);
    return 1;
  }
  PrintTable(r.Columns, r.Rows, out);
  return 0;
}

}  // namespace amb::dmsim::tool
