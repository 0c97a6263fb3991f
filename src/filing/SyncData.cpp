#include "filing/SyncData.h"

#include "common/SharedState.h"

namespace amb {

bool SyncData(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
              const QString& Document_Library, const QString& DocType, int ThisRule) {
  Q_UNUSED(state);
  Q_UNUSED(Parent);
  Q_UNUSED(Docnumber);
  Q_UNUSED(Folder_Library);
  Q_UNUSED(Document_Library);
  Q_UNUSED(DocType);
  Q_UNUSED(ThisRule);
  return true;
}

}  // namespace amb
