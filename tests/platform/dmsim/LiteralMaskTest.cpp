// A statement's shape found from its literal mask, as the statement cache finds it for a statement
// whose mask it has seen, must be the shape the full lexing gives: statements that share a mask
// must lift the same literals, also where a literal's place or form keeps it in the shape.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include "platform/dmsim/StatementShape.h"

namespace amb::dmsim {
namespace {

std::string Describe(const std::optional<StatementShape>& shape) {
  if (!shape) return "no shape";
  QStringList literals;
  for (const LiftedLiteral& l : shape->Literals)
    literals << QStringLiteral("%1@%2=%3:%4")
                    .arg(l.Text, QString::number(l.Position), l.Value.typeName(), l.Value.toString());
  return (shape->Text + QStringLiteral(" | ") + literals.join(u' ')).toStdString();
}

// Learns what the first statement of each mask lifts and checks every later statement of the same
// mask against its own full lexing; the number of statements checked that way.
int CheckByMask(const QStringList& statements) {
  QHash<LiteralMask::Text, std::optional<std::vector<bool>>> learned;
  int checked = 0;
  LiteralMask mask;
  for (const QString& statement : statements) {
    const std::optional<StatementShape> full = LiftLiterals(statement);
    if (!MaskLiterals(statement, &mask)) {
      EXPECT_FALSE(full.has_value()) << statement.toStdString();
      continue;
    }
    if (!full) continue;
    const auto known = learned.constFind(mask.Key);
    if (known == learned.constEnd()) {
      learned.insert(mask.Key, LiftedSpans(mask, *full));
      continue;
    }
    if (!known.value()) continue;
    EXPECT_EQ(Describe(ShapeFromMask(statement, mask, *known.value())), Describe(full))
        << statement.toStdString();
    ++checked;
  }
  return checked;
}

TEST(LiteralMaskTest, StatementsOfOneMaskLiftWhatTheirFullLexingLifts) {
  // Each pair shares a mask; the second differs from the first in its masked literals only.
  const QStringList pairs = {
      "SELECT NAME FROM T WHERE ID = 1 AND NAME = 'a'",
      "SELECT NAME FROM T WHERE ID = 22 AND NAME = 'it''s'",
      "SELECT TOP 5 NAME FROM T WHERE ID = 3 ORDER BY 1",
      "SELECT TOP 10 NAME FROM T WHERE ID = 4 ORDER BY 2",
      "SELECT TOP (5) ID FROM T GROUP BY ID, 2",
      "SELECT TOP (7) ID FROM T GROUP BY ID, 3",
      "SELECT ID FROM T WHERE ROWNUM <= 5 AND 3 >= ROWNUM AND ID = 6",
      "SELECT ID FROM T WHERE ROWNUM <= 9 AND 4 >= ROWNUM AND ID = 7",
      "SELECT 'x' AS 'alias', CAST(ID AS VARCHAR(20)) FROM T WHERE N = N'abc' AND M = '' AND D = 1.5",
      "SELECT 'y' AS 'other', CAST(ID AS VARCHAR(30)) FROM T WHERE N = N'abc' AND M = '' AND D = 1.5",
      "UPDATE T SET A = 'v', B = 0x1F /* 12 'q' */ WHERE ID = 99999999999999999999 -- 5\n AND C = 5",
      "UPDATE T SET A = 'w', B = 0x1F /* 12 'q' */ WHERE ID = 99999999999999999999 -- 5\n AND C = 6",
      "INSERT INTO \"T 1\" ([A'B], C) VALUES ('1', 2)",
      "INSERT INTO \"T 1\" ([A'B], C) VALUES ('3', 4)",
      "DELETE FROM T WHERE A IN (SELECT B FROM U WHERE C = 'k' ORDER BY 1) AND D = 8",
      "DELETE FROM T WHERE A IN (SELECT B FROM U WHERE C = 'l' ORDER BY 3) AND D = 9",
  };
  EXPECT_EQ(CheckByMask(pairs), pairs.size() / 2);
}

TEST(LiteralMaskTest, StatementsThatLexApartHaveKeysApart) {
  LiteralMask hex, word;
  ASSERT_TRUE(MaskLiterals(QStringLiteral("SELECT A FROM T WHERE B = 0x1F"), &hex));
  ASSERT_TRUE(MaskLiterals(QStringLiteral("SELECT A FROM T WHERE B = 5x1F"), &word));
  EXPECT_NE(hex.Key, word.Key);
}

TEST(LiteralMaskTest, TextsThatDoNotLexOrAreNoRowStatementsHaveNoShape) {
  LiteralMask mask;
  for (const char* text : {"SELECT 'open", "SELECT /* open", "SELECT [open", "SELECT \"open"})
    EXPECT_FALSE(MaskLiterals(QString::fromLatin1(text), &mask)) << text;
  EXPECT_TRUE(MaskLiterals(QStringLiteral("CREATE TABLE T (A VARCHAR(20))"), &mask));
  EXPECT_FALSE(LiftLiterals(QStringLiteral("CREATE TABLE T (A VARCHAR(20))")).has_value());
}

// Whether `other` matches the pattern of `known`'s mask; where it does, its spans and key must be
// those its own masking finds.
bool MatchesAsMasked(const QString& known, const QString& other) {
  LiteralMask mask;
  EXPECT_TRUE(MaskLiterals(known, &mask)) << known.toStdString();
  const MaskPattern pattern(mask);
  std::vector<std::pair<int, int>> spans;
  if (!pattern.Matches(other, &spans)) return false;
  for (const int head : {0, pattern.FirstStandIn()})
    EXPECT_TRUE(pattern.GlimpseFrom(head).Allows(other)) << head << ": " << other.toStdString();
  LiteralMask own;
  EXPECT_TRUE(MaskLiterals(other, &own)) << other.toStdString();
  EXPECT_EQ(own.Key, mask.Key) << other.toStdString();
  EXPECT_EQ(own.Spans, spans) << other.toStdString();
  return true;
}

TEST(LiteralMaskTest, StatementsMatchAMasksPatternExactlyWhereTheyMaskToItsKey) {
  const struct {
    const char* known;
    const char* other;
    bool matches;
  } cases[] = {
      {"SELECT A FROM T WHERE ID = 1 AND B = 'a'", "SELECT A FROM T WHERE ID = 4567 AND B = 'it''s'", true},
      {"SELECT A FROM T WHERE ID = 1 AND B = 'ab'", "SELECT A FROM T WHERE ID = 1 AND B = ''", false},
      {"SELECT A FROM T WHERE ID = 1", "SELECT A FROM T WHERE ID = 1.5", false},
      {"SELECT A FROM T WHERE ID = 1 ORDER BY A", "SELECT A FROM T WHERE ID = 1e5 ORDER BY A", false},
      {"SELECT A FROM T WHERE ID = 5x1F", "SELECT A FROM T WHERE ID = 0x1F", false},
      {"SELECT A FROM T WHERE ID = 5x1F", "SELECT A FROM T WHERE ID = 7x1F", true},
      {"SELECT A FROM T WHERE ID = 1", "SELECT A FROM T WHERE ID = 99999999999999999999", false},
      {"SELECT A FROM T WHERE ID = 1", "SELECT A FROM T WHERE ID = 999999999999999999", true},
      {"SELECT A FROM T WHERE ID = 1", "SELECT A FROM T WHERE ID = 1 ", false},
      {"SELECT A FROM T WHERE ID = 1", "SELECT A FROM T WHERE ID = ", false},
      {"SELECT A FROM T WHERE B = 'x' AND C = 2", "SELECT A FROM T WHERE B = 'x AND C = 2", false},
      {"SELECT A FROM T WHERE B = 'xy' -- 'q'\n AND C = 2",
       "SELECT A FROM T WHERE B = 'z' -- 'q'\n AND C = 3", true},
      {"SELECT A FROM T WHERE B = xN'abc'", "SELECT A FROM T WHERE B = xN'de'", true},
      {"SELECT A FROM T WHERE B = N'abc'", "SELECT A FROM T WHERE B = N'de'", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesAsMasked(QString::fromLatin1(c.known), QString::fromLatin1(c.other)), c.matches)
        << c.known << " / " << c.other;
}

// The statements the system sends, each twice: as written and with its masked literals changed.
TEST(LiteralMaskTest, SeedStatementsLiftAlikeWithOtherLiterals) {
  QDir seeds(QStringLiteral(SQL_STATEMENT_SEEDS));
  QStringList statements;
  for (const QString& name : seeds.entryList(QDir::Files, QDir::Name)) {
    QFile file(seeds.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString statement = QString::fromUtf8(file.readAll());
    LiteralMask mask;
    if (!MaskLiterals(statement, &mask)) continue;
    QString other = statement;
    for (auto it = mask.Spans.rbegin(); it != mask.Spans.rend(); ++it) {
      const bool text = statement[it->first] == u'\'';
      other.replace(it->first, it->second - it->first,
                    text ? QStringLiteral("'o''k'") : QStringLiteral("4321"));
    }
    statements << statement << other;
    EXPECT_TRUE(MatchesAsMasked(statement, other)) << other.toStdString();
  }
  ASSERT_GT(statements.size(), 100);
  EXPECT_GT(CheckByMask(statements), 100);
}

}  // namespace
}  // namespace amb::dmsim
