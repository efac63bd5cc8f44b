/*
 * Incremental search for a non-editable combo box, and the width of its drop-down list. Keys reach
 * SearchKey from the box itself or, while the list is open, through the event filter on the list
 * view. SearchKey extends, shortens or ends the search text, and DoIncSearch selects the first
 * matching item. The text changes only through SetSearchStr, so the hint window or the callback
 * that replaces it keeps in step. Closing the list and real focus changes clear it.
 */
#include "stdcontrols/kwStdCtrCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

TCustomComboBoxBaseKW::TCustomComboBoxBaseKW(QWidget* AParent) : QComboBox(AParent)
{
    // While the list is dropped down the keys go to it.
    view()->installEventFilter(this);
}

TCustomComboBoxBaseKW::~TCustomComboBoxBaseKW() = default;

void TCustomComboBoxBaseKW::SetSearchStr(const QString& AText)
{
    if (AText == FSearchStr)
        return;
    FSearchStr = AText;
    if (OnSearchStrChange)
        OnSearchStrChange(FSearchStr);
    else
        ShowHint();
}

void TCustomComboBoxBaseKW::ShowHint()
{
    // An empty text destroys the window, so HintWindow() is null while no search is running.
    if (FSearchStr.isEmpty()) {
        FHintWindow.reset();
        return;
    }
    if (!FHintWindow) {
        FHintWindow = std::make_unique<QLabel>(this, Qt::ToolTip);
        FHintWindow->setTextFormat(Qt::PlainText);
        FHintWindow->setFrameStyle(QFrame::Box | QFrame::Plain);
        FHintWindow->setAutoFillBackground(true);
        QPalette pal = FHintWindow->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
        FHintWindow->setPalette(pal);
    }
    FHintWindow->setText(FSearchStr);
    const QSize size(std::min(FHintWindow->sizeHint().width(), width()), FHintWindow->sizeHint().height());
    FHintWindow->resize(size);
    // Above the box, unless an open list that would not fit below it has gone up there.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const int itemHeight = count() > 0 ? view()->sizeHintForRow(0) : fontMetrics().height();
    // With a screen 1080 high, a box at 900 that is 24 high and room for 8 items of 20, 1080 <
    // 1084 holds: the open list has gone above the box, so the hint goes below.
    const bool below = view()->isVisible() && screen()
                       && screen()->geometry().height() < origin.y() + height() + itemHeight * maxVisibleItems();
    FHintWindow->move(below ? origin + QPoint(0, height()) : origin - QPoint(0, size.height()));
    FHintWindow->show();
}

void TCustomComboBoxBaseKW::SetDropDownWidth(int AValue)
{
    if (AValue == FDropDownWidth)
        return;
    FDropDownWidth = AValue;
    // The default of -1 becomes 0, which sets no minimum and leaves the list as wide as the box.
    view()->setMinimumWidth(std::max(0, FDropDownWidth));
}

int TCustomComboBoxBaseKW::CalcDropDownWidth() const
{
    if (count() == 0)
        return -1;
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    return widest + 8 + (count() > maxVisibleItems() ? 17 : 0);
}

void TCustomComboBoxBaseKW::showPopup()
{
    view()->setMinimumWidth(std::max(0, FDropDownWidth));
    QComboBox::showPopup();
}

void TCustomComboBoxBaseKW::hidePopup()
{
    QComboBox::hidePopup();
    SetSearchStr(QString());
}

void TCustomComboBoxBaseKW::Change()
{
    // Qt sends these signals only for choices made by the user, not for setCurrentIndex, so a
    // search has to send them itself.
    emit activated(currentIndex());
    emit textActivated(currentText());
}

void TCustomComboBoxBaseKW::DoIncSearch(const QString& AText)
{
    // Backspace on the last character ends up here, and so does Backspace without a search: both
    // clear the selection.
    if (AText.isEmpty()) {
        setCurrentIndex(-1);
        Change();
        SetSearchStr(QString());
        return;
    }
    const int found = findText(AText, Qt::MatchStartsWith);
    if (found < 0) {
        // Without a match the last character is dropped and the selection stays: "x" typed after
        // "Be" leaves "Be".
        SetSearchStr(AText.chopped(1));
        return;
    }
    setCurrentIndex(found);
    // An open list has a current item of its own, which must follow the box.
    if (view()->isVisible())
        view()->setCurrentIndex(model()->index(found, modelColumn(), rootModelIndex()));
    Change();
    // The text takes the spelling of the item: "be" finds "Berlin" and shows as "Be".
    SetSearchStr(itemText(found).left(AText.size()));
}

bool TCustomComboBoxBaseKW::SearchKey(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace:
        DoIncSearch(FSearchStr.chopped(std::min<qsizetype>(1, FSearchStr.size())));
        // False hands the key on, so the box or the open list still handles it after the search
        // has changed.
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SetSearchStr(QString());
        return false;
    case Qt::Key_Delete:
        SetSearchStr(QString());
        DoIncSearch(QString());
        return false;
    }
    const QString text = e.text();
    // A blank is printable and so belongs to the search; shortcuts with Ctrl, Alt or Meta do not.
    if (text.isEmpty() || !text.front().isPrint() || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    DoIncSearch(FSearchStr + text);
    return true;
}

void TCustomComboBoxBaseKW::keyPressEvent(QKeyEvent* e)
{
    if (IncSearchApplies() && SearchKey(*e)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

bool TCustomComboBoxBaseKW::eventFilter(QObject* AWatched, QEvent* e)
{
    if (AWatched == view() && e->type() == QEvent::KeyPress && IncSearchApplies()
        && SearchKey(static_cast<QKeyEvent&>(*e)))
        return true;
    return QComboBox::eventFilter(AWatched, e);
}

// Opening and closing the list moves the focus through the popup; only real focus changes end a search.
void TCustomComboBoxBaseKW::focusInEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason)
        SetSearchStr(QString());
    QComboBox::focusInEvent(e);
}

void TCustomComboBoxBaseKW::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason)
        SetSearchStr(QString());
    QComboBox::focusOutEvent(e);
}
