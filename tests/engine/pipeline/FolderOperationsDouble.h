/*
 * Answers the pipeline's folder calls from in-memory maps and flags that a test sets. It appends
 * one line to calls for each check, create, file and move, so a test can read which operations
 * ran, in what order and with which names. CreateFolder writes into folders under Key(parent,
 * name), and CheckForFolder reads the same key, so a folder created earlier in a test is found by
 * a later check under the same parent. AddFolderItem reads statusOf and writes CurrentDocStatus,
 * FilingDeferred and AddedDocsCount of the run in the shared state.
 */
#pragma once
// Folder operations as a recording stand-in: folders are known by parent and name, new ones are
// numbered from 700, and each call is written down as a short line.
#include <QMap>
#include <QStringList>
#include <functional>

#include "common/SharedState.h"
#include "engine/pipeline/FolderOperations.h"

namespace amb::test {

class FolderOperationsDouble : public FolderOperations {
 public:
  int CheckForFolder(SharedState&, const QString& Folder_Name, const QString& ParseCharacters,
                     int Parent_Folder, int, const QString& Item_Library, const QString&) override {
    calls << QStringLiteral("check %1 under %2 parse '%3' in %4")
                 .arg(Folder_Name, QString::number(Parent_Folder), ParseCharacters, Item_Library);
    // With lookupFails set, every check answers -1 before the map is read, whatever folders exist.
    if (lookupFails) return -1;
    // A name never created under this parent gives 0. The key holds the parent, so one name under
    // two parents is two folders: Key(900, "A") is "900/A".
    return folders.value(Key(Parent_Folder, Folder_Name), 0);
  }
  int CreateFolder(SharedState&, const QString& Folder_Name, int Parent, const QString&, int, const QString&,
                   const QVariant&, const QVariant&, const QString&,
                   const QString& Rule_Folder_Library) override {
    calls << QStringLiteral("create %1 under %2 in %3")
                 .arg(Folder_Name, QString::number(Parent), Rule_Folder_Library);
    // The call is still recorded, but nothing is stored and nextFolder does not move, so the next
    // successful create gets the number this one would have had.
    if (createFails) return 0;
    // Post-increment: the first folder gets 700 and the next 701. A repeated create of the same
    // parent and name overwrites the entry with the newer number.
    const int number = nextFolder++;
    folders[Key(Parent, Folder_Name)] = number;
    return number;
  }
  // Decides in order: a P document with a nonzero status is deferred; otherwise one in
  // failingItems fails before being added, one in failingAfterAdd fails after being added, and any
  // other is filed.
  bool AddFolderItem(SharedState& state, int Docnumber, int Parent, const QString& DocType, int,
                     const QString&, const QString&) override {
    calls << QStringLiteral("file %1 %2 into %3")
                 .arg(DocType, QString::number(Docnumber), QString::number(Parent));
    // Set on every call, for any type, so a document missing from statusOf resets the status to 0.
    state.Run.CurrentDocStatus = statusOf.value(Docnumber, 0);
    // Returning here skips onFiled and the count, so a deferred document is neither counted nor
    // reported.
    if (state.Run.CurrentDocStatus != 0 && DocType == QLatin1String("P")) {
      state.Run.FilingDeferred = true;
      return false;
    }
    const bool added = !failingItems.contains(Docnumber);
    // filed needs added, so a document listed in both lists behaves as one in failingItems alone.
    const bool filed = added && !failingAfterAdd.contains(Docnumber);
    // A document in failingAfterAdd is not counted, although onFiled still runs for it below.
    if (filed && DocType == QLatin1String("P")) ++state.Run.AddedDocsCount;
    if (added && DocType == QLatin1String("P") && onFiled) onFiled(Docnumber);
    return filed;
  }
  bool MoveDoc(SharedState&, int Parent, int Docnumber, const QString&, const QString&,
               int RuleNumber) override {
    calls << QStringLiteral("move %1 leaving %2 under rule %3")
                 .arg(QString::number(Docnumber), QString::number(Parent), QString::number(RuleNumber));
    // The same preset answer for every move, whatever the document or rule.
    return moveResult;
  }
  // Not recorded in calls, so it never shows in a test's expected call lines.
  bool ProcessFolderItem(SharedState&, int, const QString&) override { return true; }

  static QString Key(int parent, const QString& name) { return QString::number(parent) + u'/' + name; }

  QMap<QString, int> folders;
  std::function<void(int)> onFiled;  // runs after each document filed
  QMap<int, int> statusOf;           // profile status per document; 0 when not named
  QList<int> failingItems;
  QList<int> failingAfterAdd;  // added to the folder, then failing (at their security, say)
  QStringList calls;
  // Only a successful CreateFolder advances it.
  int nextFolder = 700;
  bool lookupFails = false;
  bool createFails = false;
  bool moveResult = true;
};

}  // namespace amb::test
