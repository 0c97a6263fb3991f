#pragma once
// A window check tried on the shapes it must catch: each shape is built in a window of 400x300
// twice, as it goes wrong and sound; the check names the wrong one and finds nothing in the sound.
#include <QStringList>
#include <functional>
#include <span>

class QWidget;

namespace amb::test {

struct WindowShape {
  const char* name;
  const char* found;  // a part of the line the check writes for the wrong one
  std::function<void(QWidget&, bool wrong)> build;
};

void ExpectEachShapeFoundAndItsTwinSound(std::span<const WindowShape> shapes,
                                         const std::function<QStringList(const QWidget&)>& check);

}  // namespace amb::test
