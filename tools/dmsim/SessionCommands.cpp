// dmsim init, sql and dump.
#include <QDir>

#include "DmsimCommands.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimSqlObject.h"
#include "platform/dmsim/Simulator.h"

namespace amb::dmsim::tool {

namespace {

QString Cell(const QVariant& v) {
  return v.isValid() ? v.toString() : QStringLiteral("NULL");
}

void PrintTable(const QStringList& columns, const ResultRows& rows, QTextStream& out) {
  QStringList header;
  for (const auto& c : columns) header << c;
  out << header.join(u'\t') << "\n";
  for (const auto& row : rows) {
    QStringList cells;
    for (const auto& v : row) cells << Cell(v);
    out << cells.join(u'\t') << "\n";
  }
}

// One library of --libraries: NAME, or NAME:ENGINE; none once `err` has been told what is wrong.
std::optional<std::pair<QString, Engine>> ParseLibrarySpec(const QString& spec, Engine engine,
                                                           QTextStream& err) {
  const QStringList parts = spec.split(u':');
  const QString name = parts[0].trimmed().toUpper();
  if (!IsNewLibraryName(name)) {
    err << "dmsim: --libraries: \"" << spec
        << "\" is no library name (a file name in the session's folder, without / or \\; each NAME or "
           "NAME:ENGINE)\n";
    return std::nullopt;
  }
  if (parts.size() > 2) {
    err << "dmsim: --libraries: \"" << spec << "\" names more than one engine (NAME:ENGINE)\n";
    return std::nullopt;
  }
  if (parts.size() == 2) {
    const auto parsed = ParseEngine(parts[1]);
    if (!parsed) {
      err << "dmsim: --libraries: unknown engine in \"" << spec << "\" (sqlserver or oracle)\n";
      return std::nullopt;
    }
    engine = *parsed;
  }
  return std::pair{name, engine};
}

}  // namespace

int RunInit(const QStringList& args, QTextStream& out, QTextStream& err) {
  InitOptions options;
  Engine engine = Engine::SqlServer;
  QStringList libraries;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--replace")) {
      options.Replace = true;
      continue;
    }
    const bool valued =
        a == QLatin1String("--libraries") || a == QLatin1String("--engine") || a == QLatin1String("--user");
    if (!valued) {
      if (a.startsWith(QLatin1String("--")) || !options.Directory.isEmpty()) {
        err << "dmsim: unexpected argument " << a << "\n";
        return kUsageError;
      }
      options.Directory = a;
      continue;
    }
    const std::optional<QString> value = TakeOptionValue(args, i, err);
    if (!value) return kUsageError;
    if (a == QLatin1String("--libraries")) {
      libraries = value->split(u',');
    } else if (a == QLatin1String("--user")) {
      options.UserId = *value;
    } else if (const auto parsed = ParseEngine(*value)) {
      engine = *parsed;
    } else {
      err << "dmsim: unknown engine " << *value << " (sqlserver or oracle)\n";
      return kUsageError;
    }
  }
  if (options.Directory.isEmpty()) {
    err << "dmsim: init needs a folder\n";
    return kUsageError;
  }
  if (libraries.isEmpty()) libraries << QStringLiteral("MAINLIB");
  for (const QString& spec : libraries) {
    const std::optional<std::pair<QString, Engine>> library = ParseLibrarySpec(spec, engine, err);
    if (!library) return kUsageError;
    options.Libraries.push_back(*library);
  }
  QString error;
  const QString path = InitSession(options, &error);
  if (path.isEmpty()) {
    err << "dmsim: " << error << "\n";
    return 1;
  }
  out << path << "\n";
  return 0;
}

int RunSql(const QString& statement, const CommonOptions& options, QTextStream& out, QTextStream& err) {
  auto sim = OpenSimulator(options, err);
  if (!sim) return 1;
  auto app = sim->CreateApplication();
  app->Logon(0);
  auto sql = sim->CreateSqlObject();
  sql->SetToken(app->SecurityToken());
  sql->SetLibrary(TargetLibrary(options, *sim));
  if (sql->Execute(statement) != 0) {
    if (!SaidFault(TargetLibrary(options, *sim), sql->LastFault(), QString(), err))
      err << "SQL Error #" << sql->ErrorNumber() << " (" << sql->ErrorText() << ")\n";
    return 1;
  }
  if (sql->ColumnCount() > 0) {
    QStringList header;
    for (int c = 1; c <= sql->ColumnCount(); ++c) header << sql->ColumnName(c);
    out << header.join(u'\t') << "\n";
    for (int r = 1; r <= sql->RowCount(); ++r) {
      sql->SetRow(r);
      QStringList cells;
      for (int c = 1; c <= sql->ColumnCount(); ++c) cells << sql->ColumnValue(c).toString();
      out << cells.join(u'\t') << "\n";
    }
    out << sql->RowCount() << " row(s) returned\n";
  } else {
    out << sql->RowsAffected() << " row(s) affected\n";
  }
  return 0;
}

int RunDump(const QString& table, const CommonOptions& options, QTextStream& out, QTextStream& err) {
  auto sim = OpenSimulator(options, err, LibraryAccess::Read);
  if (!sim) return 1;
  QString error;
  auto db = sim->Session()->Database(TargetLibrary(options, *sim), &error);
  if (!db) {
    err << "dmsim: " << error << "\n";
    return 1;
  }
  if (!db->ObjectExists(table)) {
    err << "dmsim: no table " << table << " in library " << db->Config().Name << "\n";
    return 1;
  }
  const RawResult r =
      db->Run(QStringLiteral("SELECT * FROM \"%1\".\"%2\"").arg(db->Owner(), table.section(u'.', -1)));
  if (!r.Ok) {
    if (!SaidFault(db->Config().Name, r.Fault, QString(), err)) err << "dmsim: " << r.Message << "\n";
    return 1;
  }
  PrintTable(r.Columns, r.Rows, out);
  return 0;
}

}  // namespace amb::dmsim::tool
