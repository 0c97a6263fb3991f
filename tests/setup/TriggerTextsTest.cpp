// The trigger texts are stored by the engines, so they are compared whole, line by line.
#include <gtest/gtest.h>

#include <QStringList>

#include "setup/TriggerTexts.h"

using namespace amb;

namespace {

const QString kAll = QStringLiteral("LOCK_TIME,MACHINE_NAME,TABLE_NAME");

TriggerInputs Inputs(bool insertAndUpdate, const QString& columns = kAll) {
  TriggerInputs in;
  in.InsertAndUpdate = insertAndUpdate;
  in.FolderApplicationId = 2;
  in.Fragments = BuildColumnFragments(columns.split(u',', Qt::SkipEmptyParts));
  in.BuildDateText = QStringLiteral("Aug 05 2020");
  in.Created = QDateTime(QDate(2026, 12, 11), QTime(17, 26, 12));
  return in;
}

QString Lines(const QStringList& lines) {
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TEST(TriggerTexts, FragmentsFollowTheRegisteredColumns) {
  struct Case {
    const char* Columns;
    const char* Extra;
    const char* ProfileValues;
    const char* FolderItemValues;
    bool Filters;
  };
  const Case cases[] = {
      {"LOCK_TIME,MACHINE_NAME,TABLE_NAME", ", LOCK_TIME, MACHINE_NAME, TABLE_NAME", ", NULL, '', 'PROFILE'",
       ", NULL, '', 'FOLDER_ITEM'", true},
      {"TABLE_NAME", ", TABLE_NAME", ", 'PROFILE'", ", 'FOLDER_ITEM'", true},
      {"LOCK_TIME, ,MACHINE_NAME", ", LOCK_TIME, MACHINE_NAME", ", NULL, ''", ", NULL, ''", false},
      {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    const QueueColumnFragments f =
        BuildColumnFragments(QString::fromLatin1(c.Columns).split(u',', Qt::SkipEmptyParts));
    EXPECT_EQ(f.ExtraColumns, QLatin1String(c.Extra)) << c.Columns;
    EXPECT_EQ(f.ProfileValues, QLatin1String(c.ProfileValues)) << c.Columns;
    EXPECT_EQ(f.FolderItemValues, QLatin1String(c.FolderItemValues)) << c.Columns;
    EXPECT_EQ(f.ProfileDeleteFilter,
              c.Filters
                  ? QStringLiteral("AND (TABLE_NAME = 'PROFILE' OR TABLE_NAME = '' OR TABLE_NAME IS NULL) ")
                  : QString())
        << c.Columns;
    EXPECT_EQ(f.FolderItemDeleteFilter,
              c.Filters ? QStringLiteral("AND TABLE_NAME = 'FOLDER_ITEM' ") : QString())
        << c.Columns;
  }
}

TEST(TriggerTexts, OracleProfileTrigger) {
  for (const bool update : {false, true}) {
    TriggerInputs in = Inputs(update);
    in.FolderApplicationId = 1234567;
    EXPECT_EQ(ProfileTriggerText(5, in),
              QStringLiteral("CREATE OR REPLACE TRIGGER [OWNER].PROFILE_NEEDS_FOLDERING\r\n") +
                  (update ? QStringLiteral("AFTER INSERT OR UPDATE ON [OWNER].PROFILE ")
                          : QStringLiteral("AFTER INSERT ON [OWNER].PROFILE ")) +
                  QStringLiteral(
                      "FOR EACH ROW WHEN ((OLD.STATUS <> 0 OR OLD.STATUS IS NULL) AND NEW.STATUS = 0 AND "
                      "(NEW.APPLICATION <> 1234567) AND (NEW.PD_OBJ_TYPE = 0 OR NEW.PD_OBJ_TYPE IS NULL)) "
                      "BEGIN DELETE FROM [OWNER].NEEDS_FOLDERING WHERE SID = :NEW.DOCNUMBER AND "
                      "(TABLE_NAME = 'PROFILE' OR TABLE_NAME = '' OR TABLE_NAME IS NULL) ; INSERT INTO "
                      "[OWNER].NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, "
                      "LOCK_TIME, MACHINE_NAME, TABLE_NAME) VALUES(:NEW.DOCNUMBER, 0, '', 0, :NEW.STATUS, "
                      "NULL, '', 'PROFILE'); END; "));
  }
  // Without optional columns the statements name only the five columns every queue table has.
  EXPECT_TRUE(
      ProfileTriggerText(2, Inputs(false, QString()))
          .endsWith(QStringLiteral("WHERE SID = :NEW.DOCNUMBER ; INSERT INTO [OWNER].NEEDS_FOLDERING (SID, "
                                   "STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS) VALUES(:NEW.DOCNUMBER, 0, '', "
                                   "0, :NEW.STATUS); END; ")));
}

QStringList SqlServerProfileLines(bool update, bool stamp) {
  const QStringList fetch = {
      QStringLiteral("INTO @SID, @DOCSTATUS, @FULLTEXT_DATE, @OLD_SID, @OLD_DOCSTATUS, @OLD_FULLTEXT_DATE, "
                     "@PD_OBJ_TYPE, "),
      QStringLiteral(
          "@NEW_LAST_EDIT_DATE, @OLD_LAST_EDIT_DATE, @NEW_PRF_EDIT_DATE, @OLD_PRF_EDIT_DATE, @APPLICATION, "
          "@ITEM_TYPE ")};
  QStringList l = {
      QStringLiteral("CREATE OR ALTER TRIGGER [OWNER].PROFILE_NEEDS_FOLDERING ON [OWNER].PROFILE "),
      update ? QStringLiteral("FOR INSERT, UPDATE AS ") : QStringLiteral("FOR INSERT AS "), QString()};
  if (stamp) l << QStringLiteral("/* CREATED WITH VERSION DATED AUG 05 2020 */") << QString();
  l << QStringLiteral("/* Declare Variables */") << QStringLiteral("DECLARE @SID INT")
    << QStringLiteral("DECLARE @DOCSTATUS INT") << QStringLiteral("DECLARE @PD_OBJ_TYPE VARCHAR(2)")
    << QStringLiteral("DECLARE @FULLTEXT_DATE DATETIME") << QStringLiteral("DECLARE @OLD_SID INT")
    << QStringLiteral("DECLARE @OLD_DOCSTATUS INT") << QStringLiteral("DECLARE @OLD_FULLTEXT_DATE DATETIME")
    << QStringLiteral("DECLARE @TBNAME VARCHAR(32)") << QStringLiteral("DECLARE @APPLICATION VARCHAR(32)")
    << QStringLiteral("DECLARE @ITEM_TYPE VARCHAR(32)") << QStringLiteral("DECLARE @LASTNUMBER INT")
    << QStringLiteral("DECLARE @OLD_LAST_EDIT_DATE DATETIME")
    << QStringLiteral("DECLARE @NEW_LAST_EDIT_DATE DATETIME")
    << QStringLiteral("DECLARE @OLD_PRF_EDIT_DATE DATETIME")
    << QStringLiteral("DECLARE @NEW_PRF_EDIT_DATE DATETIME") << QString()
    << QStringLiteral("SET @TBNAME = 'PROFILE'") << QStringLiteral("SET @LASTNUMBER = 0") << QString()
    << QStringLiteral("SET NOCOUNT ON") << QStringLiteral("SET XACT_ABORT ON")
    << QStringLiteral("SET LOCK_TIMEOUT 1800") << QString()
    << QStringLiteral("DECLARE IC CURSOR LOCAL FORWARD_ONLY STATIC FOR ")
    << QStringLiteral(
           "SELECT I.DOCNUMBER, I.STATUS, I.FULLTEXT_DATE, D.DOCNUMBER, D.STATUS, D.FULLTEXT_DATE, "
           "I.PD_OBJ_TYPE,")
    << QStringLiteral(
           "I.LAST_EDIT_DATE, D.LAST_EDIT_DATE, I.LAST_PRF_EDIT_DATE, D.LAST_PRF_EDIT_DATE, I.APPLICATION, "
           "I.ITEM_TYPE ")
    << QStringLiteral("FROM INSERTED I LEFT JOIN DELETED D ON D.DOCNUMBER = I.DOCNUMBER ") << QString()
    << QStringLiteral("BEGIN") << QString() << QStringLiteral("OPEN IC")
    << QStringLiteral("FETCH NEXT FROM IC ") << fetch << QString()
    << QStringLiteral("WHILE @@FETCH_STATUS = 0") << QString() << QStringLiteral("BEGIN") << QString();
  const QStringList skip = {QStringLiteral("BEGIN"), QStringLiteral("GOTO SKIPLINE"), QStringLiteral("END"),
                            QString()};
  l << QStringLiteral("/* do not process if same as last docnumber */")
    << QStringLiteral("IF @APPLICATION = 2 OR @ITEM_TYPE = 'W' OR @ITEM_TYPE = 'F'") << skip
    << QStringLiteral("/* do not process if same as last docnumber */")
    << QStringLiteral("IF @SID = @LASTNUMBER OR @SID IS NULL OR @SID = 0") << skip
    << QStringLiteral("/* do not process if the profile not changed due to edit or profile change*/")
    << QStringLiteral("IF @NEW_LAST_EDIT_DATE = @OLD_LAST_EDIT_DATE AND ")
    << QStringLiteral("@NEW_PRF_EDIT_DATE = @OLD_PRF_EDIT_DATE ") << skip
    << QStringLiteral("SET @LASTNUMBER = @SID") << QString()
    << QStringLiteral("/* do not process if not a doc, record or file part */")
    << QStringLiteral("IF TRY_CAST(@PD_OBJ_TYPE AS INT) NOT IN (0, 1, 4) ") << skip
    << QStringLiteral("SET @LASTNUMBER = @SID") << QString() << QStringLiteral("/* Check Document Status */")
    << QStringLiteral("IF (@DOCSTATUS <> 0") << QStringLiteral("AND (@DOCSTATUS <> @OLD_DOCSTATUS ")
    << QStringLiteral("OR @OLD_DOCSTATUS IN (5, 16, 19))) ") << skip;
  l << QStringLiteral("/* delete any existing NEEDS_FOLDERING Rows */")
    << QStringLiteral("BEGIN TRANSACTION ")
    << QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING WHERE TABLE_NAME = @TBNAME AND SID = @SID")
    << QStringLiteral("COMMIT TRANSACTION ") << QString() << QStringLiteral("STARTLINE:") << QString()
    << QStringLiteral("BEGIN TRY ") << QString() << QStringLiteral("/* insert rows into NEEDS_FOLDERING */")
    << QStringLiteral("BEGIN TRANSACTION ") << QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING ")
    << QStringLiteral("(TABLE_NAME, SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, LAST_UPDATE)")
    << QStringLiteral("VALUES(@TBNAME, @SID, 0, '', 0, @DOCSTATUS, GETUTCDATE())")
    << QStringLiteral("COMMIT TRANSACTION ") << QString() << QStringLiteral("END TRY ") << QString()
    << QStringLiteral("BEGIN CATCH ") << QStringLiteral("END CATCH ") << QString()
    << QStringLiteral("SKIPLINE:") << QString() << QStringLiteral("FETCH NEXT FROM IC  ") << fetch
    << QString() << QStringLiteral("END") << QString() << QStringLiteral("CLOSE IC") << QString()
    << QStringLiteral("END") << QString() << QStringLiteral("DEALLOCATE IC");
  return l;
}

TEST(TriggerTexts, SqlServerProfileTrigger) {
  // Sybase (6) takes the SQL Server text; so does every engine but Oracle's.
  for (const int engine : {1, 6, 0}) {
    for (const bool update : {false, true}) {
      EXPECT_EQ(ProfileTriggerText(engine, Inputs(update)), Lines(SqlServerProfileLines(update, true)));
    }
  }
  TriggerInputs unstamped = Inputs(false);
  unstamped.BuildDateText.clear();
  EXPECT_EQ(ProfileTriggerText(1, unstamped), Lines(SqlServerProfileLines(false, false)));
}

TEST(TriggerTexts, SqlServerFolderItemTrigger) {
  const QStringList head = {
      QStringLiteral("CREATE OR ALTER TRIGGER FOLDER_ITEM_NEEDS_FOLDERING ON [OWNER].FOLDER_ITEM "),
      QStringLiteral("AFTER INSERT AS "),
      QString(),
      QStringLiteral("/* CREATED ON 2026/12/11 at 05:26:12 PM */"),
      QString(),
      QStringLiteral("/* check value of @@rowcount */"),
      QStringLiteral("If @@rowcount <> 1 "),
      QStringLiteral("BEGIN"),
      QStringLiteral("RETURN"),
      QStringLiteral("END"),
      QString(),
      QStringLiteral("SET NOCOUNT ON"),
      QString(),
      QStringLiteral("/* Do Not Process if HAS_PROPS is not blank or NODE_TYPE = 'F' */"),
      QStringLiteral("IF (SELECT HAS_PROPS FROM INSERTED) IN ('X', 'G') OR (SELECT NODE_TYPE FROM "
                     "INSERTED) = 'F' "),
      QStringLiteral("BEGIN"),
      QStringLiteral("RETURN"),
      QStringLiteral("END"),
      QString()};
  const QStringList generic = {
      QStringLiteral(
          "/* Do Not Process if item isn't in another folder where HAS_PROPS = 'X'  or it is in another "
          "folder where HAS_PROPS = 'G' */"),
      QStringLiteral("IF (SELECT DOCNUMBER FROM INSERTED) NOT IN "),
      QStringLiteral("(SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM WHERE HAS_PROPS = 'X') "),
      QStringLiteral("OR (SELECT DOCNUMBER FROM INSERTED) IN "),
      QStringLiteral("(SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM WHERE HAS_PROPS = 'G') "),
      QStringLiteral("BEGIN"),
      QStringLiteral("RETURN"),
      QStringLiteral("END"),
      QString(),
      QStringLiteral("/* Process if PARENT PATH LIKE AMBRELLIS and item exists in another AMBRELLIS */"),
      QStringLiteral(
          "IF (SELECT UPPER(PATH) FROM [OWNER].FOLDER WHERE DOCNUMBER = (SELECT PARENT FROM INSERTED)) LIKE "
          "'AMBRELLIS%' "),
      QStringLiteral(
          "AND (SELECT DOCNUMBER FROM INSERTED) IN (SELECT DISTINCT DOCNUMBER FROM [OWNER].FOLDER_ITEM WHERE "
          "(SYSTEM_ID <> (SELECT SYSTEM_ID FROM INSERTED) OR PARENT <> (SELECT PARENT FROM INSERTED)) AND "
          "HAS_PROPS = 'X') "),
      QStringLiteral("BEGIN"),
      QString(),
      QStringLiteral(
          "UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'G' WHERE SYSTEM_ID = (SELECT SYSTEM_ID FROM "
          "INSERTED);"),
      QString()};
  const QStringList queue = {
      QStringLiteral("/* delete any existing NEEDS_FOLDERING Rows */"),
      QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING WHERE (SID = (SELECT SYSTEM_ID FROM INSERTED) AND "
                     "TABLE_NAME = "
                     "'FOLDER_ITEM'); "),
      QString(),
      QStringLiteral("/* insert rows into NEEDS_FOLDERING */"),
      QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING "),
      QStringLiteral("(SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, LAST_UPDATE, LOCK_TIME, MACHINE_NAME, "
                     "TABLE_NAME) "),
      QStringLiteral("SELECT SYSTEM_ID, 0, '', 0, 0, GETDATE(), NULL, '', 'FOLDER_ITEM' FROM INSERTED;")};
  // The same for both answers to the question about changed profiles.
  for (const bool update : {false, true})
    EXPECT_EQ(FolderItemTriggerText(1, Inputs(update)),
              Lines(head + generic + queue +
                    QStringList{QStringLiteral("RETURN"), QStringLiteral("END"), QString()}));
  TriggerInputs client = Inputs(false);
  client.ClientVariant = true;
  EXPECT_EQ(FolderItemTriggerText(6, client), Lines(head + queue + QStringList{QString()}));
}

TEST(TriggerTexts, OracleFolderItemTrigger) {
  EXPECT_EQ(FolderItemTriggerText(2, Inputs(true)),
            QStringLiteral("CREATE OR REPLACE TRIGGER [OWNER].FOLDER_ITEM_NEEDS_FOLDERING\r\n"
                           "FOR INSERT ON [OWNER].FOLDER_ITEM COMPOUND TRIGGER TYPE ITEM_LIST IS TABLE OF "
                           "NUMBER INDEX BY PLS_INTEGER; "
                           "NEW_ITEMS ITEM_LIST; AFTER EACH ROW IS BEGIN IF (:NEW.NODE_TYPE <> 'F') AND "
                           "(:NEW.HAS_PROPS IS NULL) AND "
                           ":NEW.PARENT_LIBRARY = 0 THEN NEW_ITEMS(NEW_ITEMS.COUNT + 1) := :NEW.SYSTEM_ID; "
                           "END IF; END AFTER EACH ROW; "
                           "AFTER STATEMENT IS BEGIN FOR I IN 1 .. NEW_ITEMS.COUNT LOOP UPDATE "
                           "[OWNER].FOLDER_ITEM SET HAS_PROPS = 'G' "
                           "WHERE SYSTEM_ID = NEW_ITEMS(I) AND DOCNUMBER IN (SELECT DISTINCT DOCNUMBER FROM "
                           "[OWNER].FOLDER_ITEM WHERE "
                           "HAS_PROPS = 'X') AND PARENT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH "
                           "LIKE 'AMBRELLIS%'); IF "
                           "SQL%ROWCOUNT > 0 THEN DELETE FROM [OWNER].NEEDS_FOLDERING WHERE SID = "
                           "NEW_ITEMS(I) AND TABLE_NAME = "
                           "'FOLDER_ITEM' ; INSERT INTO [OWNER].NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, "
                           "RETRY_COUNT, DOCSTATUS, "
                           "LOCK_TIME, MACHINE_NAME, TABLE_NAME) VALUES(NEW_ITEMS(I), 0, '', 0, 0, NULL, '', "
                           "'FOLDER_ITEM'); END IF; "
                           "END LOOP; END AFTER STATEMENT; END; "));
  // Oracle has no client variant.
  TriggerInputs client = Inputs(true);
  client.ClientVariant = true;
  EXPECT_EQ(FolderItemTriggerText(2, client), FolderItemTriggerText(2, Inputs(true)));
}

TEST(TriggerTexts, ClientVariantOnlyForTheClientsOwnLibrary) {
  EXPECT_TRUE(IsClientVariant(QStringLiteral("Garroden Volk LLP"), QStringLiteral("ambrellis")));
  EXPECT_TRUE(IsClientVariant(QStringLiteral("GARRODEN VOLK"), QStringLiteral("AMBRELLIS")));
  EXPECT_FALSE(IsClientVariant(QStringLiteral("Garroden Volk"), QStringLiteral("MAINLIB")));
  EXPECT_FALSE(IsClientVariant(QStringLiteral("Garroden Vol"), QStringLiteral("AMBRELLIS")));
  EXPECT_FALSE(IsClientVariant(QStringLiteral("Other firm"), QStringLiteral("AMBRELLIS")));
}

TEST(TriggerTexts, DropAndCheckStatements) {
  for (const int engine : {2, 5, 6})
    EXPECT_EQ(DropTriggerStatement(kFolderItemTrigger, engine),
              QStringLiteral("drop trigger [OWNER].FOLDER_ITEM_NEEDS_FOLDERING"));
  EXPECT_EQ(DropTriggerStatement(kProfileTrigger, 1),
            QStringLiteral(
                "if exists (select * from sysobjects \r\nwhere id = object_id('PROFILE_NEEDS_FOLDERING') "
                "\r\nand sysstat & 0xf = 8) \r\ndrop trigger PROFILE_NEEDS_FOLDERING"));
  EXPECT_EQ(
      ProfileTriggerCheckStatement(),
      QStringLiteral("select Count(*) from sysobjects where id = object_id('PROFILE_NEEDS_FOLDERING') and "
                     "sysstat & 0xf = 8"));
  EXPECT_EQ(FolderItemTriggerCheckStatement(QStringLiteral("DOCSADM")),
            QStringLiteral("Select Count(*) from sysobjects \r\nwhere id = "
                           "object_id('DOCSADM.FOLDER_ITEM_NEEDS_FOLDERING') "));
}

}  // namespace
