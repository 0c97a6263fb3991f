#include "filing/AddFolderItem.h"

#include <QDateTime>
#include <QStringBuilder>
#include <exception>
#include <optional>
#include <utility>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/ScalarRow.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddRecords.h"
#include "filing/FilingSteps.h"
#include "filing/FolderAdd.h"
#include "filing/FolderSort.h"
#include "filing/ItemRights.h"
#include "filing/LibraryObjectCheck.h"
#include "filing/MoveMarker.h"
#include "filing/SyncData.h"
#include "platform/dm/DmSqlObject.h"
#include "platform/dm/StoredDates.h"
#include "security/AddSecurity.h"
#include "security/ClientViews.h"
#include "security/InheritSecurity.h"
#include "security/ItemTrustees.h"

namespace amb {

namespace {

// How a stage ends: on to the next stage, to the common exit, or to the views' refresh first.
enum class Step { Next, Exit, RefreshExit };

// A date as the item's profile holds it, written back later as "YYYY-MM-DD HH:MM:SS"; empty when
// the value is not a date.
QString ItemDateText(const QString& value) {
  QString text = Trim(value);
  text.replace(u'T', u' ');
  int length = 0;
  const QDateTime moment = dm::StoredWallClock(text, &length);
  if (!moment.isValid()) return {};
  // What was read is written back in its own digits; a year before 1000 as the format writes it.
  if (moment.date().year() < 1000) return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return length == 10 ? text.left(length) + QStringLiteral(" 00:00:00") : text.left(length);
}

class ItemFiling {
 public:
  ItemFiling(SharedState& state, int docnumber, int parent, const QString& docType, int rule,
             const QString& folderLibrary, const QString& documentLibrary)
      : state_(state),
        docnumber_(docnumber),
        parent_(parent),
        docType_(docType),
        rule_(rule),
        folderLibrary_(folderLibrary),
        documentLibrary_(documentLibrary) {}

  bool Run() {
    const FilingDay day(state_);
    entryLibrary_ = ConnectedLibraryName(state_);
    lookedUp_ = std::exchange(state_.Pipeline.LookedUpLink, {});
    Step step = Step::Next;
    try {
      step = Stages();
    } catch (const std::exception& e) {
      LogError(state_, 0, QStringLiteral("AddFolderItem"), QString::fromUtf8(e.what()));
      result_ = false;
      step = Step::Exit;
    }
    Skippable([&] { ReleaseChain(); });
    if (step == Step::RefreshExit) RefreshClientViews(state_);
    CommonExit();
    return result_;
  }

 private:
  bool SameLibraries() const { return folderLibrary_ == documentLibrary_; }
  QString Connected() const { return ConnectedLibraryName(state_); }
  QString UserId() const { return ConnectedUserId(state_); }
  void Dashed(const QString& text) { LogWithDash(state_, text); }
  void Shown(const QString& text) {
    ShowStatus(state_, text);
    WriteLog(state_, DashLine());
  }

  Step Stages() {
    for (auto stage :
         {&ItemFiling::ConnectFolderLibrary, &ItemFiling::CheckFolderRights,
          &ItemFiling::CheckReceivingFolder, &ItemFiling::CheckRightsOnReceivingFolder,
          &ItemFiling::AlreadyFiledSeenFromFolderLibrary, &ItemFiling::ConnectDocumentLibrary,
          &ItemFiling::CheckItemStatus, &ItemFiling::AlreadyFiledSeenFromDocumentLibrary,
          &ItemFiling::CheckRemoteSave, &ItemFiling::OpenItemProfile, &ItemFiling::AlreadyInParentFolders,
          &ItemFiling::CheckItemRights, &ItemFiling::AddToReceivingFolder, &ItemFiling::FollowUp,
          &ItemFiling::RecordInFolderLibrary}) {
      const Step step = (this->*stage)();
      if (step != Step::Next) return step;
    }
    RecordInDocumentLibrary();
    return Step::RefreshExit;
  }

  Step ConnectFolderLibrary() {
    if (ConnectLibrary(state_, folderLibrary_)) return Step::Next;
    WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + folderLibrary_);
    return Step::Exit;
  }

  Step CheckFolderRights() {
    const QString refusal = FolderRightsRefusal(state_);
    if (refusal.isEmpty()) return Step::Next;
    Dashed(refusal);
    return Step::Exit;
  }

  // What the filing asks of the receiving folder, read in one statement before any of it is judged
  // (nothing between writes to the rows read): whether its profile has the folder application,
  // whether it has its FOLDER row, and how many trustee rows give the user enough rights on it.
  // Where the lookup found the item through its link in this folder, the item is found filed and
  // its own add records are asked next: they are read here too (the steps between write no activity
  // rows, and wait for nothing). Otherwise the item's links in the folder are counted here, for the
  // check that it is not filed there already: the steps between write no link.
  struct ReceivingFolder {
    double FolderProfiles = 0;
    bool FolderRow = false;
    double TrusteeRows = 0;
    std::optional<double> ItemAddRecords;
    std::optional<double> ItemLinks;
  };

  // The lookup has just found the item through this very link.
  bool FoundThroughLink() const {
    return docType_ == QLatin1String("F") &&
           lookedUp_ ==
               SharedState::PipelineState::FoundLink{{folderLibrary_, parent_}, documentLibrary_, docnumber_};
  }

  ReceivingFolder ReadReceivingFolder() {
    const QString parent = QString::number(parent_);
    const QString person =
        u"(SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID = '" % FixSQLText(UserId()) % u"')";
    QStringList counts;
    counts.reserve(4);
    counts
        << u"SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = " % parent % u" AND APPLICATION = " %
               FolderApplication()
        << u"SELECT COUNT(*) FROM [OWNER].FOLDER WHERE DOCNUMBER = " % parent
        << u"SELECT COUNT(*) FROM [OWNER].SECURITY "
           u"WHERE ACCESSRIGHTS BETWEEN 45 AND 255 "
           u"AND THING = (SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = " %
               parent % u") AND (PERSONORGROUP = " % person %
               u" OR PERSONORGROUP IN (SELECT GROUPS_SYSTEM_ID FROM [OWNER].PEOPLEGROUPS WHERE PEOPLE_SYSTEM_ID = " %
               person % u"))";
    const bool itemRecords = AddRecordsRead(counts);
    const bool countLinks = !FoundThroughLink();
    if (countLinks) counts.append(LinksSql());
    RunSQL(state_, ScalarRowSql(state_, counts));
    ReceivingFolder folder;
    if (!SqlFailed(state_)) {
      folder.FolderProfiles = SqlNumber(state_, 1);
      folder.FolderRow = SqlNumber(state_, 2) != 0;
      folder.TrusteeRows = SqlNumber(state_, 3);
      if (itemRecords) folder.ItemAddRecords = SqlNumber(state_, 4);
      if (countLinks) folder.ItemLinks = SqlNumber(state_, 4);
    }
    ReleaseSqlResults(state_);
    return folder;
  }

  // The count of the item's own add records joins `counts` where the filing will ask it (in this
  // library).
  bool AddRecordsRead(QStringList& counts) const {
    if (!FoundThroughLink() || !SameLibraries() || !RuleSecurityApplies(true)) return false;
    counts.append(u"SELECT COUNT(*)" % AddRecordsSql(state_, docnumber_, AddRecordTypes::OwnMaking));
    return true;
  }

  static QString FolderApplication() {
    return QStringLiteral("(SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')");
  }

  // The receiving folder must be a folder profile with its FOLDER row. A profile with a FOLDER row
  // but another application is given the folder application; any other profile is left as it is.
  Step CheckReceivingFolder() {
    Shown(u"Making sure parent folder #" % QString::number(parent_) % u" exists as a folder in library " %
          Connected());
    receiving_ = ReadReceivingFolder();
    // A folder's creation or lookup has just found the parent to be a folder profile.
    const SharedState::PipelineState::KnownFolder parent{folderLibrary_, parent_};
    const bool confirmed = state_.Pipeline.ConfirmedParent == parent || lookedUp_.Parent == parent;
    double count = confirmed ? 1 : receiving_.FolderProfiles;
    const bool folderRow = receiving_.FolderRow;
    if (count == 0 && folderRow) {
      const QString application = Trim(RunForValue(
          state_,
          QStringLiteral("SELECT APPLICATION FROM [OWNER].APPS "
                         "WHERE SYSTEM_ID = (SELECT APPLICATION FROM [OWNER].PROFILE WHERE DOCNUMBER = %1)")
              .arg(parent_)));
      if (application.toUpper() == QLatin1String("FOLDER")) {
        count = 1;
      } else {
        count = 0;
        if (RunSQL(state_, QStringLiteral("UPDATE [OWNER].PROFILE SET APPLICATION = %1 WHERE DOCNUMBER = %2")
                               .arg(FolderApplication(), QString::number(parent_))) &&
            state_.Session.SQLObject)
          count = state_.Session.SQLObject->RowsAffected();
        ReleaseSqlResults(state_);
      }
    }
    if (count == 0) {
      Dashed(QStringLiteral("Error: Parent folder #%1 does not exist, or is not a folder, in library %2")
                 .arg(QString::number(parent_), Connected()));
      return Step::Exit;
    }
    if (folderRow) return Step::Next;
    Dashed(QStringLiteral("Error: Parent folder #%1 is not a folder in library %2")
               .arg(QString::number(parent_), Connected()));
    return Step::Exit;
  }

  Step CheckRightsOnReceivingFolder() {
    if (receiving_.TrusteeRows != 0) return Step::Next;
    const QString group =
        state_.Session.LibraryObject ? state_.Session.LibraryObject->PrimaryGroup() : QString();
    const double universal =
        RunForNumber(state_, QStringLiteral("SELECT UNIV_ACCESS FROM [OWNER].GROUPS WHERE GROUP_ID = '%1'")
                                 .arg(FixSQLText(group)));
    if (universal > 127) return Step::Next;
    Dashed(QStringLiteral("Error: %1 does not have adequate rights to Parent folder #%2 in library %3")
               .arg(UserId(), QString::number(parent_), Connected()));
    return Step::Exit;
  }

  // Counts the item's links in the receiving folder, in the connected library.
  QString LinksSql() const {
    return u"SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM WHERE DOCNUMBER = " % QString::number(docnumber_) %
           u" AND PARENT = " % QString::number(parent_) % u" AND LIBRARY = " %
           RemoteLibraryIdSql(documentLibrary_) % u" AND PARENT_LIBRARY = " %
           RemoteLibraryIdSql(folderLibrary_);
  }

  double CountLinks() { return RunForNumber(state_, LinksSql()); }

  Step AlreadyFiledSeenFromFolderLibrary() {
    // Shown on every item: written in one text, with no look for the places of its values.
    const QString connected = Connected();
    Shown(u"Checking Folder_Item table in library " % connected % u" to determine whether item #" %
          QString::number(docnumber_) % u" in library " % documentLibrary_ % u" exists in folder #" %
          QString::number(parent_) % u" in library " % connected);
    if (!FoundThroughLink() && (receiving_.ItemLinks ? *receiving_.ItemLinks : CountLinks()) < 1)
      return Step::Next;
    AlreadyThere([&] {
      return QStringLiteral("Folder item #%1 in library %2 already exists in folder #%3 in library %4")
          .arg(QString::number(docnumber_), documentLibrary_, QString::number(parent_), Connected());
    });
    return Step::Exit;
  }

  // The item is in the folder already: nothing is added. The move mark and the folder's last update
  // are set as after an add; the rule's security only where an earlier attempt left it undone.
  // `line()` gives the note that says so.
  template <typename Line>
  void AlreadyThere(const Line& line) {
    LogNoteWithDash(state_, line);
    state_.Pipeline.ResultText = QStringLiteral("Finished");
    result_ = true;
    if (rule_ > 0)
      SetHasProps(state_, docnumber_, parent_, documentLibrary_, folderLibrary_, rule_, docType_);
    if (Connected() == folderLibrary_) SetLastUpdate();
    PutBackOrder();
    FinishSecurityLeftUndone();
  }

  // An item found in the folder adds nothing to sort after. A stop between an earlier add and the
  // sort that was to place the item left the folder's chain out of name order: it is put back here.
  void PutBackOrder() {
    if (!PutBackFolderOrder(state_, parent_, folderLibrary_, state_.Rules.MaxItemsToSort)) LogSortFailed();
  }

  void LogSortFailed() {
    Dashed(QStringLiteral("Error: Unable to sort the parent folder %1 (%2) in library %1")
               .arg(folderLibrary_, QString::number(parent_)));
  }

  // A document counts as added once its filing is whole, its security included.
  void CountAddedDocument() {
    if (docType_.compare(u"F", Qt::CaseInsensitive) == 0) return;
    ++state_.Run.AddedDocsCount;
    ++state_.Run.LibraryAddedDocsCount;
  }

  // What an earlier attempt left undone is done now, or the item stays queued for another attempt.
  // The platform records the save of a folder and the filing of an item on the item itself (see
  // AddRecords.h), and a filing clears them only at its end, after the security: such a record
  // left on an item found filed tells that an attempt that linked it stopped before it was done
  // (or cleared only the rows of another day). Only the item's own records tell it: a folder holds
  // a record of each item filed into it since. The rule's security is applied once more and the rows
  // go, so that a later edit does not bring back trustees an administrator took away since. When
  // the rows cannot be read the security is applied and the rows are left for the next attempt.
  void FinishSecurityLeftUndone() {
    if (!ConnectLibrary(state_, documentLibrary_)) {
      NotFinished();
      return;
    }
    if (!RuleSecurityApplies(true)) {
      ClearLeftoverActivity();
      return;
    }
    const auto [read, leftover] = ItemAddRecordsLeft();
    if (!leftover) {
      LogNoteWithDash(state_, [&]() -> QString {
        return u"Document #" % QString::number(docnumber_) %
               u" was filed before - its security is left as it is";
      });
      return;
    }
    if (!ApplyRuleSecurity()) {
      NotFinished();
      return;
    }
    // The attempt that stopped at the security did not count the document: this one does, once
    // the item is whole.
    if (!read) {
      CountAddedDocument();
      return;
    }
    LogNoteWithDash(state_, [&]() -> QString {
      return u"Clearing ACTIVITYLOG entries left on item #" % QString::number(docnumber_) %
             u" by an earlier attempt";
    });
    const bool cleared =
        RunSQL(state_, QStringLiteral("DELETE") + AddRecordsSql(state_, docnumber_, AddRecordTypes::All)) &&
        !SqlFailed(state_);
    ReleaseSqlResults(state_);
    if (!cleared) {
      NotFinished(QStringLiteral("clear the ACTIVITYLOG entries of"));
      return;
    }
    CountAddedDocument();
  }

  // Whether the item's own add records could be read, and whether any are left (also when they
  // could not be read).
  std::pair<bool, bool> ItemAddRecordsLeft() {
    if (receiving_.ItemAddRecords) return {true, *receiving_.ItemAddRecords > 0};
    const bool read = RunSQL(state_, QStringLiteral("SELECT COUNT(*)") +
                                         AddRecordsSql(state_, docnumber_, AddRecordTypes::OwnMaking)) &&
                      !SqlFailed(state_);
    const bool left = !read || SqlNumber(state_) > 0;
    ReleaseSqlResults(state_);
    return {read, left};
  }

  // Without the rule's security to apply again, rows an earlier attempt left are cleared straight
  // away: the removal itself tells whether there were any. It clears every day's rows of the user,
  // so a folder's making need not clear today's again.
  void ClearLeftoverActivity() {
    bool failed = false;
    const int cleared = RunChange(
        state_, QStringLiteral("DELETE") + AddRecordsSql(state_, docnumber_, AddRecordTypes::All), &failed);
    if (failed) {
      NotFinished(QStringLiteral("clear the ACTIVITYLOG entries of"));
      return;
    }
    state_.Pipeline.ActivityCleared = {documentLibrary_, docnumber_};
    if (cleared > 0)
      Dashed(QStringLiteral("Cleared %1 ACTIVITYLOG entries left on item #%2 by an earlier attempt")
                 .arg(QString::number(cleared), QString::number(docnumber_)));
  }

  void NotFinished(const QString& what = QStringLiteral("apply the rule's security to")) {
    Dashed(QStringLiteral("Error: Unable to %1 item #%2 in library %3")
               .arg(what, QString::number(docnumber_), documentLibrary_));
    state_.Pipeline.ResultText.clear();
    result_ = false;
  }

  // A document filed by a rule with security of its own (a template, or the folder's inherited);
  // `folders`: a sub-folder as well, whose security an earlier attempt left unfinished.
  bool RuleSecurityApplies(bool folders = false) const {
    const bool secured = docType_ == QLatin1String("P") || (folders && docType_ == QLatin1String("F"));
    if (!secured || rule_ <= 0) return false;
    const bool inherits = Val(RuleFieldText(state_, rule_, RuleProfileInheritSecurity)) == 1 && parent_ != 0;
    return inherits || !state_.Pipeline.RuleSecurityTemplate.isEmpty();
  }

  void SetLastUpdate() {
    if (!state_.Library.FolderLastUpdate) return;
    LogNoteWithDash(state_, [&]() -> QString {
      return u"Setting LAST_UPDATE for folder #" % QString::number(parent_) % u" in library " % Connected();
    });
    RunAndRelease(state_, u"UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE() WHERE DOCNUMBER = " %
                              QString::number(parent_));
  }

  Step ConnectDocumentLibrary() {
    if (ConnectLibrary(state_, documentLibrary_)) return Step::Next;
    WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + documentLibrary_);
    return Step::Exit;
  }

  // The item's dates, written back after the add, are read with its status: the steps between
  // write nothing.
  Step CheckItemStatus() {
    const std::optional<int> read = RunForRowCount(
        state_, u"SELECT LAST_EDIT_DATE, LAST_ACCESS_DATE, STATUS FROM [OWNER].PROFILE WHERE DOCNUMBER = " %
                    QString::number(docnumber_));
    lastEditDate_ = ItemDateText(SqlValue(state_, 1));
    lastAccessDate_ = ItemDateText(SqlValue(state_, 2));
    const int status = ValAsInt(SqlValue(state_, 3));
    ReleaseSqlResults(state_);
    if (!read) {
      // An unread profile is not a missing one: the item stays queued for a later pass.
      WriteLog(state_, QStringLiteral("Error: Unable to read the status of item #%1 in library %2 - cannot "
                                      "continue AddFolderItem")
                           .arg(QString::number(docnumber_), Connected()));
      return Step::Exit;
    }
    if (*read == 0) {
      WriteLog(
          state_,
          QStringLiteral("Error: Document #%1 does not appear to exist in the Profile table in library %2 - "
                         "cannot continue AddFolderItem")
              .arg(QString::number(docnumber_), Connected()));
      return Step::Exit;
    }
    state_.Run.CurrentDocStatus = status;
    if (status == kDocumentAvailable) return Step::Next;
    WriteLog(state_,
             QStringLiteral("Child item #%1 Status is %2 in library %3 - cannot continue AddFolderItem")
                 .arg(QString::number(docnumber_), QString::number(status), Connected()));
    if (docType_ == QLatin1String("P")) state_.Run.FilingDeferred = true;
    return Step::Exit;
  }

  Step AlreadyFiledSeenFromDocumentLibrary() {
    if (SameLibraries()) return Step::Next;
    Shown(QStringLiteral(
              "Checking Folder_Item table in library %1 to determine whether item #%2 in library %1 exists "
              "in folder #%3 in library %4")
              .arg(Connected(), QString::number(docnumber_), QString::number(parent_), folderLibrary_));
    if (CountLinks() < 1) return Step::Next;
    AlreadyThere([&] {
      return QStringLiteral("Folder_Item #%1 in library %2 already exists in folder #%3 in library %4")
          .arg(QString::number(docnumber_), Connected(), QString::number(parent_), folderLibrary_);
    });
    return Step::Exit;
  }

  Step CheckRemoteSave() {
    if (SameLibraries() ||
        UserPropertyHeld(state_.Session.LibraryObject, QStringLiteral("User.SaveToRemoteLibrary")))
      return Step::Next;
    Dashed(QStringLiteral(
               "Error: %1 does not have rights to save folders to the (remote) Library %2 from library %3")
               .arg(UserId(), folderLibrary_, Connected()));
    return Step::Exit;
  }

  Step OpenItemProfile() {
    CDoc(state_, documentLibrary_);
    WriteLog(state_, u"Opening profile object #" % QString::number(docnumber_) %
                         u" for AddFolderItem in library " % Connected());
    profile_ = state_.Session.LibraryObject->OpenProfile(docnumber_);
    WriteLog(state_, DashLine());
    if (!OpenedForFiling(state_, IsSet(profile_), IsSet(profile_) ? profile_->Number() : 0,
                         QStringLiteral("child Profile object"), docnumber_))
      return Step::RefreshExit;
    LogNoteWithDash(state_, [&]() -> QString {
      return u"Profile object #" % QString::number(profile_->Number()) % u" opened in library " %
             ProfileLibrary();
    });
    timerStart_ = StartTiming();
    if (docType_ == QLatin1String("F") && !LeaveOtherParents()) return Step::RefreshExit;
    return Step::Next;
  }

  QString ProfileLibrary() const {
    const dm::DmLibraryPtr library = IsSet(profile_) ? profile_->Library() : nullptr;
    return library ? library->Name() : QString();
  }

  bool IsReceivingFolder(const dm::DmFolderPtr& folder) const {
    return folder->Number() == parent_ && SameLibrary(FolderLibraryName(folder), folderLibrary_);
  }

  // A sub-folder sits in one folder only: it leaves every other folder it is in. The platform
  // relinks that folder's chain round it, so it does so while this workstation holds the chain.
  // False when another workstation held one for too long: the sub-folder waits for a later pass
  // and is filed nowhere new meanwhile.
  bool LeaveOtherParents() {
    const dm::DmFolderListPtr parents = profile_->ParentFolders();
    const int count = parents ? parents->Count() : 0;
    if (count == 0) return true;
    bool held = false;
    for (int i = count; i >= 1 && !held; --i) {
      Skippable([&] {
        const dm::DmFolderListPtr list = profile_->ParentFolders();
        const dm::DmFolderPtr folder = list ? list->Item(i) : nullptr;
        if (!IsSet(folder) || folder->Number() == 0 || IsReceivingFolder(folder)) return;
        WriteLog(
            state_,
            QStringLiteral("Note: Removing folder #%1 in library %2 from parent folder #%3 %4 in library %5")
                .arg(QString::number(profile_->Number()), ProfileLibrary(), QString::number(folder->Number()),
                     InQuotes(folder->Name()), FolderLibraryName(folder)));
        held = !LeaveHeldParent(folder);
      });
    }
    if (const dm::DmFolderListPtr list = profile_->ParentFolders()) list->EndRemoval();
    WriteLog(state_, DashLine());
    ConnectLibrary(state_, documentLibrary_);
    if (held) state_.Run.FilingDeferred = true;
    return !held;
  }

  // False when the folder's chain could not be had: its library did not connect, or another
  // workstation held the chain for too long.
  bool LeaveHeldParent(const dm::DmFolderPtr& folder) {
    const QString library = FolderLibraryName(folder);
    if (!ConnectLibrary(state_, library)) return false;
    FolderChainLock lock(state_, folder->Number(), library);
    if (!MayWorkUnderLock(lock.Take(), [&] {
          Dashed(lock.StillHeldWarning(
              QStringLiteral("folder #%1 waits for a later pass").arg(profile_->Number())));
        }))
      return false;
    folder->RemoveDocument(profile_);
    return true;
  }

  Step AlreadyInParentFolders() {
    const dm::DmFolderListPtr parents = profile_->ParentFolders();
    const int count = parents ? parents->Count() : 0;
    if (count == 0) return Step::Next;
    Shown(QStringLiteral(
              "Checking %1 parent folder(s) to determine whether item #%2 in library %3 already exists in "
              "folder #%4 in library %5")
              .arg(QString::number(count), QString::number(profile_->Number()), ProfileLibrary(),
                   QString::number(parent_), folderLibrary_));
    for (int i = count; i >= 1; --i) {
      const dm::DmFolderPtr folder = parents->Item(i);
      if (!IsSet(folder)) continue;
      const QString where =
          QStringLiteral("#%1 %2 in folder library %3")
              .arg(QString::number(folder->Number()), InQuotes(folder->Name()), FolderLibraryName(folder));
      if (IsReceivingFolder(folder)) {
        WriteLog(state_, QStringLiteral("Folder item #%1 already exists in folder %2")
                             .arg(QString::number(docnumber_), where));
        state_.Pipeline.ResultText = QStringLiteral("Finished");
        result_ = true;
        PutBackOrder();
        FinishSecurityLeftUndone();
        return Step::RefreshExit;
      }
      if (docType_ == QLatin1String("F"))
        WriteLog(state_, QStringLiteral("Note: Folder #%1 already exists in parent folder %2]")
                             .arg(QString::number(profile_->Number()), where));
    }
    WriteLog(state_, DashLine());
    return Step::Next;
  }

  void TimeSoFar() {
    if (!timerStart_.isValid()) return;
    const double seconds = SecondsSince(timerStart_);
    if (seconds <= 1) return;
    WriteLog(state_, QStringLiteral(
                         "Note: The initial parent folder processing time for document #%1 was %2 second(s).")
                         .arg(QString::number(docnumber_), FormatWhole(seconds)));
    WriteLog(state_, EqualsLine());
    timerStart_.invalidate();
  }

  Step CheckItemRights() {
    TimeSoFar();
    const bool allowed = RightsAllow(CheckProfileRights(state_, profile_, QStringLiteral("document")));
    WriteLog(state_, DashLine());
    return allowed ? Step::Next : Step::RefreshExit;
  }

  Step AddToReceivingFolder() {
    CloseProfile(profile_);
    if (!ConnectLibrary(state_, folderLibrary_)) {
      WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + folderLibrary_);
      return Step::RefreshExit;
    }
    CDoc(state_, folderLibrary_);
    chain_.emplace(state_, parent_, folderLibrary_);
    if (!MayWorkUnderLock(chain_->Take(), [&] {
          Dashed(chain_->StillHeldWarning(QStringLiteral("the item waits for a later pass")));
        })) {
      chain_.reset();
      state_.Run.FilingDeferred = true;
      return Step::RefreshExit;
    }
    // The platform appends the item to the chain's end as it finds it: no other workstation may sort
    // or unlink in the folder meanwhile. The chain stays held for the sort that places the item.
    const FolderAddResult added = AddToFolder(state_, docnumber_, parent_, docType_, documentLibrary_);
    // A folder removed meanwhile (a clear beside the run) holds the item nowhere, whatever the add
    // answered.
    const bool went = FolderWent();
    if (added == FolderAddResult::Added && !went) return Step::Next;
    ReleaseChain();
    if (went) return WaitForLaterPass();
    return added == FolderAddResult::SaveFailed ? Step::Exit : Step::RefreshExit;
  }

  // Whether the receiving folder's profile is gone; false when that could not be read.
  bool FolderWent() {
    if (!ConnectLibrary(state_, folderLibrary_)) return false;
    const bool read =
        RunSQL(state_,
               QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(parent_)) &&
        !SqlFailed(state_);
    const bool gone = read && SqlNumber(state_) == 0;
    ReleaseSqlResults(state_);
    return gone;
  }

  // The folder was there when the filing began: one that is gone now was removed while the filing
  // waited for its chain (a merge removes a duplicate so) or added to it (a clear). The item is filed
  // nowhere and waits for a later pass, whose lookup finds the folder that is left or makes it again.
  Step WaitForLaterPass() {
    Dashed(QStringLiteral("Warning: Folder #%1 in library %2 was removed before item #%3 could be added to "
                          "it - the item waits for a later pass")
               .arg(QString::number(parent_), folderLibrary_, QString::number(docnumber_)));
    state_.Run.FilingDeferred = true;
    return Step::RefreshExit;
  }

  // False when the rule's security is not in place. The template runs only after a finished
  // inheritance: an unfinished one leaves the folder's rows with security off, which the template
  // would take for leftovers and remove.
  bool ApplyRuleSecurity() {
    if (rule_ <= 0) return true;
    KnownTrustees inherited;
    if (Val(RuleFieldText(state_, rule_, RuleProfileInheritSecurity)) == 1 && parent_ != 0 &&
        !InheritSecurity(state_, docnumber_, parent_, folderLibrary_, documentLibrary_, &inherited))
      return false;
    const QString& securityTemplate = state_.Pipeline.RuleSecurityTemplate;
    return securityTemplate.isEmpty() ||
           AddSecurity(state_, docnumber_, securityTemplate, rule_, docType_, documentLibrary_, &inherited);
  }

  // The chain held since the add given back, in the folder's library.
  void ReleaseChain() {
    if (chain_) chain_->Release();
    chain_.reset();
  }

  Step FollowUp() {
    const bool sorted = SortFolders(state_, parent_, folderLibrary_, state_.Rules.MaxItemsToSort,
                                    chain_ ? SortScope::AppendedItemChainHeld : SortScope::AppendedItem);
    ReleaseChain();
    if (!sorted) LogSortFailed();
    if (rule_ > 0 &&
        !SyncData(state_, parent_, docnumber_, folderLibrary_, documentLibrary_, docType_, rule_)) {
      WriteLog(state_, QStringLiteral("Error: Unable to process Inherit Metadata Option"));
      return Step::RefreshExit;
    }
    if (ApplyRuleSecurity()) return Step::Next;
    Dashed(QStringLiteral("Error: Unable to apply the rule's security to item #%1 in library %2")
               .arg(QString::number(docnumber_), documentLibrary_));
    return Step::RefreshExit;
  }

  // A link the platform wrote without the item's number, in the folder's library, gets it.
  void RepairLinkNumber() {
    Shown(QStringLiteral(
              "Verifying that document # %1 in %2 has been inserted for the new Folder Item in folder "
              "library %3")
              .arg(QString::number(docnumber_), documentLibrary_, Connected()));
    const int link =
        ValAsInt(RunForValue(state_, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].FOLDER_ITEM "
                                                    "WHERE PARENT = %1 AND PARENT_LIBRARY = %2 "
                                                    "AND LIBRARY = %3 AND DOCNUMBER = 0")
                                         .arg(QString::number(parent_), RemoteLibraryIdSql(folderLibrary_),
                                              RemoteLibraryIdSql(documentLibrary_))));
    if (link == 0) return;
    Dashed(QStringLiteral("Document #0 is currently set to Folder Item system_id #%1").arg(link));
    Dashed(QStringLiteral("Inserting Document # for the new Folder Item"));
    RunAndRelease(state_, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET DOCNUMBER = %1 WHERE SYSTEM_ID = %2")
                              .arg(QString::number(docnumber_), QString::number(link)));
  }

  Step RecordInFolderLibrary() {
    if (!ConnectLibrary(state_, folderLibrary_)) {
      WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + folderLibrary_);
      return Step::RefreshExit;
    }
    if (!SameLibrary(folderLibrary_, documentLibrary_)) RepairLinkNumber();
    if (rule_ > 0)
      SetHasProps(state_, docnumber_, parent_, documentLibrary_, folderLibrary_, rule_, docType_);
    SetLastUpdate();
    result_ = true;
    state_.Pipeline.ResultText = QStringLiteral("Filed");
    CountAddedDocument();
    Shown(u"Folder Item #" % QString::number(docnumber_) % u" successfully added to folder #" %
          QString::number(parent_) % u'.');
    if (ConnectLibrary(state_, documentLibrary_)) return Step::Next;
    WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + documentLibrary_);
    return Step::Exit;
  }

  void RecordInDocumentLibrary() {
    const int rights = state_.Run.DocsUsersRights;
    if (rights != -1 && rights != 255) {
      Shown(QStringLiteral("Confirming that document #%1 has correct security setting for DOCS_USERS (%2)")
                .arg(QString::number(docnumber_), QString::number(rights)));
      RunAndRelease(state_,
                    QStringLiteral("UPDATE [OWNER].SECURITY SET ACCESSRIGHTS = %1 "
                                   "WHERE PERSONORGROUP = 0 "
                                   "AND THING = (SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %2)")
                        .arg(QString::number(rights), QString::number(docnumber_)));
    }
    Shown(u"Clearing ACTIVITYLOG entries for document #" % QString::number(docnumber_) %
          u" generated by Ambrellis");
    if (ClearOwnAddRecords(state_, docnumber_))
      state_.Pipeline.ActivityCleared = {documentLibrary_, docnumber_};
    Shown(u"Setting date columns in PROFILE for document #" % QString::number(docnumber_) %
          u" generated by Ambrellis");
    RunAndRelease(state_, u"UPDATE [OWNER].PROFILE SET LAST_EDIT_DATE = " % DateLiteral(lastEditDate_) %
                              u", LAST_ACCESS_DATE = " % DateLiteral(lastAccessDate_) %
                              u" WHERE DOCNUMBER = " % QString::number(docnumber_));
  }

  QString DateLiteral(const QString& date) const {
    if (date.isEmpty()) return QStringLiteral("NULL");
    if (IsOracle(state_)) return u"TO_DATE('" % date % u"', 'YYYY-MM-DD HH24:MI:SS')";
    return u"TRY_CAST('" % date % u"' AS DATETIME)";
  }

  static void CloseProfile(dm::DmProfilePtr& profile) {
    if (profile) Skippable([&] { profile->Close(); });
    profile.reset();
  }

  void CommonExit() {
    WriteLog(state_, DashLine());
    if (timerStart_.isValid()) {
      const double seconds = SecondsSince(timerStart_);
      if (seconds > 1)
        WriteLog(
            state_,
            QStringLiteral("Note: The total AddFolderItem processing time for document #%1 was %2 second(s).")
                .arg(QString::number(docnumber_), FormatWhole(seconds)));
    }
    CloseProfile(profile_);
    WriteLog(state_, DashLine());
    Skippable([&] {
      if (!entryLibrary_.isEmpty()) ConnectLibrary(state_, entryLibrary_);
    });
  }

  SharedState& state_;
  const int docnumber_;
  const int parent_;
  const QString docType_;
  const int rule_;
  const QString folderLibrary_;
  const QString documentLibrary_;
  QString entryLibrary_;
  SharedState::PipelineState::FoundLink lookedUp_;
  ReceivingFolder receiving_;
  QString lastEditDate_;
  QString lastAccessDate_;
  QElapsedTimer timerStart_;
  dm::DmProfilePtr profile_;
  std::optional<FolderChainLock> chain_;  // the receiving folder's chain, from the add to its sort
  bool result_ = false;
};

}  // namespace

bool AddFolderItem(SharedState& state, int Docnumber, int Parent, const QString& DocType, int ThisRule,
                   const QString& Folder_Library, const QString& Document_Library) {
  state.Run.CurrentDocStatus = 0;
  state.Run.DocsUsersRights = -1;
  state.Run.FilingDeferred = false;
  if (!LibraryCommandMayStart(state, QStringLiteral("AddFolderItem"))) return false;
  if (Docnumber == 0 || Parent == 0) return false;
  if (Document_Library == Folder_Library && Docnumber == Parent) return true;
  return ItemFiling(state, Docnumber, Parent, DocType, ThisRule, Folder_Library, Document_Library).Run();
}

}  // namespace amb
