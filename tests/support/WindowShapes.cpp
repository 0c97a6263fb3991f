// Builds each shape wrong and sound, shows it and runs the check on both.
#include "WindowShapes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>

namespace amb::test {

// Each shape gets a fresh window built wrong, then sound. The check's lines are joined into one
// text, which must name the shape's `found` part only for the wrong build and be empty for the
// sound one.
void ExpectEachShapeFoundAndItsTwinSound(std::span<const WindowShape> shapes,
                                         const std::function<QStringList(const QWidget&)>& check) {
  for (const WindowShape& shape : shapes)
    for (const bool wrong : {true, false}) {
      SCOPED_TRACE(std::string(shape.name) + (wrong ? " (wrong)" : " (sound)"));
      QWidget window;
      window.resize(400, 300);
      shape.build(window, wrong);
      window.show();
      // Runs the events queued by the show, such as layout, before the check reads the window.
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      const QString found = check(window).join(u'\n');
      // Works both ways: a wrong build that lacks the text fails, and so does a sound one that has
      // it.
      EXPECT_EQ(found.contains(QLatin1String(shape.found)), wrong) << found.toStdString();
      if (!wrong) {
        EXPECT_TRUE(found.isEmpty()) << found.toStdString();
      }
    }
}

}  // namespace amb::test
