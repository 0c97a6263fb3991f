/*
 * Keeps the profile columns of an item and of its parent folder in step for the exported SyncData.
 * After LibraryCommandMayStart agrees, a MetadataSync reads the author and document type sources
 * from the rule and may make the typist the author of the document in process. It then opens the
 * sync item, child item and parent folder profiles and runs up to three column passes. Each pass
 * decides column by column through CopyRule, copies through CopyColumn, and saves its target only
 * when a value changed. Every step logs through the shared state, and the opened profiles are
 * closed when Run ends, whether or not it succeeded.
 */
#include "filing/SyncData.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringBuilder>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "filing/ItemRights.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

// The three passes: sync item to child item, sync item to parent folder, parent folder to child item.
enum class Pass { ToChild, ToFolder, FolderToChild };

// Column type code the passes treat as numeric: an empty or zero value counts as empty, and a copy
// moves the raw value rather than its text.
constexpr int kNumericType = 4;

// Expects an upper-cased name; any name containing one of these words, such as "EMAIL_TO", is
// never copied by any pass.
bool NamesUnsyncedText(const QString& upperName) {
  return upperName.contains(QLatin1String("MAIL")) || upperName.contains(QLatin1String("ABSTRACT")) ||
         upperName.contains(QLatin1String("COMMENTS"));
}

// Empty both when the profile is unset and when it reports no library, so an empty name can stand
// for either.
QString LibraryOf(const dm::DmProfilePtr& profile) {
  const dm::DmLibraryPtr library = IsSet(profile) ? profile->Library() : nullptr;
  return library ? library->Name() : QString();
}

// Zero for an unset profile; IsDocumentInProcess never matches zero, so an unset profile is never
// taken for the document in process.
int NumberOf(const dm::DmProfilePtr& profile) {
  return IsSet(profile) ? profile->Number() : 0;
}

QString ColumnText(const dm::DmColumnPtr& column) {
  return column ? column->ValueAsText() : QString();
}

// A null column, an empty text and a text whose value is zero all count as empty, so a numeric
// column holding 0 is filled like a blank one.
bool NumericEmpty(const dm::DmColumnPtr& column) {
  const QString text = ColumnText(column);
  return text.isEmpty() || Val(text) == 0;
}

// One object per SyncData call; the profile fields start null and are filled by OpenObjects, so
// RunPasses and the copy rules may only run after it has succeeded.
class MetadataSync {
 public:
  MetadataSync(SharedState& state, int parent, int docnumber, const QString& folderLibrary,
               const QString& documentLibrary, const QString& docType, int rule)
      : state_(state),
        parent_(parent),
        docnumber_(docnumber),
        folderLibrary_(folderLibrary),
        documentLibrary_(documentLibrary),
        docType_(docType),
        rule_(rule) {}

  // The steps run in a fixed order: the sources must be read before the typist rule can replace
  // the author source, and the passes need all three profiles. Client views are refreshed only
  // after every pass has succeeded.
  bool Run() {
    ShowStatus(state_, u"Processing Metadata between Parent #" % QString::number(parent_) % u" in library " %
                           folderLibrary_ % u" and Item #" % QString::number(docnumber_) % u" in library " %
                           documentLibrary_);
    WriteLog(state_, DashLine());
    ReadSources();
    // TYPIST is settled here and replaced by PARENT, so the copy rules never see it.
    if (authorSource_ == QLatin1String("TYPIST")) AuthorFromTypist();
    const bool result = OpenObjects() && RunPasses();
    if (result) {
      WriteLog(state_, DashLine());
      RefreshClientViews(state_);
    }
    WriteLog(state_, DashLine());
    // Runs on failure too, closing whichever profiles were opened; sync_ may be the same object as
    // child_.
    for (dm::DmProfilePtr* profile : {&child_, &folderProfile_, &sync_})
      if (*profile) Skippable([&] { (*profile)->Close(); });
    return result;
  }

 private:
  // The document the pipeline is processing, told apart by number and library.
  bool IsDocumentInProcess(int number, const QString& library) const {
    // Both number and library must match: the same number in another library is a different item.
    return number != 0 && number == state_.Pipeline.CurrentDocNumber &&
           SameLibrary(library, state_.Pipeline.CurrentDocLibrary);
  }
  bool SyncIsDocumentInProcess() const { return IsDocumentInProcess(NumberOf(sync_), LibraryOf(sync_)); }

  void ReadSources() {
    const QString author = Trim(RuleFieldText(state_, rule_, RuleAuthorSource));
    const QString doctype = Trim(RuleFieldText(state_, rule_, RuleDoctypeSource));
    // With no rule, or with a blank rule field, the author comes from PROFILE and the type from
    // DEFAULT. Rule values are upper-cased, so "parent" in a rule matches the PARENT checks below.
    authorSource_ = rule_ != 0 && !author.isEmpty() ? author.toUpper() : QStringLiteral("PROFILE");
    doctypeSource_ = rule_ != 0 && !doctype.isEmpty() ? doctype.toUpper() : QStringLiteral("DEFAULT");
    LogNoteWithDash(state_, [&] { return QStringLiteral("Author source is ") + authorSource_; });
    LogNoteWithDash(state_, [&] { return QStringLiteral("DocumentType source is ") + doctypeSource_; });
  }

  // The document in process takes its typist as author; from here on the author comes from the
  // parent folder. The update runs only where the item's library is connected.
  void AuthorFromTypist() {
    if (IsDocumentInProcess(docnumber_, documentLibrary_)) {
      // Remembers the library connected before, so it can be reconnected after the update; when
      // none was connected, none is restored.
      const QString entry = ConnectedLibraryName(state_);
      if (ConnectLibrary(state_, documentLibrary_)) {
        LogWithDash(state_, QStringLiteral("Changing author to typist for document #%1 in library %2")
                                .arg(QString::number(docnumber_), ConnectedLibraryName(state_)));
        RunAndRelease(state_,
                      QStringLiteral("UPDATE [OWNER].PROFILE SET AUTHOR = TYPIST WHERE DOCNUMBER = %1")
                          .arg(docnumber_));
      }
      if (!entry.isEmpty()) ConnectLibrary(state_, entry);
    }
    authorSource_ = QStringLiteral("PARENT");
  }

  // Opens a profile (or a folder, through `openFolder`) in the named library, with its log lines:
  // "Opening <what> object #<number> in library <name>".
  template <typename Open>
  auto OpenIn(const QString& library, QStringView what, int number, Open open)
      -> decltype(open(dm::DmLibraryPtr())) {
    // A library missing from the session gives null without a log line; each caller writes its own
    // error.
    const dm::DmLibraryPtr found = FindSessionLibrary(state_, library);
    if (!IsSet(found)) return nullptr;
    WriteLog(state_,
             u"Opening " % what % u" object #" % QString::number(number) % u" in library " % found->Name());
    auto object = open(found);
    WriteLog(state_, DashLine());
    return object;
  }

  // Stops with False after the error `unset()` or `zero()` gives; logs "<what> object #<number>
  // opened in library <name>" otherwise.
  template <typename Unset, typename Zero>
  bool CheckProfile(const dm::DmProfilePtr& profile, const Unset& unset, const Zero& zero, QStringView what) {
    if (!IsSet(profile)) {
      WriteLog(state_, unset());
      return false;
    }
    if (profile->Number() == 0) {
      WriteLog(state_, zero());
      return false;
    }
    LogNoteWithDash(state_, [&]() -> QString {
      return what % u" object #" % QString::number(profile->Number()) % u" opened in library " %
             LibraryOf(profile);
    });
    return true;
  }

  // The sync item is the pipeline's current document. A queued folder item, no current document,
  // or a parent folder that is itself the document in process leaves sync_ null and succeeds;
  // OpenObjects then uses the child item as the sync item.
  bool OpenSyncItem() {
    const int number = state_.Pipeline.CurrentDocNumber;
    const QString& library = state_.Pipeline.CurrentDocLibrary;
    if (docType_ == QLatin1String("FI") || number == 0 || IsDocumentInProcess(parent_, folderLibrary_))
      return true;
    sync_ = OpenIn(library, u"SyncProfile", number,
                   [&](const dm::DmLibraryPtr& l) { return l->OpenProfile(number); });
    if (!CheckProfile(
            sync_,
            [&] {
              return QStringLiteral(
                         "Error: Unable to open SyncProfile object #%1 from Process_DocNumber for SyncData "
                         "in library %2")
                  .arg(QString::number(number), library);
            },
            [&] {
              return QStringLiteral(
                         "Error: Unable to identify SyncProfile.DocNumber from Process_DocNumber for SyncData "
                         "in library %1")
                  .arg(library);
            },
            u"SyncProfile"))
      return false;
    // When the child is the document in process, the one object serves both roles, so it is not
    // opened twice and RunPasses skips the first pass.
    if (IsDocumentInProcess(docnumber_, documentLibrary_)) child_ = sync_;
    return true;
  }

  // child_ may already hold the sync item. A sub-folder ("F") is opened as a folder and its
  // profile is used; any other type is opened as a profile. Either way CheckProfile rejects an
  // unset profile or one numbered zero.
  bool OpenChildItem() {
    if (!child_ && docType_ == QLatin1String("F")) {
      const dm::DmFolderPtr folder =
          OpenIn(documentLibrary_, u"child folder", docnumber_,
                 [&](const dm::DmLibraryPtr& l) { return l->OpenFolder(docnumber_); });
      if (!IsSet(folder)) {
        WriteLog(state_,
                 QStringLiteral("Error: Unable to open child folder object #%1 for SyncData in library %2")
                     .arg(QString::number(docnumber_), documentLibrary_));
        return false;
      }
      const dm::DmLibraryPtr library = folder->Library();
      LogNoteWithDash(state_, [&] {
        return QStringLiteral("Child folder object #%1 opened for SyncData in library %2")
            .arg(QString::number(folder->Number()), library ? library->Name() : QString());
      });
      child_ = folder->Profile();
    } else if (!child_) {
      child_ = OpenIn(documentLibrary_, u"child profile", docnumber_,
                      [&](const dm::DmLibraryPtr& l) { return l->OpenProfile(docnumber_); });
    }
    return CheckProfile(
        child_,
        [&] {
          return QStringLiteral("Error: Unable to open child profile object #%1 for SyncData in library %2")
              .arg(QString::number(docnumber_), documentLibrary_);
        },
        [&] {
          return QStringLiteral("Error: Unable to identify Prof.DocNumber for SyncData in library %1")
              .arg(documentLibrary_);
        },
        u"Child profile");
  }

  // Fails with an error line when the folder cannot be opened, and without one when the folder
  // opens but has no profile.
  bool OpenParentFolder() {
    const dm::DmFolderPtr folder = OpenIn(folderLibrary_, u"parent folder", parent_,
                                          [&](const dm::DmLibraryPtr& l) { return l->OpenFolder(parent_); });
    if (!IsSet(folder)) {
      WriteLog(state_,
               QStringLiteral("Error: Unable to open parent folder object #%1 for SyncData in library %2")
                   .arg(QString::number(parent_), folderLibrary_));
      return false;
    }
    const dm::DmLibraryPtr library = folder->Library();
    const QString libraryName = library ? library->Name() : QString();
    const QString number = QString::number(folder->Number());
    LogNoteWithDash(state_, [&]() -> QString {
      return u"Parent folder object #" % number % u" opened in library " % libraryName;
    });
    WriteLog(state_,
             u"Setting SyncFolder object to folder object #" % number % u" in library " % libraryName);
    folderProfile_ = folder->Profile();
    WriteLog(state_, DashLine());
    return IsSet(folderProfile_);
  }

  bool OpenObjects() {
    // The sync item is opened first so that the child can reuse it.
    if (!OpenSyncItem() || !OpenChildItem()) return false;
    // With no sync item the child takes its place; for an "FI" item, for example, sync_ and child_
    // end as one object and the first pass is skipped.
    if (!sync_) {
      WriteLog(state_, QStringLiteral("Setting SyncProfile object to Prof object #%1").arg(NumberOf(child_)));
      sync_ = child_;
      WriteLog(state_, DashLine());
    }
    LogNoteWithDash(state_, [&]() -> QString {
      return u"SyncProfile object #" % QString::number(NumberOf(sync_)) % u" opened in library " %
             LibraryOf(sync_);
    });
    return OpenParentFolder();
  }

  QString Describe(const QString& role, const dm::DmProfilePtr& profile) const {
    return role % u" #" % QString::number(NumberOf(profile)) % u" in library " % LibraryOf(profile);
  }

  void Announce(const dm::DmProfilePtr& source, const QString& sourceRole, const dm::DmProfilePtr& target,
                const QString& targetRole) {
    ShowStatus(state_, u"Processing Metadata columns from " % Describe(sourceRole, source) % u" to " %
                           Describe(targetRole, target));
    WriteLog(state_, DashLine());
  }

  bool RunPasses() {
    // Compared by number and by library, so with sync and child both #57 in the same library,
    // nothing is copied from an item into itself.
    const bool sameItem =
        NumberOf(sync_) == NumberOf(child_) && SameLibrary(LibraryOf(sync_), LibraryOf(child_));
    if (!sameItem) {
      Announce(sync_, QStringLiteral("sync item"), child_, QStringLiteral("child item"));
      if (!ColumnPass(Pass::ToChild, sync_, child_)) return false;
    }
    // The pass into the parent folder runs only for queued folder items, or when the client name
    // begins with HOLDAR in any letter case.
    if (docType_ == QLatin1String("FI") ||
        state_.Program.ClientName.left(6).toUpper() == QLatin1String("HOLDAR")) {
      Announce(sync_, QStringLiteral("sync item"), folderProfile_, QStringLiteral("parent folder"));
      if (!ColumnPass(Pass::ToFolder, sync_, folderProfile_)) return false;
    }
    WriteLog(state_, DashLine());
    // Both early returns count as success: the parent is not written into the document in process,
    // nor are the root folder's values spread to its items.
    if (IsDocumentInProcess(docnumber_, documentLibrary_)) {
      WriteLog(state_, u"NOT processing metadata from Document #" % QString::number(docnumber_) %
                           u" to Folder #" % QString::number(parent_));
      return true;
    }
    if (parent_ == state_.Rules.RootFolderNumber) {
      WriteLog(state_,
               QStringLiteral("NOT processing metadata from the configured Root Folder #%1").arg(parent_));
      return true;
    }
    Announce(folderProfile_, QStringLiteral("parent folder"), child_, QStringLiteral("child item"));
    // Without a rule, the user's rights on the child are checked before the folder's values are
    // written; a refusal ends the run with False.
    if (rule_ == 0) {
      const bool allowed = RightsAllow(CheckProfileRights(state_, child_, QStringLiteral("document")));
      WriteLog(state_, DashLine());
      if (!allowed) return false;
    }
    return ColumnPass(Pass::FolderToChild, folderProfile_, child_);
  }

  // Only the first pass upper-cases the name before the lookup and logs the exclusion; the other
  // passes look the name up as given and skip it silently.
  bool Excluded(Pass pass, const QString& name) {
    const bool toChild = pass == Pass::ToChild;
    if (!InExcludeList(state_, toChild ? name.toUpper() : name, ExcludeMatch::UpperCasedEntry)) return false;
    if (toChild) WriteLog(state_, QStringLiteral("Excluding column ") + name);
    return true;
  }

  // The copy rules of the passes into the child item (rules of the first pass, 1 to 4). Nothing when
  // the column is passed over.
  std::optional<bool> ChildRules(const QString& name, const dm::DmColumnPtr& target,
                                 const dm::DmColumnsPtr& sourceColumns) {
    // Nothing means the column is skipped and no later rule in CopyRule can force it; False means
    // it is not copied unless a later rule forces it.
    const QString upper = name.toUpper();
    if (NamesUnsyncedText(upper)) return std::nullopt;
    const dm::DmColumnPtr source = sourceColumns ? sourceColumns->Item(name) : nullptr;
    // A numeric target is filled only when it is empty or zero, whatever the type, because this
    // check comes before the FI ones.
    if (target->TypeCode() == kNumericType) return NumericEmpty(target);
    // Outside queued folder items, a text column is copied only into a blank target from a source
    // that has text: target "" with source "A100" is copied, while target "X1" stays.
    if (docType_ != QLatin1String("FI"))
      return Trim(ColumnText(target)).isEmpty() && !ColumnText(source).isEmpty();
    // For a queued folder item every other column overwrites the child's value. The exceptions are
    // names beginning with AUTHOR, TYPIST or APP_ID, and TYPE_ID when the source holds FOLDER.
    if (name.startsWith(QLatin1String("TYPE_ID")) && ColumnText(source) == QLatin1String("FOLDER"))
      return std::nullopt;
    return !(name.startsWith(QLatin1String("AUTHOR")) || name.startsWith(QLatin1String("TYPIST")) ||
             name.startsWith(QLatin1String("APP_ID")));
  }

  std::optional<bool> CopyRule(Pass pass, const QString& name, const dm::DmColumnPtr& target,
                               const dm::DmColumnsPtr& sourceColumns) {
    const QString upper = name.toUpper();
    // Into the parent folder only empty targets are filled, except that for the document in
    // process a PROFILE source forces AUTHOR_ID and TYPE_ID. Unsynced text columns are never
    // copied, forced or not.
    if (pass == Pass::ToFolder) {
      bool copy =
          target->TypeCode() == kNumericType ? NumericEmpty(target) : Trim(ColumnText(target)).isEmpty();
      if (SyncIsDocumentInProcess() && authorSource_ == QLatin1String("PROFILE") &&
          upper == QLatin1String("AUTHOR_ID"))
        copy = true;
      if (SyncIsDocumentInProcess() && doctypeSource_ == QLatin1String("PROFILE") &&
          upper == QLatin1String("TYPE_ID"))
        copy = true;
      return NamesUnsyncedText(upper) ? false : copy;
    }
    std::optional<bool> copy = ChildRules(name, target, sourceColumns);
    if (!copy) return std::nullopt;
    // In the first pass TYPE_ID is forced for any type other than F, X and FI. An APP_ID target
    // not holding FOLDER is passed over when the source's TYPE_ID is FOLDER, even if it was
    // forced.
    if (pass == Pass::ToChild) {
      if (docType_ != QLatin1String("F") && docType_ != QLatin1String("X") &&
          docType_ != QLatin1String("FI") && upper == QLatin1String("TYPE_ID"))
        copy = true;
      const dm::DmColumnPtr sourceType =
          sourceColumns ? sourceColumns->Item(QStringLiteral("TYPE_ID")) : nullptr;
      if (name == QLatin1String("APP_ID") && ColumnText(target) != QLatin1String("FOLDER") &&
          ColumnText(sourceType) == QLatin1String("FOLDER"))
        return std::nullopt;
      return copy;
    }
    // From the parent into a child that is not a queued folder item, a PARENT source forces
    // AUTHOR_ID or TYPE_ID. An AUTHOR_ID or TYPIST_ID still holding the user id that the child's
    // library reports is also replaced.
    if (docType_ != QLatin1String("FI")) {
      const dm::DmLibraryPtr library = child_->Library();
      if (authorSource_ == QLatin1String("PARENT") && upper == QLatin1String("AUTHOR_ID"))
        copy = true;
      else if ((name == QLatin1String("AUTHOR_ID") || name == QLatin1String("TYPIST_ID")) && library &&
               ColumnText(target) == library->UserId())
        copy = true;
      if (doctypeSource_ == QLatin1String("PARENT") && upper == QLatin1String("TYPE_ID")) copy = true;
    }
    return copy;
  }

  // Copies one column's value from the source; true when the target changed.
  bool CopyColumn(Pass pass, const QString& name, const dm::DmColumnPtr& target,
                  const dm::DmColumnsPtr& sourceColumns) {
    // A rule's True only asks for the copy: a missing source column, an empty text or a zero
    // number copies nothing, so a forced column is never blanked or zeroed.
    const dm::DmColumnPtr source = sourceColumns ? sourceColumns->Item(name) : nullptr;
    if (!source) return false;
    const QString role =
        pass == Pass::ToFolder ? QStringLiteral("parent folder") : QStringLiteral("child profile");
    if (source->TypeCode() == kNumericType) {
      if (NumericEmpty(source)) return false;
      WriteLog(state_, u"Setting " % role % u' ' % name % u" to " % FormatWhole(Val(source->ValueAsText())));
      target->SetValue(source->Value());
      return true;
    }
    const QString text = source->ValueAsText();
    if (text.isEmpty()) return false;
    WriteLog(state_, u"Setting " % role % u' ' % name % u" to " % text);
    target->SetValue(text);
    return true;
  }

  bool ColumnPass(Pass pass, const dm::DmProfilePtr& source, const dm::DmProfilePtr& target) {
    const QElapsedTimer start = StartTiming();
    const dm::DmColumnsPtr sourceColumns = source->Columns();
    const dm::DmColumnsPtr columns = target->Columns();
    bool changed = false;
    // Columns are numbered from 1 to Count; a null column list makes an empty pass.
    for (int i = 1; columns && i <= columns->Count(); ++i) {
      const dm::DmColumnPtr column = columns->Item(i);
      // Only validated columns with no flags, or columns of type code 128, are considered.
      if (!column || !column->ValidationFlag() || !(column->Flags() == 0 || column->TypeCode() == 128))
        continue;
      const QString name = column->Name();
      // The exclude list is consulted only when it holds entries.
      if (state_.Caches.ExcludeListCount != 0 && Excluded(pass, name)) continue;
      const std::optional<bool> copy = CopyRule(pass, name, column, sourceColumns);
      // A passed-over column and a False rule alike leave the target as it was.
      if (copy.value_or(false) && CopyColumn(pass, name, column, sourceColumns)) changed = true;
    }
    WriteLog(state_, DashLine());
    const double seconds = SecondsSince(start);
    if (seconds > 1)
      LogWithDash(state_, QStringLiteral("Note: Process took %1 second(s).").arg(FormatWhole(seconds)));
    // The target is saved only when at least one column changed, so an unchanged pass succeeds
    // without a save.
    return !changed || SaveTarget(pass, target);
  }

  bool SaveTarget(Pass pass, const dm::DmProfilePtr& target) {
    const QString where = u'#' % QString::number(target->Number()) % u" in library " % LibraryOf(target);
    // Before a child is saved, an AUTHOR_ID with a valid value but empty text gets the connected
    // user id.
    if (pass != Pass::ToFolder) {
      const dm::DmColumnsPtr columns = target->Columns();
      const dm::DmColumnPtr author = columns ? columns->Item(QStringLiteral("AUTHOR_ID")) : nullptr;
      if (author && author->Value().isValid() && author->ValueAsText().isEmpty())
        author->SetValue(ConnectedUserId(state_));
    }
    const QString saving = pass == Pass::ToChild ? QStringLiteral("Saving profile object for child profile ")
                           : pass == Pass::ToFolder
                               ? QStringLiteral("Saving profile object for parent folder ")
                               : QStringLiteral("Saving child profile object ");
    WriteLog(state_, saving + where);
    // The save flags come from the run's settings.
    const bool saved = target->Save(static_cast<qint16>(state_.Run.SaveFlags));
    WriteLog(state_, DashLine());
    if (saved) {
      LogWithDash(state_, (pass == Pass::ToFolder ? QStringLiteral("Parent folder object saved to ")
                                                  : QStringLiteral("Child profile object saved to ")) +
                              where);
      return true;
    }
    const dm::DmErrorInfo error = target->ErrorInfo();
    const QString errorLine =
        QStringLiteral("Error: #%1 - %2").arg(QString::number(error.Number), error.Text);
    // Logged after the lines below: what failed, then why every next write would fail too.
    const auto noteFault = qScopeGuard([&] { NoteObjectFault(state_, LibraryOf(target), error); });
    // A failed save into the child logs the error number and text when the error info reports an
    // error, and a generic line plus any text otherwise. The other passes log the number line when
    // there is one, then a line naming the target.
    if (pass == Pass::FolderToChild) {
      if (error.IsError()) {
        WriteLog(state_, errorLine);
      } else {
        WriteLog(state_, QStringLiteral("Error: Unable to save child profile object"));
        if (!error.Text.isEmpty()) WriteLog(state_, error.Text);
      }
      return false;
    }
    if (error.IsError()) WriteLog(state_, errorLine);
    WriteLog(state_, pass == Pass::ToChild
                         ? QStringLiteral("Error: Unable to save profile object for child profile")
                         : QStringLiteral("Error: Unable to save profile object for parent folder"));
    return false;
  }

  // Borrowed from the caller, so the shared state must outlive this object.
  SharedState& state_;
  const int parent_;
  const int docnumber_;
  const QString folderLibrary_;
  const QString documentLibrary_;
  const QString docType_;
  const int rule_;
  // The upper-cased rule value, PROFILE by default; TYPIST becomes PARENT once Run starts.
  QString authorSource_;
  QString doctypeSource_;
  // The sync item; after OpenObjects it may be the same object as child_.
  dm::DmProfilePtr sync_;
  dm::DmProfilePtr child_;
  // The parent folder's profile, not the folder object itself.
  dm::DmProfilePtr folderProfile_;
};

}  // namespace

bool SyncData(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
              const QString& Document_Library, const QString& DocType, int ThisRule) {
  // When the library command may not start, nothing is opened and False is returned.
  if (!LibraryCommandMayStart(state, QStringLiteral("SyncData"))) return false;
  return MetadataSync(state, Parent, Docnumber, Folder_Library, Document_Library, DocType, ThisRule).Run();
}

}  // namespace amb
