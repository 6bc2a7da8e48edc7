#pragma once
// The date edit: a one-line edit for a day in the fixed form "dd.mm.yyyy" (or "dd.mm.yy").
// Digits overwrite in place while the separators stay; Backspace and Delete blank or shift the
// digits; "." jumps to the next part; D or F12, V and J give today, yesterday and tomorrow,
// keypad + and - a day more or less, keypad * a number of days added; Esc restores the text the
// edit had when it received the focus; Insert (or the "?" button shown while the edit has the
// focus) opens the calendar. Leaving the edit completes partial input to a valid day.
//
// Only the key handlers change the text: nothing can be typed, pasted, dropped or undone into it
// by other means.

#include <QLineEdit>

class QToolButton;

namespace vardel {

class DialogHost;

enum class TYearType
{
    ytTwoDigit,
    ytFourDigit
};

class TDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Shows today; four-digit years; editing allowed.
    explicit TDateEdit(QWidget *parent = nullptr);
    ~TDateEdit() override;

    // Length of the year; the maximum text length is 8 or 10. A valid day is rewritten in the
    // new form, anything else becomes the matching blank.
    TYearType YearType() const { return m_yearType; }
    void setYearType(TYearType type);
    // When false, no key of the date edit changes the text.
    bool AllowEdit() const { return m_allowEdit; }
    void setAllowEdit(bool allow) { m_allowEdit = allow; }
    // Whether entering the edit with the keyboard selects its whole text.
    bool AutoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }

    // The shown text; reading it refreshes Date and DateValue.
    QString Text();
    // Shows `text` (when it differs) and refreshes Date and DateValue from it.
    void SetText(const QString &text);
    // The last text read when it is a valid day; empty when it was blank or no valid day.
    QString Date() const { return m_date; }
    // The day the text denotes, counted from 30 December 1899; 0 when blank or invalid.
    qint64 DateValue() const { return m_dateValue; }
    // Stores the day; a day other than 0 is shown when the text is empty, blank or another day.
    void SetDateValue(qint64 day);
    QString BlankShort() const { return m_blankShort; }
    QString BlankLong() const { return m_blankLong; }
    // Shows the blank of the current year type.
    void ClearDate();
    // Opens the calendar for this edit, modally, through the dialog host.
    void ShowCalendar();

    // The validity test: empty, blank, or a day after 30 December 1899.
    bool isValidText(const QString &text) const;
    // Completes the text as leaving the edit does (without raising the exit event).
    void completeText();

    // Where the calendar, the day-count query and its error box are shown. Without one they
    // are shown modally on the screen.
    void setDialogHost(DialogHost *host) { m_host = host; }
    DialogHost &dialogHost() const;

    // 10 for four-digit years, 8 for two-digit ones. The key handlers keep the text at this
    // length; a text the program sets is never cut.
    int maxTextLength() const { return m_yearType == TYearType::ytFourDigit ? 10 : 8; }

    // The "?" button while the edit has the focus; nullptr otherwise.
    QToolButton *searchButton() const { return m_button; }

    static const QString &hintText();

Q_SIGNALS:
    // The ordinary enter and exit events: after the edit took the focus, and after leaving it
    // completed the text.
    void entered();
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString blank() const;
    bool isBlank(const QString &text) const;
    bool isSeparatorPosition(int position) const { return position == 2 || position == 5; }
    // The text in the fixed layout (separators at 2 and 5, full length) for the key handlers:
    // a text of another shape is normalized first.
    QString editableText();
    void rewrite(const QString &text, int caret);
    // Reads the text as a day and writes it in the form of the year type; the blank when it
    // does not read.
    void normalize();
    void setDay(const QDate &day);
    // Key-down rules; true when the key was one of them.
    bool keyDown(QKeyEvent *event);
    // Character rules; true when the character was one of them.
    bool keyPress(QKeyEvent *event);
    void shiftDelete(QString &text, int from, int count) const;
    void blankSelection(QString &text) const;
    void askDayCount();
    void enter();
    void leave();

    TYearType m_yearType = TYearType::ytFourDigit;
    bool m_allowEdit = true;
    bool m_autoSelect = true;
    QChar m_separator = QLatin1Char('.');
    QString m_blankShort;
    QString m_blankLong;
    QString m_date;
    qint64 m_dateValue = 0;
    // Run-time state between entering and leaving.
    QString m_savedText;
    bool m_focused = false;
    int m_widthBeforeFocus = 0;
    QToolButton *m_button = nullptr; // cleared when it is destroyed
    DialogHost *m_host = nullptr;
};

} // namespace vardel
