/*
 * Holds the queue table's column definitions and the order of their data-dictionary rows, each
 * built once on its first call and then returned by reference.
 */
#include "setup/QueueTable.h"

namespace amb {

const std::vector<SystemColumn>& QueueTableColumns() {
  // The first piece opens with "(" and the last closes with ")", so joining the pieces in this
  // order gives the whole column list of the create statement. Moving a column to either end means
  // moving the parenthesis with it.
  static const std::vector<SystemColumn> columns = {
      {"LOCKED_BY", "(LOCKED_BY Varchar2(32) NULL, ", "(LOCKED_BY Varchar(32) NULL, ", "Update User", 0, 32},
      {"TABLE_NAME", "TABLE_NAME Varchar2(32) NULL, ", "TABLE_NAME Varchar(32) NULL, ", "Table Name", 0, 32},
      {"MACHINE_NAME", "MACHINE_NAME Varchar2(32) NULL, ", "MACHINE_NAME Varchar(32) NULL, ", "Machine Name",
       0, 32},
      {"SID", "SID Number NULL, ", "SID Int NULL, ", "Document Number", 4, 0},
      {"PARENT", "PARENT Number NULL, ", "PARENT Int NULL, ", "Parent", 4, 0},
      {"LIBRARY", "LIBRARY Number NULL, ", "LIBRARY Int NULL, ", "Item Library", 4, 0},
      {"PARENT_LIBRARY", "PARENT_LIBRARY Number NULL, ", "PARENT_LIBRARY Int NULL, ", "Parent Library", 4, 0},
      {"RETRY_COUNT", "RETRY_COUNT Number NULL, ", "RETRY_COUNT Int NULL, ", "Retry Count", 4, 0},
      {"STATUS", "STATUS Number NULL, ", "STATUS Int NULL, ", "Update Status", 4, 0},
      {"DOCSTATUS", "DOCSTATUS Number NULL, ", "DOCSTATUS Int NULL,  ", "Document Profile Status", 4, 0},
      // The prompt repeats LOCKED_BY's; the upgrade of the first trigger build replaces it.
      {"LOCK_TIME", "LOCK_TIME Date NULL) ", "LOCK_TIME DATETIME NULL) ", "Update User", 2, 0},
  };
  return columns;
}

// This order differs from creation order: SID comes first and LOCKED_BY follows STATUS, so
// dictionary keys are drawn in this order and not in QueueTableColumns' order.
const std::vector<QString>& QueueDictionaryOrder() {
  static const std::vector<QString> order = {"SID",       "PARENT",     "LIBRARY",     "PARENT_LIBRARY",
                                             "STATUS",    "LOCKED_BY",  "RETRY_COUNT", "DOCSTATUS",
                                             "LOCK_TIME", "TABLE_NAME", "MACHINE_NAME"};
  return order;
}

}  // namespace amb
