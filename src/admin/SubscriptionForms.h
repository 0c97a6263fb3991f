#pragma once
// The subscription forms window's pairs apart from its widgets: the connected library's group and
// form pairs (SEARCH_FORMS rows of TREL_SETTINGS whose group exists), and saving and deleting one
// pair. A pair is known by its group's SYSTEM_ID and its form's name; saving replaces every row of
// the pair by one row as one change.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

struct SubscriptionPair {
  QString Group;    // GROUP_ID as stored
  QString GroupId;  // GROUPS.SYSTEM_ID
  QString Form;     // FORM_NAME

  bool SamePair(const SubscriptionPair& other) const {
    return GroupId == other.GroupId && Form == other.Form;
  }
};

class SubscriptionForms {
 public:
  explicit SubscriptionForms(SharedState& state);

  std::vector<SubscriptionPair> Load();
  // Saves `pair` unless it is incomplete or is one of `others` (the listed pairs other than the one
  // being edited); the user is told why not. True when it was stored.
  bool Save(const SubscriptionPair& pair, const std::vector<SubscriptionPair>& others);
  // True when rows of the pair were deleted.
  bool Delete(const SubscriptionPair& pair);

 private:
  SharedState& state_;
};

}  // namespace amb
