/*
 * Records security and membership changes in the connected library's audit tables.
 * AddAuditInformation does nothing unless the library has the security audit table. It builds one
 * stamp (the logged-on user as a quoted literal, the product name's first word, and the current
 * time as a date literal) and passes it, with the change, to the writer for item security, group
 * membership or the TrelWall table. Each writer first turns names into SYSTEM_IDs, then runs one
 * INSERT ... SELECT that takes the auditing user's SYSTEM_ID from PEOPLE, so no row is written
 * when that user is not found there. Afterwards the connection returns to the library connected on
 * entry.
 */
#include "security/AuditInformation.h"

#include <QLocale>
#include <exception>
#include <optional>

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// What every audit row carries besides the change itself.
struct AuditStamp {
  QString UserId;       // the logged-on user, ready for a literal
  QString Application;  // the product's first word
  QString Date;         // the date literal
};

QString ApplicationWord() {
  // Blanks at either end are trimmed first, so "Alpha Beta" gives "Alpha" and a single word is
  // kept whole.
  const QString product = Trim(kProductName);
  const qsizetype blank = product.indexOf(u' ');
  return blank < 0 ? product : product.left(blank);
}

// The SYSTEM_ID that a lookup finds; nothing when there is no row.
std::optional<int> LookUpId(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  // SqlFailed and the row count decide whether an id was found.
  const bool found = !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0;
  const int id = found ? ClampToInt(SqlNumber(state)) : 0;
  // Results are released before returning, whether or not a row was found.
  ReleaseSqlResults(state);
  if (!found) return std::nullopt;
  return id;
}

std::optional<int> PersonId(SharedState& state, const QString& userId) {
  return LookUpId(
      state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = ") + QuotedSqlText(userId));
}

std::optional<int> GroupId(SharedState& state, const QString& groupId) {
  return LookUpId(state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].GROUPS WHERE GROUP_ID = ") +
                             QuotedSqlText(groupId));
}

void LogTarget(SharedState& state, const QString& table) {
  LogWithDash(state, QStringLiteral("Adding audit information to ") + table);
}

QString SecurityInsert(const QString& item, const QString& trustee, const QString& rights,
                       const QString& userColumn, const AuditStamp& stamp, int auditType) {
  // The statement stops after its SELECT list; each caller appends the FROM and WHERE that supply
  // the user column. All seven values go through one arg() call, so a value containing "%1" is not
  // substituted again.
  return QStringLiteral(
             "INSERT INTO [OWNER].TREL_AUDIT_SEC (ITEM_TABLE, ITEM_TYPE, ITEM_ID, ITEM_LIBRARY, PERSONORGROUP, ACCESSRIGHTS, USER_SYSTEM_ID, USER_APPLICATION, AUDIT_DATE, AUDIT_STATUS, AUDIT_TYPE) "
             "SELECT 'PROFILE', NULL, %1, 0, %2, %3, %4, '%5', %6, 0, %7")
      .arg(item, trustee, rights, userColumn, stamp.Application, stamp.Date, QString::number(auditType));
}

// An item's security: one trustee added or removed, or every trustee of the item removed.
bool AuditItemSecurityChange(SharedState& state, int action, int personOrGroup, int accessRights,
                             int itemNumber, const QString& names, const AuditStamp& stamp) {
  if (!names.isEmpty()) {
    // A name replaces the numeric trustee. kAuditPersonByName looks it up in PEOPLE, and any other
    // value looks it up in GROUPS. An unknown name writes nothing and returns false.
    const auto id = personOrGroup == kAuditPersonByName ? PersonId(state, names) : GroupId(state, names);
    if (!id) return false;
    personOrGroup = *id;
  }
  // A negative number is a negated profile SYSTEM_ID: -42 looks up the DOCNUMBER of profile 42,
  // and a DOCNUMBER of 0 returns false.
  if (itemNumber < 0) {
    const double docnumber =
        RunForNumber(state, QStringLiteral("SELECT DOCNUMBER FROM [OWNER].PROFILE WHERE SYSTEM_ID = %1")
                                .arg(-qint64(itemNumber)));
    if (docnumber == 0) return false;
    itemNumber = ClampToInt(docnumber);
  }
  LogTarget(state, QStringLiteral("TREL_AUDIT_SEC"));
  const QString item = QString::number(itemNumber);
  const QString byUser = QStringLiteral(" FROM [OWNER].PEOPLE P WHERE P.USER_ID = ") + stamp.UserId;
  if (action == kAuditAllRemoved) {
    // Every trustee row of the item, groups and the everyone row included.
    const QString rights =
        accessRights < 0 ? QStringLiteral("S.ACCESSRIGHTS") : QString::number(accessRights);
    // Writes one kAuditRemoved row per SECURITY row of any profile with this DOCNUMBER.
    RunAndRelease(
        state,
        SecurityInsert(item, QStringLiteral("S.PERSONORGROUP"), rights, QStringLiteral("P.SYSTEM_ID"), stamp,
                       kAuditRemoved) +
            QStringLiteral(" FROM [OWNER].PEOPLE P, [OWNER].SECURITY S "
                           "WHERE S.THING IN (SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %1) "
                           "AND P.USER_ID = ")
                .arg(item) +
            stamp.UserId);
    return true;
  }
  const QString trustee = QString::number(personOrGroup);
  if (action == kAuditRemoved) {
    // The rights are read before the removal is recorded, so the audit row shows what the trustee
    // held. A trustee with no row writes nothing and still returns true.
    RunSQL(state, QStringLiteral("SELECT ACCESSRIGHTS FROM [OWNER].SECURITY "
                                 "WHERE THING = (SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %1) "
                                 "AND PERSONORGROUP = %2")
                      .arg(item, trustee));
    const bool held = !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0;
    const QString current = FormatWhole(SqlNumber(state));
    ReleaseSqlResults(state);
    if (held)
      RunAndRelease(
          state, SecurityInsert(item, trustee, current, QStringLiteral("P.SYSTEM_ID"), stamp, kAuditRemoved) +
                     byUser);
    return true;
  }
  // Any other action is written as it comes, with its own code as AUDIT_TYPE and the given rights.
  RunAndRelease(state, SecurityInsert(item, trustee, QString::number(accessRights),
                                      QStringLiteral("SYSTEM_ID"), stamp, action) +
                           QStringLiteral(" FROM [OWNER].PEOPLE WHERE USER_ID = ") + stamp.UserId);
  return true;
}

// "ID1, 'ID2'" as a list of literals, each made safe on its own.
QString QuotedList(const QString& list) {
  QStringList items;
  for (QString item : list.split(u',', Qt::SkipEmptyParts)) {
    item = Trim(item);
    if (item.size() >= 2 && item.startsWith(u'\'') && item.endsWith(u'\''))
      item = item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (!item.isEmpty()) items << QuotedSqlText(item);
  }
  return items.join(QStringLiteral(", "));
}

// Group membership: one row per PEOPLEGROUPS row that the person, or the group, selects.
bool AuditMembershipChange(SharedState& state, int action, int person, int group, const QString& names,
                           const AuditStamp& stamp) {
  QString name = names;
  QString list;
  // Names may take the form "name|list", for example "U1|G1, 'G2'". The part before the bar is
  // resolved to the person or group; the part after restricts the other side.
  const qsizetype bar = names.indexOf(u'|');
  if (bar >= 0) {
    name = Trim(names.left(bar));
    list = QuotedList(Trim(names.mid(bar + 1)));
  }
  if (!names.isEmpty()) {
    // A negative person is resolved from the name; otherwise a negative group is. When neither is
    // negative, the name is not used.
    if (person < 0) {
      const auto id = PersonId(state, name);
      if (!id) return false;
      person = *id;
    } else if (group < 0) {
      const auto id = GroupId(state, name);
      if (!id) return false;
      group = *id;
    }
  }
  QString first, second, condition, extra;
  // A person selects their own membership rows, with each row's group id in the second column. A
  // group selects its members' rows in the same way.
  if (person > 0) {
    first = QString::number(person);
    second = QStringLiteral("PG.GROUPS_SYSTEM_ID");
    condition = QStringLiteral("PG.PEOPLE_SYSTEM_ID = ") + first;
    if (!list.isEmpty())
      extra = QStringLiteral(
                  "PG.GROUPS_SYSTEM_ID IN (SELECT SYSTEM_ID FROM [OWNER].GROUPS WHERE GROUP_ID IN (%1))")
                  .arg(list);
  } else if (group >= 0) {
    first = QStringLiteral("PG.PEOPLE_SYSTEM_ID");
    second = QString::number(group);
    condition = QStringLiteral("PG.GROUPS_SYSTEM_ID = ") + second;
    if (!list.isEmpty())
      extra = QStringLiteral(
                  "PG.PEOPLE_SYSTEM_ID IN (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID IN (%1))")
                  .arg(list);
    else if (group == 0)
      extra =
          QStringLiteral(
              "PG.PEOPLE_SYSTEM_ID IN (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE SYSTEM_ID NOT IN (SELECT PEOPLE_SYSTEM_ID FROM [OWNER].PEOPLEGROUPS WHERE GROUPS_SYSTEM_ID = %1))")
              .arg(group);
  } else {
    // Neither a person nor a group to record: nothing would tell the rows apart.
    return false;
  }
  LogTarget(state, QStringLiteral("TREL_AUDIT_PG"));
  // Removing all memberships is recorded as a plain removal.
  const int auditType = action == kAuditAllRemoved ? kAuditRemoved : action;
  QString statement =
      QStringLiteral(
          "INSERT INTO [OWNER].TREL_AUDIT_PG (PEOPLE_SYSTEM_ID, GROUPS_SYSTEM_ID, USER_SYSTEM_ID, USER_APPLICATION, AUDIT_DATE, AUDIT_STATUS, AUDIT_TYPE) "
          "SELECT %1, %2, P.SYSTEM_ID, '%3', %4, 0, %5 FROM [OWNER].PEOPLE P, [OWNER].PEOPLEGROUPS PG "
          "WHERE P.USER_ID = ")
          .arg(first, second, stamp.Application, stamp.Date, QString::number(auditType)) +
      stamp.UserId + QStringLiteral(" AND ") + condition;
  // The extra restriction is added only when a list was given or for removing all. Otherwise the
  // person-or-group condition alone selects the rows.
  if (!extra.isEmpty() && (action == kAuditAllRemoved || !list.isEmpty()))
    statement += QStringLiteral(" AND ") + extra;
  RunAndRelease(state, statement);
  return true;
}

bool AuditTrelWallChange(SharedState& state, int action, int personOrGroup, int accessRights, int itemNumber,
                         const QString& names, const AuditStamp& stamp) {
  LogTarget(state, QStringLiteral("TREL_AUDIT_TRELWALL"));
  // Writes one row per call with the values as given. names goes into TABLE_NAME as a quoted
  // literal, and action becomes the AUDIT_TYPE.
  RunAndRelease(
      state,
      QStringLiteral(
          "INSERT INTO [OWNER].TREL_AUDIT_TRELWALL (PERSONORGROUP, THING, ACCESSRIGHTS, TABLE_NAME, USER_SYSTEM_ID, USER_APPLICATION, AUDIT_DATE, AUDIT_STATUS, AUDIT_TYPE) "
          "SELECT %1, %2, %3, %4, SYSTEM_ID, '%5', %6, 0, %7 FROM [OWNER].PEOPLE "
          "WHERE USER_ID = ")
              .arg(QString::number(personOrGroup), QString::number(itemNumber), QString::number(accessRights),
                   QuotedSqlText(names), stamp.Application, stamp.Date, QString::number(action)) +
          stamp.UserId);
  return true;
}

void CleanUp(SharedState& state, bool result, const QString& library) {
  WriteLog(state, DashLine());
  // A failure adds a second dash line and the warning.
  if (!result) {
    WriteLog(state, DashLine());
    WriteLog(state, QStringLiteral("Warning: Unable to add audit item"));
  }
  // Restores the library captured before any statement ran. If that fails, it is logged but does
  // not change the result.
  if (!ConnectLibrary(state, library)) {
    WriteLog(state, QStringLiteral("Error: Unable to connect to library ") + library);
    WriteLog(state, DashLine());
  }
}

}  // namespace

QString AuditDateLiteral(const QDateTime& moment, int databaseEngine) {
  const QLocale c = QLocale::c();
  // Oracle gets a TO_DATE call with a 24-hour time; other engines get quoted text with a 12-hour
  // time and AM or PM. The C locale keeps the digits and the AM/PM marker from following the
  // user's locale.
  if (dm::IsOracleVendor(databaseEngine))
    return QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD HH24:MI:SS')")
        .arg(c.toString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  return u'\'' + c.toString(moment, QStringLiteral("yyyy-MM-dd hh:mm:ss AP")) + u'\'';
}

bool AddAuditInformation(SharedState& state, int auditKind, int action, int personOrGroup, int accessRights,
                         int itemNumber, const QString& names) {
  if (!state.Library.AuditSecTableExists) return false;
  // Captured before any writer runs, so CleanUp can reconnect to it.
  const QString library = ConnectedLibraryName(state);
  const AuditStamp stamp{QuotedSqlText(ConnectedUserId(state)), ApplicationWord(),
                         AuditDateLiteral(state.Now(), state.Library.DatabaseEngine)};
  // An unknown kind returns false here, before the try block, with no CleanUp and no log line.
  if (auditKind != AuditGroupMembership && auditKind != AuditItemSecurity && auditKind != AuditTrelWall)
    return false;
  bool result = false;
  try {
    switch (auditKind) {
      case AuditItemSecurity:
        result =
            AuditItemSecurityChange(state, action, personOrGroup, accessRights, itemNumber, names, stamp);
        break;
      case AuditGroupMembership:
        // For membership, personOrGroup is passed as the person and accessRights as the group.
        result = AuditMembershipChange(state, action, personOrGroup, accessRights, names, stamp);
        break;
      // Only the TrelWall kind reaches here, since other kinds were rejected above.
      default:
        result = AuditTrelWallChange(state, action, personOrGroup, accessRights, itemNumber, names, stamp);
        break;
    }
  } catch (const std::exception& e) {
    // After an exception, CleanUp below still runs, so the library is restored.
    LogError(state, 0, QStringLiteral("AddAuditInformation"), QString::fromUtf8(e.what()));
    result = false;
  }
  CleanUp(state, result, library);
  return result;
}

}  // namespace amb
