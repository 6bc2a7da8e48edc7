#pragma once
// The tab "Poročila" of a main window on a fresh demo database, with the steps a user takes on
// it: choosing items from combo boxes, typing, clicking, answering the cell dialog; and rows
// put straight into the tables for states the window cannot reach today (old dates).

#include "key_script.h"
#include "reports/cell_dialog.h"
#include "reports/reports_tab.h"
#include "widgets/date_picker.h"
#include "widgets/db_grid.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace vardel::test {

// A day `daysAgo` days before today, as the workstation writes it.
inline QString dayText(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("dd.MM.yyyy"));
}

inline QString thisYear2()
{
    return QDate::currentDate().toString(QStringLiteral("yy"));
}

// This year's file counter as stored ("" when there is no counter row).
inline QString fileCounter(TestDatabase &db)
{
    return db.scalar(QStringLiteral("select NZV from NRS_SIF where SSF='StDatoteke' and KRT='%1'")
                         .arg(thisYear2()));
}

// Chooses the item with exactly this text, as a user picks it from the drop-down list.
[[nodiscard]] inline bool choose(QComboBox *combo, const QString &text)
{
    const int i = combo->findText(text, Qt::MatchExactly);
    if (i < 0) {
        qWarning("%s has no item \"%s\"", qPrintable(combo->objectName()), qPrintable(text));
        return false;
    }
    combo->setCurrentIndex(i);
    Q_EMIT combo->textActivated(combo->currentText());
    return true;
}

// Picks the item that carries `code`.
[[nodiscard]] inline bool pickCode(QComboBox *combo, qint64 code)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toLongLong() == code) {
            combo->setCurrentIndex(i);
            Q_EMIT combo->textActivated(combo->currentText());
            return true;
        }
    }
    return false;
}

// Replaces the text of an edit by typing it (every character is a change); an empty text
// selects all and deletes it.
inline void retype(QLineEdit *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Replaces the text of a combo box by typing into it, as the keyboard does (the keys reach the
// combo box, which completes what is typed); an empty text selects all and deletes it.
inline void retype(QComboBox *combo, const QString &text)
{
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(combo, Qt::Key_Backspace);
    else
        QTest::keyClicks(combo, text);
}

// The focus leaves `widget` for the next control (as Tab moves it).
inline void leave(QWidget *widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

// What the user enters in the cell dialog: the codes of the row and the column to pick (0:
// leave the box as it is) and the value for whichever editor the column shows (a day as
// dd.MM.yyyy).
struct CellInput
{
    qint64 row = 0;
    qint64 column = 0;
    QString value;
};

inline void fillCell(TfDetails &d, const CellInput &in)
{
    if (in.row && !pickCode(d.ComboBox1, in.row))
        qWarning("no row %lld in the cell dialog", in.row);
    if (in.column && !pickCode(d.ComboBox2, in.column))
        qWarning("no column %lld in the cell dialog", in.column);
    if (!d.eVrednost->isHidden()) {
        retype(d.eVrednost, in.value);
    } else if (!d.dtpVrednost->isHidden()) {
        d.dtpVrednost->setDate(QDate::fromString(in.value, QStringLiteral("dd.MM.yyyy")));
    } else {
        d.mVrednost->selectAll();
        d.mVrednost->insertPlainText(in.value);
    }
}

struct ReportsFixture : WindowFixture
{
    ReportsTab &t = *window->tsPorocila;

    // The next dialog is the cell dialog: fill it and press OK.
    void answerCell(const CellInput &in)
    {
        dialogs.answer([in](QDialog &d) {
            auto &f = static_cast<TfDetails &>(d);
            fillCell(f, in);
            f.BitBtn1->click();
            return f.result();
        });
    }
    [[nodiscard]] bool chooseGroup(const QString &name) { return choose(t.cbSkpPorocila, name); }
    // Chooses the group, the period and the form (for groups that show them) and saves the
    // new header the group proposes.
    [[nodiscard]] bool saveNewHeader(const QString &group, const QString &period = "M-Mesečno",
                                     const QString &form = "POS-Posamično poročilo")
    {
        if (!chooseGroup(group))
            return false;
        if (ReportsTab::shown(t.cbPorObdobje) && !choose(t.cbPorObdobje, period))
            return false;
        if (ReportsTab::shown(t.cbPorOblika) && !choose(t.cbPorOblika, form))
            return false;
        t.bPorociloShrani->click();
        return !t.bPorociloShrani->isEnabled() && t.dbgPorocilo_Details->isEnabled();
    }
    // Chooses the group and types the reference of an existing header, which loads it.
    [[nodiscard]] bool openHeader(const QString &group, const QString &reference)
    {
        if (!chooseGroup(group))
            return false;
        retype(t.ePorRefSt, reference);
        return t.ePorRefSt->text() == reference;
    }
    void addHeaderCell(const CellInput &in)
    {
        answerCell(in);
        t.mPorAdd->trigger();
    }
    void addSubCell(const CellInput &in)
    {
        answerCell(in);
        t.mSubPorAdd->trigger();
    }
    // Moves a grid to a row (0-based) as a click on it does.
    static void gotoRow(DBGrid *grid, int row)
    {
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    // Enter on the current row of a grid: opens its cell for a change.
    static void openCurrent(DBGrid *grid) { QTest::keyClick(grid, Qt::Key_Return); }

    int count(const QString &table, const QString &where = QString())
    {
        return db
            .scalar(QStringLiteral("select count(*) from ") + table +
                    (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &s : dialogs.shown())
            texts << s.text;
        return texts;
    }

    // --- rows put straight into the tables ---
    void insertHeader(int group, qint64 number, const QString &reference, int daysAgo,
                      const QString &period = "M", const QString &form = "POS")
    {
        db.exec(QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                               "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, "
                               "ID_POROCILA_PARENT) VALUES ('%1', %2, %3, 'BPDXSI2XXXX', '%4', "
                               "'%5', '%6', 0)")
                    .arg(dayText(daysAgo))
                    .arg(group)
                    .arg(number)
                    .arg(reference, period, form));
    }
    void insertSubReport(int kind, const QString &kindName, const QString &reference, qint64 parent,
                         int daysAgo,
                         const QString &categories = "null, null, null, null, null, "
                                                     "null, null, null")
    {
        db.exec(
            QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                           "ID_POROCILA_PARENT, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, "
                           "VRSTALIST, VALUTA, TRG, BLAGO, ECAI, SAKATEGORIJA) VALUES ('%1', %2, "
                           "%3, '%4', %5, '%6', %7)")
                .arg(dayText(daysAgo))
                .arg(kind)
                .arg(reference.toLongLong())
                .arg(reference)
                .arg(parent)
                .arg(kindName, categories));
    }
    void insertTextCell(int daysAgo, int report, qint64 number, int row, const QString &text,
                        qint64 parent)
    {
        db.exec(QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('%1', %2, %3, %4, 2, null, "
                               "null, '%5', %6)")
                    .arg(dayText(daysAgo))
                    .arg(report)
                    .arg(number)
                    .arg(row)
                    .arg(text)
                    .arg(parent));
    }
};

} // namespace vardel::test
