#pragma once
// Which workstations are working on queue rows now: a workstation is live while one of its locks is
// younger than kStaleLockHours on the library's own clock (the server's, which every workstation
// stamps its locks with). Its rows are left alone, or touched only when the user says so.
#include <QString>
#include <map>

namespace amb {

struct SharedState;

// How long a workstation's batch lock counts as live: a workstation none of whose locks is younger
// has died (or was stopped) and its rows may be released.
constexpr int kStaleLockHours = 12;

// The library's clock less the live span, in the library's dialect.
QString LiveSince(const SharedState& state);

// The condition (on NEEDS_FOLDERING's own columns) of the rows that are held but whose holder is not
// live: no holder at all, or none of its locks is younger than the live span. This workstation's
// name is judged alike: a run of the same host name may work in another session or for another user.
QString StaleRowsCondition(const SharedState& state);

// The live workstations with the minutes since each one's latest lock; empty when the queue has no
// LOCK_TIME column or the read fails.
std::map<QString, int> LiveHolders(SharedState& state);

// "WS2 (locked 5 minute(s) ago)".
QString LiveHolderText(const QString& holder, int minutes);

}  // namespace amb
