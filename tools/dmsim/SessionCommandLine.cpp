// Running a command that works on a session: its session, library and numbers read from the line.
#include "DmsimCommands.h"

namespace amb::dmsim::tool {

namespace {

// N is the command's first word. WholeNumber accepts only digits, so "-1", "+3" or "1e3" are
// refused, and so is anything above kMostDocumentsAtOnce. For example, "12" gives 12.
std::optional<int> DocumentCount(const CommandLine& line, QTextStream& err) {
  const QString& text = line.Words.front();
  if (const std::optional<quint64> count = WholeNumber(text, kMostDocumentsAtOnce))
    return static_cast<int>(*count);
  Refuse(err, line.Command,
         QStringLiteral("add-documents needs a number from 0 to %1 for N (the documents to add at once), "
                        "not \"%2\"")
             .arg(QString::number(kMostDocumentsAtOnce), text));
  return std::nullopt;
}

std::optional<quint32> Seed(const CommandLine& line, QTextStream& err) {
  // Without --seed the seed is 1. A given seed may run from 0 to 4294967295, the largest quint32,
  // so the cast keeps its value.
  if (!line.Options.contains(QStringLiteral("--seed"))) return 1;
  const QString text = line.Options.value(QStringLiteral("--seed"));
  if (const std::optional<quint64> seed = WholeNumber(text, 4294967295u)) return static_cast<quint32>(*seed);
  Refuse(err, line.Command,
         QStringLiteral("--seed needs a whole number from 0 to 4294967295, not \"%1\"").arg(text));
  return std::nullopt;
}

// The defaults stand in for commands other than add-documents, which never read these numbers.
struct DocumentNumbers {
  int Count = 0;
  quint32 Seed = 1;
};

// add-documents' N and --seed; none once `err` has been told which cannot be read.
std::optional<DocumentNumbers> ReadDocumentNumbers(const CommandLine& line, QTextStream& err) {
  // N is read before the seed, so a command line with both wrong reports only N.
  const std::optional<int> count = DocumentCount(line, err);
  if (!count) return std::nullopt;
  const std::optional<quint32> seed = Seed(line, err);
  if (!seed) return std::nullopt;
  return DocumentNumbers{*count, *seed};
}

}  // namespace

int RunSessionCommand(const CommandLine& line, QTextStream& out, QTextStream& err) {
  CommonOptions options;
  // --session takes precedence over the AMBRELLIS_DM environment variable.
  options.Session = line.Options.value(QStringLiteral("--session"), qEnvironmentVariable("AMBRELLIS_DM"));
  options.Library = line.Options.value(QStringLiteral("--library"));
  const QString& command = line.Command;
  const bool adds = command == QLatin1String("add-documents");
  // The numbers are read before the session is checked, so a bad N is reported even when no
  // session is given.
  const std::optional<DocumentNumbers> numbers = adds ? ReadDocumentNumbers(line, err) : DocumentNumbers{};
  if (!numbers) return kUsageError;
  if (options.Session.isEmpty())
    return Refuse(err, command, QStringLiteral("no session file (give --session or set AMBRELLIS_DM)"));
  if (adds) return RunAddDocuments(numbers->Count, options, numbers->Seed, out, err);
  if (command == QLatin1String("setup"))
    return RunSetup(options, line.Options.contains(QStringLiteral("--recreate-queue")), out, err);
  if (command == QLatin1String("tree")) return RunTree(options, out, err);
  // sql and dump take their first word, so the line must carry at least one.
  if (command == QLatin1String("sql")) return RunSql(line.Words.front(), options, out, err);
  if (command == QLatin1String("dump")) return RunDump(line.Words.front(), options, out, err);
  // Any command not named above runs check.
  return RunCheck(options, out, err);
}

}  // namespace amb::dmsim::tool
