/*
 * Assembles one SQL statement of a given kind from the column table, one entry at a time. Visit
 * routes each entry to the handler for the kind, which adds pieces to lists kept in the object:
 * select and table lists, key and order lists, key conditions, assignments, and insert columns and
 * values. Entries must arrive in order-number order, because previousKeyJoined_ carries the join
 * operator of the last chained key into the next one and decides whether that one nests inside the
 * previous sub-query. Statement then joins the lists, giving nothing when a list the kind needs
 * stayed empty. Values appear as placeholders: #COLNAME# for a column's own value and #REF:...#
 * for one read from a foreign table.
 */
#include "pickers/StatementAssembler.h"

#include <QStringList>

#include "common/TextSemantics.h"

namespace amb {

namespace {

const QChar DQ = u'"';

bool KindIs(const QString& kind, const char* name) {
  return kind == QLatin1String(name);
}

void Append(QString& list, const QString& item, const QString& separator = QStringLiteral(", ")) {
  // The separator goes only between items, never in front of the first one.
  if (!list.isEmpty()) list += separator;
  list += item;
}

void Prepend(QString& list, const QString& item, const QString& separator = QStringLiteral(", ")) {
  list = list.isEmpty() ? item : item + separator + list;
}

// Takes `suffix` off the end of `text`, giving what was taken.
QString TakeOff(QString& text, QChar suffix) {
  // Only one character is taken, and only when the text ends with it; otherwise the text is
  // unchanged and an empty text comes back.
  if (!text.endsWith(suffix)) return {};
  text.chop(1);
  return QString(suffix);
}

QString ForeignReference(const ColumnEntry& e) {
  // For example, FCOLNAME SYSTEM_ID, FTBNAME [OWNER].GROUPS, CandidateKey GROUP_ID and COLNAME
  // GROUP_ID give "#REF:SELECT SYSTEM_ID FROM [OWNER].GROUPS WHERE GROUP_ID = '#GROUP_ID#'#". The
  // final # closes the reference, and TakeOff removes it when a later key must nest inside.
  return QStringLiteral("#REF:SELECT %1 FROM %2 WHERE %3 = '#%4#'#")
      .arg(e.FCOLNAME, e.FTBNAME, e.CandidateKey, e.COLNAME);
}

bool IsKeyKind(const QString& kind) {
  return KindIs(kind, "SELALLKEYS") || KindIs(kind, "SELKEYSORDERED") || KindIs(kind, "SELALLKEYSANDNAMES");
}

bool IsKeyConditionKind(const QString& kind) {
  return KindIs(kind, "SELSIDFROMKEY") || KindIs(kind, "UPDATEFROMKEY") || KindIs(kind, "DELETEFROMKEY");
}

}  // namespace

bool IsStatementKind(const QString& upperKind) {
  static const QStringList kinds = {QStringLiteral("SELECT"),         QStringLiteral("INSERT"),
                                    QStringLiteral("UPDATE"),         QStringLiteral("DELETE"),
                                    QStringLiteral("UPDATEFROMKEY"),  QStringLiteral("SELALLKEYS"),
                                    QStringLiteral("SELKEYSORDERED"), QStringLiteral("SELALLKEYSANDNAMES"),
                                    QStringLiteral("SELSIDFROMKEY"),  QStringLiteral("DELETEFROMKEY")};
  return kinds.contains(upperKind);
}

StatementAssembler::StatementAssembler(QString table, QString kind, bool oracle)
    : table_(std::move(table)),
      kind_(std::move(kind)),
      ownTable_(QStringLiteral("[OWNER].") + table_),
      oracle_(oracle),
      keyTableList_(ownTable_) {}

// The entry is taken by value, so a handler that changes its JOINCHAR does not touch the caller's
// table. DELETE has no handler because its statement needs no columns.
void StatementAssembler::Visit(ColumnEntry entry) {
  if (KindIs(kind_, "SELECT"))
    VisitSelect(entry);
  else if (IsKeyKind(kind_))
    VisitKeySelection(entry);
  else if (IsKeyConditionKind(kind_))
    VisitKeyCondition(entry);
  else if (KindIs(kind_, "UPDATE"))
    VisitUpdate(entry);
  else if (KindIs(kind_, "INSERT"))
    VisitInsert(entry);
}

QString StatementAssembler::Quote(const ColumnEntry& entry) const {
  // A CMSTYPE that Val reads as 4 goes unquoted; every other value is quoted.
  return Val(entry.CMSTYPE) == 4 ? QString() : QStringLiteral("'");
}

// A value as the column's type needs it: Oracle reads dates and times through TO_DATE.
QString StatementAssembler::TypedValue(const ColumnEntry& entry, const QString& placeholder) const {
  const QString quoted = Quote(entry) + placeholder + Quote(entry);
  const double type = Val(entry.CMSTYPE);
  // Types 1 and 8 take the date form and type 2 the time form, on Oracle only; elsewhere the
  // quoted placeholder stands as it is.
  if (oracle_ && (type == 1 || type == 8)) return QStringLiteral("TO_DATE(%1, 'DD-MON-RRRR')").arg(quoted);
  if (oracle_ && type == 2) return QStringLiteral("TO_DATE(%1, 'HH24:MI:SS')").arg(quoted);
  return quoted;
}

void StatementAssembler::FollowJoin(const ColumnEntry& entry) {
  // Set by each chained key so the next one knows whether to nest; the trim makes " = " and "="
  // count alike.
  previousKeyJoined_ = Trim(entry.JOINCHAR) == QLatin1String("=");
}

void StatementAssembler::VisitSelect(ColumnEntry& e) {
  const bool alias = !e.SQLCHAR.isEmpty();
  // Columns that are not foreign keys are selected. A key row reached through an alias is selected
  // under that alias and named after its CandidateKey, for example AA.GROUP_ID "GROUP_ID", and its
  // table is listed once as "[OWNER].GROUPS AA".
  if (e.CMSKEY != QLatin1String("X") && e.CMSKEY != QLatin1String("F")) {
    Append(selectList_, alias ? e.SQLCHAR + u'.' + e.COLNAME + u' ' + DQ + e.CandidateKey + DQ
                              : e.TBNAME + u'.' + e.COLNAME);
    const QString tableItem = alias ? e.TBNAME + u' ' + e.SQLCHAR : e.TBNAME;
    // The containment test looks at the whole list text, so an item already contained in it is not
    // added again.
    if (!tableList_.contains(tableItem)) Append(tableList_, tableItem);
    return;
  }
  static const QStringList innerJoined = {QStringLiteral("PEOPLEGROUPS"), QStringLiteral("SEARCH_FORM"),
                                          QStringLiteral("COMPAT_APPS")};
  // For these three tables every foreign join becomes " = ", whatever operator the entry carries.
  if (innerJoined.contains(table_)) e.JOINCHAR = QStringLiteral(" = ");
  // A foreign key becomes a join condition, with the foreign side (its alias where it has one) on
  // the left and the referring column on the right.
  Append(joinList_,
         (alias ? e.SQLCHAR : e.FTBNAME) + u'.' + e.FCOLNAME + e.JOINCHAR + e.TBNAME + u'.' + e.COLNAME,
         QStringLiteral(" AND "));
}

void StatementAssembler::VisitKeySelection(ColumnEntry& e) {
  // For SELALLKEYSANDNAMES, a P column that Own accepts is held for the front of the column list
  // and does not count as a key. Other unkeyed columns it accepts go into the name list when their
  // name contains NAME or DESC.
  if (KindIs(kind_, "SELALLKEYSANDNAMES") && Own(e)) {
    if (e.CMSKEY == QLatin1String("P")) {
      primaryColumn_ = e.TBNAME + u'.' + e.COLNAME;
      return;
    }
    if ((e.CMSKEY == QLatin1String("N") || e.CMSKEY.isEmpty()) &&
        (e.COLNAME.contains(QLatin1String("NAME")) || e.COLNAME.contains(QLatin1String("DESC"))))
      Append(nameList_, e.TBNAME + u'.' + e.COLNAME);
  }
  if (e.ISKEY != QLatin1String("Y")) return;
  // A worked example with three keys: the key list grows K1, then K1, K2, then K3, K1, K2. The
  // order list grows O1, then O2, O1, then O3, O2, O1, because its test is >= 2.
  ++keyCount_;
  const bool alias = !e.SQLCHAR.isEmpty();
  const QString key = alias ? QStringLiteral("UPPER(%1.%2) %3%2%3").arg(e.SQLCHAR, e.CandidateKey, DQ)
                            : QStringLiteral("UPPER(%1.%2) %3%2%3").arg(e.TBNAME, e.COLNAME, DQ);
  // The first two keys keep their order; every further key goes in front.
  keyCount_ > 2 ? Prepend(keyList_, key) : Append(keyList_, key);
  QString keyTable = Trim(e.FTBNAME);
  if (!keyTable.isEmpty() && alias) keyTable += u' ' + e.SQLCHAR;
  // The foreign tables of keys are listed once each, with their alias where they have one.
  if (!keyTable.isEmpty() && !keyTableList_.contains(keyTable)) Append(keyTableList_, keyTable);
  if (e.CMSKEY == QLatin1String("X")) {
    // Only SELALLKEYSANDNAMES forces chained keys to join with " = "; the other key kinds keep the
    // entry's own operator.
    if (KindIs(kind_, "SELALLKEYSANDNAMES")) e.JOINCHAR = QStringLiteral(" = ");
    Append(
        keyJoinList_,
        (alias ? e.SQLCHAR : Trim(e.FTBNAME)) + u'.' + e.FCOLNAME + e.JOINCHAR + e.TBNAME + u'.' + e.COLNAME,
        QStringLiteral(" AND "));
  }
  const QString order = alias ? QStringLiteral("RTRIM(LTRIM(%1.%2))").arg(e.SQLCHAR, e.CandidateKey)
                              : QStringLiteral("RTRIM(LTRIM(%1.%2))").arg(e.TBNAME, e.COLNAME);
  keyCount_ >= 2 ? Prepend(orderList_, order) : Append(orderList_, order);
}

void StatementAssembler::VisitKeyCondition(const ColumnEntry& e) {
  // Non-key entries form no condition, but UPDATEFROMKEY still sends them to the SET list.
  if (e.ISKEY != QLatin1String("Y")) {
    if (KindIs(kind_, "UPDATEFROMKEY")) VisitUpdate(e);
    return;
  }
  if (e.CMSKEY != QLatin1String("C") && e.CMSKEY != QLatin1String("X")) return;
  // Without a CandidateKey, the condition compares the column with its placeholder, for example
  // GROUP_ID = '#GROUP_ID#' for a quoted type. With one, it reads the value through a sub-query on
  // the foreign table.
  const QString condition = e.CandidateKey.isEmpty()
                                ? QStringLiteral("%1 = %2#%1#%2").arg(e.COLNAME, Quote(e))
                                : QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4 = '#%1#')")
                                      .arg(e.COLNAME, e.FCOLNAME, e.FTBNAME, e.CandidateKey);
  if (e.CMSKEY == QLatin1String("C")) {
    // Candidate keys go in front of the conditions gathered so far.
    Prepend(keyConditions_, condition, QStringLiteral(" AND "));
  } else {
    // A key reached through a chained foreign key lands inside the sub-query it was reached from.
    QString taken;
    if (!keyConditions_.isEmpty()) {
      // For example, after "A = (SELECT S FROM T WHERE B = '#A#')" the closing bracket is taken
      // off, so the next condition lands inside: "... WHERE B = '#A#' AND C = ...)".
      if (previousKeyJoined_) taken = TakeOff(keyConditions_, u')');
      keyConditions_ += QStringLiteral(" AND ");
    }
    keyConditions_ += condition + taken;
  }
  FollowJoin(e);
  if (KindIs(kind_, "UPDATEFROMKEY")) VisitUpdate(e);
}

void StatementAssembler::VisitUpdate(const ColumnEntry& e) {
  // SYSTEM_ID is never assigned, and entries that Own rejects are used only when they are keys.
  if (Own(e) && e.COLNAME == QLatin1String("SYSTEM_ID")) return;
  if (!Own(e) && e.ISKEY != QLatin1String("Y")) return;
  if (e.CMSKEY != QLatin1String("X")) {
    // An entry with a CandidateKey but no foreign table, such as a C key row reached from a
    // foreign key, is not assigned.
    if (!e.CandidateKey.isEmpty() && e.FTBNAME.isEmpty()) return;
    // A plain foreign key takes its value from the foreign table through a #REF reference; other
    // columns take their typed placeholder.
    const QString value =
        e.CMSKEY == QLatin1String("F") ? ForeignReference(e) : TypedValue(e, u'#' + e.COLNAME + u'#');
    Append(assignments_, e.COLNAME + QStringLiteral(" = ") + value);
    return;
  }
  QString paren, hash;
  if (!foreignAssignments_.isEmpty()) {
    // When the previous chained key joined with "=", its closing ")" and then "#" are taken off
    // and put back after the new part, so the new part nests inside the previous reference;
    // otherwise it becomes a separate assignment.
    if (previousKeyJoined_) {
      paren = TakeOff(foreignAssignments_, u')');
      hash = TakeOff(foreignAssignments_, u'#');
      foreignAssignments_ += QStringLiteral(" AND ");
    } else {
      foreignAssignments_ += QStringLiteral(", ");
    }
  }
  foreignAssignments_ += e.COLNAME + QStringLiteral(" = (") + ForeignReference(e) + u')' + hash + paren;
  FollowJoin(e);
}

void StatementAssembler::VisitInsert(const ColumnEntry& e) {
  if (!Own(e) && e.ISKEY != QLatin1String("Y")) return;
  if (e.CMSKEY != QLatin1String("X")) {
    if (!e.CandidateKey.isEmpty() && e.FTBNAME.isEmpty()) return;
    Append(columnList_, e.COLNAME);
    Append(valueList_,
           TypedValue(e, e.CandidateKey.isEmpty() ? u'#' + e.COLNAME + u'#' : ForeignReference(e)));
    return;
  }
  // Only columns that Own accepts add to the column list; a chained key adds only a value, joined
  // into the previous reference.
  if (Own(e)) Append(foreignColumnList_, e.COLNAME);
  QString paren, hash;
  if (!foreignValueList_.isEmpty()) {
    if (previousKeyJoined_) {
      paren = TakeOff(foreignValueList_, u')');
      hash = TakeOff(foreignValueList_, u'#');
      // Nested values repeat the column name: " AND COL = " goes inside the previous reference,
      // ahead of the new one.
      foreignValueList_ += QStringLiteral(" AND ") + e.COLNAME + QStringLiteral(" = ");
    } else {
      foreignValueList_ += QStringLiteral(", ");
    }
  }
  foreignValueList_ += u'(' + ForeignReference(e) + u')' + hash + paren;
  FollowJoin(e);
}

std::optional<QString> StatementAssembler::Statement() const {
  if (KindIs(kind_, "SELECT")) return SelectStatement();
  if (IsKeyKind(kind_)) return KeySelection();
  if (KindIs(kind_, "INSERT")) return InsertStatement();
  if (KindIs(kind_, "UPDATE")) return UpdateStatement(false);
  if (KindIs(kind_, "UPDATEFROMKEY")) return UpdateStatement(true);
  // DELETE removes every row; the key kinds below give nothing without at least one key condition.
  if (KindIs(kind_, "DELETE")) return QStringLiteral("DELETE FROM ") + ownTable_;
  if (keyConditions_.isEmpty()) return std::nullopt;
  if (KindIs(kind_, "SELSIDFROMKEY"))
    return QStringLiteral("SELECT SYSTEM_ID FROM %1 WHERE %2").arg(ownTable_, keyConditions_);
  return QStringLiteral("DELETE FROM %1 WHERE %2").arg(ownTable_, keyConditions_);
}

std::optional<QString> StatementAssembler::SelectStatement() const {
  QString tables = tableList_;
  // The table's own name is added when no visited column named it, so FROM always lists at least
  // the table itself.
  if (!tables.contains(ownTable_)) Append(tables, ownTable_);
  if (selectList_.isEmpty() || tables.isEmpty()) return std::nullopt;
  QString statement = QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + tables;
  if (!joinList_.isEmpty()) statement += QStringLiteral(" WHERE ") + joinList_;
  return statement;
}

std::optional<QString> StatementAssembler::KeySelection() const {
  if (keyList_.isEmpty() || keyTableList_.isEmpty()) return std::nullopt;
  QString columns = keyList_;
  // SELKEYSORDERED puts the table's SYSTEM_ID first and orders by the trimmed keys;
  // SELALLKEYSANDNAMES puts the primary column first and the names last.
  if (KindIs(kind_, "SELKEYSORDERED")) columns = ownTable_ + QStringLiteral(".SYSTEM_ID, ") + columns;
  if (KindIs(kind_, "SELALLKEYSANDNAMES")) {
    if (!primaryColumn_.isEmpty()) columns = primaryColumn_ + QStringLiteral(", ") + columns;
    if (!nameList_.isEmpty()) columns += QStringLiteral(", ") + nameList_;
  }
  QString statement = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + keyTableList_;
  if (!keyJoinList_.isEmpty()) statement += QStringLiteral(" WHERE ") + keyJoinList_;
  if (KindIs(kind_, "SELKEYSORDERED")) statement += QStringLiteral(" ORDER BY ") + orderList_;
  return statement;
}

std::optional<QString> StatementAssembler::InsertStatement() const {
  if (columnList_.isEmpty() || valueList_.isEmpty()) return std::nullopt;
  QString columns = columnList_;
  // Plain columns and their values come first and foreign ones after, each pair of lists having
  // been built side by side.
  if (!foreignColumnList_.isEmpty()) columns += QStringLiteral(", ") + foreignColumnList_;
  QString values = valueList_;
  if (!foreignValueList_.isEmpty()) values += QStringLiteral(", ") + foreignValueList_;
  return QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(ownTable_, columns, values);
}

std::optional<QString> StatementAssembler::UpdateStatement(bool withKeys) const {
  // UPDATEFROMKEY needs both assignments and a key condition; UPDATE applies to every row, with no
  // WHERE clause.
  if (assignments_.isEmpty() || (withKeys && keyConditions_.isEmpty())) return std::nullopt;
  QString statement = QStringLiteral("UPDATE %1 SET %2").arg(ownTable_, assignments_);
  if (!foreignAssignments_.isEmpty()) statement += QStringLiteral(", ") + foreignAssignments_;
  if (withKeys) statement += QStringLiteral(" WHERE ") + keyConditions_;
  return statement;
}

}  // namespace amb
