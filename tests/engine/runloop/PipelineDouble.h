#pragma once
// Stands in for the document pipeline and the folder-item handler: records every row handed over,
// answers from a script, and has the effects the run relies on (status, counters, results list,
// filing time, search-library flags of every library changed).
#include <QDateTime>
#include <functional>
#include <map>

#include "common/SharedState.h"
#include "common/UiPort.h"
#include "engine/runloop/RunLoopServices.h"
#include "platform/dm/DmSession.h"

namespace amb::test {

struct HandOver {
  QString What;  // "document", "folder item" or "move"
  int Number = 0;
  QString Library;
  QString Extra;  // the move's parent and libraries; the document's folder library as text
  bool operator==(const HandOver&) const = default;
};

// What the double does with one item.
struct Outcome {
  bool Result = true;
  int DocStatus = 0;
  bool Deferred = false;
  int Errors = 0;
  int FiledItems = 1;
  int CreatedFolders = 0;
  double FilingSeconds = 0.5;
};

class PipelineDouble : public RunLoopServices {
 public:
  bool ProcessDocument(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                       const QVariant& Folder_Library) override {
    calls.push_back({QStringLiteral("document"), Docnumber, Document_Library,
                     QStringLiteral("%1|%2").arg(QString::number(Parent), Folder_Library.isValid()
                                                                              ? QStringLiteral("set")
                                                                              : QStringLiteral("empty"))});
    return Work(state, Docnumber, documents);
  }
  bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) override {
    calls.push_back({QStringLiteral("folder item"), SID, SID_Library, {}});
    return Work(state, SID, folderItems);
  }
  bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
               const QString& Document_Library, int RuleNumber) override {
    calls.push_back({QStringLiteral("move"), Docnumber, Document_Library,
                     QStringLiteral("%1|%2|%3")
                         .arg(QString::number(Parent), Folder_Library, QString::number(RuleNumber))});
    return Work(state, Docnumber, documents);
  }

  std::map<int, Outcome> documents;    // by document number; absent: the default outcome
  std::map<int, Outcome> folderItems;  // by folder item id
  Outcome defaults;
  std::vector<HandOver> calls;
  // Search-library flags of every library as each item found them (1 = on), before changing them.
  std::vector<std::vector<bool>> flagsSeen;
  // Runs inside every hand-over, after the effects (a user pressing Exit, a clock moving on).
  std::function<void(SharedState&, int number)> during;
  // Moves the shared clock on by this much per item.
  int secondsPerItem = 0;

 private:
  bool Work(SharedState& state, int number, const std::map<int, Outcome>& script) {
    const auto it = script.find(number);
    const Outcome outcome = it == script.end() ? defaults : it->second;
    state.Run.CurrentDocStatus = outcome.DocStatus;
    state.Run.FilingDeferred = outcome.Deferred;
    state.Run.ErrorsCount += outcome.Errors;
    state.Run.LibraryErrorsCount += outcome.Errors;
    state.Run.AddedDocsCount += outcome.FiledItems;
    state.Run.LibraryAddedDocsCount += outcome.FiledItems;
    state.Run.AddedFoldersCount += outcome.CreatedFolders;
    state.Run.LibraryAddedFoldersCount += outcome.CreatedFolders;
    state.Run.FilingSeconds += outcome.FilingSeconds;
    if (state.Ui) {
      if (state.Ui->ResultRowCount() > 100) state.Ui->ClearResults();
      state.Ui->AddResultRow({QString::number(number), QStringLiteral("now"),
                              outcome.Result ? QStringLiteral("Finished") : QStringLiteral("Error")});
    }
    // The pipeline switches libraries' search flags as it works; the run must put them back.
    std::vector<bool> seen;
    for (int i = 1; state.Session.LibsObject && i <= state.Session.LibsObject->Count(); ++i) {
      const auto library = state.Session.LibsObject->Item(i);
      seen.push_back(library->IsSearchLibrary());
      library->SetIsSearchLibrary(!library->IsSearchLibrary());
    }
    flagsSeen.push_back(seen);
    if (secondsPerItem && clock) *clock = clock->addSecs(secondsPerItem);
    if (during) during(state, number);
    return outcome.Result;
  }

 public:
  QDateTime* clock = nullptr;  // the tests' clock, when secondsPerItem moves it
};

}  // namespace amb::test
