#pragma once
// Every window of the program and of the simulated platform, made over one session in the order a
// user's start brings them up, for the checks that look at each of them alike.
#include <QString>

#include "admin/windows/AdminControls.h"
#include "admin/windows/AmbrellisProxy.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "admin/windows/AmbrellisSummary.h"
#include "admin/windows/DMRuleDisplay.h"
#include "admin/windows/TrelOptions.h"
#include "common/library/LibraryConnection.h"
#include "editor/EditorOwner.h"
#include "editor/window/AmbrellisColumns.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/FormHelpText.h"
#include "mainwindow/DMMain.h"
#include "pickers/windows/TrelDBReport.h"
#include "pickers/windows/TrelLookup.h"
#include "platform/dmsim/windows/DocumentPickerWindow.h"
#include "platform/dmsim/windows/LibraryChooserWindow.h"
#include "platform/dmsim/windows/ProfileWindow.h"

namespace amb::test {

class QuietOwner : public EditorOwner {
 public:
  void ShowMainWindow() override {}
  void RebuildMainLibraryTree() override {}
};

// The rules editor and the windows beside it open on `library`, connected first (Connected says
// whether it was); the platform's profile window shows the document `document`.
struct EveryWindow {
  EveryWindow(SharedState& state, dmsim::SimSession& session, const QString& library, const QString& other,
              int document)
      : main(state),
        lookup(state, request),
        report(state, options),
        proxy(state, WindowLookupPicker(state, nullptr)),
        subscription(state, WindowLookupPicker(state, nullptr)),
        properties(state),
        summary(state),
        rules(state),
        Connected(ConnectLibrary(state, library)),
        editor(state, owner, nullptr),
        help(state),
        columns(state, editor),
        chooser({library, other}, library, nullptr),
        picker(session, QStringLiteral("Select documents"), nullptr),
        profile(session, library, document, nullptr) {
    editor.Form_Load();
  }

  LookupRequest request;
  ReportOptions options;
  QuietOwner owner;
  DMMain main;
  TrelLookup lookup;
  TrelDBReport report;
  AmbrellisProxy proxy;
  AmbrellisSubscription subscription;
  TrelOptions properties;
  AmbrellisSummary summary;
  DMRuleDisplay rules;
  const bool Connected;
  AmbrellisConfiguration editor;
  FormHelpText help;
  AmbrellisColumns columns;
  dmsim::LibraryChooserWindow chooser;
  dmsim::DocumentPickerWindow picker;
  dmsim::ProfileWindow profile;
};

}  // namespace amb::test
