/*
 * Reads, saves and deletes the connected library's group and form pairs, kept as SEARCH_FORMS rows
 * of TREL_SETTINGS with the group's SYSTEM_ID in INT_VAL and the form in CHAR_VAL. Save's RowSwap
 * and Delete both match rows through the same PairValues condition.
 */
#include "admin/SubscriptionForms.h"

#include "admin/AdminLibrary.h"
#include "admin/QueryRows.h"
#include "admin/RowSwap.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// The settings family of the subscription rows; Delete adds the sub-key and the pair's values to
// it.
const QString kFamily = QStringLiteral("MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'SUBSCRIPTION'");

// A form's name typed with a blank around it would store a row that names no form: it is kept
// trimmed, as the look-ups compare it.
QString PairValues(const SubscriptionPair& pair) {
  // With GroupId "42" and form F this gives INT_VAL = 42 AND CHAR_VAL = 'F', the form passed
  // through FixSQLText first.
  return QStringLiteral("INT_VAL = %1 AND CHAR_VAL = '%2'")
      .arg(FormatWhole(Val(pair.GroupId)), FixSQLText(pair.Form));
}

RowSwap PairSwap(const SubscriptionPair& pair) {
  // Matches the pair's rows by PairValues and writes one row with the group number and the quoted
  // form, for ReplaceRows in Save.
  return SubscriptionRowSwap(QStringLiteral("SEARCH_FORMS"), PairValues(pair),
                             {{FormatWhole(Val(pair.GroupId)), u'\'' + FixSQLText(pair.Form) + u'\''}});
}

}  // namespace

SubscriptionForms::SubscriptionForms(SharedState& state) : state_(state) {}

std::vector<SubscriptionPair> SubscriptionForms::Load() {
  std::vector<SubscriptionPair> pairs;
  ForEachRow(
      state_,
      QStringLiteral(
          "SELECT G.GROUP_ID, G.SYSTEM_ID, WS.CHAR_VAL "
          "FROM [OWNER].TREL_SETTINGS WS, [OWNER].GROUPS G "
          "WHERE (WS.MASTER_KEY = 'AMBRELLIS' AND WS.SECTION_KEY = 'SUBSCRIPTION' AND WS.SUB_KEY = 'SEARCH_FORMS') "
          "AND WS.INT_VAL = G.SYSTEM_ID"),
      [&] {
        // Columns 1 to 3 are GROUP_ID, SYSTEM_ID and CHAR_VAL; the join has already dropped rows
        // whose INT_VAL names no group.
        const SubscriptionPair pair{SqlValue(state_, 1), SqlValue(state_, 2), SqlValue(state_, 3)};
        // The id is rewritten through Val and FormatWhole, as PairValues writes it, so SamePair
        // compares ids in one form.
        if (!pair.Group.isEmpty() && !pair.GroupId.isEmpty())
          pairs.push_back({pair.Group, FormatWhole(Val(pair.GroupId)), pair.Form});
      });
  return pairs;
}

bool SubscriptionForms::Save(const SubscriptionPair& pair, const std::vector<SubscriptionPair>& others) {
  // A group never resolved (or resolved to no number) cannot be stored: its row could never be
  // listed or deleted again.
  if (pair.Group.isEmpty() || pair.Form.isEmpty() || Val(pair.GroupId) == 0) {
    ShowMessage(state_, QStringLiteral("Cannot save this item"), BoxIcon::Information);
    return false;
  }
  for (const SubscriptionPair& other : others)
    if (other.SamePair(pair) || (other.Group == pair.Group && other.Form == pair.Form)) {
      ShowMessage(state_,
                  QStringLiteral(
                      "Cannot save this item - a Subscription relationship already exists between %1 and %2")
                      .arg(pair.Group, pair.Form),
                  BoxIcon::Information);
      return false;
    }
  const BusyPointer busy(state_);
  if (ReplaceRows(state_, PairSwap(pair))) return true;
  ShowMessage(
      state_,
      QStringLiteral("Error: Unable to save the Subscription relationship between %1 and %2 in library %3 - "
                     "nothing was changed")
          .arg(pair.Group, pair.Form, ConnectedLibraryName(state_)),
      BoxIcon::Critical);
  return false;
}

bool SubscriptionForms::Delete(const SubscriptionPair& pair) {
  // Deletes every row matching the pair, duplicates included, and reports true only when at least
  // one went.
  return RowsChanged(state_, QStringLiteral("DELETE FROM [OWNER].TREL_SETTINGS WHERE (") + kFamily +
                                 QStringLiteral(" AND SUB_KEY = 'SEARCH_FORMS') AND ") + PairValues(pair)) >
         0;
}

}  // namespace amb
