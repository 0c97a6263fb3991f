#pragma once
// The subcommands of the dmsim tool. Each returns the process exit code and writes its output to
// the given stream.
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace amb::dmsim::tool {

struct CommonOptions {
  QString Session;  // the session INI; default $AMBRELLIS_DM
  QString Library;  // default: the session's current library
};

int RunInit(const QStringList& args, QTextStream& out, QTextStream& err);
int RunAddDocuments(int count, const CommonOptions& options, quint32 seed, QTextStream& out,
                    QTextStream& err);
int RunTree(const CommonOptions& options, QTextStream& out, QTextStream& err);
int RunSql(const QString& statement, const CommonOptions& options, QTextStream& out, QTextStream& err);
int RunDump(const QString& table, const CommonOptions& options, QTextStream& out, QTextStream& err);

}  // namespace amb::dmsim::tool
