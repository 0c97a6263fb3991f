#pragma once
// What the run hands each queue row to: the document pipeline and the folder-item handler. They are
// built apart from the run; the program passes its implementations, tests pass doubles.
//
// What the run relies on besides the results (all in SharedState):
// - the pipeline sets CurrentDocStatus to the document's profile status (0 when the profile is
//   missing), adds 1 to ErrorsCount and LibraryErrorsCount per error and its filing and folder times
//   to FilingSeconds and FolderSeconds, writes one row per document to the results list (emptying it
//   first when it holds more than 100 rows), the counters LabelRead, LabelNF, LabelErrors,
//   LabelAddedDocs, LabelRuleNameText and the progress bar, tests CancelFlag between its stages, may
//   connect other libraries and change their search-library flags (the run puts them back), and
//   disposes of the rows it claimed for a retroactive rule through PostToQueue;
// - filing adds 1 to AddedDocsCount / LibraryAddedDocsCount per item filed and to AddedFoldersCount /
//   LibraryAddedFoldersCount per folder created, sets FilingDeferred when it refuses to file a
//   document whose profile status is not 0, leaves ExcludeList's columns out of a new folder's
//   profile and passes SaveFlags to the platform's save calls.
#include <QString>
#include <QVariant>

namespace amb {

struct SharedState;

class RunLoopServices {
 public:
  virtual ~RunLoopServices() = default;

  // Files one queued document. True when nothing is left to do for it: worked without a new error,
  // or skipped for good (profile gone, excluded, deleted storage, or a profile status other than 0,
  // which the run then treats as a failure through CurrentDocStatus).
  virtual bool ProcessDocument(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                               const QVariant& Folder_Library) = 0;

  // Handles one queued folder-item row; true when the row is finished.
  virtual bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) = 0;

  // Takes a filed document out of the system's other folders; true when the move is done, false
  // when Parent or Docnumber is 0.
  virtual bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                       const QString& Document_Library, int RuleNumber) = 0;
};

}  // namespace amb
