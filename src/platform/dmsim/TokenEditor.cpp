/*
 * Indexes a statement's tokens by their significant ones and keeps edits beside each raw token, so
 * positions never shift while rewrites are planned. The constructor sizes every per-token vector
 * to the raw token count, lists significant raw indexes in sig_, and pairs brackets with their
 * depths in one pass. Edit calls take significant positions and map them through sig_ to raw
 * indexes. Source and Text rebuild output per raw token as before-text, wrapped token, then
 * after-text.
 */
#include "platform/dmsim/TokenEditor.h"

#include <algorithm>

namespace amb::dmsim {

TokenEditor::TokenEditor(std::vector<Token> tokens) : tokens_(std::move(tokens)) {
  const size_t n = tokens_.size();
  erased_.assign(n, false);
  replaced_.assign(n, false);
  replacement_.resize(n);
  before_.resize(n);
  after_.resize(n);
  opens_.resize(n);
  closes_.resize(n);
  for (size_t i = 0; i < n; ++i)
    if (tokens_[i].IsSignificant()) sig_.push_back(static_cast<int>(i));
  depth_.assign(sig_.size(), 0);
  match_.assign(sig_.size(), -1);
  std::vector<int> open;
  int depth = 0;
  // A stack of open brackets pairs each ")" with the latest unmatched "("; a stray ")" marks the
  // statement unbalanced and keeps match -1. Example: "( a ( b ) )" gets depths 0,1,1,2,1,0.
  for (int p = 0; p < Size(); ++p) {
    const Token& t = tokens_[sig_[p]];
    if (t.Kind == TokenKind::LeftParen) {
      depth_[p] = depth++;
      open.push_back(p);
    } else if (t.Kind == TokenKind::RightParen) {
      if (open.empty()) {
        balanced_ = false;
        depth_[p] = 0;
        continue;
      }
      depth_[p] = --depth;
      match_[p] = open.back();
      match_[open.back()] = p;
      open.pop_back();
    } else {
      depth_[p] = depth;
    }
  }
  // Each unclosed "(" keeps match -1.
  if (!open.empty()) balanced_ = false;
}

const Token& TokenEditor::At(int p) const {
  return p >= 0 && p < Size() ? tokens_[sig_[p]] : none_;
}

int TokenEditor::ScopeEnd(int p) const {
  const int d = Depth(p);
  int q = p;
  // The bracket that closes the enclosing region carries the depth outside it, so it ends the scan.
  while (q + 1 < Size() && Depth(q + 1) >= d && At(q + 1).Kind != TokenKind::Semicolon) ++q;
  return q;
}

int TokenEditor::FindWord(int from, int to, const char* upperWord, int depth) const {
  for (int p = std::max(from, 0); p <= to && p < Size(); ++p)
    if (Depth(p) == depth && IsWord(p, upperWord)) return p;
  return -1;
}

QString TokenEditor::Span(int p, int q) const {
  QString out;
  for (int k = p; k <= q && k < Size(); ++k) {
    if (k > p) out += u' ';
    const Token& t = At(k);
    out += t.Kind == TokenKind::Word ? t.Upper : t.Text;
  }
  return out;
}

QString TokenEditor::Source(int p, int q) const {
  if (p < 0 || q < p || q >= Size()) return QString();
  QString out;
  // Walks raw indexes from sig_[p] to sig_[q], so blanks and comments between the two tokens are
  // kept.
  for (int i = sig_[p]; i <= sig_[q]; ++i) out += before_[i] + WrappedText(i) + after_[i];
  return out;
}

void TokenEditor::Replace(int p, const QString& text) {
  if (p < 0 || p >= Size()) return;
  replaced_[sig_[p]] = true;
  replacement_[sig_[p]] = text;
  // A later Replace undoes an earlier erase of the same token.
  erased_[sig_[p]] = false;
}

void TokenEditor::Erase(int p) {
  EraseRange(p, p);
}

void TokenEditor::EraseRange(int p, int q) {
  if (p < 0 || q < p || q >= Size()) return;
  // Marks raw tokens, blanks between them included; their before/after text and wraps are still
  // emitted.
  for (int i = sig_[p]; i <= sig_[q]; ++i) erased_[i] = true;
}

void TokenEditor::Append(int p, const QString& text) {
  if (p < 0 || p >= Size()) return;
  after_[sig_[p]] += text;
}

void TokenEditor::Prepend(int p, const QString& text) {
  if (p < 0 || p >= Size()) return;
  // Each Prepend lands in front of earlier ones, while Append adds after earlier appends.
  before_[sig_[p]] = text + before_[sig_[p]];
}

void TokenEditor::Wrap(int p, int q, const QString& open, const QString& close) {
  if (p < 0 || q < p || q >= Size()) return;
  // The counter grows on every call, so wraps of equal reach nest by call order.
  const int order = wraps_++;
  if (!open.isEmpty()) opens_[sig_[p]].push_back({q - p, order, open});
  if (!close.isEmpty()) closes_[sig_[q]].push_back({q - p, order, close});
}

QString TokenEditor::WrappedText(int i) const {
  if (opens_[i].empty() && closes_[i].empty()) return RawText(i);
  // Opens go widest first and, at equal reach, latest first; closes use the reverse order, so each
  // close pairs with its open.
  auto outerFirst = [](const Wrapper& a, const Wrapper& b) {
    return a.Reach != b.Reach ? a.Reach > b.Reach : a.Order > b.Order;
  };
  std::vector<Wrapper> opens = opens_[i];
  std::vector<Wrapper> closes = closes_[i];
  std::sort(opens.begin(), opens.end(), outerFirst);
  std::sort(closes.begin(), closes.end(),
            [&](const Wrapper& a, const Wrapper& b) { return outerFirst(b, a); });
  QString out;
  for (const Wrapper& w : opens) out += w.Text;
  out += RawText(i);
  for (const Wrapper& w : closes) out += w.Text;
  return out;
}

QString TokenEditor::RawText(int i) const {
  if (erased_[i]) return QString();
  return replaced_[i] ? replacement_[i] : tokens_[i].Text;
}

namespace {

// Adds a piece of output; where edits left two blanks side by side, one is enough.
void Emit(QString& out, const QString& piece) {
  // Example: out "x " plus piece " y" gives "x y".
  if (piece.isEmpty()) return;
  if (piece.front() == u' ' && out.endsWith(u' '))
    out += QStringView(piece).mid(1);
  else
    out += piece;
}

}  // namespace

QString TokenEditor::Text() const {
  QString out;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    Emit(out, before_[i]);
    Emit(out, WrappedText(static_cast<int>(i)));
    Emit(out, after_[i]);
  }
  return out;
}

}  // namespace amb::dmsim
