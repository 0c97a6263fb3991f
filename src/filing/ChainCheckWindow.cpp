// Which rows of a folder's chain one filing checks for order, and where the next filing goes on.
#include "filing/ChainCheckWindow.h"

#include <QStringBuilder>

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "filing/FolderChain.h"

namespace amb {

namespace {

// A program that files into many large folders keeps no more places than this.
constexpr int kMostStartsKept = 4096;

}  // namespace

ChainCheckWindow::ChainCheckWindow(SharedState& state, const QString& folderLibrary, int parent,
                                   const QString& itemName)
    : state_(state), key_(folderLibrary.toUpper(), parent), itemName_(itemName) {
  const auto& starts = state.Caches.ChainCheckStarts;
  const auto found = starts.constFind(key_);
  if (found == starts.constEnd()) return;
  known_ = true;
  startName_ = found->Name;
  after_ = found->After;
}

// The window's rows as a derived table W: SYSTEM_ID, NEXT_ID and DISPLAYNAME of the first rows in
// name order from the start, the limit taken after the order on each engine.
QString ChainCheckWindow::WindowTable(const QString& others) const {
  QString condition = others;
  if (!startName_.isEmpty())
    condition +=
        u" AND FI.DISPLAYNAME " % QLatin1String(after_ ? ">" : ">=") % u" '" % FixSQLText(startName_) % u'\'';
  const QString window = QString::number(kChainCheckWindow);
  const bool oracle = IsOracle(state_);
  const QString query = u"SELECT " % (oracle ? QString() : u"TOP " % window % u' ') % u"FI.SYSTEM_ID, FI." %
                        NextColumn(state_) %
                        u" AS NEXT_ID, FI.DISPLAYNAME FROM [OWNER].FOLDER_ITEM FI WHERE " % condition %
                        u" ORDER BY FI.DISPLAYNAME";
  if (oracle) return u"(SELECT * FROM (" % query % u") WHERE ROWNUM <= " % window % u") W";
  return u'(' % query % u") W";
}

void ChainCheckWindow::AppendRows(QString& statement, const QString& others, const QString& item,
                                  int disorderTag, int extentTag) const {
  const QString window = WindowTable(others);
  statement += u" UNION ALL SELECT " % QString::number(disorderTag) % u", MIN('-'), 0 FROM " % window %
               u", [OWNER].FOLDER_ITEM NI WHERE NI.SYSTEM_ID = W.NEXT_ID AND NI.DISPLAYNAME < W.DISPLAYNAME "
               u"AND NI.SYSTEM_ID <> " %
               item;
  statement +=
      u" UNION ALL SELECT " % QString::number(extentTag) % u", MAX(W.DISPLAYNAME), COUNT(*) FROM " % window;
}

void ChainCheckWindow::MoveOn(const QString& last, int rows) const {
  auto& starts = state_.Caches.ChainCheckStarts;
  const bool fromHead = startName_.isEmpty();
  if (rows < kChainCheckWindow) {
    // The chain's end: a window from the head has read the whole chain, another starts again there.
    if (fromHead)
      starts.remove(key_);
    else
      starts.insert(key_, {});
    return;
  }
  if (starts.size() >= kMostStartsKept && !known_) starts.clear();
  // A large folder met for the first time in this run goes on from the item's place, so that runs
  // of a few documents each do not all read the same rows at its head.
  if (!known_)
    starts.insert(key_, {itemName_, false});
  else
    starts.insert(key_, {last, !after_ && last == startName_});
}

}  // namespace amb
