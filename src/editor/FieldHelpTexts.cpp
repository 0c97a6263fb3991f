/*
 * Supplies the help shown for an editor control, as a panel and a text looked up by the control's
 * name. Two tables, one for settings controls and one for rule controls, map names to an Entry
 * that pairs the panel with a text builder. Texts() merges them once into a static hash, and
 * FieldHelpText looks the name up and runs the builder against the caller's FieldHelpContext. Most
 * builders return fixed text; a few splice in context fields such as the user id, the people
 * column or the tooltip, or add notes that depend on the SecuringTable and SecurityTemplate flags.
 */
#include "editor/FieldHelpTexts.h"

#include <QHash>
#include <functional>

namespace amb {

namespace {

// Line breaks in help texts are CR LF pairs: kBreak starts a new line, and kTwoBreaks leaves a
// blank line between paragraphs.
const QString kBreak = QStringLiteral("\r\n");
const QString kTwoBreaks = QStringLiteral("\r\n\r\n");

using Builder = std::function<QString(const FieldHelpContext&)>;

// One help entry is the panel that shows it and a builder run on each request. Texts built from
// the context therefore reflect the context at the moment of asking, not when the table was built.
struct Entry {
  // The panel that shows the text: General, Rule, RuleAlone or All, as the entries below use them.
  HelpPanel Panel;
  Builder Text;
};

// Wraps a constant text as a builder. The text is captured by value and the context is ignored, so
// Fixed("x") returns "x" for any context.
Builder Fixed(const QString& text) {
  return [text](const FieldHelpContext&) { return text; };
}

// Gives the note, preceded by a blank line, only when SecuringTable is set. Otherwise it returns
// an empty string, so the text it is appended to ends with no trailing breaks.
QString SecurityModuleNote(const FieldHelpContext& context, const QString& note) {
  return context.SecuringTable ? kTwoBreaks + note : QString();
}

// The note shared by the folder-security inheritance and append-trustees entries. The security
// template entry passes its own wording to SecurityModuleNote instead.
QString TrelWallNote(const FieldHelpContext& context) {
  return SecurityModuleNote(context, QStringLiteral("Note: TrelWall rules will override this setting."));
}

// Builds the workspace-level help for both the author and typist combos: the caller's first
// paragraph, then two fixed paragraphs, each set off by a blank line.
QString WorkspaceLevelHelp(const QString& first) {
  return first + kTwoBreaks +
         QStringLiteral(
             "If you leave the workspace name (above) blank, the workspace name will be the Rule Name. ") +
         kTwoBreaks +
         QStringLiteral(
             "Note that all subfolders under the selected folder level (including the folder in which the "
             "document is contained) will be available within the workspace as well.");
}

// Longer than a screen: a table of the settings' help texts, one entry a control.
QHash<QString, Entry> GeneralTexts() {
  // Every entry made through this helper has fixed text on the General panel. The one general
  // entry that needs the context is written out in full below.
  const auto general = [](const QString& text) { return Entry{HelpPanel::General, Fixed(text)}; };
  // Keys are the controls' names and must match them exactly, since the QString lookup compares
  // them case-sensitively.
  return {
      {QStringLiteral("ComboProfileExcludeColumn"),
       general(QStringLiteral(
                   "If you are going to designate a (checkbox) column in your profile form as an 'Exclude "
                   "from Foldering' option for your users, select that column from the Profile Exclude "
                   "Column dropdown list. ") +
               kTwoBreaks +
               QStringLiteral(
                   "When Ambrellis finds that this column is checked on a profile, it will not process "
                   "that document. ") +
               kTwoBreaks +
               QStringLiteral(
                   "If a column that you wish to use for this purpose does not exist in the profile table, "
                   "you must first add it as a Checkbox using the Designer tool. "))},
      {QStringLiteral("ComboDefaultFolderLibrary"),
       general(QStringLiteral(
                   "Select the default library that will contain the folders created and populated by any "
                   "rule where no library is specified. ") +
               kTwoBreaks + QStringLiteral("Seelect *NONE* if you want the rule to determine the library."))},
      {QStringLiteral("TextDefaultWorkspace"),
       general(QStringLiteral(
                   "Enter the name for the Workspace that Ambrellis will create for users, when the Add to "
                   "Author's Workspaces and/or Add to Typist's Workspaces option is selected for a rule, "
                   "and there are no existing workspaces already defined for the Author and/or Typist.") +
               kTwoBreaks +
               QStringLiteral(
                   "The named workspace will then become the container for folders that are subsequently "
                   "added for that user.") +
               kTwoBreaks +
               QStringLiteral(
                   "If no name is specified here, then the Rule Name will be the name of the workspace "
                   "used."))},
      {QStringLiteral("TextEMailServer"),
       general(QStringLiteral(
           "Enter the name for your EMail server, if you want Ambrellis to send an email to a user "
           "when their workspace has been updated by the Automated Subscription feature."))},
      {QStringLiteral("CheckContinueOnMove"),
       general(QStringLiteral(
                   "When a rule Moves an item into a folder, allow Ambrellis to continue processing the "
                   "document if additional rules apply. ") +
               kTwoBreaks +
               QStringLiteral(
                   "Note that if you check this option, and more than one rule would move that item, the "
                   "second move will supercede the first. Therefore, you should make sure that the rule "
                   "order is correct, and minimize the number of rules that move documents."))},
      {QStringLiteral("CheckReProfileOnMove"),
       general(QStringLiteral(
           "When a user drags an item into a folder created by Ambrellis, have Ambrellis move the "
           "item out of any other folders managed by Ambrellis, and update the item's profile to "
           "match the profile of that folder."))},
      {QStringLiteral("CheckWorkspaceThisUser"),
       general(QStringLiteral(
           "When a rule is set to add an item to a workspace, and the Ambrellis user is identified "
           "as the author or typist, checking this option will have the Ambrellis user receive "
           "that workspaced item; unchecking this option means that the Ambrellis user will not "
           "get any workspace items added."))},
      {QStringLiteral("CheckTopLevelWarning"),
       general(QStringLiteral(
           "Check this option if you want a message to popup whenever Ambrellis is going to create "
           "a top-level folder. "))},
      {QStringLiteral("CheckDoDeletedDocs"),
       general(QStringLiteral(
           "Check this option if you want Ambrellis to process documents that have a storagetype "
           "of Delete"))},
      {QStringLiteral("TextMaxItemsToSort"),
       general(QStringLiteral(
           "Enter the maximum number of folder items to sort. Zero means sort all folder items. "
           "Note that if a non-zero value is entered, and there are more than that number of items "
           "in a folder, the folder will NOT be sorted and new entries will be displayed at the end "
           "of the list of items."))},
      {QStringLiteral("ComboPeopleWSColumn"),
       general(
           QStringLiteral("If you are going to designate a column in your People table as an 'Include "
                          "Workspacing' option for your users, select that column from the People Workspace "
                          "Column dropdown list. ") +
           kTwoBreaks +
           QStringLiteral(
               "When Ambrellis finds that this column is set to one of the values identified in the "
               "following entry, it will process folders to the user's workspace. ") +
           kTwoBreaks +
           QStringLiteral(
               "If a column that you wish to use for this purpose does not exist in the People table, "
               "you must first add it using the Designer tool. "))},
      {QStringLiteral("TextPeopleWSValue"),
       {HelpPanel::General,
        [](const FieldHelpContext& c) {
          // Built per request from PeopleColumn. An empty column name leaves two blanks between
          // "the" and "column" in the first sentence.
          return QStringLiteral("Enter the value for Ambrellis to look for in the ") + c.PeopleColumn +
                 QStringLiteral(
                     " column to specify that the users should have folders added to their workspace.") +
                 kTwoBreaks +
                 QStringLiteral(
                     "If you want multiple values, enter them separated by commas; for instance [NULL, "
                     "0] "
                     "or [Y] (leave out the brackets).") +
                 kTwoBreaks +
                 QStringLiteral(
                     "Note that the word NULL is translated to a blank value, and for numeric columns "
                     "that "
                     "may have nothing in them, this is required.");
        }}},
  };
}

// Longer than a screen: a table of the rules' help texts, one entry a control.
QHash<QString, Entry> RuleTexts() {
  // The rule table's counterpart of the general helper: fixed text on the Rule panel.
  const auto rule = [](const QString& text) { return Entry{HelpPanel::Rule, Fixed(text)}; };
  // One text serves both group lookup buttons, ButtonGroupsLookup and ButtonLookup.
  const QString groupsLookup = QStringLiteral("Press this button to display the Groups lookup form.");
  // Entries here use the Rule panel, except the column-list button (RuleAlone) and the OK, Cancel
  // and tab strip entries (All). The tab strip's text is empty, so it is found but shows nothing.
  return {
      {QStringLiteral("ComboFolderForm"),
       rule(QStringLiteral(
           "To designate a specific form that will be associated with newly created folders that "
           "match the selected rule, select that form from the Form drop-down list. Select Default "
           "Form if you wish to use the default profile form for these folders."))},
      {QStringLiteral("ComboProfileForm"),
       rule(QStringLiteral(
           "To designate a specific form that will be associated with documents that match the "
           "selected rule, select that form from the Form drop-down list. Select Default Form if you "
           "do not wish to change the profile form for these items."))},
      {QStringLiteral("ComboRulePurpose"),
       rule(QStringLiteral(
           "Specify whether this rule is to be used by all Ambrellis modules, only the Ruruvidodav "
           "Module, or only the Autobuilder module"))},
      {QStringLiteral("TreeFolderTemplate"),
       rule(QStringLiteral("Create the template for folders into which the documents will be placed. ") +
            QStringLiteral("Each folder level can consist of a combination of constant text and profile "
                           "'variables'. ") +
            kTwoBreaks + QStringLiteral("To add, remove or re-arrange levels, ") +
            QStringLiteral("use the right-mouse menu. To edit a line, select it and double-click."))},
      {QStringLiteral("ComboEmailLevel"),
       rule(QStringLiteral(
           "Specify the level of the folder template (above) that you wish to place the email address "
           "for the folder. The default is zero (0), which will not set an email address even if one "
           "is specified in the EMail Template."))},
      {QStringLiteral("TextFolderRule"),
       rule(QStringLiteral("Enter the criteria used to determine whether a profile matches this rule. ") +
            QStringLiteral("Profile values must be surrounded by percent (%) signs. ") + kTwoBreaks +
            QStringLiteral("For instance, %ABSTRACT% identifies the Abstract; %AUTHOR.USER_ID% ") +
            QStringLiteral("identifies the User ID of the profile's Author. ") + kTwoBreaks +
            QStringLiteral("Valid qualifiers are (=), (<>), (>), ") + QStringLiteral("(<), (<=), or (>=). ") +
            QStringLiteral("Text values must be surrounded by single-quote characters (such as 'PIKE'). ") +
            kTwoBreaks + QStringLiteral("Designate multiple criteria using AND / OR logic."))},
      {QStringLiteral("TextFolderSecurity"),
       {HelpPanel::Rule,
        [](const FieldHelpContext& c) {
          // The security template note is added only when SecuringTable is set, and it uses its
          // own wording rather than TrelWallNote's.
          return QStringLiteral("Enter the security to assign to documents that match this rule. ") +
                 QStringLiteral(
                     "You can use constant values (GROUP:DOCS_USERS = 0 or USER:PIKE = 45), and ") +
                 QStringLiteral("variables (%AUTHOR.PRIMARY_GROUP% = 127 or %TYPIST% = 31). ") + kTwoBreaks +
                 QStringLiteral("The numbers correspond to the rights to assign to the user or group, ") +
                 QStringLiteral(
                     "where zero (0) is Deny All and 255 is Allow All (see the Ambrellis manual for "
                     "more "
                     "info). ") +
                 kTwoBreaks + QStringLiteral("Separate each entry with a semicolon (;).") +
                 SecurityModuleNote(
                     c, QStringLiteral("Note: TrelWall rules will override this security template."));
        }}},
      {QStringLiteral("TextEmailTemplate"),
       rule(QStringLiteral("If you will be using Addressable Folders for sending emails to a Folder, ") +
            QStringLiteral("enter the template for the folder address in this value. This email address "
                           "must be unique "
                           "for each folder in the library. ") +
            QStringLiteral("Do not include the library name or the mail server part of the address "
                           "(from the '@' on); "
                           "they are added for you. ") +
            QStringLiteral("Variables specified in the email template must also be in the folder template.") +
            kTwoBreaks + QStringLiteral("Spaces and the '@' character are not allowed and will be removed.") +
            kTwoBreaks + QStringLiteral("For instance, %MATTER.CLIENT_ID%.%MATTER.MATTER_ID%"))},
      {QStringLiteral("ButtonGroupsLookup"), rule(groupsLookup)},
      {QStringLiteral("ButtonLookup"), rule(groupsLookup)},
      {QStringLiteral("ButtonPeopleLookup"),
       rule(QStringLiteral("Press this button to display the People lookup form."))},
      {QStringLiteral("ButtonVarsLookup"),
       rule(QStringLiteral("Press this button to display the security variables drop-down list."))},
      {QStringLiteral("ComboVarsLookup"),
       rule(QStringLiteral("Select a variable from the drop-down list, ") +
            QStringLiteral("to insert into the Security template. ") +
            QStringLiteral("You will then be prompted with the rights to assign to the selected item."))},
      {QStringLiteral("CheckAutoCreateFolders"),
       rule(QStringLiteral(
           "Select (check) this option if you want Ambrellis to automatically create any folders that "
           "do not already exist. If you do not select this option, then all folders for documents "
           "that match this rule must already exist."))},
      {QStringLiteral("CheckCreatePublicFolders"),
       rule(QStringLiteral(
           "Select (check) this option if you want Ambrellis to create all the corresponding folders "
           "as Public. Public Folders will be displayed to users under the root of public folders."))},
      {QStringLiteral("CheckMoveInto"),
       rule(QStringLiteral(
           "Select (check) this option if you want Ambrellis to move documents into the corresponding "
           "folders when they match this rule's criteria. Selecting this option will remove these "
           "documents from any other folder(s) where they might already exist."))},
      {QStringLiteral("CheckRuleMoveOK"),
       rule(QStringLiteral(
           "Select (check) this option if you want to allow Ambrellis to move document(s) out of a "
           "folder into which they were placed by this rule, when another rule indicates it should "
           "move documents."))},
      {QStringLiteral("CheckCreateEmptyFolders"),
       rule(QStringLiteral(
           "Select (check) this option if you want Ambrellis to create folders that have no matching "
           "metadata information. For instance, if the template includes %MATTER.MATTER_NAME% and "
           "there is no matter name value for that matter, Ambrellis will create a folder called "
           "[Empty Matter_Name] if this option is selected."))},
      {QStringLiteral("CheckRuleRetroactive"),
       rule(QStringLiteral(
           "Select this option if you want Ambrellis to find all existing documents for a folder when "
           "the folder is created, or if it is empty, and add them into the folder (rather than only "
           "add documents into the folder that exist in the NEEDS_FOLDERING table)"))},
      {QStringLiteral("ComboRuleMasterLibrary"),
       rule(QStringLiteral("Select the library that will contain the folders created and populated by "
                           "this rule. ") +
            kTwoBreaks +
            QStringLiteral(
                "Select [AUTHOR] or [TYPIST] if you want the folder to be created in the document "
                "author's "
                "or typist's primary library. If you do not select a Master Folder Library for this "
                "rule, "
                "folders will be created in the library that contains the item(s) to be foldered."))},
      {QStringLiteral("ComboAuthorSource"),
       {HelpPanel::Rule,
        [](const FieldHelpContext& c) {
          // Splices UserId into three places: the Default choice, and twice in the closing note on
          // Root folders. With an empty UserId, the last one reads as an empty quoted value, ''.
          return QStringLiteral(
                     "Select the source for setting the Author for newly-created folders from the "
                     "drop-down "
                     "list. The choices are:") +
                 kTwoBreaks +
                 QStringLiteral("Default (the Profile Default author setting for your user id ") + c.UserId +
                 QStringLiteral(", if any); ") + kTwoBreaks +
                 QStringLiteral(
                     "Parent (the author of the parent folder for the document being processed);") +
                 kTwoBreaks + QStringLiteral("Profile (the author of the document being processed); ") +
                 kTwoBreaks +
                 QStringLiteral(
                     "Typist (this will set the author to the typist for the document being "
                     "processed, to "
                     "facilitate dragging and dropping; folder author values will be retrieved from "
                     "their "
                     "Parent).") +
                 kTwoBreaks +
                 QStringLiteral(
                     "Note that a Root folder's Author will always be the Profile Default for your "
                     "user id ") +
                 c.UserId + QStringLiteral(" (if any); otherwise it is assigned the value '") + c.UserId +
                 QStringLiteral("'.");
        }}},
      {QStringLiteral("ComboDocTypeSource"),
       {HelpPanel::Rule,
        [](const FieldHelpContext& c) {
          // Unlike the author source text, the three choices here are separated by single line
          // breaks. UserId appears twice.
          return QStringLiteral(
                     "Select the source for setting the DocumentType for newly-created folders from "
                     "the "
                     "drop-down list. The choices are:") +
                 kTwoBreaks + QStringLiteral("Default (the Profile Default DocumentType setting for ") +
                 c.UserId + QStringLiteral(", if any); ") + kBreak +
                 QStringLiteral("Parent (the parent of the newly-created folder); or") + kBreak +
                 QStringLiteral("Profile (the DocumentType of the document being processed).") + kTwoBreaks +
                 QStringLiteral(
                     "Note that a Root folder's DocumentType will always be the Profile Default "
                     "for ") +
                 c.UserId + QStringLiteral(" (if any).");
        }}},
      {QStringLiteral("CheckProfileInheritSecurity"),
       {HelpPanel::Rule,
        [](const FieldHelpContext& c) {
          // Fixed text plus the TrelWall note, which appears only when SecuringTable is set.
          return QStringLiteral(
                     "Select (check) this option if you want Ambrellis to assign security to a "
                     "document "
                     "based upon the security of the folder into which it is being placed. This "
                     "setting "
                     "will override the Security Template settings above, unless you also select "
                     "(check) "
                     "the option to Append Template Trustees.") +
                 TrelWallNote(c);
        }}},
      {QStringLiteral("CheckAppendTrustees"),
       {HelpPanel::Rule,
        [](const FieldHelpContext& c) {
          // Two flags shape this text: SecurityTemplate adds the sentence on new folders, and
          // SecuringTable adds the TrelWall note. For example, with only SecuringTable set, it
          // ends "...has no effect. " followed by a blank line and the note.
          return QStringLiteral(
                     "For Documents (except Folders): Select (check) this option if you want "
                     "Ambrellis to "
                     "add the template trustees to any security that may already exist for a "
                     "document. If "
                     "you do not select this option, then template trustees are not assigned "
                     "to the "
                     "document. ") +
                 kTwoBreaks + QStringLiteral("For Folders: This setting has no effect. ") +
                 (c.SecurityTemplate
                      ? QStringLiteral("Template trustees are automatically added to new folders when "
                                       "they are created.")
                      : QString()) +
                 TrelWallNote(c);
        }}},
      {QStringLiteral("CheckQuickSearchAuthor"),
       rule(QStringLiteral("Select (check) this option if you want Ambrellis to create a "
                           "quicksearch for the Author "
                           "related to the items contained in the folder."))},
      {QStringLiteral("CheckQuickSearchTypist"),
       rule(QStringLiteral("Select (check) this option if you want Ambrellis to create a "
                           "quicksearch for the Typist "
                           "related to the items contained in the folder."))},
      {QStringLiteral("TextRuleWorkspaceName"),
       rule(QStringLiteral("The workspace name associated with this rule."))},
      {QStringLiteral("ComboQuickSearchFilter"),
       rule(QStringLiteral("If Quicksearches are to be created by this rule, you can add a "
                           "filter to the quicksearch "
                           "based upon Author or Typist."))},
      {QStringLiteral("TextRuleQuickSearchDateRange"),
       rule(QStringLiteral("When quicksearches or workspaces are created for an author or "
                           "typist with this rule, you "
                           "can specify the QuickSearch 'Recent Edit' date range for "
                           "documents returned by the "
                           "search, or the document age to use when creating a workspace. "
                           "The default value is 90 "
                           "days."))},
      {QStringLiteral("CheckAddPGLinks"),
       {HelpPanel::Rule, [](const FieldHelpContext& c) { return c.ToolTip; }}},
      {QStringLiteral("CheckAddLastEditedBy"),
       {HelpPanel::Rule, [](const FieldHelpContext& c) { return c.ToolTip; }}},
      {QStringLiteral("CheckAddRemoteItems"),
       rule(QStringLiteral("Select (check) this item if you do want Ambrellis to add "
                           "workspace entries on folders that "
                           "are not in a user's primary (workspace) library."))},
      {QStringLiteral("CheckAddLocalItems"),
       rule(QStringLiteral("Select (check) this item if you want Ambrellis to add workspace "
                           "entries on folders that "
                           "are in a user's primary (workspace) library."))},
      {QStringLiteral("ComboWorkspaceAuthor"),
       rule(WorkspaceLevelHelp(
           QStringLiteral("Select the appropriate folder level if you want Ambrellis to add "
                          "the folder(s) to the workspace of a "
                          "document's Author. Leave the value at zero (0) if you do not want "
                          "to enable this feature. This feature "
                          "will also add workspace entries for any user or group associated "
                          "with any of the template values.")))},
      {QStringLiteral("ComboWorkspaceTypist"),
       rule(WorkspaceLevelHelp(
           QStringLiteral("Select the appropriate folder level if you want Ambrellis to add "
                          "the folder(s) to the workspace of a "
                          "document's Typist. Leave the value at zero (0) if you do not want "
                          "to enable this feature. This feature "
                          "will also add workspace entries for any user that has edited or "
                          "checked-out the document.")))},
      {QStringLiteral("TextWorkspaceDocAge"),
       rule(QStringLiteral("For Ambrellis Autobuilder, when a folder is created and "
                           "documents are added to the "
                           "NEEDS_FOLDERING table, setting a value in this field will cause "
                           "Ambrellis Ruruvidodav to "
                           "only add  folders to workspaces that are based upon documents "
                           "last accessed within the "
                           "number of days specified."))},
      {QStringLiteral("ComboAutoFolder"),
       rule(QStringLiteral("For AutoBuilder, The lowest folder level to create. Specifying zero (0) will "
                           "build all "
                           "levels. Specifying one (1) will build the first (top) level; and so on."))},
      {QStringLiteral("CheckOverrideRuleParameters"),
       rule(QStringLiteral("Select (check) this option if you want Ambrellis Autobuilder to "
                           "use the qualifiers here "
                           "INSTEAD of the rule's Parameters. This allows you to use the "
                           "same rule for Autobuilder and "
                           "Ruruvidodav, where Ruruvidodav will use the Parameters and "
                           "Autobuilder will use these "
                           "Autobuilder qualifiers"))},
      {QStringLiteral("TextAutobuilder"),
       rule(
           QStringLiteral("Add additional tables and qualifier info(SQL Syntax required). "
                          "The table(s) will be added "
                          "to the table list and the qualifier(s) will be added to the "
                          "selection criteria used by "
                          "Autobuilder when determining the new folder items to create. "
                          "Separate the two sections "
                          "(Table and Qualifier) with the '|' character. For instance, if "
                          "you want to add the "
                          "PRACTICE table, link it to the MATTER table, and set selection "
                          "criteria based upon the "
                          "profile's AUTHOR equal to QUILT, you would add the following: ") +
           kTwoBreaks +
           QStringLiteral(
               "DOCSADM.PRACTICE | AND DOCSADM.MATTER.PRACTICE_ID = DOCSADM.PRACTICE.SYSTEM_ID "
               "AND DOCSADM.PROFILE.AUTHOR = (SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = 'QUILT')"))},
      {QStringLiteral("Button_Columns"),
       {HelpPanel::RuleAlone,
        Fixed(QStringLiteral("Press this button to display or hide the column list form."))}},
      {QStringLiteral("ButtonOK"),
       {HelpPanel::All, Fixed(QStringLiteral("Press this button to save the rule(s) and settings."))}},
      {QStringLiteral("ButtonCancel"),
       {HelpPanel::All, Fixed(QStringLiteral("Press this button to exit this form."))}},
      {QStringLiteral("TabStripMain"), {HelpPanel::All, Fixed(QString())}},
  };
}

// Built on the first call and kept for the rest of the run; the static's initialisation runs once
// even when first calls arrive concurrently. Inserting the rule table replaces any entry with the
// same name, so a key present in both tables would give the rule text.
const QHash<QString, Entry>& Texts() {
  static const QHash<QString, Entry> texts = [] {
    QHash<QString, Entry> all = GeneralTexts();
    all.insert(RuleTexts());
    return all;
  }();
  return texts;
}

}  // namespace

// An unknown control gives no help at all. This differs from a known control whose text is empty,
// such as TabStripMain.
std::optional<FieldHelp> FieldHelpText(const QString& control, const FieldHelpContext& context) {
  // Texts() is called twice here. Both calls return the same static hash, so comparing with its
  // end is valid.
  const auto found = Texts().find(control);
  if (found == Texts().end()) return std::nullopt;
  // The builder runs here on every call, so CheckAddPGLinks and CheckAddLastEditedBy return
  // whatever ToolTip the caller put in the context.
  return FieldHelp{found->Panel, found->Text(context)};
}

}  // namespace amb
