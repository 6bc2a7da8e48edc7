// The tab "Nastavitve" of the main window: the report filter, the row and column grids with
// their navigators, and the firm's identifiers; dialogs answered by a script.

#include "codelists/settings_tab.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/oracle_navigator.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>

using namespace vardel;
using vardel::test::WindowFixture;
using Nav = vardel::TOracleNavigator;

namespace {

// Builds the main window through WindowFixture and makes the settings tab current before each test
// body runs. The inherited window, db and dialogs members give the tests the window, direct table
// access and the scripted dialog answers. The helpers below read grids and navigators as a user
// sees them.
struct SettingsFixture : WindowFixture
{
    // The base fixture and the reference t are both set up before this body runs, so t is already
    // bound. Making the tab the current page is what activates it, and the first test checks what
    // that activation fills in.
    SettingsFixture() { window->PageControl1->setCurrentWidget(&t); }
    // Refers to the tab the window owns; nothing is copied, so every check sees the live widgets.
    SettingsTab &t = *window->tsNastavitve;

    // Picks the report as a user does from the drop-down list.
    void choose(const QString &text)
    {
        // With MatchExactly, findText returns -1 when no item has exactly this text; the empty
        // string matches the blank first item, which is how a test chooses no report. A failing
        // QVERIFY2 returns from this helper only, with the failure already recorded.
        const int i = t.cbNastavitveVrs->findText(text, Qt::MatchExactly);
        QVERIFY2(i >= 0, qPrintable(text));
        // The tab takes the new current index as a pick from the list; setting the index that is
        // already current emits no currentIndexChanged.
        t.cbNastavitveVrs->setCurrentIndex(i);
    }
    // Collects the display text of column c for each model row, top to bottom; a grid with no rows
    // gives an empty list.
    static QStringList column(DBGrid *grid, int c)
    {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, c).data().toString();
        return values;
    }
    static QStringList titles(DBGrid *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // Types `text` into cell (row, column) of a grid, as the cell editor stores it.
    static void typeInto(DBGrid *grid, int row, int c, const QString &text)
    {
        // Moving the current index first puts the grid, and the data set under it, on that row, so
        // the value goes into that record. setData with EditRole is what a cell editor commits,
        // and the tests show typed values are checked and the record is put into editing at that
        // point.
        grid->setCurrentIndex(grid->model()->index(row, c));
        grid->model()->setData(grid->model()->index(row, c), text, Qt::EditRole);
    }
    // Gives one character per navigator button from Insert to Refresh: its letter from IDEPCR when
    // enabled, a dash when not. For example IDE--R means Post and Cancel are off and the rest are
    // on, as while browsing.
    static QString enabledButtons(Nav *bar)
    {
        QString out;
        // The letter is taken at the enum value b itself, so the letters line up with the buttons
        // only while nbInsert is zero and the buttons run consecutively to nbRefresh.
        for (int b = Nav::nbInsert; b <= Nav::nbRefresh; ++b)
            out += bar->button(Nav::Button(b))->isEnabled() ? QStringLiteral("IDEPCR").at(b)
                                                            : QChar(u'-');
        return out;
    }
    QString lastMessage() const
    {
        // Text of the latest dialog the script answered, or an empty string when none appeared, so
        // a test can expect an empty message.
        return dialogs.shown().isEmpty() ? QString() : dialogs.shown().constLast().text;
    }
};

} // namespace

// Each test builds its own fixture, so no window or table state passes between tests.
class TestSettingsTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // After activation the report list is filled but nothing is chosen, so both grids stay closed
    // and each navigator button is off, while the firm's identifiers are already read.
    void activationFillsTheFilterAndShowsTheIdentifiers()
    {
        SettingsFixture f;
        QComboBox *cb = f.t.cbNastavitveVrs;
        QCOMPARE(cb->count(), 13);
        QCOMPARE(cb->itemText(0), QString());
        QCOMPARE(cb->itemText(1), QStringLiteral("Kapitalska ustreznost"));
        QCOMPARE(cb->itemText(6), QStringLiteral("CRSA"));
        // The item data carries the report's kind, 11 for the item at position 6; shownKind later
        // reports this number, not the position.
        QCOMPARE(cb->itemData(6).toLongLong(), 11);
        QCOMPARE(cb->currentText(), QString());
        QCOMPARE(f.t.dbeMTS->text(), QStringLiteral("1234567"));
        QCOMPARE(f.t.dbeSWIFT->text(), QStringLiteral("BPDXSI2XXXX"));
        QVERIFY(!f.t.odsSIFVrstice.Active() && !f.t.odsSIFStolpci.Active());
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator2), QStringLiteral("------"));
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator1), QStringLiteral("------"));
    }

    void choosingAReportShowsItsRowsAndColumns_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<qint64>("kind");
        QTest::newRow("group") << "Likvidnost" << qint64(3);
        QTest::newRow("sub-report kind") << "CRSA" << qint64(11);
    }
    void choosingAReportShowsItsRowsAndColumns()
    {
        QFETCH(QString, report);
        QFETCH(qint64, kind);
        SettingsFixture f;
        // The extra row is written before the pick, so it can show only if the grid is read when
        // the report is chosen. The expected 1, 2, 3, 4, 9 means each kind has four seeded rows,
        // followed by the new one.
        f.db.exec(QStringLiteral("INSERT INTO NRS_VRSTICE VALUES (%1, 9, 'Zadnja')").arg(kind));
        f.choose(report);
        QCOMPARE(f.t.shownKind(), kind);
        QCOMPARE(f.titles(f.t.dbgSIFVrstice), (QStringList{"Št.vrstice", "Naziv"}));
        QCOMPARE(f.titles(f.t.dbgSIFStolpci), (QStringList{"Št.stolpca", "Naziv", "Format"}));
        QCOMPARE(f.column(f.t.dbgSIFVrstice, 0), (QStringList{"1", "2", "3", "4", "9"}));
        QCOMPARE(f.column(f.t.dbgSIFStolpci, 2),
                 (QStringList{"StevilcnaVrednost", "TekstnaVrednost", "DatumVrednost",
                              "StevilcnaVrednost"}));
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator2), QStringLiteral("IDE--R"));

        // Leaving the tab and coming back keeps the report; the list is filled anew.
        f.window->PageControl1->setCurrentIndex(0);
        // Coming back activates the tab again: the list is refilled to the same thirteen items
        // rather than added to, and the chosen report and its five rows stay shown.
        f.window->PageControl1->setCurrentWidget(&f.t);
        QCOMPARE(f.t.cbNastavitveVrs->count(), 13);
        QCOMPARE(f.t.cbNastavitveVrs->currentText(), report);
        QCOMPARE(f.t.shownKind(), kind);
        QCOMPARE(f.t.dbgSIFVrstice->model()->rowCount(), 5);

        // The empty item empties both grids.
        f.choose(QString());
        // The blank item closes both data sets, which empties the grids and turns the buttons off
        // without asking anything.
        QVERIFY(!f.t.odsSIFVrstice.Active() && !f.t.odsSIFStolpci.Active());
        QCOMPARE(f.t.dbgSIFVrstice->model()->rowCount(), 0);
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator1), QStringLiteral("------"));
        QVERIFY(f.dialogs.shown().isEmpty());
    }

    // Text typed into the editable combo is checked when editing finishes. A name that is not in
    // the list is refused with a message and the previous report stays shown. A whole name is
    // chosen like a pick from the list.
    void typedTextThatNamesNoReportIsRefused()
    {
        SettingsFixture f;
        f.choose(QStringLiteral("Likvidnost"));
        // Dialogs are answered from a script, so the answer is queued before the action that shows
        // the dialog.
        f.dialogs.press(QStringLiteral("OK"));
        QLineEdit *typed = f.t.cbNastavitveVrs->lineEdit();
        typed->setText(QStringLiteral("Likvidnst"));
        // setText alone does not finish editing, so the signal is emitted by hand to make the tab
        // check the text.
        Q_EMIT typed->editingFinished();
        QCOMPARE(f.lastMessage(),
                 QStringLiteral("Poročila \"Likvidnst\" ni na seznamu; izberite ga s seznama."));
        QCOMPARE(f.t.shownKind(), 3);
        QCOMPARE(f.t.cbNastavitveVrs->currentText(), QStringLiteral("Likvidnost"));
        QCOMPARE(f.t.dbgSIFVrstice->model()->rowCount(), 4);
        // A whole name typed chooses that report.
        typed->setText(QStringLiteral("Naložbe"));
        Q_EMIT typed->editingFinished();
        QCOMPARE(f.t.shownKind(), 4);
    }

    // A row and a column inserted through the navigators get the shown report's kind without the
    // user typing it, and each post is committed at once.
    void newRowsGetTheShownKind()
    {
        SettingsFixture f;
        f.choose(QStringLiteral("CRSA"));
        f.t.OracleNavigator2->button(Nav::nbInsert)->click();
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator2), QStringLiteral("ID-PC-"));
        // RecNo counts from 1 and grid rows from 0, hence the minus one.
        const int row = f.t.odsSIFVrstice.RecNo() - 1;
        f.typeInto(f.t.dbgSIFVrstice, row, 0, QStringLiteral("5"));
        f.typeInto(f.t.dbgSIFVrstice, row, 1, QStringLiteral("Nova 'vrstica' čšž"));
        // Only the number and the name were typed; the kind 11 read back from the table below
        // comes from the tab.
        f.t.OracleNavigator2->button(Nav::nbPost)->click();

        f.t.OracleNavigator1->button(Nav::nbInsert)->click();
        const int col = f.t.odsSIFStolpci.RecNo() - 1;
        f.typeInto(f.t.dbgSIFStolpci, col, 0, QStringLiteral("7"));
        // The column's name is never typed, so the stored row shows an empty name between the
        // pipes.
        f.typeInto(f.t.dbgSIFStolpci, col, 2, QStringLiteral("DatumVrednost"));
        f.t.OracleNavigator1->button(Nav::nbPost)->click();

        QVERIFY2(f.dialogs.shown().isEmpty(), qPrintable(f.lastMessage()));
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator2), QStringLiteral("IDE--R"));
        // Committed: a second session sees both.
        QCOMPARE(f.db.rows(QStringLiteral("select ID_POROCILA, IDVRSTICE, NAZIV from NRS_VRSTICE "
                                          "where IDVRSTICE=5")),
                 QStringList{"11|5|Nova 'vrstica' čšž"});
        QCOMPARE(f.db.rows(QStringLiteral("select ID_POROCILA, IDSTOLPCA, NAZIV, FORMAT from "
                                          "NRS_STOLPCI where IDSTOLPCA=7")),
                 QStringList{"11|7||DatumVrednost"});
        QCOMPARE(f.t.dbgSIFVrstice->model()->rowCount(), 5);
    }

    void columnFormatIsPickedFromTheThree()
    {
        SettingsFixture f;
        f.choose(QStringLiteral("Naložbe"));
        const QModelIndex cell = f.t.dbgSIFStolpci->model()->index(0, 2);
        QAbstractItemDelegate *delegate = f.t.dbgSIFStolpci->itemDelegateForIndex(cell);
        // Calling the delegate directly with a default style option yields the editor the grid
        // would open for this cell, parented to the viewport.
        QWidget *editor =
            delegate->createEditor(f.t.dbgSIFStolpci->viewport(), QStyleOptionViewItem(), cell);
        auto *combo = qobject_cast<QComboBox *>(editor);
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, (QStringList{"StevilcnaVrednost", "TekstnaVrednost", "DatumVrednost"}));
        delete editor;
    }

    // A format that differs from an allowed one only in letter case is refused on post. The user
    // is told, the new column is dropped and the set returns to browsing, unlike a duplicate key,
    // which leaves the row in editing.
    void columnWithAnotherFormatIsNotStored()
    {
        SettingsFixture f;
        f.choose(QStringLiteral("Naložbe"));
        f.t.OracleNavigator1->button(Nav::nbInsert)->click();
        const int col = f.t.odsSIFStolpci.RecNo() - 1;
        f.typeInto(f.t.dbgSIFStolpci, col, 0, QStringLiteral("8"));
        f.typeInto(f.t.dbgSIFStolpci, col, 2, QStringLiteral("stevilcnavrednost"));
        f.dialogs.press(QStringLiteral("OK"));
        f.t.OracleNavigator1->button(Nav::nbPost)->click();
        QCOMPARE(f.lastMessage(),
                 QStringLiteral("Format \"stevilcnavrednost\" ni dovoljen; stolpec ni shranjen. "
                                "Izberite StevilcnaVrednost, TekstnaVrednost, DatumVrednost."));
        QCOMPARE(f.t.odsSIFStolpci.state(), db::TOracleDataSet::State::Browse);
        QCOMPARE(f.t.dbgSIFStolpci->model()->rowCount(), 4);
        QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from NRS_STOLPCI where IDSTOLPCA=8")),
                 QStringLiteral("0"));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("Cancel") << "Cancel" << 4;
        QTest::newRow("OK") << "OK" << 3;
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, rows);
        SettingsFixture f;
        f.choose(QStringLiteral("Likvidnost"));
        f.dialogs.press(answer);
        f.t.OracleNavigator2->button(Nav::nbDelete)->click();
        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(f.dialogs.shown()[0].text, QStringLiteral("Delete record?"));
        QCOMPARE(f.dialogs.shown()[0].buttons, (QStringList{"OK", "Cancel"}));
        QCOMPARE(f.t.dbgSIFVrstice->model()->rowCount(), rows);
        // The table count matches the grid, so a confirmed delete is committed at once.
        QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from NRS_VRSTICE where "
                                            "ID_POROCILA=3")),
                 QString::number(rows));
    }

    void editingARowInTheGrid()
    {
        SettingsFixture f;
        f.choose(QStringLiteral("Likvidnost"));
        DBGrid *grid = f.t.dbgSIFVrstice;
        // A change is stored when the user leaves the row.
        f.typeInto(grid, 0, 1, QStringLiteral("Kapital, skupaj"));
        QCOMPARE(f.enabledButtons(f.t.OracleNavigator2), QStringLiteral("ID-PC-"));
        // Leaving the row posts it, and the check below shows the change is committed as well.
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QCOMPARE(f.t.odsSIFVrstice.state(), db::TOracleDataSet::State::Browse);
        QCOMPARE(f.db.scalar(QStringLiteral("select NAZIV from NRS_VRSTICE where ID_POROCILA=3 "
                                            "and IDVRSTICE=1")),
                 QStringLiteral("Kapital, skupaj"));
        // "Prekliči" drops a change.
        f.typeInto(grid, 2, 1, QStringLiteral("Napaka"));
        f.t.OracleNavigator2->button(Nav::nbCancel)->click();
        QCOMPARE(f.column(grid, 1).at(2), QStringLiteral("Presežek kapitala"));
        // A row number that is not a whole number is refused where it is typed.
        f.dialogs.press(QStringLiteral("OK"));
        // 2,5 is not a whole number, so setData refuses it with the message below and the row
        // never goes into editing.
        f.typeInto(grid, 1, 0, QStringLiteral("2,5"));
        QCOMPARE(f.lastMessage(), QStringLiteral("'2,5' is not a valid integer value"));
        QCOMPARE(f.t.odsSIFVrstice.state(), db::TOracleDataSet::State::Browse);
        // A duplicate row number is refused by the database; the row stays in editing.
        f.dialogs.press(QStringLiteral("OK"));
        f.typeInto(grid, 1, 0, QStringLiteral("3"));
        f.t.OracleNavigator2->button(Nav::nbPost)->click();
        QVERIFY2(f.lastMessage().startsWith(QStringLiteral("ORA-00001")),
                 qPrintable(f.lastMessage()));
        // The post was refused, so the row stays in editing with the typed number, ready to
        // correct or drop.
        QCOMPARE(f.t.odsSIFVrstice.state(), db::TOracleDataSet::State::Edit);
        f.t.OracleNavigator2->button(Nav::nbCancel)->click();
        QCOMPARE(f.column(grid, 0), (QStringList{"1", "2", "3", "4"}));
    }

    void refreshReadsTheTableAgain()
    {
        SettingsFixture f;
        f.choose(QStringLiteral("CRSA"));
        f.db.exec(QStringLiteral("INSERT INTO NRS_VRSTICE VALUES (11, 6, 'Druga postaja')"));
        f.db.exec(QStringLiteral("INSERT INTO NRS_VRSTICE VALUES (12, 6, 'Druga vrsta')"));
        f.t.OracleNavigator2->button(Nav::nbRefresh)->click();
        QCOMPARE(f.column(f.t.dbgSIFVrstice, 1).constLast(), QStringLiteral("Druga postaja"));
        // Five, not six: the row written for kind 12 is not shown.
        QCOMPARE(f.t.dbgSIFVrstice->model()->rowCount(), 5);
    }

    void firmIdentifiersAreStoredWhenLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("digits") << "5860571"
                                << "5860571"
                                << "";
        QTest::newRow("letters") << "58605A1"
                                 << "1234567"
                                 << "Matična številka sme vsebovati le števke. Sprememba ni "
                                    "shranjena.";
    }
    void firmIdentifiersAreStoredWhenLeft()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        SettingsFixture f;
        // Only the refused case shows a dialog, so only then is an answer queued.
        if (!message.isEmpty())
            f.dialogs.press(QStringLiteral("OK"));
        // Ctrl+A selects the old number so the typed text replaces it.
        QTest::keyClick(f.t.dbeMTS, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.t.dbeMTS, typed);
        QCOMPARE(f.t.odsMts.state(), db::TOracleDataSet::State::Edit);
        // Return stores the change after checking it; a refused number never reaches the table and
        // the edit returns to the stored value.
        QTest::keyClick(f.t.dbeMTS, Qt::Key_Return);
        QCOMPARE(f.lastMessage(), message);
        QCOMPARE(f.t.odsMts.state(), db::TOracleDataSet::State::Browse);
        QCOMPARE(f.t.dbeMTS->text(), stored);
        QCOMPARE(f.db.scalar(QStringLiteral("select NZV from NRS_SIF where SSF='MatSteZav'")),
                 stored);
        QCOMPARE(f.window->values.MatSteZav, stored);

        // Escape drops a change of the SWIFT code.
        QTest::keyClicks(f.t.dbeSWIFT, QStringLiteral("X"));
        // Escape restores the stored code and leaves its data set browsing, with nothing written.
        QTest::keyClick(f.t.dbeSWIFT, Qt::Key_Escape);
        QCOMPARE(f.t.dbeSWIFT->text(), QStringLiteral("BPDXSI2XXXX"));
        QCOMPARE(f.t.odsSwift.state(), db::TOracleDataSet::State::Browse);
    }

    void everyControlHasANameAndAPlaceInTheTabOrder()
    {
        SettingsFixture f;
        QWidget *w = f.t.dbeMTS;
        QStringList names;
        // Seventeen stops: the two edits, the report box, and for each grid the grid and its six
        // navigator buttons.
        for (int i = 0; i < 17; ++i) {
            names << w->accessibleName();
            // Widgets that take no focus, and the inner children of line edits and combo boxes
            // such as a combo's own line edit, are skipped; they are not separate stops for the
            // user.
            do
                w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus ||
                   qobject_cast<QLineEdit *>(w->parentWidget()) ||
                   qobject_cast<QComboBox *>(w->parentWidget()));
        }
        QCOMPARE(names, (QStringList{"Matična številka", "SWIFT", "Poročilo", "Vrstice poročila",
                                     "Vstavi (vrstice)", "Briši (vrstice)", "Uredi (vrstice)",
                                     "Shrani (vrstice)", "Prekliči (vrstice)", "Osveži (vrstice)",
                                     "Stolpci poročila", "Vstavi (stolpci)", "Briši (stolpci)",
                                     "Uredi (stolpci)", "Shrani (stolpci)", "Prekliči (stolpci)",
                                     "Osveži (stolpci)"}));
    }
};

QTEST_MAIN(TestSettingsTab)
#include "tst_settings_tab.moc"
