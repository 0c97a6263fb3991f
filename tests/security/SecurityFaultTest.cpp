// An item's security rewrite stopped at any statement leaves the item safe: between two statements
// nobody may do more than the old or the new security allows, and nobody whom both allow something
// has lost it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <map>

#include "SecurityFixture.h"
#include "security/AddSecurity.h"
#include "security/InheritSecurity.h"

using namespace amb;
using namespace amb::test;

namespace {

constexpr int kFolder = 500;
constexpr int kDoc = 1001;
constexpr int kFenn = 25;

// The users whose effective rights on kDoc are compared before, during and after a rewrite.
const QStringList kUsers = {QStringLiteral("DMADMIN"), QStringLiteral("JSMITH"), QStringLiteral("MJONES"),
                            QStringLiteral("TBROWN"),  QStringLiteral("ALEE"),   QStringLiteral("FENN")};

using Access = std::map<QString, int>;

struct Scenario {
  const char* Name;
  int Security;                                    // the document's DEFAULT_RIGHTS before
  std::vector<std::pair<int, qint64>> DocRows;     // its rows before
  std::vector<std::pair<int, qint64>> FolderRows;  // for inheritance; empty: the template is applied
  const char* Template;
};

// The audit tables are on, so the audit inserts are among the statements that get failed one by
// one.
class SecurityFaultTest : public SecurityFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    Start(GetParam(), true);
    state.Rules.RulesArray.resize(2);
    // Index 1 is created by resize(2) before it is written.
    state.Rules.RulesArray[1][RuleAppendTrustees] = QStringLiteral("1");
    Document(kLib1, kFolder, kJsmith, kJsmith, 1, QStringLiteral("F"));
    Document(kLib1, kDoc, kJsmith, kMjones, 0);
  }

  // Deletes every SECURITY row, the folder's included, and resets DEFAULT_RIGHTS. It runs before
  // each attempt so a partial rewrite never carries over into the next one.
  void Arrange(const Scenario& s) {
    Exec(kLib1, QStringLiteral("DELETE FROM DOCSADM.SECURITY"));
    Exec(kLib1, QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = %1 WHERE DOCNUMBER = %2")
                    .arg(QString::number(s.Security), QString::number(kDoc)));
    for (const auto& [who, rights] : s.DocRows) Trustee(kLib1, kDoc, who, rights);
    for (const auto& [who, rights] : s.FolderRows) Trustee(kLib1, kFolder, who, rights);
  }

  // Scenarios with folder rows inherit from kFolder. The others apply their template.
  bool Run(const Scenario& s) {
    if (!s.FolderRows.empty()) return InheritSecurity(state, kDoc, kFolder, kLib1, kLib1);
    return AddSecurity(state, kDoc, QString::fromUtf8(s.Template), 1, QStringLiteral("P"), kLib1);
  }

  Access Snapshot() {
    Access access;
    for (const QString& user : kUsers) access[user] = RightsOf(kLib1, user, kDoc);
    return access;
  }
};

// Matches a write to SECURITY or PROFILE. Only those failures are required to make the run return
// false; a failed audit insert may still return true.
bool ChangesSecurity(const QString& statement) {
  static const QRegularExpression write(
      QStringLiteral("^(INSERT INTO|UPDATE|DELETE FROM) DOCSADM\\.(SECURITY|PROFILE)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return write.match(statement).hasMatch();
}

TEST_P(SecurityFaultTest, EveryPrefixOfTheRewriteIsSafe) {
  // The four scenarios cover merging versus replacing, on documents that start out secured or
  // open.
  const std::vector<Scenario> scenarios = {
      {"template merged into secured document",
       1,
       {{kAlee, 45}, {0, 45}, {kFenn, 255}},
       {},
       "USER:FENN = 0; GROUP:CORPORATE = 127; USER:ALEE = 15"},
      {"template replaces an open document's leftovers",
       0,
       {{kAlee, 255}, {kDocsUsers, 255}},
       {},
       "%AUTHOR.PRIMARY_GROUP% = 127; %TYPIST.PRIMARY_GROUP% = 127; GROUP:DOCS_SUPERVISORS = 255; "
       "GROUP:DOCS_USERS = "
       "45"},
      {"folder's trustees replace a secured document's",
       1,
       {{kAlee, 255}, {0, 191}, {kFenn, 16711680}},
       {{kCorporate, 127}, {kDocsUsers, 45}, {kFenn, 16711680}, {kAlee, 31}},
       ""},
      {"folder's trustees secure an open document",
       0,
       {{kAlee, 255}},
       {{kDocsUsers, 45}, {kFenn, 16711680}},
       ""},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.Name);
    Arrange(s);
    const Access before = Snapshot();
    const size_t mark = StatementMark();
    ASSERT_TRUE(Run(s));
    const QStringList statements = StatementsSince(mark);
    const Access after = Snapshot();
    // A scenario that leaves access unchanged would make both bounds trivial, so it is rejected.
    ASSERT_NE(before, after);
    for (qsizetype k = 0; k < statements.size(); ++k) {
      if (statements.indexOf(statements[k]) != k) continue;  // the same text fails at its first run
      SCOPED_TRACE(statements[k].toStdString());
      Arrange(s);
      // Anchored at both ends so that only this exact text fails, with error number 50000.
      Hooks().FailStatement(QStringLiteral("^") + QRegularExpression::escape(statements[k]) + u'$', 50000,
                            QStringLiteral("[Simulated] Injected failure"));
      const bool result = Run(s);
      if (ChangesSecurity(statements[k])) {
        EXPECT_FALSE(result);
      }
      const Access mid = Snapshot();
      for (const QString& user : kUsers) {
        // Worked example: before 45 and after 15 give both = 13 and either = 47. Mid must keep all
        // the bits of 13 and have none outside 47.
        const int both = before.at(user) & after.at(user);
        const int either = before.at(user) | after.at(user);
        EXPECT_EQ(mid.at(user) & both, both) << user.toStdString() << " lost access";
        EXPECT_EQ(mid.at(user) & ~either, 0) << user.toStdString() << " gained access";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SecurityFaultTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

}  // namespace
