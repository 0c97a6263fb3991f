#include "common/rules/RulesExchangeFile.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <optional>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/rules/RuleIndexes.h"
#include "common/rules/RuleLoader.h"
#include "common/rules/RulesExchangeContent.h"
#include "common/rules/RulesExchangeCsv.h"
#include "common/rules/RulesReplacement.h"
#include "platform/host/Environment.h"

namespace amb {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kExportFileKey = QStringLiteral("ExportFile");
const QString kExportFailed = QStringLiteral("Error: Unable to complete the export to file function");
// What the file dialog's cancel raises.
constexpr int kCancelErrorNumber = 32755;

enum class Direction { Export, Import };

QString CommandName(Direction direction) {
  return direction == Direction::Export ? QStringLiteral("MNAmbrellisExportToFile_Click")
                                        : QStringLiteral("MNAmbrellisImportFromFile_Click");
}

void SetStatusLabel(SharedState& state, const QString& text) {
  if (!state.Ui) return;
  state.Ui->SetStatusText(text);
  state.Ui->PumpEvents();
}

// Marks the import as long work while it writes, so that closing the window waits for it and Exit
// asks it to stop; when it ends, the program is idle again and Exit, which the request disabled, works.
class LongWork {
 public:
  explicit LongWork(SharedState& state) : state_(state), owned_(!state.Run.RunFlag) {
    if (!owned_) return;
    state_.Run.RunFlag = true;
    ClearCancelFlag(state_);
  }
  ~LongWork() {
    if (!owned_) return;
    state_.Run.RunFlag = false;
    ClearCancelFlag(state_);
    if (state_.Ui) state_.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
  }
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

 private:
  SharedState& state_;
  bool owned_;
};

// What the opening steps keep for the closing ones.
struct CommandFrame {
  bool Opened = false;  // past the first step: the closing steps are due
  QString RememberedLibrary;
  QString RememberedCaption;
  QString Library;  // the library chosen for the command
  QString File;
};

void CloseCommand(SharedState& state, const CommandFrame& frame) {
  WriteLog(state, DashLine());
  ConnectLibrary(state, frame.RememberedLibrary);
  if (!state.Ui) return;
  state.Ui->SetStatusText(frame.RememberedCaption);
  state.Ui->SetBusyPointer(false);
}

void ShowBusy(SharedState& state) {
  if (state.Ui) state.Ui->SetBusyPointer(true);
}

// The error path: the error block; the export also says so in a box.
void ReportFailure(SharedState& state, Direction direction, int64_t number, const QString& description) {
  LogError(state, number, CommandName(direction), description);
  if (direction == Direction::Import) return;
  WriteLog(state, kExportFailed);
  ShowMessage(state, kExportFailed, BoxIcon::Exclamation);
}

// The file the user picks, stored for the next command; nothing when the dialog was cancelled.
std::optional<QString> ChooseFile(SharedState& state, Direction direction) {
  if (state.Environment) state.Program.TempFolder = host::TemporaryFolder(*state.Environment);
  if (state.Program.TempFolder.isEmpty()) state.Program.TempFolder = state.Program.ProgramFolder;
  FileDialogRequest request;
  const QString offered = state.Program.TempFolder + u'/' + kExchangeFileName;
  request.initialPath =
      state.Settings ? state.Settings->GetSetting(kProductName, kGeneral, kExportFileKey, offered) : offered;
  request.filter = QStringLiteral("CSV files (*.csv)");
  std::optional<QString> chosen;
  if (!state.Dialog) return std::nullopt;
  if (direction == Direction::Export) {
    request.title = QStringLiteral("Select an export file into which rules will be saved:");
    chosen = state.Dialog->SaveFile(request);
    if (chosen && !chosen->isEmpty() && QFileInfo(*chosen).suffix().isEmpty())
      *chosen += QStringLiteral(".csv");
  } else {
    request.title = QStringLiteral("Select an export file from which to import rules:");
    chosen = state.Dialog->OpenFile(request);
  }
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  if (state.Settings) state.Settings->SaveSetting(kProductName, kGeneral, kExportFileKey, *chosen);
  return chosen;
}

// The opening steps: the library, then the file. False when the command ends here; the closing
// steps are then due once `frame.Opened` is set.
bool OpenCommand(SharedState& state, Direction direction, CommandFrame& frame) {
  if (LibraryObjectMissing(state)) return false;
  frame.Opened = true;
  frame.RememberedLibrary = state.Session.LibraryObject->Name();
  frame.RememberedCaption = state.Ui ? state.Ui->StatusText() : QString();
  SetStatusLabel(state, QStringLiteral("Select library"));
  if (!SelectLibrary(state) || !state.Session.LibraryObject) return false;
  frame.Library = state.Session.LibraryObject->Name();
  SetStatusLabel(state, direction == Direction::Export ? QStringLiteral("Specify output file")
                                                       : QStringLiteral("Specify input file"));
  const std::optional<QString> file = ChooseFile(state, direction);
  if (!file) {
    ReportFailure(state, direction, kCancelErrorNumber, QStringLiteral("Cancel was selected."));
    return false;
  }
  frame.File = *file;
  return true;
}

// --- Export ---------------------------------------------------------------------------------------

bool WriteWhole(const QString& path, const QString& text, QString* error) {
  QString step;
  if (WriteWholeFile(path, EncodeExchangeText(text), error, &step)) return true;
  if (!step.isEmpty()) *error += QStringLiteral(" - ") + step;
  return false;
}

void ExportRules(SharedState& state, const CommandFrame& frame) {
  if (QFileInfo::exists(frame.File) &&
      ShowMessage(state,
                  QStringLiteral("Are you sure you wish to overwrite the contents of %1?").arg(frame.File),
                  BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
    return;
  ShowBusy(state);
  SetStatusLabel(state, QStringLiteral("Writing to ") + frame.File);
  const std::optional<std::vector<SettingsRowValues>> rows =
      ReadSettingsRows(state, QStringLiteral("AMBRELLIS"));
  QString error;
  if (!rows) {
    error = QStringLiteral("The rules of library %1 could not be read").arg(frame.Library);
  } else if (rows->empty()) {
    // No file rather than an old one that looks like this library's export.
    ShowMessage(state, QStringLiteral("Error: Ambrellis Settings not exported to ") + frame.File,
                BoxIcon::Information);
    return;
  } else if (WriteWhole(frame.File, ExchangeFileText(*rows), &error)) {
    ShowMessage(state,
                QStringLiteral("%1 Ambrellis Settings exported to %2")
                    .arg(FormatWhole(static_cast<double>(rows->size())), frame.File),
                BoxIcon::Information);
    return;
  }
  ReportFailure(state, Direction::Export, 0, error);
}

// --- Import ---------------------------------------------------------------------------------------

// A plain box: no icon, no window title.
void ShowPlain(SharedState& state, const QString& text) {
  if (!state.Dialog) return;
  MessageBoxRequest request;
  request.text = text;
  state.Dialog->MessageBox(request);
}

void Refuse(SharedState& state, const QString& text) {
  WriteLog(state, text);
  ShowMessage(state, text, BoxIcon::Exclamation);
}

std::optional<ExchangeContent> ReadFile(SharedState& state, const CommandFrame& frame) {
  QByteArray text;
  ExchangeContent content;
  if (FileRefusal refusal; !ReadWholeFile(frame.File, &text, &refusal))
    content.Error = QStringLiteral("it cannot be read (%1)").arg(refusal.Said());
  else
    content = ReadExchangeContent(DecodeExchangeText(text), ColumnUnitsOf(state));
  if (content.Ok()) return content;
  Refuse(state, QStringLiteral("Error: %1 cannot be imported - %2. Nothing was changed in library %3.")
                    .arg(frame.File, content.Error, frame.Library));
  return std::nullopt;
}

// The library's rules and settings in memory again, and the connect's copies of six of them.
void ReloadRules(SharedState& state, const QString& library) {
  SetStatusLabel(state, QStringLiteral("Reading rules for library ") + library);
  if (const int row = CacheRowNamed(state, library, Qt::CaseInsensitive))
    state.Library.LibraryCacheIndex = row;
  RetrieveRules(state);
  if (LibraryCacheEntry* entry = CurrentCacheEntry(state)) MirrorRuleSettings(state, *entry);
}

void ImportRules(SharedState& state, const CommandFrame& frame) {
  // What is there and no file to read (a named pipe, a folder) is refused with its reason below.
  if (!QFileInfo::exists(frame.File) && !QFileInfo(frame.File).isSymLink()) {
    ShowPlain(state, frame.File + QStringLiteral(" not found - cannot continue"));
    return;
  }
  ShowBusy(state);
  SetStatusLabel(state, QStringLiteral("Reading ") + frame.File);
  const std::optional<ExchangeContent> content = ReadFile(state, frame);
  if (!content) return;

  int lines = content->Lines;
  int inserted = 0;
  if (lines > 0) {
    const BoxAnswer answer = ShowMessage(
        state,
        QStringLiteral("Are you sure you wish to replace your existing rules with the rules in %1?")
            .arg(frame.File),
        BoxIcon::Question, BoxButtons::YesNo);
    if (answer != BoxAnswer::Yes) {
      lines = 1;  // the reading stopped after the first line
    } else {
      const LongWork work(state);
      // The rows of the rules being replaced: once replaced, nothing else tells which indexes were ours.
      const QStringList former = ReadRuleRowLines(state).value_or(QStringList());
      const RulesReplacement outcome = ReplaceLibraryRules(state, content->Rows, [&](int row) {
        SetStatusLabel(state, QStringLiteral("Reading %1 line %2").arg(frame.File, FormatWhole(row + 1)));
      });
      if (!outcome.Ok) {
        Refuse(state, QStringLiteral("Error: The rules in %1 could not be imported into library %2 - %3. "
                                     "The library's rules were left as they were.")
                          .arg(frame.File, frame.Library, outcome.Error));
        return;
      }
      inserted = outcome.Inserted;
      // The rules are imported whatever becomes of their indexes, which the log tells.
      MatchRuleIndexes(state, former);
    }
  }
  ReloadRules(state, frame.Library);
  const QString summary = QStringLiteral("%1 Ambrellis Settings imported from %2 lines in %3")
                              .arg(FormatWhole(inserted), FormatWhole(lines), frame.File);
  SetStatusLabel(state, summary);
  ShowMessage(state, summary, BoxIcon::Information);
}

// Runs one command between its opening and closing steps; a failure ends it on the error path.
void RunCommand(SharedState& state, Direction direction) {
  CommandFrame frame;
  try {
    if (OpenCommand(state, direction, frame)) {
      if (direction == Direction::Export)
        ExportRules(state, frame);
      else
        ImportRules(state, frame);
    }
  } catch (const std::exception& e) {
    ReportFailure(state, direction, 0, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ReportFailure(state, direction, 0, QString());
  }
  if (frame.Opened) CloseCommand(state, frame);
}

}  // namespace

void MNAmbrellisExportToFile_Click(SharedState& state) {
  RunCommand(state, Direction::Export);
}

void MNAmbrellisImportFromFile_Click(SharedState& state) {
  RunCommand(state, Direction::Import);
}

}  // namespace amb
