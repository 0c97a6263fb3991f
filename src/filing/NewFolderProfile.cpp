/*
 * Builds a new folder in the connected library: a folder object is created and named, and its
 * profile takes the user's defaults, values copied from a source profile and a few standard
 * columns. The profile is then saved, and after it the folder. FolderBuilder carries the state
 * between steps: the folder and profile objects, a snapshot of the defaults taken right after they
 * are applied, the source values, and one timer spanning column setting and the second pass of
 * defaults. Run stops at the first failed step and returns 0; a profile saved before a failed
 * folder save is deleted again.
 */
#include "filing/NewFolderProfile.h"

#include <QElapsedTimer>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "filing/FilingSteps.h"

namespace amb {

namespace {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// A column is copied or set only when it has no flags, or when its type code is 128 whatever its
// flags; a null column pointer never qualifies.
bool Copyable(const dm::DmColumnPtr& column) {
  return column && (column->Flags() == 0 || column->TypeCode() == 128);
}

// An empty text is empty; Null is neither empty nor filled.
bool IsEmptyValue(const QVariant& value) {
  return value.isValid() && value.toString().isEmpty();
}
bool IsFilledValue(const QVariant& value) {
  return value.isValid() && !value.toString().isEmpty();
}

QString LibraryName(const dm::DmLibraryPtr& library) {
  return library ? library->Name() : QString();
}

class FolderBuilder {
 public:
  FolderBuilder(SharedState& state, const NewFolderRequest& request) : state_(state), request_(request) {}

  // Order matters: the profile is checked again after each collecting step because SetColumnValues
  // reads its columns without a null check. The defaults are set after the standard and source
  // values, so a default wins over both. The profile is saved before the folder, and its number is
  // the result.
  int Run() {
    if (!CreateObjects()) return 0;
    CollectDefaults();
    if (!ProfileUsable()) return 0;
    CollectSourceValues();
    if (!ProfileUsable()) return 0;
    SetColumnValues();
    SetDefaultsAgain();
    const int number = SaveProfile();
    if (number == 0) return 0;
    if (SaveFolder()) return number;
    // The profile is removed from the library connected now, not from the profile's own; whether
    // or not the removal succeeds, the creation returns 0.
    RemoveFolderProfile(state_, number, ConnectedLibraryName(state_));
    return 0;
  }

 private:
  QString UserId() const { return ConnectedUserId(state_); }
  QString ProfileLibrary() const { return LibraryName(profile_->Library()); }

  bool Excluded(const QString& name) const { return InExcludeList(state_, name, ExcludeMatch::AnyCase); }

  void NoteSlowStep(const QElapsedTimer& start) {
    const double seconds = SecondsSince(start);
    // Only steps that took more than one second leave a note in the log.
    if (seconds > 1)
      LogWithDash(state_, QStringLiteral("Note: Process took %1 second(s).").arg(FormatWhole(seconds)));
  }

  bool CreateObjects() {
    const QString library = ConnectedLibraryName(state_);
    WriteLog(state_,
             QStringLiteral("Creating folder object %1 in library %2").arg(InQuotes(request_.Name), library));
    folder_ = state_.Session.LibraryObject->NewFolder();
    WriteLog(state_, DashLine());
    if (!IsSet(folder_)) {
      WriteLog(state_, QStringLiteral("Error: Unable to create new folder object %1 in %2")
                           .arg(InQuotes(request_.Name), library));
      return false;
    }
    WriteLog(state_, QStringLiteral("Setting Folder Name to ") + InQuotes(request_.Name));
    // Both names get the requested name here, and SaveFolder sets them again if they are found
    // empty before the save.
    folder_->SetSecondName(request_.Name);
    folder_->SetName(request_.Name);
    WriteLog(state_, DashLine());
    const QString folderLibrary = LibraryName(folder_->Library());
    WriteLog(
        state_,
        QStringLiteral("Opening Profile Object for %1 in library %2").arg(folder_->Name(), folderLibrary));
    profile_ = folder_->Profile();
    WriteLog(state_, DashLine());
    if (IsSet(profile_)) return true;
    WriteLog(state_,
             QStringLiteral("Error: Unable to open folder profile object in library ") + folderLibrary);
    return false;
  }

  void CollectDefaults() {
    WriteLog(state_,
             QStringLiteral(
                 "Setting Profile Defaults (if any) for this folder form %1 from the defaults of user %2")
                 .arg(profile_->FormName(), UserId()));
    const dm::DmColumnsPtr columns = profile_->Columns();
    // Without columns no defaults are kept, and the ProfileUsable check that follows stops the
    // creation.
    if (!columns) {
      WriteLog(state_, DashLine());
      LogWithDash(state_,
                  QStringLiteral("Error: Setting profile defaults from user %1 using form %2 in library %3")
                      .arg(UserId(), profile_->FormName(), ProfileLibrary()));
      return;
    }
    // ApplyDefaults fills the columns from the user's defaults. The loop then keeps a copy of each
    // filled, copyable value except DOCNUM and SECURITY, because later steps overwrite the columns
    // and SetDefaultsAgain writes these values back.
    columns->ApplyDefaults();
    WriteLog(state_, DashLine());
    // Columns are numbered from 1 to Count.
    for (int i = 1; i <= columns->Count(); ++i) {
      const dm::DmColumnPtr column = columns->Item(i);
      if (!Copyable(column) || !IsFilledValue(column->Value())) continue;
      const QString name = column->Name();
      if (name == QLatin1String("DOCNUM") || name == QLatin1String("SECURITY")) continue;
      defaults_.emplace_back(name, column->Value());
      WriteLog(state_, QStringLiteral("%1:%2 (Type %3)")
                           .arg(name, column->ValueAsText(), QString::number(column->TypeCode())));
    }
    WriteLog(state_, DashLine());
  }

  bool ProfileUsable() {
    if (!IsSet(profile_)) {
      WriteLog(state_,
               QStringLiteral("Warning: The folder profile object is no longer set - cannot continue"));
      return false;
    }
    const dm::DmColumnsPtr columns = profile_->Columns();
    if (columns && columns->Count() > 0) return true;
    WriteLog(state_,
             QStringLiteral("Warning: The folder profile object contains no columns - cannot continue"));
    return false;
  }

  void CollectSourceValues() {
    const int number = request_.SourceNumber;
    const QString& library = request_.SourceLibrary;
    // No source library, or a source number of 0, means nothing is copied; the creation goes on
    // with defaults and standard columns only.
    if (library.isEmpty() || number == 0) return;
    const QElapsedTimer start = StartTiming();
    dm::DmProfilePtr source;
    if (const dm::DmLibraryPtr found = FindSessionLibrary(state_, library)) {
      WriteLog(state_, QStringLiteral("Opening SyncProfile object #%1 in library %2")
                           .arg(QString::number(number), found->Name()));
      source = found->OpenProfile(number);
      WriteLog(state_, DashLine());
    }
    // A source that cannot be opened, or that opens with number 0, is logged and skipped; the
    // creation still continues, with sources_ left empty.
    if (!IsSet(source)) {
      LogWithDash(state_, QStringLiteral("Error: Unable to open SyncProfile object #%1 in library %2")
                              .arg(QString::number(number), library));
      return;
    }
    if (source->Number() == 0) {
      LogWithDash(state_, QStringLiteral("Error: Unable to assign SyncProfile object #%1 in library %2")
                              .arg(QString::number(number), library));
      return;
    }
    const QString where = QStringLiteral("#%1 in library %2")
                              .arg(QString::number(source->Number()), LibraryName(source->Library()));
    LogWithDash(state_, QStringLiteral("SyncProfile object #%1 opened in library %2")
                            .arg(QString::number(source->Number()), LibraryName(source->Library())));
    WriteLog(state_, QStringLiteral("Retrieving profile columns from document ") + where);
    if (const dm::DmColumnsPtr columns = source->Columns())
      for (int i = 1; i <= columns->Count(); ++i) {
        const dm::DmColumnPtr column = columns->Item(i);
        // Every copyable column is kept, Null and empty values included; Candidate asks for a
        // source value only when the target column is empty.
        if (Copyable(column)) sources_.emplace_back(column->Name(), column->Value());
      }
    Skippable([&] { source->Close(); });
    WriteLog(state_, DashLine());
    NoteSlowStep(start);
  }

  // The first case-insensitive name match wins. A name the source lacks gives an invalid QVariant,
  // which counts as not filled and so sets nothing.
  QVariant SourceValue(const QString& name) const {
    for (const auto& [sourceName, value] : sources_)
      if (sourceName.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
  }

  // DOCNAME always takes the request's name and APP_ID always takes FOLDER. AUTHOR_ID and
  // TYPIST_ID take the user id only while they hold empty text, and ABSTRACT never gets a value.
  // Any other column takes the source's value of the same name while it holds empty text.
  // SetColumnValues still drops any candidate for a column whose current value is not empty text.
  QVariant Candidate(const dm::DmColumnPtr& column) const {
    const QString upper = column->Name().toUpper();
    const bool empty = IsEmptyValue(column->Value());
    if (upper == QLatin1String("DOCNAME")) return request_.Name;
    if (upper == QLatin1String("AUTHOR_ID") || upper == QLatin1String("TYPIST_ID"))
      return empty ? UserId() : QVariant();
    if (upper == QLatin1String("APP_ID")) return QStringLiteral("FOLDER");
    if (upper == QLatin1String("ABSTRACT")) return {};
    return empty && !sources_.empty() ? SourceValue(column->Name()) : QVariant();
  }

  void SetColumnValues() {
    LogWithDash(state_, profile_->Number() != 0
                            ? QStringLiteral("Processing columns for item #%1 in library %2")
                                  .arg(QString::number(profile_->Number()), ProfileLibrary())
                            : QStringLiteral("Processing columns for this new profile item in library ") +
                                  ProfileLibrary());
    bool announced = false;
    // NoteSlowStep reads this timer at the end of SetDefaultsAgain, so the logged time covers both
    // passes over the columns.
    start_ = StartTiming();
    const dm::DmColumnsPtr columns = profile_->Columns();
    for (int i = 1; i <= columns->Count(); ++i) {
      const dm::DmColumnPtr column = columns->Item(i);
      if (!column) continue;
      const QString name = column->Name();
      if (state_.Caches.ExcludeListCount != 0 && Excluded(name)) {
        WriteLog(state_, QStringLiteral("Excluding column ") + name);
        continue;
      }
      const QVariant candidate = Candidate(column);
      // A column is set only when the candidate is filled and the current value is empty text:
      // with a source value of 7, a column holding empty text becomes 7, while a column holding 3
      // or Null is left alone.
      if (!IsFilledValue(candidate) || !Copyable(column) || !IsEmptyValue(column->Value())) continue;
      // The heading is logged once, before the first column that is actually set.
      if (!announced) {
        LogWithDash(state_,
                    QStringLiteral("Setting Standard profile columns for folder ") + InQuotes(request_.Name));
        announced = true;
      }
      WriteLog(state_, QStringLiteral("Setting column %1 to %2").arg(name, candidate.toString()));
      column->SetValue(candidate);
      const dm::DmErrorInfo error = column->ErrorInfo();
      if (error.IsError())
        LogWithDash(state_, QStringLiteral("Error #%1 (%2) setting column %3")
                                .arg(QString::number(error.Number), error.Text, name));
      // A value the column rejects is replaced by Null rather than saved as it is.
      if (!column->IsValueValid()) column->SetNull();
    }
  }

  // The name must match exactly, case included, unlike the case-insensitive lookup in SourceValue;
  // a default whose column is absent or not copyable is skipped.
  dm::DmColumnPtr CopyableColumn(const QString& name) const {
    const dm::DmColumnsPtr columns = profile_->Columns();
    for (int i = 1; columns && i <= columns->Count(); ++i) {
      const dm::DmColumnPtr column = columns->Item(i);
      if (Copyable(column) && column->Name() == name) return column;
    }
    return nullptr;
  }

  void SetDefaultsAgain() {
    WriteLog(state_, DashLine());
    WriteLog(state_, QStringLiteral("Form for this folder is: ") + profile_->FormName());
    WriteLog(state_, QStringLiteral("Library for this folder is: ") + ProfileLibrary());
    WriteLog(state_, DashLine());
    if (!defaults_.empty()) {
      for (const auto& [name, value] : defaults_) {
        if (state_.Caches.ExcludeListCount != 0 && Excluded(name)) {
          WriteLog(state_, QStringLiteral("Excluding column ") + name);
          continue;
        }
        const dm::DmColumnPtr column = CopyableColumn(name);
        if (!column) continue;
        WriteLog(state_, QStringLiteral("Setting column %1 to default value %2").arg(name, value.toString()));
        // This overwrites whatever SetColumnValues put there, so a user default for a column beats
        // the source and standard values.
        column->SetValue(value);
        const dm::DmErrorInfo error = column->ErrorInfo();
        // Validation runs only after a set without error, on a column that asks for it; an invalid
        // value ends up Null either way.
        if (error.IsError()) {
          LogWithDash(state_, QStringLiteral("Error #%1 (%2) setting column %3")
                                  .arg(QString::number(error.Number), error.Text, name));
        } else if (column->NeedsValidation()) {
          WriteLog(state_, DashLine());
          WriteLog(state_, QStringLiteral("Validating %1 value %2").arg(name, column->ValueAsText()));
          column->Validate(0, 1);
          WriteLog(state_, DashLine());
        }
        if (!column->IsValueValid()) {
          WriteLog(state_, QStringLiteral("%1 value is invalid - making it Null").arg(name));
          column->SetNull();
          WriteLog(state_, DashLine());
        }
      }
      WriteLog(state_, DashLine());
    }
    NoteSlowStep(start_);
  }

  static QString SaveError(const dm::DmErrorInfo& error) {
    // Gives the platform's error number and text when there is one, otherwise a general message.
    return error.IsError() ? QStringLiteral("Error: #%1 - %2").arg(QString::number(error.Number), error.Text)
                           : QStringLiteral("Error: Unable to save profile object for folder");
  }

  int SaveProfile() {
    // Columns() is not checked for null here, because Run reaches this step only after
    // ProfileUsable found columns. A form without AUTHOR_ID fails before any save.
    const dm::DmColumnPtr author = profile_->Columns()->Item(QStringLiteral("AUTHOR_ID"));
    if (!author) {
      LogError(state_, 0, QStringLiteral("CreateFolder"),
               QStringLiteral("The folder form has no AUTHOR_ID column."));
      WriteLog(state_, QStringLiteral("Error: Unable to create folder ") + InQuotes(request_.Name));
      return 0;
    }
    // An empty-text author gets the user id; a Null author is saved as it is.
    if (IsEmptyValue(author->Value())) author->SetValue(UserId());
    WriteLog(state_, QStringLiteral("Saving profile object for folder %1 in library %2")
                         .arg(InQuotes(request_.Name), ProfileLibrary()));
    const bool saved = profile_->Save(static_cast<qint16>(state_.Run.SaveFlags));
    WriteLog(state_, DashLine());
    if (!saved) {
      WriteLog(state_, SaveError(profile_->ErrorInfo()));
      NoteObjectFault(state_, ProfileLibrary(), profile_->ErrorInfo());
      return 0;
    }
    const int number = profile_->Number();
    LogWithDash(state_, QStringLiteral("Profile object saved to #%1 in library %2")
                            .arg(QString::number(number), ProfileLibrary()));
    // A save that reports success but leaves number 0 is still a failure.
    if (number == 0) {
      WriteLog(state_,
               QStringLiteral("Error: Unable to save profile object for folder ") + InQuotes(request_.Name));
      return 0;
    }
    LogWithDash(state_, QStringLiteral("Document #%1 assigned to this folder in library %2")
                            .arg(QString::number(number), ProfileLibrary()));
    return number;
  }

  bool SaveFolder() {
    if (!IsSet(folder_)) {
      WriteLog(state_, QStringLiteral("Warning: The folder object is no longer set - cannot continue"));
      return false;
    }
    // Names emptied since CreateObjects are set again from the request.
    if (folder_->SecondName().isEmpty()) folder_->SetSecondName(request_.Name);
    if (folder_->Name().isEmpty()) folder_->SetName(request_.Name);
    const QString library = LibraryName(folder_->Library());
    WriteLog(state_,
             QStringLiteral("Setting folder object #%1 for folder %2 as %3 in library %4")
                 .arg(QString::number(folder_->Number()), InQuotes(folder_->SecondName()),
                      request_.Public ? QStringLiteral("Public") : QStringLiteral("Private"), library));
    folder_->SetPublic(request_.Public);
    WriteLog(state_, DashLine());
    WriteLog(state_, QStringLiteral("Saving profile object for folder %1 in library %2")
                         .arg(InQuotes(request_.Name), library));
    const bool saved = folder_->Save(static_cast<qint16>(state_.Run.SaveFlags));
    WriteLog(state_, DashLine());
    if (!saved) {
      WriteLog(state_, SaveError(folder_->ErrorInfo()));
      NoteObjectFault(state_, library, folder_->ErrorInfo());
      return false;
    }
    LogWithDash(state_, QStringLiteral("Folder object saved to #%1 in library %2")
                            .arg(QString::number(folder_->Number()), library));
    // The folder pointer is checked once more after a successful save; losing it makes the
    // creation fail, and Run then deletes the saved profile.
    if (IsSet(folder_)) return true;
    WriteLog(state_,
             QStringLiteral("Error: Folder object not set after save to library ") + request_.ParentLibrary);
    return false;
  }

  SharedState& state_;
  const NewFolderRequest& request_;
  dm::DmFolderPtr folder_;
  dm::DmProfilePtr profile_;
  ColumnValues defaults_;
  ColumnValues sources_;
  QElapsedTimer start_;
};

}  // namespace

int SaveNewFolder(SharedState& state, const NewFolderRequest& request) {
  // Each call builds with its own FolderBuilder, so no values carry over between creations.
  return FolderBuilder(state, request).Run();
}

bool RemoveFolderProfile(SharedState& state, int number, const QString& library) {
  // A library not found in the session, or a profile that does not open, gives false with no log
  // line.
  const dm::DmLibraryPtr found = FindSessionLibrary(state, library);
  dm::DmProfilePtr profile = IsSet(found) ? found->OpenProfile(number) : nullptr;
  if (!IsSet(profile)) return false;
  ShowStatus(state, QStringLiteral("Removing folder %1 (#%2) from library %3")
                        .arg(InQuotes(profile->Name()), QString::number(profile->Number()),
                             LibraryName(profile->Library())));
  const bool removed = profile->Delete(3);
  WriteLog(state, DashLine());
  if (removed) {
    WriteLog(state, QStringLiteral("Item successfully removed"));
  } else {
    const dm::DmErrorInfo error = profile->ErrorInfo();
    QString text = QStringLiteral("Error #%1").arg(error.Number);
    if (!error.Text.isEmpty()) text += QStringLiteral(" - ") + error.Text;
    text += QStringLiteral(": cannot delete profiled item  #%1").arg(number);
    // The message box appears only when DisplayErrors says so; the log line and the fault note are
    // written either way.
    if (DisplayErrors(state)) ShowMessage(state, text, BoxIcon::Exclamation);
    WriteLog(state, text);
    NoteObjectFault(state, library, error);
  }
  WriteLog(state, DashLine());
  // The opened profile is closed whether or not the delete succeeded.
  Skippable([&] { profile->Close(); });
  return removed;
}

}  // namespace amb
