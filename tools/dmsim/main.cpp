// dmsim: creates, fills and inspects simulated DM libraries.
#include <QCoreApplication>
#include <QTextStream>

#include "DmsimCommands.h"

namespace tool = amb::dmsim::tool;

namespace {

int RunCommandLine(QStringList args, QTextStream& out, QTextStream& err) {
  if (args.isEmpty()) {
    tool::Say(err, QStringLiteral("no command given"));
    err << tool::Usage();
    return tool::kUsageError;
  }
  if (tool::AsksForHelp(args)) {
    out << tool::Usage();
    return 0;
  }
  // A mistyped command is answered with the usage, before anything asks for a session.
  const QString command = args.takeFirst();
  if (!tool::IsCommand(command)) {
    tool::Say(err, QStringLiteral("unknown command ") + command);
    err << tool::Usage();
    return tool::kUsageError;
  }
  const std::optional<tool::CommandLine> line = tool::ReadCommandLine(command, args, err);
  if (!line) return tool::kUsageError;
  if (command == QLatin1String("init")) return tool::RunInit(*line, out, err);
  return tool::RunSessionCommand(*line, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  return RunCommandLine(app.arguments().mid(1), out, err);
}
