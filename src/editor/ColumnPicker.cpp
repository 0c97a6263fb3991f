/*
 * Supplies the column picker's content and placement. DictionaryColumns reads a table's columns
 * from DOCSCOLUMN and turns each row into a node through ColumnNodeOf. FixedTokenNodes lists the
 * fixed tokens. GetDragValue turns a picked node and its ancestors into a %-wrapped dotted token,
 * which AppendedToken adds to the text. ColumnPickerPlace sets the picker's position from the
 * editor's.
 */
#include "editor/ColumnPicker.h"

#include <algorithm>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// Gives the text before the first blank: "%DATE% ....[YYYY-MM-DD]" gives "%DATE%".
QString FirstWord(const QString& text) {
  const qsizetype blank = text.indexOf(u' ');
  return Trim(blank < 0 ? text : text.left(blank));
}

// The dictionary's table name as a literal: it is read from the database, so its quotes are doubled;
// its blanks stay, the dictionary is matched as it stands.
QString TableLiteral(const QString& table) {
  return u'\'' + DoubleApostrophes(table) + u'\'';
}

}  // namespace

std::optional<ColumnNode> ColumnNodeOf(const QString& colName, const QString& cmsKey, const QString& ftbName,
                                       const QString& multiValue) {
  if (colName.isEmpty()) return std::nullopt;
  // A key other than C, P, F or X, and an N that is not multi-valued, leave the node uncoloured
  // and untagged.
  ColumnNode node{Trim(colName), QString(), std::nullopt};
  const auto reference = [&](NodeColor color) {
    node.Text += QStringLiteral(" [") + Trim(ftbName) + u']';
    node.Tag = ftbName;
    node.Color = color;
  };
  if (cmsKey == QLatin1String("C"))
    node.Color = NodeColor{0, 192, 0};
  else if (cmsKey == QLatin1String("P"))
    node.Color = NodeColor{64, 64, 64};
  else if (cmsKey == QLatin1String("F") || (cmsKey == QLatin1String("N") && multiValue == QLatin1String("Y")))
    reference(NodeColor{255, 0, 0});
  else if (cmsKey == QLatin1String("X"))
    reference(NodeColor{128, 0, 128});
  return node;
}

std::vector<ColumnNode> DictionaryColumns(SharedState& state, const QString& table, const QString& under) {
  WriteLog(state, QStringLiteral("Running BuildTree on ") + table +
                      (under.isEmpty() ? QString() : QStringLiteral(" for node ") + under));
  WriteLog(state, DashLine());
  std::vector<ColumnNode> nodes;
  if (!RunSQL(state, QStringLiteral("SELECT COLNAME, CMSKEY, FTBNAME, MULTI_VALUE FROM [OWNER].DOCSCOLUMN "
                                    "WHERE TBNAME = ") +
                         TableLiteral(table) + QStringLiteral(" ORDER BY COLNAME")))
    return nodes;
  // The do-while reads the current row before advancing, since a result with rows is left on its
  // first row after RunSQL.
  if (!SqlFailed(state)) {
    do {
      if (auto node =
              ColumnNodeOf(SqlValue(state, 1), SqlValue(state, 2), SqlValue(state, 3), SqlValue(state, 4)))
        nodes.push_back(std::move(*node));
    } while (SqlNextRow(state));
  }
  ReleaseSqlResults(state);
  return nodes;
}

QStringList FixedTokenNodes() {
  return {QStringLiteral("%DATE% ................[YYYY-MM-DD]"),
          QStringLiteral("%DAY% ..................[2-digit day]"),
          QStringLiteral("%LEFTx% ...............[Left # of 'x' chars]"),
          QStringLiteral("%LIBRARY% ............[Profile Library]"),
          QStringLiteral("%LIBRARY_DESC% ...[Profile Library Description]"),
          QStringLiteral("%MONTH% .............[2-digit month]"),
          QStringLiteral("%MONTHNAME% ......[ie,'January']"),
          QStringLiteral("%RIGHTx% .............[Right # of 'x' chars]"),
          QStringLiteral("%YEAR% ................[4-digit year]")};
}

QString GetDragValue(const QStringList& nodeAndAncestors) {
  if (nodeAndAncestors.isEmpty() || nodeAndAncestors.first().isEmpty()) return {};
  QString value = FirstWord(nodeAndAncestors.first());
  // Each ancestor's first word goes in front: ["NAME ...", "AUTHOR [PEOPLE]"] gives "AUTHOR.NAME",
  // and then "%AUTHOR.NAME%".
  for (qsizetype i = 1; i < nodeAndAncestors.size(); ++i)
    if (!nodeAndAncestors[i].isEmpty()) value = FirstWord(nodeAndAncestors[i]) + u'.' + value;
  // Fixed tokens already carry their percent signs, so they are not wrapped twice.
  if (!value.startsWith(u'%')) value.prepend(u'%');
  if (!value.endsWith(u'%')) value.append(u'%');
  return value;
}

QPoint ColumnPickerPlace(const QPoint& editor, int pickerWidth) {
  // Keeps the picker at least 120 from the top left: an editor at (300, 100) with width 250 gives
  // (120, 120).
  return {std::max(editor.x() - pickerWidth - 120, 120), std::max(editor.y() - 120, 120)};
}

QString AppendedToken(const QString& text, const QString& token) {
  return Trim(text) + u' ' + token;
}

}  // namespace amb
