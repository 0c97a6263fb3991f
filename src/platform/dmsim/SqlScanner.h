#pragma once
// The token boundaries of a statement text, as the lexer cuts it, handed to a sink one by one
// without building a token: the lexer makes its tokens from them, and the statement cache finds a
// statement's literals with them without allocating.
#include <QString>
#include <QStringView>
#include <array>

#include "platform/dmsim/SqlLexer.h"

namespace amb::dmsim {

// Where a text stopped lexing.
enum class ScanStop { None, OpenComment, OpenString, OpenQuotedName, OpenBracketName };

namespace detail {

// What an ASCII character is to the scanner, one bit a class, looked up rather than tested in
// turn: statements are long and almost all ASCII.
enum AsciiClass : unsigned char { kWordStart = 1, kWordPart = 2, kSpace = 4, kDigit = 8 };
constexpr std::array<unsigned char, 128> kAsciiClasses = [] {
  std::array<unsigned char, 128> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = classes[c - 'a' + 'A'] = kWordStart | kWordPart;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kWordPart | kDigit;
  classes['_'] = classes['#'] = kWordStart | kWordPart;
  classes['$'] = kWordPart;
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[c] = kSpace;
  return classes;
}();
inline bool HasClass(QChar c, AsciiClass ascii) {
  return c.unicode() < 128 && (kAsciiClasses[c.unicode()] & ascii) != 0;
}

inline bool IsWordStart(QChar c) {
  return c.unicode() < 128 ? HasClass(c, kWordStart) : c.isLetter();
}
inline bool IsWordPart(QChar c) {
  return c.unicode() < 128 ? HasClass(c, kWordPart) : c.isLetterOrNumber();
}
inline bool IsSpace(QChar c) {
  return c.unicode() < 128 ? HasClass(c, kSpace) : c.isSpace();
}
inline bool IsDigit(QChar c) {
  return c.unicode() < 128 ? HasClass(c, kDigit) : c.isDigit();
}
inline bool IsHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// <>, !=, <=, >=, ||, =*, *=, !< and !>.
inline bool IsTwoCharOperator(QChar c, QChar next) {
  switch (c.unicode()) {
    case u'<':
      return next == u'>' || next == u'=';
    case u'!':
      return next == u'=' || next == u'<' || next == u'>';
    case u'>':
    case u'*':
      return next == u'=';
    case u'|':
      return next == u'|';
    case u'=':
      return next == u'*';
    default:
      return false;
  }
}
// Reads a quoted run that ends at `close`; a doubled `close` stands for one. Returns the index
// after the closing character, or -1 when the text ends first.
inline int ScanQuoted(const char16_t* text, int n, int start, char16_t close) {
  int i = start + 1;
  while (i < n) {
    if (text[i] == close) {
      if (i + 1 < n && text[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return -1;
}

// What a token that starts with an ASCII character may be, told by that character alone, so that
// each token is told apart with one look-up.
enum class Start : unsigned char {
  Other,
  Space,
  Word,
  NWord,
  Digit,
  Dot,
  Dash,
  Slash,
  Quote,
  DoubleQuote,
  Bracket,
  At,
  LeftParen,
  RightParen,
  Comma,
  Semicolon,
  Operator
};
constexpr std::array<Start, 128> kStarts = [] {
  std::array<Start, 128> starts{};
  for (int c = 0; c < 128; ++c) {
    if (kAsciiClasses[c] & kSpace)
      starts[c] = Start::Space;
    else if (kAsciiClasses[c] & kWordStart)
      starts[c] = Start::Word;
    else if (kAsciiClasses[c] & kDigit)
      starts[c] = Start::Digit;
  }
  for (char c : {'=', '<', '>', '+', '*', '%', '&', '|', '^', '~', '!'}) starts[c] = Start::Operator;
  starts['N'] = starts['n'] = Start::NWord;
  starts['.'] = Start::Dot;
  starts['-'] = Start::Dash;
  starts['/'] = Start::Slash;
  starts['\''] = Start::Quote;
  starts['"'] = Start::DoubleQuote;
  starts['['] = Start::Bracket;
  starts['@'] = Start::At;
  starts['('] = Start::LeftParen;
  starts[')'] = Start::RightParen;
  starts[','] = Start::Comma;
  starts[';'] = Start::Semicolon;
  return starts;
}();

// Where the run of word characters from `i` ends.
inline int SkipWordPart(const char16_t* text, int n, int i) {
  while (i < n && IsWordPart(QChar(text[i]))) ++i;
  return i;
}

// Where the number that starts at `i` ends: 12, 1.5, .5, 1e-3, 0x1F.
inline int SkipNumber(const char16_t* text, int n, int i) {
  const auto digit = [&](int at) { return at < n && IsDigit(QChar(text[at])); };
  if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    int j = i + 2;
    while (j < n && IsHexDigit(QChar(text[j]))) ++j;
    return j;
  }
  int j = i;
  while (digit(j) || (j < n && text[j] == u'.')) ++j;
  if (j < n && (text[j] == u'e' || text[j] == u'E') &&
      (digit(j + 1) || (j + 1 < n && (text[j + 1] == u'+' || text[j + 1] == u'-') && digit(j + 2)))) {
    j += 2;
    while (digit(j)) ++j;
  }
  return j;
}

// A token's kind and where it ends; for a run left open, why the scan stops there, with `End` where the
// run began.
struct Lexeme {
  TokenKind Kind;
  int End;
  ScanStop Open = ScanStop::None;
};

inline Start StartOf(char16_t c) {
  if (c < 128) return kStarts[c];
  if (QChar(c).isSpace()) return Start::Space;
  if (QChar(c).isDigit()) return Start::Digit;
  if (QChar(c).isLetter()) return Start::Word;
  return Start::Other;
}

// A quoted run whose opening character stands at `quote`.
inline Lexeme QuotedRun(const char16_t* text, int n, int quote, TokenKind kind, char16_t close,
                        ScanStop open) {
  const int end = ScanQuoted(text, n, quote, close);
  return end < 0 ? Lexeme{kind, quote, open} : Lexeme{kind, end};
}

// The token that starts at `i`.
inline Lexeme NextLexeme(const QString& statement, const char16_t* text, int n, int i) {
  const char16_t next = i + 1 < n ? text[i + 1] : u'\0';
  switch (StartOf(text[i])) {
    case Start::Space: {
      int j = i + 1;
      while (j < n && IsSpace(QChar(text[j]))) ++j;
      return {TokenKind::Space, j};
    }
    case Start::NWord:
      if (next == u'\'') return QuotedRun(text, n, i + 1, TokenKind::String, u'\'', ScanStop::OpenString);
      [[fallthrough]];
    case Start::Word:
      return {TokenKind::Word, SkipWordPart(text, n, i + 1)};
    case Start::Dot:
      if (!IsDigit(QChar(next))) return {TokenKind::Dot, i + 1};
      [[fallthrough]];
    case Start::Digit:
      return {TokenKind::Number, SkipNumber(text, n, i)};
    case Start::Dash: {
      if (next != u'-') return {TokenKind::Operator, i + 1};
      int j = i + 2;
      while (j < n && text[j] != u'\n') ++j;
      return {TokenKind::Comment, j};
    }
    case Start::Slash: {
      if (next != u'*') return {TokenKind::Operator, i + 1};
      const int end = statement.indexOf(QLatin1String("*/"), i + 2);
      return end < 0 ? Lexeme{TokenKind::Comment, i, ScanStop::OpenComment}
                     : Lexeme{TokenKind::Comment, end + 2};
    }
    case Start::Quote:
      return QuotedRun(text, n, i, TokenKind::String, u'\'', ScanStop::OpenString);
    case Start::DoubleQuote:
      return QuotedRun(text, n, i, TokenKind::QuotedName, u'"', ScanStop::OpenQuotedName);
    case Start::Bracket:
      return QuotedRun(text, n, i, TokenKind::BracketName, u']', ScanStop::OpenBracketName);
    case Start::At:
      return {TokenKind::Variable, SkipWordPart(text, n, next == u'@' ? i + 2 : i + 1)};
    case Start::LeftParen:
      return {TokenKind::LeftParen, i + 1};
    case Start::RightParen:
      return {TokenKind::RightParen, i + 1};
    case Start::Comma:
      return {TokenKind::Comma, i + 1};
    case Start::Semicolon:
      return {TokenKind::Semicolon, i + 1};
    case Start::Operator:
      return {TokenKind::Operator, i + (IsTwoCharOperator(QChar(text[i]), QChar(next)) ? 2 : 1)};
    case Start::Other:
      break;
  }
  return {TokenKind::Other, i + 1};
}

}  // namespace detail

// Calls sink(kind, start, end) for each token of `text` in order; on a text that does not lex,
// stops there and tells why (`*stopAt` is where the unclosed run began).
template <typename Sink>
ScanStop ScanTokens(const QString& statement, Sink&& sink, int* stopAt = nullptr) {
  const auto* text = reinterpret_cast<const char16_t*>(statement.constData());
  const int n = static_cast<int>(statement.size());
  for (int i = 0; i < n;) {
    const detail::Lexeme lexeme = detail::NextLexeme(statement, text, n, i);
    if (lexeme.Open != ScanStop::None) {
      if (stopAt) *stopAt = lexeme.End;
      return lexeme.Open;
    }
    sink(lexeme.Kind, i, lexeme.End);
    i = lexeme.End;
  }
  return ScanStop::None;
}

}  // namespace amb::dmsim
