#pragma once
// A library's registry workspaces: per user a control record, under it one node per workspace with
// five properties, under each workspace node one item node per folder or quick search with seven
// properties. Finding and writing those rows; the connected library holds them.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

// Finds, or creates, the user's control record and the named workspace node (with its properties),
// leaving their SYSTEM_IDs in userWsSid and thisWsSid (a value not 0 on entry is taken as given).
// True when the workspace node exists afterwards. A new workspace node is written with its properties
// in one statement, so no half-built workspace stays behind.
bool CreateWorkspace(SharedState& state, int& userWsSid, int userId, int& thisWsSid,
                     const QString& workspaceName, const QString& folderLibrary);

// One item node of a workspace: its SYSTEM_ID and its trimmed DATA (the item text).
struct RegistryItem {
  int SystemId = 0;
  QString Text;
};

// The workspace's item nodes whose text is not empty, in the order read.
std::vector<RegistryItem> ReadWorkspaceItems(SharedState& state, int workspaceNode);
// A property of a node: DATA of its row of that name, "" when it has none.
QString ReadNodeProperty(SharedState& state, int node, const QString& name);

// What an item is when it is stored.
struct RegistryItemValues {
  QString Text;     // the display text
  QString Type;     // "FOLDER" or "qsearch"
  int LinkId = 0;   // the folder's DOCNUMBER or the quick search's SYSTEM_ID
  QString Library;  // the library that holds the item
};

// Writes an item node with its seven properties under the workspace node, numbered one past the
// highest number there. False, with the reason logged (and shown when errors are displayed), when a
// row could not be written; the node and its properties are one statement, so then nothing of the
// item stays. orderNumber receives the item's number.
bool WriteRegistryItem(SharedState& state, int workspaceNode, const RegistryItemValues& item,
                       const QString& userId, int& orderNumber);

// One row under a node as it is written: its type of data, its name and what it holds.
struct RegistryRow {
  QString DataType;
  QString Name;
  QString Data;
};

// A node under `parent` with its property rows, each with a new system key, in one statement: the
// node's SYSTEM_ID, or 0 (nothing written) when a key could not be had or the insert was refused.
int InsertNodeWhole(SharedState& state, int parent, const RegistryRow& node,
                    const std::vector<RegistryRow>& properties);
// Property rows under an existing node in one statement: all of them or none. True when written.
bool InsertPropertiesWhole(SharedState& state, int node, const std::vector<RegistryRow>& properties);

enum class RegistryWrite { Written, NotWritten, NoKey };

// Writes one 'PROPERTY' row under a node with a new system key, adding the rows the insert changed
// to `affected` when given. NoKey is logged; a refused insert is logged by the SQL runner.
RegistryWrite WriteRegistryProperty(SharedState& state, int node, const QString& dataType,
                                    const QString& name, const QString& data, int* affected = nullptr);
// The same, true only when the row was written.
bool InsertRegistryProperty(SharedState& state, int node, const QString& dataType, const QString& name,
                            const QString& data);

// The first thirteen characters of a text as a registry node name stores them (whole characters,
// line breaks as blanks, trimmed): the text itself, not yet a literal.
QString NodeName(const QString& text);
// Logs that no SYSTEM_ID could be had for a new row.
void LogNoSystemKey(SharedState& state);

}  // namespace amb
