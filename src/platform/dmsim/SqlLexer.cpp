/*
 * Turns the scanner's token boundaries into Token values, each with its text, start position and,
 * for words, variables and operators, an upper-cased copy. The first unclosed run becomes an error
 * message, and the tokens before it are kept. Also decodes the text of quoted names and string
 * literals.
 */
#include "platform/dmsim/SqlLexer.h"

#include "platform/dmsim/SqlScanner.h"

namespace amb::dmsim {

QString Token::NameText() const {
  // Drops the first and last characters and makes each doubled closing mark single: "a""b" gives
  // a"b, and [a]]b] gives a]b.
  if (Kind == TokenKind::QuotedName)
    return Text.mid(1, Text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  if (Kind == TokenKind::BracketName)
    return Text.mid(1, Text.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
  return Text;
}

QString Token::StringValue() const {
  QString body = Text;
  // N'it''s' loses its N, then its quotes, and reads it's.
  if (body.startsWith(u'N') || body.startsWith(u'n')) body.remove(0, 1);
  return body.mid(1, body.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

LexResult Lex(const QString& text) {
  LexResult result;
  auto& out = result.Tokens;
  int stopAt = 0;
  const ScanStop stop = ScanTokens(
      text,
      [&](TokenKind kind, int start, int end) {
        Token t;
        t.Kind = kind;
        t.Text = text.mid(start, end - start);
        t.Position = start;
        if (kind == TokenKind::Word || kind == TokenKind::Variable || kind == TokenKind::Operator)
          t.Upper = t.Text.toUpper();
        out.push_back(std::move(t));
      },
      &stopAt);
  switch (stop) {
    case ScanStop::None:
      break;
    case ScanStop::OpenComment:
      result.Error = QStringLiteral("Missing end comment mark '*/'.");
      break;
    case ScanStop::OpenString:
      // stopAt is the opening quote, also for N'...', so the message quotes everything after it.
      result.Error = QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                         .arg(text.mid(stopAt + 1));
      break;
    case ScanStop::OpenQuotedName:
      result.Error = QStringLiteral("Unclosed quoted name.");
      break;
    case ScanStop::OpenBracketName:
      result.Error = QStringLiteral("Unclosed bracketed name.");
      break;
  }
  return result;
}

}  // namespace amb::dmsim
