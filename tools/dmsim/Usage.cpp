// What the dmsim command says of its commands and options: the whole usage, and one command's line.
#include "DmsimCommands.h"

namespace amb::dmsim::tool {

namespace {

// Name is matched against the command word, and Line is the synopsis printed for it.
struct CommandSynopsis {
  const char* Name;
  const char* Line;
};

// This order is the order of the usage lines. It is also the only list IsCommand and CommandUsage
// search, so a command missing here is unknown.
const CommandSynopsis kSynopses[] = {
    {"init",
     "dmsim init DIR [--libraries NAME[:oracle|:sqlserver][,NAME...]] [--engine sqlserver|oracle]\n"
     "                 [--user USERID] [--replace]"},
    {"setup", "dmsim setup [--session FILE] [--library NAME] [--recreate-queue]"},
    {"add-documents", "dmsim add-documents N [--session FILE] [--library NAME] [--seed N]"},
    {"tree", "dmsim tree [--session FILE] [--library NAME]"},
    {"sql", "dmsim sql STATEMENT [--session FILE] [--library NAME]"},
    {"dump", "dmsim dump TABLE [--session FILE] [--library NAME]"},
    {"check", "dmsim check [--session FILE] [--library NAME]"},
};

// The text is read as Latin-1. Usage fills %1 with kMostDocumentsAtOnce. The doubled backslashes
// in the source print as single ones, as in \x1B.
const char kDetails[] =
    "\n"
    "Commands:\n"
    "  init           makes a simulated DM session in DIR (DIR/session.ini, printed) with seeded\n"
    "                 libraries, one file each: people, groups, document types, clients and matters;\n"
    "                 the first library is the primary and current one (default: MAINLIB)\n"
    "  setup          sets the library up for the program: its own \"Setup a Library\", every question\n"
    "                 answered with its default (queue and settings tables, triggers, indexes) but one:\n"
    "                 a queue table that holds documents is kept, and completed, unless\n"
    "                 --recreate-queue is given; prints each box with the answer given and the\n"
    "                 set-up's log file\n"
    "  add-documents  adds N documents (0 to %1 in one command) with random authors, types and\n"
    "                 matters; a library set up queues each for the program\n"
    "  tree           prints the library's folders as a tree\n"
    "  sql            runs one statement in the library's dialect and prints its rows\n"
    "  dump           prints every row of a table\n"
    "  check          lists each breach of the library's invariants; exit code 1 when there is one\n"
    "\n"
    "Options:\n"
    "  --session FILE  the session (default: $AMBRELLIS_DM)\n"
    "  --library NAME  the library (default: the session's current one; check: every library)\n"
    "  --libraries L   init: the libraries, each NAME or NAME:engine, no name twice (A and a are one)\n"
    "  --engine E      init: the engine of libraries named without one (default sqlserver)\n"
    "  --user USERID   init: the DM user the session logs on as (default DMADMIN)\n"
    "  --replace       init: overwrites a session and library files already in DIR\n"
    "  --recreate-queue\n"
    "                  setup: drops and makes again a queue table that holds documents, which are\n"
    "                  then never filed\n"
    "  --seed N        add-documents: starts the random choices from N (default 1); the same seed\n"
    "                  on the same library gives the same documents\n"
    "  --help, -h      prints this text\n"
    "\n"
    "Text printed (names, values, messages) shows a control character as an escape (\\x1B, \\n) and a\n"
    "backslash doubled.\n"
    "Exit codes: 0 done; 1 the command failed (check: a breach found); 64 a command line it cannot\n"
    "take (an unknown command or option, an option without its value, a value it cannot read, a\n"
    "word too many or missing), said in one line before the command's usage.\n";

}  // namespace

QString Usage() {
  // Each synopsis is indented by two spaces. The second line of init's synopsis carries its own
  // spaces, so it lines up under the first.
  QString usage = QStringLiteral("usage:\n");
  for (const CommandSynopsis& synopsis : kSynopses)
    usage += QStringLiteral("  %1\n").arg(QLatin1String(synopsis.Line));
  // arg replaces the only placeholder in kDetails, the add-documents limit.
  return usage + QString::fromLatin1(kDetails).arg(kMostDocumentsAtOnce);
}

// A known command gives its own synopsis and a pointer to --help. An unknown or empty command
// gives the whole usage. Refuse prints this after its one-line reason.
QString CommandUsage(const QString& command) {
  for (const CommandSynopsis& synopsis : kSynopses)
    if (command == QLatin1String(synopsis.Name))
      return QStringLiteral("usage: %1\n(dmsim --help says more)\n").arg(QLatin1String(synopsis.Line));
  return Usage();
}

// A command is known only if it is named in kSynopses, so the usage text and the accepted commands
// cannot drift apart.
bool IsCommand(const QString& command) {
  for (const CommandSynopsis& synopsis : kSynopses)
    if (command == QLatin1String(synopsis.Name)) return true;
  return false;
}

}  // namespace amb::dmsim::tool
