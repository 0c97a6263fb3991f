/*
 * Declares the factories of the simulated document objects. The Open functions read a stored
 * profile or folder by number and put the reason for a failure into `error`. The New functions
 * make an unsaved profile or folder, or a form's search, and give null for an unknown library or
 * form.
 */
#pragma once
// Factories of the simulated document objects of a library (profiles, folders, searches).
#include <QString>

#include "platform/dm/DmDocuments.h"
#include "platform/dm/DmSearch.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

dm::DmProfilePtr OpenSimProfile(const SimSessionPtr& session, const QString& library, int docnumber,
                                QString* error);
dm::DmFolderPtr OpenSimFolder(const SimSessionPtr& session, const QString& library, int docnumber,
                              QString* error);
dm::DmFolderPtr NewSimFolder(const SimSessionPtr& session, const QString& library);
dm::DmProfilePtr NewSimProfile(const SimSessionPtr& session, const QString& library, const QString& formName);
dm::DmSearchPtr NewSimSearch(const SimSessionPtr& session, const QString& library, const QString& formName);

}  // namespace amb::dmsim

namespace amb::dmsim {
dm::DmDocumentPickerPtr NewSimDocumentPicker(const SimSessionPtr& session);
}  // namespace amb::dmsim
