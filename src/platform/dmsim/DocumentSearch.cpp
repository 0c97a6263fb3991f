/*
 * Serves the platform's document picker and read-only profile window by running SQL on a library
 * database obtained from the session. SearchDocuments collects WHERE conditions joined by AND.
 * Every value goes in as a numbered ?n parameter, and the first condition is always present and
 * drops any profile that has a FOLDER row. ProfileValues reads one PROFILE row by number. Both
 * return nothing and set the error text when the database cannot be had or the query fails.
 */
#include "platform/dmsim/DocumentSearch.h"

#include <QStringList>
#include <QVariant>

namespace amb::dmsim {

namespace {

// Backslashes are escaped first, so the escapes added for % and _ are not doubled; "50%_a" becomes
// "%50\%\_a%", which matches the text anywhere under the query's ESCAPE '\'.
QString LikePattern(const QString& text) {
  QString escaped = text.trimmed();
  escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
  escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The day's first moment, in the text form the query compares CREATION_DATE with.
QString DayStart(const QDate& day) {
  return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

}  // namespace

std::vector<FoundDocument> SearchDocuments(SimSession& session, const QString& library,
                                           const DocumentSearchCriteria& criteria, int limit,
                                           QString* error) {
  std::vector<FoundDocument> found;
  auto db = session.Database(library, error);
  if (!db) return found;
  // The owner is double-quoted so it is read as one identifier.
  const QString owner = QLatin1Char('"') + db->Owner() + QLatin1Char('"');
  QStringList where{
      QStringLiteral("NOT EXISTS (SELECT 1 FROM %1.FOLDER F WHERE F.DOCNUMBER = P.DOCNUMBER)").arg(owner)};
  std::vector<QVariant> binds;
  // The placeholder is numbered after the push, so the first value is ?1; the author's one value
  // is referred to twice in its condition.
  const auto bind = [&binds](const QVariant& value) {
    binds.push_back(value);
    return QStringLiteral("?%1").arg(binds.size());
  };
  if (!criteria.Number.trimmed().isEmpty()) {
    bool ok = false;
    const int number = criteria.Number.trimmed().toInt(&ok);
    if (!ok) {
      if (error) *error = QStringLiteral("A document number is a whole number.");
      return found;
    }
    where << QStringLiteral("P.DOCNUMBER = ") + bind(number);
  }
  if (!criteria.Name.trimmed().isEmpty())
    where << QStringLiteral("UPPER(P.DOCNAME) LIKE UPPER(%1) ESCAPE '\\'")
                 .arg(bind(LikePattern(criteria.Name)));
  if (!criteria.Author.trimmed().isEmpty()) {
    const QString mark = bind(LikePattern(criteria.Author));
    where
        << QStringLiteral(
               "(UPPER(A.USER_ID) LIKE UPPER(%1) ESCAPE '\\' OR UPPER(A.FULL_NAME) LIKE UPPER(%1) ESCAPE '\\')")
               .arg(mark);
  }
  if (criteria.CreatedFrom.isValid())
    where << QStringLiteral("P.CREATION_DATE >= ") + bind(DayStart(criteria.CreatedFrom));
  // The end day counts in full by comparing with the next day's start; the top date is skipped so
  // addDays never goes past it, and it then means no upper bound.
  if (criteria.CreatedTo.isValid() && criteria.CreatedTo < QDate(9999, 12, 31))
    where << QStringLiteral("P.CREATION_DATE < ") + bind(DayStart(criteria.CreatedTo.addDays(1)));
  const RawResult r = db->Run(
      QStringLiteral("SELECT P.DOCNUMBER, P.DOCNAME, A.USER_ID, P.CREATION_DATE FROM %1.PROFILE P "
                     "LEFT JOIN %1.PEOPLE A ON A.SYSTEM_ID = P.AUTHOR WHERE %2 ORDER BY P.DOCNUMBER LIMIT %3")
          .arg(owner, where.join(QStringLiteral(" AND ")), QString::number(limit)),
      binds);
  if (!r.Ok) {
    if (error) *error = r.Message;
    return found;
  }
  for (const auto& row : r.Rows)
    found.push_back({row[0].toInt(), row[1].toString(), row[2].toString(), row[3].toString()});
  return found;
}

std::vector<std::pair<QString, QString>> ProfileValues(SimSession& session, const QString& library,
                                                       int docnumber, QString* error) {
  std::vector<std::pair<QString, QString>> values;
  auto db = session.Database(library, error);
  if (!db) return values;
  const RawResult r = db->Run(
      QStringLiteral("SELECT * FROM \"%1\".PROFILE WHERE DOCNUMBER = ?1").arg(db->Owner()), {docnumber});
  // A query that ran but found no row is told apart from one that failed.
  if (!r.Ok || r.Rows.empty()) {
    if (error)
      *error = r.Ok ? QStringLiteral("Document #%1 does not exist in library %2.")
                          .arg(QString::number(docnumber), library)
                    : r.Message;
    return values;
  }
  for (qsizetype c = 0; c < r.Columns.size(); ++c) {
    const QVariant& value = r.Rows[0][size_t(c)];
    values.emplace_back(r.Columns[c], value.isNull() ? QString() : value.toString());
  }
  return values;
}

}  // namespace amb::dmsim
