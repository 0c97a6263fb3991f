#include "pickers/windows/TrelDBReport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "common/Dialogs.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "widgets/ControlBuilders.h"
#include "widgets/TypedLine.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 4110;
constexpr int kHeightTwips = 2370;
constexpr int kDateLength = 10;
// What a title bar takes beside its text: the icon, the close box and the margins.
constexpr int kTitleBarExtras = 96;

// The designed places in twips: the date captions and their boxes, the two options, the buttons.
const QRect kStartCaption(240, 240, 1080, 255);
const QRect kStartBox(1380, 195, 1500, 315);
const QRect kEndCaption(240, 660, 1080, 255);
const QRect kEndBox(1380, 615, 1500, 315);
const QRect kLastEditOption(240, 1080, 1800, 285);
const QRect kLastAccessOption(2100, 1080, 1900, 285);
const QRect kOkButton(600, 1500, 1320, 390);
const QRect kCancelButton(2160, 1500, 1320, 390);
// Between a caption and what stands right of it when the caption needs more than its designed room.
constexpr int kGapTwips = 60;

QRect Pixels(const QRect& twips) {
  return Twips(twips.x(), twips.y(), twips.width(), twips.height());
}

QLineEdit* MakeDateBox(QWidget* parent, const QString& name, const QString& label, const QRect& labelPlace,
                       const QRect& place) {
  auto* caption = new QLabel(label, parent);
  caption->setObjectName(QStringLiteral("Label") + name.mid(4));
  caption->setGeometry(labelPlace);
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(place);
  LimitTyping(box, kDateLength);
  caption->setBuddy(box);
  return box;
}

// A caption at its designed place, as wide as its text needs when that is more than designed.
QRect CaptionPlace(const QRect& designed, int needed) {
  QRect place = Pixels(designed);
  place.setWidth(std::max(place.width(), needed));
  return place;
}

// What stands right of a caption keeps its designed place unless the caption reaches it.
QRect RightOf(const QRect& designed, const QRect& caption) {
  QRect place = Pixels(designed);
  place.moveLeft(std::max(place.left(), caption.right() + 1 + TwipsToPixels(kGapTwips)));
  return place;
}

// A focus change that comes from the user moving on, not from a box or window taking over.
bool UserMovedOn(const QFocusEvent* event) {
  return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

}  // namespace

TrelDBReport::TrelDBReport(SharedState& state, ReportOptions& options, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      options_(options) {
  setObjectName(QStringLiteral("TrelDBReport"));
  setWindowTitle(QStringLiteral("Report Options"));
  setModal(true);
  BuildControls();
  PlaceControls();
  FormLoad();
}

void TrelDBReport::BuildControls() {
  TextStartDate = MakeDateBox(this, QStringLiteral("TextStartDate"), QStringLiteral("&Start Date:"),
                              Pixels(kStartCaption), Pixels(kStartBox));
  TextStartDate->setToolTip(QStringLiteral("Enter the starting date for this report"));
  TextEndDate = MakeDateBox(this, QStringLiteral("TextEndDate"), QStringLiteral("E&nd Date:"),
                            Pixels(kEndCaption), Pixels(kEndBox));
  OptionLastEditDate = new QRadioButton(QStringLiteral("Last &Edit Date"), this);
  OptionLastEditDate->setObjectName(QStringLiteral("OptionLastEditDate"));
  OptionLastEditDate->setGeometry(Pixels(kLastEditOption));
  OptionLastAccessDate = new QRadioButton(QStringLiteral("Last &Access Date"), this);
  OptionLastAccessDate->setObjectName(QStringLiteral("OptionLastAccessDate"));
  OptionLastAccessDate->setGeometry(Pixels(kLastAccessOption));
  ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setGeometry(Pixels(kOkButton));
  ButtonOK->setDefault(true);
  ButtonOK->setToolTip(QStringLiteral("Press the OK button to run the report with these options"));
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(Pixels(kCancelButton));
  ButtonCancel->setAutoDefault(false);
  connect(ButtonOK, &QPushButton::clicked, this, &TrelDBReport::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &TrelDBReport::reject);
  TextStartDate->installEventFilter(this);
  TextEndDate->installEventFilter(this);
}

void TrelDBReport::FormLoad() {
  if (state_.Ui) {
    statusAtOpening_ = state_.Ui->StatusText();
    state_.Ui->SetStatusText(QStringLiteral("Report Option Screen Active"));
  }
  const ReportChoices choices = ReadReportChoices(state_);
  TakeReportChoicesAsShown(state_, choices);
  (choices.LastEditDate ? OptionLastEditDate : OptionLastAccessDate)->setChecked(true);
  TextStartDate->setText(choices.StartDate);
  TextEndDate->setText(choices.EndDate);
  startAtFocus_ = choices.StartDate;
  endAtFocus_ = choices.EndDate;
  options_.ReportStartDate.clear();
  options_.ReportEndDate.clear();
}

void TrelDBReport::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange) PlaceControls();
}

// The controls stand at their designed places unless a caption needs more room than designed (a
// larger text size): then it widens and pushes what stands right of it, and the window widens with
// them. A caller's caption can be long ("Options for adding documents ... for AUTHOR"): the window
// widens until its title bar can show it whole, and the controls stay in its middle.
void TrelDBReport::PlaceControls() {
  if (!TextStartDate) return;
  auto* startCaption = findChild<QLabel*>(QStringLiteral("LabelStartDate"));
  auto* endCaption = findChild<QLabel*>(QStringLiteral("LabelEndDate"));
  const auto textWidth = [](const QLabel* caption) {
    return caption->fontMetrics().size(Qt::TextShowMnemonic, caption->text()).width() + 2 * caption->margin();
  };
  const QRect start = CaptionPlace(kStartCaption, textWidth(startCaption));
  const QRect end = CaptionPlace(kEndCaption, textWidth(endCaption));
  const auto optionWidth = [](const QRadioButton* option) {
    const QStyle* style = option->style();
    return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option) +
           option->fontMetrics().size(Qt::TextShowMnemonic, option->text()).width();
  };
  const QRect lastEdit = CaptionPlace(kLastEditOption, optionWidth(OptionLastEditDate));
  QRect lastAccess = RightOf(kLastAccessOption, lastEdit);
  lastAccess.setWidth(std::max(lastAccess.width(), optionWidth(OptionLastAccessDate)));
  const std::pair<QWidget*, QRect> places[] = {
      {startCaption, start},
      {TextStartDate, RightOf(kStartBox, start)},
      {endCaption, end},
      {TextEndDate, RightOf(kEndBox, end)},
      {OptionLastEditDate, lastEdit},
      {OptionLastAccessDate, lastAccess},
      {ButtonOK, Pixels(kOkButton)},
      {ButtonCancel, Pixels(kCancelButton)},
  };
  // The window grows by as much as its controls reach past their designed right edge.
  int right = Pixels(kLastAccessOption).right();
  for (const auto& [control, place] : places) right = std::max(right, place.right());
  const int contentWidth = TwipsToPixels(kWidthTwips) + right - Pixels(kLastAccessOption).right();
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int needed = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarExtras;
  const int width = std::max(contentWidth, needed);
  const int shift = (width - contentWidth) / 2;
  for (const auto& [control, place] : places) control->setGeometry(place.translated(shift, 0));
  setFixedSize(width, TwipsToPixels(kHeightTwips));
}

bool TrelDBReport::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && event->type() == QEvent::FocusIn)
    (box == TextStartDate ? startAtFocus_ : endAtFocus_) = box->text();
  if (box && event->type() == QEvent::FocusOut && UserMovedOn(static_cast<QFocusEvent*>(event)))
    LeaveDateBox(box);
  return QDialog::eventFilter(watched, event);
}

// A date is rewritten in the one form callers read; anything else is refused and the box keeps
// the focus with the text it had before.
void TrelDBReport::LeaveDateBox(QLineEdit* box) {
  if (checkingDate_) return;
  checkingDate_ = true;
  if (const std::optional<QString> date = NormaliseDate(box->text())) {
    box->setText(*date);
  } else {
    if (state_.Dialog)
      state_.Dialog->MessageBox({QStringLiteral("Please enter an appropriate date in this field"),
                                 state_.Program.AppTitle, BoxButtons::Ok, BoxIcon::Exclamation});
    box->setText(box == TextStartDate ? startAtFocus_ : endAtFocus_);
    box->setFocus(Qt::OtherFocusReason);
  }
  checkingDate_ = false;
}

void TrelDBReport::accept() {
  options_.ReportAccepted = true;
  options_.ReportStartDate = TextStartDate->text();
  options_.ReportEndDate = TextEndDate->text();
  options_.ReportDateColumn =
      OptionLastEditDate->isChecked() ? QStringLiteral("LAST_EDIT_DATE") : QStringLiteral("LAST_ACCESS_DATE");
  FormUnload();
  QDialog::accept();
}

void TrelDBReport::reject() {
  if (state_.Ui) state_.Ui->SetStatusText(statusAtOpening_);
  options_.ReportAccepted = false;
  FormUnload();
  QDialog::reject();
}

void TrelDBReport::FormUnload() {
  // Boxes stop checking as the dialog goes, so that closing refuses nothing.
  TextStartDate->removeEventFilter(this);
  TextEndDate->removeEventFilter(this);
  SaveReportChoices(state_, {OptionLastEditDate->isChecked(), TextStartDate->text(), TextEndDate->text()});
}

}  // namespace amb
