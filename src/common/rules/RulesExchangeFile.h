#pragma once
// "&Export Rules" and "&Import Rules": a chosen library's rules and general settings (its
// 'AMBRELLIS' rows of TREL_SETTINGS) written to a rules exchange file, or replaced by the rows of
// one. Both choose the library, then the file, work, and reconnect the library that was connected
// before.
#include <QString>

namespace amb {

struct SharedState;

inline const QString kExchangeFileName = QStringLiteral("Ambrellis.csv");

void MNAmbrellisExportToFile_Click(SharedState& state);
// The file is checked whole before the library is touched, and the rows are replaced as one
// change, so a refused or failed import leaves the library's rules as they were.
void MNAmbrellisImportFromFile_Click(SharedState& state);

}  // namespace amb
