#include "filing/AddFolderItem.h"

#include "common/SharedState.h"

namespace amb {

bool AddFolderItem(SharedState& state, int Docnumber, int Parent, const QString& DocType, int ThisRule,
                   const QString& Folder_Library, const QString& Document_Library) {
  Q_UNUSED(state);
  Q_UNUSED(Docnumber);
  Q_UNUSED(Parent);
  Q_UNUSED(DocType);
  Q_UNUSED(ThisRule);
  Q_UNUSED(Folder_Library);
  Q_UNUSED(Document_Library);
  return false;
}

}  // namespace amb
