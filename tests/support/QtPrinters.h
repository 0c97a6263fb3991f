#pragma once
// How a failed comparison shows Qt values: as text, not as the bytes of the object. Every test
// source sees these (the test targets include this header first), so one type prints one way
// throughout a test program.
#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

// A view of text would otherwise print as the list of its characters.
inline void PrintTo(QLatin1String text, std::ostream* os) {
  PrintTo(QString(text), os);
}

inline void PrintTo(QStringView text, std::ostream* os) {
  PrintTo(text.toString(), os);
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) *os << ", ";
    PrintTo(texts[i], os);
  }
  *os << '}';
}

inline void PrintTo(QChar character, std::ostream* os) {
  *os << '\'' << QString(character).toStdString() << '\'';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QDate& date, std::ostream* os) {
  *os << date.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QTime& time, std::ostream* os) {
  *os << time.toString(Qt::ISODateWithMs).toStdString();
}

inline void PrintTo(const QDateTime& moment, std::ostream* os) {
  *os << moment.toString(Qt::ISODateWithMs).toStdString();
}

inline void PrintTo(const QVariant& value, std::ostream* os) {
  if (!value.isValid()) {
    *os << "(no value)";
    return;
  }
  *os << value.typeName() << ' ';
  PrintTo(value.toString(), os);
}
