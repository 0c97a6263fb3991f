#pragma once
// The keys under which a rules replacement writes its rows aside, and who holds them, its own or an
// administration save's (whose rows may lie in another table). The copy that writes them holds a
// claim on their token on its machine for as long as they are its, and names its station in a
// holder row of the library; a copy of the same station that finds that claim free knows the
// replacement was stopped, and removes what it left. Another station's rows stay: only a copy on
// that station can tell whether they are still someone's.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

struct AsideKeys {
  QString Token;
  QString Incoming;  // the new rows, until they take the old ones' place
  QString Replaced;  // the old rows, once they stepped aside
};

// What a holder row's rows are, and so how a stopped replacement's rows are found: the rules' keys,
// a subscription family's "<subKey>_NEW_<token>" and "<subKey>_OLD_<token>" (the kind names the
// sub-key), or the proxy rows of type <token> and the one below it.
QString RulesAsideKind();
QString ProxyAsideKind();

// Holds the keys of one replacement for its scope: a token, its claim and its holder row. A state
// without claims writes no holder row, so nobody removes what it leaves.
class AsideHold {
 public:
  explicit AsideHold(SharedState& state);
  // The rows of `kind` that a save writes aside under `token`, a token no other save uses.
  AsideHold(SharedState& state, const QString& token, const QString& kind);
  ~AsideHold();
  AsideHold(const AsideHold&) = delete;
  AsideHold& operator=(const AsideHold&) = delete;

  const AsideKeys& Keys() const { return keys_; }

 private:
  SharedState& state_;
  AsideKeys keys_;
  bool claimed_ = false;
};

// The keys of rules rows written aside that no holder row names, each with its number of rows: an
// import stopped before the program wrote holder rows left them, and nothing removes them but a DBA
// (docs/operating.md). Empty when there are none or they cannot be read.
QStringList UnheldAsideRows(SharedState& state);

// Removes the rows, and then the holder rows, of the replacements and saves of this station whose
// token no living copy on this machine holds. A holder row that cannot be read or judged is left.
void RemoveStoppedAsideRows(SharedState& state);

}  // namespace amb
