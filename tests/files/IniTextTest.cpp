// Reading a settings file's text: what a hand, a deployment tool or a cut leaves in it.
#include <gtest/gtest.h>

#include "files/IniText.h"

using namespace amb;

namespace {

// A file is read whole unless it was cut inside a value, or says where its keys belong no more; a
// line that is no section, key nor comment says nothing and is skipped by name.
TEST(IniTextTest, WhatALastLineOrAStrayLineLeavesIsReadAndACutIsRefused) {
  const struct {
    const char* name;
    QByteArray text;
    IniValues values;
    QStringList skipped;
    QString fault;  // the start of the refusal; empty when read
  } cases[] = {
      {"a last key without its line end",
       "[%General]\nShowTimer=0\nLogMethod=0",
       {{"General/ShowTimer", "0"}, {"General/LogMethod", "0"}},
       {},
       {}},
      {"a last section line without its line end", "Top=120\n[MAINLIB]", {{"Top", "120"}}, {}, {}},
      {"a last quoted value without its line end", "[S]\nA=\"a, b\"", {{"S/A", "a, b"}}, {}, {}},
      {"a last value with an escaped quote", "[S]\nA=\"say \\\"hi\\\"\"", {{"S/A", "say \"hi\""}}, {}, {}},
      {"a quote in a last line's comment", "[S]\nA=x ; \"note", {{"S/A", "x"}}, {}, {}},
      {"stray lines",
       "[S]\nA=1\nstray words\nB=2\n  UniqueNa",
       {{"S/A", "1"}, {"S/B", "2"}},
       {"line 3 (stray words)", "line 5 (UniqueNa)"},
       {}},
      {"a cut inside a quoted value",
       "[S]\nA=1\nB=\"a, b",
       {},
       {},
       "line 3 has no end inside a quoted value"},
      {"a section line not closed", "[S]\nA=1\n[MAIN\nB=2\n", {}, {}, "line 3 opens a section"},
      {"a NUL character", QByteArray("[S]\nA=1\0\n", 9), {}, {}, "line 2 holds a NUL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString fault;
    QStringList skipped;
    const IniValues values = ParseIniText(c.text, &fault, &skipped);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(skipped, c.skipped);
    if (c.fault.isEmpty()) {
      EXPECT_EQ(fault, QString());
    } else {
      EXPECT_TRUE(fault.startsWith(c.fault)) << fault.toStdString();
    }
  }
}

}  // namespace
