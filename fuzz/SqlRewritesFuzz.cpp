// The program's own SQL text changes on any text: the engine's dialect, owner placeholders, the
// parallelism hint, the closing quote, error-text cleaning and the literal helpers. A value made
// ready by FixSQLText must stay one literal between two apostrophes, and a statement's preparation
// must give what its four steps give one after another.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cstdlib>

#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRewrites.h"

namespace {

QString Text(FuzzedDataProvider& in) {
  const std::string bytes = in.ConsumeRandomLengthString(4096);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Every apostrophe of the value is one of a doubled pair, and no line break is left.
void CheckLiteral(const QString& value) {
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\n' || value[i] == u'\r') std::abort();
    if (value[i] != u'\'') continue;
    if (i + 1 >= value.size() || value[i + 1] != u'\'') std::abort();
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int engine = in.ConsumeIntegralInRange(0, 6);
  const QString version = Text(in);
  const QString level = Text(in);
  const QString owner = Text(in);
  const QString text = Text(in);
  QString stepped = amb::RepairClosingQuote(text);
  stepped = amb::RewriteForEngine(stepped, engine, version, level);
  stepped = amb::FillOwnerPlaceholders(stepped, owner);
  stepped = amb::AddParallelismHint(stepped, engine);
  if (amb::PrepareStatement(text, {engine, version, level, owner}) != stepped) std::abort();
  (void)amb::RewriteForEngine(text, engine, version, level);
  (void)amb::FillOwnerPlaceholders(text, owner);
  (void)amb::AddParallelismHint(text, engine);
  (void)amb::CleanSqlErrorText(text);
  CheckLiteral(amb::FixSQLText(text));
  CheckLiteral(amb::FixSQLText(amb::EscapeLikeText(text)));
  CheckLiteral(amb::FixSQLText(amb::EscapeLikeLiteral(text, engine)));
  (void)amb::LikeEscapeClause(engine);
  return 0;
}
