#pragma once
// "DOCSADM Information": the SQL log-in the monitor program is given for a library's database. The
// library's TREL_SETTINGS keeps only the login, where every DM user can read it; the password is
// kept in the user's own credential store and otherwise lives only in memory, for the monitor.
#include <QString>

namespace amb {

struct SharedState;

struct MonitorSqlCredentials {
  QString Login;
  QString Password;
};

// The name under which the credential store keeps a library's monitor password.
QString MonitorPasswordKey(const QString& library);

// What is stored for the connected library: the login from its row (OwnerName when there is none)
// and the password from the credential store. A row written before passwords left the table
// ("<login>:<password>") still gives its password while the store has none.
MonitorSqlCredentials StoredMonitorSqlLogin(SharedState& state);

// Asks for the password of a chosen library's login (in a masked box) and stores it.
void MNTrelMonitorDOCSADM_Click(SharedState& state);

}  // namespace amb
