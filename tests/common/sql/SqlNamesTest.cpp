// Which names and keys the pipeline lets into the statements it writes.
#include <gtest/gtest.h>

#include "common/sql/SqlNames.h"

namespace amb {
namespace {

// Each case gives both verdicts for one text, so every string is checked by both functions. In
// these cases a plain name starts with an ASCII letter or underscore and goes on with ASCII
// letters, digits or underscores. A whole number is an optional single minus followed by ASCII
// digits.
TEST(SqlNames, PlainNamesAndWholeNumbers) {
  struct Case {
    QString text;
    // One trailing newline still passes ("NAME\n"), but two newlines, a leading newline or "\r\n"
    // fail.
    bool plainName;
    // Eighteen digits pass and nineteen fail, and "4\n" passes the way "NAME\n" does.
    bool wholeNumber;
  } cases[] = {
      {QStringLiteral("CLIENT_ID"), true, false},
      {QStringLiteral("_x9"), true, false},
      {QStringLiteral("z"), true, false},
      {QStringLiteral(""), false, false},
      {QStringLiteral("9LIVES"), false, false},
      {QStringLiteral("CLIENT ID"), false, false},
      {QStringLiteral("DOCSADM.PROFILE"), false, false},
      {QStringLiteral("NAME;"), false, false},
      {QString::fromUtf8("NAMÉ"), false, false},
      {QStringLiteral("NAME\n"), true, false},
      {QStringLiteral("NAME\n\n"), false, false},
      {QStringLiteral("\nNAME"), false, false},
      {QStringLiteral("NAME\r\n"), false, false},
      {QStringLiteral("0"), false, true},
      {QStringLiteral("-42"), false, true},
      {QStringLiteral("123456789012345678"), false, true},
      {QStringLiteral("1234567890123456789"), false, false},
      {QStringLiteral("-"), false, false},
      {QStringLiteral("--4"), false, false},
      {QStringLiteral("+4"), false, false},
      {QStringLiteral("4.0"), false, false},
      {QStringLiteral(" 4"), false, false},
      {QStringLiteral("4\n"), false, true},
      {QString::fromUtf8("４"), false, false},
  };
  for (const Case& c : cases) {
    // The text is streamed into the message so that a failure names the case that broke.
    EXPECT_EQ(IsPlainName(c.text), c.plainName) << c.text.toStdString();
    EXPECT_EQ(IsWholeNumber(c.text), c.wholeNumber) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace amb
