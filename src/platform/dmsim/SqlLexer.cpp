#include "platform/dmsim/SqlLexer.h"

namespace amb::dmsim {

namespace {

bool IsWordStart(QChar c) {
  return c.isLetter() || c == u'_' || c == u'#';
}
bool IsWordPart(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

// Reads a quoted run that ends at `close`; a doubled `close` stands for one. Returns the index
// after the closing character, or -1 when the text ends first.
int ScanQuoted(const QString& text, int start, QChar close) {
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

}  // namespace

QString Token::NameText() const {
  if (Kind == TokenKind::QuotedName)
    return Text.mid(1, Text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  if (Kind == TokenKind::BracketName)
    return Text.mid(1, Text.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
  return Text;
}

QString Token::StringValue() const {
  QString body = Text;
  if (body.startsWith(u'N') || body.startsWith(u'n')) body.remove(0, 1);
  return body.mid(1, body.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

LexResult Lex(const QString& text) {
  LexResult result;
  auto& out = result.Tokens;
  const int n = text.size();
  int i = 0;
  auto push = [&](TokenKind kind, int start, int end) {
    Token t;
    t.Kind = kind;
    t.Text = text.mid(start, end - start);
    t.Position = start;
    if (kind == TokenKind::Word || kind == TokenKind::Variable || kind == TokenKind::Operator)
      t.Upper = t.Text.toUpper();
    out.push_back(std::move(t));
  };
  while (i < n) {
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    if (c.isSpace()) {
      int j = i + 1;
      while (j < n && text[j].isSpace()) ++j;
      push(TokenKind::Space, i, j);
      i = j;
    } else if (c == u'-' && next == u'-') {
      int j = i + 2;
      while (j < n && text[j] != u'\n') ++j;
      push(TokenKind::Comment, i, j);
      i = j;
    } else if (c == u'/' && next == u'*') {
      const int end = text.indexOf(QStringLiteral("*/"), i + 2);
      if (end < 0) {
        result.Error = QStringLiteral("Missing end comment mark '*/'.");
        return result;
      }
      push(TokenKind::Comment, i, end + 2);
      i = end + 2;
    } else if (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\'')) {
      const int quote = c == u'\'' ? i : i + 1;
      const int end = ScanQuoted(text, quote, u'\'');
      if (end < 0) {
        result.Error = QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                           .arg(text.mid(quote + 1));
        return result;
      }
      push(TokenKind::String, i, end);
      i = end;
    } else if (c == u'"') {
      const int end = ScanQuoted(text, i, u'"');
      if (end < 0) {
        result.Error = QStringLiteral("Unclosed quoted name.");
        return result;
      }
      push(TokenKind::QuotedName, i, end);
      i = end;
    } else if (c == u'[') {
      const int end = ScanQuoted(text, i, u']');
      if (end < 0) {
        result.Error = QStringLiteral("Unclosed bracketed name.");
        return result;
      }
      push(TokenKind::BracketName, i, end);
      i = end;
    } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
      int j = i;
      if (c == u'0' && (next == u'x' || next == u'X')) {
        j = i + 2;
        while (j < n && QStringLiteral("0123456789abcdefABCDEF").contains(text[j])) ++j;
      } else {
        while (j < n && (text[j].isDigit() || text[j] == u'.')) ++j;
        if (j < n && (text[j] == u'e' || text[j] == u'E') && j + 1 < n &&
            (text[j + 1].isDigit() ||
             ((text[j + 1] == u'+' || text[j + 1] == u'-') && j + 2 < n && text[j + 2].isDigit()))) {
          j += 2;
          while (j < n && text[j].isDigit()) ++j;
        }
      }
      push(TokenKind::Number, i, j);
      i = j;
    } else if (c == u'@') {
      int j = i + 1;
      if (j < n && text[j] == u'@') ++j;
      while (j < n && IsWordPart(text[j])) ++j;
      push(TokenKind::Variable, i, j);
      i = j;
    } else if (IsWordStart(c)) {
      int j = i + 1;
      while (j < n && IsWordPart(text[j])) ++j;
      push(TokenKind::Word, i, j);
      i = j;
    } else if (c == u'(') {
      push(TokenKind::LeftParen, i, i + 1);
      ++i;
    } else if (c == u')') {
      push(TokenKind::RightParen, i, i + 1);
      ++i;
    } else if (c == u',') {
      push(TokenKind::Comma, i, i + 1);
      ++i;
    } else if (c == u'.') {
      push(TokenKind::Dot, i, i + 1);
      ++i;
    } else if (c == u';') {
      push(TokenKind::Semicolon, i, i + 1);
      ++i;
    } else {
      static const char* const twoChar[] = {"<>", "!=", "<=", ">=", "||", "=*", "*=", "!<", "!>"};
      bool matched = false;
      for (const char* op : twoChar) {
        if (text.mid(i, 2) == QLatin1String(op)) {
          push(TokenKind::Operator, i, i + 2);
          i += 2;
          matched = true;
          break;
        }
      }
      if (matched) continue;
      if (QStringLiteral("=<>+-*/%&|^~!").contains(c)) {
        push(TokenKind::Operator, i, i + 1);
      } else {
        push(TokenKind::Other, i, i + 1);
      }
      ++i;
    }
  }
  return result;
}

}  // namespace amb::dmsim
