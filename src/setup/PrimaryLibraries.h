#pragma once
// "Set Primary Libraries": in every library of the session, each user's PEOPLE.PRIMARY_LIB becomes
// the library in which the user logged in last, judged by LAST_LOGIN_DATE across all libraries;
// optionally only for the members of groups the user picks.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;
class SetupPickers;

// The handler of "MNAmbrellisSetPrimaryLib".
void MNAmbrellisSetPrimaryLib_Click(SharedState& state, SetupPickers& pickers);

// One user of the gathering pass: the latest log-in met so far and its library.
struct LatestLogin {
  QString UserId;
  QString LastLogin;
  QString Library;
};

// Whether log-in `later` (as the database gives it) is after `earlier`.
bool LoginIsLater(const QString& later, const QString& earlier);

}  // namespace amb
