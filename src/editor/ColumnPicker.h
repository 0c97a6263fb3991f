#pragma once
// What the column picker offers: one node per data-dictionary column of a table, reference columns
// opening onto their table's columns, the fixed tokens, and the "%TABLE.COLUMN%" token a node stands
// for. The picker window only draws these.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace amb {

struct SharedState;

struct NodeColor {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  bool operator==(const NodeColor&) const = default;
};

struct ColumnNode {
  QString Text;
  QString Tag;  // the referenced table, as the dictionary holds it; empty for a plain column
  std::optional<NodeColor> Color;  // the tree's own colour when none
  bool Expandable() const { return !Tag.isEmpty(); }
};

// The node for one dictionary row; nothing for a row without a column name.
std::optional<ColumnNode> ColumnNodeOf(const QString& colName, const QString& cmsKey, const QString& ftbName,
                                       const QString& multiValue);

// The columns of `table` in the connected library's data dictionary, by name. `under` names the node
// they are read for, for the log.
std::vector<ColumnNode> DictionaryColumns(SharedState& state, const QString& table, const QString& under);

// The fixed token nodes that follow the profile's columns.
QStringList FixedTokenNodes();

// The token a node stands for, given the texts of the node and of its ancestors, the node first:
// each text up to its first blank, joined from the top with ".", inside "%" signs. Empty for a node
// with an empty text.
QString GetDragValue(const QStringList& nodeAndAncestors);

// The picker's top-left corner (twips) beside an editor at `editor`: to its left, 120 twips higher,
// never closer than 120 twips to the screen's left or top edge.
QPoint ColumnPickerPlace(const QPoint& editor, int pickerWidth);

// "Add to Rule" and "Add to Security": the text trimmed, a blank and the token.
QString AppendedToken(const QString& text, const QString& token);

}  // namespace amb
