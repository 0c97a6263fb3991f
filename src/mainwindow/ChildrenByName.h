#pragma once
// A window's children reached by name, each found by a search of the window once: a run sets and
// reads its labels and boxes many times a document, and a search walks every child of the window.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace amb {

template <class T>
class ChildrenByName {
 public:
  // The child of `root` named `name`; a child since destroyed or renamed is searched for again, and
  // a name not found is not kept, so a child made later is found.
  T* Find(const QObject* root, const QString& name) const {
    if (!root || name.isEmpty()) return nullptr;
    if (const auto kept = found_.constFind(name);
        kept != found_.cend() && *kept && (*kept)->objectName() == name)
      return *kept;
    T* child = root->findChild<T*>(name);
    if (child)
      found_.insert(name, child);
    else
      found_.remove(name);
    return child;
  }

  void Clear() { found_.clear(); }

 private:
  mutable QHash<QString, QPointer<T>> found_;
};

}  // namespace amb
