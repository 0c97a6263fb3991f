#pragma once
// The subcommands of the dmsim tool. Each returns the process exit code and writes its output to
// the given stream.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

#include "platform/dmsim/LibraryFileCheck.h"
#include "platform/dm/DmSqlObject.h"

namespace amb::dmsim {
class Simulator;
}

namespace amb::dmsim::tool {

// The exit code of a command line the tool cannot take (EX_USAGE).
constexpr int kUsageError = 64;

// The value of the option at args[i], which `i` moves on to; none once `err` has been told that it
// is missing (nothing follows, or another option does).
std::optional<QString> TakeOptionValue(const QStringList& args, int& i, QTextStream& err);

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

int RunInit(const QStringList& args, QTextStream& out, QTextStream& err);
int RunAddDocuments(int count, const CommonOptions& options, quint32 seed, QTextStream& out,
                    QTextStream& err);
int RunTree(const CommonOptions& options, QTextStream& out, QTextStream& err);
int RunSql(const QString& statement, const CommonOptions& options, QTextStream& out, QTextStream& err);
int RunDump(const QString& table, const CommonOptions& options, QTextStream& out, QTextStream& err);
// Lists every breach of the library invariants (LibraryCheck.h) in the named library, or in every
// library of the session when none is named; 1 when there is any.
int RunCheck(const CommonOptions& options, QTextStream& out, QTextStream& err);
// Sets the library up for the system with the system's own set-up, without a window.
int RunSetup(const CommonOptions& options, QTextStream& out, QTextStream& err);

}  // namespace amb::dmsim::tool
