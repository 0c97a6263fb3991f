// dmsim: creates, fills and inspects simulated DM libraries.
#include <QCoreApplication>
#include <QTextStream>

#include "DmsimCommands.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  dmsim init DIR [--libraries NAME[:oracle|:sqlserver][,NAME...]] [--engine sqlserver|oracle]\n"
    "                 [--user USERID] [--replace]\n"
    "  dmsim setup [--session FILE] [--library NAME]\n"
    "  dmsim add-documents N [--session FILE] [--library NAME] [--seed N]\n"
    "  dmsim tree [--session FILE] [--library NAME]\n"
    "  dmsim sql STATEMENT [--session FILE] [--library NAME]\n"
    "  dmsim dump TABLE [--session FILE] [--library NAME]\n"
    "  dmsim check [--session FILE] [--library NAME]\n"
    "\n"
    "Commands:\n"
    "  init           makes a simulated DM session in DIR (DIR/session.ini, printed) with seeded\n"
    "                 libraries, one file each: people, groups, document types, clients and matters;\n"
    "                 the first library is the primary and current one (default: MAINLIB)\n"
    "  setup          sets the library up for the program: its own \"Setup a Library\", every question\n"
    "                 answered with its default (queue and settings tables, triggers, indexes); prints\n"
    "                 each box with the answer given and the set-up's log file\n"
    "  add-documents  adds N documents with random authors, types and matters; a library set up\n"
    "                 queues each for the program\n"
    "  tree           prints the library's folders as a tree\n"
    "  sql            runs one statement in the library's dialect and prints its rows\n"
    "  dump           prints every row of a table\n"
    "  check          lists each breach of the library's invariants; exit code 1 when there is one\n"
    "\n"
    "Options:\n"
    "  --session FILE  the session (default: $AMBRELLIS_DM)\n"
    "  --library NAME  the library (default: the session's current one; check: every library)\n"
    "  --libraries L   init: the libraries, each NAME or NAME:engine\n"
    "  --engine E      init: the engine of libraries named without one (default sqlserver)\n"
    "  --user USERID   init: the DM user the session logs on as (default DMADMIN)\n"
    "  --replace       init: overwrites a session and library files already in DIR\n"
    "  --seed N        add-documents: starts the random choices from N (default 1); the same seed\n"
    "                  on the same library gives the same documents\n"
    "\n"
    "Exit codes: 0 done; 1 the command failed (check: a breach found); 64 a command line it cannot\n"
    "take (an unknown command or option, an option without its value, a value it cannot read).\n";

}  // namespace

namespace tool = amb::dmsim::tool;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
    (args.isEmpty() ? err : out) << kUsage;
    return args.isEmpty() ? tool::kUsageError : 0;
  }
  const QString command = args.takeFirst();
  if (command == QLatin1String("init")) return tool::RunInit(args, out, err);
  // A mistyped command is answered with the usage, before anything asks for a session.
  static const QStringList kSessionCommands = {QStringLiteral("setup"), QStringLiteral("add-documents"),
                                               QStringLiteral("tree"),  QStringLiteral("sql"),
                                               QStringLiteral("dump"),  QStringLiteral("check")};
  if (!kSessionCommands.contains(command)) {
    err << "dmsim: unknown command " << command << "\n" << kUsage;
    return tool::kUsageError;
  }

  tool::CommonOptions options;
  options.Session = qEnvironmentVariable("AMBRELLIS_DM");
  QStringList positional;
  quint32 seed = 1;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool known =
        a == QLatin1String("--session") || a == QLatin1String("--library") || a == QLatin1String("--seed");
    if (!known && a.startsWith(QLatin1String("--"))) {
      err << "dmsim: unknown option " << a << "\n" << kUsage;
      return tool::kUsageError;
    }
    if (!known) {
      positional << a;
      continue;
    }
    const std::optional<QString> value = tool::TakeOptionValue(args, i, err);
    if (!value) return tool::kUsageError;
    if (a == QLatin1String("--session")) {
      options.Session = *value;
    } else if (a == QLatin1String("--library")) {
      options.Library = *value;
    } else {
      bool ok = false;
      seed = value->toUInt(&ok);
      if (!ok) {
        err << "dmsim: --seed needs a whole number from 0 to 4294967295, not " << *value << "\n";
        return tool::kUsageError;
      }
    }
  }
  if (options.Session.isEmpty()) {
    err << "dmsim: no session file (give --session or set AMBRELLIS_DM)\n";
    return tool::kUsageError;
  }
  if (command == QLatin1String("add-documents") && positional.size() == 1) {
    bool ok = false;
    const int count = positional[0].toInt(&ok);
    if (!ok || count < 0) {
      err << "dmsim: add-documents needs a number\n";
      return tool::kUsageError;
    }
    return tool::RunAddDocuments(count, options, seed, out, err);
  }
  if (command == QLatin1String("setup") && positional.isEmpty()) return tool::RunSetup(options, out, err);
  if (command == QLatin1String("tree") && positional.isEmpty()) return tool::RunTree(options, out, err);
  if (command == QLatin1String("sql") && positional.size() == 1)
    return tool::RunSql(positional[0], options, out, err);
  if (command == QLatin1String("check") && positional.isEmpty()) return tool::RunCheck(options, out, err);
  if (command == QLatin1String("dump") && positional.size() == 1)
    return tool::RunDump(positional[0], options, out, err);
  err << kUsage;
  return tool::kUsageError;
}
