/*
 * Keeps one accepted day in m_date and shows it through the workstation formats. Every acceptance,
 * whether from setDate, commit or the calendar popup, goes through acceptDay, which also clears a
 * pending refusal and emits dateChanged only when the day differs. commit reads the typed text
 * with readTypedDay and either accepts it or marks the field refused through markRefused, leaving
 * m_date untouched. The key handler tries the calendar shortcuts first, then Enter and Escape,
 * then in-place digit overwriting and part jumping, and hands every other key to QLineEdit. The
 * popup is created on first use and reused afterwards.
 */
#include "widgets/date_picker.h"

#include "checks/cell_value.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace vardel {

namespace {

// Positions in the whole date "dd.mm.yyyy".
constexpr int kWholeLength = 10;
// Indexes of the two separators; every other index below kWholeLength holds a digit in a whole
// date.
constexpr int kFirstSeparator = 2;
constexpr int kSecondSeparator = 5;

// Used for both the tooltip and the accessible description, and put back into both when a refusal
// is cleared.
const QString &hint()
{
    static const QString text =
        QStringLiteral("Datum v obliki dd.mm.llll; koledar: Alt+puščica dol ali F4");
    return text;
}

// True only for a single character from '0' to '9'; empty texts, longer texts and digits of other
// scripts are rejected.
bool isDigitText(const QString &text)
{
    return text.size() == 1 && text[0].unicode() >= u'0' && text[0].unicode() <= u'9';
}

} // namespace

// The calendar below the field: a popup that a chosen day (Enter, a click) or Escape closes.
class DatePicker::CalendarPopup : public QFrame
{
public:
    // Qt::Popup makes the frame a top-level popup that closes when the user clicks outside it.
    explicit CalendarPopup(DatePicker *owner) : QFrame(owner, Qt::Popup)
    {
        setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar = new QCalendarWidget(this);
        calendar->setObjectName(QStringLiteral("koledar"));
        calendar->setAccessibleName(QStringLiteral("Koledar"));
        calendar->setLocale(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(true);
        layout->addWidget(calendar);
        // Both activation and a single click choose the day; the popup is hidden and the focus
        // returned before the day is accepted, so dateChanged is emitted with the picker focused
        // again.
        auto choose = [owner, this](QDate day) {
            hide();
            owner->setFocus(Qt::PopupFocusReason);
            owner->acceptDay(day);
        };
        connect(calendar, &QCalendarWidget::activated, this, choose);
        connect(calendar, &QCalendarWidget::clicked, this, choose);
    }

    QCalendarWidget *calendar;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape closes without choosing: m_date and the typed text stay as they were.
        if (event->key() == Qt::Key_Escape) {
            hide();
            parentWidget()->setFocus(Qt::PopupFocusReason);
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

DatePicker::DatePicker(QWidget *parent, const WorkstationFormats &formats)
    : QLineEdit(parent), m_formats(formats)
{
    setMaxLength(kWholeLength);
    setToolTip(hint());
    setAccessibleDescription(hint());
    QAction *open = addAction(QIcon::fromTheme(QStringLiteral("x-office-calendar"),
                                               style()->standardIcon(QStyle::SP_ArrowDown)),
                              QLineEdit::TrailingPosition);
    open->setText(QStringLiteral("Odpri koledar"));
    open->setToolTip(QStringLiteral("Odpri koledar (Alt+puščica dol)"));
    connect(open, &QAction::triggered, this, &DatePicker::showCalendar);
    // Going through setDate gives a new picker an accepted day at once; dateChanged is emitted
    // here, before anything can be connected to it.
    setDate(QDate::currentDate());
}

DatePicker::~DatePicker() = default;

void DatePicker::setDate(QDate date)
{
    if (!date.isValid())
        return;
    acceptDay(date);
}

void DatePicker::acceptDay(QDate date)
{
    // Compared before storing, so accepting the same day again (Escape, or a committed text for an
    // unchanged day) emits no dateChanged.
    const bool changed = date != m_date;
    m_date = date;
    const QString shown = m_formats.formatDate(date);
    // setText is called only when the formatted text differs.
    if (text() != shown)
        setText(shown);
    // Only a refused field has the red palette and the problem tooltip, so they are reset only
    // when m_problem is set; a default QPalette() undoes the colour from markRefused.
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        setPalette(QPalette());
        setToolTip(hint());
        setAccessibleDescription(hint());
    }
    if (changed)
        Q_EMIT dateChanged(date);
}

void DatePicker::markRefused(const QString &problem)
{
    m_problem = problem;
    // Starts from the current palette and changes only the text colour.
    QPalette marked = palette();
    marked.setColor(QPalette::Text, Qt::red);
    setPalette(marked);
    setToolTip(problem);
    setAccessibleDescription(problem);
}

bool DatePicker::commit()
{
    // Nothing refused and the text still equals the formatted accepted day: nothing needs reading
    // and no signal is emitted.
    if (m_problem.isEmpty() && text() == m_formats.formatDate(m_date))
        return true;
    // The current year is passed so that short forms can be completed; on refusal m_date and the
    // typed text stay.
    const TypedDay day = readTypedDay(text(), m_formats, QDate::currentDate().year());
    if (day.status != TypedDay::Ok) {
        markRefused(typedDayProblem(day, text()));
        return false;
    }
    acceptDay(day.date);
    return true;
}

bool DatePicker::showsWholeDate() const
{
    const QString shown = text();
    // Needs exactly ten characters with the workstation separator at indexes 2 and 5 and digits
    // everywhere else; "12.03.2025" passes, while "1.3.2025" fails and is left to ordinary typing.
    if (shown.size() != kWholeLength || shown[kFirstSeparator] != m_formats.dateSeparator ||
        shown[kSecondSeparator] != m_formats.dateSeparator)
        return false;
    for (int i = 0; i < kWholeLength; ++i) {
        if (i != kFirstSeparator && i != kSecondSeparator && !isDigitText(shown.mid(i, 1)))
            return false;
    }
    return true;
}

bool DatePicker::overwriteDigit(QChar digit)
{
    if (hasSelectedText() || !showsWholeDate())
        return false;
    // A caret just before a separator moves past it: with the caret at 2 in "12.03.2025", typing 4
    // gives "12.43.2025" and the caret lands at 4.
    int pos = cursorPosition();
    if (pos == kFirstSeparator || pos == kSecondSeparator)
        ++pos;
    // Returning true swallows the digit, so the text keeps its whole length.
    if (pos >= kWholeLength)
        return true; // at the end of a whole date there is nothing to type over
    QString shown = text();
    shown[pos] = digit;
    // The result may be no real day, such as 39 as the day; it is only read when editing finishes.
    setText(shown);
    ++pos;
    // After the second digit of the day or month, the caret skips the separator: typing at 1
    // leaves the caret at 3.
    if (pos == kFirstSeparator || pos == kSecondSeparator)
        ++pos;
    setCursorPosition(pos);
    return true;
}

bool DatePicker::jumpToNextPart()
{
    if (hasSelectedText() || !showsWholeDate())
        return false;
    const int pos = cursorPosition();
    // A caret in the day (0 to 2) moves to the month start at 3, and one in the month (3 to 5)
    // moves to the year start at 6. In the year the caret stays, but the separator is still
    // swallowed.
    if (pos <= kFirstSeparator)
        setCursorPosition(kFirstSeparator + 1);
    else if (pos <= kSecondSeparator)
        setCursorPosition(kSecondSeparator + 1);
    return true;
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    // The Keypad and Shift flags are masked out, so keypad Enter and keys pressed with Shift still
    // match the plain checks below.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((event->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On refusal the key is consumed and the problem is shown in a tooltip under the
            // field; on success Enter goes on to QLineEdit's own handling.
            if (!commit()) {
                QToolTip::showText(mapToGlobal(QPoint(0, height())), m_problem, this);
                return; // refused: the form does not go on (no default button)
            }
            break;
        case Qt::Key_Escape:
            // Escape restores the accepted day only when there is something to undo; otherwise it
            // goes on to QLineEdit like any other key.
            if (!m_problem.isEmpty() || text() != m_formats.formatDate(m_date)) {
                acceptDay(m_date);
                selectAll();
                return;
            }
            break;
        default:
            // Digits and the separator are taken over only when overwriteDigit or jumpToNextPart
            // applies; with a selection or a partial text they are inserted normally.
            if (isDigitText(event->text()) && overwriteDigit(event->text()[0]))
                return;
            if (event->text() == QString(m_formats.dateSeparator) && jumpToNextPart())
                return;
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Opening the calendar or switching to another window is no end of editing.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A refused text stays in the field and the focus still leaves; the tooltip says why.
    if (!commit())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), m_problem, this);
}

void DatePicker::showCalendar()
{
    // A disabled or read-only picker never opens the calendar.
    if (!isEnabled() || isReadOnly())
        return;
    if (!m_popup)
        m_popup = new CalendarPopup(this);
    // A typed day that can be read is where the calendar opens.
    const TypedDay typed = readTypedDay(text(), m_formats, QDate::currentDate().year());
    // A text that cannot be read falls back to the accepted day.
    const QDate shown = typed.status == TypedDay::Ok ? typed.date : m_date;
    m_popup->calendar->setSelectedDate(shown);
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Keeps the popup on the screen. It is moved left when it would pass the right edge, and above
    // the field when it would pass the bottom, but never beyond the left or top of the available
    // area.
    if (const QScreen *where = screen()) {
        const QRect room = where->availableGeometry();
        if (at.x() + m_popup->width() > room.right())
            at.setX(std::max(room.left(), room.right() - m_popup->width()));
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(std::max(room.top(), mapToGlobal(QPoint(0, 0)).y() - m_popup->height()));
    }
    m_popup->move(at);
    m_popup->show();
    // PopupFocusReason is one of the reasons focusOutEvent ignores, so opening the calendar does
    // not commit the typed text.
    m_popup->calendar->setFocus(Qt::PopupFocusReason);
}

QCalendarWidget *DatePicker::calendar() const
{
    // nullptr both before the first opening and after the popup was hidden.
    return m_popup && m_popup->isVisible() ? m_popup->calendar : nullptr;
}

} // namespace vardel
