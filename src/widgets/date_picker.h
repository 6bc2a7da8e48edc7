#pragma once
// The date picker of the program's forms: a one-line edit for a day in the short date form
// ("dd.mm.yyyy") with a calendar that opens from its button, Alt+Down or F4.
//
// Typing works on the shown text as a whole or in parts:
// - a whole date typed over a selection replaces the date ("25.03.2025" typed over the selected
//   "12.03.2025" gives 25.03.2025), and a selected part is replaced by what is typed;
// - with a whole date shown and nothing selected, a digit types over the digit at the caret
//   (the separators stay in place), so the day, the month or the year is changed in place;
//   "." moves the caret to the next part;
// - Escape puts back the last accepted day.
// The text is read when editing finishes (Enter, leaving the field, choosing in the calendar)
// and when the form calls commit() before it uses the day. A short form is completed ("5.3.25"
// gives 05.03.2025, "5.3" a day of this year). A day that cannot exist (31.02.2026) or a text
// that is no day is refused: the field keeps the text and says why (red text, tooltip and the
// accessible description), and date() stays the last accepted day. A typed day is never
// changed into another one without the user seeing it.
//
// A form that stores the day calls commit() first and, when it returns false, shows
// accessibleName() + ": " + problem() and keeps the focus here.

#include "common/formats.h"

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace vardel {

class DatePicker : public QLineEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr, const WorkstationFormats &formats = {});
    ~DatePicker() override;

    // The last accepted day.
    QDate date() const { return m_date; }
    // Shows and accepts `date`; an invalid date is ignored.
    void setDate(QDate date);

    // Reads the shown text: true when it is a day, which is then the accepted day (shown in the
    // short date form); false when it is refused, with problem() saying why.
    bool commit();
    // Why the shown text was refused: "datum 31.02.2026 ne obstaja.", "'x' ni datum; vpišite
    // ga v obliki dd.mm.llll (na primer 25.03.2025).", ...; empty while it is accepted.
    QString problem() const { return m_problem; }

    // Opens the calendar on the accepted day; a day chosen there (Enter, a click) is accepted.
    void showCalendar();
    // The calendar while it is open, else nullptr.
    QCalendarWidget *calendar() const;

Q_SIGNALS:
    // The accepted day changed (by typing, the calendar or setDate).
    void dateChanged(QDate date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool overwriteDigit(QChar digit);
    bool jumpToNextPart();
    void acceptDay(QDate date);
    void markRefused(const QString &problem);
    bool showsWholeDate() const;

    WorkstationFormats m_formats;
    QDate m_date;
    QString m_problem;
    class CalendarPopup;
    CalendarPopup *m_popup = nullptr;
};

} // namespace vardel
