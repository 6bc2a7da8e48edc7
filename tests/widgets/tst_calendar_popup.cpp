// The calendar popup of the date edit: its moves by key and mouse, the leap-year rules of a
// year's move, its cells and metrics, and where it opens on the screen.

#include "shell/dialogs.h"
#include "widgets/calendar_popup.h"
#include "widgets/date_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include <cmath>

using namespace vardel;

namespace {

// Parses a day in the edit's dd.MM.yyyy form; a bad text gives a null QDate.
QDate dmy(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

// A date edit showing `text`, and its popup.
struct Popup
{
    // The popup is made after the text is set, since the tests compare currentDay with that text
    // right after it is built.
    explicit Popup(const QString &text)
    {
        edit.SetText(text);
        popup = std::make_unique<TfrmCalPop>(&edit);
    }
    void click(const QPoint &point)
    {
        // A press and a release on the same point, which is how a plain click picks a day.
        QTest::mousePress(popup.get(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(popup.get(), Qt::LeftButton, {}, point);
    }
    // The pointer moves to `point`, with `buttons` held.
    void move(const QPoint &point, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The event has no button of its own and carries `buttons` as the held state, which is
        // what a drag needs; it goes straight to the popup.
        QMouseEvent event(QEvent::MouseMove, QPointF(point), popup->mapToGlobal(QPointF(point)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(popup.get(), &event);
    }
    QPoint centreOfDay(int day) const
    {
        // The grid has 42 cells, 6 rows of 7. Blank cells have empty text, so a day's number is
        // found at most once. If no cell shows the day, the null point (0,0) is returned.
        for (int cell = 1; cell <= 42; ++cell) {
            if (popup->cellText(cell) == QString::number(day))
                return popup->cellRect(cell).center();
        }
        return {};
    }
    TDateEdit edit;
    std::unique_ptr<TfrmCalPop> popup;
};

} // namespace

class tst_CalendarPopup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyMoves_data();
    void keyMoves();
    void enterWritesTheDayEscLeavesIt_data();
    void enterWritesTheDayEscLeavesIt();
    void opensOnTodayWithoutADay();
    void metricsAndLayout();
    void cellsOfAMonth_data();
    void cellsOfAMonth();
    void mouse();
    void headerButtons_data();
    void headerButtons();
    void placement_data();
    void placement();
    void opensBelowItsEdit();
};

void tst_CalendarPopup::keyMoves_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("end");
    // Left and Right move one day, across the ends of months and years; Up and Down move seven
    // days.
    QTest::newRow("left") << "01.03.2024" << int(Qt::Key_Left) << "29.02.2024";
    QTest::newRow("right") << "31.12.2024" << int(Qt::Key_Right) << "01.01.2025";
    QTest::newRow("up") << "05.03.2025" << int(Qt::Key_Up) << "26.02.2025";
    QTest::newRow("down") << "26.02.2025" << int(Qt::Key_Down) << "05.03.2025";
    // PgDn adds the length of the current month: 31 January plus 31 days is 3 March, and 10
    // February 2024 plus 29 days is 10 March.
    QTest::newRow("PgDn: length of January")
        << "31.01.2025" << int(Qt::Key_PageDown) << "03.03.2025";
    QTest::newRow("PgDn in a leap February")
        << "10.02.2024" << int(Qt::Key_PageDown) << "10.03.2024";
    // PgUp subtracts the length of the previous month: 15 March 2025 minus 28 days is 15 February,
    // and 15 January minus 31 days (December) is 15 December.
    QTest::newRow("PgUp: length of February")
        << "15.03.2025" << int(Qt::Key_PageUp) << "15.02.2025";
    QTest::newRow("PgUp in January: December")
        << "15.01.2025" << int(Qt::Key_PageUp) << "15.12.2024";
    QTest::newRow("PgUp: leap February") << "15.03.2024" << int(Qt::Key_PageUp) << "15.02.2024";
    // Home moves forward 365 or 366 days. 29.02.2024 plus 366 is 01.03.2025, and 15.03.2023 plus
    // 365 is 14.03.2024, although that span holds 29 February. 15.04.2023 and 15.01.2024 plus 366
    // keep their date a year on, and so does 10.06.2025 plus 365.
    QTest::newRow("Home from 29 February") << "29.02.2024" << int(Qt::Key_Home) << "01.03.2025";
    QTest::newRow("Home in March: no correction")
        << "15.03.2023" << int(Qt::Key_Home) << "14.03.2024";
    QTest::newRow("Home into a leap year after March")
        << "15.04.2023" << int(Qt::Key_Home) << "15.04.2024";
    QTest::newRow("Home from January of a leap year")
        << "15.01.2024" << int(Qt::Key_Home) << "15.01.2025";
    QTest::newRow("Home in an ordinary year") << "10.06.2025" << int(Qt::Key_Home) << "10.06.2026";
    // End moves back 365 or 366 days. 01.03.2024 minus 365 is 02.03.2023, while 15.04.2024 and
    // 15.01.2025 minus 366 keep their date, and so does 10.06.2026 minus 365.
    QTest::newRow("End from 1 March of a leap year")
        << "01.03.2024" << int(Qt::Key_End) << "02.03.2023";
    QTest::newRow("End from April of a leap year")
        << "15.04.2024" << int(Qt::Key_End) << "15.04.2023";
    QTest::newRow("End into January of a leap year")
        << "15.01.2025" << int(Qt::Key_End) << "15.01.2024";
    QTest::newRow("End in ordinary years") << "10.06.2026" << int(Qt::Key_End) << "10.06.2025";
}

void tst_CalendarPopup::keyMoves()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, end);
    Popup p(start);
    // Checks the start day, then that the key only moves the selection: the selected cell shows
    // the new day, the popup stays open and the edit keeps its text.
    QCOMPARE(p.popup->currentDay(), dmy(start));
    QTest::keyClick(p.popup.get(), Qt::Key(key));
    QCOMPARE(p.popup->currentDay(), dmy(end));
    QCOMPARE(p.popup->cellText(p.popup->selectedCell()), QString::number(dmy(end).day()));
    QCOMPARE(p.popup->result(), 0); // still open
    QCOMPARE(p.edit.text(), start);
}

void tst_CalendarPopup::enterWritesTheDayEscLeavesIt_data()
{
    QTest::addColumn<bool>("twoDigitTarget");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    // Right moves the day from 12 to 13 before the key; Enter and keypad Enter both write that day
    // and give mrOk.
    QTest::newRow("Enter") << false << int(Qt::Key_Return) << int(mrOk) << "13.03.2024";
    QTest::newRow("keypad Enter") << false << int(Qt::Key_Enter) << int(mrOk) << "13.03.2024";
    // Even with a two-digit year type, the written text has four digits.
    QTest::newRow("Enter, two-digit target")
        << true << int(Qt::Key_Return) << int(mrOk) << "13.03.2024";
    QTest::newRow("Esc") << false << int(Qt::Key_Escape) << int(mrCancel) << "12.03.2024";
    // Esc keeps the edit's text; with the two-digit year type, the expected text is "12.03.24".
    QTest::newRow("Esc, two-digit target")
        << true << int(Qt::Key_Escape) << int(mrCancel) << "12.03.24";
}

void tst_CalendarPopup::enterWritesTheDayEscLeavesIt()
{
    QFETCH(bool, twoDigitTarget);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, text);
    TDateEdit edit;
    edit.SetText(QStringLiteral("12.03.2024"));
    if (twoDigitTarget)
        edit.setYearType(TYearType::ytTwoDigit);
    TfrmCalPop popup(&edit);
    QTest::keyClick(&popup, Qt::Key_Right);
    QTest::keyClick(&popup, Qt::Key(key));
    QCOMPARE(popup.result(), result);
    QCOMPARE(edit.text(), text);
    // Date() must agree with the shown text in every row.
    QCOMPARE(edit.Date(), text);
}

void tst_CalendarPopup::opensOnTodayWithoutADay()
{
    // An empty mask, an impossible day and plain text all give no day, so the popup opens on
    // today.
    for (const QString &text :
         {QStringLiteral("  .  .    "), QStringLiteral("31.02.2024"), QStringLiteral("abc")}) {
        Popup p(text);
        QCOMPARE(p.popup->currentDay(), QDate::currentDate());
    }
}

void tst_CalendarPopup::metricsAndLayout()
{
    Popup p(QStringLiteral("12.03.2025"));
    TfrmCalPop &c = *p.popup;
    const QFontMetrics metrics(c.font());
    // Cell width is 1.6 average characters and row height is 4/3 of the font height, both rounded.
    // E.g. with averageCharWidth 7 and height 16, w = lrint(11.2) = 11 and h = lrint(21.33) = 21,
    // so the popup is 21*11+8 = 239 by 8*21+4 = 172.
    const int w = int(std::lrint(metrics.averageCharWidth() * 1.6));
    const int h = int(std::lrint(metrics.height() * 4.0 / 3.0));
    QCOMPARE(c.cellWidth(), w);
    QCOMPARE(c.rowHeight(), h);
    // Seven columns of three cell widths plus a 4-pixel margin on each side; vertically, two rows
    // of height lie above the six rows of days, since cells start at y = 2h+2.
    QCOMPARE(c.size(), QSize(21 * w + 8, 8 * h + 4));
    // The four 16x16 header buttons sit 2 pixels from the top, two at each side; the close button
    // has the same size and sits at the bottom right.
    QCOMPARE(c.previousYearRect(), QRect(4, 2, 16, 16));
    QCOMPARE(c.previousMonthRect(), QRect(20, 2, 16, 16));
    QCOMPARE(c.nextMonthRect(), QRect(21 * w - 28, 2, 16, 16));
    QCOMPARE(c.nextYearRect(), QRect(21 * w - 12, 2, 16, 16));
    QCOMPARE(c.closeRect(), QRect(21 * w - 12, 8 * h + 4 - 18, 16, 16));
    // Cell (row 1, column 1) and (row 6, column 7).
    QCOMPARE(c.cellRect(1), QRect(QPoint(4, 2 * h + 2), QPoint(4 + 3 * w - 1, 3 * h + 1)));
    QCOMPARE(c.cellRect(42),
             QRect(QPoint(4 + 18 * w, 7 * h + 2), QPoint(4 + 21 * w - 1, 8 * h + 1)));
    QCOMPARE(c.cellAt(c.cellRect(9).center()), 9);
    // A point outside every cell gives 0, the same value that means no cell.
    QCOMPARE(c.cellAt(QPoint(1, 1)), 0);
    QCOMPARE(c.headerText(), QStringLiteral("marec 2025"));
    // The week's columns begin on Monday.
    QCOMPARE(TfrmCalPop::weekdayTitles(), (QStringList{"po", "to", "sr", "če", "pe", "so", "ne"}));
}

void tst_CalendarPopup::cellsOfAMonth_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("firstCell"); // cell of the 1st
    QTest::addColumn<int>("days");
    // The cell of the 1st is its weekday counted from Monday as 1, so the 1st always lands in the
    // first row.
    QTest::newRow("September 2025 begins on a Monday") << "10.09.2025" << 1 << 30;
    QTest::newRow("March 2025 begins on a Saturday") << "10.03.2025" << 6 << 31;
    QTest::newRow("June 2025 begins on a Sunday") << "10.06.2025" << 7 << 30;
    QTest::newRow("February 2024 has 29 days") << "10.02.2024" << 4 << 29;
    QTest::newRow("February 2023 has 28 days") << "10.02.2023" << 3 << 28;
    // 1900 is not a leap year, being a century year not divisible by 400; 2000 is.
    QTest::newRow("February 1900 has 28 days") << "10.02.1900" << 4 << 28;
    QTest::newRow("February 2000 has 29 days") << "10.02.2000" << 2 << 29;
}

void tst_CalendarPopup::cellsOfAMonth()
{
    QFETCH(QString, day);
    QFETCH(int, firstCell);
    QFETCH(int, days);
    Popup p(day);
    for (int cell = 1; cell <= 42; ++cell) {
        // E.g. March 2025 (firstCell 6): cell 6 shows 1, cell 36 shows 31, and cells 1 to 5 and 37
        // to 42 are blank.
        const int shown = cell - firstCell + 1;
        const QString expected = shown >= 1 && shown <= days ? QString::number(shown) : QString();
        QCOMPARE(p.popup->cellText(cell), expected);
    }
    // The start day is the 10th, nine cells after the 1st.
    QCOMPARE(p.popup->selectedCell(), firstCell + 9);
}

void tst_CalendarPopup::mouse()
{
    // March 2025: cells 1 to 5 and 37 to 42 are blank.
    {
        Popup p(QStringLiteral("12.03.2025"));
        // Clicking a blank cell neither moves the selection nor closes the popup.
        p.click(p.popup->cellRect(2).center());
        QCOMPARE(p.popup->result(), 0);
        QCOMPARE(p.popup->currentDay(), dmy("12.03.2025"));
        p.click(p.popup->cellRect(40).center());
        QCOMPARE(p.popup->result(), 0);
        QCOMPARE(p.edit.text(), QStringLiteral("12.03.2025"));
    }
    {
        // A plain click on a day picks it.
        Popup p(QStringLiteral("12.03.2025"));
        p.click(p.centreOfDay(20));
        QCOMPARE(p.popup->result(), int(mrOk));
        QCOMPARE(p.edit.text(), QStringLiteral("20.03.2025"));
    }
    {
        // Press, drag over the days, release: the day under the pointer, not the pressed one.
        Popup p(QStringLiteral("12.03.2025"));
        // A press alone selects the day but leaves the popup open.
        QTest::mousePress(p.popup.get(), Qt::LeftButton, {}, p.centreOfDay(3));
        QCOMPARE(p.popup->currentDay(), dmy("03.03.2025"));
        QCOMPARE(p.popup->result(), 0);
        p.move(p.centreOfDay(25), Qt::LeftButton);
        QCOMPARE(p.popup->currentDay(), dmy("25.03.2025"));
        // Over a blank cell the selection stays.
        p.move(p.popup->cellRect(41).center(), Qt::LeftButton);
        QCOMPARE(p.popup->currentDay(), dmy("25.03.2025"));
        // The release is over a blank cell, yet the dragged-to 25th is written.
        QTest::mouseRelease(p.popup.get(), Qt::LeftButton, {}, p.popup->cellRect(41).center());
        QCOMPARE(p.popup->result(), int(mrOk));
        QCOMPARE(p.edit.text(), QStringLiteral("25.03.2025"));
    }
    {
        // Moving without a button marks the pointed day; a release without a press does
        // nothing.
        Popup p(QStringLiteral("12.03.2025"));
        p.move(p.centreOfDay(18));
        // hotCell follows the pointer while no button is held; over blank cell 1 it is 0.
        QCOMPARE(p.popup->cellText(p.popup->hotCell()), QStringLiteral("18"));
        p.move(p.popup->cellRect(1).center());
        QCOMPARE(p.popup->hotCell(), 0);
        // No press came first, so this release changes nothing.
        QTest::mouseRelease(p.popup.get(), Qt::LeftButton, {}, p.centreOfDay(18));
        QCOMPARE(p.popup->result(), 0);
        QCOMPARE(p.popup->currentDay(), dmy("12.03.2025"));
    }
}

void tst_CalendarPopup::headerButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("result");
    // From 15.04.2024, the year buttons move one year and the month buttons one calendar month,
    // keeping the 15th, unlike PgUp and PgDn; close cancels without moving.
    QTest::newRow("previous year") << "previousYear"
                                   << "15.04.2023" << 0;
    QTest::newRow("previous month") << "previousMonth"
                                    << "15.03.2024" << 0;
    QTest::newRow("next month") << "nextMonth"
                                << "15.05.2024" << 0;
    QTest::newRow("next year") << "nextYear"
                               << "15.04.2025" << 0;
    QTest::newRow("close") << "close"
                           << "15.04.2024" << int(mrCancel);
}

void tst_CalendarPopup::headerButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, end);
    QFETCH(int, result);
    Popup p(QStringLiteral("15.04.2024"));
    const TfrmCalPop &c = *p.popup;
    const QRect target = button == QLatin1String("previousYear")    ? c.previousYearRect()
                         : button == QLatin1String("previousMonth") ? c.previousMonthRect()
                         : button == QLatin1String("nextMonth")     ? c.nextMonthRect()
                         : button == QLatin1String("nextYear")      ? c.nextYearRect()
                                                                    : c.closeRect();
    p.click(target.center());
    QCOMPARE(c.currentDay(), dmy(end));
    QCOMPARE(c.result(), result);
    // No header button writes the edit.
    QCOMPARE(p.edit.text(), QStringLiteral("15.04.2024"));
}

void tst_CalendarPopup::placement_data()
{
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("position");
    // The popup size that placement() gets in every row.
    const QSize size(176, 140);
    const QRect screen(0, 0, 1280, 800);
    // The popup opens at (left+1, top+height+1) of the edit: 100+1 and 200+21+1.
    QTest::newRow("below") << QRect(100, 200, 90, 21) << screen << QPoint(101, 222);
    // 1201+176 runs past 1280, so the popup is pushed left to 1280-176-1 = 1103.
    QTest::newRow("at the right edge")
        << QRect(1200, 200, 90, 21) << screen << QPoint(1280 - 176 - 1, 222);
    // 1104+176 = 1280 ends exactly at the screen's edge and is kept.
    QTest::newRow("fits exactly at the right")
        << QRect(1103, 200, 90, 21) << screen << QPoint(1104, 222);
    // 722+140 = 862 is past 800, so the popup opens above the edit: 700-140 = 560.
    QTest::newRow("at the bottom: above")
        << QRect(100, 700, 90, 21) << screen << QPoint(101, 700 - 140);
    // 660+140 = 800 fits exactly.
    QTest::newRow("fits exactly at the bottom")
        << QRect(100, 638, 90, 21) << screen << QPoint(101, 660);
    // Both corrections at once: x = 1103 and y = 780-140 = 640.
    QTest::newRow("bottom right corner") << QRect(1250, 780, 30, 20) << screen << QPoint(1103, 640);
    // Edges come from the given screen, not from origin zero: this screen's right edge is
    // 1280+1920 = 3200 and its bottom is 1080.
    const QRect second(1280, 0, 1920, 1080);
    QTest::newRow("second screen: below")
        << QRect(2000, 500, 90, 21) << second << QPoint(2001, 522);
    QTest::newRow("second screen: its right edge")
        << QRect(3150, 500, 90, 21) << second << QPoint(3200 - 176 - 1, 522);
    QTest::newRow("second screen: its bottom")
        << QRect(2000, 1000, 90, 21) << second << QPoint(2001, 860);
    // A screen at negative y: -50+21+1+140 = 112 passes its bottom at 0, so the popup opens at
    // -50-140 = -190.
    const QRect above(0, -900, 1600, 900);
    QTest::newRow("screen above the first")
        << QRect(100, -50, 90, 21) << above << QPoint(101, -190);
}

void tst_CalendarPopup::placement()
{
    QFETCH(QRect, client);
    QFETCH(QRect, screen);
    QFETCH(QPoint, position);
    QCOMPARE(TfrmCalPop::placement(client, QSize(176, 140), screen), position);
}

void tst_CalendarPopup::opensBelowItsEdit()
{
    // The window is shown and exposed so that mapToGlobal places the edit on the screen.
    QWidget window;
    window.setGeometry(0, 0, 300, 200);
    auto *edit = new TDateEdit(&window);
    edit->setGeometry(20, 30, 90, 22);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TfrmCalPop popup(edit);
    const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
    // Same rule as placement(): one pixel right of the edit and one pixel below its 22-pixel
    // height.
    QCOMPARE(popup.pos(), QPoint(origin.x() + 1, origin.y() + 22 + 1));
}

// The popup and the date edit are widgets, so the test needs the QApplication that QTEST_MAIN
// creates.
QTEST_MAIN(tst_CalendarPopup)
#include "tst_calendar_popup.moc"
