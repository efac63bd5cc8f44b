/*
 * Shows one month as a grid of days and moves a selected date by mouse, keys, buttons and a month
 * menu. Input ends in SetDate, which limits the year, has FillCalendarDays recompute the grid and
 * asks for a repaint. Layout computes the rectangles that painting and hit testing share, so a
 * click lands on the day that is drawn there. Grid cells are numbered 1 to 42 row by row, and the
 * selected one is clFirst + clDay - 1. Moving the date does not report it; DoChange does, for a
 * committed choice.
 */
#include "stdcontrols/kwStdCtrCalendar.h"

#include "stdcontrols/kwStdCtrButtons.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>

namespace {

// Triangles pointing left or right: one for a month step, two for a year step.
QPixmap NavigationGlyph(bool ALeft, int ATriangles)
{
    // One triangle makes the image 6 pixels wide, two make it 10. They are drawn pointing left,
    // and the right-hand glyph is the mirror image.
    QImage img(2 + 4 * ATriangles, 9, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < ATriangles; ++i) {
        const int x = 1 + 4 * i;
        p.drawPolygon(QPolygon({QPoint(x, 4), QPoint(x + 4, 0), QPoint(x + 4, 8)}));
    }
    // Drawing has to be finished before the image is mirrored or turned into a pixmap.
    p.end();
    return QPixmap::fromImage(ALeft ? img : img.mirrored(true, false));
}

// Drops the keypad flag, so the arrows of the numeric pad count as unmodified keys, and returns an
// int that HandleKey can switch on.
int KeyShiftFree(Qt::KeyboardModifiers AShift) { return (AShift & ~Qt::KeypadModifier).toInt(); }

} // namespace

// The colours stand in the order of TCalColorKW, whose values index this array; a new entry in one
// needs its counterpart at the same place in the other.
TCalendarColorsKW::TCalendarColorsKW()
    : FCalColors{QColor(Qt::black), QColor(Qt::black), QColor(Qt::black), QColor(128, 128, 128),
                 QColor(Qt::black), QColor(0xA6, 0xCA, 0xF0), QColor(Qt::red)}
{
}

void TCalendarColorsKW::SetColor(TCalColorKW AIndex, const QColor& AValue)
{
    QColor& color = FCalColors[static_cast<size_t>(AIndex)];
    if (color == AValue)
        return;
    color = AValue;
    // During an update the colour is stored without a notification; EndUpdate sends a single one
    // for the whole batch.
    if (!FUpdating && OnChange)
        OnChange();
}

void TCalendarColorsKW::EndUpdate()
{
    // This is a plain flag and no counter, so the first EndUpdate ends the batch even if updates
    // were nested. OnChange runs here whether or not a colour changed.
    FUpdating = false;
    if (OnChange)
        OnChange();
}

TCustomCalendarKW::TCustomCalendarKW(QWidget* AParent) : QFrame(AParent)
{
    FColors.OnChange = [this] { update(); };
    setFocusPolicy(Qt::StrongFocus);
    // Painting covers the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto button = [this](const char* AName) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(AName));
        b->setAutoRaise(true);
        // A button that took the focus would pull it from the calendar, and focusOutEvent would
        // then report an exit.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, b] { ButtonClick(b); });
        return b;
    };
    auto navigation = [&](const char* AName, const QPixmap& AGlyph, const QString& AHint) {
        QToolButton* b = button(AName);
        b->setIcon(QIcon(AGlyph));
        b->setIconSize(AGlyph.size());
        b->setToolTip(AHint);
        return b;
    };
    clBtnLeft = navigation("clBtnLeft", NavigationGlyph(true, 1), QStringLiteral("Prior Month"));
    clBtnRight = navigation("clBtnRight", NavigationGlyph(false, 1), QStringLiteral("Next Month"));
    clBtnPrevYear = navigation("clBtnPrevYear", NavigationGlyph(true, 2), QStringLiteral("Prior Year"));
    clBtnNextYear = navigation("clBtnNextYear", NavigationGlyph(false, 2), QStringLiteral("Next Year"));
    clBtnToday = button("clBtnToday");
    clBtnToday->setText(QStringLiteral("Today"));

    // FillCalendarDays reads FDate, so the date is set first. A widget that is not yet shown gets
    // its resize event later, so the Layout call inside UpdateFrame does the first placement, for
    // which the five buttons must exist.
    FDate = QDate::currentDate();
    FillCalendarDays();
    resize(150, 170);
    UpdateFrame();
}

// The handler captures this widget, so it is removed before the widget is torn down.
TCustomCalendarKW::~TCustomCalendarKW() { FColors.OnChange = nullptr; }

std::array<int, 6> TCustomCalendarKW::WeekNumbersOfMonth(const QDate& ADay)
{
    const QDate first(ADay.year(), ADay.month(), 1);
    // 28 December always lies in the last ISO week of its year.
    const int weeksInYear = QDate(ADay.year(), 12, 28).weekNumber();
    // Counts on from the ISO week of the 1st. January 2021 starts in week 53 of the year before,
    // and since 2021 has 52 weeks the rows read 53, 1, 2, 3, 4, 5. December 2020 lies in a year of
    // 53 weeks and reads 49 to 53, then 1.
    std::array<int, 6> result{};
    int week = first.weekNumber();
    for (int& r : result) {
        r = week;
        week = week + 1 > weeksInYear ? 1 : week + 1;
    }
    return result;
}

QDate TCustomCalendarKW::MonthDay(int AYear, int AMonth, int ADay) const
{
    const QDate first(AYear, AMonth, 1);
    // A day past the end of the month becomes its last day, so day 31 in February 2023 gives the
    // 28th. The End key uses this by passing 31.
    return first.addDays(std::min(ADay, first.daysInMonth()) - 1);
}

void TCustomCalendarKW::SetDate(const QDate& AValue)
{
    // An invalid date leaves the selection alone, which lets callers pass on the result of a
    // failed calculation.
    if (!AValue.isValid() || AValue == FDate)
        return;
    QDate date = AValue;
    // A limit of 0 is off. Only the year is replaced: with a maximum of 2023, 29 February 2024
    // becomes 28 February 2023 through MonthDay. The minimum is applied last and wins if the two
    // limits contradict each other.
    if (!FIgnoreMinMaxYear) {
        int year = date.year();
        if (FMaxYear > 0 && year > FMaxYear)
            year = FMaxYear;
        if (FMinYear > 0 && year < FMinYear)
            year = FMinYear;
        date = MonthDay(year, date.month(), date.day());
    }
    FDate = date;
    FillCalendarDays();
    update();
}

void TCustomCalendarKW::SetDateFormat(TDateFormatKW AValue)
{
    FDateFormat = AValue;
    update();
}

void TCustomCalendarKW::SetDayNameWidth(TDayNameWidthKW AValue)
{
    // The width is a number of characters, cut from the locale's short day name.
    FDayNameWidth = std::clamp(AValue, 1, 3);
    updateGeometry();
    update();
}

void TCustomCalendarKW::SetShowDate(bool AValue)
{
    FShowDate = AValue;
    update();
}

void TCustomCalendarKW::SetShowInactive(bool AValue)
{
    FShowInactive = AValue;
    update();
}

void TCustomCalendarKW::SetShowToday(bool AValue)
{
    FShowToday = AValue;
    updateGeometry();
    // Layout also shows or hides the Today button, so a repaint alone would not be enough.
    Layout();
    update();
}

void TCustomCalendarKW::SetShowWeekNumbers(bool AValue)
{
    FShowWeekNumbers = AValue;
    updateGeometry();
    Layout();
    update();
}

void TCustomCalendarKW::SetWeekStarts(TDayTypeKW AValue)
{
    if (AValue == FWeekStarts)
        return;
    FWeekStarts = AValue;
    // Another first weekday moves the days to other cells, but the rectangles of the cells stay,
    // so no Layout is needed.
    FillCalendarDays();
    update();
}

void TCustomCalendarKW::SetBorderStyle(TBorderStyle AValue)
{
    if (AValue == FBorderStyle)
        return;
    FBorderStyle = AValue;
    UpdateFrame();
}

void TCustomCalendarKW::SetCtl3D(bool AValue)
{
    if (AValue == FCtl3D)
        return;
    FCtl3D = AValue;
    UpdateFrame();
}

void TCustomCalendarKW::SetPopup(bool AValue)
{
    if (AValue == FclPopup)
        return;
    FclPopup = AValue;
    // Changing window flags hides a widget in Qt, so the calendar has to be shown again
    // afterwards.
    setWindowFlags(FclPopup ? Qt::Popup : Qt::Widget);
}

QSize TCustomCalendarKW::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QLocale locale;
    // A column must hold two digits and the widest day name, plus 8 pixels of air.
    int cell = fm.horizontalAdvance(QStringLiteral("88"));
    for (int day = 1; day <= 7; ++day)
        cell = std::max(cell, fm.horizontalAdvance(locale.dayName(day, QLocale::ShortFormat).left(FDayNameWidth)));
    cell += 8;
    const QSize today = clBtnToday->sizeHint();
    // The Today button covers two columns, so each needs half its width, rounded up: a 45-pixel
    // button asks for 23.
    if (FShowToday)
        cell = std::max(cell, (today.width() + 1) / 2);
    int title = 0;
    for (int month = 1; month <= 12; ++month)
        title = std::max(title, fm.horizontalAdvance(locale.standaloneMonthName(month, QLocale::ShortFormat) +
                                                     QStringLiteral(" 8888")));
    int buttons = 0;
    for (const QToolButton* b : {clBtnLeft, clBtnRight, clBtnPrevYear, clBtnNextYear})
        buttons += b->iconSize().width() + 3;
    const int wn = FShowWeekNumbers ? 12 : 0;
    const int frame = 2 * frameWidth();
    // The wider of the two wins: the day grid with its week column, or the title with the four
    // buttons. The added 8 are the 4-pixel margins on both sides.
    const int width = std::max(wn + 7 * cell, buttons + title + 8) + 8 + frame;
    const int h = fm.height();
    const int row = std::max(qRound(1.4 * h), FShowToday ? today.height() : 0);
    // With a font height of 16 and no Today button this is 21 for the title, 24 for the day names,
    // 6 times 22 for the weeks and 8 of margin, 185 in all before the frame.
    const int height = qRound(1.3 * h) + qRound(1.5 * h) + 6 * row + 8 + frame;
    return {width, height};
}

// A single border is a sunken 2-pixel edge in the 3-D look and a plain line otherwise.
void TCustomCalendarKW::UpdateFrame()
{
    if (FBorderStyle == TBorderStyle::bsNone) {
        setFrameStyle(QFrame::NoFrame);
    } else if (FCtl3D) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    // A different frame width changes contentsRect, on which all cell and button positions depend.
    Layout();
    update();
}

void TCustomCalendarKW::Layout()
{
    clRowCol = {};
    const QRect client = contentsRect();
    const int cw = client.width(), ch = client.height();
    const int wn = FShowWeekNumbers ? 12 : 0;
    clWidth = std::max(0, cw - wn - 8);

    // One column more than the remainder gets the extra pixel.
    std::array<int, 7> widths{};
    // A width of 142 gives columns of 20 with a remainder of 2, so the first three columns become
    // 21 pixels wide.
    for (int k = 0; k < 7; ++k)
        widths[k] = clWidth / 7 + (k < clWidth % 7 + 1 ? 1 : 0);

    const int h = fontMetrics().height();
    std::array<int, 8> heights{};
    heights[0] = qRound(1.3 * h);
    heights[1] = qRound(1.5 * h);
    // The six week rows share the remaining height equally, and what the division leaves over goes
    // to the two rows above. With a client height of 170 and a font height of 16 the weeks get 19
    // each; 3 pixels remain, of which the title takes 2 and the day names 1.
    for (int j = 2; j < 8; ++j)
        heights[j] = (ch - 8 - heights[0] - heights[1]) / 6;
    int sum = 0;
    for (int v : heights)
        sum += v;
    const int rest = ch - 8 - sum;
    heights[0] += rest - rest / 2;
    heights[1] += rest / 2;

    // The rectangles are relative to the client area inside the frame. Painting therefore
    // translates by its corner and the mouse code subtracts it.
    for (int j = 0, top = 4; j < 8; top += heights[j++])
        for (int k = 0, left = wn + 4; k < 7; left += widths[k++])
            clRowCol[j][k] = QRect(left, top, widths[k], heights[j]);

    const QPoint origin = client.topLeft();
    // The buttons are child widgets and need widget coordinates, hence the added origin.
    auto place = [&](QToolButton* AButton, int ALeft) {
        AButton->setGeometry(QRect(origin + QPoint(ALeft, 4), QSize(AButton->iconSize().width() + 3, heights[0])));
    };
    const int leftWidth = clBtnLeft->iconSize().width() + 3;
    const int rightWidth = clBtnRight->iconSize().width() + 3;
    place(clBtnLeft, 4);
    place(clBtnRight, cw - rightWidth - 4);
    place(clBtnPrevYear, 4 + leftWidth);
    place(clBtnNextYear, cw - rightWidth - 4 - (clBtnNextYear->iconSize().width() + 3));
    // Today lies over the last two cells of the bottom row, cells 41 and 42, which painting leaves
    // out while the button is shown.
    const QSize today(widths[5] + widths[6], heights[7]);
    clBtnToday->setGeometry(QRect(origin + QPoint(cw - today.width() - 4, ch - today.height() - 4), today));
    clBtnToday->setVisible(FShowToday);
}

void TCustomCalendarKW::FillCalendarDays()
{
    clYear = FDate.year();
    clMonth = FDate.month();
    clDay = FDate.day();
    const QDate first(clYear, clMonth, 1);
    // Qt counts Sunday as 7, the modulo makes it 0. For March 2023, whose 1st is a Wednesday, c is
    // 3 with weeks from Sunday, so clFirst is 4 and clLast 34. A negative c wraps to the end of
    // the first row: a Sunday in weeks from Monday gives -1 and cell 7.
    const int c = first.dayOfWeek() % 7 - static_cast<int>(FWeekStarts);
    clFirst = c < 0 ? c + 8 : c + 1;
    clLast = clFirst + first.daysInMonth() - 1;
    // The cells before the 1st count back from the end of the previous month; in that March, cells
    // 3, 2 and 1 get 28, 27 and 26.
    int day = first.addDays(-1).day();
    for (int n = clFirst - 1; n >= 1; --n)
        clCalendar[n] = day--;
    day = 1;
    for (int n = clFirst; n <= 42; ++n) {
        clCalendar[n] = day;
        // After the last day the count restarts at 1 and fills the grid with the next month.
        day = n == clLast ? 1 : day + 1;
    }
}

void TCustomCalendarKW::DoChange()
{
    if (OnChange)
        OnChange(*this, FDate);
}

void TCustomCalendarKW::ButtonClick(QToolButton* AButton)
{
    if (AButton == clBtnToday) {
        // Today counts as a choice and is reported, while the four step buttons only move the view
        // by way of the matching keys.
        SetDate(QDate::currentDate());
        DoChange();
    } else if (AButton == clBtnLeft || AButton == clBtnRight) {
        HandleKey(AButton == clBtnLeft ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::NoModifier);
    } else {
        HandleKey(AButton == clBtnPrevYear ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::ControlModifier);
    }
}

bool TCustomCalendarKW::HandleKey(int AKey, Qt::KeyboardModifiers AShift)
{
    // Stays invalid unless a key below assigns it, and that is how an unknown key is told from a
    // handled one.
    QDate date;
    switch (KeyShiftFree(AShift)) {
    case Qt::NoModifier:
        switch (AKey) {
        case Qt::Key_Left: date = FDate.addDays(-1); break;
        case Qt::Key_Right: date = FDate.addDays(1); break;
        case Qt::Key_Up: date = FDate.addDays(-7); break;
        case Qt::Key_Down: date = FDate.addDays(7); break;
        // Month and year steps keep the day where they can; Qt falls back to the last day of a
        // shorter month, so 31 January moves to 28 or 29 February.
        case Qt::Key_PageUp: date = FDate.addMonths(-1); break;
        case Qt::Key_PageDown: date = FDate.addMonths(1); break;
        case Qt::Key_Home: date = MonthDay(clYear, clMonth, 1); break;
        case Qt::Key_End: date = MonthDay(clYear, clMonth, 31); break;
        }
        break;
    case Qt::ControlModifier:
        switch (AKey) {
        case Qt::Key_PageUp: date = FDate.addYears(-1); break;
        case Qt::Key_PageDown: date = FDate.addYears(1); break;
        case Qt::Key_Home:
        case Qt::Key_Z: date = QDate::currentDate(); break;
        }
        break;
    case Qt::AltModifier:
        if (AKey == Qt::Key_Backspace)
            date = QDate::currentDate();
        break;
    }
    if (!date.isValid())
        return false;
    // The key counts as handled even if the year limits leave the date where it was.
    SetDate(date);
    return true;
}

void TCustomCalendarKW::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    const Qt::KeyboardModifiers shift = e->modifiers() & ~Qt::KeypadModifier;
    // Taken from the original key, before the handler is called.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (OnKeyDown)
        OnKeyDown(key, shift);
    // A key of 0 needs no further handling. In a popped-up calendar Enter and Escape end here
    // without any action of their own, so OnKeyDown is the place to react to them.
    if (key == 0 || ((enter || key == Qt::Key_Escape) && FPoppedUp)) {
        e->accept();
        return;
    }
    if (HandleKey(key, shift)) {
        e->accept();
        return;
    }
    if ((enter || key == Qt::Key_Space) && shift == Qt::NoModifier)
        DoChange();
    // Enter and Escape also reach the window around, so its default and cancel buttons answer them.
    if (key == Qt::Key_Space)
        e->accept();
    else
        QFrame::keyPressEvent(e);
}

void TCustomCalendarKW::mousePressEvent(QMouseEvent* e)
{
    // Presses that arrive while the month menu is open must not select a day underneath it.
    if (clInPopup)
        return;
    if (OnMouseDown)
        OnMouseDown(*e);
    const QPoint pos = e->position().toPoint();
    // Outside the rectangle only a popup calendar sees presses; the platform then closes it.
    if ((FclPopup && !isVisible()) || !rect().contains(pos) || e->button() == Qt::RightButton) {
        QFrame::mousePressEvent(e);
        return;
    }
    // Cells are stored in client coordinates and button geometry in widget coordinates, so both
    // forms of the position are needed below.
    const QPoint at = pos - contentsRect().topLeft();
    if (at.y() < clRowCol[1][0].top() && pos.x() > clBtnPrevYear->geometry().right()
        && pos.x() < clBtnNextYear->geometry().left()) {
        ShowMonthMenu(e->globalPosition().toPoint());
        return;
    }
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    // Remembered so that, after SetDate, a click that changed the month can be told from one
    // within it.
    const int month = clMonth, year = clYear;
    // 0 means that no day cell was hit. The top left cell, j = 2 and k = 0, gives 14 - 13 = 1; the
    // bottom right one gives 49 + 6 - 13 = 42.
    int n = 0;
    for (int j = 2; j < 8; ++j)
        for (int k = 0; k < 7; ++k)
            if (clRowCol[j][k].contains(at))
                n = j * 7 + k - 13;
    const bool ignored = n == 0 || (!FShowInactive && (n < clFirst || n > clLast));
    if (!ignored) {
        // The distance between cells is the distance in days, across month borders too. In March
        // 2023 with clFirst at 4 and the 10th selected in cell 13, a click on cell 2 goes back 11
        // days to 27 February.
        const int selected = clFirst + clDay - 1;
        if (n != selected)
            SetDate(FDate.addDays(n - selected));
    }
    // A day of a neighbouring month only moves the view.
    if (e->button() == Qt::LeftButton && !ignored && month == clMonth && year == clYear)
        DoChange();
}

void TCustomCalendarKW::ShowMonthMenu(const QPoint& AGlobalPos)
{
    // With these policies the owner supplies its own menu, so the built-in one stays away.
    if (contextMenuPolicy() == Qt::CustomContextMenu || contextMenuPolicy() == Qt::ActionsContextMenu)
        return;
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    QMenu menu(this);
    for (int i = -3; i <= 3; ++i) {
        // Adding 12 keeps the operand of the modulo positive: three months before January is (0 -
        // 3 + 12) % 12 + 1 = 10, October.
        const int month = (clMonth - 1 + i + 12) % 12 + 1;
        QAction* item = menu.addAction(QLocale().standaloneMonthName(month));
        item->setData(month);
        item->setEnabled(isEnabled());
    }
    // The item height is valid only once the menu has its style and size.
    menu.ensurePolished();
    menu.adjustSize();
    // The middle item opens under the mouse.
    const int itemHeight = menu.actionGeometry(menu.actions().constFirst()).height();
    // Set around the whole call because a menu runs its own event loop, during which this widget
    // can still receive events.
    clInPopup = true;
    QAction* chosen = S_PopupMenu(menu, AGlobalPos - QPoint(20, qRound(3.5 * itemHeight)));
    clInPopup = false;
    if (!chosen)
        return;
    // The current month is item 3. From January, October at position 0 has a higher number but
    // stands earlier, so the year goes down; from November, February at position 6 takes it up.
    const int position = static_cast<int>(menu.actions().indexOf(chosen));
    const int month = chosen->data().toInt();
    int year = clYear;
    if (month > clMonth && position < 3)
        --year;
    else if (month < clMonth && position > 3)
        ++year;
    SetDate(MonthDay(year, month, clDay));
}

void TCustomCalendarKW::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    Layout();
}

void TCustomCalendarKW::changeEvent(QEvent* e)
{
    // Layout uses the buttons, so a font change without them is left to the base class.
    if (e->type() == QEvent::FontChange && clBtnLeft) {
        updateGeometry();
        Layout();
        update();
    }
    QFrame::changeEvent(e);
}

void TCustomCalendarKW::focusInEvent(QFocusEvent* e)
{
    update();
    QFrame::focusInEvent(e);
}

void TCustomCalendarKW::focusOutEvent(QFocusEvent* e)
{
    update();
    QFrame::focusOutEvent(e);
    // An opening menu takes the focus with PopupFocusReason; that is not leaving the calendar, so
    // the month menu does not trigger OnExit.
    if (e->reason() != Qt::PopupFocusReason && OnExit)
        OnExit();
}

void TCustomCalendarKW::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect client = contentsRect();
    p.setClipRect(client);
    // From here on the rectangles of Layout can be used as they are.
    p.translate(client.topLeft());
    const int cw = client.width(), ch = client.height();
    const QRect& title = clRowCol[0][0];
    const QRect& names = clRowCol[1][0];

    // The widget is marked as painting itself opaquely, so Qt clears nothing and leftovers would
    // show without this fill.
    p.fillRect(QRect(0, 0, cw, ch), palette().color(QPalette::Base));
    p.fillRect(QRect(4, 4, cw - 8, title.height()), FColors.Color(TCalColorKW::TopPanel));

    if (FShowDate) {
        const int left = clBtnLeft->width() + clBtnPrevYear->width() + 4;
        const int right = cw - clBtnRight->width() - 4 - clBtnNextYear->width();
        const QRect band(left, title.top(), right - left, title.height());
        const QLocale locale;
        auto text = [&](QLocale::FormatType AFormat) {
            return locale.standaloneMonthName(clMonth, AFormat) + QLatin1Char(' ') + QString::number(clYear);
        };
        // The long month name gives way to the short one if it does not fit between the buttons.
        QString caption = text(FDateFormat == TDateFormatKW::dfLongKW ? QLocale::LongFormat : QLocale::ShortFormat);
        if (p.fontMetrics().horizontalAdvance(caption) > band.width())
            caption = text(QLocale::ShortFormat);
        p.setPen(FColors.Color(TCalColorKW::MonthAndYear));
        p.drawText(band, Qt::AlignCenter, caption);
    }

    // The weekend columns depend on the first weekday and are noted while the names are drawn;
    // weeks from Monday give 5 and 6.
    int saturday = 0, sunday = 0;
    p.setPen(FColors.Color(TCalColorKW::DayNames));
    for (int k = 0; k < 7; ++k) {
        const int day = (static_cast<int>(FWeekStarts) + k) % 7; // 0 is Sunday
        if (day == 6)
            saturday = k;
        if (day == 0)
            sunday = k;
        const QString name = QLocale().dayName(day == 0 ? 7 : day, QLocale::ShortFormat).left(FDayNameWidth);
        p.drawText(clRowCol[1][k], Qt::AlignCenter, name);
    }

    const int lineY = names.top() + names.height() - 3;
    p.setPen(FColors.Color(TCalColorKW::TopPanel));
    // The week column takes 12 pixels after the margin of 4, so the day grid starts at 16.
    p.drawLine(FShowWeekNumbers ? 16 : 4, lineY, cw - 4, lineY);
    if (FShowWeekNumbers) {
        p.drawLine(16, lineY, 16, ch - 4);
        QFont small = font();
        small.setPointSizeF(std::max(1.0, small.pointSizeF() - 2));
        // The saved state brings back the normal font for the day numbers after the smaller week
        // numbers.
        p.save();
        p.setFont(small);
        p.setPen(FColors.Color(TCalColorKW::InactiveDays));
        const std::array<int, 6> weeks = WeekNumbersOfMonth(FDate);
        for (int r = 0; r < 6; ++r) {
            const QRect& row = clRowCol[r + 2][0];
            p.drawText(QRect(4, row.top(), 12, row.height()), Qt::AlignLeft | Qt::AlignVCenter, QString::number(weeks[r]));
        }
        p.restore();
    }

    for (int n = 1; n <= 42; ++n) {
        const int row = (n - 1) / 7 + 2, col = (n - 1) % 7;
        const bool inactive = n < clFirst || n > clLast;
        if ((inactive && !FShowInactive) || (FShowToday && row == 7 && col >= 5))
            continue;
        // A weekend colour applies within the shown month; days of the neighbouring months take
        // the inactive colour whatever their column.
        TCalColorKW color = col == saturday || col == sunday ? TCalColorKW::Weekend : TCalColorKW::Days;
        if (inactive)
            color = TCalColorKW::InactiveDays;
        p.setPen(FColors.Color(color));
        p.drawText(clRowCol[row][col], Qt::AlignCenter, QString::number(clCalendar[n]));
    }

    // The selected day is drawn last, as a button face that covers its plain number and then gets
    // the number again. Its cell is at most 7 + 31 - 1 = 37, so it cannot fall under the Today
    // button.
    const int selected = clFirst + clDay - 1;
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = clRowCol[(selected - 1) / 7 + 2][(selected - 1) % 7];
    // The face looks pressed only in the 3-D look with the focus here; in every other case it is
    // raised.
    face.state |= hasFocus() && FCtl3D ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!FCtl3D)
        face.features |= QStyleOptionButton::Flat;
    style()->drawControl(QStyle::CE_PushButtonBevel, &face, &p, this);
    p.setPen(FColors.Color(TCalColorKW::ActiveDay));
    p.drawText(face.rect, Qt::AlignCenter, QString::number(clDay));
}
