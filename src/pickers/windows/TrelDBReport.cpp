#include "pickers/windows/TrelDBReport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "common/Dialogs.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "pickers/windows/ControlBuilders.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 4110;
constexpr int kHeightTwips = 2370;
constexpr int kDateLength = 10;
// What a title bar takes beside its text: the icon, the close box and the margins.
constexpr int kTitleBarExtras = 96;

QLineEdit* MakeDateBox(QWidget* parent, const QString& name, const QString& label, const QRect& labelPlace,
                       const QRect& place) {
  auto* caption = new QLabel(label, parent);
  caption->setObjectName(QStringLiteral("Label") + name.mid(4));
  caption->setGeometry(labelPlace);
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(place);
  box->setMaxLength(kDateLength);
  caption->setBuddy(box);
  return box;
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
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  BuildControls();
  FormLoad();
}

void TrelDBReport::BuildControls() {
  TextStartDate = MakeDateBox(this, QStringLiteral("TextStartDate"), QStringLiteral("&Start Date:"),
                              Twips(240, 240, 1080, 255), Twips(1380, 195, 1500, 315));
  TextStartDate->setToolTip(QStringLiteral("Enter the starting date for this report"));
  TextEndDate = MakeDateBox(this, QStringLiteral("TextEndDate"), QStringLiteral("E&nd Date:"),
                            Twips(240, 660, 1080, 255), Twips(1380, 615, 1500, 315));
  OptionLastEditDate = new QRadioButton(QStringLiteral("Last &Edit Date"), this);
  OptionLastEditDate->setObjectName(QStringLiteral("OptionLastEditDate"));
  OptionLastEditDate->setGeometry(Twips(240, 1080, 1800, 285));
  OptionLastAccessDate = new QRadioButton(QStringLiteral("Last &Access Date"), this);
  OptionLastAccessDate->setObjectName(QStringLiteral("OptionLastAccessDate"));
  OptionLastAccessDate->setGeometry(Twips(2100, 1080, 1900, 285));
  ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setGeometry(Twips(600, 1500, 1320, 390));
  ButtonOK->setDefault(true);
  ButtonOK->setToolTip(QStringLiteral("Press the OK button to run the report with these options"));
  ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(Twips(2160, 1500, 1320, 390));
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
  if (event->type() == QEvent::WindowTitleChange) FitCaption();
}

// A caller's caption can be long ("Options for adding documents ... for AUTHOR"): the window
// widens until its title bar can show it whole, and the controls stay in its middle.
void TrelDBReport::FitCaption() {
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int designed = TwipsToPixels(kWidthTwips);
  const int needed = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarExtras;
  const int width = std::max(designed, needed);
  const int shift = (width - designed) / 2 - controlsShift_;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->move(child->x() + shift, child->y());
  controlsShift_ += shift;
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
