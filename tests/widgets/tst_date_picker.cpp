// The date picker: typing a whole date or a part of it, completing short forms, refusing days
// that cannot exist, the calendar, and what it tells assistive technology.

#include "key_script.h"
#include "widgets/date_picker.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vardel;
using vardel::test::typeKeys;

namespace {

// The starting day for every typing row; rows whose text is refused, or whose digit falls past the
// end, expect the date to stay at this value.
const QDate kStart(2025, 3, 12); // shown as 12.03.2025

// Read at run time, so the "no year" row expects the current year and not a fixed one.
QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

// Delivers a focus-out event straight to the widget with a chosen reason, without moving the real
// focus, so reasons such as PopupFocusReason can be tested; sendEvent is synchronous, so the
// picker has handled it before the caller checks the date.
void sendFocusOut(QWidget *widget, Qt::FocusReason reason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(widget, &out);
}

} // namespace

// Each slot is one Qt Test case; a slot with a _data twin runs once per row added there, and reads
// the row's values back with QFETCH under the column names.
class TstDatePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keys typed from 12.03.2025; Enter reads the text.
    void typing_data()
    {
        // The keys column is a script for typeKeys that mixes braced key names with plain
        // characters; text is the field's expected text, date the expected accepted day, and
        // problem the expected message, empty when the text is accepted.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("problem");
        QTest::newRow("whole date over the selection") << "{ctrl+a}25.03.2025{return}"
                                                       << "25.03.2025" << QDate(2025, 3, 25) << "";
        // Day and month are padded to two digits and the two-digit year 25 becomes 2025.
        QTest::newRow("short form completed") << "{ctrl+a}5.3.25{return}"
                                              << "05.03.2025" << QDate(2025, 3, 5) << "";
        QTest::newRow("no year: this year")
            << "{ctrl+a}5.3{return}"
            << "05.03." + thisYear() << QDate(QDate::currentDate().year(), 3, 5) << "";
        // From the caret at the start, digits replace the existing characters instead of being
        // inserted, so 12 becomes 07 and the rest of the text is kept.
        QTest::newRow("day typed over in place") << "{home}07{return}"
                                                 << "07.03.2025" << QDate(2025, 3, 7) << "";
        // The caret sits between the two digits of 12; the typed 1 replaces the 2, which gives day
        // 11.
        QTest::newRow("over the separator into the month")
            << "{home}{right}1{return}"
            << "11.03.2025" << QDate(2025, 3, 11) << "";
        // The caret is after "12", just before the full stop; the digits land after it and replace
        // 03 with 04.
        QTest::newRow("caret before a separator types after it")
            << "{home}{right}{right}04{return}"
            << "12.04.2025" << QDate(2025, 4, 12) << "";
        // Four steps left from the end put the caret before the first digit of the year.
        QTest::newRow("year typed over") << "{end}{left}{left}{left}{left}2026{return}"
                                         << "12.03.2026" << QDate(2026, 3, 12) << "";
        // The 1 replaces the 1 of 12, so the day stays 12; the full stop then moves to the month,
        // where 04 replaces 03.
        QTest::newRow("full stop jumps to the next part")
            << "{home}1.04{return}"
            << "12.04.2025" << QDate(2025, 4, 12) << "";
        // At the end there is nothing left to type over, so the digit is dropped and the text
        // keeps its ten characters.
        QTest::newRow("digit at the end is ignored") << "{end}5{return}"
                                                     << "12.03.2025" << kStart << "";
        // The two shifted steps select "12"; the single 9 replaces the selection and is shown
        // padded as 09.
        QTest::newRow("day selected and replaced") << "{home}{shift+right}{shift+right}9{return}"
                                                   << "09.03.2025" << QDate(2025, 3, 9) << "";
        // Two backspaces leave "12.03.20", and typing 26 completes the year as 2026.
        QTest::newRow("year deleted and typed again") << "{end}{backspace}{backspace}26{return}"
                                                      << "12.03.2026" << QDate(2026, 3, 12) << "";
        // A refused day keeps the typed text in the field, but the date stays at the last accepted
        // day.
        QTest::newRow("31 February refused")
            << "{ctrl+a}31.02.2026{return}"
            << "31.02.2026" << kStart << "datum 31.02.2026 ne obstaja.";
        // The first Enter accepts 28.02.2025; typing 29 over that day gives a day that 2025 lacks,
        // so the date stays at 28 February rather than going back to kStart.
        QTest::newRow("day of a common year's February, typed over in place")
            << "{ctrl+a}28.02.2025{return}{home}29{return}"
            << "29.02.2025" << QDate(2025, 2, 28) << "datum 29.02.2025 ne obstaja.";
        QTest::newRow("letters refused") << "{ctrl+a}jutri{return}"
                                         << "jutri" << kStart
                                         << "'jutri' ni datum; vpišite ga v obliki dd.mm.llll "
                                            "(na primer 25.03.2025).";
        QTest::newRow("empty refused") << "{ctrl+a}{backspace}{return}"
                                       << "" << kStart << "manjka datum.";
        // Escape after a refusal puts back the text of the accepted day and clears the problem.
        QTest::newRow("Escape puts the day back") << "{ctrl+a}31.02.2026{return}{escape}"
                                                  << "12.03.2025" << kStart << "";
        // Escape before Enter throws away the half-typed text.
        QTest::newRow("Escape while typing") << "{ctrl+a}01.0{escape}"
                                             << "12.03.2025" << kStart << "";
    }
    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QString, problem);
        DatePicker picker;
        // The name is set so that the accessible description can be compared below.
        picker.setAccessibleName(QStringLiteral("Datum poročila"));
        picker.setDate(kStart);
        // The keys go to the picker alone; no window is shown for these rows.
        typeKeys(&picker, keys);
        QCOMPARE(picker.text(), text);
        QCOMPARE(picker.date(), date);
        QCOMPARE(picker.problem(), problem);
        // A refusal is told to assistive technology too.
        if (!problem.isEmpty())
            QCOMPARE(picker.accessibleDescription(), problem);
        else
            QVERIFY(!picker.accessibleDescription().contains(QStringLiteral("ne obstaja")));
    }

    // The typed text is read when the field is left, but not when the calendar or another
    // window takes the focus.
    void leavingReadsTheText_data()
    {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<QDate>("date");
        // Tab and a mouse click read the pending text, so the typed day is accepted.
        QTest::newRow("Tab") << Qt::TabFocusReason << QDate(2025, 3, 25);
        QTest::newRow("mouse") << Qt::MouseFocusReason << QDate(2025, 3, 25);
        // Focus moving to a popup or to another window leaves the typed text unread, so the date
        // stays at kStart.
        QTest::newRow("calendar") << Qt::PopupFocusReason << kStart;
        QTest::newRow("other window") << Qt::ActiveWindowFocusReason << kStart;
    }
    void leavingReadsTheText()
    {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(QDate, date);
        DatePicker picker;
        picker.setDate(kStart);
        typeKeys(&picker, QStringLiteral("{ctrl+a}25.03.2025"));
        QCOMPARE(picker.date(), kStart); // not read while typing
        sendFocusOut(&picker, reason);
        QCOMPARE(picker.date(), date);
    }

    // dateChanged: once per accepted day that differs, from typing and from setDate.
    void dateChangedOncePerNewDay()
    {
        DatePicker picker;
        picker.setDate(kStart);
        QSignalSpy changed(&picker, &DatePicker::dateChanged);
        // Setting the day that is already accepted emits nothing.
        picker.setDate(kStart);
        QCOMPARE(changed.size(), 0);
        // A refused text emits nothing; commit() then reads the same refused text again and
        // returns false.
        typeKeys(&picker, QStringLiteral("{ctrl+a}31.02.2026{return}"));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!picker.commit());
        // A new accepted day emits exactly once, and the signal's argument is that day.
        typeKeys(&picker, QStringLiteral("{ctrl+a}1.4.2025{return}"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toDate(), QDate(2025, 4, 1));
        // Committing an accepted text that matches the current day returns true without emitting;
        // the count at the end confirms this.
        QVERIFY(picker.commit());
        // An invalid QDate changes neither the date nor the signal count.
        picker.setDate(QDate()); // ignored
        QCOMPARE(picker.date(), QDate(2025, 4, 1));
        QCOMPARE(changed.size(), 1);
    }

    // Enter on a refused text stays in the field; on a day it reaches the dialog's default
    // button, as in any field.
    void enterReachesTheDefaultButtonOnlyWithADay()
    {
        QDialog dialog;
        // The dialog owns both widgets and the layout, so they are freed with it at the end of the
        // test.
        auto *picker = new DatePicker(&dialog);
        auto *ok = new QPushButton(QStringLiteral("V redu"), &dialog);
        // The default button is the one that Enter clicks when the focused widget does not consume
        // the key.
        ok->setDefault(true);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(picker);
        layout->addWidget(ok);
        int clicks = 0;
        connect(ok, &QPushButton::clicked, &dialog, [&clicks] { ++clicks; });
        dialog.show();
        // The test waits until the window is shown, so that focus and key events reach real,
        // visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        picker->setFocus();
        // A refused day keeps the Enter key in the picker, so the button is not clicked.
        typeKeys(picker, QStringLiteral("{ctrl+a}30.02.2025{return}"));
        QCOMPARE(clicks, 0);
        // An accepted day lets Enter pass on to the dialog, which clicks the button once; the day
        // is committed as well.
        typeKeys(picker, QStringLiteral("{ctrl+a}28.02.2025{return}"));
        QCOMPARE(clicks, 1);
        QCOMPARE(picker->date(), QDate(2025, 2, 28));
    }

    // The calendar opens on the shown day (Alt+Down, F4); Enter takes the day chosen there,
    // Escape leaves the field as it was.
    void calendar_data()
    {
        QTest::addColumn<QString>("typed"); // before opening
        QTest::addColumn<QString>("open");  // the key that opens it
        QTest::addColumn<QDate>("opensOn");
        QTest::addColumn<QString>("answer"); // keys in the calendar
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("Alt+Down, next day")
            << ""
            << "{alt+down}" << kStart << "{right}{return}" << QDate(2025, 3, 13) << "13.03.2025";
        QTest::newRow("F4, a week back")
            << ""
            << "{f4}" << kStart << "{up}{return}" << QDate(2025, 3, 5) << "05.03.2025";
        QTest::newRow("Escape") << ""
                                << "{f4}" << kStart << "{right}{escape}" << kStart << "12.03.2025";
        // The text is typed but Enter is never pressed, and the calendar still opens on that day,
        // so opening the calendar reads the pending text.
        QTest::newRow("on a typed day")
            << "{ctrl+a}1.6.2024"
            << "{alt+down}" << QDate(2024, 6, 1) << "{return}" << QDate(2024, 6, 1) << "01.06.2024";
        // After a refusal the calendar opens on the last accepted day, and taking a day there
        // replaces the refused text and clears the problem.
        QTest::newRow("a refused text is replaced by the day chosen")
            << "{ctrl+a}31.02.2026{return}"
            << "{f4}" << kStart << "{return}" << kStart << "12.03.2025";
    }
    void calendar()
    {
        QFETCH(QString, typed);
        QFETCH(QString, open);
        QFETCH(QDate, opensOn);
        QFETCH(QString, answer);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        // A shown top-level window is used here because the calendar is a popup that needs real
        // focus.
        QWidget window;
        auto *picker = new DatePicker(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picker->setDate(kStart);
        typeKeys(picker, typed);
        // calendar() is null while no calendar is open.
        QVERIFY(!picker->calendar());
        typeKeys(picker, open);
        QCalendarWidget *calendar = picker->calendar();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), opensOn);
        QCOMPARE(calendar->accessibleName(), QStringLiteral("Koledar"));
        // The keys go to the calendar's focused inner widget when it has one, and otherwise to the
        // calendar itself.
        typeKeys(calendar->focusWidget() ? calendar->focusWidget() : calendar, answer);
        // Both Enter and Escape close the calendar, so calendar() is null again afterwards.
        QVERIFY(!picker->calendar());
        QCOMPARE(picker->date(), date);
        QCOMPARE(picker->text(), text);
        QVERIFY(picker->problem().isEmpty());
    }

    // A disabled picker opens no calendar.
    void disabledOpensNoCalendar()
    {
        DatePicker picker;
        picker.setEnabled(false);
        // showCalendar is called directly here rather than through a key, and it still opens
        // nothing.
        picker.showCalendar();
        QVERIFY(!picker.calendar());
    }

    // Read by assistive technology as a text field with its name and its hint.
    void accessible()
    {
        DatePicker picker;
        picker.setAccessibleName(QStringLiteral("Datum poročila"));
        picker.setDate(kStart);
        // Name comes from setAccessibleName, Description must hold the format hint, and Value is
        // the text shown in the field.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(&picker);
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Datum poročila"));
        QVERIFY(field->text(QAccessible::Description).contains(QStringLiteral("dd.mm.llll")));
        QCOMPARE(field->text(QAccessible::Value), QStringLiteral("12.03.2025"));
    }
};

// QTEST_MAIN creates a full QApplication, which widgets need.
QTEST_MAIN(TstDatePicker)
#include "tst_date_picker.moc"
