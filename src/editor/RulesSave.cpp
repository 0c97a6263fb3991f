#include "editor/RulesSave.h"

#include <QHash>
#include <QMap>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/library/SessionGuard.h"
#include "common/library/SettingsTable.h"
#include "common/library/UserPropertyGrants.h"
#include "common/rules/RuleIndexes.h"
#include "common/rules/RuleLoader.h"
#include "common/rules/RulesReplacement.h"

namespace amb {

namespace {

const QString kEmailNameSection = QStringLiteral("RULE_EMAIL_NAME");
const QString kEmailLibrarySection = QStringLiteral("RULE_EMAIL_LIBRARY");
const QString kChangedElsewhere =
    QStringLiteral("another workstation saved rules or settings to it after they were loaded here");

// The rows of one library as the save leaves them.
struct LibraryRows {
  std::vector<SettingsRowValues> Rows;
  int Settings = 0;
  int Rules = 0;
  std::vector<int> RulesWritten;
};

void Progress(SharedState& state, const std::function<void(const QString&)>& status, const QString& text) {
  if (status) status(text);
  if (state.Ui) state.Ui->PumpEvents();
  WriteLog(state, text);
  WriteLog(state, EqualsLine());
}

void NotSaving(SharedState& state, SaveCounts& counts, const SaveLibraryNode& library) {
  for (const SaveRuleNode& rule : library.Rules) {
    WriteLog(state, QStringLiteral("Not saving Rule %1 to library %2").arg(rule.Name, library.Name));
    ++counts.RulesNotSaved;
  }
}

// The connected library's checks before anything is written to it; the refusal, logged or shown, or
// empty when it may be written.
QString LibraryRefusal(SharedState& state, const QString& library) {
  const auto refuse = [&state](const QString& text) {
    WriteLog(state, text);
    return text;
  };
  const QString connected = ConnectedLibraryName(state);
  if (!SameLibrary(connected, library)) {
    state.Rules.KeepLoadedRules = true;
    if (!ConnectLibrary(state, library))
      return refuse(
          QStringLiteral("Error: Unable to connect to library %1 - unable to save settings").arg(library));
    if (!state.Library.SettingsTableExists)
      return refuse(QStringLiteral("Warning: Trel_Settings table not found in iibrary %1 - unable to save "
                                   "settings for this library.")
                        .arg(ConnectedLibraryName(state)));
    if (!state.Library.QueueTableExists)
      return refuse(
          QStringLiteral("Warning: Needs_Foldering table not found in %1 - unable to save settings for "
                         "this library.")
              .arg(ConnectedLibraryName(state)));
    if (const QString refusal = FolderRightsRefusal(state); !refusal.isEmpty()) {
      const QString text = refusal + QStringLiteral(" - unable to save settings for this library.");
      ShowMessage(state, text, BoxIcon::Exclamation);
      return text;
    }
  }
  return {};
}

int FindRule(const SharedState& state, const QString& name) {
  for (int k = 1; k <= state.Rules.RuleCount && k < static_cast<int>(state.Rules.RulesArray.size()); ++k)
    if (state.Rules.RulesArray[static_cast<size_t>(k)][RuleName].toUpper() == name.toUpper()) return k;
  return 0;
}

void AppendRows(std::vector<SettingsRowValues>& to, std::vector<SettingsRowValues> rows) {
  for (SettingsRowValues& row : rows) to.push_back(std::move(row));
}

// The rows of the checked rules of `library`, after the general settings.
LibraryRows BuildRows(SharedState& state, SaveCounts& counts, const SaveLibraryNode& library,
                      const GeneralSettingsForm& general, const std::function<void(const QString&)>& status) {
  LibraryRows built;
  const QString name = ConnectedLibraryName(state);
  if (state.Rules.RuleCount >= 1 && Trim(state.Rules.RulesArray[1][RuleCriteria]).isEmpty())
    state.Rules.RulesArray[1][RuleCriteria] = QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'");
  built.Rows = GeneralSettingsRows(general, state.Rules.StoredSettings);
  built.Settings = static_cast<int>(built.Rows.size());
  for (const SaveRuleNode& node : library.Rules) {
    if (!node.Checked) {
      WriteLog(state, QStringLiteral("Not saving Rule %1 to library %2").arg(node.Name, library.Name));
      ++counts.RulesNotSaved;
      continue;
    }
    const int k = FindRule(state, node.Name);
    if (k == 0) {
      WriteLog(state, QStringLiteral("Rule %1 NOT saved into library %2").arg(node.Name, name));
      continue;
    }
    RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(k)];
    if (rule[RuleLibrary].isEmpty() || rule[RuleCriteria].isEmpty() || rule[RuleTemplate].isEmpty()) {
      LogWithDash(state, QStringLiteral("Rule %1 cannot be saved into library %2").arg(node.Name, name));
      ++counts.RulesNotSaved;
      counts.RulesLeftOut << QStringLiteral("%1 (%2)").arg(node.Name, name);
      continue;
    }
    Progress(state, status,
             QStringLiteral("Saving Rule %1 to library %2 (%3 of %4)")
                 .arg(node.Name, name, QString::number(k), QString::number(state.Rules.RuleCount)));
    AppendRows(built.Rows, RuleRows(rule, k));
    built.RulesWritten.push_back(k);
  }
  built.Rules = static_cast<int>(built.RulesWritten.size());
  return built;
}

// The e-mail rows of the rules the save writes, as the library holds them now: the editor does not
// show them, so they go with their rule, to its new name when it was renamed. Each written rule
// takes the rows of the one name it is stored under: its own, the name it had before a rename, or
// none for a rule added in the editor; a name no written rule is stored under (a removed rule's)
// takes its rows along. E-mail rows of rules the save does not write would come back as rules of
// their own on the next load, so they go. Rows of other families are not part of the save at all.
bool AddKeptRows(SharedState& state, LibraryRows& built, const QMap<QString, QString>& renamed) {
  const std::optional<std::vector<SettingsRowValues>> stored = ReadSettingsRows(state, kSystemMasterKey);
  if (!stored) return false;
  QHash<QString, QString> owner;  // the stored name, in capitals, to the name the rule is written under
  for (const int k : built.RulesWritten) {
    const QString name = WrittenRuleName(state.Rules.RulesArray[static_cast<size_t>(k)]);
    const auto from = renamed.constFind(name.toUpper());
    const QString storedName = from == renamed.constEnd() ? name.toUpper() : *from;
    if (!storedName.isEmpty()) owner.insert(storedName, name);
  }
  for (SettingsRowValues row : *stored) {
    const QString section = row[ExchangeColumn::SectionKey].value_or(QString()).toUpper();
    if (section != kEmailNameSection && section != kEmailLibrarySection) continue;
    const auto rule = owner.constFind(Trim(row[ExchangeColumn::SubKey].value_or(QString())).toUpper());
    if (rule == owner.constEnd()) continue;
    row[ExchangeColumn::SubKey] = *rule;
    built.Rows.push_back(std::move(row));
  }
  return true;
}

// The rows of `library` as they were last read or written here: the library's the rules came from,
// or another one's that `others` keeps.
std::optional<QStringList> RowsLastSeen(const SharedState& state, const QString& library,
                                        const LibraryRowLines* others) {
  const std::optional<LoadedRuleRows> loaded = RowsOfLoadedRules(state);
  if (loaded && SameLibrary(loaded->Library, library)) return loaded->Lines;
  if (!others) return std::nullopt;
  const auto seen = others->Seen.constFind(Trim(library).toUpper());
  if (seen == others->Seen.constEnd()) return std::nullopt;
  return *seen;
}

void RowsWritten(SharedState& state, const QString& library, LibraryRowLines* others, QStringList lines) {
  const std::optional<LoadedRuleRows> loaded = RowsOfLoadedRules(state);
  if (loaded && SameLibrary(loaded->Library, library)) return RulesRowsWritten(state, std::move(lines));
  if (!others) return;
  others->NotRead.remove(Trim(library).toUpper());
  others->Seen.insert(Trim(library).toUpper(), std::move(lines));
}

// A library is written only while its rule and settings rows are still those seen here: another
// workstation's save in between is not undone. A library whose rows were not seen has nothing to
// compare them with.
QString ChangedSinceLoaded(SharedState& state, const QString& library, const LibraryRowLines* others) {
  const std::optional<QStringList> seen = RowsLastSeen(state, library, others);
  if (!seen && others && others->NotRead.contains(Trim(library).toUpper()))
    return QStringLiteral(
               "its rules could not be read when the editor was opened (%1), so another "
               "workstation's changes to them cannot be told - open the editor again to save to it")
        .arg(others->NotRead.value(Trim(library).toUpper()));
  if (!seen) return {};
  const std::optional<QStringList> now = ReadRuleRowLines(state);
  if (!now)
    return QStringLiteral("its rules could not be read to see whether another workstation changed them");
  return *now == *seen ? QString() : kChangedElsewhere;
}

// What the library holds once the save's rows took the old ones' place, as the loader reads it.
QStringList WrittenRowLines(const std::vector<SettingsRowValues>& rows) {
  QStringList lines;
  for (const SettingsRowValues& row : rows)
    lines << RuleRowLine(
        row[ExchangeColumn::SectionKey].value_or(QString()), row[ExchangeColumn::SubKey].value_or(QString()),
        row[ExchangeColumn::CharVal].value_or(QString()), row[ExchangeColumn::IntVal].value_or(QString()));
  SortRuleRowLines(lines);
  return lines;
}

void SaveLibrary(SharedState& state, SaveCounts& counts, SaveLibraryNode& library,
                 const GeneralSettingsForm& general, const std::function<void(const QString&)>& status,
                 const QMap<QString, QString>& renamed, LibraryRowLines* others) {
  const QString name = ConnectedLibraryName(state);
  Progress(state, status, QStringLiteral("Saving General settings to library ") + name);
  LibraryRows built = BuildRows(state, counts, library, general, status);
  QString failure;
  // The rows of the rules being replaced: once replaced, nothing else tells which indexes were ours.
  QStringList former;
  if (!AddKeptRows(state, built, renamed)) {
    failure = QStringLiteral("its rows could not be read");
  } else {
    // The rows seen are those the library holds until the replacement: the save goes on only then.
    std::optional<QStringList> rows = RowsLastSeen(state, name, others);
    if (!rows) rows = ReadRuleRowLines(state);
    former = rows.value_or(QStringList());
    const RulesReplacement replaced =
        ReplaceLibraryRules(state, built.Rows, {}, ReplacedRows::SettingsAndRules,
                            [&] { return ChangedSinceLoaded(state, name, others); });
    if (!replaced.Ok) failure = replaced.Error;
  }
  if (failure == kChangedElsewhere) counts.ChangedElsewhere << name;
  if (!failure.isEmpty()) {
    WriteLog(state,
             QStringLiteral("Error: Unable to save rules and settings to library %1: %2 - its rules and "
                            "settings are unchanged")
                 .arg(name, failure));
    ++counts.LibrariesNotSaved;
    counts.RulesNotSaved += built.Rules;
    counts.Failures << QStringLiteral("%1: %2").arg(name, failure);
    return;
  }
  ++counts.LibrariesSaved;
  counts.Saved << name;
  // The rules are saved whatever becomes of their indexes, which the log tells.
  MatchRuleIndexes(state, former);
  RowsWritten(state, name, others, WrittenRowLines(built.Rows));
  counts.RulesSaved += built.Rules;
  counts.SettingsWritten += built.Settings;
  for (const int k : built.RulesWritten) state.Rules.RulesArray[static_cast<size_t>(k)][RuleLibrary] = name;
  ApplyGeneralSettings(state, general);
}

QString Plural(int count, const QString& one, const QString& many) {
  return FormatWhole(count) + (count == 1 ? one : many);
}

}  // namespace

SaveCounts SaveToLibraries(SharedState& state, std::vector<SaveLibraryNode>& libraries,
                           const GeneralSettingsForm& general,
                           const std::function<void(const QString&)>& status,
                           const QMap<QString, QString>& renamed, LibraryRowLines* others) {
  SaveCounts counts;
  const QString starting = ConnectedLibraryName(state);
  for (SaveLibraryNode& library : libraries) {
    if (Trim(library.Name).isEmpty() || library.Name.toUpper().contains(kDeletedRuleMarker)) continue;
    if (library.Name == starting) {
      library.Checked = true;
      for (SaveRuleNode& rule : library.Rules) rule.Checked = true;
    }
    if (!library.Checked && !SameLibrary(library.Name, starting)) {
      WriteLog(state, QStringLiteral("Not saving General Settings to library ") + library.Name);
      ++counts.LibrariesNotSaved;
      NotSaving(state, counts, library);
    } else if (const QString refusal = LibraryRefusal(state, library.Name); !refusal.isEmpty()) {
      library.Checked = false;
      ++counts.LibrariesNotSaved;
      NotSaving(state, counts, library);
    } else {
      SaveLibrary(state, counts, library, general, status, renamed, others);
    }
    WriteLog(state, DashLine());
  }
  return counts;
}

LibraryRowLines ReadOtherLibrariesRows(SharedState& state, const QStringList& libraries) {
  LibraryRowLines read;
  const QString starting = ConnectedLibraryName(state);
  const bool keepLoadedRules = state.Rules.KeepLoadedRules;
  state.Rules.KeepLoadedRules = true;
  for (const QString& library : libraries) {
    if (SameLibrary(library, starting)) continue;
    const QString key = Trim(library).toUpper();
    if (!ConnectLibrary(state, library)) {
      read.NotRead.insert(key, QStringLiteral("it could not be connected"));
    } else if (!state.Library.SettingsTableExists) {
      // No rows yet: a save finds any another workstation wrote since.
      read.Seen.insert(key, {});
    } else if (const std::optional<QStringList> lines = ReadRuleRowLines(state)) {
      read.Seen.insert(key, *lines);
    } else {
      read.NotRead.insert(key, QStringLiteral("reading its rows failed"));
    }
  }
  for (auto it = read.NotRead.constBegin(); it != read.NotRead.constEnd(); ++it)
    WriteLog(state, QStringLiteral("Warning: Unable to read the rules of library %1 (%2) - nothing will be "
                                   "saved to it until the editor is opened again")
                        .arg(it.key(), it.value()));
  if (!SameLibrary(ConnectedLibraryName(state), starting)) ConnectLibrary(state, starting);
  state.Rules.KeepLoadedRules = keepLoadedRules;
  return read;
}

QString SaveSummaryText(const SaveCounts& counts) {
  QString text =
      QStringLiteral("%1 Rule(s) and %2 Setting(s) were saved to %3")
          .arg(FormatWhole(counts.RulesSaved), FormatWhole(counts.SettingsWritten),
               Plural(counts.LibrariesSaved, QStringLiteral(" Library."), QStringLiteral(" Libraries.")));
  if (counts.LibrariesNotSaved != 0 || counts.RulesNotSaved != 0) {
    text += QStringLiteral("\r\n\r\n") +
            Plural(counts.LibrariesNotSaved, QStringLiteral(" Library"), QStringLiteral(" Libraries")) +
            QStringLiteral(" and %1 Rule(s) were NOT saved. ").arg(FormatWhole(counts.RulesNotSaved)) +
            QStringLiteral(
                "If you believe that this is incorrect, then you should immediately go to the "
                "Libraries tab and ") +
            QStringLiteral("verify that the correct items are unchecked; ") +
            QStringLiteral(
                "otherwise, if you exit the Configuration screen, you run the risk of losing those "
                "rules and settings.");
  }
  for (const QString& failure : counts.Failures)
    text += QStringLiteral("\r\n\r\nError: nothing was saved to library ") + failure;
  if (!counts.RulesLeftOut.isEmpty())
    text += QStringLiteral("\r\n\r\nRules without a name, parameters or template were left out: ") +
            counts.RulesLeftOut.join(QStringLiteral(", "));
  return text;
}

bool ReportOverLongRules(SharedState& state) {
  bool found = false;
  for (int k = 1; k <= state.Rules.RuleCount && k < static_cast<int>(state.Rules.RulesArray.size()); ++k) {
    const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(k)];
    if (rule[RuleName].toUpper().contains(kDeletedRuleMarker)) continue;
    const QStringList lines = OverLongTexts(rule, ColumnUnitsOf(state));
    if (lines.isEmpty()) continue;
    found = true;
    WriteLog(state, DashLine());
    WriteLog(state, QStringLiteral("Length Exceeds 1024 for Rule ") + rule[RuleName]);
    for (const QString& line : lines) WriteLog(state, line);
  }
  return found;
}

namespace {

// What the save changes on the screen while it runs, to be put back after it.
struct ScreenBeforeSave {
  QString Starting;
  bool KeepLoadedRules = false;
  int Verbose = 0;
  QString StatusText;
};

void WarnWithoutMailComponent(SharedState& state, const GeneralSettingsForm& general) {
  if (!general.EmailServer.isEmpty() && !state.Program.MailAvailable)
    ShowMessage(
        state,
        QStringLiteral("Warning: The necessary email component TrelMail.dll is not installed on this "
                       "computer - notification emails cannot be sent until this component is installed."),
        BoxIcon::Exclamation);
}

// Logs verbosely and shows the busy pointer while the save runs.
ScreenBeforeSave BeginSave(SharedState& state, const SaveSteps& steps) {
  ScreenBeforeSave before{ConnectedLibraryName(state), state.Rules.KeepLoadedRules,
                          state.Ui ? state.Ui->CheckValue(QStringLiteral("CheckLogMethod")) : 0,
                          steps.StatusText ? steps.StatusText() : QString()};
  if (state.Ui) {
    state.Ui->SetCheckValue(QStringLiteral("CheckLogMethod"), 1);
    state.Ui->SetBusyPointer(true);
    state.Ui->PumpEvents();
  }
  return before;
}

// Connects the library the save started in again and puts the screen back as it was.
void EndSave(SharedState& state, const SaveSteps& steps, const ScreenBeforeSave& before) {
  WriteLog(state, DashLine());
  ConnectLibrary(state, before.Starting);
  state.Rules.KeepLoadedRules = before.KeepLoadedRules;
  if (state.Ui) {
    state.Ui->SetCheckValue(QStringLiteral("CheckLogMethod"), before.Verbose);
    state.Ui->SetBusyPointer(false);
  }
  if (steps.Status) steps.Status(before.StatusText);
}

void SayRulesTooLong(SharedState& state) {
  ShowMessage(
      state,
      QStringLiteral("Warning: The length of one or more rule parameters, template or security settings "
                     "exceeds the 1024 character maximum allowed by SQL passthru. Please check the log "
                     "for the specific entries causing this problem. Nothing has been saved: shorten "
                     "these entries and save again.Note: You can press F2 from the Configuration form "
                     "to view the log file."),
      BoxIcon::Exclamation);
}

// Whether the user goes on with the save, when the steps ask first.
bool ConfirmSave(SharedState& state, const SaveSteps& steps, const QString& starting) {
  if (!steps.AskFirst ||
      ShowMessage(
          state,
          QStringLiteral("You are about to save your rules and settings to the selected libraries. Note: If "
                         "a library is deselected (with the exception of the %1 library), then none of the "
                         "settings or listed rules will be saved - no changes will be made to that library. "
                         "However, if the library is selected, then any unchecked rules will be removed.")
                  .arg(starting) +
              QStringLiteral("\r\n\r\nPress 'Yes' to continue, or press 'No' if you want to stop and review "
                             "your selections."),
          BoxIcon::Exclamation, BoxButtons::YesNo) == BoxAnswer::Yes)
    return true;
  ShowMessage(
      state,
      QStringLiteral("Please review all of the selected libraries and rules, and press the 'Save' button "
                     "when you are ready to continue saving your selections."),
      BoxIcon::Information);
  return false;
}

// Offers to load the rules of the library in hand again when another workstation saved to it meanwhile.
void OfferReload(SharedState& state, const SaveSteps& steps, const SaveCounts& counts,
                 const QString& starting) {
  if (counts.ChangedElsewhere.contains(starting, Qt::CaseInsensitive) && steps.Reload &&
      ShowMessage(state,
                  QStringLiteral("Another workstation saved rules or settings to library %1 after they were "
                                 "loaded here, so nothing was saved to it. Do you want to load its rules and "
                                 "settings as they are now? The changes made here will be lost.")
                      .arg(starting),
                  BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes)
    steps.Reload();
}

}  // namespace

namespace {

void SaveWithSteps(SharedState& state, RuleEditorState& editor, const SaveSteps& steps) {
  if (LibraryObjectMissing(state)) return;
  const GeneralSettingsForm general = steps.GeneralSettings();
  WarnWithoutMailComponent(state, general);
  const ScreenBeforeSave before = BeginSave(state, steps);
  const QString& starting = before.Starting;
  std::vector<SaveLibraryNode> libraries = steps.PrepareLibraries();
  if (ReportOverLongRules(state)) {
    SayRulesTooLong(state);
    EndSave(state, steps, before);
    return;
  }
  editor.RulesSaved = true;
  if (!ConfirmSave(state, steps, starting)) {
    EndSave(state, steps, before);
    return;
  }
  const SaveCounts counts =
      SaveToLibraries(state, libraries, general, steps.Status, editor.RenamedFrom, &editor.OtherLibraryRows);
  if (steps.ShowMarks) steps.ShowMarks(libraries);
  if (steps.RebuildMainTree) steps.RebuildMainTree();
  // The rules in memory are now stored under their names.
  if (counts.Saved.contains(starting, Qt::CaseInsensitive)) editor.RenamedFrom.clear();
  const QString summary = SaveSummaryText(counts);
  WriteLog(state, summary);
  ShowMessage(state, summary, counts.Failures.isEmpty() ? BoxIcon::Information : BoxIcon::Exclamation);
  EndSave(state, steps, before);
  OfferReload(state, steps, counts, starting);
}

}  // namespace

void SaveRulesAndSettings(SharedState& state, RuleEditorState& editor, const SaveSteps& steps) {
  RunAsCommand(state, QStringLiteral("The save of the rules"), [&] { SaveWithSteps(state, editor, steps); });
}

}  // namespace amb
