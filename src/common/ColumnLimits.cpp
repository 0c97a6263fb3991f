// Column limits counted as the library's engine counts and said as a reader counts.
#include "common/ColumnLimits.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace amb {

namespace {

// The characters a reader sees in `text`: a letter with its marks, a flag or a joined emoji is one.
qsizetype ReaderCharacters(const QString& text) {
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (boundaries.toNextBoundary() > 0) ++count;
  return count;
}

bool HoldsPairs(const QString& text) {
  return ColumnPlaces(text, dm::ColumnUnits::Characters) < text.size();
}

}  // namespace

qsizetype ColumnPlaces(const QString& text, dm::ColumnUnits units) {
  if (units == dm::ColumnUnits::Utf16) return text.size();
  qsizetype places = text.size();
  for (qsizetype i = 1; i < text.size(); ++i)
    if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) --places;
  return places;
}

QString LongerThanColumn(const QString& text, int places, dm::ColumnUnits units) {
  const qsizetype taken = ColumnPlaces(text, units);
  if (taken <= places) return {};
  const qsizetype seen = ReaderCharacters(text);
  if (seen == taken) return QStringLiteral("longer than %1 characters").arg(places);
  QStringList reasons;
  if (units == dm::ColumnUnits::Utf16 && HoldsPairs(text))
    reasons << QStringLiteral("a character beyond the first plane (such as an emoji) takes two");
  if (seen < ColumnPlaces(text, dm::ColumnUnits::Characters))
    reasons << QStringLiteral(
        "a character joined of several (a letter and its mark, a flag) takes one for each part");
  return QStringLiteral("longer than %1 places: its %2 characters take %3, as %4")
      .arg(QString::number(places), QString::number(seen), QString::number(taken),
           reasons.join(QStringLiteral(", and ")));
}

}  // namespace amb
