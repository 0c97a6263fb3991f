/*
 * Collects the user ids that a column token's link points to into the document's workspace user
 * list, each listed once with the flag "A". CollectLinkedUsers is the entry point. When the link
 * qualifies, it first reads the people that a validation table ties to the lookup key (only for a
 * numeric lookup). It then reads the people and group members that columns of the link's own table
 * name for the value. It always ends with the members of the rule's workspace group. Every query
 * goes through AddUsers, which skips ids already listed, so the first query to name a user decides
 * its entry.
 */
#include "engine/pipeline/WorkspaceUsers.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"

namespace amb {

namespace {

// Empty unless both author and typist are set. It is appended only to the own-row people query and
// the rule group query, so the group-column and link-table queries can still list those two users.
QString Exclusion(const SharedState& state) {
  const QString& author = state.Pipeline.AuthorUserId;
  const QString& typist = state.Pipeline.TypistUserId;
  if (author.isEmpty() || typist.isEmpty()) return {};
  return QStringLiteral(" AND USER_ID NOT IN ('%1', '%2')").arg(FixSQLText(author), FixSQLText(typist));
}

// Appends the user ids of the statement's rows that the list does not hold yet.
struct UsersAdded {
  // True when the statement succeeded and returned any row, even if every id in it was already
  // listed; Added counts only the new ids.
  bool Rows = false;
  int Added = 0;
};
// A blank or already listed id hits continue, which in a do-while still steps to the next row. The
// search for a known id is a linear scan of the list.
UsersAdded AddUsers(SharedState& state, DocumentRun& doc, const QString& statement) {
  RunSQL(state, statement);
  int added = 0;
  const bool rows = !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() != 0;
  if (rows) {
    do {
      const QString user = Trim(SqlValue(state));
      if (user.isEmpty()) continue;
      bool known = false;
      for (const WorkspaceUser& u : doc.WorkspaceUsers) known = known || u.UserId == user;
      if (known) continue;
      doc.WorkspaceUsers.push_back({user, QStringLiteral("A")});
      ++added;
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return {rows, added};
}

// Qualifies only when the token was followed to its end (no Item left) and its table is not
// PROFILE, PEOPLE or GROUPS. It also needs both a value and a lookup key, and both the author
// workspace level and the rule's add-links setting must be non-zero.
bool Qualifies(const DocumentRun& doc, const TokenLink& link) {
  static const QStringList ownTables = {QStringLiteral("PROFILE"), QStringLiteral("PEOPLE"),
                                        QStringLiteral("GROUPS")};
  return link.Item.isEmpty() && !ownTables.contains(link.Table) && !link.Value.isEmpty() &&
         doc.AuthorWSLevel != 0 && doc.RuleAddPGLinks != 0 && !link.Lookup.isEmpty();
}

// A validation table holding a key to one table and one to PEOPLE, and the two key columns.
struct PeopleLink {
  int Found = 0;  // the keys found of the two
  QString Table;
  QString Column;
  QString PeopleColumn;
};

// Reads the keys of validation tables into the link's table or PEOPLE, in table order, up to the first table
// that holds both.
PeopleLink ReadPeopleLink(SharedState& state, const QString& table) {
  // The caller must have checked that the result has a row, since the do-while reads the current
  // row before stepping. A change of TBNAME starts a fresh link. For example, rows (A, T, C1), (B,
  // PEOPLE, P1), (B, T, C2) end as table B with Found 2, Column C2 and PeopleColumn P1.
  PeopleLink link;
  do {
    const QString tbname = SqlValue(state, 1).toUpper();
    if (tbname.isEmpty()) continue;
    const QString ftbname = SqlValue(state, 2).toUpper();
    const QString colname = SqlValue(state, 3).toUpper();
    if (!link.Table.isEmpty() && link.Table != tbname) link = PeopleLink();
    // The emptiness checks keep a second key to the same table from counting again, so Found
    // reaches 2 only with one key of each kind.
    if (ftbname == table.toUpper() && (link.Table.isEmpty() || link.Table == tbname) &&
        link.Column.isEmpty()) {
      ++link.Found;
      link.Table = tbname;
      link.Column = colname;
    }
    if (ftbname == QLatin1String("PEOPLE") && (link.Table.isEmpty() || link.Table == tbname) &&
        link.PeopleColumn.isEmpty()) {
      ++link.Found;
      link.Table = tbname;
      link.PeopleColumn = colname;
    }
    if (link.Found >= 2) {
      LogNoteWithDash(state, [&]() -> QString {
        return QStringLiteral("External table ") + link.Table +
               QStringLiteral(" identified for setting author workspace users");
      });
      break;
    }
  } while (SqlNextRow(state) != 0);
  ReleaseSqlResults(state);
  return link;
}

// Adds the people the link's table names for the value.
void AddLinkedUsers(SharedState& state, DocumentRun& doc, const TokenLink& link, const PeopleLink& people) {
  const QString table = link.Table;
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Identifying user(s) linked to ") + table +
           QStringLiteral(" for author workspaces");
  });
  // Goes from the lookup key, not the value, through the validation table's key column to its
  // people column.
  const UsersAdded users =
      AddUsers(state, doc,
               QStringLiteral("SELECT USER_ID FROM [OWNER].PEOPLE "
                              "WHERE SYSTEM_ID IN (SELECT %1 FROM [OWNER].%2 WHERE %3 = '%4')")
                   .arg(people.PeopleColumn, people.Table, people.Column, FixSQLText(link.Lookup)));
  // Only an empty result is logged; rows that added nobody new log nothing.
  if (!users.Rows) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("No users linked to ") + table + QStringLiteral(" for author workspaces");
    });
    return;
  }
  const int added = users.Added;
  if (added > 0)
    LogWithDash(state, QString::number(added) + QStringLiteral(" user(s) linked to ") + table +
                           QStringLiteral(" for author workspaces"));
}

// A validation table holding a key to the link's table and one to PEOPLE: its people for the key.
void LinkTableUsers(SharedState& state, DocumentRun& doc, const TokenLink& link) {
  const QString table = link.Table;
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Checking for an external table that is linked between ") + table +
           QStringLiteral(" and PEOPLE");
  });
  // Lists the foreign-key columns (CMSKEY F or X) of validation tables that point at the link's
  // table or at PEOPLE. ORDER BY TBNAME keeps each table's rows together for ReadPeopleLink.
  RunSQL(state, QStringLiteral(
                    "SELECT TBNAME, FTBNAME, COLNAME FROM [OWNER].DOCSCOLUMN "
                    "WHERE TBNAME IN (SELECT TABLE_NAME FROM [OWNER].DOCSTABLE WHERE VALIDATION_TABLE = 'Y') "
                    "AND CMSKEY IN ('F', 'X') AND FTBNAME IN ('%1', 'PEOPLE') "
                    "AND TBNAME NOT IN ('PEOPLE', 'GROUPS', 'PROFILE', '%1') "
                    "ORDER BY TBNAME")
                    .arg(FixSQLText(table)));
  const bool none = SqlFailed(state) || !state.Session.SQLObject || state.Session.SQLObject->RowCount() == 0;
  if (none) {
    ReleaseSqlResults(state);
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("No tables returned from check for external table link between ") + table +
             QStringLiteral(" and PEOPLE");
    });
    return;
  }
  const PeopleLink people = ReadPeopleLink(state, table);
  const QString& linkTable = people.Table;
  const QString& linkColumn = people.Column;
  const QString& peopleColumn = people.PeopleColumn;
  if (people.Found < 2 || linkTable.isEmpty()) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("No external table appears to be linked between ") + table +
             QStringLiteral(" and PEOPLE");
    });
    return;
  }
  // These three names go into the next statement unquoted, so each must pass IsPlainName or the
  // link is dropped.
  if (linkColumn.isEmpty() || peopleColumn.isEmpty() || !IsPlainName(linkColumn) ||
      !IsPlainName(peopleColumn) || !IsPlainName(linkTable)) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Unable to identify the column link for ") + linkTable +
             QStringLiteral(" or PEOPLE");
    });
    return;
  }
  AddLinkedUsers(state, doc, link, people);
}

// The people and the members of the groups that the value's own row names.
void OwnColumnUsers(SharedState& state, DocumentRun& doc, const TokenLink& link) {
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Identifying any People or Groups link to ") + link.Table +
           QStringLiteral(" for Workspace");
  });
  // When several columns key the same foreign table, the last row read wins.
  RunSQL(state, QStringLiteral("SELECT COLNAME, FTBNAME FROM [OWNER].DOCSCOLUMN "
                               "WHERE TBNAME = '%1' AND FTBNAME IN ('GROUPS', 'PEOPLE')")
                    .arg(FixSQLText(link.Table)));
  QString groupsColumn, peopleColumn;
  if (!SqlFailed(state)) {
    do {
      const QString foreign = SqlValue(state, 2).toUpper();
      if (foreign == QLatin1String("GROUPS")) groupsColumn = SqlValue(state, 1);
      if (foreign == QLatin1String("PEOPLE")) peopleColumn = SqlValue(state, 1);
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  // Table and column go into the statements unquoted, so both must be plain names; only the value
  // is escaped and quoted.
  if (!IsPlainName(link.Table) || !IsPlainName(link.Column)) return;
  const QString value = FixSQLText(link.Value);
  if (IsPlainName(peopleColumn))
    AddUsers(state, doc,
             QStringLiteral("SELECT DISTINCT USER_ID FROM [OWNER].PEOPLE "
                            "WHERE SYSTEM_ID IN (SELECT %1 FROM [OWNER].%2 WHERE %3 = '%4')")
                     .arg(peopleColumn, link.Table, link.Column, value) +
                 Exclusion(state));
  // Adds the members of the groups named in the row, with no author/typist exclusion appended.
  if (IsPlainName(groupsColumn))
    AddUsers(
        state, doc,
        QStringLiteral(
            "SELECT DISTINCT USER_ID FROM [OWNER].PEOPLE "
            "WHERE SYSTEM_ID IN (SELECT PEOPLE_SYSTEM_ID FROM [OWNER].PEOPLEGROUPS WHERE GROUPS_SYSTEM_ID IN (SELECT %1 FROM [OWNER].%2 WHERE %3 = '%4'))")
            .arg(groupsColumn, link.Table, link.Column, value));
}

void WorkspaceGroupUsers(SharedState& state, DocumentRun& doc) {
  const QString group = state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleWorkspaceGroup];
  if (group.isEmpty()) return;
  AddUsers(
      state, doc,
      QStringLiteral(
          "SELECT DISTINCT USER_ID FROM [OWNER].PEOPLE "
          "WHERE SYSTEM_ID IN (SELECT PEOPLE_SYSTEM_ID FROM [OWNER].PEOPLEGROUPS WHERE GROUPS_SYSTEM_ID = (SELECT SYSTEM_ID FROM [OWNER].GROUPS WHERE GROUP_ID = '%1'))")
              .arg(FixSQLText(group)) +
          Exclusion(state));
}

}  // namespace

void CollectLinkedUsers(SharedState& state, DocumentRun& doc, const TokenLink& link) {
  if (!Qualifies(doc, link)) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral(
                 "NOT adding linked user or group information to the author workspace list because ") +
             QStringLiteral("CurItem = ") + InQuotes(link.Item) + QStringLiteral(", CurTable = ") +
             InQuotes(link.Table) + QStringLiteral(", ") + QStringLiteral("CurValue = ") +
             InQuotes(link.Value) + QStringLiteral(", ") + QStringLiteral("CurLookup = ") +
             InQuotes(link.Lookup) + QStringLiteral(", AuthorWSLevel = ") +
             QString::number(doc.AuthorWSLevel) + QStringLiteral(" or ") +
             QStringLiteral("RuleAddPGLinks = ") + QString::number(doc.RuleAddPGLinks);
    });
  } else {
    // The link-table search runs only when the lookup reads as non-zero through ValAsInt; the
    // own-row search runs for every qualifying link.
    if (ValAsInt(link.Lookup) != 0) LinkTableUsers(state, doc, link);
    OwnColumnUsers(state, doc, link);
  }
  // Runs whether or not the link qualified.
  WorkspaceGroupUsers(state, doc);
}

}  // namespace amb
