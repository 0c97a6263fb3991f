/*
 * Builds a security test environment on top of LibraryFixture. Start opens one session with two
 * libraries on the same engine, adds the extra people and groups to them, optionally creates the
 * audit tables, and connects `state` to kLib1, so it must run before any other helper. Document
 * and Trustee write PROFILE and SECURITY rows keyed by Key(docnumber). TrusteeRows, DefaultRights
 * and RightsOf read those rows back as sorted text or numbers for the assertions. engine_ is set
 * by Start and later read by CreateAuditTable to choose column types.
 */
#pragma once
// Simulated libraries with documents and trustees to secure: two libraries (the first current),
// people and groups beyond the seed (FENN as a person and as a group; KWONG under different ids in
// the two libraries), and readers for an item's rows as names and rights.
#include <algorithm>

#include "ItemAccess.h"
#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"

namespace amb::test {

// Library names, used both to open connections and to address SQL to a library.
inline const QString kLib1 = QStringLiteral("LIB1");
inline const QString kLib2 = QStringLiteral("LIB2");

// Seeded ids: people JSMITH 21 (LITIGATION), MJONES 22 (CORPORATE), TBROWN 23 (DOCS_USERS), ALEE 24
// (LITIGATION); groups DOCS_SUPERVISORS 10, DOCS_USERS 11, LITIGATION 12, CORPORATE 13.
inline constexpr int kJsmith = 21;
inline constexpr int kMjones = 22;
inline constexpr int kAlee = 24;
inline constexpr int kDocsUsers = 11;
inline constexpr int kCorporate = 13;

class SecurityFixture : public LibraryFixture {
 protected:
  // Both libraries on `engine`; with `audit` each carries TREL_AUDIT_SEC.
  void Start(Engine engine, bool audit = false) {
    // Set first, because CreateAuditTable reads it inside the loop.
    engine_ = engine;
    StartSession({{kLib1, engine}, {kLib2, engine}});
    // Each library gets id 25 FENN as a person with primary group 11 and a membership row in 11.
    // It also gets a group 15 with the same GROUP_ID, so FENN exists as both a person and a group.
    for (const QString& lib : {kLib1, kLib2}) {
      Exec(lib, QStringLiteral("INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, FULL_NAME, PRIMARY_GROUP) "
                               "VALUES (25, 'FENN', 'Ed Fenn', 11)"));
      Exec(lib, QStringLiteral(
                    "INSERT INTO DOCSADM.PEOPLEGROUPS (PEOPLE_SYSTEM_ID, GROUPS_SYSTEM_ID) VALUES (25, 11)"));
      Exec(lib,
           QStringLiteral("INSERT INTO DOCSADM.GROUPS (SYSTEM_ID, GROUP_ID, GROUP_NAME) VALUES (15, 'FENN', "
                          "'Fenn team')"));
      if (audit) CreateAuditTable(lib);
    }
    // KWONG is 30 in the first library; in the second 30 is someone else and KWONG is 31.
    Exec(kLib1,
         QStringLiteral(
             "INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, PRIMARY_GROUP) VALUES (30, 'KWONG', 13)"));
    Exec(kLib2,
         QStringLiteral(
             "INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, PRIMARY_GROUP) VALUES (30, 'OTHER', 13)"));
    Exec(kLib2,
         QStringLiteral(
             "INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, PRIMARY_GROUP) VALUES (31, 'KWONG', 13)"));
    // A fatal failure here only returns from Start. The calling test keeps running unless it
    // checks for fatal failures.
    ASSERT_TRUE(ConnectLibrary(state, kLib1));
  }

  void CreateAuditTable(const QString& lib) {
    const bool oracle = engine_ == Engine::Oracle;
    const QString text = oracle ? QStringLiteral("VARCHAR2") : QStringLiteral("VARCHAR");
    const QString number = oracle ? QStringLiteral("NUMBER") : QStringLiteral("INT");
    // Tables are created through a SQL object bound to the session token and to the target
    // library.
    auto sql = sim->CreateSqlObject();
    sql->SetToken(state.Session.SessionToken);
    sql->SetLibrary(lib);
    const QString create =
        QStringLiteral(
            "CREATE TABLE DOCSADM.TREL_AUDIT_SEC (ITEM_TABLE %1(32) NULL, ITEM_TYPE %1(10) NULL, ITEM_ID %2 "
            "NULL, ITEM_LIBRARY %2 NULL, PERSONORGROUP %2 NULL, ACCESSRIGHTS %2 NULL, USER_SYSTEM_ID %2 "
            "NULL, USER_APPLICATION %1(64) NULL, AUDIT_DATE %3 NULL, AUDIT_STATUS %2 NULL, AUDIT_TYPE %2 "
            "NULL)")
            .arg(text, number, oracle ? QStringLiteral("DATE") : QStringLiteral("DATETIME"));
    ASSERT_EQ(sql->Execute(create), 0) << sql->ErrorText().toStdString();
    // Filled in before it is appended, so %1/%2/%3 here mean text, number and date. Each head
    // string below runs its own arg() before the concatenation, so this tail's text is never
    // substituted a second time.
    const QString tail = QStringLiteral(
                             "USER_SYSTEM_ID %2 NULL, USER_APPLICATION %1(64) NULL, AUDIT_DATE %3 NULL, "
                             "AUDIT_STATUS %2 NULL, AUDIT_TYPE %2 NULL)")
                             .arg(text, number, oracle ? QStringLiteral("DATE") : QStringLiteral("DATETIME"));
    ASSERT_EQ(sql->Execute(QStringLiteral("CREATE TABLE DOCSADM.TREL_AUDIT_PG (PEOPLE_SYSTEM_ID %1 NULL, "
                                          "GROUPS_SYSTEM_ID %1 NULL, ")
                               .arg(number) +
                           tail),
              0)
        << sql->ErrorText().toStdString();
    // For this head, %1 is the number type and %2 the text type.
    ASSERT_EQ(sql->Execute(
                  QStringLiteral("CREATE TABLE DOCSADM.TREL_AUDIT_TRELWALL (PERSONORGROUP %1 NULL, THING %1 "
                                 "NULL, ACCESSRIGHTS %1 NULL, TABLE_NAME %2(32) NULL, ")
                      .arg(number, text) +
                  tail),
              0)
        << sql->ErrorText().toStdString();
  }

  // A profile with its key 100000 + docnumber.
  void Document(const QString& lib, int docnumber, int author, int typist, int defaultRights,
                const QString& itemType = QStringLiteral("D")) {
    Exec(lib,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, AUTHOR, TYPIST, "
                        "DEFAULT_RIGHTS, ITEM_TYPE, STATUS) VALUES (%1, %2, 'Item', %3, %4, %5, '%6', 0)")
             .arg(QString::number(Key(docnumber)), QString::number(docnumber), QString::number(author),
                  QString::number(typist), QString::number(defaultRights), itemType));
  }
  // For example, document 1001 gets key 101001 and folder 500 gets 100500.
  static int Key(int docnumber) { return 100000 + docnumber; }

  // personOrGroup 0 writes the everyone row.
  void Trustee(const QString& lib, int docnumber, int personOrGroup, qint64 rights) {
    Exec(lib,
         QStringLiteral(
             "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (%1, %2, %3)")
             .arg(QString::number(Key(docnumber)), QString::number(personOrGroup), QString::number(rights)));
  }

  // The item's rows as "U:<user id>=<rights>", "G:<group id>=<rights>" or "*=<rights>", sorted.
  QStringList TrusteeRows(const QString& lib, int docnumber) {
    // Left joins against both PEOPLE and GROUPS, so a row keeps its id even when neither table
    // knows it.
    const Rows rows = Query(
        lib, QStringLiteral(
                 "SELECT P.USER_ID, G.GROUP_ID, S.PERSONORGROUP, S.ACCESSRIGHTS FROM DOCSADM.SECURITY S "
                 "LEFT JOIN DOCSADM.PEOPLE P ON P.SYSTEM_ID = S.PERSONORGROUP LEFT JOIN DOCSADM.GROUPS G "
                 "ON G.SYSTEM_ID = S.PERSONORGROUP WHERE S.THING = %1")
                 .arg(Key(docnumber)));
    QStringList out;
    for (size_t i = 0; i < rows.Count(); ++i) {
      // The person name wins over a group name. Id 0 prints as "*", and an unknown id prints as
      // "#" followed by the number.
      QString name = !rows.Value(i, 0).isEmpty()              ? QStringLiteral("U:") + rows.Value(i, 0)
                     : !rows.Value(i, 1).isEmpty()            ? QStringLiteral("G:") + rows.Value(i, 1)
                     : rows.Value(i, 2) == QLatin1String("0") ? QStringLiteral("*")
                                                              : QStringLiteral("#") + rows.Value(i, 2);
      out << name + u'=' + rows.Value(i, 3);
    }
    // Sorted so that comparisons do not depend on the order the rows come back in.
    out.sort();
    return out;
  }

  int DefaultRights(const QString& lib, int docnumber) {
    return Scalar(lib, QStringLiteral("SELECT DEFAULT_RIGHTS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                           .arg(docnumber))
        .toInt();
  }

  // UserRightsOnItem is handed a query callback bound to `lib` and works out the user's rights
  // from whatever it queries.
  int RightsOf(const QString& lib, const QString& user, int docnumber) {
    return UserRightsOnItem([&](const QString& sql) { return Query(lib, sql); }, user, docnumber);
  }

  // Stays SqlServer until Start sets it.
  Engine engine_ = Engine::SqlServer;
};

}  // namespace amb::test
