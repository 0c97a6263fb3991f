#pragma once
// The lookup window's work apart from its widgets: loading the list of a table's rows for a
// request, searching it on one column and handing the chosen rows back.
#include <QString>
#include <QStringList>
#include <vector>

#include "pickers/LookupModel.h"
#include "pickers/LookupRequest.h"

namespace amb {

struct SharedState;

// The condition that narrows `statement`: behind " AND " when it has a WHERE clause already,
// otherwise behind " WHERE ".
QString WithCondition(const QString& statement, const QString& condition);

// The column as the statement names it: a column the statement qualifies with its table is
// searched under the same qualified name.
QString SearchColumnExpression(const QString& statement, const QString& column);

class LookupQuery {
 public:
  LookupQuery(SharedState& state, LookupRequest& request);

  // Loads the list for the request; `maxRowsText` is the Max Rows box (0, empty or not a number:
  // no limit). False when the list could not be filled; the user has been told.
  bool PlaceForm(const QString& maxRowsText);
  // Lists the rows whose `column` contains `text`; an empty column or text brings the whole list back.
  void Search(const QString& column, const QString& text);
  // Hands back the rows at `selectedRows` (model rows, any order), in the list's order.
  void Accept(const std::vector<int>& selectedRows);
  void Cancel() { request_.ClearResults(); }

  LookupModel& Model() { return model_; }
  // The column names the search offers, sorted.
  const QStringList& FilterColumns() const { return filterColumns_; }
  const QString& Caption() const { return caption_; }
  // The window's own status line.
  const QString& StatusText() const { return statusText_; }
  // The number of rows listed, "#0".
  const QString& TotalText() const { return totalText_; }
  const QString& BaseStatement() const { return baseStatement_; }

 private:
  QString LibraryName() const;
  QString LoadStatement() const;
  void ReadColumns();
  std::vector<LookupRow> ReadLoadRows(int maxRows);
  std::vector<LookupRow> ReadSearchRows();
  QString SearchStatement(const QString& column, const QString& text) const;
  void Busy(bool busy);

  SharedState& state_;
  LookupRequest& request_;
  LookupModel model_;
  QStringList filterColumns_;
  QString caption_ = QStringLiteral("Lookup");
  QString statusText_;
  QString totalText_;
  QString baseStatement_;
  QString lastStatement_;
};

}  // namespace amb
