#include "tools/workspaces/MatterCodeRepair.h"

#include <QStringList>
#include <functional>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/FolderKeys.h"

namespace amb {

namespace {

// The matter that folders wait on until their client's own matter is known.
const QString kHoldingMatter = QStringLiteral("730517992");

// Where a name pattern finds its client and matter parts: in the whole name or in its last `Tail`
// characters, which then open with "(". The client part runs up to the point, the nine characters
// of the matter part follow it.
struct CodePattern {
  int Tail;  // 0: the whole name
  int Point;
  int ClientLength;
  bool ZeroClientExcluded;
};

const CodePattern kPatterns[] = {{0, 8, 7, true}, {0, 4, 3, true}, {19, 9, 7, true}, {15, 5, 3, false}};

constexpr int kMatterLength = 9;

// The part of the name a pattern reads. Oracle has SUBSTR and LENGTH in place of RIGHT; a name
// shorter than the tail is read whole, as RIGHT reads it.
QString PatternSource(const SharedState& state, const CodePattern& p) {
  const QString name = QStringLiteral("PROFILE.DOCNAME");
  if (p.Tail == 0) return name;
  if (IsOracle(state))
    return QStringLiteral("CASE WHEN LENGTH(%1) > %2 THEN SUBSTR(%1, LENGTH(%1) - %3) ELSE %1 END")
        .arg(name, QString::number(p.Tail), QString::number(p.Tail - 1));
  return QStringLiteral("RIGHT(%1, %2)").arg(name, QString::number(p.Tail));
}

QString Cut(const SharedState& state, const QString& source, int from, int length) {
  return QStringLiteral("%1(%2, %3, %4)")
      .arg(IsOracle(state) ? QStringLiteral("SUBSTR") : QStringLiteral("SUBSTRING"), source,
           QString::number(from), QString::number(length));
}

QString PatternStatement(const SharedState& state, const CodePattern& p) {
  const QString source = PatternSource(state, p);
  const int clientFrom = p.Tail == 0 ? 1 : 2;
  const QString matter = Cut(state, source, p.Point + 1, kMatterLength);
  const QString client = Cut(state, source, clientFrom, p.ClientLength);
  QString conditions = Cut(state, source, p.Point, 1) + QStringLiteral(" = '.' ");
  if (p.Tail != 0) conditions += QStringLiteral("AND %1 = '(' ").arg(Cut(state, source, 1, 1));
  if (p.ZeroClientExcluded)
    conditions += QStringLiteral("AND %1 <> '%2' ").arg(client, QString(p.ClientLength, u'0'));
  // Oracle takes no quoted text as a column's alias.
  const QString quote = IsOracle(state) ? QString() : QStringLiteral("'");
  return QStringLiteral(
             "SELECT PROFILE.DOCNUMBER, %1 AS %4MATTER%4, %2 AS %4CLIENT%4 "
             "FROM DOCSADM.PROFILE, DOCSADM.MATTER, DOCSADM.CLIENT "
             "WHERE PROFILE.MATTER = MATTER.SYSTEM_ID AND MATTER.CLIENT_ID = CLIENT.SYSTEM_ID "
             "AND PROFILE.APPLICATION = (SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER') "
             "AND (PROFILE.MATTER IS NULL OR %1 <> MATTER.MATTER_ID OR %2 <> CLIENT.CLIENT_ID) "
             "AND %3ORDER BY PROFILE.DOCNUMBER DESC")
      .arg(matter, client, conditions, quote);
}

void Progress(SharedState& state, const QString& text, size_t position) {
  if (!state.Ui) return;
  state.Ui->SetStatusText(text);
  if (position % 20 == 0) state.Ui->PumpEvents();
}

std::vector<QStringList> MismatchedFolders(SharedState& state) {
  std::vector<QStringList> list;
  for (int n = 0; n < 4; ++n)
    Skippable([&] {
      ShowStatus(state, QStringLiteral("Retrieving profiles - statement %1").arg(n + 1));
      LogDashLine(state);
      for (const QStringList& row : NumberedRows(ReadRows(state, PatternStatement(state, kPatterns[n]), 3)))
        list.push_back(row);
    });
  return list;
}

// Direct sub-folders kept in this library: a link whose parent or item lives in another library
// names a profile there, not here.
std::vector<QString> LocalSubFolders(SharedState& state, const QString& folder) {
  std::vector<QString> children;
  const QueryRows read = ReadRows(state,
                                  QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM "
                                                 "WHERE NODE_TYPE = 'F' AND PARENT = %1 "
                                                 "AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) "
                                                 "AND (LIBRARY = 0 OR LIBRARY IS NULL)")
                                      .arg(folder),
                                  1);
  for (const QStringList& row : NumberedRows(read)) children.push_back(row[0]);
  return children;
}

int CarryToSubFolders(SharedState& state, const QString& folder, size_t position) {
  const std::vector<QString> children = LocalSubFolders(state, folder);
  int changed = 0;
  for (size_t k = 0; k < children.size() && !CommandMetFault(state); ++k) {
    if (state.Ui)
      state.Ui->SetStatusText(
          QStringLiteral("Updating %1 of %2 (%3)")
              .arg(QString::number(k + 1), QString::number(children.size()), QString::number(position)));
    changed += RunChange(
        state, QStringLiteral("UPDATE DOCSADM.PROFILE "
                              "SET MATTER = (SELECT MATTER FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1) "
                              "WHERE DOCNUMBER = %2")
                   .arg(folder, children[k]));
  }
  return changed;
}

// A part cut from a name, made safe between apostrophes as it stands: blanks the cut took with it
// belong to the code and must not make it name another matter.
QString PartLiteral(const QString& part) {
  return DoubleApostrophes(part);
}

int SetMatter(SharedState& state, const QString& folder, const QString& matter) {
  return RunChange(
      state,
      QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = %1 WHERE DOCNUMBER = %2").arg(matter, folder));
}

// Links the folder of one list row to the matter its code names; the rows changed.
int RelinkFolder(SharedState& state, const QStringList& row, size_t position) {
  const QString& folder = row[0];
  const QString matter = FormatWhole(Val(RunForValue(
      state, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.MATTER "
                            "WHERE MATTER_ID = '%1' "
                            "AND CLIENT_ID = (SELECT SYSTEM_ID FROM DOCSADM.CLIENT WHERE CLIENT_ID = '%2')")
                 .arg(PartLiteral(row[1]), PartLiteral(row[2])))));
  if (Val(matter) == 0) return 0;
  int changed = SetMatter(state, folder, matter);
  if (changed > 0) changed += CarryToSubFolders(state, folder, position);
  return changed;
}

// Runs `update` on each list row, with the progress on the status label; the rows changed.
int UpdateEach(SharedState& state, const std::vector<QStringList>& list, const QString& heading,
               const std::function<int(const QStringList&, size_t)>& update) {
  if (list.empty()) return 0;
  ShowStatus(state, heading.arg(list.size()));
  LogDashLine(state);
  int total = 0;
  for (size_t g = 1; g <= list.size() && !CommandMetFault(state); ++g) {
    Progress(state, QStringLiteral("Updating %1 of %2").arg(QString::number(g), QString::number(list.size())),
             g);
    Skippable([&] { total += update(list[g - 1], g); });
  }
  return total;
}

// The client number in parentheses at the end of a name part, or empty when there is none.
QString ClientNumberAtEnd(const QString& part) {
  QString t = Trim(part);
  if (!t.endsWith(u')') || !t.contains(u'(')) return {};
  while (t.contains(u'(')) t = Trim(t.mid(t.indexOf(u'(') + 1));
  while (t.endsWith(u')')) t = Trim(t.left(t.size() - 1));
  if (t.isEmpty() || t.contains(u'.') || Val(t) == 0) return {};
  return t;
}

// The key from a name's first "(" to its end.
SearchText FromFirstOpening() {
  return ParseSearchText(QStringLiteral("-("));
}

std::vector<QStringList> HeldFolders(SharedState& state) {
  ShowStatus(state, QStringLiteral("Retrieving profiles - statement 5"));
  LogDashLine(state);
  const QString user = ConnectedUserId(state);
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT P.DOCNUMBER, %3 "
                     "FROM DOCSADM.PROFILE P "
                     "WHERE P.TYPIST = (SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1') "
                     "AND P.APPLICATION = (SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER') "
                     "AND P.MATTER = (SELECT SYSTEM_ID FROM DOCSADM.MATTER WHERE MATTER_ID = '%2')")
          .arg(FixSQLText(user), kHoldingMatter,
               NameKeyExpression(state, FromFirstOpening(), QStringLiteral("P.DOCNAME"))),
      2);
  std::vector<QStringList> list;
  for (const QStringList& row : NumberedRows(read)) {
    const QString client = ClientNumberAtEnd(row[1]);
    if (!client.isEmpty()) list.push_back({row[0], client});
  }
  LogDashLine(state);
  return list;
}

int MoveToClientMatter(SharedState& state, const QStringList& row) {
  // Oracle has no TOP; the lowest number is the first in order all the same.
  const QString first = IsOracle(state) ? QStringLiteral("SELECT MIN(MATTER.SYSTEM_ID)")
                                        : QStringLiteral("SELECT TOP 1 MATTER.SYSTEM_ID");
  const QString order = IsOracle(state) ? QString() : QStringLiteral(" ORDER BY MATTER.SYSTEM_ID");
  const QString matter = FormatWhole(Val(RunForValue(
      state, QStringLiteral("%1 FROM DOCSADM.MATTER, DOCSADM.CLIENT "
                            "WHERE MATTER.CLIENT_ID = CLIENT.SYSTEM_ID AND CLIENT.CLIENT_ID = '%2'%3")
                 .arg(first, PartLiteral(row[1]), order))));
  if (Val(matter) == 0) return 0;
  return SetMatter(state, row[0], matter);
}

}  // namespace

void NorvickMatterCleanup(SharedState& state) {
  const QString caption = state.Ui ? state.Ui->StatusText() : QString();
  if (state.Ui) {
    state.Ui->SetBusyPointer(true);
    state.Ui->PumpEvents();
  }
  int total = 0;
  Skippable([&] {
    total += UpdateEach(state, MismatchedFolders(state), QStringLiteral("Updating %1 profiles"),
                        [&](const QStringList& row, size_t g) { return RelinkFolder(state, row, g); });
  });
  Skippable([&] {
    total += UpdateEach(state, HeldFolders(state), QStringLiteral("Updating %1 profiles - step 2"),
                        [&](const QStringList& row, size_t) { return MoveToClientMatter(state, row); });
  });
  Skippable(
      [&] { ShowMessage(state, QStringLiteral("%1 profile(s) updated").arg(total), BoxIcon::Information); });
  if (state.Ui) {
    state.Ui->SetStatusText(caption);
    state.Ui->SetBusyPointer(false);
    state.Ui->PumpEvents();
  }
}

}  // namespace amb
