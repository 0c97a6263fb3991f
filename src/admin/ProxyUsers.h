#pragma once
// The proxy users window's work apart from its widgets: the connected library's proxy pairs
// (TREL_PROXY rows of type 2 whose two users exist), and saving and deleting one pair. A pair is
// known by its two users' SYSTEM_IDs; saving replaces every row of the pair by one row as one change.
#include <QString>
#include <vector>

namespace amb {

struct SharedState;

struct ProxyPair {
  QString Source;  // user ids as stored
  QString Target;
  QString SourceId;  // PEOPLE.SYSTEM_ID
  QString TargetId;
  int Rights = 1;  // 1 add only, 2 add and remove

  bool SamePair(const ProxyPair& other) const {
    return SourceId == other.SourceId && TargetId == other.TargetId;
  }
};

// The two entries of the rights list, in order; an entry's value is its leading number.
const QStringList& AccessRightsEntries();

class ProxyUsers {
 public:
  explicit ProxyUsers(SharedState& state);

  std::vector<ProxyPair> Load();
  // Saves `pair` unless it is incomplete, names one user twice, or is one of `others` (the listed
  // pairs other than the one being edited); the user is told why not. True when it was stored.
  bool Save(const ProxyPair& pair, const std::vector<ProxyPair>& others);
  // Deletes the pair's rows of type 2; true when there were any.
  bool Delete(const ProxyPair& pair);

 private:
  SharedState& state_;
};

}  // namespace amb
