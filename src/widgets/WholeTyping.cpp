// The one rule by which boxes with a typing limit cut what is added to them.
#include "widgets/WholeTyping.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace amb {

qsizetype WholeTypedLength(const QString& before, const QString& added, qsizetype room) {
  if (added.size() <= room) return added.size();
  if (room <= 0) return 0;
  const QString text = before + added;
  const qsizetype cut = before.size() + room;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  characters.setPosition(cut);
  const qsizetype end = characters.isAtBoundary() ? cut : characters.toPreviousBoundary();
  return std::max<qsizetype>(end - before.size(), 0);
}

}  // namespace amb
