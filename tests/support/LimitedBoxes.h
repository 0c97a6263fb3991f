#pragma once
// The boxes of a window that hold typing to a limit, and a table of characters typed in parts into
// each of them: what a box held before a key or a commit stays as it was, whatever does not fit.
#include <QMap>
#include <QStringList>
#include <vector>

class QWidget;

namespace amb::test {

struct LimitedBox {
  QWidget* Box = nullptr;
  int Limit = 0;
};

// Every line and text box of `window` with a typing limit. A line held by its own maximum length
// counts too, so that the table finds what that length cuts.
std::vector<LimitedBox> LimitedBoxesOf(const QWidget& window);
QStringList NamesOf(const std::vector<LimitedBox>& boxes);

// The typing limit each box of the program's windows is designed with, by the box's name; a box
// not named here takes any length.
const QMap<QString, int>& DesignedLimits();

// Every line and text box of `window` that types text, by name (a drop-down list's own line is
// part of the list).
std::vector<QWidget*> TypingBoxesOf(const QWidget& window);

// One line per box of `window` whose limit is not its design's: a designed limit missing or
// another, or a limit where the design gives none.
QStringList LimitFaults(const QWidget& window);

// Types the table's characters into `box`, each part one key or one input-method commit, after a
// letter already there, at the text's end and in its middle: one line per case the box got wrong.
QStringList TypingFaults(const LimitedBox& box);

}  // namespace amb::test
