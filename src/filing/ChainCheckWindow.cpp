// Which rows of a folder's chain one filing checks for order, and where the next filing goes on.
#include "filing/ChainCheckWindow.h"

#include <QStringBuilder>
#include <optional>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/OrderCheckTable.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderChain.h"

namespace amb {

namespace {

// A program that files into many large folders of a library without the table keeps no more places
// than this.
constexpr int kMostStartsKept = 4096;

}  // namespace

ChainCheckWindow::ChainCheckWindow(SharedState& state, const QString& folderLibrary, int parent)
    : state_(state), key_(Trim(folderLibrary).toUpper(), parent) {
  if (KeptInLibrary()) {
    kept_ = ReadKeptStart();
    if (kept_) return;
  }
  const auto& starts = state.Caches.ChainCheckStarts;
  const auto found = starts.constFind(key_);
  if (found == starts.constEnd()) return;
  startName_ = found->Name;
  after_ = found->After;
}

// The table is asked for once a run and library; a set-up or removal meanwhile forgets the answer.
bool ChainCheckWindow::KeptInLibrary() {
  return OrderCheckTableOurs(state_);
}

QString ChainCheckWindow::KeyCondition() const {
  return u"PARENT_LIBRARY = '" % FixSQLText(key_.first) % u"' AND PARENT = " % QString::number(key_.second);
}

// False when the row could not be read: the run then keeps the start itself.
bool ChainCheckWindow::ReadKeptStart() {
  const std::optional<int> rows = RunForRowCount(state_, u"SELECT START_NAME, PAST_START FROM [OWNER]." %
                                                             kOrderCheckTable % u" WHERE " % KeyCondition());
  if (rows && *rows > 0) {
    keptRow_ = true;
    startName_ = SqlValue(state_, 1);
    after_ = !startName_.isEmpty() && SqlValue(state_, 2).toUpper() == QLatin1String("Y");
  }
  ReleaseSqlResults(state_);
  return rows.has_value();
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
               u", [OWNER].FOLDER_ITEM NI "
               u"WHERE NI.SYSTEM_ID = W.NEXT_ID AND NI.DISPLAYNAME < W.DISPLAYNAME AND NI.SYSTEM_ID <> " %
               item;
  statement +=
      u" UNION ALL SELECT " % QString::number(extentTag) % u", MAX(W.DISPLAYNAME), COUNT(*) FROM " % window;
}

void ChainCheckWindow::MoveOn(const QString& last, int rows) const {
  // The chain's end: the next window starts at the head. Otherwise it starts at the last name, where
  // rows of that name may follow that this window left out, or after it when the whole window bore
  // that one name.
  const bool end = rows < kChainCheckWindow;
  const QString name = end ? QString() : last;
  const bool after = !end && !after_ && last == startName_;
  if (kept_)
    KeepStart(name, after);
  else
    RememberStart(name, after);
}

// One statement, under the chain's lock: a stop leaves the start where it was or where it goes,
// and a failed write has the next filing check this window again.
void ChainCheckWindow::KeepStart(const QString& name, bool after) const {
  if (name == startName_ && after == after_) return;
  const QString start = name.isEmpty() ? QStringLiteral("NULL") : u'\'' % FixSQLText(name) % u'\'';
  const QString past = name.isEmpty() ? QStringLiteral("NULL")
                       : after        ? QStringLiteral("'Y'")
                                      : QStringLiteral("'N'");
  if (keptRow_) {
    RunAndRelease(state_, u"UPDATE [OWNER]." % kOrderCheckTable % u" SET START_NAME = " % start %
                              u", PAST_START = " % past % u" WHERE " % KeyCondition());
    return;
  }
  RunAndRelease(state_, u"INSERT INTO [OWNER]." % kOrderCheckTable %
                            u" (PARENT_LIBRARY, PARENT, START_NAME, PAST_START) VALUES ('" %
                            FixSQLText(key_.first) % u"', " % QString::number(key_.second) % u", " % start %
                            u", " % past % u')');
}

void ChainCheckWindow::RememberStart(const QString& name, bool after) const {
  auto& starts = state_.Caches.ChainCheckStarts;
  if (name.isEmpty()) {
    starts.remove(key_);
    return;
  }
  if (starts.size() >= kMostStartsKept && !starts.contains(key_)) starts.clear();
  starts.insert(key_, {name, after});
}

}  // namespace amb
