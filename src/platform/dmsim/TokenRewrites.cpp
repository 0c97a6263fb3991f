// Rewrites of the dialect translation that work on single tokens or on one SELECT at a time.
#include <QRegularExpression>
#include <QSet>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

// The collation that makes a comparison behave like SQL Server's usual one.
const QString kCollate = QStringLiteral(" COLLATE DMCI");

// Functions SQLite has that neither engine has: a statement using them would not run on a server.
const QSet<QString>& SqliteOnlyFunctions() {
  static const QSet<QString> names = {QStringLiteral("IFNULL"),
                                      QStringLiteral("PRINTF"),
                                      QStringLiteral("STRFTIME"),
                                      QStringLiteral("JULIANDAY"),
                                      QStringLiteral("DATE"),
                                      QStringLiteral("TIME"),
                                      QStringLiteral("DATETIME"),
                                      QStringLiteral("UNIXEPOCH"),
                                      QStringLiteral("GROUP_CONCAT"),
                                      QStringLiteral("TOTAL"),
                                      QStringLiteral("HEX"),
                                      QStringLiteral("QUOTE"),
                                      QStringLiteral("RANDOM"),
                                      QStringLiteral("RANDOMBLOB"),
                                      QStringLiteral("ZEROBLOB"),
                                      QStringLiteral("TYPEOF"),
                                      QStringLiteral("GLOB"),
                                      QStringLiteral("LIKELIHOOD"),
                                      QStringLiteral("LIKELY"),
                                      QStringLiteral("UNLIKELY"),
                                      QStringLiteral("LAST_INSERT_ROWID"),
                                      QStringLiteral("CHANGES"),
                                      QStringLiteral("TOTAL_CHANGES"),
                                      QStringLiteral("SQLITE_VERSION"),
                                      QStringLiteral("SQLITE_SOURCE_ID"),
                                      QStringLiteral("LOAD_EXTENSION"),
                                      QStringLiteral("JSON"),
                                      QStringLiteral("JSON_EXTRACT"),
                                      QStringLiteral("FORMAT")};
  return names;
}

const QSet<QString>& OracleOnlyFunctions() {
  static const QSet<QString> names = {
      QStringLiteral("SUBSTR"),   QStringLiteral("INSTR"),      QStringLiteral("LENGTH"),
      QStringLiteral("NVL"),      QStringLiteral("NVL2"),       QStringLiteral("DECODE"),
      QStringLiteral("TO_DATE"),  QStringLiteral("TO_CHAR"),    QStringLiteral("TO_NUMBER"),
      QStringLiteral("TRUNC"),    QStringLiteral("ADD_MONTHS"), QStringLiteral("MONTHS_BETWEEN"),
      QStringLiteral("LAST_DAY"), QStringLiteral("LPAD"),       QStringLiteral("RPAD"),
      QStringLiteral("INITCAP"),  QStringLiteral("CHR"),        QStringLiteral("TRIM")};
  return names;
}

const QSet<QString>& SqlServerOnlyFunctions() {
  static const QSet<QString> names = {
      QStringLiteral("SUBSTRING"), QStringLiteral("GETDATE"),        QStringLiteral("GETUTCDATE"),
      QStringLiteral("LEN"),       QStringLiteral("CHARINDEX"),      QStringLiteral("ISNULL"),
      QStringLiteral("CONVERT"),   QStringLiteral("LEFT"),           QStringLiteral("RIGHT"),
      QStringLiteral("OBJECT_ID"), QStringLiteral("OBJECTPROPERTY"), QStringLiteral("SERVERPROPERTY"),
      QStringLiteral("DATEADD"),   QStringLiteral("DATEDIFF"),       QStringLiteral("DATEPART"),
      QStringLiteral("DATENAME"),  QStringLiteral("TRY_CAST"),       QStringLiteral("TRY_CONVERT"),
      QStringLiteral("IIF"),       QStringLiteral("NEWID"),          QStringLiteral("DB_NAME"),
      QStringLiteral("USER_NAME"), QStringLiteral("SUSER_SNAME"),    QStringLiteral("STUFF"),
      QStringLiteral("PATINDEX"),  QStringLiteral("ISNUMERIC"),      QStringLiteral("EOMONTH"),
      QStringLiteral("NCHAR")};
  return names;
}

// The trims SQLite has too, whose empty result Oracle keeps as NULL.
const QSet<QString>& OracleTrims() {
  static const QSet<QString> names = {QStringLiteral("TRIM"), QStringLiteral("LTRIM"),
                                      QStringLiteral("RTRIM")};
  return names;
}

bool IsAggregate(const QString& upper) {
  static const QSet<QString> names = {
      QStringLiteral("COUNT"), QStringLiteral("SUM"),       QStringLiteral("MIN"),   QStringLiteral("MAX"),
      QStringLiteral("AVG"),   QStringLiteral("COUNT_BIG"), QStringLiteral("STDEV"), QStringLiteral("VAR")};
  return names.contains(upper);
}

// Whether a string literal after position prev is a value (and takes the comparison collation)
// rather than a column alias.
bool LiteralIsValueAfter(const TokenEditor& ed, int prev) {
  return StringIsValueAfter(prev < 0 ? nullptr : &ed.At(prev));
}

// A catalogue view of the simulator in place of the engine's own; `qualifierEnd` is the position
// of the dot before the name when the name was qualified.
void ToCatalogueView(TokenEditor& ed, int p, const QString& view) {
  if (ed.IsKind(p - 1, TokenKind::Dot) && ed.At(p - 2).IsName()) ed.EraseRange(p - 2, p - 1);
  ed.Replace(p, QStringLiteral("temp.") + view);
}

// The last AS directly inside the brackets [open, close] of a CAST, or -1.
int CastAsPosition(const TokenEditor& ed, int open, int close) {
  int as = -1;
  for (int k = open + 1; k < close; ++k)
    if (ed.Depth(k) == ed.Depth(open) + 1 && ed.IsWord(k, "AS")) as = k;
  return as;
}

// CAST(x AS DATETIME) would give a number in SQLite; the simulator reads the text as a date.
// TRY_CAST gives NULL where CAST fails. The server's DATE holds the day alone (midnight once it is
// compared with a date and time); Oracle's DATE keeps the time of day.
bool RewriteDateCast(TokenEditor& ed, int p, bool oracle) {
  const bool tryCast = ed.At(p).Upper == QLatin1String("TRY_CAST");
  const int close = ed.Match(p + 1);
  if (close < 0) return false;
  const int as = CastAsPosition(ed, p + 1, close);
  if (as < 0) return false;
  static const QSet<QString> dateTypes = {QStringLiteral("DATETIME"), QStringLiteral("DATE"),
                                          QStringLiteral("SMALLDATETIME"), QStringLiteral("DATETIME2")};
  if (!dateTypes.contains(ed.At(as + 1).Upper)) return false;
  const bool dayOnly = !oracle && ed.At(as + 1).Upper == QLatin1String("DATE");
  ed.Replace(p, QStringLiteral("dmsim_datetime"));
  ed.EraseRange(as, close - 1);
  ed.Prepend(
      close,
      QStringLiteral(", %1, %2").arg(QString::number(tryCast ? 1 : 0), QString::number(dayOnly ? 1 : 0)));
  return true;
}

// A decimal literal is exact on the server, where SQLite would read it as a floating-point number
// (9223372036854775807. as 2^63): cast to a whole number, it is its whole part, written so.
void CutDecimalLiteral(TokenEditor& ed, int p) {
  const QString& text = ed.At(p).Text;
  static const QRegularExpression decimal(QStringLiteral("^([0-9]*)\\.[0-9]*$"));
  const auto m = decimal.match(text);
  if (!ed.IsKind(p, TokenKind::Number) || !m.hasMatch()) return;
  const QString whole = m.captured(1);
  ed.Replace(p, whole.isEmpty() ? QStringLiteral("0") : whole);
}

// CAST(x AS INT) on SQL Server: text that is not a whole number fails the statement (TRY_CAST
// gives NULL), '' is 0, a fraction is cut off; SQLite's CAST would read any text as some number.
bool RewriteIntegerCast(TokenEditor& ed, int p) {
  const bool tryCast = ed.At(p).Upper == QLatin1String("TRY_CAST");
  const int close = ed.Match(p + 1);
  if (close < 0) return false;
  const int as = CastAsPosition(ed, p + 1, close);
  static const QSet<QString> integerTypes = {QStringLiteral("INT"), QStringLiteral("INTEGER"),
                                             QStringLiteral("BIGINT"), QStringLiteral("SMALLINT"),
                                             QStringLiteral("TINYINT")};
  if (as < 0 || as + 1 != close - 1 || !integerTypes.contains(ed.At(as + 1).Upper)) return false;
  const QString type =
      ed.At(as + 1).Upper == QLatin1String("INTEGER") ? QStringLiteral("INT") : ed.At(as + 1).Upper;
  if (as == p + 3) CutDecimalLiteral(ed, p + 2);
  ed.Replace(p, QStringLiteral("dmsim_cast_int"));
  ed.EraseRange(as, close - 1);
  ed.Prepend(close, QStringLiteral(", %1, '%2'").arg(QString::number(tryCast ? 1 : 0), type));
  return true;
}

// The longest CHAR or VARCHAR the server has (longer is VARCHAR(MAX)).
constexpr int kLongestText = 8000;

// CONVERT(type, x): the server's conversion to text (VARCHAR(n), CHAR(n), ...), to a whole number
// or to a date, as CAST does. A style argument is not read.
Outcome RewriteConvert(TokenEditor& ed, int p) {
  const int close = ed.Match(p + 1);
  const int type = p + 2;
  int typeEnd = type;
  if (ed.IsKind(type + 1, TokenKind::LeftParen)) typeEnd = ed.Match(type + 1);
  const auto arguments = SplitAtCommas(ed, p + 2, close - 1, ed.Depth(p + 1) + 1);
  if (close < 0 || arguments.size() < 2 || arguments[0].second != typeEnd)
    return SyntaxError(QStringLiteral("Incorrect syntax near 'CONVERT'."));
  if (arguments.size() > 2) return Unsupported(QStringLiteral("CONVERT with a style"));
  const QString& name = ed.At(type).Upper;
  static const QSet<QString> texts = {QStringLiteral("VARCHAR"), QStringLiteral("NVARCHAR"),
                                      QStringLiteral("CHAR"), QStringLiteral("NCHAR")};
  static const QSet<QString> wholes = {QStringLiteral("INT"), QStringLiteral("BIGINT"),
                                       QStringLiteral("SMALLINT"), QStringLiteral("TINYINT")};
  static const QSet<QString> dates = {QStringLiteral("DATETIME"), QStringLiteral("DATE"),
                                      QStringLiteral("SMALLDATETIME"), QStringLiteral("DATETIME2")};
  QString tail;
  if (texts.contains(name)) {
    int length = 30;  // the server's length when none is given
    if (typeEnd > type) {
      const Token& given = ed.At(type + 2);
      if (given.IsWord("MAX"))
        length = -1;
      else if (given.Kind == TokenKind::Number && typeEnd == type + 3)
        length = given.Text.toInt();
      else
        return SyntaxError(QStringLiteral("Incorrect syntax near 'CONVERT'."));
      if (length == 0 || length > kLongestText)
        return Failure{kErrEngineBase + 1,
                       QStringLiteral("The size (%1) given to the type '%2' is not between 1 and %3.")
                           .arg(given.Text, ed.At(type).Text, QString::number(kLongestText))};
    }
    const bool fixed = name == QLatin1String("CHAR") || name == QLatin1String("NCHAR");
    ed.Replace(p, QStringLiteral("dmsim_convert_text"));
    tail = QStringLiteral(", %1, %2").arg(QString::number(length), QString::number(fixed ? 1 : 0));
  } else if (wholes.contains(name) && typeEnd == type) {
    ed.Replace(p, QStringLiteral("dmsim_cast_int"));
    tail = QStringLiteral(", 0, '%1'").arg(name);
  } else if (dates.contains(name) && typeEnd == type) {
    ed.Replace(p, QStringLiteral("dmsim_datetime"));
    tail = QStringLiteral(", 0, %1").arg(name == QLatin1String("DATE") ? 1 : 0);
  } else {
    return Unsupported(QStringLiteral("CONVERT to %1").arg(ed.At(type).Text));
  }
  ed.EraseRange(type, typeEnd + 1);
  ed.Prepend(close, tail);
  return std::nullopt;
}

// How Oracle refuses a function it does not have.
Failure UnknownFunction(const Token& t, const DialectContext& context) {
  if (IsOracle(context))
    return ForeignDialect(context, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(t.Upper));
  return ForeignDialect(context,
                        QStringLiteral("'%1' is not a recognized built-in function name.").arg(t.Text));
}

// Oracle's TRIM([LEADING | TRAILING | BOTH] [c] FROM text) as dmsim_trim_from(ends, c, text), the
// tokens kept in place so that the rewrites of c and text still reach them. Without FROM, TRIM is
// the trim of blanks: `rewritten` says whether it held a FROM.
Outcome RewriteTrimFrom(TokenEditor& ed, int p, bool* rewritten) {
  const int open = p + 1;
  const int close = ed.Match(open);
  const int from = close < 0 ? -1 : ed.FindWord(open + 1, close - 1, "FROM", ed.Depth(open) + 1);
  *rewritten = from >= 0;
  if (from < 0) return std::nullopt;
  int first = open + 1;
  QString ends = QStringLiteral("0");
  if (ed.IsWord(first, "LEADING")) ends = QStringLiteral("1");
  if (ed.IsWord(first, "TRAILING")) ends = QStringLiteral("2");
  const bool named = ends != QLatin1String("0") || ed.IsWord(first, "BOTH");
  if (named) ++first;
  if (from == open + 1 || from == close - 1)
    return SyntaxError(QStringLiteral("ORA-00936: missing expression"));
  ed.Replace(p, QStringLiteral("dmsim_trim_from"));
  if (named)
    ed.Replace(first - 1, first == from ? ends + QStringLiteral(", ' '") : ends + u',');
  else
    ed.Prepend(first, QStringLiteral("0, "));
  ed.Replace(from, QStringLiteral(","));
  return std::nullopt;
}

bool IsSimpleReference(const TokenEditor& ed, int a, int b);

// The declared length of the text column that [a, b] names, alone; 0 when it names none.
int ColumnTextLength(const TokenEditor& ed, int a, int b, const DialectContext& context) {
  if (!context.TextLengths || !IsSimpleReference(ed, a, b)) return 0;
  return context.TextLengths->value(ed.At(b).NameText().toUpper(), 0);
}

// The server's ISNULL(a, b): b where a is NULL, as COALESCE of the two gives it, but in a's type: where
// a is a text column of a declared length, b is cut to that length. (A NULL literal has no type of its
// own: b keeps its own.)
Outcome RewriteIsNull(TokenEditor& ed, int p, const DialectContext& context) {
  const int close = ed.Match(p + 1);
  const auto arguments = close < 0 ? std::vector<std::pair<int, int>>()
                                   : SplitAtCommas(ed, p + 2, close - 1, ed.Depth(p + 1) + 1);
  if (arguments.size() != 2)
    return SyntaxError(QStringLiteral("The isnull function requires 2 argument(s)."));
  ed.Replace(p, QStringLiteral("COALESCE"));
  const auto [checked, checkedEnd] = arguments[0];
  const auto [replacement, replacementEnd] = arguments[1];
  if (const int length = ColumnTextLength(ed, checked, checkedEnd, context); length > 0)
    ed.Wrap(replacement, replacementEnd, QStringLiteral("dmsim_left("), QStringLiteral(", %1)").arg(length));
  return std::nullopt;
}

// A function's name, called without a qualifier: one the engine lacks is refused, one SQLite lacks or names
// otherwise is rewritten.
Outcome RewriteCall(TokenEditor& ed, int p, const DialectContext& context) {
  const Token& t = ed.At(p);
  const bool oracle = IsOracle(context);
  const QString& w = t.Upper;
  // After AS, NCHAR(n) is the type of a CAST, which both engines have.
  const bool type = ed.IsWord(p - 1, "AS");
  if (w.startsWith(QLatin1String("DMSIM_")) || SqliteOnlyFunctions().contains(w) ||
      (!type && (oracle ? SqlServerOnlyFunctions().contains(w) : OracleOnlyFunctions().contains(w))))
    return UnknownFunction(t, context);
  if (!oracle && (w == QLatin1String("LEFT") || w == QLatin1String("RIGHT")))
    ed.Replace(p, QStringLiteral("dmsim_") + w.toLower());
  if (oracle && w == QLatin1String("TRIM")) {
    bool rewritten = false;
    if (auto failure = RewriteTrimFrom(ed, p, &rewritten)) return failure;
    if (rewritten) return std::nullopt;
  }
  if (!oracle && w == QLatin1String("ISNULL")) return RewriteIsNull(ed, p, context);
  if (w == QLatin1String("REPLACE") || (oracle && OracleTrims().contains(w)))
    ed.Replace(p, QStringLiteral("dmsim_") + w.toLower());
  if (!oracle && w == QLatin1String("CONVERT")) return RewriteConvert(ed, p);
  if ((w == QLatin1String("CAST") || w == QLatin1String("TRY_CAST")) && !RewriteDateCast(ed, p, oracle) &&
      !(!oracle && RewriteIntegerCast(ed, p)) && w == QLatin1String("TRY_CAST"))
    return Unsupported(QStringLiteral("TRY_CAST to a type other than a date or a whole number"));
  return std::nullopt;
}

// Oracle's own words: SYSDATE, its catalogue views, and the SQL Server words it refuses.
Outcome RewriteOracleWord(TokenEditor& ed, int p, const DialectContext& context) {
  const Token& t = ed.At(p);
  const bool qualified = ed.IsKind(p - 1, TokenKind::Dot);
  const QString& w = t.Upper;
  if ((w == QLatin1String("SYSDATE") || w == QLatin1String("SYSTIMESTAMP")) && !qualified) {
    ed.Replace(p, QStringLiteral("dmsim_sysdate()"));
  } else if (w == QLatin1String("TOP")) {
    return ForeignDialect(context, QStringLiteral("ORA-00923: FROM keyword not found where expected"));
  } else if (w == QLatin1String("OPTION")) {
    return ForeignDialect(context, t.Text);
  } else if (!qualified || ed.At(p - 2).IsWord("SYS")) {
    if (w == QLatin1String("ALL_TABLES") || w == QLatin1String("USER_TABLES"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_all_tables"));
    else if (w == QLatin1String("ALL_INDEXES") || w == QLatin1String("USER_INDEXES"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_all_indexes"));
    else if (w == QLatin1String("ALL_IND_COLUMNS") || w == QLatin1String("USER_IND_COLUMNS"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_all_ind_columns"));
    else if (w == QLatin1String("ALL_TRIGGERS") || w == QLatin1String("USER_TRIGGERS"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_all_triggers"));
    else if (w == QLatin1String("ALL_OBJECTS") || w == QLatin1String("USER_OBJECTS"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_all_objects"));
    else if (w == QLatin1String("ALL_TAB_COLUMNS") || w == QLatin1String("USER_TAB_COLUMNS"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_all_tab_columns"));
    else if (w == QLatin1String("DUAL"))
      ToCatalogueView(ed, p, QStringLiteral("dmsim_dual"));
  }
  return std::nullopt;
}

Outcome RewriteWord(TokenEditor& ed, int p, const DialectContext& context) {
  const Token& t = ed.At(p);
  const bool oracle = IsOracle(context);
  const bool call = ed.IsKind(p + 1, TokenKind::LeftParen);
  const bool qualified = ed.IsKind(p - 1, TokenKind::Dot);
  const QString& w = t.Upper;
  if (call && !qualified) return RewriteCall(ed, p, context);
  if (w == QLatin1String("CURRENT_TIMESTAMP") && !call) {
    ed.Replace(p, oracle ? QStringLiteral("dmsim_session_now()") : QStringLiteral("getdate()"));
    return std::nullopt;
  }
  if (oracle) return RewriteOracleWord(ed, p, context);
  if (w == QLatin1String("SYSDATE") || w == QLatin1String("ROWNUM") || w == QLatin1String("SYSTIMESTAMP"))
    return ForeignDialect(context, QStringLiteral("Invalid column name '%1'.").arg(t.Text));
  const bool bareOrDbo = !qualified || ed.At(p - 2).IsWord("DBO") ||
                         ed.At(p - 2).NameText().compare(context.Owner, Qt::CaseInsensitive) == 0;
  if (w == QLatin1String("SYSOBJECTS") && bareOrDbo)
    ToCatalogueView(ed, p, QStringLiteral("dmsim_sysobjects"));
  else if (w == QLatin1String("SYSINDEXES") && bareOrDbo)
    ToCatalogueView(ed, p, QStringLiteral("dmsim_sysindexes"));
  else if (w == QLatin1String("SYSTABLE") && bareOrDbo && context.VendorCode == dm::kVendorSystable)
    ToCatalogueView(ed, p, QStringLiteral("dmsim_systable"));
  else if (w == QLatin1String("INFORMATION_SCHEMA") && ed.IsKind(p + 1, TokenKind::Dot) && !qualified) {
    const QString view = ed.At(p + 2).Upper;
    if (view == QLatin1String("COLUMNS") || view == QLatin1String("TABLES")) {
      ed.EraseRange(p, p + 1);
      ed.Replace(p + 2, QStringLiteral("temp.dmsim_information_schema_") + view.toLower());
    }
  } else if (w == QLatin1String("SYS") && ed.IsKind(p + 1, TokenKind::Dot) && !qualified) {
    static const QSet<QString> views = {QStringLiteral("DATABASES"),     QStringLiteral("TABLES"),
                                        QStringLiteral("SCHEMAS"),       QStringLiteral("INDEXES"),
                                        QStringLiteral("INDEX_COLUMNS"), QStringLiteral("COLUMNS")};
    const QString view = ed.At(p + 2).Upper;
    if (ed.At(p + 2).IsName() && views.contains(view)) {
      ed.EraseRange(p, p + 1);
      ed.Replace(p + 2, QStringLiteral("temp.dmsim_sys_") + view.toLower());
    }
  }
  return std::nullopt;
}

// Whether [a, b] is a name or a dotted chain of names (name(.name)*).
bool IsSimpleReference(const TokenEditor& ed, int a, int b) {
  if ((b - a) % 2 != 0) return false;
  for (int k = a; k <= b; ++k)
    if ((k - a) % 2 == 0 ? !ed.At(k).IsName() : !ed.IsKind(k, TokenKind::Dot)) return false;
  return true;
}

}  // namespace

// Words after which a string literal is a value (so it takes the comparison collation); after
// anything else (a name, a number, a bracket) it is a column alias.
bool StringIsValueAfter(const Token* previous) {
  if (!previous) return true;
  const Token& t = *previous;
  switch (t.Kind) {
    case TokenKind::Operator:
    case TokenKind::Comma:
    case TokenKind::LeftParen:
      return true;
    case TokenKind::Word: {
      static const QSet<QString> keywords = {
          QStringLiteral("SELECT"),  QStringLiteral("LIKE"),     QStringLiteral("THEN"),
          QStringLiteral("ELSE"),    QStringLiteral("WHEN"),     QStringLiteral("AND"),
          QStringLiteral("OR"),      QStringLiteral("NOT"),      QStringLiteral("BETWEEN"),
          QStringLiteral("ESCAPE"),  QStringLiteral("CASE"),     QStringLiteral("IS"),
          QStringLiteral("IN"),      QStringLiteral("DISTINCT"), QStringLiteral("ALL"),
          QStringLiteral("ANY"),     QStringLiteral("SOME"),     QStringLiteral("RETURN"),
          QStringLiteral("DEFAULT"), QStringLiteral("ON"),       QStringLiteral("WHERE"),
          QStringLiteral("HAVING"),  QStringLiteral("BY"),       QStringLiteral("SET"),
          QStringLiteral("VALUES"),  QStringLiteral("EXISTS")};
      return keywords.contains(t.Upper);
    }
    default:
      return false;
  }
}

std::vector<std::pair<int, int>> SplitAtCommas(const TokenEditor& ed, int from, int to, int depth) {
  std::vector<std::pair<int, int>> parts;
  int start = from;
  for (int p = from; p <= to; ++p) {
    if (ed.Depth(p) == depth && ed.IsKind(p, TokenKind::Comma)) {
      parts.emplace_back(start, p - 1);
      start = p + 1;
    }
  }
  if (start <= to) parts.emplace_back(start, to);
  return parts;
}

int SelectListStart(const TokenEditor& ed, int selectPos) {
  int q = selectPos + 1;
  if (ed.IsWord(q, "ALL") || ed.IsWord(q, "DISTINCT")) ++q;
  if (ed.IsWord(q, "TOP")) {
    if (ed.IsKind(q + 1, TokenKind::LeftParen))
      q = ed.Match(q + 1) + 1;
    else
      q += 2;
    if (ed.IsWord(q, "PERCENT")) ++q;
    if (ed.IsWord(q, "WITH") && ed.IsWord(q + 1, "TIES")) q += 2;
  }
  return q;
}

std::vector<SelectItem> ParseSelectItems(const TokenEditor& ed, int from, int to, int depth) {
  std::vector<SelectItem> items;
  for (const auto& [a, b] : SplitAtCommas(ed, from, to, depth)) {
    SelectItem item;
    item.From = a;
    item.To = b;
    item.ExprTo = b;
    if (a > b) {
      items.push_back(item);
      continue;
    }
    const Token& lastTok = ed.At(b);
    if (lastTok.IsOperator("*")) item.Star = true;
    if (b > a && ed.IsWord(b - 1, "AS") && (lastTok.IsName() || lastTok.Kind == TokenKind::String)) {
      item.HasAlias = true;
      item.Alias = lastTok.Kind == TokenKind::String ? lastTok.StringValue() : lastTok.NameText();
      item.ExprTo = b - 2;
    } else if (b > a && (lastTok.Kind == TokenKind::QuotedName || lastTok.Kind == TokenKind::BracketName ||
                         lastTok.Kind == TokenKind::String ||
                         (lastTok.Kind == TokenKind::Word && !lastTok.IsWord("END")))) {
      const Token& before = ed.At(b - 1);
      const bool endsExpression = before.Kind == TokenKind::RightParen || before.Kind == TokenKind::Number ||
                                  before.Kind == TokenKind::String || before.Kind == TokenKind::QuotedName ||
                                  before.Kind == TokenKind::BracketName ||
                                  (before.Kind == TokenKind::Word && !LiteralIsValueAfter(ed, b - 1));
      if (endsExpression) {
        item.HasAlias = true;
        item.Alias = lastTok.Kind == TokenKind::String ? lastTok.StringValue() : lastTok.NameText();
        item.ExprTo = b - 1;
      }
    }
    const bool simple = IsSimpleReference(ed, a, item.ExprTo);
    if (ed.IsKind(item.ExprTo - 1, TokenKind::Dot) && ed.At(item.ExprTo).IsOperator("*")) item.Star = true;
    item.SimpleReference = simple;
    if (simple) item.LastName = ed.At(item.ExprTo).NameText().toUpper();
    items.push_back(item);
  }
  return items;
}

Outcome RewriteTokens(TokenEditor& ed, int from, int to, const DialectContext& context) {
  const bool oracle = IsOracle(context);
  for (int p = from; p <= to; ++p) {
    const Token& t = ed.At(p);
    switch (t.Kind) {
      case TokenKind::Variable:
        if (!oracle && t.Upper == QLatin1String("@@VERSION")) {
          ed.Replace(p, SqlQuote(context.VersionText) + kCollate);
          break;
        }
        if (oracle) return ForeignDialect(context, t.Text);
        return Unsupported(QStringLiteral("the variable %1").arg(t.Text));
      case TokenKind::BracketName:
        if (oracle) return ForeignDialect(context, QStringLiteral("ORA-00936: missing expression"));
        break;
      case TokenKind::Operator:
        if (t.Text == QLatin1String("=*") || t.Text == QLatin1String("*="))
          return Unsupported(QStringLiteral("the outer join operator %1").arg(t.Text));
        if (!oracle && t.Text == QLatin1String("||"))
          return ForeignDialect(context, QStringLiteral("the operator ||"));
        if (!oracle && t.Text == QLatin1String("+") && JoinsTextOnServer(ed, p))
          ed.Replace(p, QStringLiteral("||"));
        break;
      case TokenKind::LeftParen:
        if (ed.At(p + 1).IsOperator("+") && ed.IsKind(p + 2, TokenKind::RightParen))
          return oracle ? Unsupported(QStringLiteral("the outer join operator (+)"))
                        : ForeignDialect(context, QStringLiteral("the outer join operator (+)"));
        break;
      case TokenKind::Word:
        if (auto failure = RewriteWord(ed, p, context)) return failure;
        break;
      case TokenKind::String: {
        const bool prefixed = t.Text.startsWith(u'N') || t.Text.startsWith(u'n');
        if (oracle) {
          // Oracle keeps no empty text, national or not.
          const QString value = t.StringValue();
          const int padded = BlankPaddedLength(ed, p);
          if (value.isEmpty())
            ed.Replace(p, QStringLiteral("NULL"));
          else if (padded > value.size())
            ed.Replace(p, SqlQuote(value + QString(padded - value.size(), u' ')));
          else if (prefixed)
            ed.Replace(p, t.Text.mid(1));
          break;
        }
        if (prefixed) ed.Replace(p, t.Text.mid(1));
        if (!ed.IsWord(p - 1, "AS") && LiteralIsValueAfter(ed, p - 1)) ed.Wrap(p, p, QString(), kCollate);
        break;
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

Outcome RewriteTop(TokenEditor& ed, int from, int to, const DialectContext& context) {
  for (int p = from; p <= to; ++p) {
    if (!ed.IsWord(p, "SELECT")) continue;
    int q = p + 1;
    if (ed.IsWord(q, "ALL") || ed.IsWord(q, "DISTINCT")) ++q;
    if (!ed.IsWord(q, "TOP")) continue;
    if (IsOracle(context))
      return ForeignDialect(context, QStringLiteral("ORA-00923: FROM keyword not found where expected"));
    int countPos = q + 1;
    int topEnd = q + 1;
    if (ed.IsKind(q + 1, TokenKind::LeftParen)) {
      countPos = q + 2;
      topEnd = ed.Match(q + 1);
      if (topEnd != q + 3) return Unsupported(QStringLiteral("TOP with an expression"));
    }
    if (!ed.IsKind(countPos, TokenKind::Number)) return Unsupported(QStringLiteral("TOP with an expression"));
    if (ed.IsWord(topEnd + 1, "PERCENT") || ed.IsWord(topEnd + 1, "WITH"))
      return Unsupported(QStringLiteral("TOP ... PERCENT or WITH TIES"));
    const int end = std::min(ed.ScopeEnd(p), to);
    const int depth = ed.Depth(p);
    if (ed.FindWord(p, end, "UNION", depth) >= 0 || ed.FindWord(p, end, "EXCEPT", depth) >= 0 ||
        ed.FindWord(p, end, "INTERSECT", depth) >= 0)
      return Unsupported(QStringLiteral("TOP in a compound SELECT"));
    const QString count = ed.At(countPos).Text;
    ed.EraseRange(q, topEnd);
    ed.Append(end, QStringLiteral(" LIMIT ") + count);
  }
  return std::nullopt;
}

Outcome CheckDistinctOrder(const TokenEditor& ed, int from, int to, const DialectContext& context) {
  for (int p = from; p <= to; ++p) {
    if (!ed.IsWord(p, "SELECT") || !ed.IsWord(p + 1, "DISTINCT")) continue;
    const int depth = ed.Depth(p);
    const int end = std::min(ed.ScopeEnd(p), to);
    int order = ed.FindWord(p, end, "ORDER", depth);
    if (order < 0 || !ed.IsWord(order + 1, "BY")) continue;
    int listEnd = ed.FindWord(p, order, "FROM", depth);
    if (listEnd < 0) listEnd = order;
    const auto items = ParseSelectItems(ed, SelectListStart(ed, p), listEnd - 1, depth);
    for (const auto& [a, rawB] : SplitAtCommas(ed, order + 2, end, depth)) {
      int b = rawB;
      if (ed.IsWord(b - 1, "NULLS")) b -= 2;
      if (ed.IsWord(b, "ASC") || ed.IsWord(b, "DESC")) --b;
      if (a > b) continue;
      if (a == b && ed.IsKind(a, TokenKind::Number)) continue;
      const bool simple = IsSimpleReference(ed, a, b);
      const QString lastName = ed.At(b).NameText().toUpper();
      const QString span = ed.Span(a, b);
      bool found = false;
      for (const auto& item : items) {
        if (item.HasAlias && item.Alias.toUpper() == (simple ? lastName : span)) found = true;
        if (simple && item.SimpleReference && item.LastName == lastName) found = true;
        if (!simple && ed.Span(item.From, item.ExprTo) == span) found = true;
      }
      if (!found)
        return Failure{
            kErrEngineBase + 1,
            IsOracle(context)
                ? QStringLiteral("ORA-01791: not a SELECTed expression")
                : QStringLiteral(
                      "ORDER BY items must appear in the select list if SELECT DISTINCT is specified.")};
    }
  }
  return std::nullopt;
}

// Oracle sorts NULL above every value: last going up, first going down; SQLite, as the server,
// below. Every key of an ORDER BY, of a query or a window, that names no NULLS order gets Oracle's;
// the server has no NULLS order to name.
Outcome OrderNullsAsEngine(TokenEditor& ed, int from, int to, const DialectContext& context) {
  for (int p = from; p < to; ++p) {
    if (!ed.IsWord(p, "ORDER") || !ed.IsWord(p + 1, "BY")) continue;
    const int depth = ed.Depth(p);
    int end = std::min(ed.ScopeEnd(p), to);
    for (const char* after : {"FOR", "OFFSET", "FETCH", "LIMIT"})
      if (const int k = ed.FindWord(p + 2, end, after, depth); k >= 0) end = k - 1;
    for (const auto& [a, b] : SplitAtCommas(ed, p + 2, end, depth)) {
      if (a > b) continue;
      if (ed.IsWord(b - 1, "NULLS")) {
        if (!IsOracle(context)) return SyntaxError(QStringLiteral("Incorrect syntax near 'NULLS'."));
        continue;
      }
      if (IsOracle(context))
        ed.Append(b, ed.IsWord(b, "DESC") ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
  }
  return std::nullopt;
}

// Whether the subquery whose parenthesis opens at p stands for a value rather than a table.
bool UsedAsValue(const TokenEditor& ed, int p) {
  const int prev = p - 1;
  static const char* const tableContexts[] = {"IN",   "EXISTS", "FROM", "JOIN", "ANY",    "ALL",
                                              "SOME", "UNION",  "INTO", "AS",   "EXCEPT", "INTERSECT"};
  bool scalar = prev >= 0;
  for (const char* w : tableContexts)
    if (ed.IsWord(prev, w)) scalar = false;
  if (scalar && ed.IsKind(prev, TokenKind::Comma)) {
    // A comma in a FROM list separates tables, anywhere else values.
    for (int k = prev - 1; k >= 0; --k) {
      if (ed.Depth(k) != ed.Depth(p)) continue;
      const Token& t = ed.At(k);
      if (t.IsWord("FROM") || t.IsWord("JOIN")) {
        scalar = false;
        break;
      }
      if (t.IsWord("SELECT") || t.IsWord("WHERE") || t.IsWord("SET") || t.IsWord("VALUES") ||
          t.IsWord("ON") || t.IsWord("HAVING") || t.IsWord("BY") || t.Kind == TokenKind::LeftParen)
        break;
    }
  }
  return scalar;
}

// A subquery used as a value gives its value through dmsim_single(value, COUNT(*) OVER ()): the
// engines refuse such a subquery when it gives more than one row, SQLite would take the first.
// The count sees every row before the first is given. Each subquery gains a fixed text, so nested
// subqueries cost no more than their length. With DISTINCT the rows are counted after it, over
// the subquery as a derived table.
void GuardScalarSubqueries(TokenEditor& ed, int from, int to) {
  for (int p = to; p >= from; --p) {
    if (!ed.IsKind(p, TokenKind::LeftParen) || !ed.IsWord(p + 1, "SELECT")) continue;
    if (!UsedAsValue(ed, p)) continue;
    const int select = p + 1;
    const int depth = ed.Depth(select);
    const int close = ed.Match(p);
    const int end = close - 1;
    int q = select + 1;
    const bool distinct = ed.IsWord(q, "DISTINCT");
    if (distinct || ed.IsWord(q, "ALL")) ++q;
    if (ed.IsWord(q, "TOP")) continue;
    const int fromPos = ed.FindWord(q, end, "FROM", depth);
    if (fromPos < 0) continue;
    if (ed.FindWord(fromPos, end, "GROUP", depth) >= 0 || ed.FindWord(fromPos, end, "UNION", depth) >= 0 ||
        ed.FindWord(fromPos, end, "EXCEPT", depth) >= 0 ||
        ed.FindWord(fromPos, end, "INTERSECT", depth) >= 0 || ed.FindWord(fromPos, end, "LIMIT", depth) >= 0)
      continue;
    const auto items = ParseSelectItems(ed, q, fromPos - 1, depth);
    if (items.size() != 1 || items[0].Star || items[0].From > items[0].ExprTo) continue;
    bool aggregate = false;
    for (int k = items[0].From; k <= items[0].ExprTo; ++k)
      if (ed.Depth(k) == depth && ed.At(k).Kind == TokenKind::Word && IsAggregate(ed.At(k).Upper) &&
          ed.IsKind(k + 1, TokenKind::LeftParen))
        aggregate = true;
    if (aggregate) continue;
    const QString counted = QStringLiteral(", COUNT(*) OVER ())");
    if (!distinct) {
      ed.Wrap(items[0].From, items[0].ExprTo, QStringLiteral("dmsim_single("), counted);
      continue;
    }
    QString column = QStringLiteral("dmsim_value");
    if (items[0].HasAlias)
      column = QuoteName(items[0].Alias);
    else
      ed.Append(items[0].ExprTo, QStringLiteral(" AS ") + column);
    ed.Wrap(select, end,
            QStringLiteral("SELECT dmsim_single(") + column + counted + QStringLiteral(" FROM ("),
            QStringLiteral(")"));
  }
}

Outcome TranslateCondition(const QString& text, const DialectContext& context, QString& out) {
  const LexResult lex = Lex(text);
  if (!lex.Error.isEmpty()) return SyntaxError(lex.Error);
  TokenEditor ed(lex.Tokens);
  const int last = ed.Size() - 1;
  if (auto failure = RefuseCommonTableExpressions(ed, 0, last, context)) return failure;
  if (auto failure = RewriteTokens(ed, 0, last, context)) return failure;
  if (auto failure = RewriteTop(ed, 0, last, context)) return failure;
  if (auto failure = CheckDistinctOrder(ed, 0, last, context)) return failure;
  if (auto failure = RewriteArithmetic(ed, 0, last, context)) return failure;
  if (!IsOracle(context)) CollateTextExpressions(ed, 0, last);
  GuardScalarSubqueries(ed, 0, last);
  out = ed.Text().trimmed();
  return std::nullopt;
}

}  // namespace amb::dmsim::detail
