// Text that is written where each line is taken as the program's own: every character reads as
// itself, and one that would not is written as an escape.
#include <gtest/gtest.h>

#include "common/VisibleText.h"

using amb::NothingVisible;
using amb::VisibleText;

TEST(VisibleTextTest, CharactersThatDoNotReadAsThemselvesAreEscaped) {
  const struct {
    QString text;
    QString visible;
  } cases[] = {
      {QStringLiteral("plain text, M\u00fcller \u6771\u4eac"),
       QStringLiteral("plain text, M\u00fcller \u6771\u4eac")},
      {QStringLiteral("a\r\nb\tc"), QStringLiteral(R"(a\r\nb\tc)")},
      {QStringLiteral(R"(C:\Temp)"), QStringLiteral(R"(C:\\Temp)")},
      {QStringLiteral("bell\x07 del\x7F next\u0085"), QStringLiteral(R"(bell\x07 del\x7F next\x85)")},
      {QStringLiteral("line\u2028para\u2029"), QStringLiteral(R"(line\x2028para\x2029)")},
      // Format characters: a right-to-left override, a zero-width space, a byte order mark, a soft
      // hyphen, an Arabic letter mark, and a language tag beyond the first plane.
      {QStringLiteral("\u202Etxt.exe"), QStringLiteral(R"(\x202Etxt.exe)")},
      {QStringLiteral("a\u200Bb\uFEFFc\u00ADd\u061Ce"), QStringLiteral(R"(a\x200Bb\xFEFFc\xADd\x061Ce)")},
      {QString::fromUcs4(U"tag\U000E0001"), QStringLiteral(R"(tag\x0E0001)")},
      // A character beyond the first plane that shows, and half of one that cannot.
      {QString::fromUcs4(U"smile \U0001F600"), QString::fromUcs4(U"smile \U0001F600")},
      {QStringLiteral("half ") + QChar(0xD83D), QStringLiteral(R"(half \xD83D)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible.toStdString());
    EXPECT_EQ(VisibleText(c.text), c.visible);
  }
}

TEST(VisibleTextTest, NothingVisibleOnlyWhereEveryCharacterIsBlankOrInvisible) {
  const struct {
    QString text;
    bool nothing;
  } cases[] = {
      {QString(), true},
      {QStringLiteral(" \t\u00A0\u200B\uFEFF\u202E"), true},
      // Characters beyond the first plane are judged whole: language tags are invisible, a face shows.
      {QString::fromUcs4(U"\U000E0001\U000E0020\U000E007F"), true},
      {QString::fromUcs4(U" \U0001F600"), false},
      {QString::fromUcs4(U"\U000E0001x"), false},
      {QStringLiteral("\u200B.\u200B"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(VisibleText(c.text).toStdString());
    EXPECT_EQ(NothingVisible(c.text), c.nothing);
  }
}
