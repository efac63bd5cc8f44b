/*
 * Lets the user pick a date and a time of day in one borderless dialog. The calendar and the time
 * picker hold the value between them: SetDateTime splits it over both and DateTime joins it again,
 * so no third copy has to be kept in step. Two nested panels form the visible frame, and SetFlat
 * trades their border widths against the bevel. OK, Enter and a double click in the calendar all
 * end in accept().
 */
#include "stdcontrols/kwFDateTime.h"

#include "WallClock.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace {

// Returns the layout so that creating it, clearing its margins and adding the first widget fit in
// one expression.
template <class L>
L* NoMargins(L* ALayout)
{
    ALayout->setContentsMargins(0, 0, 0, 0);
    return ALayout;
}

} // namespace

// The short format is rebuilt from what the locale's own format reveals. "h:mm AP" has its hour at
// 0 and its designator at 5 and gives "h:mm AP"; "HH:mm" has no designator and gives "HH:mm"; "AP
// h:mm" keeps the designator in front.
QString S_TimePickerFormat(TDateEditTimeFormatKW AFormat)
{
    const QLocale locale;
    if (AFormat == TDateEditTimeFormatKW::detfHourMinuteSecond) {
        // The locale's time format without its time zone: the values carry none.
        const QString format = FormatWithoutZone(locale.timeFormat(QLocale::LongFormat)).simplified();
        return format.isEmpty() ? QStringLiteral("HH:mm:ss") : format;
    }
    const QString shortFormat = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hour = shortFormat.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    const qsizetype designator = shortFormat.indexOf(QRegularExpression(QStringLiteral("[aA]")));
    // A capital H means a 24-hour clock even beside a designator, so the designator alone does not
    // decide.
    const bool twelveHours = designator >= 0 && (hour < 0 || shortFormat.at(hour) == u'h');
    const bool leadingZero = hour >= 0 && hour + 1 < shortFormat.size() && shortFormat.at(hour + 1) == shortFormat.at(hour);
    QString hours(leadingZero ? 2 : 1, twelveHours ? u'h' : u'H');
    if (!twelveHours)
        return hours + QStringLiteral(":mm");
    return designator < hour ? QStringLiteral("AP ") + hours + QStringLiteral(":mm") : hours + QStringLiteral(":mm AP");
}

// --- bevelled panel ---

void TBevelPanelKW::SetBevelled(bool Value)
{
    if (FBevelled == Value)
        return;
    FBevelled = Value;
    FrameChanged();
}

void TBevelPanelKW::FrameChanged()
{
    // The base call comes first because the bevel's 2 pixels per side, one for each edge, are
    // added to the margins it leaves.
    TPanelKW::FrameChanged();
    if (FBevelled)
        setContentsMargins(contentsMargins() + QMargins(2, 2, 2, 2));
}

void TBevelPanelKW::paintEvent(QPaintEvent* event)
{
    TPanelKW::paintEvent(event);
    if (!FBevelled)
        return;
    QPainter p(this);
    qDrawShadePanel(&p, rect(), palette(), false, 1);
    // With a border width of 1 the outer edge takes pixel 0, the border pixel 1 and the inner edge
    // pixel 2, which matches the margins set in FrameChanged.
    const int inner = BorderWidth() + 1;
    qDrawShadePanel(&p, rect().adjusted(inner, inner, -inner, -inner), palette(), true, 1);
}

// --- dialog ---

TfrmDateTimeKW::TfrmDateTimeKW(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmDateTimeKW"));
    setWindowTitle(QStringLiteral("Select DateTime"));

    pnlBackBg = new TPanelKW(this);
    pnlBackBg->setObjectName(QStringLiteral("pnlBackBg"));
    pnlBackBg->SetColor(clMedGray);
    pnlBackBg->SetBorderWidth(1);
    pnlBack = new TBevelPanelKW(pnlBackBg);
    pnlBack->setObjectName(QStringLiteral("pnlBack"));
    pnlBack->SetBorderWidth(5);
    NoMargins(new QVBoxLayout(this))->addWidget(pnlBackBg);
    NoMargins(new QVBoxLayout(pnlBackBg))->addWidget(pnlBack);

    gbDate = new TGroupBoxKW(pnlBack);
    gbDate->setObjectName(QStringLiteral("gbDate"));
    gbDate->SetCaption(QStringLiteral("Date"));
    gbDate->SetParentBackground(true);
    edDate = new TCalendarKW(gbDate);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->SetShowInactive(true);
    edDate->SetShowWeekNumbers(true);
    // A year limit of 0 switches that limit off in the calendar's SetDate.
    edDate->SetMinYear(0);
    edDate->SetMaxYear(0);
    edDate->installEventFilter(this);
    (new QVBoxLayout(gbDate))->addWidget(edDate);

    gbTime = new TGroupBoxKW(pnlBack);
    gbTime->setObjectName(QStringLiteral("gbTime"));
    gbTime->SetCaption(QStringLiteral("Time"));
    gbTime->SetParentBackground(true);
    edTime = new QTimeEdit(gbTime);
    edTime->setObjectName(QStringLiteral("edTime"));
    btnNow = new QToolButton(gbTime);
    btnNow->setObjectName(QStringLiteral("btnNow"));
    btnNow->setText(QStringLiteral("Now"));
    btnNow->setAutoRaise(true);
    QObject::connect(btnNow, &QToolButton::clicked, this, [this] { btnNowClick(); });
    auto* timeRow = new QHBoxLayout(gbTime);
    timeRow->addWidget(edTime, 1);
    timeRow->addWidget(btnNow);

    auto* buttons = new QDialogButtonBox(pnlBack);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The calendar passes Enter on to the dialog when it is not popped up, so Enter pressed there
    // reaches this default button.
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* body = NoMargins(new QVBoxLayout(pnlBack));
    body->addWidget(gbDate, 1);
    body->addWidget(gbTime);
    body->addWidget(buttons);

    // Both setters write into edDate and edTime, so they run after the controls exist.
    SetTimeFormat(FTimeFormat);
    SetDateTime(QDateTime());
}

TfrmDateTimeKW::~TfrmDateTimeKW() = default;

QDateTime TfrmDateTimeKW::DateTime() const { return WallClock(edDate->Date(), edTime->time()); }

void TfrmDateTimeKW::SetDateTime(const QDateTime& Value)
{
    // The date part alone decides; date and time are taken as the value reads in its own time
    // zone, without conversion.
    const bool set = Value.date().isValid();
    edDate->SetDate(set ? Value.date() : QDate::currentDate());
    edTime->setTime(set ? Value.time() : QTime(0, 0));
}

void TfrmDateTimeKW::SetTimeFormat(TDateEditTimeFormatKW Value)
{
    FTimeFormat = Value;
    edTime->setDisplayFormat(S_TimePickerFormat(Value));
}

void TfrmDateTimeKW::SetFlat(bool Value)
{
    FFlat = Value;
    // Flat shows a 1-pixel outer band around a 3-pixel border; otherwise the band is gone and 1
    // pixel of border lies between the two bevel edges.
    pnlBack->SetBevelled(!Value);
    pnlBack->SetBorderWidth(Value ? 3 : 1);
    pnlBackBg->SetBorderWidth(Value ? 1 : 0);
}

void TfrmDateTimeKW::btnNowClick()
{
    edDate->SetDate(QDate::currentDate());
    edTime->setTime(QTime::currentTime());
}

void TfrmDateTimeKW::edDateDblClick() { accept(); }

bool TfrmDateTimeKW::eventFilter(QObject* watched, QEvent* event)
{
    // The first press of the double click has already selected the day. Returning true keeps the
    // second one from the calendar, whose default handling would treat it as another press.
    if (watched == edDate && event->type() == QEvent::MouseButtonDblClick) {
        edDateDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
