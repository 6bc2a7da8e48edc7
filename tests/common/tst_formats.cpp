/*
 * Checks the workstation's text formats against fixed examples. Dates are day.month.year with an
 * optional time and two-digit years, and are refused when the day does not exist, the form differs
 * or text trails; they print with a time only when it is not midnight. Numbers use a decimal
 * comma, print with an exponent when tiny and parse back to the same value. Whole numbers and day
 * numbers either convert exactly or are refused.
 */
#include "common/formats.h"

#include <QTest>

using namespace vardel;

class TestFormats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        QTest::newRow("short form") << "12.12.2026" << QDateTime(QDate(2026, 12, 12), QTime(0, 0));
        QTest::newRow("one digit") << "1.2.2026" << QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        QTest::newRow("with time")
            << "31.12.2008 13:05:09" << QDateTime(QDate(2008, 12, 31), QTime(13, 5, 9));
        // A two-digit year 09 is read as 2009.
        QTest::newRow("two-digit year") << "01.01.09" << QDateTime(QDate(2009, 1, 1), QTime(0, 0));
        QTest::newRow("no such day") << "31.02.2026" << QDateTime();
        QTest::newRow("iso is not the short form") << "2026-12-12" << QDateTime();
        QTest::newRow("trailing text") << "12.12.2026x" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const WorkstationFormats f;
        const auto parsed = f.parseDateTime(text);
        // An invalid expected value marks a text that must be refused, so the optional must then
        // be empty.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed)
            QCOMPARE(*parsed, expected);
    }
    void formatDateTime()
    {
        const WorkstationFormats f;
        QCOMPARE(f.formatDate(QDate(2026, 1, 5)), QStringLiteral("05.01.2026"));
        // At midnight only the date is printed.
        QCOMPARE(f.formatDateTime(QDateTime(QDate(2026, 1, 5), QTime(0, 0))),
                 QStringLiteral("05.01.2026"));
        QCOMPARE(f.formatDateTime(QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9))),
                 QStringLiteral("05.01.2026 07:08:09"));
    }
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 1234.5 << "1234,5";
        QTest::newRow("whole") << 7.0 << "7";
        QTest::newRow("negative") << -2.5 << "-2,5";
        QTest::newRow("small") << 0.123456 << "0,123456";
        QTest::newRow("large") << 123456789012.25 << "123456789012,25";
        QTest::newRow("tiny uses exponent") << 1e-7 << "1E-7";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const WorkstationFormats f;
        QCOMPARE(f.formatNumber(value), text);
        // Each text must parse back to its value; -99 is none of the values, so a refusal fails
        // the comparison.
        QCOMPARE(f.parseNumber(text).value_or(-99), value);
    }
    void refusedNumbers()
    {
        const WorkstationFormats f;
        // Beyond a double's range both ways: refused, not infinity or a silent zero.
        for (const char *text : {"", "1.5", "1,2,3", "abc", "1 000", "-", "1e", "1e400", "1e-400"})
            QVERIFY2(!f.parseNumber(QString::fromLatin1(text)), text);
        // Blanks around the number and a leading plus are accepted, as is an exponent after a
        // comma fraction: -2,5E3 gives -2500.
        QCOMPARE(f.parseNumber(u" 12,5 ").value_or(0), 12.5);
        QCOMPARE(f.parseNumber(u"+1,5").value_or(0), 1.5);
        QCOMPARE(f.parseNumber(u"-2,5E3").value_or(0), -2500.0);
        QCOMPARE(f.parseNumber(u"0,000").value_or(-1), 0.0);
    }
    void integersAndDayNumbers()
    {
        QCOMPARE(parseInteger(u"00012").value_or(-1), 12);
        QCOMPARE(parseInteger(u"-7").value_or(0), -7);
        QVERIFY(!parseInteger(u"12A"));
        QVERIFY(!parseInteger(u""));
        // Twenty digits overflow and are refused.
        QVERIFY(!parseInteger(u"99999999999999999999"));
        // Day 0 is the fixed start of the count; a date turned into its number and back gives the
        // same date.
        QCOMPARE(dayNumber(QDate(1899, 12, 30)), 0);
        QCOMPARE(dateFromDayNumber(dayNumber(QDate(2026, 12, 12))), QDate(2026, 12, 12));
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
