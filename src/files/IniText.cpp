#include "files/IniText.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace amb {

namespace {

const QString kGeneral = QStringLiteral("general");

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool KeptInKey(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'-' || c == u'.';
}

// "%XX" for a character up to 0xFF, "%UXXXX" above; "/" (a group's end) as "\".
QByteArray EscapedKey(QStringView key) {
  QByteArray out;
  for (const QChar qc : key) {
    const char16_t c = qc.unicode();
    if (c == u'/') {
      out += '\\';
    } else if (KeptInKey(c)) {
      out += static_cast<char>(c);
    } else if (c <= 0xFF) {
      out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    } else {
      out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
    }
  }
  return out;
}

QString UnescapedKey(QStringView raw) {
  // Most keys hold nothing escaped.
  if (!raw.contains(u'%') && !raw.contains(u'\\')) return raw.toString();
  QString out;
  for (qsizetype i = 0; i < raw.size();) {
    const QChar c = raw.at(i);
    if (c == u'\\') {
      out += u'/';
      ++i;
      continue;
    }
    const qsizetype digitsAt = i + 1 + (i + 1 < raw.size() && raw.at(i + 1) == u'U' ? 1 : 0);
    const qsizetype digits = digitsAt > i + 1 ? 4 : 2;
    bool ok = false;
    const ushort code =
        c == u'%' && digitsAt + digits <= raw.size() ? raw.sliced(digitsAt, digits).toUShort(&ok, 16) : 0;
    if (!ok) {
      out += c;
      ++i;
      continue;
    }
    out += QChar(code);
    i = digitsAt + digits;
  }
  return out;
}

QByteArray EscapedChar(char16_t c) {
  switch (c) {
    case u'\a':
      return "\\a";
    case u'\b':
      return "\\b";
    case u'\f':
      return "\\f";
    case u'\n':
      return "\\n";
    case u'\r':
      return "\\r";
    case u'\t':
      return "\\t";
    case u'\v':
      return "\\v";
    case u'"':
      return "\\\"";
    case u'\\':
      return "\\\\";
    default:
      return {};
  }
}

// Control characters as escapes, the value in quotes where a separator or an edge blank would
// otherwise be lost; a text that starts with "@" gets a second one, as typed values start with one.
QByteArray EscapedValue(const QString& value) {
  const auto plain = [](QChar c) {
    return c >= u' ' && c != u'\x7F' && c != u'"' && c != u'\\' && c != u';' && c != u',' && c != u'=';
  };
  if (!value.startsWith(u'@') && !value.startsWith(u' ') && !value.endsWith(u' ') &&
      std::all_of(value.begin(), value.end(), plain))
    return value.toUtf8();
  QString out;
  bool quote = false;
  bool hexBefore = false;  // a hex digit after "\x.." would be read as part of it
  for (const QChar qc : (value.startsWith(u'@') ? u'@' + value : value)) {
    const char16_t c = qc.unicode();
    quote = quote || c == u';' || c == u',' || c == u'=';
    const QByteArray named = EscapedChar(c);
    if (!named.isEmpty()) {
      out += QLatin1String(named);
      hexBefore = false;
    } else if (c < 0x20 || c == 0x7F || (hexBefore && IsHexDigit(c))) {
      out += QStringLiteral("\\x") + QString::number(c, 16);
      hexBefore = true;
    } else {
      out += qc;
      hexBefore = false;
    }
  }
  if (quote || out.startsWith(u' ') || out.endsWith(u' ')) out = u'"' + out + u'"';
  return out.toUtf8();
}

// The escape at `i` (just after its backslash); moves `i` past it.
QChar UnescapedChar(QStringView raw, qsizetype& i) {
  const QChar c = raw.at(i++);
  switch (c.unicode()) {
    case u'a':
      return u'\a';
    case u'b':
      return u'\b';
    case u'f':
      return u'\f';
    case u'n':
      return u'\n';
    case u'r':
      return u'\r';
    case u't':
      return u'\t';
    case u'v':
      return u'\v';
    case u'x': {
      char16_t code = 0;
      while (i < raw.size() && IsHexDigit(raw.at(i).unicode()))
        code = static_cast<char16_t>(code * 16 + raw.sliced(i++, 1).toUShort(nullptr, 16));
      return QChar(code);
    }
    default:
      if (c >= u'0' && c <= u'7') {
        char16_t code = static_cast<char16_t>(c.unicode() - u'0');
        while (i < raw.size() && raw.at(i) >= u'0' && raw.at(i) <= u'7')
          code = static_cast<char16_t>(code * 8 + (raw.at(i++).unicode() - u'0'));
        return QChar(code);
      }
      return c;  // '"', '\'', '?', '\\' and anything else stand for themselves
  }
}

// Quotes and escapes undone; unquoted blanks at an item's edges dropped, an unquoted ";" ends the
// value and an unquoted "," separates list items.
QString UnescapedValue(QStringView raw) {
  // Most values are plain text: no quotes, escapes, separators nor comment.
  if (std::none_of(raw.begin(), raw.end(),
                   [](QChar c) { return c == u'"' || c == u'\\' || c == u';' || c == u','; }))
    return raw.trimmed().toString();
  QStringList items;
  QString item;
  qsizetype kept = 0;  // the item's length up to its last quoted or escaped character
  bool quoted = false;
  const auto endItem = [&] {
    qsizetype end = item.size();
    while (end > kept && item.at(end - 1).isSpace()) --end;
    items << item.left(end);
    item.clear();
    kept = 0;
  };
  for (qsizetype i = 0; i < raw.size();) {
    const QChar c = raw.at(i++);
    if (c == u'"') {
      quoted = !quoted;
      kept = item.size();
    } else if (c == u'\\' && i < raw.size()) {
      item += UnescapedChar(raw, i);
      kept = item.size();
    } else if (!quoted && c == u';') {
      break;
    } else if (!quoted && c == u',') {
      endItem();
    } else if (quoted || !c.isSpace() || !item.isEmpty()) {
      item += c;
      if (quoted) kept = item.size();
    }
  }
  endItem();
  return items.join(QStringLiteral(", "));
}

// "[General]" holds keys of no section; a section of that name is written "[%General]".
QString SectionOf(const QString& raw) {
  if (raw.compare(kGeneral, Qt::CaseInsensitive) == 0) return {};
  if (raw.size() == kGeneral.size() + 1 && raw.startsWith(u'%') &&
      raw.mid(1).compare(kGeneral, Qt::CaseInsensitive) == 0)
    return raw.mid(1) + u'/';
  return UnescapedKey(raw) + u'/';
}

QByteArray SectionLine(const QString& section) {
  if (section.isEmpty()) return "[General]\n";
  if (section.compare(kGeneral, Qt::CaseInsensitive) == 0) return "[%" + section.toUtf8() + "]\n";
  return '[' + EscapedKey(section) + "]\n";
}

// The number of the line `at` is on, from 1.
qsizetype LineAt(const QByteArray& text, qsizetype at) {
  return text.left(at).count('\n') + 1;
}

// Where the first byte that is not UTF-8 lies, or -1.
qsizetype FirstNonUtf8(const QByteArray& text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  for (qsizetype at = 0, end = 0; at < text.size(); at = end + 1) {
    end = text.indexOf('\n', at);
    if (end < 0) end = text.size();
    const QString line = decoder(QByteArrayView(text).sliced(at, end - at));
    if (decoder.hasError()) return at;
  }
  return -1;
}

// Whether a value stops inside its quotes: its line was cut there.
bool EndsInsideQuotes(QStringView raw) {
  bool quoted = false;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'\\') {
      ++i;
    } else if (!quoted && c == u';') {
      break;
    }
  }
  return quoted;
}

// Why a line of the text cannot be taken up, or empty.
QString LineFault(QStringView trimmed, bool ended) {
  if (trimmed.contains(QChar(0))) return QStringLiteral("holds a NUL character");
  if (trimmed.startsWith(u'[') && !trimmed.contains(u']'))
    return QStringLiteral("opens a section it does not close");
  const qsizetype equals = trimmed.indexOf(u'=');
  if (!ended && equals >= 0 && EndsInsideQuotes(trimmed.sliced(equals + 1)))
    return QStringLiteral("has no end inside a quoted value: the file was cut short");
  return {};
}

// A line that is neither a section, a key nor a comment says nothing a save would keep.
bool StrayLine(QStringView trimmed) {
  return !trimmed.startsWith(u'[') && !trimmed.contains(u'=');
}

}  // namespace

IniValues ParseIniText(const QByteArray& text, QString* fault, QStringList* skipped) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString all = decoder(text);
  if (decoder.hasError()) {
    if (fault) *fault = QStringLiteral("line %1 is not UTF-8 text").arg(LineAt(text, FirstNonUtf8(text)));
    return {};
  }
  IniValues values;
  QString section;
  qsizetype number = 0;
  for (qsizetype at = 0, end = 0; at < all.size(); at = end + 1) {
    ++number;
    end = all.indexOf(u'\n', at);
    const bool ended = end >= 0;
    if (!ended) end = all.size();
    QStringView line = QStringView(all).sliced(at, end - at);
    if (line.startsWith(QChar(0xFEFF))) line = line.sliced(1);
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
    if (const QString why = LineFault(trimmed, ended); !why.isEmpty()) {
      if (fault) *fault = QStringLiteral("line %1 %2").arg(QString::number(number), why);
      return {};
    }
    if (StrayLine(trimmed)) {
      if (skipped) *skipped << QStringLiteral("line %1 (%2)").arg(QString::number(number), trimmed);
      continue;
    }
    if (trimmed.startsWith(u'[')) {
      section = SectionOf(trimmed.sliced(1, trimmed.indexOf(u']') - 1).toString());
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    QString value = UnescapedValue(line.sliced(equals + 1));
    if (value == QLatin1String("@Invalid()")) continue;
    if (value.startsWith(QLatin1String("@@"))) value.remove(0, 1);
    values.insert_or_assign(values.end(), section + UnescapedKey(line.first(equals).trimmed()),
                            std::move(value));
  }
  return values;
}

// The keys of one section lie together in the keys' order: the sections are written as they come,
// after the keys of no section, without a copy of the values.
QByteArray IniText(const IniValues& values) {
  QByteArray text;
  const auto write = [&text](QStringView key, const QString& value) {
    text += EscapedKey(key);
    text += '=';
    text += EscapedValue(value);
    text += '\n';
  };
  bool general = false;
  for (const auto& [key, value] : values) {
    if (key.contains(u'/')) continue;
    if (!general) text += SectionLine({});
    general = true;
    write(key, value);
  }
  QStringView section;
  bool first = true;
  for (const auto& [key, value] : values) {
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0) continue;
    const QStringView name = QStringView(key).first(slash);
    if (first || name != section) {
      if (!text.isEmpty()) text += '\n';
      text += SectionLine(name.toString());
      section = name;
      first = false;
    }
    write(QStringView(key).sliced(slash + 1), value);
  }
  return text;
}

}  // namespace amb
