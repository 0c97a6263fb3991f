#include "common/sql/SqlRewrites.h"

#include "common/TextSemantics.h"

namespace amb {

namespace {

// The position after the literal or quoted name that opens at `from` (quotes doubled inside it
// stand for themselves); the end of the text when it is never closed.
int SkipQuoted(const QString& text, int from) {
  const QChar quote = text[from];
  int i = from + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return static_cast<int>(text.size());
}

// Every occurrence of `search` (letters compared exactly) outside literals and quoted names.
QString ReplaceOutsideLiterals(const QString& text, const QString& search, const QString& replacement) {
  QString out;
  out.reserve(text.size());
  int i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == u'\'' || c == u'"') {
      const int end = SkipQuoted(text, i);
      out += text.mid(i, end - i);
      i = end;
    } else if (QStringView(text).mid(i).startsWith(search)) {
      out += replacement;
      i += static_cast<int>(search.size());
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Every occurrence, wherever it stands: these searches are literal forms themselves.
QString ReplaceEverywhere(QString text, const QString& search, const QString& replacement) {
  int at = text.indexOf(search);
  while (at >= 0) {
    text.replace(at, search.size(), replacement);
    at = text.indexOf(search);
  }
  return text;
}

bool TryCastAllowed(const QString& databaseVersion, const QString& compatibilityLevel) {
  return Val(databaseVersion) >= 11 && Val(compatibilityLevel) >= 110;
}

}  // namespace

QString RewriteForEngine(const QString& text, int engine, const QString& databaseVersion,
                         const QString& compatibilityLevel) {
  QString t = text;
  if (IsOracleEngine(engine)) {
    t = ReplaceOutsideLiterals(t, QStringLiteral(" <> "), QStringLiteral(" != "));
    t = ReplaceEverywhere(t, QStringLiteral(" '''' "), QStringLiteral(" '' "));
    t = ReplaceEverywhere(t, QStringLiteral(" != '' "), QStringLiteral(" != ' ' "));
    t = ReplaceOutsideLiterals(t, QStringLiteral("GETUTCDATE()"), QStringLiteral("SYSDATE"));
    t = ReplaceEverywhere(t, QStringLiteral("TO_DATE('',"), QStringLiteral("TO_DATE(NULL,"));
    return t;
  }
  t = ReplaceEverywhere(t, QStringLiteral("CAST('' AS "), QStringLiteral("CAST(NULL AS "));
  if (!TryCastAllowed(databaseVersion, compatibilityLevel))
    t = ReplaceOutsideLiterals(t, QStringLiteral("TRY_CAST"), QStringLiteral("CAST"));
  t = ReplaceOutsideLiterals(t, QStringLiteral("SYSDATE"), QStringLiteral("GETUTCDATE()"));
  return t;
}

namespace {

const QString kOwnerPlaceholder = QStringLiteral("[OWNER]");

// The owner, or "dbo" for a workgroup table, in place of the placeholder that starts at `at`.
QString OwnerFor(const QString& text, int at, const QString& owner) {
  const bool workgroupTable = text.mid(at + kOwnerPlaceholder.size(), 4) == QLatin1String(".WG_");
  return workgroupTable ? QStringLiteral("dbo") : owner;
}

// The position after the comment that opens at `from` ("/* ... */" or "-- ..." to the line's end);
// `from` itself when none opens there. An apostrophe in a comment opens no literal.
int SkipComment(const QString& text, int from) {
  const QStringView rest = QStringView(text).mid(from);
  if (rest.startsWith(u"/*")) {
    const int end = text.indexOf(QLatin1String("*/"), from + 2);
    return end < 0 ? static_cast<int>(text.size()) : end + 2;
  }
  if (rest.startsWith(u"--")) {
    const int end = text.indexOf(u'\n', from);
    return end < 0 ? static_cast<int>(text.size()) : end;
  }
  return from;
}

}  // namespace

QString FillOwnerPlaceholders(const QString& text, const QString& owner) {
  static const QString kTextPlaceholder = QStringLiteral("{OWNER}");
  QString out;
  out.reserve(text.size());
  int i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    const int commentEnd = SkipComment(text, i);
    if (c == u'\'' || c == u'"') {
      // A value that happens to hold the placeholder is stored as written.
      const int end = SkipQuoted(text, i);
      out += text.mid(i, end - i);
      i = end;
    } else if (commentEnd > i) {
      QString comment = text.mid(i, commentEnd - i);
      for (int at = comment.indexOf(kOwnerPlaceholder, 0, Qt::CaseInsensitive); at >= 0;
           at = comment.indexOf(kOwnerPlaceholder, at, Qt::CaseInsensitive)) {
        const QString replacement = OwnerFor(comment, at, owner);
        comment.replace(at, kOwnerPlaceholder.size(), replacement);
        at += static_cast<int>(replacement.size());
      }
      out += comment;
      i = commentEnd;
    } else if (QStringView(text).mid(i).startsWith(kOwnerPlaceholder, Qt::CaseInsensitive)) {
      out += OwnerFor(text, i, owner);
      i += static_cast<int>(kOwnerPlaceholder.size());
    } else {
      out += c;
      ++i;
    }
  }
  // Texts that must keep the placeholder (a trigger's own SQL) write it with braces.
  return out.replace(kTextPlaceholder, kOwnerPlaceholder, Qt::CaseInsensitive);
}

QString AddParallelismHint(const QString& text, int engine) {
  static const QString kHint = QStringLiteral(" OPTION (MAXDOP 1)");
  // While the engine is unknown (0) the statement may reach Oracle, which refuses the hint.
  if (IsOracleEngine(engine) || engine == 0) return text;
  const QString upper = text.toUpper();
  if (upper.left(7) != QLatin1String("SELECT ") || upper.left(12) == QLatin1String("SELECT INTO "))
    return text;
  if (upper.contains(kHint)) return text;
  return text + kHint;
}

QString RepairClosingQuote(const QString& text) {
  if (text.endsWith(QLatin1String("= '")) || text.endsWith(QLatin1String("='"))) return text + u'\'';
  return text;
}

QString CleanSqlErrorText(const QString& text) {
  QString t = Trim(text);
  while (t.contains(u']')) {
    const int bracket = t.indexOf(u']');
    const int apostrophe = t.indexOf(u'\'');
    if (apostrophe >= 0 && apostrophe < bracket) break;
    t = Trim(t.mid(bracket + 1));
  }
  return t;
}

}  // namespace amb
