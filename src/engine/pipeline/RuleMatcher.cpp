/*
 * Decides which rules apply to one document in a given library. GetRules connects that library and
 * TryRules walks the rules from the highest number down. It skips default rules once a rule has
 * matched, AUTOBUILDER rules, unticked rules and rules for other libraries. RuleMatches fills a
 * rule's criteria with the document's values and evaluates its sections left to right. Matched
 * rule numbers collect in state.Pipeline.MatchedRules, which GetRules clears first and whose size
 * it returns. The library that was connected before is reconnected at the end, also after an
 * exception.
 */
#include "engine/pipeline/RuleMatcher.h"

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "engine/pipeline/CriteriaSections.h"
#include "engine/pipeline/ProfileLookups.h"
#include "engine/pipeline/ValueSubstitution.h"
#include "platform/dm/DmSession.h"

namespace amb {

namespace {

// The rule's check mark in the rules tree, read once per batch.
bool RuleTicked(SharedState& state, const QString& library, const QString& rule) {
  // The cache key is library plus rule name. A missing setting, or no settings store at all, reads
  // as "-1", which counts as ticked.
  const std::pair<QString, QString> key{library, rule};
  auto it = state.Caches.RuleCheckMarks.constFind(key);
  if (it == state.Caches.RuleCheckMarks.constEnd()) {
    const QString mark = state.Settings
                             ? state.Settings->GetSetting(kProductName, library, rule, QStringLiteral("-1"))
                             : QStringLiteral("-1");
    it = state.Caches.RuleCheckMarks.insert(key, mark);
  }
  return Val(*it) == -1;
}

// The description comes from the session library of that name if there is one, then from the
// connected library object, else it is empty.
QString LibraryDescription(SharedState& state, const QString& Document_Library) {
  if (const dm::DmLibraryPtr library = FindSessionLibrary(state, Document_Library))
    return library->Description();
  return state.Session.LibraryObject ? state.Session.LibraryObject->Description() : QString();
}

// Every "%LIBRARY_DESC%", in any case, replaced; the inserted text is not searched again.
QString ReplaceLibraryDescription(const QString& text, const QString& description) {
  // Example: "a %library_desc% b" with description "Main" gives "a Main b". The search goes on in
  // the original text after the token, so a description that itself contains the token is not
  // expanded again.
  static const QString kToken = QStringLiteral("%LIBRARY_DESC%");
  QString result;
  int from = 0;
  for (int at = text.indexOf(kToken, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(kToken, from, Qt::CaseInsensitive)) {
    result += text.mid(from, at - from) + description;
    from = at + kToken.size();
  }
  return result + text.mid(from);
}

QString Test(const QString& value, const CriteriaOperator& op, const QString& literal) {
  return u'\'' + value + QStringLiteral("' ") + op.LoggedAs + QStringLiteral(" '") + literal + u'\'';
}

bool EvaluateSections(SharedState& state, const std::vector<CriteriaSection>& sections) {
  bool running = false;
  const int n = static_cast<int>(sections.size());
  // k counts from 1 only so that the log can number the sections.
  for (int k = 1; k <= n; ++k) {
    const CriteriaSection& section = sections[static_cast<size_t>(k - 1)];
    const QString upper = section.Text.toUpper();
    // A section marked *ERROR* at either end is skipped, and running keeps the value it had.
    if (upper.startsWith(QLatin1String("*ERROR*")) || upper.endsWith(QLatin1String("*ERROR*"))) {
      LogNoteWithDash(state, [&]() -> QString {
        return QStringLiteral("Section #%1 (%2) not parsed due to error in its syntax")
            .arg(QString::number(k), section.Text);
      });
      continue;
    }
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Parsing section #%1 of %2 (%3)")
          .arg(QString::number(k), QString::number(n), section.Text);
    });
    QString text = section.Text;
    // A blank is put before a section that opens with one of these words, so that an operator
    // searched with a leading blank is also found at the very start.
    for (const char* head : {"NOT IN ", "IN ", "NOT LIKE ", "LIKE "})
      if (upper.startsWith(QLatin1String(head))) {
        text.prepend(u' ');
        break;
      }
    const CriteriaOperator* found = nullptr;
    // The first operator in CriteriaOperators() order whose searched text occurs anywhere in the
    // section wins, so that list's order decides between operators that overlap.
    for (const CriteriaOperator& op : CriteriaOperators())
      if (text.contains(op.SearchedAs)) {
        found = &op;
        break;
      }
    // A section with no known operator is skipped, and running keeps the value it had.
    if (!found) continue;
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Rule syntax will be on qualifier '") + Trim(found->SearchedAs) + u'\'';
    });
    const int at = text.indexOf(found->SearchedAs);
    // The value is what stands before the first occurrence of the operator, and the literal is
    // what follows it. Both sides are trimmed and upper-cased.
    const QString value = Trim(text.left(at)).toUpper();
    const QString literal = Trim(text.mid(at + found->SearchedAs.size())).toUpper();
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Checking for ") + Test(value, *found, literal) +
             QStringLiteral(" (%1)").arg(found->Number);
    });
    // Each section's own connector decides what happens next. A true OR section returns true at
    // once, and a false section without OR returns false at once. Otherwise the loop goes on.
    // Example: A (OR) false, then B (AND) true, ends the loop with running true.
    running = OperatorHolds(found->Number, value, literal);
    if (running) {
      WriteLog(state, QStringLiteral("Match Found on ") + Test(value, *found, literal));
      if (section.Connector == QLatin1String("OR")) return true;
      WriteLog(state, DashLine());
    } else if (section.Connector != QLatin1String("OR")) {
      WriteLog(state, QStringLiteral("Match NOT Found on ") + Test(value, *found, literal));
      return false;
    }
  }
  // The last evaluated section's result is returned, and it is false when every section was
  // skipped.
  return running;
}

bool RuleMatches(SharedState& state, int i, int Docnumber, const QString& Document_Library) {
  const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(i)];
  const QString criteria = Trim(rule[RuleCriteria]);
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Checking Rule #%1 ").arg(i) + InQuotes(rule[RuleName]) +
           QStringLiteral(":\r\nSyntax: ") + criteria;
  });
  const QString described = ReplaceLibraryDescription(criteria, LibraryDescription(state, Document_Library));
  // The whole criteria text is upper-cased after the description goes in and before the document's
  // values are substituted.
  const QString filled = GetSQLValues(state, described.toUpper(), Docnumber, i);
  WriteLog(state, DashLine());
  const QString cleaned = CleanCriteria(filled);
  LogNoteWithDash(state, [&]() -> QString { return QStringLiteral("Rule #%1: ").arg(i) + cleaned; });
  const std::vector<CriteriaSection> sections = SplitSections(cleaned);
  // A rule whose criteria split into no sections counts as not matched, with a warning naming the
  // library.
  if (sections.empty()) {
    LogWithDash(state, QStringLiteral("Warning: Unable to parse rule #%1 in library ").arg(i) +
                           ConnectedLibraryName(state));
    return false;
  }
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Parsing %1 section(s) within rule #%2")
        .arg(QString::number(sections.size()), QString::number(i));
  });
  const bool matched = EvaluateSections(state, sections);
  WriteLog(state, DashLine());
  return matched;
}

// Records a matched rule; false when its move ends the search.
bool UseRule(SharedState& state, int i, int Docnumber) {
  const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(i)];
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Rule #%1 [%2] will be used.\r\nRule: %3\r\nTemplate: %4")
        .arg(QString::number(i), rule[RuleName], rule[RuleCriteria], rule[RuleTemplate]);
  });
  state.Pipeline.MatchedRules.push_back(i);
  // A rule that does not move the document always lets the search go on.
  if (ValAsInt(rule[RuleMoveInto]) != 1) return true;
  // When ContinueOnMove is 0, the first matched move rule stops the search, and the rules with
  // lower numbers are not tried.
  if (state.Rules.ContinueOnMove == 0) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral(
                 "Document #%1 will be moved into the folder for this rule - no more rules will "
                 "be tested.")
          .arg(Docnumber);
    });
    return false;
  }
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral(
               "Document #%1 will be moved into the folder for this rule - I will continue to "
               "process more rules.")
        .arg(Docnumber);
  });
  return true;
}

void TryRules(SharedState& state, int Docnumber, const QString& Document_Library) {
  const QString library = ConnectedLibraryName(state);
  // RulesArray is read at indices RuleCount down to 1.
  for (int i = state.Rules.RuleCount; i >= 1; --i) {
    const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(i)];
    const QString name = rule[RuleName];
    // Because the walk goes downward, a default rule is used only when no rule with a higher
    // number has matched.
    if (name.toUpper().contains(kDefaultRuleMarker) && !state.Pipeline.MatchedRules.empty()) {
      LogWithDash(state, QStringLiteral("Default Rule Will NOT be used"));
    } else if (rule[RulePurpose].toUpper().contains(kAutobuilderPurposeMarker)) {
      WriteLog(state, QStringLiteral("Not processing AUTOBUILDER rule ") + InQuotes(name));
    } else if (!RuleTicked(state, library, name)) {
      WriteLog(state, QStringLiteral("Not processing rule ") + InQuotes(name));
    } else if (rule[RuleLibrary] != library) {
      WriteLog(state, QStringLiteral("Not processing rule ") + InQuotes(name) +
                          QStringLiteral(" for library ") + rule[RuleLibrary]);
    } else if (RuleMatches(state, i, Docnumber, Document_Library) && !UseRule(state, i, Docnumber)) {
      return;
    }
    WriteLog(state, DashLine());
  }
}

}  // namespace

int GetRules(SharedState& state, int Docnumber, const QString& Document_Library) {
  state.Pipeline.MatchedRules.clear();
  // Without a library object, the result is 0 with an empty matched list, and no library is
  // connected or restored.
  if (!LibraryObjectSet(state)) return 0;
  const QString remembered = ConnectedLibraryName(state);
  int result = 0;
  // On an exception the rules matched so far stay in MatchedRules, and the result is -1.
  try {
    if (!ConnectLibrary(state, Document_Library)) {
      WriteLog(state, QStringLiteral("Error: Unable to connect to library ") + Document_Library);
    } else if (state.Rules.RuleCount == 0) {
      WriteLog(state, QStringLiteral("Error: No rules to compare for document #%1").arg(Docnumber));
    } else {
      ShowStatus(state, QStringLiteral("Checking %1 rule(s) for document #%2")
                            .arg(QString::number(state.Rules.RuleCount), QString::number(Docnumber)));
      WriteLog(state, DashLine());
      TryRules(state, Docnumber, Document_Library);
      result = static_cast<int>(state.Pipeline.MatchedRules.size());
    }
  } catch (const std::exception& e) {
    // The rules matched so far stay; the caller takes -1 as an error of the document.
    Skippable([&] { LogError(state, 0, QStringLiteral("GetRules"), QString::fromLocal8Bit(e.what())); });
    result = -1;
  } catch (...) {
    Skippable([&] { LogError(state, 0, QStringLiteral("GetRules"), QString()); });
    result = -1;
  }
  Skippable([&] { WriteLog(state, DashLine()); });
  // The library that was connected on entry is connected again on every path after the connect
  // attempt, so callers keep their connection.
  Skippable([&] { ConnectLibrary(state, remembered); });
  return result;
}

}  // namespace amb
