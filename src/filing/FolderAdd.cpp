/*
 * Files one item into a folder of the connected library in three steps that Run takes in order. It
 * opens the receiving folder and checks the user's profile rights on it, adds the item as a
 * sub-folder or a document, then saves the folder and refreshes the client views. The steps share
 * folder_, which the first step sets and every later step uses. Each step returns a Step, and Run
 * goes on only on Next.
 */
#include "filing/FolderAdd.h"

#include <QStringBuilder>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "filing/FilingSteps.h"
#include "filing/ItemRights.h"
#include "filing/LibraryObjectCheck.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

class FolderAdd {
 public:
  FolderAdd(SharedState& state, int docnumber, int parent, const QString& docType,
            const QString& documentLibrary)
      : state_(state),
        docnumber_(docnumber),
        parent_(parent),
        docType_(docType),
        documentLibrary_(documentLibrary) {}

  FolderAddResult Run() {
    // Short-circuit order: the add runs only once the folder is open and allowed, and the save
    // only after an add succeeded. Any stop before the save gives Failed, so SaveFailed is
    // returned only for a folder that took the item.
    if (OpenReceivingFolder() != Step::Next || AddItem() != Step::Next) return FolderAddResult::Failed;
    return SaveFolder() == Step::Next ? FolderAddResult::Added : FolderAddResult::SaveFailed;
  }

 private:
  enum class Step { Next, Exit, RefreshExit };

  QString Connected() const { return ConnectedLibraryName(state_); }
  void Dashed(const QString& text) { LogWithDash(state_, text); }

  Step OpenReceivingFolder() {
    ShowStatus(state_,
               u"Opening Parent folder object #" % QString::number(parent_) % u" in library " % Connected());
    folder_ = state_.Session.LibraryObject->OpenFolder(parent_);
    WriteLog(state_, DashLine());
    // An unset folder passes number 0 so that folder_ is not dereferenced. OpenedForFiling then
    // logs "open", while a folder that opened with number 0 logs "assign".
    if (!OpenedForFiling(state_, IsSet(folder_), IsSet(folder_) ? folder_->Number() : 0,
                         QStringLiteral("parent folder object"), parent_))
      return Step::RefreshExit;
    LogNoteWithDash(state_, [&]() -> QString {
      return u"Parent folder object #" % QString::number(folder_->Number()) %
             u" opened for AddFolderItem in library " % FolderLibraryName(folder_);
    });
    // Rights are read from the folder's own profile, and the dash line is written on either
    // outcome.
    const bool allowed =
        RightsAllow(CheckProfileRights(state_, folder_->Profile(), QStringLiteral("folder")));
    WriteLog(state_, DashLine());
    return allowed ? Step::Next : Step::RefreshExit;
  }

  QString ReceivingFolderText() const {
    return u"folder #" % QString::number(folder_->Number()) % u" \"" % folder_->Name() % u"\" in library " %
           FolderLibraryName(folder_);
  }

  // The sub-folder is opened in the item's library, not the connected one. If it does not open,
  // this returns false with no log of its own, and AddItem writes the error line.
  bool AddSubFolder(const dm::DmLibraryPtr& library) {
    ShowStatus(state_,
               u"Setting folder object #" % QString::number(docnumber_) % u" in library " % library->Name());
    const dm::DmFolderPtr sub = library->OpenFolder(docnumber_);
    WriteLog(state_, DashLine());
    if (!IsSet(sub)) return false;
    ShowStatus(state_, u"Adding subfolder #" % QString::number(sub->Number()) % u" \"" % sub->Name() %
                           u"\" in library " % FolderLibraryName(sub) % u" to " % ReceivingFolderText());
    const bool added = folder_->AddSubFolder(sub);
    WriteLog(state_, DashLine());
    return added;
  }

  // The trustee count is logged when the profile opens and again in the success note, but only
  // when trustees were read.
  bool AddDocument(const dm::DmLibraryPtr& library) {
    ShowStatus(state_, u"Setting ProfileItem object #" % QString::number(docnumber_) % u" (" % docType_ %
                           u") in library " % library->Name());
    dm::DmProfilePtr item = library->OpenProfile(docnumber_);
    WriteLog(state_, DashLine());
    if (!IsSet(item)) {
      Dashed(QStringLiteral("Error: Unable to set ProfileItem object"));
      return false;
    }
    const dm::DmTrusteesPtr trustees = item->Trustees();
    if (trustees)
      LogNoteWithDash(state_, [&]() -> QString {
        return u"Profile object set with " % QString::number(trustees->Count()) % u" trustee(s)";
      });
    const dm::DmLibraryPtr itemLibrary = item->Library();
    ShowStatus(state_, u"Adding folder item #" % QString::number(item->Number()) % u" \"" % item->Name() %
                           u"\" in library " % (itemLibrary ? itemLibrary->Name() : QString()) % u" to " %
                           ReceivingFolderText());
    const bool added = folder_->AddDocument(item);
    WriteLog(state_, DashLine());
    if (added)
      LogNoteWithDash(state_, [&]() -> QString {
        if (trustees)
          return u"Profile added to folder with " % QString::number(trustees->Count()) % u" trustee(s)";
        return u"Profile #" % QString::number(docnumber_) % u" added to folder #" % QString::number(parent_);
      });
    // The profile is closed after the add on both outcomes.
    Skippable([&] { item->Close(); });
    return added;
  }

  // CDoc with documentLibrary_ runs first. The item's library is then looked up among the
  // session's libraries, and a missing one leaves added false. A docType of "f" or "F" takes the
  // sub-folder path.
  Step AddItem() {
    WriteLog(state_, DashLine());
    CDoc(state_, documentLibrary_);
    bool added = false;
    Skippable([&] {
      const dm::DmLibraryPtr library = FindSessionLibrary(state_, documentLibrary_);
      if (!IsSet(library)) return;
      added = docType_.toUpper() == QLatin1String("F") ? AddSubFolder(library) : AddDocument(library);
    });
    if (added) return Step::Next;
    // The error reported is the receiving folder's, whichever step failed. For docnumber 12 and
    // parent 34 the line is "Unable to add item #12 to folder #34 " followed by the quoted folder
    // name. It is headed by the error number and text when the folder reports an error, and by
    // "Error: " otherwise.
    const dm::DmErrorInfo error = folder_->ErrorInfo();
    const QString line =
        QStringLiteral("Unable to add item #%1 to folder #%2 %3")
            .arg(QString::number(docnumber_), QString::number(parent_), InQuotes(folder_->Name()));
    WriteLog(state_,
             error.IsError()
                 ? QStringLiteral("Error: #%1  (%2) ").arg(QString::number(error.Number), error.Text) + line
                 : QStringLiteral("Error: ") + line);
    return Step::RefreshExit;
  }

  Step SaveFolder() {
    ShowStatus(state_, u"Saving profile object #" % QString::number(folder_->Number()) % u" for folder \"" %
                           folder_->Name() % u"\" in library " % FolderLibraryName(folder_));
    const bool saved = folder_->Save(static_cast<qint16>(state_.Run.SaveFlags));
    WriteLog(state_, DashLine());
    if (!saved) {
      const dm::DmErrorInfo error = folder_->ErrorInfo();
      WriteLog(state_,
               error.IsError()
                   ? QStringLiteral("Error: #%1 %2 - Unable to save the folder object for this folder "
                                    "- cannot continue")
                         .arg(QString::number(error.Number), error.Text)
                   : QStringLiteral("Error: Unable to save the folder object for this folder - "
                                    "cannot continue"));
      // The fault is noted against the folder's library before the step stops.
      NoteObjectFault(state_, FolderLibraryName(folder_), error);
      return Step::Exit;
    }
    LogNoteWithDash(state_, [&]() -> QString {
      return u"Folder object saved to #" % QString::number(folder_->Number()) % u" in library " %
             FolderLibraryName(folder_);
    });
    // folder_ is released once saved, before the client views refresh.
    folder_.reset();
    RefreshClientViews(state_);
    return Step::Next;
  }

  SharedState& state_;
  const int docnumber_;
  const int parent_;
  const QString docType_;
  const QString documentLibrary_;
  dm::DmFolderPtr folder_;
};

}  // namespace

// An object is usable only when it is set and reports a nonzero number. For an unset object with
// what "parent folder object" and requested 34, the log reads "Error: Unable to open parent folder
// object #34 for AddFolderItem in library " followed by the connected library.
bool OpenedForFiling(SharedState& state, bool set, int number, const QString& what, int requested) {
  if (set && number != 0) return true;
  WriteLog(state, QStringLiteral("Error: Unable to %1 %2 #%3 for AddFolderItem in library %4")
                      .arg(set ? QStringLiteral("assign") : QStringLiteral("open"), what,
                           QString::number(requested), ConnectedLibraryName(state)));
  return false;
}

FolderAddResult AddToFolder(SharedState& state, int docnumber, int parent, const QString& docType,
                            const QString& documentLibrary) {
  return FolderAdd(state, docnumber, parent, docType, documentLibrary).Run();
}

}  // namespace amb
