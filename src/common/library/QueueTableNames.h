#pragma once
// The names of the queue table NEEDS_FOLDERING that every part of the system writes into its
// statements: the table, the kinds of row and the values of STATUS.
#include <QString>

namespace amb {

inline const QString kQueueTable = QStringLiteral("NEEDS_FOLDERING");

// TABLE_NAME of a row: a document row, a folder-item row (NULL in rows inserted by statements that
// do not name the column).
inline const QString kQueueProfileRow = QStringLiteral("PROFILE");
inline const QString kQueueFolderItemRow = QStringLiteral("FOLDER_ITEM");

// STATUS of a row.
inline constexpr int kQueueWaiting = 0;
inline constexpr int kQueueLocked = -1;         // in a workstation's batch
inline constexpr int kQueueClaimed = 8;         // claimed for a retroactive rule
inline constexpr int kQueueSetAside = 9;        // set by no part of this system; a cancel makes it wait again
inline constexpr int kQueueMarkerSid = -99999;  // kept by a client clean-up while it runs

// STATUS of a document's PROFILE row, as the queue reads it: only an available document is filed;
// a transferred one leaves the queue as if filed.
inline constexpr int kDocumentAvailable = 0;
inline constexpr int kDocumentTransferred = 4;

}  // namespace amb
