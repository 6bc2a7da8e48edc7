#pragma once
// The calendar of a date edit: a borderless popup with a month of day cells, Monday first, that
// opens below the edit (above it at the bottom of the screen). Enter or a click on a day writes
// the day into the edit as "dd.mm.yyyy"; Esc, the close cross or a click outside leaves the
// edit unchanged. Arrows move by a day or a week, PgUp/PgDn by a month, Home/End by a year.

#include <QDate>
#include <QDialog>
#include <QPointer>

class QPainter;

namespace vardel {

class TDateEdit;

class TfrmCalPop : public QDialog
{
    Q_OBJECT
public:
    // Opens on the day the target shows, or today when it shows none.
    explicit TfrmCalPop(TDateEdit *target);

    QDate currentDay() const { return m_day; }
    // Cell width w and row height h: the font's average character width times 1.6 and its
    // height times 4/3, rounded to the nearest integer (halves to even).
    int cellWidth() const { return m_w; }
    int rowHeight() const { return m_h; }
    // Cells are numbered 1 to 42, row by row; 0 is no cell.
    int selectedCell() const { return m_selected; }
    int hotCell() const { return m_hot; }
    // The day number a cell shows, empty for cells outside the month.
    QString cellText(int cell) const;
    QRect cellRect(int cell) const;
    int cellAt(const QPoint &point) const;
    QRect previousYearRect() const;
    QRect previousMonthRect() const;
    QRect nextMonthRect() const;
    QRect nextYearRect() const;
    QRect closeRect() const;
    // "mmmm yyyy" of the current day, as the header shows it.
    QString headerText() const;
    // The weekday titles: the first two letters of the short day names, Monday first.
    static QStringList weekdayTitles();

    // Moves the selection by `days`.
    void moveBy(int days);
    // One year forward (Home) and back (End), keeping the day of the month across leap years.
    void yearForward();
    void yearBack();
    // One month back (PgUp) and forward (PgDn).
    void monthBack();
    void monthForward();

    // Where a popup of `size` opens for a target whose client area is `client` (screen
    // coordinates) on a screen of geometry `screen`: one pixel right of the area's left edge
    // and one below its bottom; kept inside the screen's right edge; above the area when it
    // would pass the screen's bottom.
    static QPoint placement(const QRect &client, const QSize &size, const QRect &screen);

    static int monthLength(int year, int month);
    static bool isLeapYear(int year);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setDay(const QDate &day);
    void buildCells();
    int cellOf(const QDate &day) const;
    void pick();
    void drawArrow(QPainter &painter, const QRect &rect, bool left, bool twice) const;

    QPointer<TDateEdit> m_target;
    QDate m_day;
    int m_previousYear = 0;
    int m_previousMonth = 0;
    int m_selected = 0;
    int m_previousSelected = 0;
    int m_hot = 0;
    bool m_dragging = false;
    QString m_cells[43]; // 1..42
    int m_w = 8;
    int m_h = 17;
};

} // namespace vardel
