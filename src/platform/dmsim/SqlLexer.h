#pragma once
// Splits a statement text into tokens so the dialect translation works on words and never inside
// string literals, quoted names or comments. Blanks and comments are kept as tokens, so joining
// the texts of all tokens gives the input back.
#include <QString>
#include <vector>

namespace amb::dmsim {

enum class TokenKind {
  Space,        // blanks, line breaks
  Comment,      // -- ... or /* ... */
  Word,         // identifier or keyword
  QuotedName,   // "name"
  BracketName,  // [name]
  String,       // 'text' (also N'text')
  Number,       // 12, 1.5, 0xF
  Variable,     // @name, @@name
  Operator,     // = <> != <= >= < > + - * / % & | || ^ ~
  LeftParen,
  RightParen,
  Comma,
  Dot,
  Semicolon,
  Other,
};

struct Token {
  TokenKind Kind = TokenKind::Other;
  QString Text;   // as written
  QString Upper;  // upper-cased text of a Word, Variable or Operator
  int Position = 0;

  bool IsWord(const char* upperWord) const {
    return Kind == TokenKind::Word && Upper == QLatin1String(upperWord);
  }
  bool IsSignificant() const { return Kind != TokenKind::Space && Kind != TokenKind::Comment; }
  bool IsOperator(const char* op) const { return Kind == TokenKind::Operator && Text == QLatin1String(op); }
  bool IsName() const {
    return Kind == TokenKind::Word || Kind == TokenKind::QuotedName || Kind == TokenKind::BracketName;
  }
  // The name without its quotes or brackets.
  QString NameText() const;
  // The value of a string literal (quotes removed, doubled quotes made single, N prefix dropped).
  QString StringValue() const;
};

struct LexResult {
  std::vector<Token> Tokens;
  QString Error;  // empty when the text lexed cleanly
};

LexResult Lex(const QString& text);

}  // namespace amb::dmsim
