#pragma once
// The DM search object for a search form, and the document picker dialog.
#include <QString>
#include <memory>

#include "platform/dm/DmDocuments.h"

namespace amb::dm {

class DmSearch : public DmObject {
 public:
  virtual QString SearchFormName() const = 0;
  virtual DmColumnsPtr FormColumns() = 0;  // nothing when the form has none
};

class DmDocumentPicker : public DmObject {
 public:
  virtual void SetTitle(const QString& title) = 0;
  // Modal; false when closed without choosing.
  virtual bool Show() = 0;
  virtual DmProfileListPtr Picked() = 0;
};

using DmDocumentPickerPtr = std::shared_ptr<DmDocumentPicker>;

}  // namespace amb::dm
