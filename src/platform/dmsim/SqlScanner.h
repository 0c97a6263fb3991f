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

}  // namespace detail

// Calls sink(kind, start, end) for each token of `text` in order; on a text that does not lex,
// stops there and tells why (`*stopAt` is where the unclosed run began).
template <typename Sink>
ScanStop ScanTokens(const QString& statement, Sink&& sink, int* stopAt = nullptr) {
  using detail::Start;
  const auto* text = reinterpret_cast<const char16_t*>(statement.constData());
  const int n = static_cast<int>(statement.size());
  int i = 0;
  auto stop = [&](ScanStop why, int at) {
    if (stopAt) *stopAt = at;
    return why;
  };
  // A token of `kind` from i to `end`, after which the scan goes on.
  auto token = [&](TokenKind kind, int end) {
    sink(kind, i, end);
    i = end;
  };
  // A quoted run from i whose opening character stands at `quote`.
  auto quoted = [&](TokenKind kind, int quote, char16_t close, ScanStop open) {
    const int end = detail::ScanQuoted(text, n, quote, close);
    if (end < 0) return stop(open, quote);
    token(kind, end);
    return ScanStop::None;
  };
  while (i < n) {
    const char16_t c = text[i];
    const char16_t next = i + 1 < n ? text[i + 1] : u'\0';
    Start start = Start::Other;
    if (c < 128) {
      start = detail::kStarts[c];
    } else if (QChar(c).isSpace()) {
      start = Start::Space;
    } else if (QChar(c).isDigit()) {
      start = Start::Digit;
    } else if (QChar(c).isLetter()) {
      start = Start::Word;
    }
    ScanStop why = ScanStop::None;
    switch (start) {
      case Start::Space: {
        int j = i + 1;
        while (j < n && detail::IsSpace(QChar(text[j]))) ++j;
        token(TokenKind::Space, j);
        break;
      }
      case Start::NWord:
        if (next == u'\'') {
          why = quoted(TokenKind::String, i + 1, u'\'', ScanStop::OpenString);
          break;
        }
        [[fallthrough]];
      case Start::Word:
        token(TokenKind::Word, detail::SkipWordPart(text, n, i + 1));
        break;
      case Start::Dot:
        if (!detail::IsDigit(QChar(next))) {
          token(TokenKind::Dot, i + 1);
          break;
        }
        [[fallthrough]];
      case Start::Digit:
        token(TokenKind::Number, detail::SkipNumber(text, n, i));
        break;
      case Start::Dash:
        if (next == u'-') {
          int j = i + 2;
          while (j < n && text[j] != u'\n') ++j;
          token(TokenKind::Comment, j);
        } else {
          token(TokenKind::Operator, i + 1);
        }
        break;
      case Start::Slash:
        if (next == u'*') {
          const int end = statement.indexOf(QLatin1String("*/"), i + 2);
          if (end < 0) return stop(ScanStop::OpenComment, i);
          token(TokenKind::Comment, end + 2);
        } else {
          token(TokenKind::Operator, i + 1);
        }
        break;
      case Start::Quote:
        why = quoted(TokenKind::String, i, u'\'', ScanStop::OpenString);
        break;
      case Start::DoubleQuote:
        why = quoted(TokenKind::QuotedName, i, u'"', ScanStop::OpenQuotedName);
        break;
      case Start::Bracket:
        why = quoted(TokenKind::BracketName, i, u']', ScanStop::OpenBracketName);
        break;
      case Start::At: {
        int j = i + 1;
        if (j < n && text[j] == u'@') ++j;
        token(TokenKind::Variable, detail::SkipWordPart(text, n, j));
        break;
      }
      case Start::LeftParen:
        token(TokenKind::LeftParen, i + 1);
        break;
      case Start::RightParen:
        token(TokenKind::RightParen, i + 1);
        break;
      case Start::Comma:
        token(TokenKind::Comma, i + 1);
        break;
      case Start::Semicolon:
        token(TokenKind::Semicolon, i + 1);
        break;
      case Start::Operator:
        token(TokenKind::Operator, i + (detail::IsTwoCharOperator(QChar(c), QChar(next)) ? 2 : 1));
        break;
      case Start::Other:
        token(TokenKind::Other, i + 1);
        break;
    }
    if (why != ScanStop::None) return why;
  }
  return ScanStop::None;
}

}  // namespace amb::dmsim
