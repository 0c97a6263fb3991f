#pragma once
// The machine-wide claim on a workstation name. Copies of the program that different users start on
// one machine work the libraries under the same workstation name, and each takes every row held
// under that name as its own; so only the copy holding the name's claim may work under it. The
// claim is an advisory lock on a file of a folder that every user of the machine reaches: the
// system's lock dies with the process that holds it, so a copy that was killed never leaves a claim
// behind, whatever is left of the file.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace amb::host {

class Environment;

enum class ClaimOutcome {
  Taken,          // this process holds the claim now
  HeldElsewhere,  // another living process holds it
  Failed,         // the claim could not be made (the folder or the file cannot be used)
};

struct ClaimAnswer {
  ClaimOutcome Outcome = ClaimOutcome::Failed;
  // HeldElsewhere: who holds it and for what, as the holder wrote it ("" when it could not be read):
  // any user may write the file, so the text is the user's to make safe before showing it. Failed:
  // why, and for a file this user may not open, whose it is and what to do.
  QString Detail;
};

class StationClaims {
 public:
  // Claims are made in `folder`.
  explicit StationClaims(QString folder);
  ~StationClaims();
  StationClaims(const StationClaims&) = delete;
  StationClaims& operator=(const StationClaims&) = delete;

  // The folder every user of this machine shares: the variable AMBRELLIS_CLAIM_DIR when set, else
  // the system's lock folder (/run/lock, else /var/lock, whichever the machine has), else /tmp;
  // never a folder of the user's own or of the process's environment. A claim in a folder this
  // user may not make files in fails, and says so.
  static QString MachineFolder(const Environment& environment);

  // Takes the claim on `station` (letter case does not count), naming this process, its user and
  // `doing` (what it works at) for the copies refused meanwhile. A claim this process holds already
  // is taken once more, naming its new `doing` until the matching Release; each Take that answers
  // Taken needs its Release.
  ClaimAnswer Take(const QString& station, const QString& doing = {});
  void Release(const QString& station);
  // Lets go a claim named after one piece of work, which no copy takes again once it is done, and
  // removes its file: a copy that opened the file meanwhile finds the claim free, as it now is.
  void Retire(const QString& name);
  // Lets every claim go at once, for a process that ends from within the work that holds them.
  void ReleaseAll();
  bool Holds(const QString& station) const;
  // What the claims held now are taken for: the latest `doing` of each, those given.
  QStringList WorkInHand() const;

  const QString& Folder() const { return folder_; }
  QString PathFor(const QString& station) const;

 private:
  struct Held {
    int Descriptor = -1;
    std::vector<QString> Texts;   // the holder's text of each Take not yet released, the latest last
    std::vector<QString> Doings;  // the `doing` of each of those Takes
  };
  QString folder_;
  std::map<QString, Held> held_;
};

// Holds a claim taken for a scope; Taken() tells whether the Take succeeded.
class ScopedClaim {
 public:
  ScopedClaim(StationClaims& claims, QString station, const QString& doing = {});
  ~ScopedClaim();
  ScopedClaim(const ScopedClaim&) = delete;
  ScopedClaim& operator=(const ScopedClaim&) = delete;
  const ClaimAnswer& Answer() const { return answer_; }
  bool Taken() const { return answer_.Outcome == ClaimOutcome::Taken; }

 private:
  StationClaims& claims_;
  QString station_;
  ClaimAnswer answer_;
};

}  // namespace amb::host
