// The date edit's key and character rules, its completion on leaving, its shortcuts and year
// types, driven with real key events on a focused edit; the day-count query and the calendar
// answered by a script.

#include "common/formats.h"
#include "scripted_dialogs.h"
#include "shell/dialogs.h"
#include "widgets/calendar_popup.h"
#include "widgets/date_edit.h"
#include "widgets/date_text.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vardel;
using vardel::test::ScriptedDialogHost;

namespace {

// Gives today shifted by offset days in the dd.MM.yyyy form the edit shows, so rows built with it
// follow the current date; day(-1) is yesterday and day(1) is tomorrow.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("dd.MM.yyyy"));
}

// Gives the current year as four digits, for rows where the edit fills in a missing year;
// yearTypes takes only its last two characters for the short form.
QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

// A shown window with a date edit and a plain edit to move the focus to.
struct Form
{
    // The edit sits at (10, 10) and is 90 wide; enteringShowsTheSearchButton computes the search
    // button's expected geometry from exactly these numbers.
    Form()
    {
        window.resize(300, 120);
        edit = new TDateEdit(&window);
        edit->setObjectName(QStringLiteral("dtDan"));
        edit->setGeometry(10, 10, 90, 22);
        // Set before any key is sent, so every dialog the edit opens goes to the scripted host and
        // can be checked through shown().
        edit->setDialogHost(&dialogs);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 90, 22);
        window.show();
        window.activateWindow();
        // A window that never becomes active only warns here; the focus-driven checks of the tests
        // then fail on their own.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the test window did not become active");
    }
    // Focus into the edit (the entering runs), then the text and caret to start from.
    void enterWith(const QString &text, int caret, int selectionLength = 0)
    {
        // Moving the focus away first makes the later setFocus a real focus-in even when the edit
        // already had the focus. If it had, this is a leaving and the edit's completion runs on
        // its old text, which SetText then replaces.
        other->setFocus(Qt::OtherFocusReason);
        // The text is put in before the focus arrives, so it is the text of the entering that
        // Escape restores in escapeRestoresTheTextOfTheEntering.
        edit->SetText(text);
        edit->setFocus(Qt::OtherFocusReason);
        // A selection starts at caret and spans selectionLength characters; for example 0 and 10
        // select the whole long form.
        if (selectionLength)
            edit->setSelection(caret, selectionLength);
        else
            edit->setCursorPosition(caret);
    }
    // A tab focus change to the plain edit is the leaving that completes the text and emits
    // exited.
    void leave() { other->setFocus(Qt::TabFocusReason); }

    // Declared before window, so it is destroyed after the window and its child edit, which keeps
    // a pointer to this host.
    ScriptedDialogHost dialogs;
    QWidget window;
    // Both widgets are children of window, which owns and deletes them.
    TDateEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// Sends keys: characters as typed, "{NAME}" for the other keys.
void send(QWidget *widget, const QString &keys)
{
    // The keypad entries carry KeypadModifier, so "{K+}" differs from a typed '+', which the
    // shortcuts rows expect to change nothing.
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
        {QStringLiteral("BS"), {Qt::Key_Backspace, Qt::NoModifier}},
        {QStringLiteral("DEL"), {Qt::Key_Delete, Qt::NoModifier}},
        {QStringLiteral("ESC"), {Qt::Key_Escape, Qt::NoModifier}},
        {QStringLiteral("RIGHT"), {Qt::Key_Right, Qt::NoModifier}},
        {QStringLiteral("LEFT"), {Qt::Key_Left, Qt::NoModifier}},
        {QStringLiteral("F12"), {Qt::Key_F12, Qt::NoModifier}},
        {QStringLiteral("INS"), {Qt::Key_Insert, Qt::NoModifier}},
        {QStringLiteral("K+"), {Qt::Key_Plus, Qt::KeypadModifier}},
        {QStringLiteral("K-"), {Qt::Key_Minus, Qt::KeypadModifier}},
        {QStringLiteral("K*"), {Qt::Key_Asterisk, Qt::KeypadModifier}},
        {QStringLiteral("K5"), {Qt::Key_5, Qt::KeypadModifier}},
        {QStringLiteral("S-D"), {Qt::Key_D, Qt::ShiftModifier}},
        {QStringLiteral("C-V"), {Qt::Key_V, Qt::ControlModifier}},
        {QStringLiteral("C-X"), {Qt::Key_X, Qt::ControlModifier}},
        {QStringLiteral("C-Z"), {Qt::Key_Z, Qt::ControlModifier}},
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A name in braces is looked up and the loop resumes after the closing brace. For
        // "{BS}{BS}", end is 3, mid(1, 2) is "BS", and i becomes 3 and then 4 at the next brace.
        if (keys[i] == u'{') {
            const qsizetype end = keys.indexOf(u'}', i);
            const auto key = named.value(keys.mid(i + 1, end - i - 1));
            QTest::keyClick(widget, key.first, key.second);
            i = end;
        } else {
            // A plain character goes to QTest as a Latin-1 char, which maps it to its key and
            // text.
            QTest::keyClick(widget, keys[i].toLatin1());
        }
    }
}

// The blank long form: two blanks, a dot, two blanks, a dot and four blanks, ten characters to
// match maxTextLength 10. ClearDate and completion of empty input both give this text.
const QString kBlank = QStringLiteral("  .  .    ");

// Rows of keys: the text and caret (and selection length) to start from, the keys, and the
// text and caret after them.
void addKeyColumns()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretAfter");
}

} // namespace

// Each private slot is a test function; a slot ending in _data fills the rows for the slot with
// the same name without it.
class tst_DateEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validityTest_data();
    void validityTest();
    void creation();
    void typing_data();
    void typing();
    void deleting_data();
    void deleting();
    void nothingElseChangesTheText();
    void completionOnLeaving_data();
    void completionOnLeaving();
    void shortcuts_data();
    void shortcuts();
    void dayCount_data();
    void dayCount();
    void yearTypes_data();
    void yearTypes();
    void allowEditOff();
    void escapeRestoresTheTextOfTheEntering();
    void textAndDateValue();
    void enteringShowsTheSearchButton_data();
    void enteringShowsTheSearchButton();
    void calendarFromInsertAndTheButton();
};

void tst_DateEdit::validityTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("reads"); // the day it reads as, "" for none
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("blank long") << kBlank << true << "";
    QTest::newRow("blank short") << "  .  .  " << true << "";
    QTest::newRow("a day") << "24.12.2024" << true << "24.12.2024";
    QTest::newRow("single digits") << "5.3.2024" << true << "05.03.2024";
    QTest::newRow("blanks before numbers") << " 5. 3.2024" << true << "05.03.2024";
    QTest::newRow("blank at the end") << "05.03.2024  " << true << "05.03.2024";
    QTest::newRow("day and month: this year") << "5.3" << true << "05.03." + thisYear();
    QTest::newRow("two-digit year") << "05.03.24" << true << "05.03.2024";
    QTest::newRow("year padded") << "05.03.24  " << true << "05.03.2024";
    QTest::newRow("31.12.1899 is day 1") << "31.12.1899" << true << "31.12.1899";
    QTest::newRow("30.12.1899 is day 0") << "30.12.1899" << false << "30.12.1899";
    QTest::newRow("before 1900") << "29.12.1899" << false << "29.12.1899";
    QTest::newRow("leap day") << "29.02.2024" << true << "29.02.2024";
    QTest::newRow("no leap day") << "29.02.2023" << false << "";
    QTest::newRow("2100 is no leap year") << "29.02.2100" << false << "";
    QTest::newRow("2000 is a leap year") << "29.02.2000" << true << "29.02.2000";
    QTest::newRow("year missing") << "05.03.    " << false << "";
    QTest::newRow("month missing") << "05.  .2024" << false << "";
    QTest::newRow("digit and blank") << "05.3 .    " << false << "";
    QTest::newRow("year 0") << "01.01.0000" << false << "";
    QTest::newRow("letters") << "ab.cd.efgh" << false << "";
    QTest::newRow("a time after it") << "05.03.2024 10:00" << false << "";
    QTest::newRow("other separator") << "05/03/2024" << false << "";
    QTest::newRow("ten blanks") << "          " << false << "";
}

// The reading is written back with fixedDateText(…, true), so shorter forms come out padded to
// dd.MM.yyyy: "5.3.2024" gives "05.03.2024" and "05.03.24" gives "05.03.2024". When nothing is
// read, the empty QString is compared.
void tst_DateEdit::validityTest()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, reads);
    QCOMPARE(isValidDateText(text), valid);
    const auto read = readShortDate(text);
    QCOMPARE(read ? fixedDateText(*read, true) : QString(), reads);
}

// Needs no window or focus: a new edit already shows today with four-digit years. After ClearDate
// the text is the blank mask while Date is empty and DateValue is 0.
void tst_DateEdit::creation()
{
    TDateEdit edit;
    QCOMPARE(edit.text(), day(0));
    QCOMPARE(edit.Date(), day(0));
    QCOMPARE(edit.YearType(), TYearType::ytFourDigit);
    QVERIFY(edit.AllowEdit());
    QCOMPARE(edit.maxTextLength(), 10);
    QCOMPARE(edit.BlankLong(), kBlank);
    QCOMPARE(edit.BlankShort(), QStringLiteral("  .  .  "));
    edit.ClearDate();
    QCOMPARE(edit.text(), kBlank);
    QCOMPARE(edit.Date(), QString());
    QCOMPARE(edit.DateValue(), 0);
}

// The edit overwrites and never inserts. In "second digit skips the separator", caret 1 turns '2'
// into '5' and the caret goes from 2 on to 3 past the dot. In "before a separator", caret 2 sits
// on the dot, so the digit lands at 3. A selection is blanked, separators kept, before the digit
// goes to its start.
void tst_DateEdit::typing_data()
{
    addKeyColumns();
    const QString d = QStringLiteral("12.03.2024");
    QTest::newRow("digit overwrites") << d << 0 << 0 << "5"
                                      << "52.03.2024" << 1;
    QTest::newRow("second digit skips the separator") << d << 1 << 0 << "5"
                                                      << "15.03.2024" << 3;
    QTest::newRow("before a separator: after it") << d << 2 << 0 << "7"
                                                  << "12.73.2024" << 4;
    QTest::newRow("before the second separator") << d << 5 << 0 << "9"
                                                 << "12.03.9024" << 7;
    QTest::newRow("at the end nothing") << d << 10 << 0 << "1" << d << 10;
    QTest::newRow("keypad digit") << d << 0 << 0 << "{K5}"
                                  << "52.03.2024" << 1;
    QTest::newRow("a whole day") << kBlank << 0 << 0 << "24122024"
                                 << "24.12.2024" << 10;
    QTest::newRow("selection blanked first") << d << 0 << 10 << "1"
                                             << "1 .  .    " << 1;
    QTest::newRow("part of a selection") << d << 3 << 4 << "0"
                                         << "12.0 . 024" << 4;
    // On a blank text, '5' goes to position 0 and '.' then pads the day to "05" and puts the caret
    // at 3, the start of the month.
    QTest::newRow("'.' pads the day") << kBlank << 0 << 0 << "5."
                                      << "05.  .    " << 3;
    QTest::newRow("'.' pads the month") << kBlank << 0 << 0 << "5.3."
                                        << "05.03.    " << 6;
    QTest::newRow("'.' on a blank day") << kBlank << 0 << 0 << "." << kBlank << 0;
    // On a full day, '.' only moves the caret: from 0 or 2 to the month at 3, from 3 or 5 to the
    // year at 6. Inside the year it does nothing, and on a blank day or month it stays put.
    QTest::newRow("'.' at 0 jumps to the month") << d << 0 << 0 << "." << d << 3;
    QTest::newRow("'.' at 2") << d << 2 << 0 << "." << d << 3;
    QTest::newRow("'.' at 3 jumps to the year") << d << 3 << 0 << "." << d << 6;
    QTest::newRow("'.' at 3 on a blank month") << "12.  .2024" << 3 << 0 << "."
                                               << "12.  .2024" << 3;
    QTest::newRow("'.' at 5") << d << 5 << 0 << "." << d << 6;
    QTest::newRow("'.' at 4 pads") << "12.3 .2024" << 4 << 0 << "."
                                   << "12.03.2024" << 6;
    QTest::newRow("'.' in the year") << d << 7 << 0 << "." << d << 7;
    // The right arrow skips a separator it would land before: from 1 it goes to 3 and from 4 to 6,
    // while from 6 it moves one step as usual.
    QTest::newRow("right arrow over the separator") << d << 1 << 0 << "{RIGHT}" << d << 3;
    QTest::newRow("right arrow at 4") << d << 4 << 0 << "{RIGHT}" << d << 6;
    QTest::newRow("right arrow elsewhere") << d << 6 << 0 << "{RIGHT}" << d << 7;
    QTest::newRow("left arrow") << d << 3 << 0 << "{LEFT}" << d << 2;
}

// A new Form for each row keeps the focus, the text of the entering and the caret of one row out
// of the next.
void tst_DateEdit::typing()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(int, selection);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caretAfter);
    Form f;
    f.enterWith(start, caret, selection);
    send(f.edit, keys);
    QCOMPARE(f.edit->text(), text);
    QCOMPARE(f.edit->cursorPosition(), caretAfter);
}

// Backspace blanks the digit before the caret, stepping back over a separator, and leaves the
// caret on the blank: from 3 it blanks position 1. Delete shifts the later digits left across the
// fixed separators and pads with a blank: at 0, "12032024" loses its first digit and becomes
// "20.32.024 ".
void tst_DateEdit::deleting_data()
{
    addKeyColumns();
    const QString d = QStringLiteral("12.03.2024");
    QTest::newRow("backspace at 0") << d << 0 << 0 << "{BS}" << d << 0;
    QTest::newRow("backspace blanks") << d << 2 << 0 << "{BS}"
                                      << "1 .03.2024" << 1;
    QTest::newRow("backspace after a separator") << d << 3 << 0 << "{BS}"
                                                 << "1 .03.2024" << 1;
    QTest::newRow("backspace after the second") << d << 6 << 0 << "{BS}"
                                                << "12.0 .2024" << 4;
    QTest::newRow("backspace at the end") << d << 10 << 0 << "{BS}"
                                          << "12.03.202 " << 9;
    QTest::newRow("backspace a selection") << d << 0 << 5 << "{BS}"
                                           << "  .  .2024" << 0;
    QTest::newRow("backspace twice") << d << 10 << 0 << "{BS}{BS}"
                                     << "12.03.20  " << 8;
    QTest::newRow("delete shifts left") << d << 0 << 0 << "{DEL}"
                                        << "20.32.024 " << 0;
    QTest::newRow("delete before a separator") << d << 2 << 0 << "{DEL}"
                                               << "12.32.024 " << 2;
    QTest::newRow("delete in the year") << d << 8 << 0 << "{DEL}"
                                        << "12.03.204 " << 8;
    QTest::newRow("delete at the end") << d << 10 << 0 << "{DEL}" << d << 10;
    // A selection with Delete removes its digits and shifts the rest: selecting "03" leaves the
    // digits "122024", which fill the mask as "12.20.24  ". A selection that holds only a
    // separator changes nothing.
    QTest::newRow("delete the month") << d << 3 << 2 << "{DEL}"
                                      << "12.20.24  " << 3;
    QTest::newRow("delete a selection with a separator") << d << 1 << 3 << "{DEL}"
                                                         << "13.20.24  " << 1;
    QTest::newRow("delete only a separator") << d << 2 << 1 << "{DEL}" << d << 2;
    QTest::newRow("delete everything") << d << 0 << 10 << "{DEL}" << kBlank << 0;
}

// Its rows have the same columns as typing's, so typing's QFETCH calls read the current deleting
// row.
void tst_DateEdit::deleting()
{
    typing();
}

// The clipboard holds a valid day, so a paste that went through would show in the text. Letters,
// '-', '+', a blank, a comma, paste, cut, undo and Shift+D must all leave it unchanged.
void tst_DateEdit::nothingElseChangesTheText()
{
    Form f;
    const QString d = QStringLiteral("12.03.2024");
    QApplication::clipboard()->setText(QStringLiteral("01.01.2000"));
    f.enterWith(d, 3);
    send(f.edit, QStringLiteral("ab-+ ,{C-V}{C-X}{C-Z}{S-D}"));
    QCOMPARE(f.edit->text(), d);
    // Cutting is tried again with the whole text selected, the case where a cut would clear the
    // most.
    f.edit->selectAll();
    send(f.edit, QStringLiteral("{C-X}"));
    QCOMPARE(f.edit->text(), d);
}

// On leaving, a day past the month's end drops to its last day: 31.02 gives 29.02 in 2024 and
// 28.02 in 2023. A missing year becomes this year, while a missing month or day becomes 01. Month
// 13 drops to 12, and a day or month of 00 becomes 01.
void tst_DateEdit::completionOnLeaving_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("completed");
    const QString y = thisYear();
    QTest::newRow("31 February of a leap year") << "31.02.2024"
                                                << "29.02.2024";
    QTest::newRow("31 February") << "31.02.2023"
                                 << "28.02.2023";
    QTest::newRow("31 April") << "31.04.2025"
                              << "30.04.2025";
    QTest::newRow("2100 is no leap year") << "29.02.2100"
                                          << "28.02.2100";
    QTest::newRow("no year: this year") << "05.3 .    "
                                        << "05.03." + y;
    QTest::newRow("no month: January") << "15.  .2024"
                                       << "15.01.2024";
    QTest::newRow("no day: the first") << "  .07.2024"
                                       << "01.07.2024";
    QTest::newRow("month 13 becomes 12") << "10.13.2024"
                                         << "10.12.2024";
    QTest::newRow("day 00 becomes 01") << "00.05.2024"
                                       << "01.05.2024";
    QTest::newRow("month 00 becomes 01") << "10.00.2024"
                                         << "10.01.2024";
    QTest::newRow("short year written in full") << "05.03.24  "
                                                << "05.03.2024";
    // Texts that give no day from 31.12.1899 on are cleared to the blank form, and empty input
    // also ends as the blank form, never as "".
    QTest::newRow("a year beyond any date: cleared") << "01.01.0000" << kBlank;
    QTest::newRow("29.12.1899: stops at day 1, cleared") << "29.12.1899" << kBlank;
    QTest::newRow("empty becomes the blank") << "" << kBlank;
    QTest::newRow("blank stays blank") << kBlank << kBlank;
    QTest::newRow("valid day normalized") << "5.3.2024"
                                          << "05.03.2024";
}

// The spy is made after the entering, so only the leaving is counted, and it must emit exited
// exactly once. Date is empty for the blank result and otherwise equals the completed text.
void tst_DateEdit::completionOnLeaving()
{
    QFETCH(QString, text);
    QFETCH(QString, completed);
    Form f;
    f.enterWith(text, 0);
    QSignalSpy exits(f.edit, &TDateEdit::exited);
    f.leave();
    QCOMPARE(f.edit->text(), completed);
    QCOMPARE(exits.size(), 1);
    QCOMPARE(f.edit->Date(), completed == kBlank ? QString() : completed);
}

// d, j and v set today, tomorrow and yesterday, and F12 sets today even on a blank. The keypad
// keys step one day, crossing months: 28.02.2023 plus two gives 01.03 and then 02.03.
void tst_DateEdit::shortcuts_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("D: today") << "12.03.2024"
                              << "d" << day(0);
    QTest::newRow("F12: today") << kBlank << "{F12}" << day(0);
    QTest::newRow("J: tomorrow") << "12.03.2024"
                                 << "j" << day(1);
    QTest::newRow("V: yesterday") << "12.03.2024"
                                  << "v" << day(-1);
    QTest::newRow("keypad +") << "28.02.2024"
                              << "{K+}"
                              << "29.02.2024";
    QTest::newRow("keypad + twice") << "28.02.2023"
                                    << "{K+}{K+}"
                                    << "02.03.2023";
    QTest::newRow("keypad -") << "01.03.2024"
                              << "{K-}"
                              << "29.02.2024";
    // A blank or partial text steps from day number 0: plus gives 31.12.1899, which is day 1 in
    // the validity rows, and minus gives 29.12.1899.
    QTest::newRow("keypad + on a blank") << kBlank << "{K+}"
                                         << "31.12.1899";
    QTest::newRow("keypad - on a blank") << kBlank << "{K-}"
                                         << "29.12.1899";
    QTest::newRow("keypad + on partial input") << "05.3 .    "
                                               << "{K+}"
                                               << "31.12.1899";
    // Only the lowercase letter and the keypad keys count; Shift+D and the main '+' leave the
    // text.
    QTest::newRow("shift D: nothing") << "12.03.2024"
                                      << "{S-D}"
                                      << "12.03.2024";
    QTest::newRow("+ of the main keys: nothing") << "12.03.2024"
                                                 << "+"
                                                 << "12.03.2024";
}

// Starting at caret 4 lets a changed text show that the caret moved to 0. None of these keys may
// open a dialog.
void tst_DateEdit::shortcuts()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Form f;
    f.enterWith(start, 4);
    send(f.edit, keys);
    QCOMPARE(f.edit->text(), text);
    if (text != start)
        QCOMPARE(f.edit->cursorPosition(), 0);
    QVERIFY(f.dialogs.shown().isEmpty());
}

// Keypad '*' asks for a number of days and adds it, so 25.12.2024 plus 10 gives 04.01.2025, and
// blanks around the number are allowed. A non-integer, empty input, a result off the calendar or a
// blank text keeps the text and shows an error; cancelling shows none.
void tst_DateEdit::dayCount_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("answer"); // typed into the query; "-" cancels it
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");
    QTest::newRow("forward") << "25.12.2024"
                             << "10"
                             << "04.01.2025" << false;
    QTest::newRow("back") << "01.03.2024"
                          << "-1"
                          << "29.02.2024" << false;
    QTest::newRow("zero") << "01.03.2024"
                          << "0"
                          << "01.03.2024" << false;
    QTest::newRow("blanks around") << "01.03.2024"
                                   << " 2 "
                                   << "03.03.2024" << false;
    QTest::newRow("not a number") << "01.03.2024"
                                  << "abc"
                                  << "01.03.2024" << true;
    QTest::newRow("a fraction") << "01.03.2024"
                                << "1,5"
                                << "01.03.2024" << true;
    QTest::newRow("empty") << "01.03.2024"
                           << ""
                           << "01.03.2024" << true;
    QTest::newRow("beyond the calendar") << "01.03.2024"
                                         << "99999999"
                                         << "01.03.2024" << true;
    QTest::newRow("cancelled") << "01.03.2024"
                               << "-"
                               << "01.03.2024" << false;
    QTest::newRow("blank text: no day to add to") << kBlank << "5" << kBlank << true;
}

// The answers are queued before the key is sent, because the dialogs open and run inside the key
// press. They are used in order: first the query, then, for error rows, the message's OK.
void tst_DateEdit::dayCount()
{
    QFETCH(QString, start);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(bool, error);
    Form f;
    if (answer == QLatin1String("-")) {
        f.dialogs.press(QStringLiteral("Prekliči"));
    } else {
        f.dialogs.answer([answer](QDialog &d) {
            // A reference dynamic_cast throws std::bad_cast if the first dialog is not the query
            // form, so a wrong dialog fails the test.
            auto &query = dynamic_cast<TInputQueryForm &>(d);
            query.edit()->setText(answer);
            return query.press(QStringLiteral("V redu"));
        });
    }
    if (error)
        f.dialogs.press(QStringLiteral("V redu"));
    f.enterWith(start, 3);
    send(f.edit, QStringLiteral("{K*}"));
    QCOMPARE(f.edit->text(), text);
    // The query comes first in every row, including the blank-text row, where the error follows
    // the query instead of replacing it.
    QCOMPARE(f.dialogs.shown()[0].caption, QStringLiteral("Izračun datuma..."));
    QCOMPARE(f.dialogs.shown()[0].text, QStringLiteral("Št. dni:"));
    if (error) {
        QCOMPARE(f.dialogs.shown().size(), 2);
        QCOMPARE(f.dialogs.shown()[1].caption, QStringLiteral("Napaka"));
        QCOMPARE(f.dialogs.shown()[1].text,
                 QStringLiteral("Vpisati morate število dni (pozitivno ali negativno celo "
                                "število)!"));
    } else {
        QCOMPARE(f.dialogs.shown().size(), 1);
    }
    // After the query and any error message, the focus is back on the edit.
    QVERIFY(f.edit->hasFocus());

    // A text that is no day asks nothing.
    f.dialogs.clear();
    f.enterWith(QStringLiteral("05.3 .    "), 0);
    send(f.edit, QStringLiteral("{K*}"));
    QVERIFY(f.dialogs.shown().isEmpty());
}

// Switching to two digits writes a full day in the short form, and switching back gives the
// four-digit year again, with 80 returning as 1980. Blank, empty and partial text become the short
// blank, and come back as the long blank rather than the partial input.
void tst_DateEdit::yearTypes_data()
{
    QTest::addColumn<QString>("fourDigits"); // text with four-digit years
    QTest::addColumn<QString>("twoDigits");  // the same after switching to two digits
    QTest::addColumn<QString>("back");       // and after switching back
    QTest::newRow("a day") << "24.12.2024"
                           << "24.12.24"
                           << "24.12.2024";
    QTest::newRow("a day of the last century") << "24.12.1980"
                                               << "24.12.80"
                                               << "24.12.1980";
    QTest::newRow("blank") << kBlank << "  .  .  " << kBlank;
    QTest::newRow("empty") << ""
                           << "  .  .  " << kBlank;
    QTest::newRow("partial input") << "05.3 .    "
                                   << "  .  .  " << kBlank;
}

// The text is set and the year type switched without any focus, so no entering or leaving takes
// part. maxTextLength follows the type: 8 for the short form, 10 for the long one.
void tst_DateEdit::yearTypes()
{
    QFETCH(QString, fourDigits);
    QFETCH(QString, twoDigits);
    QFETCH(QString, back);
    Form f;
    f.edit->SetText(fourDigits);
    f.edit->setYearType(TYearType::ytTwoDigit);
    QCOMPARE(f.edit->text(), twoDigits);
    QCOMPARE(f.edit->maxTextLength(), 8);
    f.edit->setYearType(TYearType::ytFourDigit);
    QCOMPARE(f.edit->text(), back);
    QCOMPARE(f.edit->maxTextLength(), 10);

    // Typing stops at the eighth character of the short form; shortcuts write short years.
    f.edit->setYearType(TYearType::ytTwoDigit);
    f.enterWith(QStringLiteral("  .  .  "), 0);
    // Seven digits fill "01.03.25" and leave the caret at 8; the seventh digit, '9', finds no room
    // and is dropped.
    send(f.edit, QStringLiteral("0103259"));
    QCOMPARE(f.edit->text(), QStringLiteral("01.03.25"));
    QCOMPARE(f.edit->cursorPosition(), 8);
    send(f.edit, QStringLiteral("{K+}"));
    QCOMPARE(f.edit->text(), QStringLiteral("02.03.25"));
    // Leaving completes the short form as well: 24 counts as a leap year here, so 31.02.24 drops
    // to 29.02.24.
    f.enterWith(QStringLiteral("31.02.24"), 0);
    f.leave();
    QCOMPARE(f.edit->text(), QStringLiteral("29.02.24"));
    f.enterWith(QStringLiteral("05.03.  "), 0);
    f.leave();
    QCOMPARE(f.edit->text(), QStringLiteral("05.03.") + thisYear().right(2));
}

// Editing off: every editing key and shortcut, Escape included, leaves the text, and no dialog
// opens. The caret also stays at 4, so the right arrow lands on 5 with no skip over the separator,
// unlike the editable "right arrow at 4" row.
void tst_DateEdit::allowEditOff()
{
    Form f;
    f.edit->setAllowEdit(false);
    f.dialogs.setStrict(true);
    const QString d = QStringLiteral("12.03.2024");
    f.enterWith(d, 4);
    send(f.edit, QStringLiteral("5.{BS}{DEL}dvj{F12}{K+}{K-}{K*}{ESC}"));
    QCOMPARE(f.edit->text(), d);
    QVERIFY(f.dialogs.shown().isEmpty());
    // Moving still works.
    send(f.edit, QStringLiteral("{RIGHT}"));
    QCOMPARE(f.edit->cursorPosition(), 5);
}

void tst_DateEdit::escapeRestoresTheTextOfTheEntering()
{
    Form f;
    f.enterWith(QStringLiteral("12.03.2024"), 0);
    // '0' overwrites position 0 and the caret moves to 1. Delete there removes '2' and shifts the
    // rest: the digits "0032024" plus a blank give "00.32.024 ".
    send(f.edit, QStringLiteral("0{DEL}"));
    QCOMPARE(f.edit->text(), QStringLiteral("00.32.024 "));
    // Escape puts back the text the edit had when it was entered but keeps the caret where it was,
    // and Date reads the restored day.
    send(f.edit, QStringLiteral("{ESC}"));
    QCOMPARE(f.edit->text(), QStringLiteral("12.03.2024"));
    QCOMPARE(f.edit->cursorPosition(), 1);
    QCOMPARE(f.edit->Date(), QStringLiteral("12.03.2024"));

    // With nothing to restore the key goes on to the window.
    bool reachedWindow = false;
    // Watches the window for an Escape key press. It returns false, so it only observes; it never
    // swallows the event. An Escape the edit does not accept travels from it to its parent window.
    struct Catcher : QObject
    {
        bool *flag;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                *flag = true;
            return false;
        }
    } catcher;
    catcher.flag = &reachedWindow;
    f.window.installEventFilter(&catcher);
    send(f.edit, QStringLiteral("{ESC}"));
    QVERIFY(reachedWindow);
}

// DateValue is the day number, with 31.12.1899 as 1. An impossible day such as 29.02.2023 and the
// blank form both give 0 and an empty Date.
void tst_DateEdit::textAndDateValue()
{
    TDateEdit edit;
    edit.SetText(QStringLiteral("31.12.1899"));
    QCOMPARE(edit.DateValue(), 1);
    QCOMPARE(edit.Date(), QStringLiteral("31.12.1899"));
    edit.SetText(QStringLiteral("29.02.2023"));
    QCOMPARE(edit.DateValue(), 0);
    QCOMPARE(edit.Date(), QString());
    edit.SetText(kBlank);
    QCOMPARE(edit.DateValue(), 0);
    QCOMPARE(edit.Date(), QString());

    // Setting the day shows it when the text is blank or another day.
    edit.SetDateValue(dayNumber(QDate(2024, 3, 12)));
    QCOMPARE(edit.text(), QStringLiteral("12.03.2024"));
    QCOMPARE(edit.Date(), QStringLiteral("12.03.2024"));
    // A text that already means the given day stays as typed, "12.3.2024" unpadded, and
    // SetDateValue(0) leaves the text alone as well.
    edit.SetText(QStringLiteral("12.3.2024"));
    edit.SetDateValue(dayNumber(QDate(2024, 3, 12)));
    QCOMPARE(edit.text(), QStringLiteral("12.3.2024")); // the same day: left as it is
    edit.SetDateValue(0);
    QCOMPARE(edit.text(), QStringLiteral("12.3.2024"));
    QCOMPARE(edit.DateValue(), 0);

    // Reading the text refreshes the day (a text put in without the setter).
    edit.QLineEdit::setText(QStringLiteral("01.01.2025"));
    QCOMPARE(edit.Date(), QStringLiteral("12.3.2024"));
    QCOMPARE(edit.Text(), QStringLiteral("01.01.2025"));
    QCOMPARE(edit.Date(), QStringLiteral("01.01.2025"));
    QCOMPARE(edit.DateValue(), dayNumber(QDate(2025, 1, 1)));
}

// The edit gives up the button's width on entering: 15 at widths of 75 or more, 10 at 74, so a
// 90-wide edit shrinks to 75.
void tst_DateEdit::enteringShowsTheSearchButton_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("90 wide") << 90 << 15;
    QTest::newRow("75 wide") << 75 << 15;
    QTest::newRow("74 wide") << 74 << 10;
}

void tst_DateEdit::enteringShowsTheSearchButton()
{
    QFETCH(int, width);
    QFETCH(int, buttonWidth);
    Form f;
    // Form's activation gave the edit the focus, so it is left first and the spy counts only the
    // entering below.
    f.leave(); // the window gave the edit the focus first
    f.edit->resize(width, 22);
    QSignalSpy enters(f.edit, &TDateEdit::entered);
    QVERIFY(!f.edit->searchButton());
    f.edit->ClearDate();
    f.edit->setCursorPosition(5);
    f.edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(enters.size(), 1);
    QCOMPARE(f.edit->toolTip(), TDateEdit::hintText());
    QCOMPARE(f.edit->width(), width - buttonWidth);
    QToolButton *button = f.edit->searchButton();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("?"));
    QCOMPARE(button->toolTip(), QStringLiteral("Iskanje"));
    // The button fills the space the edit gave up: at width 90 it sits at x 85, level with the
    // edit, and is 15 by 22.
    QCOMPARE(button->geometry(), QRect(10 + width - buttonWidth, 10, buttonWidth, 22));
    QVERIFY(button->isVisible());

    // Another window in between is no leaving.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QCOMPARE(enters.size(), 1);
    QVERIFY(f.edit->searchButton());

    // A real leaving gives back the full width and removes the button. The blank text stays blank
    // after completion.
    f.leave();
    QCOMPARE(f.edit->width(), width);
    QVERIFY(!f.edit->searchButton());
    QCOMPARE(f.edit->text(), kBlank);
}

// The lambda captures opened by reference, and opened lives until the end of this function. A
// reference dynamic_cast throws if the dialog is not the calendar popup.
void tst_DateEdit::calendarFromInsertAndTheButton()
{
    Form f;
    QString opened;
    f.dialogs.answer([&opened](QDialog &d) {
        auto &popup = dynamic_cast<TfrmCalPop &>(d);
        opened = popup.currentDay().toString(QStringLiteral("dd.MM.yyyy"));
        // In the popup, Right moves to the next day and Return takes it, so the popup opened on
        // 12.03.2024 gives 13.03.2024 with the result mrOk.
        QTest::keyClick(&popup, Qt::Key_Right);
        QTest::keyClick(&popup, Qt::Key_Return);
        return popup.result();
    });
    f.enterWith(QStringLiteral("12.03.2024"), 0);
    send(f.edit, QStringLiteral("{INS}"));
    QCOMPARE(opened, QStringLiteral("12.03.2024"));
    QCOMPARE(f.edit->text(), QStringLiteral("13.03.2024"));
    QCOMPARE(f.dialogs.shown().size(), 1);
    QCOMPARE(f.dialogs.shown()[0].result, int(mrOk));

    // Escape closes the calendar opened by the button with mrCancel. The text stays 13.03.2024 and
    // the focus comes back to the edit.
    f.dialogs.answer([](QDialog &d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    f.edit->searchButton()->click();
    QCOMPARE(f.edit->text(), QStringLiteral("13.03.2024"));
    QCOMPARE(f.dialogs.shown().size(), 2);
    QCOMPARE(f.dialogs.shown()[1].result, int(mrCancel));
    QVERIFY(f.edit->hasFocus());
}

QTEST_MAIN(tst_DateEdit)
#include "tst_date_edit.moc"
