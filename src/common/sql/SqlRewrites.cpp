#include "common/sql/SqlRewrites.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/TextSemantics.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// A literal, quoted name or comment that opens at a position of the text: where it ends, and
// whether the text closes it.
struct Span {
  int end;
  bool closed;
};

// The literal or quoted name that opens at `from`; quotes doubled inside it stand for themselves.
Span QuotedSpan(QStringView text, int from) {
  const QChar quote = text[from];
  int i = from + 1;
  while (true) {
    i = static_cast<int>(text.indexOf(quote, i));
    if (i < 0) return {static_cast<int>(text.size()), false};
    if (i + 1 < text.size() && text[i + 1] == quote) {
      i += 2;
      continue;
    }
    return {i + 1, true};
  }
}

// The comment that opens at `from`: "/* ... */", or "-- ..." up to its line break. An apostrophe in
// a comment opens no literal.
Span CommentSpan(QStringView text, int from) {
  if (text[from] == u'/') {
    const int end = static_cast<int>(text.indexOf(u"*/", from + 2));
    return end < 0 ? Span{static_cast<int>(text.size()), false} : Span{end + 2, true};
  }
  const int end = static_cast<int>(text.indexOf(u'\n', from));
  return end < 0 ? Span{static_cast<int>(text.size()), false} : Span{end, true};
}

bool OpensComment(QStringView text, int at) {
  if (at + 1 >= text.size()) return false;
  const QChar c = text[at];
  const QChar next = text[at + 1];
  return (c == u'/' && next == u'*') || (c == u'-' && next == u'-');
}

// The first position in [from, to) where a literal, a quoted name or a comment opens; -1 when none
// does. Only an apostrophe, a double quote, "/" and "-" can open one.
int NextOpening(QStringView text, int from, int to) {
  for (int i = from; i < to; ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\'' || c == u'"') return i;
    if ((c == u'/' || c == u'-') && OpensComment(text, i)) return i;
  }
  return -1;
}

Span SpanAt(QStringView text, int at) {
  return text[at] == u'\'' || text[at] == u'"' ? QuotedSpan(text, at) : CommentSpan(text, at);
}

// How the text ends: in code, or inside the literal or comment that opens at `opening`.
struct Ending {
  int opening = -1;  // -1: the text ends in code
  QChar opener;
};

Ending EndingOf(QStringView text) {
  int at = 0;
  while (true) {
    const int opening = NextOpening(text, at, static_cast<int>(text.size()));
    if (opening < 0) return {};
    const Span span = SpanAt(text, opening);
    if (!span.closed) return {opening, text[opening]};
    at = span.end;
  }
}

// The first occurrence of `search` at or after `from`. A search compared without regard to letter
// case begins with a character that has no case ("[", "{", " "), which is looked for as it is.
int IndexOf(QStringView text, QStringView search, Qt::CaseSensitivity cs, int from) {
  if (cs == Qt::CaseSensitive) return static_cast<int>(text.indexOf(search, from));
  while (true) {
    const int at = static_cast<int>(text.indexOf(search.front(), from));
    if (at < 0) return -1;
    if (text.mid(at).startsWith(search, Qt::CaseInsensitive)) return at;
    from = at + 1;
  }
}

// The first occurrence of `search` at or after `from` that stands in code; -1 when none does.
int FindInCode(QStringView text, QStringView search, Qt::CaseSensitivity cs, int from) {
  int hit = IndexOf(text, search, cs, from);
  while (hit >= 0) {
    const int opening = NextOpening(text, from, hit);
    if (opening < 0) return hit;
    from = SpanAt(text, opening).end;
    // No occurrence starts before `hit`, so it stays the candidate while the span ends before it.
    if (from > hit) hit = IndexOf(text, search, cs, from);
  }
  return -1;
}

// Every occurrence of `search` in code replaced by what `replacementAt(position)` gives, plain runs
// copied whole. A search that begins and ends with a blank may share that blank with the next
// occurrence (" <> <> "), as a scan that starts again after each replacement finds it; its
// replacements begin and end with a blank too.
template <typename Replacement>
QString ReplaceInCode(const QString& text, QStringView search, Qt::CaseSensitivity cs,
                      Replacement&& replacementAt) {
  int hit = FindInCode(text, search, cs, 0);
  if (hit < 0) return text;
  const bool sharedBlank = search.size() > 1 && search.front() == u' ' && search.back() == u' ';
  QString out;
  out.reserve(text.size() + 16);
  int copied = 0;
  while (hit >= 0) {
    const QStringView replacement = replacementAt(hit);
    if (hit < copied) {
      out.append(replacement.mid(copied - hit));  // the shared blank is written already
    } else {
      out.append(QStringView(text).mid(copied, hit - copied));
      out.append(replacement);
    }
    copied = hit + static_cast<int>(search.size());
    hit = FindInCode(text, search, cs, sharedBlank ? copied - 1 : copied);
  }
  out.append(QStringView(text).mid(copied));
  return out;
}

QString ReplaceInCode(const QString& text, QStringView search, QStringView replacement,
                      Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  return ReplaceInCode(text, search, cs, [&](int) { return replacement; });
}

bool TryCastAllowed(const QString& databaseVersion, const QString& compatibilityLevel) {
  // The connected library's figures come again with every statement that holds the cast.
  thread_local struct {
    QString version;
    QString level;
    bool allowed = false;
  } last;
  if (last.version.isNull() || last.version != databaseVersion || last.level != compatibilityLevel)
    last = {databaseVersion, compatibilityLevel,
            Val(databaseVersion) >= 11 && Val(compatibilityLevel) >= 110};
  return last.allowed;
}

}  // namespace

QString RewriteForEngine(const QString& text, int engine, const QString& databaseVersion,
                         const QString& compatibilityLevel) {
  QString t = text;
  if (dm::IsOracleVendor(engine)) {
    t = ReplaceInCode(t, u" <> ", u" != ");
    t = ReplaceInCode(t, u" != '' ", u" != ' ' ");
    t = ReplaceInCode(t, u"GETUTCDATE()", u"SYSDATE");
    t = ReplaceInCode(t, u"TO_DATE('',", u"TO_DATE(NULL,");
    return t;
  }
  t = ReplaceInCode(t, u"CAST('' AS ", u"CAST(NULL AS ");
  if (t.contains(u"TRY_CAST") && !TryCastAllowed(databaseVersion, compatibilityLevel))
    t = ReplaceInCode(t, u"TRY_CAST", u"CAST");
  t = ReplaceInCode(t, u"SYSDATE", u"GETUTCDATE()");
  return t;
}

QString FillOwnerPlaceholders(const QString& text, const QString& owner) {
  static constexpr QStringView kPlaceholder = u"[OWNER]";
  const QString filled = ReplaceInCode(text, kPlaceholder, Qt::CaseInsensitive, [&](int at) {
    const bool workgroupTable = QStringView(text).mid(at + kPlaceholder.size(), 4) == u".WG_";
    return workgroupTable ? QStringView(u"dbo") : QStringView(owner);
  });
  // Texts that must keep the placeholder (a trigger's own SQL) write it with braces.
  return ReplaceInCode(filled, u"{OWNER}", kPlaceholder, Qt::CaseInsensitive);
}

QString AddParallelismHint(const QString& text, int engine) {
  static constexpr QStringView kHint = u" OPTION (MAXDOP 1)";
  // While the engine is unknown (0) the statement may reach Oracle, which refuses the hint.
  if (dm::IsOracleVendor(engine) || engine == dm::kVendorNone) return text;
  if (!text.startsWith(u"SELECT ", Qt::CaseInsensitive) ||
      text.startsWith(u"SELECT INTO ", Qt::CaseInsensitive))
    return text;
  if (FindInCode(text, kHint, Qt::CaseInsensitive, 0) >= 0) return text;
  const Ending ending = EndingOf(text);
  // After a line comment the hint goes on a line of its own; inside an open literal or block
  // comment it would be part of them.
  if (ending.opening >= 0 && ending.opener != u'-') return text;
  QString hinted = text;
  if (ending.opening >= 0) hinted.append(u"\r\n");
  return hinted.append(kHint);
}

namespace {

bool NeedsClosingQuote(const QString& text) {
  const qsizetype size = text.size();
  if (size < 2 || text[size - 1] != u'\'') return false;
  if (text[size - 2] != u'=' && !(text[size - 2] == u' ' && size >= 3 && text[size - 3] == u'='))
    return false;
  // Only an apostrophe that opens a literal is missing its partner.
  return EndingOf(text).opening == size - 1;
}

}  // namespace

QString RepairClosingQuote(const QString& text) {
  return NeedsClosingQuote(text) ? text + u'\'' : text;
}

namespace {

// A text written in the code, its length known without looking for its end: every statement passes
// the places that compare with these.
template <size_t N>
constexpr QStringView Written(const char16_t (&text)[N]) {
  return QStringView(text, static_cast<qsizetype>(N - 1));
}

// `search` stands in `text` at `from`. A search that ignores letter case is written in upper case;
// a character beyond ASCII that differs is left to Qt's comparison, which folds every case.
bool TextAt(QStringView text, qsizetype from, QStringView search,
            Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  if (from < 0 || from + search.size() > text.size()) return false;
  for (qsizetype k = 0; k < search.size(); ++k) {
    char16_t c = text[from + k].unicode();
    if (cs == Qt::CaseInsensitive && c >= u'a' && c <= u'z') c -= u'a' - u'A';
    if (c == search[k].unicode()) continue;
    return c >= 0x80 && cs == Qt::CaseInsensitive && text.mid(from).startsWith(search, cs);
  }
  return true;
}

// `piece` (of plain ASCII characters) stands somewhere in `word`, whatever its letter case.
bool PieceOf(QStringView word, QStringView piece) {
  for (qsizetype from = 0; from + piece.size() <= word.size(); ++from)
    if (TextAt(piece, 0, word.mid(from, piece.size()), Qt::CaseInsensitive)) return true;
  return false;
}

// An owner that is a plain name brings nothing into the statement that opens a literal, a quoted
// name or a comment, nor a text that one of the later changes looks for. Nor can it make up part of
// the hint's words with the text around its placeholder, as an owner that is a piece of "OPTION"
// or "MAXDOP" would (the hint's blanks and brackets are no part of a plain name).
bool PlainName(const QString& owner) {
  const bool plain = std::all_of(owner.begin(), owner.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'$' || u == u'#';
  });
  return plain && !owner.isEmpty() && !PieceOf(Written(u"OPTION"), owner) &&
         !PieceOf(Written(u"MAXDOP 1"), owner);
}

bool PlainOwner(const QString& owner) {
  // The connected library's owner comes again with every statement.
  thread_local struct {
    QString owner;
    bool plain = false;
  } last;
  if (last.owner.isNull() || last.owner != owner) last = {owner, PlainName(owner)};
  return last.plain;
}

// The characters at which the pass stops on each engine: those that can open a literal, a quoted
// name or a comment, and one character of each text the engine's changes look for, the rarest in
// statements; the text is then looked for around it. Every other character is stepped over at once.
// "SYSDATE" stops at its "Y", "TRY_CAST" at its "_", the hint at its "X"; " <> " and " != " at their
// first sign, "GETUTCDATE()" at its ")"; "CAST('' AS " and "TO_DATE(''," at their literal.
template <char... kStops>
struct StopSet {
  // Looked up rather than compared in turn: the pass asks this of every character of a statement.
  static constexpr std::array<bool, 128> kHeld = [] {
    std::array<bool, 128> held{};
    ((held[static_cast<unsigned char>(kStops)] = true), ...);
    return held;
  }();
  static bool Holds(char16_t c) { return c < kHeld.size() && kHeld[c]; }

  // The first position at or after `from` whose character is a stop that `wanted` keeps, or `size`
  // when none is.
  template <typename Wanted>
  static int Next(const char16_t* chars, int from, int size, Wanted&& wanted) {
    while (from < size && !(Holds(chars[from]) && wanted(from))) ++from;
    return from;
  }

  static int Next(const char16_t* chars, int from, int size) {
    return Next(chars, from, size, [](int) { return true; });
  }
};

using ServerStops = StopSet<'\'', '"', '/', '-', '[', '{', 'Y', '_', 'X', 'x'>;
using OracleStops = StopSet<'\'', '"', '/', '-', '[', '{', '<', '!', ')'>;

// The statement's changes made in one pass over its code: every statement the program sends goes
// through here, and the pass that each change would make of its own is most of a statement's cost
// before the library sees it: one pass takes about a fifth of the instructions of the four steps
// in turn (some 2,900 against 11,800 for a statement of the runner's corpus). The changes of the pass are the
// ones RewriteForEngine, FillOwnerPlaceholders and AddParallelismHint make one after another. None of them
// brings in or takes out an opening of a literal or comment (but the empty literals that the CAST, TO_DATE
// and " != '' " forms consume whole), and none makes or unmakes a text another one looks for, but " <> " that
// becomes the " != " of " != '' ", which is looked for as either: so the code the later changes see is the
// code seen here, and each change can be looked for in the text as written.
class OnePass {
 public:
  OnePass(const QString& text, const StatementTarget& target, QString& buffer)
      : text_(text),
        view_(text),
        size_(static_cast<int>(text.size())),
        target_(target),
        oracle_(dm::IsOracleVendor(target.Engine)),
        hintWanted_(!oracle_ && target.Engine != dm::kVendorNone &&
                    TextAt(view_, 0, Written(u"SELECT "), Qt::CaseInsensitive) &&
                    !TextAt(view_, 0, Written(u"SELECT INTO "), Qt::CaseInsensitive)),
        out_(buffer) {}

  // The prepared text: `text` itself when nothing changes, else the buffer.
  const QString& Prepared() {
    const char16_t* chars = view_.utf16();
    int i = 0;
    const auto serverStop = [&](int at) { return ServerStopWanted(chars, at); };
    while ((i = oracle_ ? OracleStops::Next(chars, i, size_)
                        : ServerStops::Next(chars, i, size_, serverStop)) < size_) {
      const char16_t c = chars[i];
      const char16_t next = i + 1 < size_ ? chars[i + 1] : u'\0';
      if (c == u'\'') {
        if (const int after = EmptyLiteralForm(i)) {
          i = after;
          continue;
        }
      }
      if (c == u'\'' || c == u'"' || (c == u'/' && next == u'*') || (c == u'-' && next == u'-')) {
        const Span span = SpanAt(view_, i);
        if (!span.closed) ending_ = {i, view_[i]};
        i = code_ = span.end;
        continue;
      }
      i += oracle_ ? OracleChange(i, c) : ServerChange(i, c);
    }
    return Hinted();
  }

 private:
  static constexpr QStringView kOwner = u"[OWNER]";
  static constexpr QStringView kBracedOwner = u"{OWNER}";
  static constexpr QStringView kHint = u" OPTION (MAXDOP 1)";

  // Whether the pass has anything to do at a stop of a statement for SQL Server. Most stops are
  // letters and signs of ordinary names ("LIBRARY_NAME", "FI.[NEXT]", "A - B"), passed over here by
  // the characters around them; a character beyond ASCII after a stop may fold to a letter looked
  // for, so the pass looks there.
  bool ServerStopWanted(const char16_t* chars, int at) const {
    const char16_t c = chars[at];
    const char16_t next = at + 1 < size_ ? chars[at + 1] : u'\0';
    const char16_t before = at > 0 ? chars[at - 1] : u'\0';
    const auto letter = [&](char16_t upper) { return (next & ~0x20) == upper || next >= 0x80; };
    switch (c) {
      case u'/':
        return next == u'*';
      case u'-':
        return next == u'-';
      case u'[':
      case u'{':
        return letter(u'O');
      case u'Y':
        return before == u'S' && next == u'S';
      case u'_':
        return before == u'Y' && next == u'C';
      case u'X':
      case u'x':
        return hintWanted_ && letter(u'D');
      default:
        return true;
    }
  }

  // A text that begins `back` characters before `at` and stands in code as a whole.
  bool InCodeAt(int at, int back, QStringView search, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return at - back >= code_ && TextAt(view_, at - back, search, cs);
  }

  // The apostrophe at `at` opens the empty literal of a form that consumes it: where the pass goes
  // on, or 0 when it opens none.
  int EmptyLiteralForm(int at) {
    if (!oracle_ && InCodeAt(at, 5, Written(u"CAST(")) && TextAt(view_, at, Written(u"'' AS "))) {
      Replace(at - 5, 11, Written(u"CAST(NULL AS "));
      code_ = at + 2;
      return at + 5;  // its closing blank may open the hint
    }
    if (oracle_ && InCodeAt(at, 8, Written(u"TO_DATE(")) && TextAt(view_, at, Written(u"'',"))) {
      Replace(at - 8, 11, Written(u"TO_DATE(NULL,"));
      code_ = at + 2;
      return at + 3;
    }
    return 0;
  }

  // The change at `at` that the owner's placeholders make, on every engine; how far the pass goes
  // on, or 0 when none is there.
  int OwnerChange(int at, char16_t c) {
    if (c == u'[' && TextAt(view_, at, kOwner, Qt::CaseInsensitive)) {
      const int length = static_cast<int>(kOwner.size());
      Replace(at, length,
              view_.mid(at + length, 4) == Written(u".WG_") ? Written(u"dbo") : QStringView(target_.Owner));
      return length;
    }
    if (c == u'{' && TextAt(view_, at, kBracedOwner, Qt::CaseInsensitive)) {
      Replace(at, static_cast<int>(kBracedOwner.size()), kOwner);
      return static_cast<int>(kBracedOwner.size());
    }
    return 0;
  }

  int ServerChange(int at, char16_t c) {
    if (const int owner = OwnerChange(at, c)) return owner;
    if (c == u'Y' && InCodeAt(at, 1, Written(u"SYSDATE"))) {
      Replace(at - 1, 7, Written(u"GETUTCDATE()"));
      return 6;
    }
    if (c == u'_' && InCodeAt(at, 3, Written(u"TRY_CAST")) && !TryCastAllowed()) {
      Replace(at - 3, 4, {});  // "TRY_" goes; the CAST after it is looked at as any other
      return 1;
    }
    if ((c == u'X' || c == u'x') && hintWanted_ && InCodeAt(at, 11, kHint, Qt::CaseInsensitive))
      hintWanted_ = false;
    return 1;
  }

  // " <> " becomes " != "; both then give " != ' ' " before an empty literal and a blank. Each
  // closing blank may open the next one.
  int OracleChange(int at, char16_t c) {
    if (const int owner = OwnerChange(at, c)) return owner;
    if ((c == u'<' || c == u'!') && InCodeAt(at, 1, c == u'<' ? Written(u" <> ") : Written(u" != "))) {
      if (TextAt(view_, at + 3, Written(u"'' "))) {
        Replace(at, 5, Written(u"!= ' '"));
        code_ = at + 5;
        return 5;
      }
      if (c == u'<') Replace(at, 2, Written(u"!="));
      return 2;
    }
    if (c == u')' && InCodeAt(at, 11, Written(u"GETUTCDATE()"))) Replace(at - 11, 12, Written(u"SYSDATE"));
    return 1;
  }

  bool TryCastAllowed() {
    if (!tryCastAllowed_)
      tryCastAllowed_ = amb::TryCastAllowed(target_.DatabaseVersion, target_.CompatibilityLevel);
    return *tryCastAllowed_;
  }

  // The buffer is written over where it is not shared: a kept buffer is long enough for most
  // statements, which are then written without taking memory.
  void Start() {
    if (started_) return;
    started_ = true;
    if (!out_.isDetached()) out_ = QString();
    out_.truncate(0);
    out_.reserve(size_ + 32);
  }

  void Replace(int at, int length, QStringView replacement) {
    Start();
    out_.append(view_.mid(copied_, at - copied_));
    out_.append(replacement);
    copied_ = at + length;
  }

  const QString& Hinted() {
    const bool hinted = hintWanted_ && (ending_.opening < 0 || ending_.opener == u'-');
    if (!started_ && !hinted) return text_;
    Start();
    out_.append(view_.mid(copied_));
    if (!hinted) return out_;
    if (ending_.opening >= 0) out_.append(u"\r\n");
    return out_.append(kHint);
  }

  const QString& text_;
  const QStringView view_;
  const int size_;
  const StatementTarget& target_;
  const bool oracle_;
  // The statement is a plain SELECT on an engine that takes the hint, and holds none yet.
  bool hintWanted_;
  QString& out_;
  bool started_ = false;
  int copied_ = 0;
  int code_ = 0;  // where the run of code that the pass is in began
  Ending ending_;
  std::optional<bool> tryCastAllowed_;
};

}  // namespace

const QString& PrepareStatement(const QString& text, const StatementTarget& target, QString& buffer) {
  if (NeedsClosingQuote(text)) {
    // Rare: the repaired text is prepared from a copy of its own.
    const QString repaired = text + u'\'';
    const QString& prepared = PrepareStatement(repaired, target, buffer);
    if (&prepared == &repaired) buffer = repaired;
    return buffer;
  }
  if (PlainOwner(target.Owner)) return OnePass(text, target, buffer).Prepared();
  QString t = RewriteForEngine(text, target.Engine, target.DatabaseVersion, target.CompatibilityLevel);
  t = FillOwnerPlaceholders(t, target.Owner);
  buffer = AddParallelismHint(t, target.Engine);
  return buffer;
}

QString PrepareStatement(const QString& text, const StatementTarget& target) {
  QString buffer;
  return PrepareStatement(text, target, buffer);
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
