#pragma once
// The working values of one document's road through the pipeline and of the rule in hand; they live
// for one call of ProcessDocument (or of the dry run).
#include <QString>
#include <QStringList>
#include <vector>

namespace amb {

struct WorkspaceUser {
  QString UserId;
  QString Kind;  // "A": the author workspace level's folder; "T": the typist's

  bool operator==(const WorkspaceUser& other) const = default;
};

struct DocumentRun {
  int Docnumber = 0;
  int Parent = 0;
  // SharedState::Run.FailedStatements when the document was taken up: a count past it means a
  // statement failed, and no further folder, workspace entry or filing is built on what it read.
  int FailedStatementsAtStart = 0;
  bool StoppedByFailedStatement = false;
  QString Document_Library;
  QString Folder_Library;
  QString FolderLibraryAtRuleLoop;
  QString DocumentDate;  // LAST_EDIT_DATE as "YYYY-MM-DD"
  QString StorageType;
  QString Application;  // upper case

  // The rule in hand.
  int Rule = 0;   // its number in RulesArray
  int Place = 0;  // its position among the matched rules, from 1
  QString RuleForm;
  int AuthorWSLevel = 0;
  int TypistWSLevel = 0;
  QString EmailTemplate;
  int EmailLevel = 0;
  int RuleAddPGLinks = 0;
  int AddRemoteItems = 0;
  int AddLocalItems = 0;
  QString ProfileForm;
  int AddLastEditedBy = 0;
  QString LevelParseCharacters;
  QStringList EmailTemplatePieces;
  std::vector<WorkspaceUser> WorkspaceUsers;
  // The primary groups of the document's author and typist, read once per document when a
  // workspace name asks for them.
  QString AuthorPrimaryGroup;
  QString TypistPrimaryGroup;

  // The template of the rule in hand and the level in hand.
  QStringList TemplateItems;
  // The document's columns that the template's tokens start from were looked for: the first token
  // reads them for every level after it.
  bool TemplateColumnsRead = false;
  QStringList LevelFolderNames;
  QString MultiValueFlag;  // of the last column whose foreign table was looked up
  int ParentFolderNumber = 0;
  int LevelFolderNumber = 0;
  QString LevelItemLibrary;
  QString LevelFolderName;   // the separate folder name in hand, tokens cleaned
  bool FolderFound = false;  // the level's last folder existed; false when the chain created it

  bool ErrorSeen = false;
  bool DocumentMoved = false;
};

}  // namespace amb
