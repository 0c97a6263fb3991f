#pragma once
// Creating one folder of a rule's folder template under its parent: the new profile with the
// values of its source, its place under the parent, its trustees and audit rows.
#include <QString>
#include <QVariant>

namespace amb {

struct SharedState;

// The new folder's number, or that of a folder of the same name that already stands under `Parent`;
// 0 on failure (nothing half-made is left behind). `Parent` 0 makes a top-level folder. The library
// connected on entry is connected again on return.
int CreateFolder(SharedState& state, const QString& Folder_Name, int Parent, const QString& DocForm,
                 int ThisRule, const QString& Parent_Library, const QVariant& SourceDocNo,
                 const QVariant& Item_Library, const QString& SearchText, const QString& Rule_Folder_Library);

}  // namespace amb
