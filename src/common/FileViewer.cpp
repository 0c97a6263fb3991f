#include "common/FileViewer.h"

#include <QFile>
#include <QFileInfo>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"
#include "platform/host/DesktopViewers.h"

namespace amb {

namespace {

const QString kStatusLabel = QStringLiteral("LabelStatus");

bool IsFile(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isFile();
}

// A web page is known by the last four characters of its path, so ".html" is not one.
bool IsWebPage(const QString& path) {
  return path.right(4).toUpper() == QLatin1String(".HTM");
}

QString StatusCaption(const SharedState& state) {
  return state.Ui ? state.Ui->Text(kStatusLabel) : QString();
}

void SetStatusCaption(SharedState& state, const QString& caption) {
  if (state.Ui) state.Ui->SetText(kStatusLabel, caption);
}

// The viewer's word to the user. The viewing commands stay open during a run, whose event pumping
// their click came from: a box that waited there would hold the run until it is closed.
void Tell(SharedState& state, const QString& text, BoxIcon icon) {
  if (state.Run.RunInProgress || state.Run.RunFlag) {
    NotifyMessage(state, text, icon);
  } else {
    ShowMessage(state, text, icon);
  }
}

void ShowInBrowser(SharedState& state, const QString& path) {
  const QString browser = state.Viewers ? state.Viewers->Browser() : QString();
  if (browser.isEmpty()) {
    Tell(state, QStringLiteral("Unable to locate your Internet Explorer program"), BoxIcon::Exclamation);
    return;
  }
  SetStatusCaption(state, QStringLiteral("Viewing File ") + path + QStringLiteral(" using ") + browser);
  state.Viewers->Show(browser, path);  // a viewer that does not start is passed over
}

void ShowInTextViewer(SharedState& state, const QString& path) {
  SetStatusCaption(state, QStringLiteral("Viewing File ") + path + QStringLiteral(" using Notepad"));
  if (state.Viewers) state.Viewers->Show(state.Viewers->TextViewer(), path);
}

// The word for a file that cannot be shown or purged: nothing at the path is "not found"; anything
// else but a regular file (a named pipe a viewer would wait on for good, a device, a folder, a link
// that leads nowhere) or a file this user may not read is said with its reason and what to do.
QString WhyNot(const QString& path, const FileRefusal& refusal, const QString& action) {
  if (refusal.missing) return path + QStringLiteral(" not found");
  return QStringLiteral("%1 cannot be %2 - %3").arg(path, action, refusal.Said());
}

void ReportNotRemoved(SharedState& state, const QString& path) {
  ShowMessage(state, QStringLiteral("File ") + path + QStringLiteral(" has NOT been removed."),
              BoxIcon::Exclamation);
}

}  // namespace

void ViewFile(SharedState& state, const QString& path) {
  if (!IsFile(path)) return;
  if (state.Ui) state.Ui->SetBusyPointer(true);
  const QString caption = StatusCaption(state);
  MonitorHeartbeat(state);
  if (IsWebPage(path)) {
    ShowInBrowser(state, path);
  } else {
    ShowInTextViewer(state, path);
  }
  WriteLog(state, DashLine());
  if (state.Ui) state.Ui->SetBusyPointer(false);
  SetStatusCaption(state, caption);
}

void ViewTodaysLog(SharedState& state) {
  if (state.Program.CurrentLogFile.isEmpty() && !state.Program.LogFilePath.isEmpty())
    state.Program.CurrentLogFile = LogFileName(state.Program.LogFilePath, state.Now().date());
  if (state.Program.CurrentLogFile.isEmpty()) {
    Tell(state, QStringLiteral("Log file not defined"), BoxIcon::Information);
    return;
  }
  // Opened without waiting and closed again: the viewer is handed only a file it can read to its end.
  FileRefusal refusal;
  if (!OpenToRead(state.Program.CurrentLogFile, &refusal).IsOpen()) {
    Tell(state, WhyNot(state.Program.CurrentLogFile, refusal, QStringLiteral("shown")),
         refusal.missing ? BoxIcon::Information : BoxIcon::Exclamation);
    return;
  }
  ViewFile(state, state.Program.CurrentLogFile);
}

void PurgeFile(SharedState& state, const QString& path) {
  if (path.isEmpty()) {
    ShowMessage(state, QStringLiteral("File not specified"), BoxIcon::Information);
    return;
  }
  FileRefusal refusal = LookAtFile(path);
  // Another user's file in a shared folder is not this user's to take away: said before the question.
  if (refusal.IsEmpty()) refusal = LookAtStrangers(path, FileUse::Remove);
  if (!refusal.IsEmpty()) {
    ShowMessage(state, WhyNot(path, refusal, QStringLiteral("purged")),
                refusal.missing ? BoxIcon::Information : BoxIcon::Exclamation);
    return;
  }
  const BoxAnswer answer =
      ShowMessage(state, QStringLiteral("Are you sure you want to purge the file ") + path + u'?',
                  BoxIcon::Question, BoxButtons::YesNo);
  if (answer == BoxAnswer::Yes) {
    if (FileRefusal removal; !RemoveFile(path, &removal)) {
      LogError(state, QFileDevice::RemoveError, QStringLiteral("PurgeFile"), removal.Said());
      WriteLog(state, DashLine());
      // The user asked for the deletion, so a refusal must not pass for success.
      ReportNotRemoved(state, path);
      return;
    }
    if (QFileInfo::exists(path)) ReportNotRemoved(state, path);
  }
  WriteLog(state, DashLine());
}

}  // namespace amb
