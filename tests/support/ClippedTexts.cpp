// Finds the texts of a window that are cut: each caption is laid out in the room its control gives
// it, and its place followed up to the window through every frame around it.
#include "ClippedTexts.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QToolButton>
#include <optional>

namespace amb::test {

namespace {

// Where a text is drawn in its control and the room the control gives it.
struct Placed {
  QRect room;
  QRect text;
};

// A framed label without an indent of its own indents its text by half an x on the sides it is
// aligned to, as the label lays it out.
QRect IndentedRoom(const QLabel& label, QRect room) {
  int indent = label.indent();
  if (indent < 0 && label.frameWidth() > 0)
    indent = label.fontMetrics().horizontalAdvance(u'x') / 2 - label.margin();
  if (indent <= 0) return room;
  const Qt::Alignment alignment = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
  if (alignment & Qt::AlignLeft) room.setLeft(room.left() + indent);
  if (alignment & Qt::AlignRight) room.setRight(room.right() - indent);
  if (alignment & Qt::AlignTop) room.setTop(room.top() + indent);
  if (alignment & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  return room;
}

std::optional<Placed> LabelText(const QLabel& label) {
  if (label.text().isEmpty() || Qt::mightBeRichText(label.text())) return std::nullopt;
  const QRect room =
      IndentedRoom(label, label.contentsRect().marginsRemoved(
                              QMargins(label.margin(), label.margin(), label.margin(), label.margin())));
  // A label that breaks a word too wide for it (the property "wrapsAnywhere") is as tall as it says.
  if (label.property("wrapsAnywhere").toBool())
    return Placed{room, QRect(room.topLeft(), QSize(room.width(), label.heightForWidth(label.width()) -
                                                                      (label.height() - room.height())))};
  int flags = static_cast<int>(label.alignment());
  if (label.wordWrap()) flags |= Qt::TextWordWrap;
  if (label.buddy()) flags |= Qt::TextShowMnemonic;
  return Placed{room, label.fontMetrics().boundingRect(room, flags, label.text())};
}

QStyleOptionButton ButtonOption(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  return option;
}

// A check box or an option button: its caption right of the box; a caption that wraps (the
// property "captionWraps") runs to the control's right edge on as many lines as it needs.
std::optional<Placed> CaptionText(const QAbstractButton& button, QStyle::SubElement contents) {
  if (button.text().isEmpty()) return std::nullopt;
  const QStyleOptionButton option = ButtonOption(button);
  QRect room = button.style()->subElementRect(contents, &option, &button);
  int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
  if (button.property("captionWraps").toBool()) {
    room.setRight(button.rect().right());
    flags |= Qt::TextWordWrap;
  }
  return Placed{room, button.fontMetrics().boundingRect(room, flags, button.text())};
}

std::optional<Placed> PushButtonText(const QPushButton& button) {
  if (button.text().isEmpty()) return std::nullopt;
  const QStyleOptionButton option = ButtonOption(button);
  const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  return Placed{
      room, button.fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, button.text())};
}

// A tool button with a caption and no picture: the room its style gives the caption (a style
// sheet's border and padding too) is what its size hint measures.
std::optional<Placed> ToolButtonText(const QToolButton& button) {
  if (button.text().isEmpty() || !button.icon().isNull()) return std::nullopt;
  const QSize needed(button.sizeHint().width(), button.fontMetrics().height());
  const QRect room = button.rect();
  const QPoint corner((room.width() - needed.width()) / 2, (room.height() - needed.height()) / 2);
  return Placed{room, QRect(corner, needed)};
}

std::optional<Placed> GroupTitle(const QGroupBox& box) {
  if (box.title().isEmpty()) return std::nullopt;
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box.isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect title =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  const QSize needed = box.fontMetrics().size(Qt::TextShowMnemonic, box.title());
  return Placed{box.rect(), QRect(title.topLeft(), needed)};
}

std::optional<Placed> TextOf(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return LabelText(*label);
  if (const auto* box = qobject_cast<const QCheckBox*>(&control))
    return CaptionText(*box, QStyle::SE_CheckBoxContents);
  if (const auto* option = qobject_cast<const QRadioButton*>(&control))
    return CaptionText(*option, QStyle::SE_RadioButtonContents);
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) return PushButtonText(*button);
  if (const auto* button = qobject_cast<const QToolButton*>(&control)) return ToolButtonText(*button);
  if (const auto* box = qobject_cast<const QGroupBox*>(&control)) return GroupTitle(*box);
  return std::nullopt;
}

QString TextWord(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(&control)) return box->title();
  return {};
}

// Within a scroll area's viewport a text may stand beyond the edges, as long as a shown scroll bar
// reaches its far end. `text` is in the viewport's coordinates.
bool ScrollsIntoSight(const QAbstractScrollArea& area, const QRect& text) {
  const QRect view = area.viewport()->rect();
  const QScrollBar* across = area.horizontalScrollBar();
  const QScrollBar* down = area.verticalScrollBar();
  const QRect content = text.translated(across->value(), down->value());
  const bool wide = content.left() < 0 || content.right() > view.right() + across->maximum();
  const bool tall = content.top() < 0 || content.bottom() > view.bottom() + down->maximum();
  const bool acrossNeeded = content.right() > view.right();
  const bool downNeeded = content.bottom() > view.bottom();
  return !wide && !tall && (!acrossNeeded || across->isVisibleTo(&area)) &&
         (!downNeeded || down->isVisibleTo(&area));
}

enum class Sight { Whole, Cut, Unseen };

// Follows `rect` (in `control`'s coordinates) up to the window: every frame around it shows it
// whole, or scrolls to it; a rect no frame shows any part of is out of sight, not cut.
Sight SightOf(const QWidget& control, QRect rect, const QWidget& window) {
  for (const QWidget* inner = &control; inner != &window; inner = inner->parentWidget()) {
    const QWidget* outer = inner->parentWidget();
    if (!outer) break;
    rect.translate(inner->pos());
    const QRect room = outer->rect();
    if (room.contains(rect)) continue;
    if (!room.intersects(rect)) return Sight::Unseen;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
    if (!area || area->viewport() != outer || !ScrollsIntoSight(*area, rect)) return Sight::Cut;
    rect = rect.intersected(room);
  }
  return Sight::Whole;
}

// A control paints anywhere in its own rect: a text fits when it is no wider than the room its
// control gives it and stays inside the control. A line's box holds room above its capitals (for
// accents) and below its letters (for the tails of g and y): the first and last lines may lose
// that much at the control's edges and still read whole.
bool Fits(const QWidget& control, const Placed& placed) {
  const QFontMetrics metrics = control.fontMetrics();
  const QRect letters =
      placed.text.adjusted(0, metrics.ascent() - metrics.capHeight(), 0, -metrics.descent());
  return placed.text.width() <= placed.room.width() && control.rect().contains(letters);
}

}  // namespace

QStringList ClippedTexts(const QWidget& window) {
  QStringList cut;
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window)) continue;
    const std::optional<Placed> placed = TextOf(*control);
    if (!placed) continue;
    if (SightOf(*control, control->rect(), window) == Sight::Unseen) continue;
    if (Fits(*control, *placed) && SightOf(*control, placed->text, window) != Sight::Cut) continue;
    const QString name = control->objectName().isEmpty()
                             ? QString::fromLatin1(control->metaObject()->className())
                             : control->objectName();
    const QRect& text = placed->text;
    cut << QStringLiteral("%1: %2 (needs %3x%4 at %5,%6 of %7x%8)")
               .arg(name, TextWord(*control), QString::number(text.width()), QString::number(text.height()),
                    QString::number(text.x()), QString::number(text.y()), QString::number(control->width()),
                    QString::number(control->height()));
  }
  return cut;
}

}  // namespace amb::test
