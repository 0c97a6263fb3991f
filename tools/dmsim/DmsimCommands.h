#pragma once
// The subcommands of the dmsim tool. Each returns the process exit code and writes its output to
// the given stream.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/LibraryFileCheck.h"

namespace amb::dmsim {
class Simulator;
}

namespace amb::dmsim::tool {

// The exit code of a command line the tool cannot take (EX_USAGE).
constexpr int kUsageError = 64;

// The most documents add-documents adds in one command: about three minutes' work, so that a slip of
// the keys (2147483647) is refused rather than run for days.
constexpr int kMostDocumentsAtOnce = 100000;

// A command line as read: the command, its options by name (a flag's value is empty) and its words.
struct CommandLine {
  QString Command;
  QHash<QString, QString> Options;
  QStringList Words;
};

// The whole usage, and the usage line of one command.
QString Usage();
QString CommandUsage(const QString& command);
bool IsCommand(const QString& command);
// Whether --help or -h is anywhere on the command line.
bool AsksForHelp(const QStringList& args);
// The arguments after `command` read against its options and the words it takes; none once `err`
// has been told what is wrong.
std::optional<CommandLine> ReadCommandLine(const QString& command, const QStringList& args, QTextStream& err);
// The value of the option at args[i], which `i` moves on to; none once `err` has been told that it
// is missing or empty (nothing follows, or another option does).
std::optional<QString> TakeOptionValue(const QStringList& args, int& i, QTextStream& err);
// A number written in digits alone, from 0 to `most`.
std::optional<quint64> WholeNumber(const QString& text, quint64 most);
// Whether every character of `text` can be seen as it is: no control or format character.
bool ReadsAsWritten(const QString& text);

// Writes one line "dmsim: <text>" on `err`, the text's invisible characters escaped.
void Say(QTextStream& err, const QString& text);
// Says why the command line of `command` cannot be taken, with its usage line; kUsageError.
int Refuse(QTextStream& err, const QString& command, const QString& reason);

struct CommonOptions {
  QString Session;  // the session INI; default $AMBRELLIS_DM
  QString Library;  // default: the session's current library
};

// The session of `options`, or null once `err` has been told why it cannot be opened; a command that
// only reads opens it for reading (a library that cannot be written is read where it lies).
std::unique_ptr<Simulator> OpenSimulator(const CommonOptions& options, QTextStream& err,
                                         LibraryAccess access = LibraryAccess::ReadWrite);
// Says a fault every next statement would meet (LibraryFaults.h) with what was done (`kept`); false
// for any other failure, which the caller says.
bool SaidFault(const QString& library, const dm::StoreFaultInfo& fault, const QString& kept,
               QTextStream& err);
// The library a subcommand works on: the one named, else the session's current library.
QString TargetLibrary(const CommonOptions& options, Simulator& sim);

// dmsim init; the other commands work on a session (RunSessionCommand).
int RunInit(const CommandLine& line, QTextStream& out, QTextStream& err);
int RunSessionCommand(const CommandLine& line, QTextStream& out, QTextStream& err);
int RunAddDocuments(int count, const CommonOptions& options, quint32 seed, QTextStream& out,
                    QTextStream& err);
int RunTree(const CommonOptions& options, QTextStream& out, QTextStream& err);
int RunSql(const QString& statement, const CommonOptions& options, QTextStream& out, QTextStream& err);
int RunDump(const QString& table, const CommonOptions& options, QTextStream& out, QTextStream& err);
// Lists every breach of the library invariants (LibraryCheck.h) in the named library, or in every
// library of the session when none is named; 1 when there is any.
int RunCheck(const CommonOptions& options, QTextStream& out, QTextStream& err);
// Sets the library up for the system with the system's own set-up, without a window.
// The queue table is dropped and made again only where it is empty, or when `recreateQueue` asks for it.
int RunSetup(const CommonOptions& options, bool recreateQueue, QTextStream& out, QTextStream& err);

}  // namespace amb::dmsim::tool
