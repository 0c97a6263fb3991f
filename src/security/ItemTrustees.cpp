#include "security/ItemTrustees.h"

#include <QStringBuilder>
#include <algorithm>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/AuditInformation.h"

namespace amb {

namespace {

bool Denies(qint64 rights) {
  return rights < 0 || (rights & 0xFF0000) != 0;
}

// Runs a write; false when it did not reach the database or the database refused it.
bool Wrote(SharedState& state, const QString& statement, int* rowsAffected = nullptr) {
  const bool ran = RunSQL(state, statement) && !SqlFailed(state);
  if (rowsAffected)
    *rowsAffected = ran && state.Session.SQLObject ? state.Session.SQLObject->RowsAffected() : 0;
  ReleaseSqlResults(state);
  return ran;
}

QString TrusteeId(const TrusteeGrant& grant) {
  switch (grant.Kind) {
    case TrusteeKind::Person:
      return u"(SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '" % FixSQLText(grant.Name) % u"')";
    case TrusteeKind::Group:
      return u"(SELECT SYSTEM_ID FROM [OWNER].GROUPS WHERE GROUP_ID = '" % FixSQLText(grant.Name) % u"')";
    case TrusteeKind::Everyone:
      break;
  }
  return QStringLiteral("0");
}

QString InsertStatement(const TrusteeGrant& grant, int itemKey) {
  const QStringView insert = u"INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) ";
  if (grant.Kind == TrusteeKind::Everyone) return insert % EveryoneRowSql(itemKey, grant.Rights);
  // Written in one text: every grant of every item is such a statement.
  return insert % u"SELECT SYSTEM_ID, " % QString::number(grant.Rights) % u", " % QString::number(itemKey) %
         (grant.Kind == TrusteeKind::Person ? QStringView(u" FROM [OWNER].PEOPLE WHERE USER_ID = '")
                                            : QStringView(u" FROM [OWNER].GROUPS WHERE GROUP_ID = '")) %
         FixSQLText(grant.Name) % u'\'' % WhileItemStands(itemKey);
}

void AuditGrant(SharedState& state, const TrusteeGrant& grant, int action, int rights, int docnumber) {
  switch (grant.Kind) {
    case TrusteeKind::Person:
      AddAuditInformation(state, AuditItemSecurity, action, kAuditPersonByName, rights, docnumber,
                          grant.Name);
      return;
    case TrusteeKind::Group:
      AddAuditInformation(state, AuditItemSecurity, action, kAuditGroupByName, rights, docnumber, grant.Name);
      return;
    case TrusteeKind::Everyone:
      AddAuditInformation(state, AuditItemSecurity, action, 0, rights, docnumber, QString());
      return;
  }
}

// The item holds the trustee already with exactly the grant's rights.
bool AlreadyGranted(const TrusteeGrant& grant, const std::vector<HeldTrustee>& held) {
  bool found = false;
  for (const auto& row : held) {
    if (!GrantCovers(grant, row)) continue;
    if (row.Rights != grant.Rights) return false;
    found = true;
  }
  return found;
}

// Whether the item may hold a row of the grant's trustee, by the rows known: names compared as an
// engine may compare them (letter case and trailing blanks aside), so that a row the trustee's
// own statement would find is never taken for absent.
bool MayHold(const TrusteeGrant& grant, const std::vector<HeldTrustee>& rows) {
  const QString name = Trim(grant.Name);
  const auto named = [&](const QString& held) {
    return !held.isEmpty() && Trim(held).compare(name, Qt::CaseInsensitive) == 0;
  };
  return std::any_of(rows.begin(), rows.end(), [&](const HeldTrustee& row) {
    switch (grant.Kind) {
      case TrusteeKind::Person:
        return named(row.UserId);
      case TrusteeKind::Group:
        return named(row.GroupId);
      case TrusteeKind::Everyone:
        break;
    }
    return row.PersonOrGroup == 0;
  });
}

// The rows after a grant that left `written` rows of its trustee holding its rights (0: the
// library has no such trustee, and it holds nothing).
void RecordGrant(std::vector<HeldTrustee>& rows, const TrusteeGrant& grant, int written) {
  bool found = false;
  for (auto& row : rows)
    if (GrantCovers(grant, row)) {
      row.Rights = grant.Rights;
      found = true;
    }
  if (found || written <= 0) return;
  HeldTrustee row;
  row.PersonOrGroup = grant.Kind == TrusteeKind::Everyone ? 0 : -1;
  if (grant.Kind == TrusteeKind::Person) row.UserId = grant.Name;
  if (grant.Kind == TrusteeKind::Group) row.GroupId = grant.Name;
  row.Rights = grant.Rights;
  rows.push_back(row);
}

// The trustee's row takes the grant's rights: changed where it exists, added where it does not. A
// row that holds those rights already is left alone and is not audited, since nothing changed; it
// still counts as a row the grant has. Where the rows read just before (with the grants written
// since) show no row of the trustee, the change is not tried: it would find nothing. The item is
// held by this station's queue row meanwhile; a trustee another hand adds in that moment could as
// well come between the change and the add.
bool WriteGrant(SharedState& state, const TrusteeGrant& grant, int itemKey, int docnumber,
                const std::vector<HeldTrustee>& held, int* rowsChanged, std::vector<HeldTrustee>& after) {
  if (AlreadyGranted(grant, held)) {
    ++*rowsChanged;
    return true;
  }
  AuditGrant(state, grant, kAuditRemoved, 0, docnumber);
  int written = 0;
  if (MayHold(grant, after) &&
      !Wrote(state,
             u"UPDATE [OWNER].SECURITY SET ACCESSRIGHTS = " % QString::number(grant.Rights) %
                 u" WHERE THING = " % QString::number(itemKey) % u" AND PERSONORGROUP = " % TrusteeId(grant),
             &written))
    return false;
  if (written == 0 && !Wrote(state, InsertStatement(grant, itemKey), &written)) return false;
  *rowsChanged += written;
  RecordGrant(after, grant, written);
  if (written > 0) AuditGrant(state, grant, kAuditAdded, ClampToInt(double(grant.Rights)), docnumber);
  return true;
}

bool RemoveRow(SharedState& state, const HeldTrustee& row, int itemKey, int docnumber) {
  AddAuditInformation(state, AuditItemSecurity, kAuditRemoved, row.PersonOrGroup, 0, docnumber, QString());
  return Wrote(state, u"DELETE FROM [OWNER].SECURITY WHERE THING = " % QString::number(itemKey) %
                          u" AND PERSONORGROUP = " % QString::number(row.PersonOrGroup));
}

}  // namespace

std::optional<std::vector<HeldTrustee>> ReadHeldTrustees(SharedState& state, int itemKey) {
  const bool ran =
      RunSQL(state, QStringLiteral("SELECT S.PERSONORGROUP, P.USER_ID, G.GROUP_ID, S.ACCESSRIGHTS "
                                   "FROM [OWNER].SECURITY S "
                                   "LEFT OUTER JOIN [OWNER].PEOPLE P ON P.SYSTEM_ID = S.PERSONORGROUP "
                                   "LEFT OUTER JOIN [OWNER].GROUPS G ON G.SYSTEM_ID = S.PERSONORGROUP "
                                   "WHERE S.THING = ") %
                        QString::number(itemKey)) &&
      !SqlFailed(state);
  if (!ran) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  std::vector<HeldTrustee> rows;
  const int count = state.Session.SQLObject ? state.Session.SQLObject->RowCount() : 0;
  for (int i = 0; i < count; ++i) {
    HeldTrustee row;
    row.PersonOrGroup = ClampToInt(SqlNumber(state, 1));
    row.UserId = Trim(SqlValue(state, 2));
    row.GroupId = Trim(SqlValue(state, 3));
    row.Rights = static_cast<qint64>(SqlNumber(state, 4));
    rows.push_back(row);
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return rows;
}

bool GrantCovers(const TrusteeGrant& grant, const HeldTrustee& row) {
  switch (grant.Kind) {
    case TrusteeKind::Person:
      return !row.UserId.isEmpty() && row.UserId == grant.Name;
    case TrusteeKind::Group:
      return !row.GroupId.isEmpty() && row.GroupId == grant.Name;
    case TrusteeKind::Everyone:
      break;
  }
  return row.PersonOrGroup == 0;
}

std::vector<TrusteeGrant> OneGrantPerTrustee(const std::vector<TrusteeGrant>& grants) {
  std::vector<TrusteeGrant> result;
  for (const auto& grant : grants) {
    auto same = std::find_if(result.begin(), result.end(), [&](const TrusteeGrant& g) {
      return g.Kind == grant.Kind && g.Name == grant.Name;
    });
    if (same == result.end())
      result.push_back(grant);
    else
      same->Rights = grant.Rights;
  }
  return result;
}

std::vector<HeldTrustee> RowsToRemove(const std::vector<HeldTrustee>& held,
                                      const std::vector<TrusteeGrant>& grants) {
  std::vector<HeldTrustee> result;
  for (const auto& row : held)
    if (std::none_of(grants.begin(), grants.end(),
                     [&](const TrusteeGrant& g) { return GrantCovers(g, row); }))
      result.push_back(row);
  return result;
}

TrusteeRewrite RewriteTrustees(SharedState& state, int itemKey, int docnumber,
                               const std::vector<TrusteeGrant>& grants, const std::vector<HeldTrustee>& held,
                               const std::vector<HeldTrustee>& removals) {
  TrusteeRewrite outcome;
  outcome.Held = held;
  std::vector<TrusteeGrant> ordered = grants;
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const TrusteeGrant& g) { return Denies(g.Rights); });
  for (const auto& grant : ordered)
    if (!WriteGrant(state, grant, itemKey, docnumber, held, &outcome.RowsChanged, outcome.Held))
      return outcome;
  std::vector<HeldTrustee> going = removals;
  std::stable_partition(going.begin(), going.end(), [](const HeldTrustee& r) { return !Denies(r.Rights); });
  for (const auto& row : going) {
    if (!RemoveRow(state, row, itemKey, docnumber)) return outcome;
    std::erase_if(outcome.Held, [&](const HeldTrustee& r) { return r.PersonOrGroup == row.PersonOrGroup; });
  }
  outcome.Complete = true;
  return outcome;
}

QString WhileItemStands(int itemKey) {
  return u" AND EXISTS (SELECT 1 FROM [OWNER].PROFILE WHERE SYSTEM_ID = " % QString::number(itemKey) % u')';
}

QString EveryoneRowSql(int itemKey, qint64 rights) {
  return u"SELECT 0, " % QString::number(rights) % u", SYSTEM_ID FROM [OWNER].PROFILE WHERE SYSTEM_ID = " %
         QString::number(itemKey);
}

bool RemoveTrusteesOfRemovedItem(SharedState& state, int itemKey) {
  return Wrote(state, QStringLiteral("DELETE FROM [OWNER].SECURITY "
                                     "WHERE THING = %1 "
                                     "AND NOT EXISTS (SELECT 1 FROM [OWNER].PROFILE WHERE SYSTEM_ID = %1)")
                          .arg(itemKey));
}

bool EnableDocumentSecurity(SharedState& state, int itemKey) {
  QString statement = QStringLiteral("UPDATE [OWNER].PROFILE SET DEFAULT_RIGHTS = 1");
  if (state.Library.SecurityLinkColumns)
    statement += QStringLiteral(", SECURITY_LINK = SYSTEM_ID, SEC_REASON_LINK = 98");
  int changed = 0;
  if (!Wrote(state, statement % u" WHERE SYSTEM_ID = " % QString::number(itemKey), &changed)) return false;
  // No profile to switch on: the item was removed while its rows were written, and a removal that
  // took the item's rows before these came leaves them to this step.
  return changed != 0 || RemoveTrusteesOfRemovedItem(state, itemKey);
}

bool SecurityUnfinished(SharedState& state, int docnumber) {
  LogWithDash(state,
              QStringLiteral("Error: Security for document #%1 was not completed - its document security was "
                             "not switched on")
                  .arg(docnumber));
  return false;
}

}  // namespace amb
