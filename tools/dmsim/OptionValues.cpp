// Reading the values of the dmsim command's options, and saying what it cannot take.
#include "DmsimCommands.h"
#include "common/VisibleText.h"

namespace amb::dmsim::tool {

std::optional<QString> TakeOptionValue(const QStringList& args, int& i, QTextStream& err) {
  const QString& option = args[i];
  if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
    Say(err, option + QStringLiteral(" needs a value"));
    return std::nullopt;
  }
  if (args[i + 1].isEmpty()) {
    Say(err, option + QStringLiteral(" needs a value, not an empty text"));
    return std::nullopt;
  }
  return args[++i];
}

std::optional<quint64> WholeNumber(const QString& text, quint64 most) {
  if (text.isEmpty() || text.size() > 20) return std::nullopt;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const quint64 number = text.toULongLong(&ok);
  if (!ok || number > most) return std::nullopt;
  return number;
}

bool ReadsAsWritten(const QString& text) {
  // A backslash is escaped too where text is shown, but it can be seen.
  const QString seen = QString(text).remove(u'\\');
  return VisibleText(seen) == seen;
}

void Say(QTextStream& err, const QString& text) {
  err << "dmsim: " << VisibleText(text) << "\n";
}

int Refuse(QTextStream& err, const QString& command, const QString& reason) {
  Say(err, reason);
  err << CommandUsage(command);
  return kUsageError;
}

}  // namespace amb::dmsim::tool
