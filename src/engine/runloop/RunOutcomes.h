#pragma once
// What became of each item a run worked, by library: the last attempt of an item is what the run
// reports at its end, so a document met with an error in one pass and filed in a later one is filed.
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

#include "common/library/QueueItem.h"

namespace amb {

enum class ItemEnd {
  Filed,     // finished: its row went
  InError,   // the attempt met an error; the row waits for a retry or was given up
  NotFiled,  // set back to wait without an error (a folder held elsewhere, a profile not ready)
};

class RunOutcomes {
 public:
  void Clear();
  // The end of one attempt at `item` in `library`, with the statements that failed during it.
  void Note(const QString& library, const QueueItem& item, ItemEnd end, int failedStatements);
  // An item this run no longer holds (gone from the queue, or another station's now): not its to report.
  void Forget(const QString& library, const QueueItem& item);

  // What the last attempts left undone, a text per library ("library MAIN: 2 document(s) in error,
  // 1 document(s) not filed"), then the statements that failed in them or outside any item, of the
  // `failedSinceStart` the run counted.
  QStringList Undone(int failedSinceStart) const;
  // The items that an attempt could not file (in error or set back) and a later one filed.
  int FiledAtLast() const;

 private:
  struct Worked {
    ItemEnd End = ItemEnd::Filed;
    int FailedStatements = 0;  // in its last attempt
    bool SetBack = false;      // an attempt did not file it
  };
  using Key = std::pair<int, int>;  // kind, SID
  // By library in upper case, as the run names it.
  std::map<QString, std::map<Key, Worked>> worked_;
  std::map<QString, QString> names_;
  // Failed in all attempts, the items forgotten included.
  int failedInAttempts_ = 0;
};

}  // namespace amb
