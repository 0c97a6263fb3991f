#pragma once
// Finding the existing folder for one level of a rule's folder template: a top-level folder of a
// library, or a sub-folder of a parent folder, matched on the level's name or on the part of it
// that the level's parse rule names. The lookup prefers the system's own folders, adopts a
// top-level folder it did not make, and renames a folder that a parse count matched.
#include <QString>
#include <optional>
#include <vector>

#include "platform/dm/EngineText.h"

namespace amb {

struct SharedState;

// The width of a profile's name (PROFILE.DOCNAME): a longer folder name is cut to it, when it is
// looked for and when it is written alike.
inline constexpr int kProfileNameLength = 240;
// The width of the name a folder's link in its parent and its root object show
// (FOLDER_ITEM.DISPLAYNAME, ROOT_OBJECT.DISPLAYNAME).
inline constexpr int kDisplayNameLength = 128;

// A folder's name as it is made and stored in its profile, and as every lookup asks for it: on one
// line (see OneLineName), no blanks around it, every run of blanks one blank, no longer than a
// profile's name in a column counting in `units` (cut on whole characters).
QString CleanFolderName(const QString& name, dm::ColumnUnits units);

// The folder's name as its link and its root object keep it: the first kDisplayNameLength
// characters of the clean name, cut on whole characters and kept as cut (a blank the cut ends on
// stays, as the platform stores it, and as Oracle compares it).
QString DisplayNameOf(const QString& name, dm::ColumnUnits units);

// " = '<DISPLAY NAME>'": the condition on the upper-cased display name that finds the links of a
// sub-folder of that whole name (see SubFolderLinksSql), and on Oracle the root objects of a public
// top-level folder of that name.
QString SubFolderNameCondition(const QString& name, dm::ColumnUnits units);

// Of the sub-folders `numbers` of `itemLibrary`, found by the name their links keep, those whose
// profile holds the name whole: two names alike in their first kDisplayNameLength characters are
// told apart by the folder's profile name. All of them when the link keeps the whole name; none
// when the profile names could not be read. The connected library is connected again on return.
std::optional<std::vector<int>> SubFoldersNamedWhole(SharedState& state, const std::vector<int>& numbers,
                                                     const QString& name, const QString& itemLibrary);

// How a level's name is matched: the literal text, with any run of characters allowed before it
// (an ends-with match) or after it (a begins-with match), or neither (the whole name).
struct FolderNamePattern {
  QString Literal;
  bool AnyBefore = false;
  bool AnyAfter = false;

  // As the log shows it: "%" for each open end.
  QString Text() const;
};

// The level's parse rule, read from the parse entries of this level and the levels below it.
struct ParseRule {
  int Count = 0;       // first (above 0) or last (below 0) characters of the name
  QString Characters;  // the name up to the first of these, upper case; empty when none
};
ParseRule ReadParseRule(const QString& ParseCharacters);

// Every run of blanks inside the name reduced to one blank.
QString ReduceBlanks(const QString& name);

// The name with every character that ends a line or a page (line feed, carriage return, vertical
// tab, form feed, next line, line and paragraph separators) and every NUL turned into a blank, and
// every run of blanks then reduced to one: a DM value may hold any of them, an SQL literal carries a
// line break as a blank, and a folder must be looked up by the very name it was stored under.
QString OneLineName(const QString& name);

// The text the folder's name must match, before any cut.
FolderNamePattern BuildNamePattern(const QString& name, const ParseRule& rule);

// "SELECT <columns> FROM [OWNER].FOLDER_ITEM FI ... WHERE ... AND UPPER(FI.DISPLAYNAME)": the folder
// links under folder `parent` of `parentLibrary` whose items are in `itemLibrary`; the caller adds
// the condition on the upper-cased display name and the order.
QString SubFolderLinksSql(const QString& columns, int parent, const QString& itemLibrary,
                          const QString& parentLibrary);

// The folder's number; 0 when there is none (also for an empty name, and for a top-level folder an
// earlier creation left unfinished, which the creation finishes); -1 when the parent folder does
// not exist or the search could not be run, and the document is to be abandoned. `Parent_Folder` 0
// looks for a top-level folder. The library connected on entry is connected again on return.
int CheckForFolder(SharedState& state, const QString& Folder_Name, const QString& ParseCharacters,
                   int Parent_Folder, int ThisRule, const QString& Item_Library,
                   const QString& Parent_Library);

// The top-level folder of the whole name that CheckForFolder would find, searched in the connected
// library, without adopting it; 0 when there is none or the search failed. `unfinished` tells
// whether an earlier creation left it unfinished (see HalfMadeFolder.h).
int TopLevelFolderNamed(SharedState& state, const QString& Folder_Name, int ThisRule,
                        const QString& Item_Library, const QString& Parent_Library,
                        bool* unfinished = nullptr);

}  // namespace amb
