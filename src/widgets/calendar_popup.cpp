/*
 * Draws and drives the month calendar that a date edit opens. The constructor sizes the popup from
 * its font, places it by the edit, reads the edit's text for the start day and fills the day
 * cells. After that, every change of the day goes through moveBy into setDay, whether it comes
 * from keys, header buttons or the mouse. setDay rebuilds the cells only when the month or year
 * changes; otherwise it repaints just the old and new selected cells. The layout is computed, not
 * stored: cellRect and the button rects derive from the cell width m_w and row height m_h, and
 * paintEvent, cellAt and the mouse handlers all share them.
 */
#include "widgets/calendar_popup.h"

#include "shell/dialogs.h"
#include "widgets/date_edit.h"
#include "widgets/date_text.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <qdrawutil.h>

#include <cmath>

namespace vardel {

namespace {

const QLocale &slovenian()
{
    // Built once on first use and shared by the month names and the weekday titles.
    static const QLocale locale(QLocale::Slovenian, QLocale::Slovenia);
    return locale;
}

// "MS Sans Serif" at 6 points. That bitmap font has no size below 8 points, so where it is
// missing the dialog font at 8 points stands in: the size the popup really got.
QFont calendarFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(6);
    if (!QFontInfo(font).exactMatch()) {
        font = QGuiApplication::font();
        font.setPointSize(8);
    }
    return font;
}

} // namespace

TfrmCalPop::TfrmCalPop(TDateEdit *target)
    : QDialog(target, Qt::Popup | Qt::FramelessWindowHint), m_target(target)
{
    setObjectName(QStringLiteral("frmCalPop"));
    setWindowTitle(QStringLiteral("Koledarček"));
    setAccessibleName(QStringLiteral("Koledarček"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setFont(calendarFont());
    const QFontMetrics metrics(font());
    // Example: an average character width of 5 and a font height of 13 give m_w 8 and m_h 17
    // (17.33 rounded).
    m_w = int(std::lrint(metrics.averageCharWidth() * 1.6));
    m_h = int(std::lrint(metrics.height() * 4.0 / 3.0));
    // Seven columns of 3*m_w with 4 pixels each side, and eight rows (header, weekday titles, six
    // weeks) with 2 pixels each side; with m_w 8 and m_h 17 the popup is 176 by 140.
    setFixedSize(21 * m_w + 8, 8 * m_h + 4);

    if (target) {
        // The edit's rect in screen coordinates; the screen is the one under its centre, else the
        // edit's own screen, else a fixed 1024 by 768 area.
        const QRect client(target->mapToGlobal(QPoint(0, 0)), target->size());
        const QScreen *screen = QGuiApplication::screenAt(client.center());
        if (!screen)
            screen = target->screen();
        const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        move(placement(client, size(), screenRect));
    }

    // A null target, or a text readShortDate cannot read, starts the calendar on today.
    const auto shown = target ? readShortDate(target->text()) : std::nullopt;
    m_day = shown ? *shown : QDate::currentDate();
    // The previous month and selection start equal to the current ones, so the first setDay
    // compares against a consistent state.
    m_previousYear = m_day.year();
    m_previousMonth = m_day.month();
    buildCells();
    m_selected = cellOf(m_day);
    m_previousSelected = m_selected;
}

// Example: client (100, 700, 80, 20) on a 1024 by 768 screen with a 176 by 140 popup gives left
// 101 and top 721; 721 + 140 passes 768, so top becomes 700 - 140 = 560, ending at the edit's top.
QPoint TfrmCalPop::placement(const QRect &client, const QSize &size, const QRect &screen)
{
    int left = client.x() + 1;
    int top = client.y() + client.height() + 1;
    if (left + size.width() > screen.x() + screen.width())
        left = screen.x() + screen.width() - size.width() - 1;
    if (top + size.height() > screen.y() + screen.height())
        top = client.y() - size.height();
    return {left, top};
}

bool TfrmCalPop::isLeapYear(int year)
{
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int TfrmCalPop::monthLength(int year, int month)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; only February depends on the year.
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

void TfrmCalPop::buildCells()
{
    // Cells outside the month stay empty; paintEvent, cellText and the mouse handlers treat an
    // empty cell as no day.
    for (QString &cell : m_cells)
        cell.clear();
    // Day d goes into cell first + d - 1, so a month starting on a Wednesday (3) puts day 1 in row
    // 1, column 3; the last cell used is at most 7 + 31 - 1 = 37.
    const int first = QDate(m_day.year(), m_day.month(), 1).dayOfWeek(); // Monday 1 .. Sunday 7
    for (int day = 1; day <= monthLength(m_day.year(), m_day.month()); ++day)
        m_cells[first + day - 1] = QString::number(day);
}

int TfrmCalPop::cellOf(const QDate &day) const
{
    // Same mapping as buildCells, so it finds the cell a day was written into: day 15 of a month
    // starting on a Wednesday is cell 17.
    return QDate(day.year(), day.month(), 1).dayOfWeek() + day.day() - 1;
}

QString TfrmCalPop::cellText(int cell) const
{
    // Out-of-range cells, including 0, read as empty.
    return cell >= 1 && cell <= 42 ? m_cells[cell] : QString();
}

QRect TfrmCalPop::cellRect(int cell) const
{
    if (cell < 1 || cell > 42)
        return {};
    // Cell 9 is row 2, column 2. Rows start one row below the weekday titles: row 1 spans y
    // 2*m_h+2 to 3*m_h+1.
    const int row = (cell - 1) / 7 + 1;
    const int column = (cell - 1) % 7 + 1;
    return QRect(QPoint(4 + 3 * m_w * (column - 1), (row + 1) * m_h + 2),
                 QPoint(4 + 3 * m_w * column - 1, (row + 2) * m_h + 2 - 1));
}

int TfrmCalPop::cellAt(const QPoint &point) const
{
    // Linear scan; 0 when the point lies in no cell rect.
    for (int cell = 1; cell <= 42; ++cell) {
        if (cellRect(cell).contains(point))
            return cell;
    }
    return 0;
}

QRect TfrmCalPop::previousYearRect() const
{
    // The header buttons are 16 pixels square at y 2; the left pair sits at fixed x, the right
    // pair is placed from the grid width 21*m_w.
    return QRect(4, 2, 16, 16);
}

QRect TfrmCalPop::previousMonthRect() const
{
    return QRect(20, 2, 16, 16);
}

QRect TfrmCalPop::nextMonthRect() const
{
    return QRect(21 * m_w - 28, 2, 16, 16);
}

QRect TfrmCalPop::nextYearRect() const
{
    return QRect(21 * m_w - 12, 2, 16, 16);
}

QRect TfrmCalPop::closeRect() const
{
    // Bottom right corner, measured from the current height.
    return QRect(21 * m_w - 12, height() - 18, 16, 16);
}

QString TfrmCalPop::headerText() const
{
    // Month names come from the Slovenian locale, whatever the system locale.
    return slovenian().monthName(m_day.month(), QLocale::LongFormat) + u' ' +
           QString::number(m_day.year());
}

QStringList TfrmCalPop::weekdayTitles()
{
    QStringList titles;
    // QLocale numbers Monday as day 1, so the titles line up with column 1 of the grid.
    for (int day = 1; day <= 7; ++day)
        titles << slovenian().dayName(day, QLocale::ShortFormat).left(2);
    return titles;
}

void TfrmCalPop::setDay(const QDate &day)
{
    // Days outside years 1 to 9999 are ignored, so moves past either end leave the day unchanged.
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return;
    // The month before the change decides the repaint: a new month or year rebuilds and repaints
    // the whole grid, a day in the same month only the old and new selected cells.
    m_previousYear = m_day.year();
    m_previousMonth = m_day.month();
    m_previousSelected = m_selected;
    m_day = day;
    if (m_day.year() != m_previousYear || m_day.month() != m_previousMonth) {
        buildCells();
        m_selected = cellOf(m_day);
        update();
    } else {
        m_selected = cellOf(m_day);
        update(cellRect(m_previousSelected));
        update(cellRect(m_selected));
    }
}

void TfrmCalPop::moveBy(int days)
{
    // Every key and mouse move of the selection comes through here.
    setDay(m_day.addDays(days));
}

void TfrmCalPop::yearForward()
{
    QDate day = m_day;
    // Adds a day when 365 days would cross the current year's 29 February; from 15 January of a
    // leap year, +1 and +365 land on 15 January of the next year.
    if (isLeapYear(day.year()) && day.month() <= 2)
        day = day.addDays(1);
    day = day.addDays(365);
    // From 10 May of a common year before a leap year, +365 gives 9 May, and this step makes it 10
    // May.
    if (isLeapYear(day.year()) && day.month() > 3)
        day = day.addDays(1);
    // The year step becomes a day offset so it passes setDay's range check.
    moveBy(int(m_day.daysTo(day)));
}

void TfrmCalPop::yearBack()
{
    QDate day = m_day;
    // From 10 May of a leap year, -1 gives 9 May and -365 gives 10 May of the year before.
    if (isLeapYear(day.year()) && day.month() > 3)
        day = day.addDays(-1);
    day = day.addDays(-365);
    if (isLeapYear(day.year()) && day.month() <= 2)
        day = day.addDays(-1);
    moveBy(int(m_day.daysTo(day)));
}

void TfrmCalPop::monthBack()
{
    // Steps back by the previous month's length: 15 March goes back 28 or 29 days to 15 February.
    const int previous = m_day.month() == 1 ? 12 : m_day.month() - 1;
    moveBy(-monthLength(m_day.year(), previous));
}

void TfrmCalPop::monthForward()
{
    // Steps forward by the current month's length: 15 January plus 31 days is 15 February.
    moveBy(monthLength(m_day.year(), m_day.month()));
}

void TfrmCalPop::pick()
{
    // Always the four-digit form; m_target is null if the edit was destroyed meanwhile, and then
    // only the dialog closes.
    if (m_target)
        m_target->SetText(fixedDateText(m_day, true));
    done(mrOk);
}

void TfrmCalPop::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick();
        break;
    case Qt::Key_Escape:
        done(mrCancel);
        break;
    case Qt::Key_Left:
        moveBy(-1);
        break;
    case Qt::Key_Right:
        moveBy(1);
        break;
    case Qt::Key_Up:
        moveBy(-7);
        break;
    case Qt::Key_Down:
        moveBy(7);
        break;
    case Qt::Key_PageUp:
        monthBack();
        break;
    case Qt::Key_PageDown:
        monthForward();
        break;
    case Qt::Key_Home:
        yearForward();
        break;
    case Qt::Key_End:
        yearBack();
        break;
    default:
        // Other keys go to QDialog and are not accepted here.
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TfrmCalPop::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The close cross and header buttons are checked before the cells.
    const QPoint point = event->position().toPoint();
    if (closeRect().contains(point)) {
        done(mrCancel);
    } else if (previousYearRect().contains(point)) {
        yearBack();
    } else if (previousMonthRect().contains(point)) {
        monthBack();
    } else if (nextMonthRect().contains(point)) {
        monthForward();
    } else if (nextYearRect().contains(point)) {
        yearForward();
    } else if (const int cell = cellAt(point); cell && !m_cells[cell].isEmpty()) {
        // Cells of one month hold consecutive days, so the cell difference is the day difference:
        // cell 10 to cell 17 moves 7 days. The press only selects; the release picks.
        moveBy(cell - m_selected);
        m_dragging = true;
    }
    event->accept();
}

void TfrmCalPop::mouseMoveEvent(QMouseEvent *event)
{
    const int cell = cellAt(event->position().toPoint());
    const bool onDay = cell && !m_cells[cell].isEmpty();
    // While the left button is held after a press on a day, the selection follows the mouse over
    // day cells; otherwise the mouse only moves the hot cell, repainting the old and new one.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        if (onDay && cell != m_selected)
            moveBy(cell - m_selected);
    } else {
        const int hot = onDay ? cell : 0;
        if (hot != m_hot) {
            update(cellRect(m_hot));
            m_hot = hot;
            update(cellRect(m_hot));
        }
    }
    event->accept();
}

void TfrmCalPop::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release that follows a press on a day picks; releases after header clicks do nothing.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        pick();
    }
    event->accept();
}

void TfrmCalPop::drawArrow(QPainter &painter, const QRect &rect, bool left, bool twice) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    const int count = twice ? 2 : 1;
    const int arrowWidth = 4;
    const int total = count * arrowWidth;
    // The arrows, 4 pixels wide each, are centred as a group; a left arrow has its point at x, a
    // right one at x + 4.
    int x = rect.center().x() - total / 2 + 1;
    const int y = rect.center().y();
    for (int i = 0; i < count; ++i, x += arrowWidth) {
        QPolygon arrow;
        if (left)
            arrow << QPoint(x, y) << QPoint(x + arrowWidth, y - 4) << QPoint(x + arrowWidth, y + 4);
        else
            arrow << QPoint(x + arrowWidth, y) << QPoint(x, y - 4) << QPoint(x, y + 4);
        painter.drawPolygon(arrow);
    }
    painter.restore();
}

void TfrmCalPop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    qDrawWinPanel(&painter, rect(), pal, false);

    // Header: year and month buttons, the month and year between them.
    for (const QRect &button :
         {previousYearRect(), previousMonthRect(), nextMonthRect(), nextYearRect()})
        qDrawWinButton(&painter, button, pal, false);
    drawArrow(painter, previousYearRect(), true, true);
    drawArrow(painter, previousMonthRect(), true, false);
    drawArrow(painter, nextMonthRect(), false, false);
    drawArrow(painter, nextYearRect(), false, true);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(0, 0, 128)); // navy
    // The header text fills the space right of the two left buttons (which end at x 35), with the
    // same margin on the right.
    painter.drawText(QRect(QPoint(36, 2), QPoint(width() - 36 - 1, 18 - 1)), Qt::AlignCenter,
                     headerText());

    // Weekday row, Monday first, and the etched line under it.
    painter.setFont(font());
    painter.setPen(pal.color(QPalette::ButtonText));
    const QStringList titles = weekdayTitles();
    for (int column = 0; column < 7; ++column)
        painter.drawText(QRect(4 + 3 * m_w * column, m_h + 2, 3 * m_w, m_h), Qt::AlignCenter,
                         titles[column]);
    // The line pair sits just under the weekday row, dark over light for an etched look.
    const int line = 2 * m_h + 1;
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(4, line, 4 + 21 * m_w - 1, line);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(4, line + 1, 4 + 21 * m_w - 1, line + 1);

    // Day cells.
    for (int cell = 1; cell <= 42; ++cell) {
        if (m_cells[cell].isEmpty())
            continue;
        const QRect r = cellRect(cell);
        const bool selected = cell == m_selected;
        // The hot look is never drawn on the selected cell, which keeps its sunken panel.
        const bool hot = cell == m_hot && !selected;
        if (selected || hot)
            qDrawShadePanel(&painter, r, pal, selected, 1);
        painter.setFont(selected || hot ? bold : font());
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(r, Qt::AlignCenter, m_cells[cell]);
    }

    // The close cross.
    const QRect close = closeRect();
    // Two diagonals inset 4 pixels inside the close rect.
    painter.setPen(QPen(QColor(128, 0, 0), 2));
    painter.drawLine(close.topLeft() + QPoint(4, 4), close.bottomRight() - QPoint(4, 4));
    painter.drawLine(close.topRight() + QPoint(-4, 4), close.bottomLeft() + QPoint(4, -4));
}

} // namespace vardel
