#pragma once
// Turns a column table into the statement of one kind: every entry, visited in order, adds its
// pieces to the kind's lists, and the statement is joined from the lists at the end.
#include <QString>
#include <optional>

#include "pickers/ColumnTable.h"

namespace amb {

// The ten kinds a table statement can be built as.
bool IsStatementKind(const QString& upperKind);

class StatementAssembler {
 public:
  StatementAssembler(QString table, QString kind, bool oracle);

  void Visit(ColumnEntry entry);
  // The statement; nothing when a list that the kind needs stayed empty.
  std::optional<QString> Statement() const;

 private:
  void VisitSelect(ColumnEntry& entry);
  void VisitKeySelection(ColumnEntry& entry);
  void VisitKeyCondition(const ColumnEntry& entry);
  void VisitUpdate(const ColumnEntry& entry);
  void VisitInsert(const ColumnEntry& entry);

  bool Own(const ColumnEntry& entry) const { return entry.TBNAME == ownTable_; }
  QString Quote(const ColumnEntry& entry) const;
  QString TypedValue(const ColumnEntry& entry, const QString& placeholder) const;
  void FollowJoin(const ColumnEntry& entry);

  std::optional<QString> SelectStatement() const;
  std::optional<QString> KeySelection() const;
  std::optional<QString> InsertStatement() const;
  std::optional<QString> UpdateStatement(bool withKeys) const;

  QString table_;
  QString kind_;
  QString ownTable_;  // "[OWNER].<table>"
  bool oracle_;

  QString selectList_, tableList_, joinList_;
  QString keyList_, keyTableList_, keyJoinList_, orderList_, nameList_, primaryColumn_;
  QString keyConditions_;
  QString columnList_, foreignColumnList_, valueList_, foreignValueList_;
  QString assignments_, foreignAssignments_;
  int keyCount_ = 0;
  bool previousKeyJoined_ = false;  // the last key entry joined its table with " = "
};

}  // namespace amb
