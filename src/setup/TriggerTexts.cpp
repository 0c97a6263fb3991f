/*
 * Builds the text of the two queue triggers, on PROFILE and on FOLDER_ITEM, in an Oracle form and
 * a SQL Server form, along with the statements that drop them and count them. A caller first turns
 * the queue table's registered columns into fragments with BuildColumnFragments and puts them into
 * TriggerInputs. It then asks ProfileTriggerText or FolderItemTriggerText, which pick the form by
 * engine. Each trigger deletes an item's earlier queue rows before it inserts a fresh one at
 * status 0, retry count 0 and an empty holder. The SQL Server forms are built line by line; the
 * Oracle forms are single runs of text.
 */
#include "setup/TriggerTexts.h"

#include <QLocale>

#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// Every line, the last one too, is followed by CRLF, so the text ends in a line break; an empty
// entry becomes a blank line.
QString Lines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + kCrLf;
  return text;
}

// The skip block the SQL Server profile trigger repeats: a comment, the IF lines, then a BEGIN/END
// that jumps to SKIPLINE, where the next cursor row is fetched. The empty string closes it with a
// blank line.
QStringList SkipTest(const QString& comment, const QStringList& condition) {
  return QStringList{comment} + condition +
         QStringList{QStringLiteral("BEGIN"), QStringLiteral("GOTO SKIPLINE"), QStringLiteral("END"),
                     QString()};
}

// Shared by both FETCH NEXT statements, so they fill the same 13 variables in the order of the
// cursor's 13 selected columns. A column added to the cursor needs its variable in the same place
// here.
const QStringList& FetchLines() {
  static const QStringList lines = {
      QStringLiteral("INTO @SID, @DOCSTATUS, @FULLTEXT_DATE, @OLD_SID, @OLD_DOCSTATUS, @OLD_FULLTEXT_DATE, "
                     "@PD_OBJ_TYPE, "),
      QStringLiteral(
          "@NEW_LAST_EDIT_DATE, @OLD_LAST_EDIT_DATE, @NEW_PRF_EDIT_DATE, @OLD_PRF_EDIT_DATE, @APPLICATION, "
          "@ITEM_TYPE ")};
  return lines;
}

// Fires only when a row's status turns to 0 from non-zero or NULL (an insert has a NULL old
// status), for an application other than FolderApplicationId and an object type of 0 or NULL.
// InsertAndUpdate decides whether updates fire it as well as inserts.
QString OracleProfileTrigger(const TriggerInputs& in) {
  const QueueColumnFragments& f = in.Fragments;
  return QStringLiteral("CREATE OR REPLACE TRIGGER [OWNER].PROFILE_NEEDS_FOLDERING") + kCrLf +
         (in.InsertAndUpdate ? QStringLiteral("AFTER INSERT OR UPDATE ON [OWNER].PROFILE ")
                             : QStringLiteral("AFTER INSERT ON [OWNER].PROFILE ")) +
         QStringLiteral("FOR EACH ROW ") +
         QStringLiteral(
             "WHEN ((OLD.STATUS <> 0 OR OLD.STATUS IS NULL) AND NEW.STATUS = 0 AND (NEW.APPLICATION <> %1) AND (NEW.PD_OBJ_TYPE = 0 OR NEW.PD_OBJ_TYPE IS NULL)) ")
             .arg(FormatWhole(in.FolderApplicationId)) +
         QStringLiteral("BEGIN ") + QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING ") +
         QStringLiteral("WHERE SID = :NEW.DOCNUMBER ") + f.ProfileDeleteFilter + QStringLiteral("; ") +
         QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING ") +
         QStringLiteral("(SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS") + f.ExtraColumns +
         QStringLiteral(") ") + QStringLiteral("VALUES(:NEW.DOCNUMBER, 0, '', 0, :NEW.STATUS") +
         f.ProfileValues + QStringLiteral("); ") + QStringLiteral("END; ");
}

// Oracle refuses sub-queries in a trigger's WHEN condition, and a row trigger on FOLDER_ITEM may
// neither read nor change FOLDER_ITEM while the user's insert is under way; '' is NULL there. So
// the row part only notes the new items that can qualify, and the statement part, which may touch
// FOLDER_ITEM, marks and queues those whose document and parent folder pass the tests.
QString OracleFolderItemTrigger(const TriggerInputs& in) {
  const QueueColumnFragments& f = in.Fragments;
  // In the statement part, SQL%ROWCOUNT tells whether the UPDATE found the item passing both
  // tests. Only then is the item marked 'G' and its queue row replaced.
  return QStringLiteral("CREATE OR REPLACE TRIGGER [OWNER].FOLDER_ITEM_NEEDS_FOLDERING") + kCrLf +
         QStringLiteral("FOR INSERT ON [OWNER].FOLDER_ITEM ") + QStringLiteral("COMPOUND TRIGGER ") +
         QStringLiteral("TYPE ITEM_LIST IS TABLE OF NUMBER INDEX BY PLS_INTEGER; ") +
         QStringLiteral("NEW_ITEMS ITEM_LIST; ") + QStringLiteral("AFTER EACH ROW IS BEGIN ") +
         QStringLiteral(
             "IF (:NEW.NODE_TYPE <> 'F') AND (:NEW.HAS_PROPS IS NULL) AND :NEW.PARENT_LIBRARY = 0 THEN ") +
         QStringLiteral("NEW_ITEMS(NEW_ITEMS.COUNT + 1) := :NEW.SYSTEM_ID; ") + QStringLiteral("END IF; ") +
         QStringLiteral("END AFTER EACH ROW; ") + QStringLiteral("AFTER STATEMENT IS BEGIN ") +
         QStringLiteral("FOR I IN 1 .. NEW_ITEMS.COUNT LOOP ") +
         QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'G' ") +
         QStringLiteral(
             "WHERE SYSTEM_ID = NEW_ITEMS(I) "
             "AND DOCNUMBER IN (SELECT DISTINCT DOCNUMBER FROM [OWNER].FOLDER_ITEM WHERE HAS_PROPS = 'X') "
             "AND PARENT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE PATH LIKE 'AMBRELLIS%'); ") +
         QStringLiteral("IF SQL%ROWCOUNT > 0 THEN ") +
         QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING ") +
         QStringLiteral("WHERE SID = NEW_ITEMS(I) ") + f.FolderItemDeleteFilter + QStringLiteral("; ") +
         QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING ") +
         QStringLiteral("(SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS") + f.ExtraColumns +
         QStringLiteral(") ") + QStringLiteral("VALUES(NEW_ITEMS(I), 0, '', 0, 0") + f.FolderItemValues +
         QStringLiteral("); ") + QStringLiteral("END IF; ") + QStringLiteral("END LOOP; ") +
         QStringLiteral("END AFTER STATEMENT; ") + QStringLiteral("END; ");
}

// The profile trigger's head: its events and the variables it declares and sets.
QStringList SqlServerProfileTriggerHead(const TriggerInputs& in) {
  // BuildDateText, when given, is stamped into the stored trigger as an upper-cased comment.
  QStringList l;
  l << QStringLiteral("CREATE OR ALTER TRIGGER [OWNER].PROFILE_NEEDS_FOLDERING ON [OWNER].PROFILE ")
    << (in.InsertAndUpdate ? QStringLiteral("FOR INSERT, UPDATE AS ") : QStringLiteral("FOR INSERT AS "))
    << QString();
  if (!in.BuildDateText.isEmpty())
    l << QStringLiteral("/* CREATED WITH VERSION DATED ") + in.BuildDateText.toUpper() + QStringLiteral(" */")
      << QString();
  l << QStringLiteral("/* Declare Variables */") << QStringLiteral("DECLARE @SID INT")
    << QStringLiteral("DECLARE @DOCSTATUS INT") << QStringLiteral("DECLARE @PD_OBJ_TYPE VARCHAR(2)")
    << QStringLiteral("DECLARE @FULLTEXT_DATE DATETIME") << QStringLiteral("DECLARE @OLD_SID INT")
    << QStringLiteral("DECLARE @OLD_DOCSTATUS INT") << QStringLiteral("DECLARE @OLD_FULLTEXT_DATE DATETIME")
    << QStringLiteral("DECLARE @TBNAME VARCHAR(32)") << QStringLiteral("DECLARE @APPLICATION VARCHAR(32)")
    << QStringLiteral("DECLARE @ITEM_TYPE VARCHAR(32)") << QStringLiteral("DECLARE @LASTNUMBER INT")
    << QStringLiteral("DECLARE @OLD_LAST_EDIT_DATE DATETIME")
    << QStringLiteral("DECLARE @NEW_LAST_EDIT_DATE DATETIME")
    << QStringLiteral("DECLARE @OLD_PRF_EDIT_DATE DATETIME")
    << QStringLiteral("DECLARE @NEW_PRF_EDIT_DATE DATETIME") << QString();
  l << QStringLiteral("SET @TBNAME = 'PROFILE'") << QStringLiteral("SET @LASTNUMBER = 0") << QString();
  l << QStringLiteral("SET NOCOUNT ON") << QStringLiteral("SET XACT_ABORT ON")
    << QStringLiteral("SET LOCK_TIMEOUT 1800") << QString();
  return l;
}

// The tests that pass over a profile the queue does not take.
QStringList SqlServerProfileSkips() {
  // The tests run in this order for each cursor row, and any one that holds skips the row.
  // @LASTNUMBER takes the SID only after the edit-date and object-type tests pass, so a later row
  // with the same SID in one statement is skipped by the second test.
  QStringList l;
  const QString sameNumber = QStringLiteral("/* do not process if same as last docnumber */");
  l << SkipTest(sameNumber, {QStringLiteral("IF @APPLICATION = 2 OR @ITEM_TYPE = 'W' OR @ITEM_TYPE = 'F'")});
  l << SkipTest(sameNumber, {QStringLiteral("IF @SID = @LASTNUMBER OR @SID IS NULL OR @SID = 0")});
  // On an insert the old dates are NULL, so the equalities are unknown, the IF is not taken, and
  // the row goes on to the later tests.
  l << SkipTest(
           QStringLiteral("/* do not process if the profile not changed due to edit or profile change*/"),
           {QStringLiteral("IF @NEW_LAST_EDIT_DATE = @OLD_LAST_EDIT_DATE AND "),
            QStringLiteral("@NEW_PRF_EDIT_DATE = @OLD_PRF_EDIT_DATE ")})
    << QStringLiteral("SET @LASTNUMBER = @SID") << QString();
  l << SkipTest(QStringLiteral("/* do not process if not a doc, record or file part */"),
                {QStringLiteral("IF TRY_CAST(@PD_OBJ_TYPE AS INT) NOT IN (0, 1, 4) ")})
    << QStringLiteral("SET @LASTNUMBER = @SID") << QString();
  // A row is skipped when its status is non-zero and either changed or had one of the listed old
  // statuses. A non-zero status that is unchanged and outside that list goes on to be queued.
  l << SkipTest(QStringLiteral("/* Check Document Status */"),
                {QStringLiteral("IF (@DOCSTATUS <> 0"), QStringLiteral("AND (@DOCSTATUS <> @OLD_DOCSTATUS "),
                 QStringLiteral("OR @OLD_DOCSTATUS IN (5, 16, 19))) ")});
  return l;
}

QString SqlServerProfileTrigger(const TriggerInputs& in) {
  QStringList l = SqlServerProfileTriggerHead(in);
  // A new profile has no DELETED row: the outer join keeps its INSERTED row, with empty old values.
  l << QStringLiteral("DECLARE IC CURSOR LOCAL FORWARD_ONLY STATIC FOR ")
    << QStringLiteral(
           "SELECT I.DOCNUMBER, I.STATUS, I.FULLTEXT_DATE, D.DOCNUMBER, D.STATUS, D.FULLTEXT_DATE, I.PD_OBJ_TYPE,")
    << QStringLiteral(
           "I.LAST_EDIT_DATE, D.LAST_EDIT_DATE, I.LAST_PRF_EDIT_DATE, D.LAST_PRF_EDIT_DATE, "
           "I.APPLICATION, I.ITEM_TYPE ")
    << QStringLiteral("FROM INSERTED I LEFT JOIN DELETED D ON D.DOCNUMBER = I.DOCNUMBER ") << QString();
  l << QStringLiteral("BEGIN") << QString() << QStringLiteral("OPEN IC")
    << QStringLiteral("FETCH NEXT FROM IC ") << FetchLines() << QString();
  l << QStringLiteral("WHILE @@FETCH_STATUS = 0") << QString() << QStringLiteral("BEGIN") << QString();
  l << SqlServerProfileSkips();
  // The delete commits in its own transaction before the insert's begins, so the two are not
  // undone together.
  l << QStringLiteral("/* delete any existing NEEDS_FOLDERING Rows */")
    << QStringLiteral("BEGIN TRANSACTION ")
    << QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING WHERE TABLE_NAME = @TBNAME AND SID = @SID")
    << QStringLiteral("COMMIT TRANSACTION ") << QString();
  l << QStringLiteral("STARTLINE:") << QString() << QStringLiteral("BEGIN TRY ") << QString();
  l << QStringLiteral("/* insert rows into NEEDS_FOLDERING */") << QStringLiteral("BEGIN TRANSACTION ")
    << QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING ")
    << QStringLiteral("(TABLE_NAME, SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, LAST_UPDATE)")
    << QStringLiteral("VALUES(@TBNAME, @SID, 0, '', 0, @DOCSTATUS, GETUTCDATE())")
    << QStringLiteral("COMMIT TRANSACTION ") << QString();
  // The empty CATCH passes over an insert that failed, and the loop goes on at SKIPLINE with the
  // next row.
  l << QStringLiteral("END TRY ") << QString() << QStringLiteral("BEGIN CATCH ")
    << QStringLiteral("END CATCH ") << QString();
  l << QStringLiteral("SKIPLINE:") << QString() << QStringLiteral("FETCH NEXT FROM IC  ") << FetchLines()
    << QString();
  l << QStringLiteral("END") << QString() << QStringLiteral("CLOSE IC") << QString() << QStringLiteral("END")
    << QString() << QStringLiteral("DEALLOCATE IC");
  return Lines(l);
}

QString SqlServerFolderItemTrigger(const TriggerInputs& in) {
  const QueueColumnFragments& f = in.Fragments;
  const QLocale c = QLocale::c();
  QStringList l;
  l << QStringLiteral("CREATE OR ALTER TRIGGER FOLDER_ITEM_NEEDS_FOLDERING ON [OWNER].FOLDER_ITEM ")
    << QStringLiteral("AFTER INSERT AS ") << QString();
  l << QStringLiteral("/* CREATED ON ") + c.toString(in.Created.date(), QStringLiteral("yyyy/MM/dd")) +
           QStringLiteral(" at ") + c.toString(in.Created.time(), QStringLiteral("hh:mm:ss AP")) +
           QStringLiteral(" */")
    << QString();
  // The row count of the user's insert is read before anything else runs: a SET statement
  // resets @@rowcount to 0, after which every insert would look like a multi-row one.
  l << QStringLiteral("/* check value of @@rowcount */") << QStringLiteral("If @@rowcount <> 1 ")
    << QStringLiteral("BEGIN") << QStringLiteral("RETURN") << QStringLiteral("END") << QString();
  l << QStringLiteral("SET NOCOUNT ON") << QString();
  // Only a single-row insert gets this far, which is why each SELECT from INSERTED below can stand
  // as a single value.
  l << QStringLiteral("/* Do Not Process if HAS_PROPS is not blank or NODE_TYPE = 'F' */")
    << QStringLiteral(
           "IF (SELECT HAS_PROPS FROM INSERTED) IN ('X', 'G') OR (SELECT NODE_TYPE FROM INSERTED) = 'F' ")
    << QStringLiteral("BEGIN") << QStringLiteral("RETURN") << QStringLiteral("END") << QString();
  // In the client variant the document and path tests are left out. There, every single-row insert
  // of an item that is not a folder and carries no 'X' or 'G' mark is queued.
  if (!in.ClientVariant) {
    l << QStringLiteral("/* Do Not Process if item isn't in another folder where HAS_PROPS = 'X' ") +
             QStringLiteral(" or it is in another folder where HAS_PROPS = 'G' */")
      // Each literal is a line of the stored trigger, which breaks this condition over four lines.
      << QStringLiteral("IF (SELECT DOCNUMBER FROM INSERTED) NOT IN ")
      << QStringLiteral("(SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM WHERE HAS_PROPS = 'X') ")
      << QStringLiteral("OR (SELECT DOCNUMBER FROM INSERTED) IN ")
      << QStringLiteral("(SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM WHERE HAS_PROPS = 'G') ")
      << QStringLiteral("BEGIN") << QStringLiteral("RETURN") << QStringLiteral("END") << QString();
    // This BEGIN stays open until the RETURN and END added below, so the delete and insert that
    // follow run only when the path and mark tests pass. The item is marked 'G' first, which the
    // earlier test on later inserts of its document looks for.
    l << QStringLiteral("/* Process if PARENT PATH LIKE AMBRELLIS and item exists in another AMBRELLIS */")
      << QStringLiteral(
             "IF (SELECT UPPER(PATH) FROM [OWNER].FOLDER WHERE DOCNUMBER = (SELECT PARENT FROM INSERTED)) LIKE 'AMBRELLIS%' ")
      << QStringLiteral(
             "AND (SELECT DOCNUMBER FROM INSERTED) IN (SELECT DISTINCT DOCNUMBER FROM [OWNER].FOLDER_ITEM WHERE (SYSTEM_ID <> (SELECT SYSTEM_ID FROM INSERTED) OR PARENT <> (SELECT PARENT FROM INSERTED)) AND HAS_PROPS = 'X') ")
      << QStringLiteral("BEGIN") << QString()
      << QStringLiteral(
             "UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'G' "
             "WHERE SYSTEM_ID = (SELECT SYSTEM_ID FROM INSERTED);")
      << QString();
  }
  // Removes any earlier FOLDER_ITEM queue row of this item before the new one is added, so the
  // trigger leaves one row per item.
  l << QStringLiteral("/* delete any existing NEEDS_FOLDERING Rows */")
    << QStringLiteral(
           "DELETE FROM [OWNER].NEEDS_FOLDERING "
           "WHERE (SID = (SELECT SYSTEM_ID FROM INSERTED) AND TABLE_NAME = 'FOLDER_ITEM'); ")
    << QString();
  // LAST_UPDATE is always listed here, with the registered columns after it from f.ExtraColumns
  // and their values from f.FolderItemValues.
  l << QStringLiteral("/* insert rows into NEEDS_FOLDERING */")
    << QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING ")
    << QStringLiteral("(SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, LAST_UPDATE") + f.ExtraColumns +
           QStringLiteral(") ")
    << QStringLiteral("SELECT SYSTEM_ID, 0, '', 0, 0, GETDATE()") + f.FolderItemValues +
           QStringLiteral(" FROM INSERTED;");
  if (!in.ClientVariant) l << QStringLiteral("RETURN") << QStringLiteral("END");
  l << QString();
  return Lines(l);
}

}  // namespace

// Each registered column that is not blank after trimming is added to the column list, with a
// value in both value lists: NULL for LOCK_TIME, the table's own name for TABLE_NAME, and '' for
// the rest. Example: {"LOCK_TIME", " TABLE_NAME", ""} gives ", LOCK_TIME, TABLE_NAME", profile
// values ", NULL, 'PROFILE'" and folder-item values ", NULL, 'FOLDER_ITEM'". The SQL Server
// profile trigger lists its columns itself.
QueueColumnFragments BuildColumnFragments(const QStringList& registeredColumns) {
  QueueColumnFragments f;
  bool tableName = false;
  for (const QString& raw : registeredColumns) {
    const QString name = Trim(raw);
    if (name.isEmpty()) continue;
    f.ExtraColumns += QStringLiteral(", ") + name;
    if (name == QLatin1String("LOCK_TIME")) {
      f.ProfileValues += QStringLiteral(", NULL");
      f.FolderItemValues += QStringLiteral(", NULL");
    } else if (name == QLatin1String("TABLE_NAME")) {
      tableName = true;
      f.ProfileValues += QStringLiteral(", 'PROFILE'");
      f.FolderItemValues += QStringLiteral(", 'FOLDER_ITEM'");
    } else {
      f.ProfileValues += QStringLiteral(", ''");
      f.FolderItemValues += QStringLiteral(", ''");
    }
  }
  // Only when TABLE_NAME is registered do the Oracle deletes narrow to the trigger's own table; a
  // profile's delete also takes rows whose TABLE_NAME is empty or NULL. Without it those deletes
  // match on SID alone.
  if (tableName) {
    f.ProfileDeleteFilter =
        QStringLiteral("AND (TABLE_NAME = 'PROFILE' OR TABLE_NAME = '' OR TABLE_NAME IS NULL) ");
    f.FolderItemDeleteFilter = QStringLiteral("AND TABLE_NAME = 'FOLDER_ITEM' ");
  }
  return f;
}

// Compares the client name on its first 13 characters and the library name whole, both
// upper-cased, so case does not matter. A client name shorter than 13 characters cannot match.
bool IsClientVariant(const QString& clientName, const QString& libraryName) {
  return clientName.left(13).toUpper() == QLatin1String("GARRODEN VOLK") &&
         libraryName.toUpper() == QLatin1String("AMBRELLIS");
}

// Oracle and the vendor named here take a bare drop. The others wrap it in a sysobjects test, so a
// missing trigger drops nothing. The guarded form names the trigger without the [OWNER] prefix.
QString DropTriggerStatement(const QString& trigger, int engine) {
  if (dm::IsOracleVendor(engine) || engine == dm::kVendorSybase)
    return QStringLiteral("drop trigger [OWNER].") + trigger;
  return QStringLiteral("if exists (select * from sysobjects ") + kCrLf +
         QStringLiteral("where id = object_id('%1') ").arg(trigger) + kCrLf +
         QStringLiteral("and sysstat & 0xf = 8) ") + kCrLf + QStringLiteral("drop trigger ") + trigger;
}

// Both text functions take the Oracle form for any Oracle vendor and the SQL Server form for every
// other engine.
QString ProfileTriggerText(int engine, const TriggerInputs& inputs) {
  return dm::IsOracleVendor(engine) ? OracleProfileTrigger(inputs) : SqlServerProfileTrigger(inputs);
}

QString FolderItemTriggerText(int engine, const TriggerInputs& inputs) {
  return dm::IsOracleVendor(engine) ? OracleFolderItemTrigger(inputs) : SqlServerFolderItemTrigger(inputs);
}

// A count above 0 means the profile trigger is there; the name is looked up without an owner.
QString ProfileTriggerCheckStatement() {
  return QStringLiteral(
      "select Count(*) from sysobjects "
      "where id = object_id('PROFILE_NEEDS_FOLDERING') and sysstat & 0xf = 8");
}

// Unlike the profile check, this one qualifies the name with the owner, passed through FixSQLText,
// and counts without the sysstat test.
QString FolderItemTriggerCheckStatement(const QString& owner) {
  return QStringLiteral("Select Count(*) from sysobjects ") + kCrLf +
         QStringLiteral("where id = object_id('%1.FOLDER_ITEM_NEEDS_FOLDERING') ").arg(FixSQLText(owner));
}

}  // namespace amb
