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
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// The matter that folders wait on until their client's own matter is known.
const QString kHoldingMatter = QStringLiteral("730517992");

// Where a name pattern finds its client and matter parts.
struct CodePattern {
  const char* Matter;
  const char* Client;
  const char* Conditions;
};

const CodePattern kPatterns[] = {
    {"SUBSTRING(PROFILE.DOCNAME, 9, 9)", "SUBSTRING(PROFILE.DOCNAME, 1, 7)",
     "SUBSTRING(PROFILE.DOCNAME, 8, 1) = '.' AND SUBSTRING(PROFILE.DOCNAME, 1, 7) <> '0000000' "},
    {"SUBSTRING(PROFILE.DOCNAME, 5, 9)", "SUBSTRING(PROFILE.DOCNAME, 1, 3)",
     "SUBSTRING(PROFILE.DOCNAME, 4, 1) = '.' AND SUBSTRING(PROFILE.DOCNAME, 1, 3) <> '000' "},
    {"SUBSTRING(RIGHT(PROFILE.DOCNAME, 19), 10, 9)", "SUBSTRING(RIGHT(PROFILE.DOCNAME, 19), 2, 7)",
     "SUBSTRING(RIGHT(PROFILE.DOCNAME, 19), 9, 1) = '.' "
     "AND SUBSTRING(RIGHT(PROFILE.DOCNAME, 19), 1, 1) = '(' "
     "AND SUBSTRING(RIGHT(PROFILE.DOCNAME, 19), 2, 7) <> '0000000' "},
    {"SUBSTRING(RIGHT(PROFILE.DOCNAME, 15), 6, 9)", "SUBSTRING(RIGHT(PROFILE.DOCNAME, 15), 2, 3)",
     "SUBSTRING(RIGHT(PROFILE.DOCNAME, 15), 5, 1) = '.' "
     "AND SUBSTRING(RIGHT(PROFILE.DOCNAME, 15), 1, 1) = '(' "},
};

QString PatternStatement(const CodePattern& p) {
  const QString matter = QLatin1String(p.Matter);
  const QString client = QLatin1String(p.Client);
  return QStringLiteral(
             "SELECT PROFILE.DOCNUMBER, %1 AS 'MATTER', %2 AS 'CLIENT' "
             "FROM DOCSADM.PROFILE, DOCSADM.MATTER, DOCSADM.CLIENT "
             "WHERE PROFILE.MATTER = MATTER.SYSTEM_ID AND MATTER.CLIENT_ID = CLIENT.SYSTEM_ID "
             "AND PROFILE.APPLICATION = (SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER') "
             "AND (PROFILE.MATTER IS NULL OR %1 <> MATTER.MATTER_ID OR %2 <> CLIENT.CLIENT_ID) "
             "AND %3ORDER BY PROFILE.DOCNUMBER DESC")
      .arg(matter, client, QLatin1String(p.Conditions));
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
      for (const QStringList& row : NumberedRows(ReadRows(state, PatternStatement(kPatterns[n]), 3)))
        list.push_back(row);
    });
  return list;
}

// Direct sub-folders kept in this library: a link whose parent or item lives in another library
// names a profile there, not here.
std::vector<QString> LocalSubFolders(SharedState& state, const QString& folder) {
  std::vector<QString> children;
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE = 'F' AND PARENT = %1 "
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
  for (size_t k = 0; k < children.size(); ++k) {
    if (state.Ui)
      state.Ui->SetStatusText(
          QStringLiteral("Updating %1 of %2 (%3)").arg(k + 1).arg(children.size()).arg(position));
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
      state, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.MATTER WHERE MATTER_ID = '%1' "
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
  for (size_t g = 1; g <= list.size(); ++g) {
    Progress(state, QStringLiteral("Updating %1 of %2").arg(g).arg(list.size()), g);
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

std::vector<QStringList> HeldFolders(SharedState& state) {
  ShowStatus(state, QStringLiteral("Retrieving profiles - statement 5"));
  LogDashLine(state);
  const QString user = ConnectedUserId(state);
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT P.DOCNUMBER, RIGHT(P.DOCNAME, (LEN(P.DOCNAME) + 1) - CHARINDEX('(', P.DOCNAME)) "
                     "FROM DOCSADM.PROFILE P "
                     "WHERE P.TYPIST = (SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1') "
                     "AND P.APPLICATION = (SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER') "
                     "AND P.MATTER = (SELECT SYSTEM_ID FROM DOCSADM.MATTER WHERE MATTER_ID = '%2')")
          .arg(FixSQLText(user), kHoldingMatter),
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
  const QString matter = FormatWhole(Val(RunForValue(
      state, QStringLiteral("SELECT TOP 1 MATTER.SYSTEM_ID FROM DOCSADM.MATTER, DOCSADM.CLIENT "
                            "WHERE MATTER.CLIENT_ID = CLIENT.SYSTEM_ID AND CLIENT.CLIENT_ID = '%1' "
                            "ORDER BY MATTER.SYSTEM_ID")
                 .arg(PartLiteral(row[1])))));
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
