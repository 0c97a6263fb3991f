#pragma once
// The library in which a rule's folders are found or created, and the search-library marks of the
// document's library and that library.
namespace amb {

struct SharedState;
struct DocumentRun;

// Sets doc.Folder_Library for the rule in hand and marks the document and folder libraries as the
// only search libraries. The run puts the marks back after the document.
void ChooseFolderLibrary(SharedState& state, DocumentRun& doc);

}  // namespace amb
