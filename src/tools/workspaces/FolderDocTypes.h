#pragma once
// "Set folder doctypes", built for a firm whose folders are named by document-type codes: in its
// folder library every folder named as a document type gets that type, the one kept for its
// matter's practice code or else the 'DEFAULT' one.
#include <QString>

namespace amb {

struct SharedState;

// The library the fix works in.
inline const QString kDocTypeLibrary = QStringLiteral("AMBRELLIS");

// The handler of the menu entry "MNSetFolderDocTypes": only for the client it was built for, and
// only after the administrator agrees. The library connected before is connected again at the end.
void MNSetFolderDocTypes_Click(SharedState& state);

}  // namespace amb
