// The functions and the collation a library connection registers so that SQLite answers as the engine would.
#include "platform/dmsim/SqlFunctions.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/dm/EngineText.h"
#include "platform/dm/StoredDates.h"
#include "platform/dmsim/FunctionValues.h"
#include "platform/dmsim/Utf8Text.h"

namespace amb::dmsim {

namespace {

FunctionContext* Context(sqlite3_context* ctx) {
  return static_cast<FunctionContext*>(sqlite3_user_data(ctx));
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

bool StartsWithDate(const unsigned char* s, int n) {
  if (n < 10) return false;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? s[i] != '-' : (s[i] < '0' || s[i] > '9')) return false;
  }
  return true;
}

// SQL Server's usual collation: letters compare without regard to case, trailing blanks do not
// count. A date written without a time is midnight of that day, as the server reads it.
int CompareDmci(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  while (n1 > 0 && a[n1 - 1] == ' ') --n1;
  while (n2 > 0 && b[n2 - 1] == ' ') --n2;
  if (n1 != n2 && (n1 == 10 || n2 == 10) && StartsWithDate(a, n1) && StartsWithDate(b, n2)) {
    static const unsigned char midnight[] = " 00:00:00";
    std::vector<unsigned char> pa(a, a + n1);
    std::vector<unsigned char> pb(b, b + n2);
    if (n1 == 10) pa.insert(pa.end(), midnight, midnight + 9);
    if (n2 == 10) pb.insert(pb.end(), midnight, midnight + 9);
    return CompareDmci(nullptr, static_cast<int>(pa.size()), pa.data(), static_cast<int>(pb.size()),
                       pb.data());
  }
  const int n = std::min(n1, n2);
  for (int i = 0; i < n; ++i) {
    unsigned char ca = a[i];
    unsigned char cb = b[i];
    if (ca >= 0x80 || cb >= 0x80) {
      const QString sa = TextOfUtf8(reinterpret_cast<const char*>(a), n1);
      const QString sb = TextOfUtf8(reinterpret_cast<const char*>(b), n2);
      return sa.compare(sb, Qt::CaseInsensitive);
    }
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

struct PatternItem {
  enum Kind { Char, AnyOne, AnyRun, Class } What = Char;
  QChar C;
  QString Set;  // Class: single characters and ranges "a-z" expanded as pairs
  bool Negate = false;
};

std::vector<PatternItem> CompilePattern(const QString& pattern, QChar escape, bool classes) {
  std::vector<PatternItem> items;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    PatternItem item;
    if (!escape.isNull() && c == escape && i + 1 < pattern.size()) {
      item.C = pattern[++i];
    } else if (c == u'%') {
      item.What = PatternItem::AnyRun;
    } else if (c == u'_') {
      item.What = PatternItem::AnyOne;
    } else if (c == u'[' && classes) {
      int j = i + 1;
      bool negate = false;
      if (j < pattern.size() && pattern[j] == u'^') {
        negate = true;
        ++j;
      }
      // The first character of a class is always taken, so "[[]" is a class holding "[".
      const int close = j < pattern.size() ? pattern.indexOf(u']', j + 1) : -1;
      if (close < 0) {
        item.C = c;
      } else {
        item.What = PatternItem::Class;
        item.Negate = negate;
        const QString body = pattern.mid(j, close - j);
        for (int k = 0; k < body.size(); ++k) {
          if (k + 2 < body.size() && body[k + 1] == u'-') {
            item.Set += body[k];
            item.Set += body[k + 2];
            k += 2;
          } else {
            item.Set += body[k];
            item.Set += body[k];
          }
        }
        i = close;
      }
    } else {
      item.C = c;
    }
    items.push_back(item);
  }
  return items;
}

bool ItemMatches(const PatternItem& item, QChar c) {
  switch (item.What) {
    case PatternItem::AnyOne:
      return true;
    case PatternItem::Char:
      return item.C == c;
    case PatternItem::Class: {
      bool in = false;
      for (int k = 0; k + 1 < item.Set.size(); k += 2)
        if (c >= item.Set[k] && c <= item.Set[k + 1]) in = true;
      return in != item.Negate;
    }
    default:
      return false;
  }
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  const QString pattern = ArgText(argv[0]);
  const QString value = ArgText(argv[1]);
  QChar escape;
  if (argc == 3) {
    const QString e = ArgText(argv[2]);
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = e[0];
  }
  sqlite3_result_int(ctx,
                     MatchLike(value, pattern, escape, Context(ctx)->DbEngine == Engine::SqlServer) ? 1 : 0);
}

void UpperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, dm::EngineUpper(ArgText(argv[0])));
}

void LowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, ArgText(argv[0]).toLower());
}

void LocalNow(sqlite3_context* ctx, int, sqlite3_value**) {
  const FunctionContext* fc = Context(ctx);
  ResultText(ctx, fc->Texts.Local(fc->Clock));
}

// Oracle's session clock: the server's moved into the session's time zone.
void SessionNow(sqlite3_context* ctx, int, sqlite3_value**) {
  const FunctionContext* fc = Context(ctx);
  const int shift = fc->SessionShiftSeconds();
  ResultText(ctx, shift == 0 ? fc->Texts.Local(fc->Clock)
                             : fc->Now().addSecs(shift).toString(QLatin1String(kDateFormat)));
}

void UtcNow(sqlite3_context* ctx, int, sqlite3_value**) {
  const FunctionContext* fc = Context(ctx);
  ResultText(ctx, fc->Texts.Utc(fc->Clock));
}

// Splits "[owner].[name]" or "name" into its parts without quotes.
QStringList NameParts(const QString& text) {
  QStringList parts;
  for (QString part : text.split(u'.')) {
    part = part.trimmed();
    if ((part.startsWith(u'[') && part.endsWith(u']')) || (part.startsWith(u'"') && part.endsWith(u'"')))
      part = part.mid(1, part.size() - 2);
    parts << part;
  }
  return parts;
}

// Whether the owner's schema holds a table, view or simulated trigger of that name.
QString FindObject(sqlite3* db, const QString& owner, const QString& name, QString* kind) {
  const QString sql = QStringLiteral(
                          "SELECT type, name FROM \"%1\".sqlite_master "
                          "WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE "
                          "UNION ALL SELECT 'trigger', NAME FROM \"%1\".DMSIM_TRIGGERS "
                          "WHERE NAME = ?1 COLLATE NOCASE")
                          .arg(owner);
  sqlite3_stmt* stmt = nullptr;
  QString found;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      if (kind) *kind = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
  }
  sqlite3_finalize(stmt);
  return found;
}

void ObjectIdFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QStringList parts = NameParts(ArgText(argv[0]));
  const FunctionContext* fc = Context(ctx);
  if (parts.size() > 2 || parts.isEmpty()) return sqlite3_result_null(ctx);
  if (parts.size() == 2 && parts[0].compare(fc->Owner, Qt::CaseInsensitive) != 0)
    return sqlite3_result_null(ctx);
  const QString found = FindObject(sqlite3_context_db_handle(ctx), fc->Owner, parts.last(), nullptr);
  if (found.isEmpty()) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, ObjectIdOf(found));
}

void ObjectIdOfFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, ObjectIdOf(ArgText(argv[0])));
}

void ObjectPropertyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const int id = sqlite3_value_int(argv[0]);
  const QString property = ArgText(argv[1]);
  const FunctionContext* fc = Context(ctx);
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const QString sql = QStringLiteral(
                          "SELECT 'TR', NAME, ENABLED FROM \"%1\".DMSIM_TRIGGERS "
                          "UNION ALL SELECT CASE type WHEN 'table' THEN 'U' ELSE 'V' END, name, 1 "
                          "FROM \"%1\".sqlite_master "
                          "WHERE type IN ('table','view')")
                          .arg(fc->Owner);
  sqlite3_stmt* stmt = nullptr;
  QString kind;
  int enabled = 1;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
      if (ObjectIdOf(name) == id) {
        kind = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        enabled = sqlite3_column_int(stmt, 2);
        break;
      }
    }
  }
  sqlite3_finalize(stmt);
  if (kind.isEmpty()) return sqlite3_result_null(ctx);
  if (property.compare(QLatin1String("ExecIsTriggerDisabled"), Qt::CaseInsensitive) == 0) {
    if (kind != QLatin1String("TR")) return sqlite3_result_null(ctx);
    return sqlite3_result_int(ctx, enabled ? 0 : 1);
  }
  if (property.compare(QLatin1String("IsUserTable"), Qt::CaseInsensitive) == 0)
    return sqlite3_result_int(ctx, kind == QLatin1String("U") ? 1 : 0);
  if (property.compare(QLatin1String("IsTrigger"), Qt::CaseInsensitive) == 0)
    return sqlite3_result_int(ctx, kind == QLatin1String("TR") ? 1 : 0);
  sqlite3_result_null(ctx);
}

void ServerPropertyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString property = ArgText(argv[0]);
  if (property.compare(QLatin1String("ProductVersion"), Qt::CaseInsensitive) == 0 &&
      !Context(ctx)->ProductVersion.isEmpty())
    return ResultText(ctx, Context(ctx)->ProductVersion);
  if (property.compare(QLatin1String("ProductLevel"), Qt::CaseInsensitive) == 0)
    return ResultText(ctx, QStringLiteral("RTM"));
  sqlite3_result_null(ctx);
}

void LeftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const qint64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_error(ctx, "Invalid length parameter passed to the LEFT function.", -1);
  ResultText(ctx, ArgText(argv[0]).left(static_cast<int>(std::min<qint64>(n, 1 << 30))));
}

void RightFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  const qint64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_error(ctx, "Invalid length parameter passed to the RIGHT function.", -1);
  ResultText(ctx, ArgText(argv[0]).right(static_cast<int>(std::min<qint64>(n, 1 << 30))));
}

// A text argument's characters, or a binary argument's bytes, cut by a 0-based start and a count. Both
// engines read the whole text: SQLite's built-in stops at a NUL character, and neither engine does.
struct CutArgument {
  bool blob = false;
  QByteArray bytes;
  QList<uint> text;
  qint64 length = 0;

  explicit CutArgument(sqlite3_value* value) : blob(sqlite3_value_type(value) == SQLITE_BLOB) {
    if (blob)
      bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    else
      text = ArgText(value).toUcs4();
    length = blob ? bytes.size() : text.size();
  }

  void Result(sqlite3_context* ctx, qint64 start, qint64 count, bool emptyIsNull) const {
    if (emptyIsNull && count <= 0) return sqlite3_result_null(ctx);
    if (blob) {
      const QByteArray part = bytes.mid(start, count);
      return sqlite3_result_blob(ctx, part.constData(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
    }
    const QList<uint> part = text.mid(start, count);
    ResultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size()));
  }
};

// SQL Server's SUBSTRING(text, start, length): the characters at positions start .. start + length - 1
// that exist (a start before the first character shortens the cut); a negative length is an error.
void SubstringFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 3) return sqlite3_result_error(ctx, "The substring function requires 3 argument(s).", -1);
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const qint64 start = sqlite3_value_int64(argv[1]);
  const qint64 length = sqlite3_value_int64(argv[2]);
  if (length < 0)
    return sqlite3_result_error(ctx, "Invalid length parameter passed to the substring function.", -1);
  const CutArgument arg(argv[0]);
  if (start > arg.length) return arg.Result(ctx, 0, 0, false);
  const qint64 from = std::max<qint64>(start, 1);
  const qint64 end = start < 1 || length <= arg.length ? start + length : arg.length + 1;
  const qint64 to = std::clamp<qint64>(end, from, arg.length + 1);
  arg.Result(ctx, from - 1, to - from, false);
}

// Oracle's SUBSTR(text, position [, length]): position 0 is the first character, a negative one counts
// from the end; a position outside the text, a length below 1, or an empty cut gives NULL.
void SubstrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const CutArgument arg(argv[0]);
  qint64 position = sqlite3_value_int64(argv[1]);
  if (position == 0) position = 1;
  if (position < 0) position += arg.length + 1;
  if (position < 1 || position > arg.length) return sqlite3_result_null(ctx);
  const qint64 count = argc == 3 ? sqlite3_value_int64(argv[2]) : arg.length;
  arg.Result(ctx, position - 1, std::min(count, arg.length - position + 1), true);
}

// LEN does not count trailing blanks.
void LenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  QString text = ArgText(argv[0]);
  int n = text.size();
  while (n > 0 && text[n - 1] == u' ') --n;
  sqlite3_result_int(ctx, n);
}

// Oracle's LENGTH counts every character, a NUL character too (SQLite's stops at it).
void LengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, ArgText(argv[0]).toUcs4().size());
}

// How much of a SQL Server text column a text takes: its UTF-16 units, a character beyond the first
// plane two, trailing blanks too.
void Utf16UnitsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, ArgText(argv[0]).size());
}

// The server's CHAR(n) in a database of the Western code page (1252): NULL outside 0..255; 128 to
// 159 are that code page's own characters (CHAR(128) is the euro sign), the rest are Latin-1.
void ServerCharFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  static constexpr char16_t kCodePage1252[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const qint64 code = sqlite3_value_int64(argv[0]);
  if (code < 0 || code > 0xFF) return sqlite3_result_null(ctx);
  const char16_t unit =
      code >= 0x80 && code <= 0x9F ? kCodePage1252[code - 0x80] : static_cast<char16_t>(code);
  ResultText(ctx, QString(QChar(unit)));
}

// The server's NCHAR(n): the UTF-16 unit n, NULL outside 0..65535.
void NCharFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const qint64 code = sqlite3_value_int64(argv[0]);
  if (code < 0 || code > 0xFFFF) return sqlite3_result_null(ctx);
  ResultText(ctx, QString(QChar(static_cast<char16_t>(code))));
}

// Oracle's CHR(n) in a database of UTF-8 characters: n is the character's bytes read as one number
// (CHR(0) a NUL character, CHR(50089) "é").
void ChrFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const qint64 code = sqlite3_value_int64(argv[0]);
  if (code < 0 || code > 0xFFFFFFFFLL) return sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
  QByteArray bytes;
  for (qint64 rest = code; rest > 0; rest >>= 8) bytes.prepend(static_cast<char>(rest & 0xFF));
  if (bytes.isEmpty()) bytes.append('\0');
  auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decode(bytes);
  if (decode.hasError() || text.size() != (text.front().isHighSurrogate() ? 2 : 1))
    return sqlite3_result_error(ctx, "CHR of bytes that are no UTF-8 character is not simulated", -1);
  ResultText(ctx, text);
}

// CHARINDEX(find, in [, start]) compares under the case-insensitive collation.
void CharIndexFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const QString find = ArgText(argv[0]);
  const QString in = ArgText(argv[1]);
  int start = argc == 3 ? std::max(1, sqlite3_value_int(argv[2])) : 1;
  if (find.isEmpty()) return sqlite3_result_int(ctx, 0);
  sqlite3_result_int(ctx, in.indexOf(find, start - 1, Qt::CaseInsensitive) + 1);
}

void FirstNotNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

QString BaseTypeName(const QString& declared) {
  QString type = declared.trimmed();
  const int paren = type.indexOf(u'(');
  if (paren >= 0) type = type.left(paren);
  return type.trimmed().toLower();
}

void DataTypeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  ResultText(ctx, BaseTypeName(ArgText(argv[0])));
}

void TypeLengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)"));
  const auto m = length.match(ArgText(argv[0]));
  if (!m.hasMatch()) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, m.captured(1).toInt());
}

// dmsim_datetime(text, lenient, dayOnly): a date and time the way the engine reads a literal: ISO
// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]", "MM/dd/yyyy[ ...]", and the 12-hour clock with AM/PM. What
// cannot be read fails the statement, or gives NULL when lenient (TRY_CAST). With dayOnly (the
// server's DATE type) the time of day is dropped: midnight.
void DateTimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QString text = ArgText(argv[0]).trimmed();
  const bool dayOnly = sqlite3_value_int(argv[2]) != 0;
  const auto result = [&](const QDateTime& moment) {
    ResultText(ctx, dayOnly ? moment.date().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                            : moment.toString(QLatin1String(kDateFormat)));
  };
  // The form the engines themselves write, read at fixed places; the others through their formats.
  int read = 0;
  const QDateTime stored = dm::StoredWallClock(text, &read);
  if (read > 0 && read == text.size()) return result(stored);
  static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz",
                                        "yyyy-MM-dd HH:mm:ss",
                                        "yyyy-MM-dd HH:mm",
                                        "yyyy-MM-ddTHH:mm:ss",
                                        "yyyy-MM-dd hh:mm:ss AP",
                                        "yyyy-MM-dd h:mm:ss AP",
                                        "MM/dd/yyyy HH:mm:ss",
                                        "MM/dd/yyyy hh:mm:ss AP",
                                        "M/d/yyyy h:mm:ss AP",
                                        "MM/dd/yyyy",
                                        "M/d/yyyy",
                                        "yyyy-MM-dd",
                                        "yyyyMMdd"};
  for (const char* format : formats) {
    const QDateTime parsed = WallClockFromText(text, QLatin1String(format));
    if (parsed.isValid()) return result(parsed);
  }
  if (sqlite3_value_int(argv[1]) != 0) return sqlite3_result_null(ctx);
  sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.", -1);
}

// dmsim_cast_int(value, lenient, type): SQL Server's CAST (TRY_CAST when lenient) to a whole
// number type. Text is trimmed and must be a whole number ('' gives 0); a fraction is cut off
// toward zero; a value outside the type fails. A failure fails the statement, or gives NULL.
void CastIntFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const bool lenient = sqlite3_value_int(argv[1]) != 0;
  const QString type = ArgText(argv[2]).toUpper();
  qint64 low = std::numeric_limits<qint32>::min();
  qint64 high = std::numeric_limits<qint32>::max();
  if (type == QLatin1String("BIGINT")) {
    low = std::numeric_limits<qint64>::min();
    high = std::numeric_limits<qint64>::max();
  } else if (type == QLatin1String("SMALLINT")) {
    low = -32768;
    high = 32767;
  } else if (type == QLatin1String("TINYINT")) {
    low = 0;
    high = 255;
  }
  const QString typeName = type.toLower();
  auto fail = [&](const QString& message) {
    if (lenient) return sqlite3_result_null(ctx);
    sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
  };
  auto overflow = [&] {
    fail(QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(typeName));
  };
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
      const qint64 v = sqlite3_value_int64(argv[0]);
      if (v < low || v > high) return overflow();
      return sqlite3_result_int64(ctx, v);
    }
    case SQLITE_FLOAT: {
      const double v = std::trunc(sqlite3_value_double(argv[0]));
      // high + 1 is a power of two, so the bound is exact where `high` itself would round up.
      const double above = std::ldexp(static_cast<double>(high / 2 + 1), 1);
      if (!(v >= static_cast<double>(low) && v < above)) return overflow();
      return sqlite3_result_int64(ctx, static_cast<qint64>(v));
    }
    case SQLITE_TEXT: {
      const QString raw = ArgText(argv[0]);
      const QString text = raw.trimmed();
      if (text.isEmpty()) return sqlite3_result_int64(ctx, 0);
      static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
      if (!whole.match(text).hasMatch())
        return fail(
            QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                .arg(raw, typeName));
      bool ok = false;
      const qint64 v = text.toLongLong(&ok);
      if (!ok || v < low || v > high) return overflow();
      return sqlite3_result_int64(ctx, v);
    }
    default:
      return fail(QStringLiteral("Explicit conversion to data type %1 is not allowed.").arg(typeName));
  }
}

// A text read as a date by an Oracle format model: the fields as far as the format gave them, the rest
// as Oracle takes them (the current year and month, the first day, midnight).
class DateReading {
 public:
  DateReading(const QString& text, const QDate& today)
      : Year(today.year()), Month(today.month()), text_(text), today_(today) {}

  // Reads the text for the format's element at f, moving f past it; the error when the text does not
  // match it.
  const char* ReadElement(const QString& format, int& f) {
    const QStringView rest = QStringView(format).mid(f);
    auto element = [&](const char* name) {
      if (!rest.startsWith(QLatin1String(name))) return false;
      f += static_cast<int>(qstrlen(name));
      return true;
    };
    int value = 0;
    if (element("YYYY") || element("RRRR")) {
      const int start = t_;
      if (!Digits(4, value)) return "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
      Year = t_ - start <= 2 ? TwoDigitYear(value, format.mid(f - 4, 4) == QLatin1String("RRRR")) : value;
    } else if (element("YY") || element("RR")) {
      if (!Digits(2, value)) return kNotNumeric;
      Year = TwoDigitYear(value, format.mid(f - 2, 2) == QLatin1String("RR"));
    } else if (element("MONTH") || element("MON")) {
      return ReadMonthName(format.mid(f - 5, 5) == QLatin1String("MONTH"));
    } else if (element("MM")) {
      if (!Digits(2, value) || value < 1 || value > 12) return "ORA-01843: not a valid month";
      Month = value;
    } else if (element("DD")) {
      if (!Digits(2, value)) return kNotNumeric;
      Day = value;
    } else if (element("HH24")) {
      if (!Digits(2, value) || value > 23) return "ORA-01850: hour must be between 0 and 23";
      Hour = value;
    } else if (element("HH12") || element("HH")) {
      if (!Digits(2, value) || value < 1 || value > 12) return "ORA-01849: hour must be between 1 and 12";
      Hour = value;
      TwelveHour = true;
    } else if (element("MI")) {
      if (!Digits(2, value) || value > 59) return "ORA-01851: minutes must be between 0 and 59";
      Minute = value;
    } else if (element("SS")) {
      if (!Digits(2, value) || value > 59) return "ORA-01852: seconds must be between 0 and 59";
      Second = value;
    } else if (element("AM") || element("PM")) {
      return ReadMeridian();
    } else {
      return ReadLiteral(format[f++]);
    }
    return nullptr;
  }

  bool AllRead() const { return t_ >= text_.size(); }

  int Year;
  int Month;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Pm = -1;  // -1 no meridian, 0 AM, 1 PM
  bool TwelveHour = false;

 private:
  static constexpr const char* kNotNumeric =
      "ORA-01858: a non-numeric character was found where a numeric was expected";

  bool Digits(int most, int& value) {
    const int start = t_;
    while (t_ < text_.size() && t_ - start < most && text_[t_].isDigit()) ++t_;
    if (t_ == start) return false;
    value = text_.mid(start, t_ - start).toInt();
    return true;
  }

  int TwoDigitYear(int yy, bool rr) const {
    const int century = today_.year() / 100;
    if (!rr) return century * 100 + yy;
    const int current = today_.year() % 100;
    if (yy < 50) return (current < 50 ? century : century + 1) * 100 + yy;
    return (current < 50 ? century - 1 : century) * 100 + yy;
  }

  const char* ReadMonthName(bool full) {
    static const char* const months[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                         "MAY",       "JUNE",     "JULY",     "AUGUST",
                                         "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
    int found = 0;
    for (int m = 0; m < 12 && !found; ++m) {
      const QString name = QLatin1String(months[m]);
      const QString wanted = full ? name : name.left(3);
      if (text_.mid(t_, wanted.size()).compare(wanted, Qt::CaseInsensitive) == 0) {
        found = m + 1;
        t_ += static_cast<int>(wanted.size());
      }
    }
    if (!found) return "ORA-01843: not a valid month";
    Month = found;
    return nullptr;
  }

  const char* ReadMeridian() {
    const QString meridian = text_.mid(t_, 2).toUpper();
    if (meridian != QLatin1String("AM") && meridian != QLatin1String("PM"))
      return "ORA-01855: AM/A.M. or PM/P.M. required";
    Pm = meridian == QLatin1String("PM") ? 1 : 0;
    t_ += 2;
    return nullptr;
  }

  // Any other character of the format stands for itself; any punctuation matches any punctuation.
  const char* ReadLiteral(QChar c) {
    if (t_ >= text_.size()) return "ORA-01861: literal does not match format string";
    const bool bothPunctuation = !c.isLetterOrNumber() && !text_[t_].isLetterOrNumber();
    if (!bothPunctuation && text_[t_].toUpper() != c)
      return "ORA-01861: literal does not match format string";
    ++t_;
    return nullptr;
  }

  const QString& text_;
  QDate today_;
  int t_ = 0;
};

// TO_DATE(text [, format [, nls]]): Oracle's reading of a date by its format model. Known
// elements: YYYY, RRRR, YY, RR, MM, MON, MONTH, DD, HH24, HH12, HH, MI, SS, AM, PM; other
// characters stand for themselves (any punctuation matches any punctuation). What the format does
// not give is taken as Oracle does: the current year and month, the first day, midnight. NULL
// gives NULL.
void ToDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
    return sqlite3_result_null(ctx);
  const QString text = ArgText(argv[0]).trimmed();
  if (text.isEmpty()) return sqlite3_result_null(ctx);
  const QString format = argc > 1 ? ArgText(argv[1]).toUpper() : QStringLiteral("DD-MON-RR");
  auto fail = [&](const char* message) { sqlite3_result_error(ctx, message, -1); };
  DateReading date(text, Context(ctx)->Now().date());
  for (int f = 0; f < format.size();)
    if (const char* error = date.ReadElement(format, f)) return fail(error);
  if (!date.AllRead())
    return fail("ORA-01830: date format picture ends before converting entire input string");
  if (date.TwelveHour && date.Pm >= 0) date.Hour = date.Hour % 12 + (date.Pm == 1 ? 12 : 0);
  const QDate month(date.Year, date.Month, 1);
  if (!month.isValid() || date.Day < 1 || date.Day > month.daysInMonth())
    return fail("ORA-01847: day of month must be between 1 and last day of month");
  ResultText(ctx, QDateTime(QDate(date.Year, date.Month, date.Day),
                            QTime(date.Hour, date.Minute, date.Second), Qt::UTC)
                      .toString(QLatin1String(kDateFormat)));
}

// dmsim_single(value, rows): the value of a subquery used as a value, given its number of rows;
// an error when it has more than one row.
void SingleFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[1]) > 1) return sqlite3_result_error(ctx, kSubqueryRowsMessage, -1);
  sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

QDateTime WallClockFromText(const QString& text, const QString& format) {
  return QDateTime::fromString(text + QStringLiteral(" UTC"), format + QStringLiteral(" t"));
}

int ObjectIdOf(const QString& name) {
  // FNV-1a over the upper-cased name, kept positive like the engine's ids.
  quint32 hash = 2166136261u;
  for (const QChar c : name.toUpper()) {
    hash ^= c.unicode();
    hash *= 16777619u;
  }
  return static_cast<int>(hash & 0x3fffffff) + 1000;
}

bool MatchLike(const QString& value, const QString& pattern, QChar escape, bool sqlServer) {
  const QString v = sqlServer ? value.toCaseFolded() : value;
  const std::vector<PatternItem> items =
      CompilePattern(sqlServer ? pattern.toCaseFolded() : pattern, escape, sqlServer);
  size_t pi = 0;
  int vi = 0;
  size_t starItem = SIZE_MAX;
  int starValue = 0;
  while (vi < v.size()) {
    if (pi < items.size() && items[pi].What == PatternItem::AnyRun) {
      starItem = pi++;
      starValue = vi;
    } else if (pi < items.size() && ItemMatches(items[pi], v[vi])) {
      ++pi;
      ++vi;
    } else if (starItem != SIZE_MAX) {
      pi = starItem + 1;
      vi = ++starValue;
    } else {
      return false;
    }
  }
  while (pi < items.size() && items[pi].What == PatternItem::AnyRun) ++pi;
  return pi == items.size();
}

const char* ColumnLengthFunction(Engine engine) {
  return engine == Engine::Oracle ? "length" : "dmsim_units";
}

bool RegisterFunctions(sqlite3* db, FunctionContext* context) {
  const int utf8 = SQLITE_UTF8;
  const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  bool ok = sqlite3_create_collation(db, "DMCI", SQLITE_UTF8, nullptr, CompareDmci) == SQLITE_OK;
  auto fn = [&](const char* name, int args, int flags, void (*f)(sqlite3_context*, int, sqlite3_value**)) {
    ok = ok && sqlite3_create_function(db, name, args, flags, context, f, nullptr, nullptr) == SQLITE_OK;
  };
  fn("like", 2, pure, LikeFunction);
  fn("like", 3, pure, LikeFunction);
  fn("upper", 1, pure, UpperFunction);
  fn("lower", 1, pure, LowerFunction);
  fn("getdate", 0, utf8, LocalNow);
  fn("getutcdate", 0, utf8, UtcNow);
  fn("dmsim_sysdate", 0, utf8, LocalNow);
  fn("dmsim_session_now", 0, utf8, SessionNow);
  fn("object_id", 1, utf8, ObjectIdFunction);
  fn("dmsim_objid", 1, pure, ObjectIdOfFunction);
  fn("objectproperty", 2, utf8, ObjectPropertyFunction);
  fn("serverproperty", 1, utf8, ServerPropertyFunction);
  fn("dmsim_left", 2, pure, LeftFunction);
  fn("dmsim_right", 2, pure, RightFunction);
  fn("len", 1, pure, LenFunction);
  fn("length", 1, pure, LengthFunction);
  fn("dmsim_units", 1, pure, Utf16UnitsFunction);
  fn("nchar", 1, pure, NCharFunction);
  fn("char", 1, pure, ServerCharFunction);
  fn("chr", 1, pure, ChrFunction);
  fn("substr", 2, pure, SubstrFunction);
  fn("substr", 3, pure, SubstrFunction);
  fn("substring", 2, pure, SubstringFunction);
  fn("substring", 3, pure, SubstringFunction);
  fn("charindex", 2, pure, CharIndexFunction);
  fn("charindex", 3, pure, CharIndexFunction);
  fn("isnull", 2, pure, FirstNotNull);
  fn("nvl", 2, pure, FirstNotNull);
  fn("dmsim_single", 2, utf8, SingleFunction);
  fn("dmsim_cast_int", 3, pure, CastIntFunction);
  fn("to_date", 1, utf8, ToDateFunction);
  fn("to_date", 2, utf8, ToDateFunction);
  fn("to_date", 3, utf8, ToDateFunction);
  fn("dmsim_datetime", 3, pure, DateTimeFunction);
  fn("dmsim_datatype", 1, pure, DataTypeFunction);
  fn("dmsim_typelength", 1, pure, TypeLengthFunction);
  return ok && RegisterArithmeticFunctions(db, context) && RegisterTextFunctions(db, context);
}

}  // namespace amb::dmsim
