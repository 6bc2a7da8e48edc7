// The "XML" button: the notices, the file in the program's folder, the counter, and errors in
// the standard error box.

#include "reports_fixture.h"

#include <QDir>
#include <QTest>

using namespace vardel;
using namespace vardel::test;

namespace {

QStringList exportedFiles(const ReportsFixture &f)
{
    return QDir(f.folder.path()).entryList({QStringLiteral("KALIN01_*")}, QDir::Files, QDir::Name);
}

} // namespace

class TestXmlButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validDocumentAdvancesTheCounter()
    {
        ReportsFixture f;
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        f.answerCell({1, 1, QStringLiteral("1234,5")});
        f.t.mPorAdd->trigger();
        f.dialogs.press(QStringLiteral("Ok"));
        f.t.Button1->click();
        QCOMPARE(f.dialogs.shown().last().text, QStringLiteral("XML generiran!"));
        const QString name = QStringLiteral("KALIN01_1234567_0001_%1.xml").arg(thisYear2());
        QCOMPARE(exportedFiles(f), QStringList{name});
        QCOMPARE(fileCounter(f.db), QStringLiteral("2"));
        QFile file(QDir(f.folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(
            xml.contains("<CAReferencnaStevilkaPorocila>CAP00001</CAReferencnaStevilkaPorocila>"));
        QVERIFY(xml.contains("<StevilcnaVrednost>1234.5</StevilcnaVrednost>"));
        // The next export takes the next number; a later write block still works.
        f.dialogs.press(QStringLiteral("Ok"));
        f.t.Button1->click();
        QCOMPARE(exportedFiles(f).size(), 2);
        QCOMPARE(fileCounter(f.db), QStringLiteral("3"));
    }

    void invalidDocumentIsKeptAsBadWithItsReason()
    {
        ReportsFixture f;
        // A column whose value kind the document cannot carry: its cell has no value element.
        f.db.exec(QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (1, 9, 'Neznano', 'XVrednost')"));
        // Cells stored beforehand for the number the group will propose; the tab lists them.
        f.db.exec(
            QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('%1', 1, 1, 1, 9, null, null, "
                           "'x', 0)")
                .arg(dayText(0)));
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        f.dialogs.press(QStringLiteral("Ok"));
        f.t.Button1->click();
        const QString notice = f.dialogs.shown().last().text;
        QVERIFY2(notice.startsWith(QStringLiteral("XML ni v redu!\nvrstica ")), qPrintable(notice));
        QCOMPARE(exportedFiles(f),
                 QStringList{QStringLiteral("KALIN01_1234567_0001_%1.bad").arg(thisYear2())});
        QCOMPARE(fileCounter(f.db), QStringLiteral("1"));
        // The session is free for the next write: saving a cell works.
        f.answerCell({2, 2, QStringLiteral("naprej")});
        f.t.mPorAdd->trigger();
        QCOMPARE(
            f.db.scalar(QStringLiteral("select VREDNOST_T from NRS_DOG_DETAILS where IDVRSTICE=2")),
            QStringLiteral("naprej"));
    }

    // When the export stops at a cell, the grid that holds the cell shows it selected: the
    // header's grid, or the sub-report's grid with that sub-report chosen. The same for the
    // validator's reason when its line lies inside a cell.
    void failingCellIsSelected_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("subReport");
        QTest::addColumn<int>("gridRow");
        QTest::addColumn<QString>("message");
        const QString day = dayText(0);
        const QString cell = QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('") + day +
                             QStringLiteral("', %1, %2, %3, %4, %5, null, %6, %7)");
        const QString sub = QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, "
                                           "REFSTPOROCILA, ID_POROCILA_PARENT, TIPPOROCILA) "
                                           "VALUES ('") +
                            day + QStringLiteral("', %1, %2, '%3', 1, '%4')");
        // Header cells (1,1) number without a value, (2,1) a good number: the export leaves the
        // grid on its last row, so the first one must be selected again.
        QTest::newRow("header cell, failed check")
            << QStringList{cell.arg(1).arg(1).arg(1).arg(1).arg("null", "null").arg(0),
                           cell.arg(1).arg(1).arg(2).arg(1).arg("5", "null").arg(0)}
            << false << 0 << "Napaka! Celica poročila CAP00001 (vrstica 1 'Kapital', stolpec 1 'Znesek'): ";
        QTest::newRow("sub-report cell, failed check")
            << QStringList{sub.arg(11).arg(4).arg("00004", "CRSA"),
                           cell.arg(11).arg(4).arg(1).arg(1).arg("3", "null").arg(1),
                           sub.arg(12).arg(5).arg("00005", "CRSECSA"),
                           cell.arg(12).arg(5).arg(2).arg(1).arg("7", "null").arg(1),
                           cell.arg(12).arg(5).arg(3).arg(1).arg("null", "null").arg(1),
                           cell.arg(12).arg(5).arg(4).arg(1).arg("8", "null").arg(1)}
            << true << 1 << "Napaka! Celica podporočila 00005 (vrstica 3 'Presežek kapitala', stolpec 1 'Znesek'): ";
        // A column whose value kind the document cannot carry: the schema misses its value.
        QTest::newRow("header cell, refused by the schema")
            << QStringList{"INSERT INTO NRS_STOLPCI VALUES (1, 9, 'Neznano', 'XVrednost')",
                           cell.arg(1).arg(1).arg(1).arg(9).arg("null", "'x'").arg(0),
                           cell.arg(1).arg(1).arg(2).arg(1).arg("5", "null").arg(0)}
            << false << 0 << "XML ni v redu!\nvrstica ";
        QTest::newRow("sub-report cell, refused by the schema")
            << QStringList{"INSERT INTO NRS_STOLPCI VALUES (12, 9, 'Neznano', 'XVrednost')",
                           sub.arg(11).arg(4).arg("00004", "CRSA"),
                           sub.arg(12).arg(5).arg("00005", "CRSECSA"),
                           cell.arg(12).arg(5).arg(1).arg(1).arg("7", "null").arg(1),
                           cell.arg(12).arg(5).arg(2).arg(9).arg("null", "'x'").arg(1),
                           cell.arg(12).arg(5).arg(3).arg(1).arg("8", "null").arg(1)}
            << true << 1 << "XML ni v redu!\nvrstica ";
    }
    void failingCellIsSelected()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, subReport);
        QFETCH(int, gridRow);
        QFETCH(QString, message);
        ReportsFixture f;
        for (const QString &row : rows)
            f.db.exec(row);
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        // The error box has "OK", the notice "XML ni v redu!" has "Ok".
        f.dialogs.press(message.startsWith(QStringLiteral("XML")) ? QStringLiteral("Ok")
                                                                  : QStringLiteral("OK"));
        f.t.Button1->click();
        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY2(f.dialogs.shown()[0].text.startsWith(message),
                 qPrintable(f.dialogs.shown()[0].text));
        DBGrid *grid = subReport ? f.t.dbgSubPorocilo_Details : f.t.dbgPorocilo_Details;
        QCOMPARE(grid->currentIndex().row(), gridRow);
        QVERIFY(grid->selectionModel()->isRowSelected(gridRow, QModelIndex()));
        if (subReport) {
            QCOMPARE(f.t.cbSubPorRefSt->currentText(), QStringLiteral("00005"));
            QCOMPARE(f.t.cbSkpSubPorocila->currentText(), QStringLiteral("CRSECSA"));
        }
    }

    // A report date typed as a day that cannot exist is refused before anything is written:
    // the document never carries another day than the one shown.
    void refusedReportDateWritesNothing()
    {
        ReportsFixture f;
        QVERIFY(f.chooseGroup(QStringLiteral("Likvidnost")));
        QVERIFY(choose(f.t.cbPorObdobje, QStringLiteral("M-Mesečno")));
        typeKeys(f.t.dtpPorDatum, QStringLiteral("{ctrl+a}30.02.2026"));
        f.dialogs.press(QStringLiteral("V redu"));
        f.t.Button1->click();
        QCOMPARE(f.shownTexts(),
                 QStringList{QStringLiteral("Datum poročila: datum 30.02.2026 ne obstaja.")});
        QVERIFY(exportedFiles(f).isEmpty());
        QCOMPARE(fileCounter(f.db), QString()); // the export did not start
    }

    void failedCheckWritesNothing()
    {
        ReportsFixture f;
        // A number cell without a number cannot be written as a decimal.
        f.db.exec(
            QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('%1', 1, 1, 1, 1, null, null, "
                           "null, 0)")
                .arg(dayText(0)));
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        f.dialogs.press(QStringLiteral("OK"));
        f.t.Button1->click();
        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY(!f.dialogs.shown().last().text.isEmpty());
        QVERIFY(exportedFiles(f).isEmpty());
        QCOMPARE(fileCounter(f.db), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestXmlButton)
#include "tst_xml_button.moc"
