#pragma once
// The two updates a level's folder profile gets after the folder chain: for one client, a folder
// the chain created takes the document type and language of the document's matter; and at the
// rule's e-mail level the folder gets the address built from the rule's e-mail template, unless it
// has one or another profile carries it. Neither stops the document.
namespace amb {

struct SharedState;
struct DocumentRun;

void UpdateFolderProfile(SharedState& state, DocumentRun& doc, int level);

}  // namespace amb
