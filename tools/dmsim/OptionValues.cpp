// Reading the values of the dmsim command's options.
#include "DmsimCommands.h"

namespace amb::dmsim::tool {

std::optional<QString> TakeOptionValue(const QStringList& args, int& i, QTextStream& err) {
  const QString& option = args[i];
  if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
    err << "dmsim: " << option << " needs a value\n";
    return std::nullopt;
  }
  return args[++i];
}

}  // namespace amb::dmsim::tool
