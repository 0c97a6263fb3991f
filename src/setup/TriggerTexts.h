#pragma once
// The texts of the two queue triggers, in the Oracle dialect (engines 2 and 5) and the SQL Server
// dialect (every other engine, Sybase included), and the statements that drop and verify them.
// The texts are stored by the database engine, so they are built exactly, line by line.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace amb {

inline const QString kProfileTrigger = QStringLiteral("PROFILE_NEEDS_FOLDERING");
inline const QString kFolderItemTrigger = QStringLiteral("FOLDER_ITEM_NEEDS_FOLDERING");

// The pieces the optional queue columns add to the triggers' statements.
struct QueueColumnFragments {
  QString ExtraColumns;            // ", LOCK_TIME, MACHINE_NAME, TABLE_NAME"
  QString ProfileValues;           // ", NULL, '', 'PROFILE'"
  QString FolderItemValues;        // ", NULL, '', 'FOLDER_ITEM'"
  QString ProfileDeleteFilter;     // the extra test of the Oracle profile trigger's delete
  QString FolderItemDeleteFilter;  // the extra test of the Oracle folder-item trigger's delete
};

// From the optional columns the data dictionary lists for the queue table, in the order the query
// gives them (LOCK_TIME, MACHINE_NAME, TABLE_NAME); empty names are skipped.
QueueColumnFragments BuildColumnFragments(const QStringList& registeredColumns);

struct TriggerInputs {
  bool InsertAndUpdate = false;  // the profile trigger also fires on updates
  int FolderApplicationId = 0;
  QueueColumnFragments Fragments;
  QString BuildDateText;
  bool ClientVariant = false;
  QDateTime Created;  // stamped into the SQL Server folder-item trigger
};

// The folder-item trigger built for one client's own library queues without the 'G' mark.
bool IsClientVariant(const QString& clientName, const QString& libraryName);

QString DropTriggerStatement(const QString& trigger, int engine);
QString ProfileTriggerText(int engine, const TriggerInputs& inputs);
QString FolderItemTriggerText(int engine, const TriggerInputs& inputs);

// The catalogue queries that verify the SQL Server triggers after their creation.
QString ProfileTriggerCheckStatement();
QString FolderItemTriggerCheckStatement(const QString& owner);

}  // namespace amb
