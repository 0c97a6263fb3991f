#include <gtest/gtest.h>

#include "PipelineFixture.h"
#include "engine/pipeline/DryRun.h"
#include "engine/pipeline/RuleMatcher.h"

namespace amb::test {
namespace {

// Profile values that must reach folder names and comparisons as they are, without breaking or
// changing any statement the values pass through.
std::vector<QString> HostileValues() {
  return {QStringLiteral("O'Brien"),
          QStringLiteral("100%_[x]"),
          QStringLiteral("A' AND '1'='1"),
          QStringLiteral("x' OR 1=1 --"),
          QStringLiteral("\"quoted\" ; DROP"),
          QString::fromUtf8("Ünïcødé 日本語 ✓"),
          QString(1000, u'W')};
}

class HostileValuesTest : public PipelineFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  bool NoSqlError() const {
    for (const QString& line : LogLines())
      if (line.startsWith(QLatin1String("SQL Error"))) return false;
    return true;
  }
};

TEST_P(HostileValuesTest, ValuesReachTheFolderNamesAndLinksUnchanged) {
  StartPipeline(GetParam());
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.DOCSCOLUMN SET COL_LENGTH = 2000 WHERE COLNAME = 'ABSTRACT'"));
  int docnumber = 0;
  for (const QString& value : HostileValues()) {
    SCOPED_TRACE(value.left(40).toStdString());
    ++docnumber;
    Document(docnumber, QStringLiteral("Doc"));
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = '%1' WHERE DOCNUMBER = %2")
                    .arg(QString(value).replace(u'\'', QStringLiteral("''")), QString::number(docnumber)));
    Rules({{QStringLiteral("Rule"), QStringLiteral("%DOCNAME% = 'DOC'"),
            QStringLiteral(
                "%ABSTRACT% %\\% %<SELECT DOCNUMBER FROM DOCSADM.PROFILE "
                "WHERE ABSTRACT = '%PROFILE.ABSTRACT%'>% %\\% %<SELECT DOCNUMBER FROM DOCSADM.PROFILE "
                "WHERE ABSTRACT = %PROFILE.ABSTRACT%>% %\\% %ABSTRACT.SYSTEM_ID%")}});
    state.Rules.RulesArray[1][RuleWorkspaceGroup] = value;
    state.Rules.RulesArray[1][RuleEmptyFolders] = QStringLiteral("1");
    ClearLog();
    const DocumentExpansion expansion = ExpandDocument(state, docnumber, kMain);
    ASSERT_EQ(expansion.Rules.size(), 1u);
    const auto& levels = expansion.Rules[0].Levels;
    ASSERT_EQ(levels.size(), 4u);
    QString name = value;
    name.replace(QStringLiteral("%"), QStringLiteral(" pct. "));
    EXPECT_EQ(levels[0].FolderNames.join(u'|').simplified(), name.simplified());
    // Between the administrator's apostrophes and on its own, the value is one literal.
    EXPECT_EQ(levels[1].FolderNames, QStringList{QString::number(docnumber)});
    EXPECT_EQ(levels[2].FolderNames, QStringList{QString::number(docnumber)});
    // A text value is never sent as a key.
    EXPECT_EQ(levels[3].FolderNames, QStringList{QStringLiteral("Catchall")});
    EXPECT_TRUE(NoSqlError());
  }
}

// A value equals itself in a criteria, however it is written, unless the words and signs it holds
// split the criteria (quotes protect nothing there: " AND " and "=" in a value split as the rule's
// own do) or a "%" in it starts a qualifier of its own. A text value is never looked up as a key.
TEST_P(HostileValuesTest, ValuesAreComparedAsTheyAreInTheCriteria) {
  StartPipeline(GetParam());
  const std::vector<bool> equalToItself = {true, false, false, false, true, true, true};
  const std::vector<QString> values = HostileValues();
  ASSERT_EQ(values.size(), equalToItself.size());
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i].left(40).toStdString());
    const int docnumber = static_cast<int>(i) + 1;
    const QString stored = values[i].left(60);  // within the columns' lengths
    Document(docnumber, stored, stored);
    Rules({{QStringLiteral("Same"), QStringLiteral("%DOCNAME% = %CUSTOM1%")},
           {QStringLiteral("Key"), QStringLiteral("%CUSTOM1.SYSTEM_ID% = 1")}});
    ClearLog();
    EXPECT_EQ(GetRules(state, docnumber, kMain), equalToItself[i] ? 1 : 0);
    EXPECT_EQ(state.Pipeline.MatchedRules, equalToItself[i] ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_TRUE(NoSqlError());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileValuesTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
