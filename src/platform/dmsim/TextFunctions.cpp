// REPLACE as each engine answers it, and Oracle's trims (of blanks, of a set, of one character named
// with FROM). Oracle keeps no empty text: a result that
// comes out empty is NULL, and an empty text handed in is NULL already (a NULL search text replaces
// nothing, a NULL replacement removes what was searched). SQL Server's REPLACE finds its search text
// under the database's case-insensitive collation.
#include <sqlite3.h>

#include "platform/dmsim/FunctionValues.h"
#include "platform/dmsim/SqlFunctions.h"

namespace amb::dmsim {

namespace {

bool IsOracle(sqlite3_context* ctx) {
  return static_cast<FunctionContext*>(sqlite3_user_data(ctx))->DbEngine == Engine::Oracle;
}

bool IsNull(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_NULL;
}

void Fail(sqlite3_context* ctx, const char* message) {
  sqlite3_result_error(ctx, message, -1);
}

// A text result, NULL on Oracle when it came out empty.
void ResultOfEngine(sqlite3_context* ctx, const QString& text) {
  if (text.isEmpty() && IsOracle(ctx)) return sqlite3_result_null(ctx);
  ResultText(ctx, text);
}

// Replaces `search` in `text`, unless the result would be longer than the connection keeps a value:
// then the statement fails as too big before the text is built (nested REPLACEs grow it fourfold a
// level).
bool ReplaceWithin(sqlite3_context* ctx, QString& text, const QString& search, const QString& replacement,
                   Qt::CaseSensitivity cs) {
  if (search.isEmpty()) return true;
  const qsizetype found = text.count(search, cs);
  const qsizetype growth = replacement.toUtf8().size() - search.toUtf8().size();
  const qsizetype longest = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
  if (growth > 0 && found > 0 && text.toUtf8().size() + found * growth > longest) {
    sqlite3_result_error_toobig(ctx);
    return false;
  }
  text.replace(search, replacement, cs);
  return true;
}

void OracleReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 2 && argc != 3) return Fail(ctx, "ORA-00909: invalid number of arguments");
  if (IsNull(argv[0])) return sqlite3_result_null(ctx);
  QString text = ArgText(argv[0]);
  if (!IsNull(argv[1]) && !ReplaceWithin(ctx, text, ArgText(argv[1]),
                                         argc == 3 ? ArgText(argv[2]) : QString(), Qt::CaseSensitive))
    return;
  ResultOfEngine(ctx, text);
}

void ServerReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 3) return Fail(ctx, "The replace function requires 3 argument(s).");
  for (int i = 0; i < argc; ++i)
    if (IsNull(argv[i])) return sqlite3_result_null(ctx);
  QString text = ArgText(argv[0]);
  if (!ReplaceWithin(ctx, text, ArgText(argv[1]), ArgText(argv[2]), Qt::CaseInsensitive)) return;
  ResultText(ctx, text);
}

void ReplaceFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsOracle(ctx)) return OracleReplace(ctx, argc, argv);
  ServerReplace(ctx, argc, argv);
}

enum class Ends { Leading, Trailing, Both };

// Oracle's trims: the text without the characters of `set` at the ends named (blanks when no set is
// given); NULL when nothing is left.
void OracleTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv, Ends ends) {
  for (int i = 0; i < argc; ++i)
    if (IsNull(argv[i])) return sqlite3_result_null(ctx);
  const QString text = ArgText(argv[0]);
  const QString set = argc == 2 ? ArgText(argv[1]) : QStringLiteral(" ");
  qsizetype from = 0;
  qsizetype to = text.size();
  if (ends != Ends::Trailing)
    while (from < to && set.contains(text[from])) ++from;
  if (ends != Ends::Leading)
    while (to > from && set.contains(text[to - 1])) --to;
  ResultOfEngine(ctx, text.sliced(from, to - from));
}

// TRIM(text): Oracle names what to cut with TRIM(... FROM text), never with a second argument.
void TrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 1) return Fail(ctx, "ORA-00907: missing right parenthesis");
  OracleTrim(ctx, argc, argv, Ends::Both);
}

// LTRIM(text [, set]) and RTRIM(text [, set]).
void SideTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv, Ends ends) {
  if (argc != 1 && argc != 2) return Fail(ctx, "ORA-00909: invalid number of arguments");
  OracleTrim(ctx, argc, argv, ends);
}

void LeftTrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  SideTrim(ctx, argc, argv, Ends::Leading);
}

void RightTrimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  SideTrim(ctx, argc, argv, Ends::Trailing);
}

// TRIM([LEADING | TRAILING | BOTH] [c] FROM text), which the translation writes as
// dmsim_trim_from(ends, c, text) with ends 0 for both, 1 leading, 2 trailing: the text without the
// one character c (a blank when none is named) repeated at the ends named.
void TrimFromFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 3) return Fail(ctx, "ORA-00907: missing right parenthesis");
  if (IsNull(argv[1]) || IsNull(argv[2])) return sqlite3_result_null(ctx);
  const QString cut = ArgText(argv[1]);
  if (cut.toUcs4().size() != 1) return Fail(ctx, "ORA-30001: trim set should have only one character");
  const int ends = sqlite3_value_int(argv[0]);
  const QString text = ArgText(argv[2]);
  qsizetype from = 0;
  qsizetype to = text.size();
  if (ends != 2)
    while (to - from >= cut.size() && QStringView(text).sliced(from).startsWith(cut)) from += cut.size();
  if (ends != 1)
    while (to - from >= cut.size() && QStringView(text).sliced(from, to - from).endsWith(cut))
      to -= cut.size();
  ResultOfEngine(ctx, text.sliced(from, to - from));
}

}  // namespace

bool RegisterTextFunctions(sqlite3* db, FunctionContext* context) {
  const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  bool ok = true;
  auto fn = [&](const char* name, int args, void (*f)(sqlite3_context*, int, sqlite3_value**)) {
    ok = ok && sqlite3_create_function(db, name, args, pure, context, f, nullptr, nullptr) == SQLITE_OK;
  };
  // Any number of arguments: a wrong count is answered with the engine's own message.
  fn("dmsim_replace", -1, ReplaceFunction);
  fn("dmsim_trim", -1, TrimFunction);
  fn("dmsim_trim_from", -1, TrimFromFunction);
  fn("dmsim_ltrim", -1, LeftTrimFunction);
  fn("dmsim_rtrim", -1, RightTrimFunction);
  return ok;
}

}  // namespace amb::dmsim
