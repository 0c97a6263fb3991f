#pragma once
// The column table of one statement build: the table's data-dictionary rows, then the key rows of
// the tables its foreign keys point into, each with its alias, join operator and place in the order.
#include <QString>
#include <vector>

namespace amb {

struct ColumnEntry {
  QString COLNAME;
  QString TBNAME;  // "[OWNER].<table>", or the alias of the entry a chained key was reached from
  QString CMSKEY;
  QString CMSTYPE;
  QString FCOLNAME;
  QString FTBNAME;  // "[OWNER].<table>" of a foreign key
  QString CandidateKey;
  QString SQLCHAR;  // the foreign table's alias
  QString JOINCHAR;
  QString ISKEY;
  int ORDERNO = 0;
};

using ColumnTable = std::vector<ColumnEntry>;

// Two-letter aliases handed out in turn, "AA" first; "AS" and "BY" are words of SQL and skipped.
class AliasCounter {
 public:
  QString Current() const { return QString(first_) + second_; }
  // Gives the current alias and moves on to the next.
  QString Take();

 private:
  void Advance();
  QChar first_{u'A'};
  QChar second_{u'A'};
};

}  // namespace amb
