#pragma once
// The system's key/value table TREL_SETTINGS in each library: its creation with its index, grants
// and data-dictionary rows, and the keys of the row families stored in it.
#include <QString>
#include "common/sql/OwnTables.h"

namespace amb {

struct SharedState;

inline const QString kSettingsTable = QStringLiteral("TREL_SETTINGS");
// MASTER_KEY of the system's own rows and of the monitor's rows.
inline const QString kSystemMasterKey = QStringLiteral("AMBRELLIS");
inline const QString kMonitorMasterKey = QStringLiteral("TRELMONITOR");
// SECTION_KEY families.
inline const QString kRuleValuesSection = QStringLiteral("RULE_VALUES");
inline const QString kSettingsSection = QStringLiteral("SETTINGS");
inline const QString kSubscriptionSection = QStringLiteral("SUBSCRIPTION");
inline const QString kMaintenanceSection = QStringLiteral("MAINTENANCE");
inline const QString kSqlLoginSection = QStringLiteral("SQL_LOGIN");
// KEY_TYPE: the value is text in CHAR_VAL, or a number in INT_VAL.
inline constexpr int kTextKeyType = 1;
inline constexpr int kNumberKeyType = 2;

// Creates TREL_SETTINGS in the connected library, with its index, grants and data-dictionary rows.
// True when the table already existed or has been created and registered. A table that exists and
// holds rows is never dropped.
bool SetupSettingsTable(SharedState& state);

// True when the connected library's table of the name was made by another (its columns are not the
// ones the set-up makes): said once, and the table is left as it is, with its rows.
bool SettingsTableMadeByAnother(SharedState& state);

// The settings table as the set-up makes it on that engine.
OwnTableShape SettingsTableShape(int engine);

}  // namespace amb
