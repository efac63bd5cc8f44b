/*
 * Reads typed dates, shows them in the locale's format and runs the calendar and date-time popups
 * of the date edit. Date() and leaving the field go through ParseDateText, which turns the text
 * into a date with ParseDate and stores it with SetDate, which in turn rewrites the text. Arrow
 * keys, plus and minus, and the up-down buttons parse first and then step from the stored date.
 * Text that cannot be read raises an exception, which the event handlers show through
 * ShowingErrors. The calendar answers through callbacks that end in CloseCalendar, while the
 * dialog is modal and answers directly.
 */
#include "application/kwLook.h"
#include "stdcontrols/kwStdCtrDateEdit.h"

#include "application/kwApplLight.h"
#include "application/kwDialogUtils.h"
#include "db/Field.h"
#include "utils/kwDateTime.h"
#include "utils/kwError.h"

#include <QKeyEvent>
#include <QLocale>
#include <QScopeGuard>
#include <QScreen>

namespace {

// Errors of a user action end here: shown, never passed into the event loop.
template <class F>
void ShowingErrors(F&& AAction)
{
    // A throw skips the rest of AAction, but what it did before stays done. The key handlers rely
    // on this: a text that cannot be read is never stepped.
    try {
        AAction();
    } catch (const std::exception& e) {
        S_EBox(QString::fromUtf8(e.what()));
    }
}

// Without an application component (previews, tests) the edit keeps the window it has.
int ApplicationEpoch(int AFallback)
{
    try {
        const TApplicationSkemaLightKW& appl = ApplicationSkemaLight();
        // A pivot of 0 means the current century, which the edit's epoch 0 stands for.
        return appl.EpochPivot() == 0 ? 0 : appl.Epoch();
    } catch (const ESchemabankError&) {
        return AFallback;
    }
}

[[noreturn]] void FormatError(const QString& AToken, const QString& AReason)
{
    SchemabankError(QStringLiteral("The format of the Date is not valid: \"") + AToken + QStringLiteral("\"\r\n")
                    + AReason);
}

// Maximal runs of digits and letters A to Z; everything else separates.
QStringList TokensOf(const QString& AUpper)
{
    // "24.12.2023 3:05 PM" gives 24, 12, 2023, 3, 05 and PM. A change from digits to letters does
    // not separate, so "24DEC" stays one token.
    QStringList tokens;
    QString token;
    for (const QChar c : AUpper) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) {
            token += c;
        } else if (!token.isEmpty()) {
            tokens.append(token);
            token.clear();
        }
    }
    if (!token.isEmpty())
        tokens.append(token);
    return tokens;
}

// The first month whose short name begins with APrefix; 0 for none.
int MonthOfName(const QString& APrefix)
{
    // With English names "MA" gives 3, as March comes before May. The caller passes at most three
    // letters, so "DECEMBER" is found as "DEC".
    const QLocale locale;
    for (int month = 1; month <= 12; ++month)
        if (locale.monthName(month, QLocale::ShortFormat).toUpper().startsWith(APrefix))
            return month;
    return 0;
}

// What a parse depends on besides the text and the locale. Today is handed in so that missing
// fields and the century of a short year come from the same day.
struct TParseRulesKW
{
    TDateOrderKW Order;
    bool TimeAllowed;
    bool MonthYear;
    TRequiredFieldsKW Required;
    int Epoch;
    QDate Today;
};

// Takes AM/PM out of the tokens, builds a pattern with one letter for each expected field, and
// then matches the tokens to the letters from left to right. Throws for text that gives no valid
// date and time.
QDateTime ParseDate(const QString& AText, const TParseRulesKW& ARules)
{
    const QString upper = AText.toUpper();
    QStringList tokens = TokensOf(upper);
    const QLocale locale;
    const QString am = locale.amText().toUpper();
    const QString pm = locale.pmText().toUpper();
    QString designator;
    // AM/PM may stand anywhere, since it is removed before the fields are matched. After a removal
    // the next token has moved to position i, so i must not advance. The designator is copied
    // first, because token refers into the list.
    for (qsizetype i = 0; i < tokens.size();) {
        const QString& token = tokens.at(i);
        if ((am.isEmpty() || token != am) && (pm.isEmpty() || token != pm)) {
            ++i;
            continue;
        }
        if (!designator.isEmpty())
            FormatError(token, QStringLiteral("Only a single AM/PM is allowed"));
        designator = token;
        tokens.removeAt(i);
    }

    QString pattern = ARules.Order == TDateOrderKW::doMDYkw   ? QStringLiteral("MDY")
                      : ARules.Order == TDateOrderKW::doDMYkw ? QStringLiteral("DMY")
                                                              : QStringLiteral("YMD");
    // A long time format "h:mm:ss AP" turns MDY into MDYHNS and a blank. The closing blank accepts
    // nothing, so a token still left there is an error.
    if (ARules.TimeAllowed)
        pattern += S_TimeElementsOfFormat(locale.timeFormat(QLocale::LongFormat)) + u' ';
    // Fewer than three tokens means that no day was typed: "12/2024" becomes 1 December 2024. With
    // three tokens the day is read as usual.
    if (ARules.MonthYear && tokens.size() < 3)
        pattern.remove(u'D');

    const QDate today = ARules.Today;
    const auto required = [&](TRequiredFieldKW AField) { return ARules.Required.Contains(AField); };
    // The day starts at 1 for patterns without a D; the other fields are filled from a token or a
    // default.
    int year = 0, month = 0, day = 1, hour = 0, minute = 0, second = 0;
    // An accepted token is used up; one that is refused without an error stays for the next
    // letter. In the order DMY without required fields, on 15 May 2024 with epoch 0, "45" is too
    // large for a day and a month, so these come from today, and the year takes it: 15 May 2045.
    for (const QChar letter : pattern) {
        const bool has = !tokens.isEmpty();
        const QString token = has ? tokens.constFirst() : QString();
        bool isInt = false;
        const int value = token.toInt(&isInt);
        bool accepted = false;
        QString error;
        switch (letter.unicode()) {
        case u' ':
            if (has)
                error = QStringLiteral("Invalid DateTime Element");
            break;
        case u'D':
            if (has && !isInt)
                error = QStringLiteral("Invalid day");
            accepted = isInt && value >= 1 && value <= 31;
            if (accepted)
                day = value;
            else if (required(TRequiredFieldKW::rfDayKW))
                error = QStringLiteral("Day is required");
            else if (error.isEmpty())
                day = today.day();
            break;
        case u'M':
            // A token that starts with a digit must be a number throughout; others are looked up
            // as a month name.
            if (has && token.front().isDigit()) {
                if (!isInt)
                    error = QStringLiteral("Invalid month");
                accepted = isInt && value >= 1 && value <= 12;
                month = accepted ? value : 0;
            } else if (has) {
                month = MonthOfName(token.left(3));
                accepted = month > 0;
                if (!accepted)
                    error = QStringLiteral("Invalid month name");
            }
            if (!accepted && error.isEmpty()) {
                if (required(TRequiredFieldKW::rfMonthKW))
                    error = QStringLiteral("Month is required");
                else
                    month = today.month();
            }
            break;
        case u'Y':
            if (has && !isInt)
                error = QStringLiteral("Invalid year");
            // Years below 100 are placed by the epoch, larger ones are taken as typed. With a
            // negative epoch 0 stays 0 and counts as no year.
            if (isInt)
                year = value < 100 ? S_YearInEpoch(value, ARules.Epoch, today.year()) : value;
            accepted = isInt && year != 0;
            if (!accepted) {
                if (required(TRequiredFieldKW::rfYearKW))
                    error = QStringLiteral("Year is required");
                else if (error.isEmpty())
                    year = today.year();
            }
            break;
        // Missing time parts become 0, not the current time, and the required fields do not cover
        // them.
        default: { // H, N, S
            const bool isHour = letter == u'H';
            if (has && (!isInt || value > (isHour ? 23 : 59))) {
                error = isHour ? QStringLiteral("Invalid hour")
                               : letter == u'N' ? QStringLiteral("Invalid minute") : QStringLiteral("Invalid second");
                break;
            }
            accepted = has;
            (isHour ? hour : letter == u'N' ? minute : second) = has ? value : 0;
            // Twelve noon is 12 PM and midnight 12 AM.
            if (isHour && !designator.isEmpty() && designator == pm && hour < 12)
                hour += 12;
            else if (isHour && !designator.isEmpty() && designator == am && hour == 12)
                hour = 0;
            break;
        }
        }
        // The message quotes the token at which matching stopped, or the whole text when the
        // tokens are used up.
        if (!error.isEmpty())
            FormatError(tokens.isEmpty() ? upper : tokens.constFirst(), error);
        if (accepted)
            tokens.removeFirst();
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The fields were checked one by one; here 31 April or 30 February fails. QDate accepts years
    // outside 1 to 9999, so that range needs its own test.
    if (year < 1 || year > 9999 || !date.isValid() || !time.isValid())
        SchemabankError(QStringLiteral("Invalid Date: \"") + upper + u'"');
    return WallClock(date, time);
}

// The format without the day: in the orders MDY and DMY the separator after the day goes with it, in YMD
// the separator before it becomes a blank.
QString ApplyDateFormatSet(QString AFormat, TDateOrderKW AOrder, QChar ASeparator)
{
    // "YYYY-MM-DD" becomes "YYYY-MM" followed by a blank, which keeps the month apart from
    // whatever follows.
    if (AOrder == TDateOrderKW::doYMDkw) {
        const qsizetype first = AFormat.indexOf(u'D');
        if (first > 0 && AFormat.at(first - 1) == ASeparator)
            AFormat[first - 1] = u' ';
    } else {
        // "MM/DD/YYYY" first loses the slash after the day and then both D, which gives "MM/YYYY";
        // "DD.MM.YYYY" gives "MM.YYYY".
        const qsizetype last = AFormat.lastIndexOf(u'D');
        if (last >= 0 && last + 1 < AFormat.size() && AFormat.at(last + 1) == ASeparator)
            AFormat.remove(last + 1, 1);
    }
    return AFormat.remove(u'D');
}

} // namespace

// Compares where the first d, M and y stand in the short date format: "yyyy-MM-dd" is YMD,
// "dd.MM.yyyy" DMY and "M/d/yy" MDY. MDY is also the answer when no day is found before the month.
TDateOrderKW S_LocaleDateOrder()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    const qsizetype year = format.indexOf(u'y');
    if (year >= 0 && year < month)
        return TDateOrderKW::doYMDkw;
    return day >= 0 && day < month ? TDateOrderKW::doDMYkw : TDateOrderKW::doMDYkw;
}

// The epoch is the first year of a window of 100 years: with 1950, 75 becomes 1975 and 20 becomes
// 2020. Epoch 0 takes the current century, so 99 in 2024 is 2099. A negative epoch leaves the year
// as typed.
int S_YearInEpoch(int AYear, int AEpoch, int ACurrentYear)
{
    if (AYear >= 100 || AEpoch < 0)
        return AYear;
    if (AEpoch == 0)
        return ACurrentYear / 100 * 100 + AYear;
    const int century = AEpoch / 100 * 100;
    return AYear >= AEpoch % 100 ? century + AYear : century + 100 + AYear;
}

// Gives each time element once, in the order of the format: "HH:mm" becomes "HN". Minutes are N
// because M is the month in the parse pattern. Quoted text is skipped, so its letters do not count
// as elements.
QString S_TimeElementsOfFormat(const QString& AQtFormat)
{
    QString elements;
    bool quoted = false;
    for (const QChar c : AQtFormat) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        const QChar element = c.toLower() == u'h' ? u'H' : c == u'm' ? u'N' : c.toLower() == u's' ? u'S' : QChar();
        if (!element.isNull() && !elements.contains(element))
            elements += element;
    }
    return elements;
}

// --- date edit ---

TCustomDateEditKW::TCustomDateEditKW(QWidget* parent)
    : TCustomEditWithButtonAndUpDownKW(parent), FPopupCalFont(font()), FTodayString(S_LocaleDateSeparator()),
      FDateOrder(S_LocaleDateOrder())
{
    SetButtonIcon(S_ThemeIcon(QStringLiteral("x-office-calendar")));
}

TCustomDateEditKW::~TCustomDateEditKW() = default;

// More than a getter: it parses the text, which rewrites it, marks the edit modified and calls
// OnSetDate, and it throws when the text is not a date.
QDateTime TCustomDateEditKW::Date()
{
    ParseDateText();
    return FDate;
}

// Typed text, steps and both popups store their result here. A value that converts to 0 means no
// date and empties the text. The old text is not parsed, so callers that want to keep what was
// typed must call Date() first.
void TCustomDateEditKW::SetDate(const QDateTime& AValue)
{
    // The date is a reading without a zone (see WallClock.h), whatever zone AValue comes in.
    FDate = S_QDateTimeToDateTime(AValue) != 0 ? WallClockOf(AValue) : QDateTime();
    // An unchanged text keeps the caret and selection where the user left them.
    const QString shown = FDate.isValid() ? FormatDate(FDate) : QString();
    if (shown != text())
        setText(shown);
    // Set after the text, since Qt's line edit clears the flag when its text is set.
    setModified(true);
    if (OnSetDate)
        OnSetDate(*this);
}

QString TCustomDateEditKW::FormatDate(const QDateTime& AValue) const
{
    QString format = S_LocaleShortDateFormat();
    if (FTimeAllowed)
        format += u' '
                  + (FTimeFormat == TDateEditTimeFormatKW::detfHourMinute ? S_LocaleShortTimeFormat()
                                                                           : S_LocaleLongTimeFormat());
    // Upper case lets the searches for D and YY below work whatever case the locale uses.
    format = format.toUpper();
    if (FDateFormatSet == TDateFormatSet::dfMonthYear)
        format = ApplyDateFormatSet(format, FDateOrder, S_LocaleDateSeparator());
    // "DD.MM.YY" becomes "DD.MM.YYYY"; a format that already has four digits is left alone.
    if (FForceCentury && !format.contains(QLatin1String("YYYY"))) {
        const qsizetype at = format.indexOf(QLatin1String("YY"));
        if (at >= 0)
            format.insert(at, QLatin1String("YY"));
    }
    return db::FormatDateTime(format, AValue);
}

// An epoch given to SetEpoch wins over the application's; otherwise FEpoch is only the fallback.
int TCustomDateEditKW::Epoch() const { return FOverrideApplicationEpoch ? FEpoch : ApplicationEpoch(FEpoch); }

void TCustomDateEditKW::SetEpoch(int Value)
{
    FEpoch = Value;
    FOverrideApplicationEpoch = true;
}

// Stores the answer as well, so the last epoch the application gave is the fallback should it stop
// answering.
int TCustomDateEditKW::CurrentEpoch()
{
    FEpoch = Epoch();
    return FEpoch;
}

void TCustomDateEditKW::SetForceCentury(bool Value)
{
    if (FForceCentury == Value)
        return;
    FForceCentury = Value;
    // Writes the stored date again in the new format. Without a date the text stays as it is.
    if (FDate.isValid())
        SetDate(FDate);
}

// Turns the text into the stored date, or throws and leaves the stored date unchanged.
void TCustomDateEditKW::ParseDateText()
{
    QString value = text();
    if (OnGetDate)
        OnGetDate(*this, value);
    // Only with required fields does a blank text mean no date. Without them it goes on to
    // ParseDate, which fills every field from today.
    if (value.trimmed().isEmpty() && !FRequiredFields.IsEmpty()) {
        SetDate(QDateTime());
        return;
    }
    const QDate today = QDate::currentDate();
    // The constructor makes the locale's date separator the today string, so typing just that
    // gives today. It must be tested before ParseDate, which would find no token in it and
    // complain about required fields.
    if (value.compare(FTodayString, Qt::CaseInsensitive) == 0) {
        SetDate(WallClock(today));
        return;
    }
    SetDate(ParseDate(value, TParseRulesKW{FDateOrder, FTimeAllowed, FDateFormatSet == TDateFormatSet::dfMonthYear,
                                           FRequiredFields, CurrentEpoch(), today}));
}

// Checks the text and then reports the leave through OnExit. On bad text the focus returns to the
// edit and the exception goes on to the caller. Plus and minus and the opening of the calendar
// call it too, so OnExit also runs then. A hidden edit skips the check but still reports.
void TCustomDateEditKW::DoExit()
{
    if (isVisible()) {
        try {
            ParseDateText();
        } catch (...) {
            setFocus();
            throw;
        }
        if (PopupActive())
            return;
    }
    if (OnExit)
        OnExit(*this);
}

void TCustomDateEditKW::focusOutEvent(QFocusEvent* event)
{
    TCustomEditWithButtonAndUpDownKW::focusOutEvent(event);
    // Another window or a popup taking the focus does not leave the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    ShowingErrors([this] { DoExit(); });
}

// Without a date steps start from today, so Up in an empty edit with required fields gives
// tomorrow.
QDateTime TCustomDateEditKW::StepBase() { return FDate.isValid() ? FDate : WallClock(QDate::currentDate()); }

// Months are added before days, and the time of day is kept. QDate shortens the day where needed:
// 31 January plus one month is the last day of February.
void TCustomDateEditKW::StepBy(int ADays, int AMonths)
{
    const QDateTime base = StepBase();
    SetDate(WallClock(base.date().addMonths(AMonths).addDays(ADays), base.time()));
}

void TCustomDateEditKW::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
    const bool monthYear = FDateFormatSet == TDateFormatSet::dfMonthYear;
    // Up and Down with Alt are not steps and go on to the base class.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(shift & Qt::AltModifier) && FUseArrowKeysForIncDec
        && !isReadOnly()) {
        const int step = key == Qt::Key_Up ? 1 : -1;
        const bool ctrl = shift & Qt::ControlModifier;
        ShowingErrors([&] {
            // Called for its effect: the step must start from what was typed, not from the date
            // stored before.
            Date();
            // The arrows move by a day and with Ctrl by a month; when only month and year are
            // shown, by a month and with Ctrl by a year.
            if (!ctrl && !monthYear)
                StepBy(step, 0);
            else
                StepBy(0, ctrl && monthYear ? 12 * step : step); // a month's length bounds the day
        });
        event->accept();
        return;
    }
    const QString typed = event->text();
    // With FAllowIncDec on, these two characters are consumed as steps and do not get into the
    // text.
    if ((typed == u"+" || typed == u"-") && FAllowIncDec && !isReadOnly()) {
        ShowingErrors([&] {
            DoExit();
            StepBy(typed == u"+" ? 1 : -1, 0);
        });
        event->accept();
        return;
    }
    TCustomEditWithButtonAndUpDownKW::keyPressEvent(event);
    // The date edit keeps Enter and Escape to itself instead of passing them to the window's buttons.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        event->accept();
}

void TCustomDateEditKW::UpDownClick(TUDBtnType Button)
{
    setFocus();
    const int step = Button == TUDBtnType::btNext ? 1 : -1;
    ShowingErrors([&] {
        Date();
        if (FDateFormatSet == TDateFormatSet::dfMonthYear) {
            const QDateTime base = StepBase();
            // Starts from the first of the month, so 31 January goes to 1 February, whereas the
            // arrow keys keep the day as far as the month allows.
            const QDate first(base.date().year(), base.date().month(), 1);
            SetDate(WallClock(first.addMonths(step), base.time()));
        } else {
            StepBy(step, 0);
        }
    });
}

// --- popups ---

void TCustomDateEditKW::DoPopup()
{
    if (isReadOnly())
        return;
    // An assigned OnPopup takes the place of both built-in popups.
    if (OnPopup) {
        TCustomEditWithButtonAndUpDownKW::DoPopup();
        return;
    }
    ShowingErrors([this] {
        if (FTimeAllowed)
            DoPopupDateTime();
        else
            DoPopupCalendar();
    });
}

void TCustomDateEditKW::DoPopupDateTime()
{
    // While this is set, DoExit does not report a leave. The guard resets it on every way out,
    // including an exception from Date(), and, being declared before the dialog, runs after the
    // dialog is gone.
    SetPopupActive(true);
    const auto closed = qScopeGuard([this] {
        SetPopupActive(false);
        setFocus();
    });
    TfrmDateTimeKW dialog(this);
    dialog.move(mapToGlobal(QPoint(0, height() + 2)));
    dialog.SetFlat(!Ctl3D());
    dialog.SetTimeFormat(FTimeFormat);
    // Bad text throws here, before the dialog is shown.
    dialog.SetDateTime(Date());
    if (S_ShowModal(dialog) == QDialog::Accepted)
        SetDate(dialog.DateTime());
}

void TCustomDateEditKW::DoPopupCalendar()
{
    if (isVisible())
        setFocus();
    // Parses the text so that the calendar opens on the typed date; bad text throws and no
    // calendar opens.
    DoExit();
    // Created at the first popup and then kept, so the settings made in CreateCalendar stay as
    // they were at that time. Only the colours, place and date are renewed each time.
    if (!FCalendar)
        CreateCalendar();
    FCalendar->Colors().Assign(FPopupCalColors);
    // Assign does not fire the colours' OnChange, so the repaint has to be asked for.
    FCalendar->update();
    PlaceCalendar();
    FCalendar->SetDate(FDate.isValid() ? FDate.date() : QDate::currentDate());
    FCalendar->show();
    FCalendar->setFocus();
    // Must come after DoExit above, which would otherwise see an active popup and skip OnExit.
    SetPopupActive(true);
}

void TCustomDateEditKW::CreateCalendar()
{
    FCalendar = std::make_unique<TCalendarKW>(this);
    TCalendarKW& cal = *FCalendar;
    cal.setObjectName(QStringLiteral("Calendar"));
    cal.SetPopup(true);
    cal.hide();
    cal.SetCtl3D(Ctl3D());
    cal.SetBorderStyle(TBorderStyle::bsSingle);
    cal.SetWeekStarts(FWeekStarts);
    cal.SetPoppedUp(true);
    cal.setFont(FPopupCalFont);
    cal.SetShowInactive(true);
    cal.SetShowToday(true);
    cal.SetShowDate(true);
    cal.SetShowWeekNumbers(true);
    // The chosen size may enlarge the calendar, never squeeze its content.
    cal.resize(QSize(FPopupCalWidth, FPopupCalHeight).expandedTo(cal.sizeHint()));
    // The calendar offers the years the window can place; a negative epoch places none, so it offers all.
    const int epoch = CurrentEpoch();
    // Epoch 1950 offers 1950 to 2049; epoch 0 in 2024 offers 2000 to 2099.
    const int first = epoch != 0 ? epoch : QDate::currentDate().year() / 100 * 100;
    cal.SetMinYear(epoch >= 0 ? first : 0);
    cal.SetMaxYear(epoch >= 0 ? first + 99 : 0);
    // The limits matter only when years show two digits. With epoch 1950 the year 1949 would show
    // as 49 and be read back as 2049; four digits have no such doubt.
    cal.SetIgnoreMinMaxYear(FForceCentury || S_LocaleShortDateFormat().toUpper().contains(QLatin1String("YYYY")));

    cal.OnChange = [this](TCustomCalendarKW&, const QDate&) { CloseCalendar(true, TCaretAfterPopup::End); };
    cal.OnKeyDown = [this](int& AKey, Qt::KeyboardModifiers AShift) {
        const bool enter = AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
        // Enter takes the date; Escape and Alt+Up close without it. Other keys return with AKey
        // unchanged, so the calendar handles them.
        if (!enter && AKey != Qt::Key_Escape && !(AKey == Qt::Key_Up && AShift == Qt::AltModifier))
            return;
        AKey = 0;
        CloseCalendar(enter, TCaretAfterPopup::Keep);
    };
    cal.OnMouseDown = [this](QMouseEvent& AEvent) {
        if (FCalendar->rect().contains(AEvent.position().toPoint()))
            return;
        // A press on the edit itself keeps the caret where it was; one elsewhere leaves it as the
        // returning focus sets it.
        const bool overEdit = rect().contains(mapFromGlobal(AEvent.globalPosition().toPoint()));
        CloseCalendar(false, overEdit ? TCaretAfterPopup::Keep : TCaretAfterPopup::AsFocused);
    };
    cal.OnExit = [this] {
        if (PopupActive())
            CloseCalendar(false, TCaretAfterPopup::AsFocused);
    };
}

void TCustomDateEditKW::PlaceCalendar()
{
    QPoint at = mapToGlobal(QPoint(-2, height() - 2));
    if (!Ctl3D())
        at += QPoint(2, 2);
    const QRect area = screen()->geometry();
    const int calHeight = FCalendar->height();
    const int calWidth = FCalendar->width();
    // Below if it fits, else above: on a screen 1080 high, a calendar 200 high at 900 would end at
    // 1100. Going above also takes off the edit's height and leaves a small gap over the edit.
    if (at.y() + calHeight < area.bottom() + 1)
        at.ry() += 1;
    else
        at.ry() -= calHeight + height() + 2;
    // Moves the calendar left until one pixel stays free at the right edge: 200 wide on a screen
    // from 0 to 1919, it starts at 1719.
    if (at.x() + calWidth >= area.right() + 1)
        at.setX(area.right() + 1 - calWidth - 1);
    FCalendar->move(at);
}

void TCustomDateEditKW::CloseCalendar(bool ATakeDate, TCaretAfterPopup ACaret)
{
    // Read first, since SetDate may replace the text and so move the caret. It is put back last,
    // after DoPopupClosed has returned the focus to the edit.
    const int caret = cursorPosition();
    if (ATakeDate)
        SetDate(WallClock(FCalendar->Date()));
    DoPopupClosed();
    if (ACaret == TCaretAfterPopup::Keep)
        setCursorPosition(caret);
    else if (ACaret == TCaretAfterPopup::End)
        setCursorPosition(static_cast<int>(text().size()));
}

void TCustomDateEditKW::DoPopupClosed()
{
    // Marked closed first: hiding the calendar takes its focus, which would close it again.
    TCustomEditWithButtonAndUpDownKW::DoPopupClosed();
    // There is no calendar before the first calendar popup.
    if (FCalendar)
        FCalendar->hide();
    if (isVisible())
        setFocus();
    LayoutControls();
}
