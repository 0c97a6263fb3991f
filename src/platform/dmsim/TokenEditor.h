#pragma once
// A statement's tokens seen by their significant tokens (no blanks, no comments), with the
// bracket depth of each and edits that change the text of single tokens. Positions stay stable
// while edits are made, so every rewrite can be planned on the statement as written.
#include <QString>
#include <vector>

#include "platform/dmsim/SqlLexer.h"

namespace amb::dmsim {

class TokenEditor {
 public:
  explicit TokenEditor(std::vector<Token> tokens);

  int Size() const { return static_cast<int>(sig_.size()); }
  // The p-th significant token; positions outside give an empty token of kind Other.
  const Token& At(int p) const;
  bool IsWord(int p, const char* upperWord) const { return At(p).IsWord(upperWord); }
  bool IsKind(int p, TokenKind kind) const { return p >= 0 && p < Size() && At(p).Kind == kind; }
  // Depth outside of brackets is 0; a "(" and its ")" carry the depth around them.
  int Depth(int p) const { return p >= 0 && p < Size() ? depth_[p] : 0; }
  // The position of the bracket that closes or opens the one at p, or -1.
  int Match(int p) const { return p >= 0 && p < Size() ? match_[p] : -1; }
  bool Balanced() const { return balanced_; }

  // The last position of the region that starts at p and stays at p's depth or deeper.
  int ScopeEnd(int p) const;
  // The first position in [from, to] at `depth` holding the word, or -1.
  int FindWord(int from, int to, const char* upperWord, int depth) const;
  // The text of the significant tokens p..q joined by single blanks (for comparing expressions).
  QString Span(int p, int q) const;
  // The text from token p to token q, blanks and the edits made so far included.
  QString Source(int p, int q) const;

  void Replace(int p, const QString& text);
  void Erase(int p);
  // Removes tokens p..q and everything between them.
  void EraseRange(int p, int q);
  void Append(int p, const QString& text);   // after token p
  void Prepend(int p, const QString& text);  // before token p
  // Puts `open` before token p and `close` after token q. Wraps nest by their reach: one that
  // covers more tokens encloses one that covers fewer; of two over the same tokens the later
  // encloses the earlier. Text prepended or appended to a token stays outside every wrap on it.
  void Wrap(int p, int q, const QString& open, const QString& close);

  QString Text() const;

 private:
  struct Wrapper {
    int Reach = 0;  // tokens covered after the first
    int Order = 0;  // the how-manieth wrap
    QString Text;
  };

  QString RawText(int rawIndex) const;
  // The token with the wraps that open before it and close after it.
  QString WrappedText(int rawIndex) const;

  std::vector<Token> tokens_;
  std::vector<int> sig_;
  std::vector<int> depth_;
  std::vector<int> match_;
  std::vector<bool> erased_;
  std::vector<bool> replaced_;
  std::vector<QString> replacement_;
  std::vector<QString> before_;
  std::vector<QString> after_;
  std::vector<std::vector<Wrapper>> opens_;
  std::vector<std::vector<Wrapper>> closes_;
  int wraps_ = 0;
  bool balanced_ = true;
  Token none_;
};

}  // namespace amb::dmsim
