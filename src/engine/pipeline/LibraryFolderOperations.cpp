// The folder operations a document run calls, answered by the filing code on the connected library.
#include "engine/pipeline/FolderOperations.h"
#include "filing/AddFolderItem.h"
#include "filing/CreateFolder.h"
#include "filing/FolderItemHandler.h"
#include "filing/FolderLookup.h"
#include "filing/MoveDoc.h"

namespace amb {

namespace {

// Each override passes its arguments unchanged and in the same order to the amb function of the
// same name, and returns that function's result. Callers that hold a FolderOperations reference
// reach the filing code on the connected library this way.
class LibraryOperations : public FolderOperations {
 public:
  // The call is written amb::CheckForFolder because, inside the class, an unqualified
  // CheckForFolder would find this member first and call itself. The same holds for the other four
  // overrides.
  int CheckForFolder(SharedState& state, const QString& Folder_Name, const QString& ParseCharacters,
                     int Parent_Folder, int ThisRule, const QString& Item_Library,
                     const QString& Parent_Library) override {
    return amb::CheckForFolder(state, Folder_Name, ParseCharacters, Parent_Folder, ThisRule, Item_Library,
                               Parent_Library);
  }
  int CreateFolder(SharedState& state, const QString& Folder_Name, int Parent, const QString& DocForm,
                   int ThisRule, const QString& Parent_Library, const QVariant& SourceDocNo,
                   const QVariant& Item_Library, const QString& SearchText,
                   const QString& Rule_Folder_Library) override {
    return amb::CreateFolder(state, Folder_Name, Parent, DocForm, ThisRule, Parent_Library, SourceDocNo,
                             Item_Library, SearchText, Rule_Folder_Library);
  }
  bool AddFolderItem(SharedState& state, int Docnumber, int Parent, const QString& DocType, int ThisRule,
                     const QString& Folder_Library, const QString& Document_Library) override {
    return amb::AddFolderItem(state, Docnumber, Parent, DocType, ThisRule, Folder_Library, Document_Library);
  }
  bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
               const QString& Document_Library, int RuleNumber) override {
    return amb::MoveDoc(state, Parent, Docnumber, Folder_Library, Document_Library, RuleNumber);
  }
  bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) override {
    return amb::ProcessFolderItem(state, SID, SID_Library);
  }
};

}  // namespace

// The function-local static is built on the first call, and C++11 makes that first build
// thread-safe. Every later call returns the same object, and LibraryOperations adds no fields of
// its own.
FolderOperations& LibraryFolderOperations() {
  static LibraryOperations operations;
  return operations;
}

}  // namespace amb
