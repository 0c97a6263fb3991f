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
inline bool IsOperatorChar(QChar c) {
  switch (c.unicode()) {
    case u'=':
    case u'<':
    case u'>':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'%':
    case u'&':
    case u'|':
    case u'^':
    case u'~':
    case u'!':
      return true;
    default:
      return false;
  }
}

// Reads a quoted run that ends at `close`; a doubled `close` stands for one. Returns the index
// after the closing character, or -1 when the text ends first.
inline int ScanQuoted(const QString& text, int start, QChar close) {
  int i = start + 1;
  while (i < text.size()) {
    if (text[i] == close) {
      if (i + 1 < text.size() && text[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return -1;
}

}  // namespace detail

// Calls sink(kind, start, end) for each token of `text` in order; on a text that does not lex,
// stops there and tells why (`*stopAt` is where the unclosed run began).
template <typename Sink>
ScanStop ScanTokens(const QString& text, Sink&& sink, int* stopAt = nullptr) {
  using detail::IsWordPart;
  using detail::IsWordStart;
  using detail::ScanQuoted;
  const int n = text.size();
  int i = 0;
  auto stop = [&](ScanStop why, int at) {
    if (stopAt) *stopAt = at;
    return why;
  };
  while (i < n) {
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    if (detail::IsSpace(c)) {
      int j = i + 1;
      while (j < n && detail::IsSpace(text[j])) ++j;
      sink(TokenKind::Space, i, j);
      i = j;
    } else if (c == u'-' && next == u'-') {
      int j = i + 2;
      while (j < n && text[j] != u'\n') ++j;
      sink(TokenKind::Comment, i, j);
      i = j;
    } else if (c == u'/' && next == u'*') {
      const int end = text.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) return stop(ScanStop::OpenComment, i);
      sink(TokenKind::Comment, i, end + 2);
      i = end + 2;
    } else if (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\'')) {
      const int quote = c == u'\'' ? i : i + 1;
      const int end = ScanQuoted(text, quote, u'\'');
      if (end < 0) return stop(ScanStop::OpenString, quote);
      sink(TokenKind::String, i, end);
      i = end;
    } else if (c == u'"') {
      const int end = ScanQuoted(text, i, u'"');
      if (end < 0) return stop(ScanStop::OpenQuotedName, i);
      sink(TokenKind::QuotedName, i, end);
      i = end;
    } else if (c == u'[') {
      const int end = ScanQuoted(text, i, u']');
      if (end < 0) return stop(ScanStop::OpenBracketName, i);
      sink(TokenKind::BracketName, i, end);
      i = end;
    } else if (detail::IsDigit(c) || (c == u'.' && detail::IsDigit(next))) {
      int j = i;
      if (c == u'0' && (next == u'x' || next == u'X')) {
        j = i + 2;
        while (j < n && detail::IsHexDigit(text[j])) ++j;
      } else {
        while (j < n && (detail::IsDigit(text[j]) || text[j] == u'.')) ++j;
        if (j < n && (text[j] == u'e' || text[j] == u'E') && j + 1 < n &&
            (detail::IsDigit(text[j + 1]) ||
             ((text[j + 1] == u'+' || text[j + 1] == u'-') && j + 2 < n && detail::IsDigit(text[j + 2])))) {
          j += 2;
          while (j < n && detail::IsDigit(text[j])) ++j;
        }
      }
      sink(TokenKind::Number, i, j);
      i = j;
    } else if (c == u'@') {
      int j = i + 1;
      if (j < n && text[j] == u'@') ++j;
      while (j < n && IsWordPart(text[j])) ++j;
      sink(TokenKind::Variable, i, j);
      i = j;
    } else if (IsWordStart(c)) {
      int j = i + 1;
      while (j < n && IsWordPart(text[j])) ++j;
      sink(TokenKind::Word, i, j);
      i = j;
    } else if (c == u'(') {
      sink(TokenKind::LeftParen, i, i + 1);
      ++i;
    } else if (c == u')') {
      sink(TokenKind::RightParen, i, i + 1);
      ++i;
    } else if (c == u',') {
      sink(TokenKind::Comma, i, i + 1);
      ++i;
    } else if (c == u'.') {
      sink(TokenKind::Dot, i, i + 1);
      ++i;
    } else if (c == u';') {
      sink(TokenKind::Semicolon, i, i + 1);
      ++i;
    } else if (detail::IsTwoCharOperator(c, next)) {
      sink(TokenKind::Operator, i, i + 2);
      i += 2;
    } else {
      sink(detail::IsOperatorChar(c) ? TokenKind::Operator : TokenKind::Other, i, i + 1);
      ++i;
    }
  }
  return ScanStop::None;
}

}  // namespace amb::dmsim
