#include "filing/CreateFolder.h"

#include "common/SharedState.h"

namespace amb {

int CreateFolder(SharedState& state, const QString& Folder_Name, int Parent, const QString& DocForm,
                 int ThisRule, const QString& Parent_Library, const QVariant& SourceDocNo,
                 const QVariant& Item_Library, const QString& SearchText,
                 const QString& Rule_Folder_Library) {
  Q_UNUSED(state);
  Q_UNUSED(Folder_Name);
  Q_UNUSED(Parent);
  Q_UNUSED(DocForm);
  Q_UNUSED(ThisRule);
  Q_UNUSED(Parent_Library);
  Q_UNUSED(SourceDocNo);
  Q_UNUSED(Item_Library);
  Q_UNUSED(SearchText);
  Q_UNUSED(Rule_Folder_Library);
  return 0;
}

}  // namespace amb
