/*
 * Fills a rule's criteria text with one document's values. Each %qualifier% is taken out in turn,
 * resolved, and spliced back until no "%" is left. A TODAY qualifier becomes a date. Any other
 * qualifier is a dotted column path, walked from the document's PROFILE row through foreign
 * tables. Each step's stored value is cached in QualifierCache, and the path's first column is
 * recorded as a retroactive qualifier. A qualifier that repeats the one just before it reuses that
 * value.
 */
#include "engine/pipeline/ValueSubstitution.h"

#include <cmath>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "engine/pipeline/PercentToken.h"
#include "engine/pipeline/ProfileLookups.h"

namespace amb {

namespace {

const QString kError = QStringLiteral("*ERROR*");
// A value that brings qualifiers of its own can feed the scan for ever; no rule text comes near this.
constexpr int kMaxQualifiers = 10000;

void AddRetroactiveQualifier(SharedState& state, int rule, const QString& kind, const QString& column,
                             const QString& value) {
  // Rows matching on rule, column and value are not added twice; the kind is not compared.
  for (const auto& row : state.Pipeline.RetroactiveQualifiers)
    if (row.RuleNumber == rule && row.Column == column && row.Value == value) return;
  state.Pipeline.RetroactiveQualifiers.push_back({rule, kind, column, value});
}

// A batch of the whole queue meets ever more documents, matters and users: the values start over
// once there are this many, the few that the next documents ask for again read once more.
constexpr int kMostQualifierValues = 1024;

void KeepQualifierValue(SharedState& state, const LookupKey& key, const QString& value) {
  LookupCache& cache = state.Caches.QualifierCache;
  // The cache is emptied whole, not trimmed: the value that finds 1024 kept starts a fresh cache
  // holding only itself.
  if (cache.Count() >= kMostQualifierValues) cache.Clear();
  cache.Add(key, value);
}

QString TodayMinus(const SharedState& state, const QString& afterToday) {
  // The sign is dropped and the fraction cut toward zero, so "TODAY-7", "TODAY7" and "TODAY7.9"
  // all give the date seven days before today.
  const double days = std::fabs(Val(Trim(afterToday)));
  return state.Now().date().addDays(-static_cast<qint64>(days)).toString(QStringLiteral("yyyy-MM-dd"));
}

// Follows a qualifier's column path from the document's profile row.
QString ResolveColumnPath(SharedState& state, const QString& qualifier, int Docnumber, int RuleIndex) {
  const QString library = ConnectedLibraryName(state);
  QString table = QStringLiteral("PROFILE");
  QString keyColumn = QStringLiteral("DOCNUMBER");
  QString keyValue = QString::number(Docnumber);
  QString remaining = qualifier;
  QString value;
  bool first = true;
  while (!remaining.isEmpty()) {
    const QString owner = state.Library.OwnerName + u'.';
    // The owner prefix is stripped at each step, so "<owner>.MATTER.X" walks MATTER and then X.
    if (remaining.startsWith(owner)) remaining = remaining.mid(owner.size());
    const int dot = remaining.indexOf(u'.');
    const QString column = Trim(dot < 0 ? remaining : remaining.left(dot));
    remaining = dot < 0 ? QString() : Trim(remaining.mid(dot + 1));

    // The library is part of the key, so the same column and row in another library is read
    // afresh.
    const LookupKey key{library, column, table, keyColumn, keyValue};
    // Kept as the column stores it: the like documents of the value store it alike.
    QString stored = state.Caches.QualifierCache.Find(key);
    // An empty cached value counts as absent and is read again. A failed read yields *ERROR*,
    // which is not cached but still becomes the value.
    if (stored.isEmpty()) {
      const LinkValue link = ReadLinkValue(state, column, table, keyColumn, keyValue);
      stored = link.Failed ? kError : link.Stored;
      if (stored != kError) KeepQualifierValue(state, key, stored);
    }
    value = Trim(stored);
    // Only the path's first column is recorded, with its value as stored, before trimming.
    if (first) AddRetroactiveQualifier(state, RuleIndex, QStringLiteral("R"), column, stored);
    first = false;
    if (value.isEmpty()) break;
    LogWithDash(state, column + QStringLiteral(" is '") + value + u'\'');

    const ColumnFacts facts = FindForeignColumn(state, table, column);
    // A column known to have no foreign table ends the walk with its value. An unknown column
    // keeps the current table for the next step.
    if (facts.Learned && facts.Facts.ForeignTable.isEmpty()) break;
    if (!facts.Facts.ForeignTable.isEmpty()) table = facts.Facts.ForeignTable;
    // A multi-value column answers with its list when the list is not empty; otherwise the walk
    // goes on.
    if (Trim(facts.Facts.MultiValue).toUpper() == QLatin1String("Y")) {
      LogWithDash(state, column + QStringLiteral(" is a multi-value column"));
      const QString list = MultiValueList(state, column, Docnumber);
      if (!list.isEmpty()) return list;
    }
    // Later steps read the foreign table by SYSTEM_ID. Example: "MATTER.X" reads PROFILE.MATTER
    // for the document, then X from MATTER's foreign table where SYSTEM_ID is that value.
    keyColumn = QStringLiteral("SYSTEM_ID");
    keyValue = value;
  }
  return value;
}

}  // namespace

// Checked in list order, so ">=" is reported before "=", and " NOT IN " before " IN ".
QString SyntaxInValue(const QString& value) {
  static const char* const kSyntax[] = {" AND ", " OR ", ">=",       "<=",   "!=",         "<>",    "=",
                                        "<",     ">",    " NOT IN ", " IN ", " NOT LIKE ", " LIKE "};
  for (const char* syntax : kSyntax)
    if (value.contains(QLatin1String(syntax))) return QLatin1String(syntax);
  return {};
}

QString GetSQLValues(SharedState& state, const QString& InText, int Docnumber, int RuleIndex) {
  if (InText.isEmpty()) {
    LogWithDash(state, QStringLiteral("Error: No information supplied for parsing SQL values"));
    return {};
  }
  LogNoteWithDash(state, [&] { return QStringLiteral("Parsing SQL Values from string: \r\n") + InText; });
  QString working = InText;
  QString previousQualifier;
  QString previousValue;  // the previous qualifier's own value
  for (int scanned = 0; working.contains(u'%'); ++scanned) {
    if (scanned == kMaxQualifiers) {
      LogWithDash(
          state, QStringLiteral("Warning: Document #%1 values keep bringing new qualifiers - the rest of the "
                                "criteria stays unresolved")
                     .arg(Docnumber));
      break;
    }
    const int p = working.indexOf(u'%');
    // A "%" as the last character has no token after it, which ends the scan.
    if (p + 1 >= working.size()) {
      LogWithDash(state, QStringLiteral("Warning: Unable to determine the string to parse (1)"));
      break;
    }
    const PercentToken taken = TakePercentToken(working, p);
    if (taken.ClosingAdded) LogWithDash(state, QStringLiteral("Adding ending percent (%) to string"));
    const QString qualifier = taken.Token;
    if (qualifier.isEmpty()) {
      LogWithDash(state, QStringLiteral("Warning: Unable to determine the string to parse (2)"));
      break;
    }

    QString value;
    // Only a qualifier that follows itself directly reuses a value; an earlier one is resolved
    // again, through the cache.
    if (qualifier == previousQualifier) {
      value = previousValue;
    } else if (qualifier.toUpper().startsWith(QLatin1String("TODAY"))) {
      value = TodayMinus(state, qualifier.mid(5));
      LogWithDash(state,
                  QStringLiteral("Date value ") + value + QStringLiteral(" set for parameter ") + qualifier);
    } else {
      value = ResolveColumnPath(state, qualifier, Docnumber, RuleIndex);
    }
    previousQualifier = qualifier;
    previousValue = value;

    QString tail = taken.After;
    if (value.isEmpty()) {
      // An empty value becomes '' so that the criteria still hold a literal where the token stood.
      value = QStringLiteral("''");
    } else {
      ApplyLengthModifier(value, tail);
      const QString syntax = SyntaxInValue(value);
      // The value goes in unchanged either way; the warning only notes the syntax, and *ERROR* is
      // not warned about.
      if (!syntax.isEmpty() && value != kError)
        LogWithDash(state,
                    QStringLiteral("Warning: The value '%1' of %2 in document #%3 holds '%4' and changes how "
                                   "the rule's criteria are read")
                        .arg(value, qualifier, QString::number(Docnumber), Trim(syntax)));
    }
    // The value is placed where the token stood, so a "%" inside a value is scanned on the next
    // pass.
    working = working.left(p) + value + tail;
  }
  WriteLog(state, DashLine());
  return working;
}

}  // namespace amb
