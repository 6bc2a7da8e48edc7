// Finding the cell of a numeric document that a validator's line points at.

#include "nrs_xml/export_cell.h"

#include <QFile>
#include <QTest>

using namespace vardel::nrs;

// Tests firstReasonLine and cellAtLine. The cell cases run against the golden capital adequacy
// document izvoz_ca.xml, so the line numbers in the data rows only hold while that file keeps its
// layout.
class TstExportCell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstReasonWithALine()
    {
        // The first reason has no "vrstica" prefix and is passed over. The number comes from the
        // first reason that carries one, so 14 wins over the later 20.
        QCOMPARE(firstReasonLine({QStringLiteral("XML ni veljaven."),
                                  QStringLiteral("vrstica 14: Element 'StevilcnaVrednost': ..."),
                                  QStringLiteral("vrstica 20: ...")}),
                 std::optional<int>(14));
        // With no reason naming a line, or with no reasons at all, the result is empty rather than
        // a default line.
        QCOMPARE(firstReasonLine({QStringLiteral("Shema manjka.")}), std::nullopt);
        QCOMPARE(firstReasonLine({}), std::nullopt);
    }

    // Lines of the golden document of a capital adequacy report with two sub-reports.
    void cellOfALine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("subReport");
        QTest::addColumn<qint64>("reference"); // the sub-report's
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("column");
        // A line outside every cell element, such as a header field or a sub-report parameter,
        // gives no cell. The zero columns are then never compared.
        QTest::newRow("header field") << 5 << false << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("opening a header cell")
            << 10 << true << false << qint64(0) << qint64(1) << qint64(1);
        QTest::newRow("a header cell's value")
            << 21 << true << false << qint64(0) << qint64(1) << qint64(2);
        QTest::newRow("closing a header cell")
            << 37 << true << false << qint64(0) << qint64(2) << qint64(4);
        QTest::newRow("sub-report parameter")
            << 47 << false << false << qint64(0) << qint64(0) << qint64(0);
        // Cells inside a sub-report report the sub-report's number (17 or 18) as the reference and
        // are flagged as sub-report cells. Header cells leave the reference at 0.
        QTest::newRow("a sub-report cell's value")
            << 58 << true << true << qint64(17) << qint64(1) << qint64(1);
        QTest::newRow("second sub-report's cell")
            << 80 << true << true << qint64(18) << qint64(4) << qint64(2);
        // Line numbers outside the document, before its first line or far past its last, give no
        // cell instead of failing.
        QTest::newRow("before the document")
            << 0 << false << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("after the document")
            << 500 << false << false << qint64(0) << qint64(0) << qint64(0);
    }
    void cellOfALine()
    {
        QFETCH(int, line);
        QFETCH(bool, found);
        QFETCH(bool, subReport);
        QFETCH(qint64, reference);
        QFETCH(qint64, row);
        QFETCH(qint64, column);
        QFile file(QStringLiteral(VARDEL_TEST_DATA "/izvoz_ca.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is read fresh for each row and passed whole as bytes, so each row looks its
        // line up in the full document.
        const std::optional<ExportCell> cell = cellAtLine(file.readAll(), line);
        QCOMPARE(cell.has_value(), found);
        // Only a found cell is checked further; for the other rows the remaining columns are
        // placeholders.
        if (!found)
            return;
        QCOMPARE(cell->subReport, subReport);
        QCOMPARE(cell->idPorocila, reference);
        QCOMPARE(cell->row, row);
        QCOMPARE(cell->column, column);
    }

    void unreadableText()
    {
        // Unclosed elements and an empty array both give no cell instead of throwing, so text that
        // is not complete XML still yields an answer.
        QCOMPARE(cellAtLine(QByteArrayLiteral("<NRSRoot><CA>"), 1).has_value(), false);
        QCOMPARE(cellAtLine(QByteArray(), 1).has_value(), false);
    }
};

QTEST_MAIN(TstExportCell)
#include "tst_export_cell.moc"
