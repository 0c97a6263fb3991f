// The marks a box shows for what it cannot show as it stands, and the texts they read back as.
#include <gtest/gtest.h>

#include "common/BoxMarks.h"

using amb::MarkedForBox;
using amb::UnmarkedFromBox;

TEST(BoxMarksTest, WhatABoxCannotShowIsMarkedAndEveryTextReadsBack) {
  const struct {
    QString text;
    QString shown;
  } cases[] = {
      {QStringLiteral("%DOCNAME% = 'O''Brien', M\u00fcller \u6771\u4eac"),
       QStringLiteral("%DOCNAME% = 'O''Brien', M\u00fcller \u6771\u4eac")},
      {QStringLiteral("'a\r\nb'\tc"), QStringLiteral("'a\u27E6CR\u27E7\u27E6LF\u27E7b'\u27E6TAB\u27E7c")},
      {QStringLiteral("TAX\u00A0A\u2028B\u2029C"),
       QStringLiteral("TAX\u27E6NBSP\u27E7A\u27E6LS\u27E7B\u27E6PS\u27E7C")},
      // Other blanks, format and control characters, the characters Qt keeps for itself, half a pair.
      {QStringLiteral("a\u202Fb\u200Bc\u00AD\x7F\uFDD0\uFFFC"),
       QStringLiteral("a\u27E6U+202F\u27E7b\u27E6U+200B\u27E7c\u27E6U+00AD\u27E7\u27E6U+007F\u27E7"
                      "\u27E6U+FDD0\u27E7\u27E6U+FFFC\u27E7")},
      {QString::fromUcs4(U"tag\U000E0001 \U0001F600"),
       QString::fromUcs4(U"tag\u27E6U+0E0001\u27E7 \U0001F600")},
      {QStringLiteral("half ") + QChar(0xD83D), QStringLiteral("half \u27E6U+D83D\u27E7")},
      // The mark's own bracket, in a text that looks like a mark.
      {QStringLiteral("\u27E6CR\u27E7"), QStringLiteral("\u27E6U+27E6\u27E7CR\u27E7")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    EXPECT_EQ(MarkedForBox(c.text), c.shown);
    EXPECT_EQ(UnmarkedFromBox(c.shown), c.text);
  }
}

// Marks the user types or half deletes: what is no whole mark stays as typed.
TEST(BoxMarksTest, TypedTextThatIsNoMarkStaysAsTyped) {
  const struct {
    QString typed;
    QString read;
  } cases[] = {
      {QStringLiteral("\u27E6"), QStringLiteral("\u27E6")},
      {QStringLiteral("a\u27E6NBSP"), QStringLiteral("a\u27E6NBSP")},
      {QStringLiteral("\u27E6U+12\u27E7"), QStringLiteral("\u27E6U+12\u27E7")},
      {QStringLiteral("\u27E6U+00a0\u27E7"), QStringLiteral("\u27E6U+00a0\u27E7")},
      {QStringLiteral("\u27E6cr\u27E7"), QStringLiteral("\u27E6cr\u27E7")},
      {QStringLiteral("\u27E6U+110000\u27E7"), QStringLiteral("\u27E6U+110000\u27E7")},
      {QStringLiteral("\u27E6\u27E6LF\u27E7x"), QStringLiteral("\u27E6\nx")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    EXPECT_EQ(UnmarkedFromBox(c.typed), c.read);
  }
}
