// Reading a dmsim command line: the options each command takes, once each, and the words it needs.
#include <algorithm>

#include "DmsimCommands.h"

namespace amb::dmsim::tool {

namespace {

const QStringList kSessionCommands = {QStringLiteral("setup"), QStringLiteral("add-documents"),
                                      QStringLiteral("tree"),  QStringLiteral("sql"),
                                      QStringLiteral("dump"),  QStringLiteral("check")};

struct OptionRule {
  QString Name;
  bool Valued;
  QStringList Commands;  // the commands that take it
};

const std::vector<OptionRule>& OptionRules() {
  static const std::vector<OptionRule> rules = {
      {QStringLiteral("--session"), true, kSessionCommands},
      {QStringLiteral("--library"), true, kSessionCommands},
      {QStringLiteral("--seed"), true, {QStringLiteral("add-documents")}},
      {QStringLiteral("--libraries"), true, {QStringLiteral("init")}},
      {QStringLiteral("--engine"), true, {QStringLiteral("init")}},
      {QStringLiteral("--user"), true, {QStringLiteral("init")}},
      {QStringLiteral("--replace"), false, {QStringLiteral("init")}},
      {QStringLiteral("--recreate-queue"), false, {QStringLiteral("setup")}},
  };
  return rules;
}

// The one word a command takes, with what it is; a command with no Word takes none.
struct WordRule {
  const char* Command;
  const char* Word;
  const char* What;
};

const WordRule kWordRules[] = {
    {"init", "DIR", "the folder to make the session in"},
    {"add-documents", "N", "the number of documents to add"},
    {"sql", "STATEMENT", "the statement to run (in quotes when it has several words)"},
    {"dump", "TABLE", "the table to print"},
};

const WordRule* WordRuleOf(const QString& command) {
  for (const WordRule& rule : kWordRules)
    if (command == QLatin1String(rule.Command)) return &rule;
  return nullptr;
}

// "-x" and "--x" are options; "-5" and "- 1" are words.
bool LooksLikeOption(const QString& arg) {
  return arg.size() > 1 && arg[0] == u'-' && (arg[1] == u'-' || arg[1].isLetter());
}

// Says why the command line cannot be taken, with the command's usage; false.
bool Refused(QTextStream& err, const QString& command, const QString& reason) {
  Refuse(err, command, reason);
  return false;
}

QString Quoted(const QStringList& words) {
  QStringList quoted;
  for (const QString& word : words) quoted << u'"' + word + u'"';
  return quoted.join(u' ');
}

// Takes the option at args[i] (and its value) into `line`; false once `err` has been told why not.
bool TakeOption(const QStringList& args, int& i, CommandLine& line, QTextStream& err) {
  const QString& option = args[i];
  const auto& rules = OptionRules();
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return r.Name == option; });
  if (rule == rules.end()) return Refused(err, line.Command, QStringLiteral("unknown option ") + option);
  if (!rule->Commands.contains(line.Command))
    return Refused(err, line.Command,
                   QStringLiteral("%1 is no option of %2 (%3 takes it)")
                       .arg(option, line.Command, rule->Commands.join(QStringLiteral(", "))));
  if (line.Options.contains(option))
    return Refused(err, line.Command, QStringLiteral("%1 is given twice").arg(option));
  QString value;
  if (rule->Valued) {
    const std::optional<QString> taken = TakeOptionValue(args, i, err);
    if (!taken) {
      err << CommandUsage(line.Command);
      return false;
    }
    value = *taken;
  }
  line.Options.insert(option, value);
  return true;
}

// Whether the command got the words it takes: one for a command with a word, none for the others.
bool HasItsWords(const CommandLine& line, QTextStream& err) {
  const WordRule* rule = WordRuleOf(line.Command);
  if (!rule) {
    if (line.Words.isEmpty()) return true;
    return Refused(
        err, line.Command,
        QStringLiteral("%1 takes no word but its options, not %2").arg(line.Command, Quoted(line.Words)));
  }
  const QString word = QLatin1String(rule->Word);
  const QString needs = QStringLiteral("%1 needs %2, %3").arg(line.Command, word, QLatin1String(rule->What));
  if (line.Words.isEmpty()) return Refused(err, line.Command, needs);
  if (line.Words.size() > 1)
    return Refused(err, line.Command,
                   QStringLiteral("%1 takes one %2, not %3: %4")
                       .arg(line.Command, word, QString::number(line.Words.size()), Quoted(line.Words)));
  if (line.Words.front().isEmpty())
    return Refused(err, line.Command, needs + QStringLiteral(", not an empty text"));
  return true;
}

}  // namespace

bool AsksForHelp(const QStringList& args) {
  return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

std::optional<CommandLine> ReadCommandLine(const QString& command, const QStringList& args,
                                           QTextStream& err) {
  CommandLine line;
  line.Command = command;
  for (int i = 0; i < args.size(); ++i) {
    if (!LooksLikeOption(args[i])) {
      line.Words << args[i];
    } else if (!TakeOption(args, i, line, err)) {
      return std::nullopt;
    }
  }
  if (!HasItsWords(line, err)) return std::nullopt;
  return line;
}

}  // namespace amb::dmsim::tool
