// Finds the texts of a window that are cut: each caption is laid out in the room its control gives
// it, and its place followed up to the window through every frame around it.
#include "ClippedTexts.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <optional>
#include <vector>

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

// A rich text takes the size its document needs, at the label's width when it wraps.
Placed RichLabelText(const QLabel& label) {
  const QSize needed = label.wordWrap() ? QSize(label.width(), label.heightForWidth(label.width()))
                                        : label.minimumSizeHint().expandedTo(label.sizeHint());
  return Placed{label.rect(),
                QStyle::alignedRect(label.layoutDirection(), label.alignment(), needed, label.rect())};
}

std::optional<Placed> LabelText(const QLabel& label) {
  if (label.text().isEmpty()) return std::nullopt;
  if (label.textFormat() == Qt::RichText ||
      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text())))
    return RichLabelText(label);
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

// A drop-down list's chosen text in the field its style leaves beside the arrow.
std::optional<Placed> ComboText(const QComboBox& combo) {
  if (combo.isEditable() || combo.currentText().isEmpty()) return std::nullopt;
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.currentText = combo.currentText();
  option.editable = false;
  const QRect room =
      combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  const QSize needed = combo.fontMetrics().size(Qt::TextSingleLine, combo.currentText());
  return Placed{room, QRect(QPoint(room.left(), room.top() + (room.height() - needed.height()) / 2), needed)};
}

std::optional<Placed> TextOf(const QWidget& control) {
  if (const auto* combo = qobject_cast<const QComboBox*>(&control)) return ComboText(*combo);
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
  if (const auto* combo = qobject_cast<const QComboBox*>(&control)) return combo->currentText();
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

enum class Sight { Whole, Cut, Outside };

// Follows `rect` (in `control`'s coordinates) up to the window: every frame around it shows it
// whole, or scrolls to it. A rect no frame shows any part of, and no scroll bar reaches, stands
// outside its frame: a user never sees it.
Sight SightOf(const QWidget& control, QRect rect, const QWidget& window) {
  for (const QWidget* inner = &control; inner != &window; inner = inner->parentWidget()) {
    const QWidget* outer = inner->parentWidget();
    if (!outer) break;
    rect.translate(inner->pos());
    const QRect room = outer->rect();
    if (room.contains(rect)) continue;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
    if (area && area->viewport() == outer && ScrollsIntoSight(*area, rect)) {
      if (!room.intersects(rect)) return Sight::Whole;  // scrolled away, and a scroll bar reaches it
      rect = rect.intersected(room);
      continue;
    }
    return room.intersects(rect) ? Sight::Cut : Sight::Outside;
  }
  return Sight::Whole;
}

// The part of `rect` (in `control`'s coordinates) that its frames show, in the window's.
QRect ShownPart(const QWidget& control, QRect rect, const QWidget& window) {
  for (const QWidget* inner = &control; inner != &window && inner->parentWidget();
       inner = inner->parentWidget()) {
    rect.translate(inner->pos());
    rect = rect.intersected(inner->parentWidget()->rect());
  }
  return rect;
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

QString NameOf(const QWidget& control) {
  return control.objectName().isEmpty() ? QString::fromLatin1(control.metaObject()->className())
                                        : control.objectName();
}

// A list's column headings: each section at least as wide as its heading asks.
void CutHeadings(const QHeaderView& header, QStringList& cut) {
  if (header.orientation() != Qt::Horizontal || !header.model()) return;
  for (int section = 0; section < header.count(); ++section) {
    if (header.isSectionHidden(section)) continue;
    const QString text = header.model()->headerData(section, Qt::Horizontal).toString();
    if (text.isEmpty()) continue;
    const int needed = header.fontMetrics().horizontalAdvance(text) +
                       2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    if (header.sectionSize(section) < needed)
      cut << QStringLiteral("%1: heading %2 (needs %3 of %4)")
                 .arg(NameOf(*header.parentWidget()), text, QString::number(needed),
                      QString::number(header.sectionSize(section)));
  }
}

// A tree's entries: each column at least as wide as the entries shown in it ask (a tree that
// elides an entry instead of scrolling sideways to it cuts it).
void CutEntries(const QTreeView& tree, QStringList& cut) {
  const QHeaderView* header = tree.header();
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    const int needed = static_cast<const QAbstractItemView&>(tree).sizeHintForColumn(column);
    if (header->sectionSize(column) < needed)
      cut << QStringLiteral("%1: entries of column %2 (need %3 of %4)")
                 .arg(NameOf(tree), QString::number(column), QString::number(needed),
                      QString::number(header->sectionSize(column)));
  }
}

// A tab strip's captions: each tab at least as wide as its caption and the room the style keeps
// around it.
void CutTabs(const QTabBar& bar, QStringList& cut) {
  const int space = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
  for (int tab = 0; tab < bar.count(); ++tab) {
    const QString text = bar.tabText(tab);
    if (text.isEmpty() || !bar.isTabVisible(tab)) continue;
    const int needed = bar.fontMetrics().size(Qt::TextShowMnemonic, text).width() + space;
    const QRect place = bar.tabRect(tab);
    const bool shownWhole = bar.rect().contains(place) || bar.usesScrollButtons();
    if (place.width() < needed || !shownWhole)
      cut << QStringLiteral("%1: tab %2 (needs %3 of %4)")
                 .arg(NameOf(bar), text, QString::number(needed), QString::number(place.width()));
  }
}

// The template language's tokens: a name, or names joined by points, between percent signs.
const QRegularExpression& TokenPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("%[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*%"));
  return pattern;
}

// The lines a wrapped text stands in: a control that breaks its lines itself says them; others
// wrap at word boundaries as the toolkit does.
QStringList WrappedLines(const QWidget& control, const QString& text, int width) {
  QStringList lines;
  const int index = control.metaObject()->indexOfMethod("ShownLines()");
  if (index >= 0) {
    control.metaObject()->method(index).invoke(const_cast<QWidget*>(&control), Qt::DirectConnection,
                                               Q_RETURN_ARG(QStringList, lines));
    return lines;
  }
  QTextLayout layout(text, control.font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    lines << text.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

// A token of the template language reads whole on one line.
void BrokenTokens(const QWidget& control, const Placed& placed, QStringList& cut) {
  const QLabel* label = qobject_cast<const QLabel*>(&control);
  const bool wraps = (label && (label->wordWrap() || label->property("wrapsAnywhere").toBool())) ||
                     control.property("captionWraps").toBool();
  const QString text = TextWord(control);
  if (!wraps || !text.contains(u'%')) return;
  const QStringList lines = WrappedLines(control, text, placed.room.width());
  QList<qsizetype> breaks;
  qsizetype at = 0;
  for (const QString& line : lines) breaks << (at += line.size());
  const QString joined = lines.join(QString());
  for (auto match = TokenPattern().globalMatch(joined); match.hasNext();) {
    const QRegularExpressionMatch token = match.next();
    const qsizetype start = token.capturedStart();
    if (start > 0 && QStringLiteral("([{\"'").contains(joined[start - 1]) && breaks.contains(start))
      cut << QStringLiteral("%1: token %2 parted from its \"%3\" \"%4\"")
                 .arg(NameOf(control), token.captured(), joined.mid(start - 1, 1),
                      lines.join(QStringLiteral("\" / \"")));
    for (const qsizetype end : breaks)
      if (end > token.capturedStart() && end < token.capturedEnd())
        cut << QStringLiteral("%1: token %2 broken across lines \"%3\"")
                   .arg(NameOf(control), token.captured(), lines.join(QStringLiteral("\" / \"")));
  }
}

// A text that wraps in a scrolling panel wraps within the panel's width: one a reader has to scroll
// sideways, line after line, is cut at the panel's edge.
void WiderThanItsPanel(const QWidget& control, QStringList& cut) {
  const auto* label = qobject_cast<const QLabel*>(&control);
  if (!label || !(label->wordWrap() || label->property("wrapsAnywhere").toBool())) return;
  const QWidget* page = label->parentWidget();
  const auto* area = page ? qobject_cast<const QAbstractScrollArea*>(page->parentWidget()) : nullptr;
  if (!area || area->viewport() != page) return;
  if (label->width() > page->width())
    cut << QStringLiteral("%1: wraps wider than its panel (%2 of %3)")
               .arg(NameOf(control), QString::number(label->width()), QString::number(page->width()));
}

// A window's frame stands within the room its screen leaves free.
void BeyondTheScreen(const QWidget& window, QStringList& cut) {
  if (!window.isWindow() || !window.isVisible() || !window.screen()) return;
  const QRect room = window.screen()->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (!room.contains(frame))
    cut << QStringLiteral("%1: window %2x%3 at %4,%5 beyond the screen's %6x%7")
               .arg(NameOf(window), QString::number(frame.width()), QString::number(frame.height()),
                    QString::number(frame.x()), QString::number(frame.y()), QString::number(room.width()),
                    QString::number(room.height()));
}

}  // namespace

// Lines of text are as tall as the font's ascent and descent: where one caption's box reaches into
// the next one's by no more than the upper one's descent, only the room below its letters' feet is
// shared, and the two read apart.
bool StandOnOneAnother(const QWidget& one, const QRect& oneText, const QWidget& other,
                       const QRect& otherText) {
  const QRect shared = oneText.intersected(otherText);
  if (shared.isEmpty()) return false;
  const QWidget& upper = oneText.top() <= otherText.top() ? one : other;
  return shared.height() > upper.fontMetrics().descent();
}

// Where each tab of a strip draws its caption: in the middle of the tab.
void TabCaptions(const QTabBar& bar, std::vector<std::pair<const QWidget*, QRect>>& captions,
                 QStringList& words) {
  for (int tab = 0; tab < bar.count(); ++tab) {
    if (bar.tabText(tab).isEmpty() || !bar.isTabVisible(tab)) continue;
    const QSize needed = bar.fontMetrics().size(Qt::TextShowMnemonic, bar.tabText(tab));
    const QRect place = bar.tabRect(tab);
    const QRect text(place.center() - QPoint(needed.width() / 2, needed.height() / 2), needed);
    captions.push_back({&bar, ShownPart(bar, text, *bar.window())});
    words << bar.tabText(tab);
  }
}

// A caption and another that can meet: not the caption of a control and a part of that control,
// unless the control is a frame whose title stands over what it holds.
bool CanMeet(const QWidget& one, const QWidget& other) {
  if (&one == &other) return qobject_cast<const QTabBar*>(&one) != nullptr;
  if (one.isAncestorOf(&other)) return qobject_cast<const QGroupBox*>(&one) != nullptr;
  if (other.isAncestorOf(&one)) return qobject_cast<const QGroupBox*>(&other) != nullptr;
  return true;
}

// Two captions of a window that stand on one another, wherever they stand in it: a caption
// wrapped onto more lines than its place was laid out for runs into the control below it, a
// frame's title grown taller than the room above what it holds runs into the tabs below it.
void OverlappingCaptions(const QWidget& window, QStringList& cut) {
  std::vector<std::pair<const QWidget*, QRect>> captions;
  QStringList words;
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->window() != &window) continue;
    if (const auto* bar = qobject_cast<const QTabBar*>(control)) {
      TabCaptions(*bar, captions, words);
      continue;
    }
    const std::optional<Placed> placed = TextOf(*control);
    if (!placed || placed->text.isEmpty()) continue;
    const QRect shown = ShownPart(*control, placed->text, window);
    if (shown.isEmpty()) continue;
    captions.push_back({control, shown});
    words << TextWord(*control);
  }
  for (std::size_t i = 0; i < captions.size(); ++i)
    for (std::size_t j = i + 1; j < captions.size(); ++j) {
      const auto& [one, oneText] = captions[i];
      const auto& [other, otherText] = captions[j];
      if (!CanMeet(*one, *other) || !StandOnOneAnother(*one, oneText, *other, otherText)) continue;
      const QRect shared = oneText.intersected(otherText);
      cut << QStringLiteral("%1: %2 stands on %3: %4 (%5 by %6 pixels)")
                 .arg(NameOf(*one), words[static_cast<qsizetype>(i)], NameOf(*other),
                      words[static_cast<qsizetype>(j)], QString::number(shared.width()),
                      QString::number(shared.height()));
    }
}

// Where a control draws more than a caption: a picture, the box of a framed label, a field, a list,
// a button, a bar; a check box or an option button draws its box alone beyond its caption. An empty
// rect for a control that draws nothing a text could stand on.
QRect DrawnPart(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    const QPixmap picture = label->pixmap();
    if (!picture.isNull()) {
      const QRect room = label->contentsRect();
      return label->hasScaledContents() ? room
                                        : QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                              picture.deviceIndependentSize().toSize(), room);
    }
    return label->frameShape() != QFrame::NoFrame && label->frameWidth() > 0 ? label->rect() : QRect();
  }
  if (const auto* box = qobject_cast<const QCheckBox*>(&control)) {
    const QStyleOptionButton option = ButtonOption(*box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  }
  if (const auto* option = qobject_cast<const QRadioButton*>(&control)) {
    const QStyleOptionButton style = ButtonOption(*option);
    return option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option);
  }
  const bool draws =
      qobject_cast<const QAbstractButton*>(&control) || qobject_cast<const QComboBox*>(&control) ||
      qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control) ||
      qobject_cast<const QProgressBar*>(&control) || qobject_cast<const QAbstractSlider*>(&control) ||
      qobject_cast<const QAbstractItemView*>(&control) || qobject_cast<const QPlainTextEdit*>(&control) ||
      qobject_cast<const QTextEdit*>(&control);
  return draws ? control.rect() : QRect();
}

// A caption over a picture or over another control that draws (a copyright line run into a logo):
// not the caption's own control, nor a control that holds it or that it holds.
void CaptionsOverDrawings(const QWidget& window, QStringList& cut) {
  std::vector<std::pair<const QWidget*, QRect>> drawings;
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->window() != &window) continue;
    const QRect drawn = ShownPart(*control, DrawnPart(*control), window);
    if (!drawn.isEmpty()) drawings.push_back({control, drawn});
  }
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->window() != &window) continue;
    const std::optional<Placed> placed = TextOf(*control);
    if (!placed || placed->text.isEmpty()) continue;
    const QFontMetrics metrics = control->fontMetrics();
    const QRect letters = ShownPart(
        *control, placed->text.adjusted(0, metrics.ascent() - metrics.capHeight(), 0, -metrics.descent()),
        window);
    for (const auto& [drawing, drawn] : drawings) {
      if (drawing == control || drawing->isAncestorOf(control) || control->isAncestorOf(drawing)) continue;
      const QRect shared = letters.intersected(drawn);
      if (shared.isEmpty()) continue;
      cut << QStringLiteral("%1: %2 over %3 (%4 by %5 pixels)")
                 .arg(NameOf(*control), TextWord(*control), NameOf(*drawing), QString::number(shared.width()),
                      QString::number(shared.height()));
    }
  }
}

// A frame's title with a control it holds over its letters (tabs standing on a title that grew),
// or with one that draws (a tab's edge) across the tails of its g and y.
void CoveredTitles(const QWidget& window, QStringList& cut) {
  for (const QGroupBox* frame : window.findChildren<QGroupBox*>()) {
    if (!frame->isVisibleTo(&window) || frame->window() != &window) continue;
    const std::optional<Placed> title = GroupTitle(*frame);
    if (!title) continue;
    const QFontMetrics metrics = frame->fontMetrics();
    const QRect letters = ShownPart(
        *frame, title->text.adjusted(0, metrics.ascent() - metrics.capHeight(), 0, -metrics.descent()),
        window);
    const QRect tails = ShownPart(*frame, title->text.adjusted(0, metrics.ascent(), 0, 0), window);
    for (const QWidget* control : frame->findChildren<QWidget*>()) {
      if (!control->isVisibleTo(&window) || control->window() != &window) continue;
      const QRect place = ShownPart(*control, control->rect(), window);
      const QRect drawn = ShownPart(*control, DrawnPart(*control), window);
      const QRect covered = place.intersects(letters) ? place.intersected(letters) : drawn.intersected(tails);
      if (!covered.isEmpty())
        cut << QStringLiteral("%1: title %2 under %3 (%4 by %5 pixels)")
                   .arg(NameOf(*frame), frame->title(), NameOf(*control), QString::number(covered.width()),
                        QString::number(covered.height()));
    }
  }
}

// A shown control that no frame around it shows and no scroll bar reaches.
void OutsideTheirFrames(const QWidget& window, QStringList& cut) {
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window) || control->window() != &window || control->size().isEmpty()) continue;
    if (SightOf(*control, control->rect(), window) == Sight::Outside)
      cut << QStringLiteral("%1: outside its frame at %2,%3 of %4 (%5x%6)")
                 .arg(NameOf(*control), QString::number(control->x()), QString::number(control->y()),
                      NameOf(*control->parentWidget()), QString::number(control->parentWidget()->width()),
                      QString::number(control->parentWidget()->height()));
  }
}

QStringList ClippedTexts(const QWidget& window) {
  QStringList cut;
  BeyondTheScreen(window, cut);
  OverlappingCaptions(window, cut);
  OutsideTheirFrames(window, cut);
  CoveredTitles(window, cut);
  CaptionsOverDrawings(window, cut);
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window)) continue;
    if (SightOf(*control, control->rect(), window) == Sight::Outside) continue;
    if (const auto* header = qobject_cast<const QHeaderView*>(control)) CutHeadings(*header, cut);
    if (const auto* bar = qobject_cast<const QTabBar*>(control)) CutTabs(*bar, cut);
    if (const auto* tree = qobject_cast<const QTreeView*>(control)) CutEntries(*tree, cut);
  }
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window)) continue;
    const std::optional<Placed> placed = TextOf(*control);
    if (!placed) continue;
    if (SightOf(*control, control->rect(), window) == Sight::Outside) continue;
    BrokenTokens(*control, *placed, cut);
    WiderThanItsPanel(*control, cut);
    if (Fits(*control, *placed) && SightOf(*control, placed->text, window) != Sight::Cut) continue;
    const QString name = NameOf(*control);
    const QRect& text = placed->text;
    cut << QStringLiteral("%1: %2 (needs %3x%4 at %5,%6 of %7x%8)")
               .arg(name, TextWord(*control), QString::number(text.width()), QString::number(text.height()),
                    QString::number(text.x()), QString::number(text.y()), QString::number(control->width()),
                    QString::number(control->height()));
  }
  return cut;
}

}  // namespace amb::test
