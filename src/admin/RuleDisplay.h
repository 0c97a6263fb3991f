#pragma once
// The rule display's work apart from its widgets: the libraries to choose from, the listing of one
// library's rules (the removed ones left out) into a copy of the window's own, and the setting lines
// of a listed rule. The window writes nothing; connecting a library to read its rules is undone as
// soon as the list is built.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/rules/RuleRecord.h"

namespace amb {

struct SharedState;

struct ListedRule {
  int Number = 0;  // the rule's number in the library's rules, from 1
  RuleRecord Rule;
  // "<rule name> (#<n>)"
  QString NodeText() const;
};

// "<label>: <value>" for fields 3 to 30 of the rule, in field order.
QStringList RuleSettingLines(const RuleRecord& rule);

class RuleDisplay {
 public:
  explicit RuleDisplay(SharedState& state);

  // The names of the session's libraries, sorted.
  QStringList Libraries() const;
  // Lists `library`'s rules. False when nothing changed (no library connected, or the library could
  // not be connected): the window keeps what it showed. `status` shows the window's passing text;
  // the window puts its own text back afterwards.
  bool ListLibrary(const QString& library, const std::function<void(const QString&)>& status = {});

  const std::vector<ListedRule>& Rules() const { return rules_; }
  // The setting lines of listed rule `number`; none for a rule that is not listed.
  QStringList SettingLines(int number) const;

 private:
  void TakeRules();

  SharedState& state_;
  std::vector<ListedRule> rules_;
};

}  // namespace amb
