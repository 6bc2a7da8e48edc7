/*
 * Keeps a date in a line edit in a fixed form: day, month and year at set places with separators
 * between them, where typing overwrites digits in place. keyPressEvent offers each key first to
 * keyDown (calendar, today/yesterday/tomorrow, keypad stepping, Delete) and then to keyPress
 * (digits, dot, Backspace, Escape). Only movement, copy and select-all reach QLineEdit. Every
 * write goes through SetText, which keeps m_date and the day number m_dateValue in step with the
 * shown text. Gaining focus narrows the edit and puts a "?" button in the freed space; losing
 * focus removes the button, restores the width, then normalizes or completes the text.
 */
#include "widgets/date_edit.h"

#include "common/formats.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "widgets/calendar_popup.h"
#include "widgets/date_text.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace vardel {

namespace {

// Positions of the digits in the fixed form, day, month and year.
constexpr int kSlots[] = {0, 1, 3, 4, 6, 7, 8, 9};

bool isEnteringAgain(Qt::FocusReason reason)
{
    // Switching windows or opening a popup is no entering or leaving of the edit.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

QString twoDigits(qint64 n)
{
    // Zero-padded to two digits: 5 becomes "05".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

const QString &TDateEdit::hintText()
{
    // Set as the tooltip on entering when the edit has none.
    static const QString hint = QStringLiteral(
        "Insert(Koledarček); D,V,J(Danes,Včeraj,Jutri); +,- (Inkrement, Dekrement datuma)");
    return hint;
}

TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Blank texts of both year forms, so isBlank recognises either whatever the current year type.
    m_blankShort = blankDateText(false, m_separator);
    m_blankLong = blankDateText(true, m_separator);
    // Input methods, drops and drags are off, so the text changes only through the key handlers.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    setDragEnabled(false);
    // Starts on today in the four-digit form.
    SetText(fixedDateText(QDate::currentDate(), true, m_separator));
}

TDateEdit::~TDateEdit()
{
    // Deletes the button if it is still set; the destroyed hook in enter nulls m_button when the
    // button goes some other way.
    delete m_button;
}

DialogHost &TDateEdit::dialogHost() const
{
    static ModalDialogHost modal;
    // Without an injected host every edit shares one modal host.
    return m_host ? *m_host : modal;
}

QString TDateEdit::blank() const
{
    return m_yearType == TYearType::ytFourDigit ? m_blankLong : m_blankShort;
}

bool TDateEdit::isBlank(const QString &text) const
{
    return text == m_blankShort || text == m_blankLong;
}

bool TDateEdit::isValidText(const QString &text) const
{
    return isValidDateText(text, m_separator);
}

QString TDateEdit::Text()
{
    // Setting the same text again leaves the caret but refreshes m_date and m_dateValue from what
    // is shown.
    const QString shown = QLineEdit::text();
    SetText(shown);
    return shown;
}

void TDateEdit::SetText(const QString &text)
{
    if (text != QLineEdit::text()) {
        QLineEdit::setText(text);
        setCursorPosition(0); // as an edit control puts the caret after its text is set
    }
    // m_date holds the text and m_dateValue its day number only for a valid, non-blank date;
    // otherwise m_date is empty and m_dateValue is 0.
    m_date = text;
    m_dateValue = 0;
    if (!text.isEmpty() && !isBlank(text) && isValidText(text)) {
        if (const auto day = readShortDate(text, m_separator)) {
            m_dateValue = dayNumber(*day);
            return;
        }
    }
    m_date.clear();
}

void TDateEdit::SetDateValue(qint64 day)
{
    // A day of 0 clears m_dateValue without touching the text; any other day rewrites the text
    // only when it does not already read as that day, so an equal date keeps its current form.
    if (day != 0) {
        const QString shown = QLineEdit::text();
        const auto current = readShortDate(shown, m_separator);
        const QDate wanted = dateFromDayNumber(day);
        if (shown.isEmpty() || isBlank(shown) || !current || *current != wanted)
            SetText(fixedDateText(wanted, m_yearType == TYearType::ytFourDigit, m_separator));
    }
    m_dateValue = day;
}

void TDateEdit::setYearType(TYearType type)
{
    if (type == m_yearType)
        return;
    // The text is read before the type changes; a valid date is rewritten in the new form,
    // anything else becomes the blank of the new form.
    const QString shown = QLineEdit::text();
    m_yearType = type;
    const auto day = readShortDate(shown, m_separator);
    if (isValidText(shown) && day)
        SetText(fixedDateText(*day, type == TYearType::ytFourDigit, m_separator));
    else
        SetText(blank());
}

void TDateEdit::ClearDate()
{
    SetText(blank());
}

void TDateEdit::normalize()
{
    // Any readable date is rewritten in the fixed form of the current year type, anything else
    // becomes the blank.
    if (const auto day = readShortDate(QLineEdit::text(), m_separator))
        SetText(fixedDateText(*day, m_yearType == TYearType::ytFourDigit, m_separator));
    else
        SetText(blank());
}

void TDateEdit::setDay(const QDate &day)
{
    if (day.isValid() && day.year() >= 1 && day.year() <= 9999)
        SetText(fixedDateText(day, m_yearType == TYearType::ytFourDigit, m_separator));
    else
        SetText(blank());
    // Caret to the start even when SetText found the text unchanged and so did not move it.
    setCursorPosition(0);
}

QString TDateEdit::editableText()
{
    const QString shown = QLineEdit::text();
    // Text already at full length with separators at 2 and 5 is edited as is; otherwise it is
    // normalized first, so the index writes that follow hit the fixed places.
    if (shown.size() == maxTextLength() && shown[2] == m_separator && shown[5] == m_separator)
        return shown;
    normalize();
    return QLineEdit::text();
}

void TDateEdit::rewrite(const QString &text, int caret)
{
    SetText(text);
    setCursorPosition(caret);
}

void TDateEdit::blankSelection(QString &text) const
{
    const int start = selectionStart();
    const int end = start + int(selectedText().size());
    for (int i = start; i < end && i < text.size(); ++i) {
        // Separators stay, so blanking never breaks the fixed layout.
        if (!isSeparatorPosition(i))
            text[i] = u' ';
    }
}

void TDateEdit::shiftDelete(QString &text, int from, int count) const
{
    // The digit places in order; `count` of them from place `from` are removed, the later ones
    // move left, blanks fill the end.
    const int places = maxTextLength() == 10 ? 8 : 6;
    QString digits;
    for (int i = 0; i < places; ++i)
        digits += text[kSlots[i]];
    digits.remove(from, count);
    digits += QString(count, u' ');
    for (int i = 0; i < places; ++i)
        text[kSlots[i]] = digits[i];
}

bool TDateEdit::keyDown(QKeyEvent *event)
{
    // Returns true when the key is handled; Shift, Ctrl and Alt combinations are left to keyPress
    // and QLineEdit.
    if (!m_allowEdit ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // +, - and * count only from the numeric keypad; the main-keyboard keys fall through and are
    // swallowed as printable text.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // With a selection, edits start at its start.
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    switch (event->key()) {
    case Qt::Key_Right:
        // Over the separator: the ordinary move then lands after it.
        if (!hasSelectedText() && (caret == 1 || caret == 4))
            setCursorPosition(caret + 1);
        return false;
    case Qt::Key_Insert:
        ShowCalendar();
        return true;
    case Qt::Key_Delete: {
        // Past the last digit nothing is deleted, but the key is still taken.
        if (caret >= maxTextLength())
            return true;
        QString text = editableText();
        if (hasSelectedText()) {
            // Maps the selection onto digit places: a selection from 3 to 6 covers slots 3 and 4,
            // places 2 and 3, so from is 2 and count 2.
            const int end = caret + int(selectedText().size());
            int from = -1, count = 0;
            for (int i = 0; i < (maxTextLength() == 10 ? 8 : 6); ++i) {
                if (kSlots[i] >= caret && kSlots[i] < end) {
                    if (from < 0)
                        from = i;
                    ++count;
                }
            }
            if (count > 0)
                shiftDelete(text, from, count);
        } else {
            // On a separator the digit after it is deleted.
            const int position = isSeparatorPosition(caret) ? caret + 1 : caret;
            for (int i = 0; i < (maxTextLength() == 10 ? 8 : 6); ++i) {
                if (kSlots[i] == position)
                    shiftDelete(text, i, 1);
            }
        }
        // The caret stays where it was.
        rewrite(text, caret);
        return true;
    }
    case Qt::Key_D:
    case Qt::Key_F12:
        setDay(QDate::currentDate());
        return true;
    case Qt::Key_J:
        setDay(QDate::currentDate().addDays(1));
        return true;
    case Qt::Key_V:
        setDay(QDate::currentDate().addDays(-1));
        return true;
    case Qt::Key_Plus:
        if (!keypad)
            return false;
        // Steps from the held day number, not the shown text; setDay writes the blank when the
        // result is no day in years 1 to 9999.
        setDay(dateFromDayNumber(m_dateValue + 1));
        return true;
    case Qt::Key_Minus:
        if (!keypad)
            return false;
        setDay(dateFromDayNumber(m_dateValue - 1));
        return true;
    case Qt::Key_Asterisk:
        if (!keypad)
            return false;
        askDayCount();
        return true;
    default:
        return false;
    }
}

bool TDateEdit::keyPress(QKeyEvent *event)
{
    // Shift is allowed here, so shifted characters still arrive as text.
    if (!m_allowEdit || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString typed = event->text();
    const QChar c = typed.size() == 1 ? typed[0] : QChar();

    if (event->key() == Qt::Key_Escape) {
        // Restores the text of the entering; with nothing to restore the key goes on to the
        // window (a dialog's "Preklic").
        if (QLineEdit::text() == m_savedText)
            return false;
        rewrite(m_savedText, caret);
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        // At the start with no selection the key is swallowed.
        if (caret == 0 && !hasSelectedText())
            return true;
        QString text = editableText();
        if (hasSelectedText()) {
            // Unlike Delete, Backspace blanks in place without shifting later digits.
            blankSelection(text);
            rewrite(text, caret);
        } else if (isSeparatorPosition(caret - 1)) {
            text[caret - 2] = u' ';
            rewrite(text, caret - 2);
        } else {
            text[caret - 1] = u' ';
            rewrite(text, caret - 1);
        }
        return true;
    }
    // A dot is never inserted; it jumps to the next part, zero-padding a one-digit part first: day
    // "5 " with the caret at 1 becomes "05" and the caret moves to 3.
    if (c == u'.') {
        QString text = editableText();
        const bool dayBlank = text.mid(0, 2).trimmed().isEmpty();
        const bool monthBlank = text.mid(3, 2).trimmed().isEmpty();
        if ((caret == 0 && !dayBlank) || caret == 2) {
            setCursorPosition(3);
        } else if (caret == 1 && !dayBlank) {
            const QString day = text.mid(0, 2).trimmed().rightJustified(2, u'0');
            text.replace(0, 2, day);
            rewrite(text, 3);
        } else if ((caret == 3 && !monthBlank) || caret == 5) {
            setCursorPosition(6);
        } else if (caret == 4 && !monthBlank) {
            const QString month = text.mid(3, 2).trimmed().rightJustified(2, u'0');
            text.replace(3, 2, month);
            rewrite(text, 6);
        }
        return true;
    }
    if (c >= u'0' && c <= u'9') {
        // Past the last place a digit is dropped unless a selection gives it a place.
        if (!hasSelectedText() && caret >= maxTextLength())
            return true;
        QString text = editableText();
        if (hasSelectedText())
            blankSelection(text);
        // Overwrites the digit at the caret, skipping a separator, then moves past the next
        // separator: typing at 1 writes place 1 and leaves the caret at 3.
        const int position = isSeparatorPosition(caret) ? caret + 1 : caret;
        text[position] = c;
        int next = position + 1;
        if (isSeparatorPosition(next))
            ++next;
        rewrite(text, next);
        return true;
    }
    return false;
}

void TDateEdit::askDayCount()
{
    // Runs only when the shown text is a valid date.
    if (!isValidText(QLineEdit::text()))
        return;
    QString count;
    if (VnosVrednosti(dialogHost(), QStringLiteral("Izračun datuma..."), QStringLiteral("Št. dni:"),
                      count)) {
        const auto day = readShortDate(QLineEdit::text(), m_separator);
        const auto days = parseInteger(count.trimmed());
        // Counts beyond 3,660,000 in either direction, unreadable counts and results outside years
        // 1 to 9999 all end in the error message.
        const QDate result = day && days && qAbs(*days) <= 3660000 ? day->addDays(*days) : QDate();
        if (result.isValid() && result.year() >= 1 && result.year() <= 9999)
            SetText(fixedDateText(result, m_yearType == TYearType::ytFourDigit, m_separator));
        else
            PrikaziNapako(dialogHost(), QStringLiteral("Vpisati morate število dni (pozitivno ali "
                                                       "negativno celo število)!"));
    }
    // Focus returns to the edit after the dialog.
    setFocus();
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (keyDown(event) || keyPress(event)) {
        event->accept();
        return;
    }
    // What a read-only edit does with the remaining keys: move, select and copy.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    // Copy and select-all are left to QLineEdit, as in the reduced context menu.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].isPrint())
        event->accept(); // typed text never reaches the edit
    else
        event->ignore(); // Enter, Escape, paging: for the window
}

void TDateEdit::ShowCalendar()
{
    // The popup writes the chosen day into this edit itself through SetText, so the result of exec
    // is not needed.
    TfrmCalPop popup(this);
    dialogHost().exec(popup);
}

void TDateEdit::focusInEvent(QFocusEvent *event)
{
    // The caret is taken before the base handler, which may select the text on focus in.
    const int caret = cursorPosition();
    QLineEdit::focusInEvent(event);
    if (!m_autoSelect && hasSelectedText()) {
        deselect();
        setCursorPosition(caret);
    }
    // Returning from another window or a popup while still marked focused skips enter, so no
    // second button is made and the text saved for Escape stays.
    if (isEnteringAgain(event->reason()) && m_focused)
        return;
    enter();
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving for another window or a popup, such as the calendar, keeps the button and the width.
    if (isEnteringAgain(event->reason()) || !m_focused)
        return;
    leave();
}

void TDateEdit::enter()
{
    if (toolTip().isEmpty())
        setToolTip(hintText());
    if (!m_focused) {
        m_focused = true;
        // Width for leave to restore.
        m_widthBeforeFocus = width();
        if (QWidget *parent = parentWidget()) {
            // The button takes 15 pixels of the edit, or 10 when the edit is under 75 wide; an
            // edit without a parent gets no button.
            const int buttonWidth = width() >= 75 ? 15 : 10;
            resize(width() - buttonWidth, height());
            m_button = new QToolButton(parent);
            m_button->setObjectName(objectName() + QStringLiteral("_Iskanje"));
            m_button->setText(QStringLiteral("?"));
            QFont bold = m_button->font();
            bold.setBold(true);
            m_button->setFont(bold);
            m_button->setAutoRaise(true);
            m_button->setToolTip(QStringLiteral("Iskanje"));
            m_button->setAccessibleName(QStringLiteral("Iskanje"));
            // A click keeps the focus in the edit, so the button stays while the calendar runs.
            m_button->setFocusPolicy(Qt::NoFocus);
            m_button->setGeometry(x() + width(), y(), buttonWidth, height());
            connect(m_button, &QToolButton::clicked, this, [this] { ShowCalendar(); });
            // Clears m_button when the button is destroyed some other way, but only while it is
            // still the current button.
            connect(m_button, &QObject::destroyed, this, [this, button = m_button] {
                if (m_button == button)
                    m_button = nullptr;
            });
            m_button->show();
        }
    }
    // The text Escape restores.
    m_savedText = QLineEdit::text();
    if (!isValidText(m_savedText))
        setCursorPosition(0);
    Q_EMIT entered();
}

void TDateEdit::leave()
{
    m_focused = false;
    resize(m_widthBeforeFocus, height());
    // Taken out of m_button before deleteLater, so the destroyed hook finds a different pointer
    // and no later call sees the old button.
    if (QToolButton *button = std::exchange(m_button, nullptr)) {
        button->hide();
        button->deleteLater();
    }
    // Invalid text is completed rather than blanked.
    if (isValidText(QLineEdit::text()))
        normalize(); // an empty text becomes the blank
    else
        completeText();
    Q_EMIT exited();
}

void TDateEdit::completeText()
{
    const QString shown = QLineEdit::text();
    if (isValidText(shown)) {
        normalize();
        return;
    }
    const bool fourDigits = m_yearType == TYearType::ytFourDigit;
    const int yearLength = fourDigits ? 4 : 2;
    // The year comes from the text, else the current year in the form of the year type.
    QString year = shown.mid(6, yearLength);
    if (!parseInteger(year.trimmed()))
        year = fourDigits ? QString::number(QDate::currentDate().year())
                          : twoDigits(QDate::currentDate().year() % 100);
    const auto partOr1 = [&shown](int from) {
        const auto value = parseInteger(shown.mid(from, 2).trimmed());
        return value ? *value : 1;
    };
    // A missing or unreadable day or month counts as 1; the values are then clamped to 1..12 and
    // 1..31.
    const qint64 month = std::clamp<qint64>(partOr1(3), 1, 12);
    const qint64 first = std::clamp<qint64>(partOr1(0), 1, 31);
    // The day is tried downwards: 31 February becomes the last day of February.
    for (qint64 day = first; day >= 1; --day) {
        const QString candidate =
            twoDigits(day) + m_separator + twoDigits(month) + m_separator + year;
        if (isValidText(candidate)) {
            SetText(candidate);
            normalize(); // a year of fewer digits is written in full
            return;
        }
    }
    // No day of that month and year is a valid day (a year the date cannot hold): the field
    // is cleared rather than left holding a text that is no day.
    SetText(blank());
}

void TDateEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // Only copy, select-all and separators stay visible; the names are those of Qt's standard line
    // edit actions.
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        if (name != QLatin1String("edit-copy") && name != QLatin1String("select-all") &&
            !action->isSeparator())
            action->setVisible(false);
    }
    // The menu frees itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TDateEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button would paste the selection clipboard.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TDateEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed input is dropped, like typed text.
    event->ignore();
}

void TDateEdit::dropEvent(QDropEvent *event)
{
    event->ignore();
}

} // namespace vardel
