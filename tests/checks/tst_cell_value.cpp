// The check of a value typed for a report column and the reading of typed days: which values
// pass and what is stored, which are refused and with which message.

#include "checks/cell_value.h"

#include <QTest>

using namespace vardel;

// Declaring both enums as metatypes lets the data functions put them in QTest columns and the test
// functions read them back with QFETCH.
Q_DECLARE_METATYPE(CellValueKind)
Q_DECLARE_METATYPE(TypedDay::Status)

class TstCellValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Format names other than the three listed ones are not refused: an unknown name and an empty
    // one both yield Text.
    void kindFromFormat()
    {
        QCOMPARE(cellValueKind(u"StevilcnaVrednost"), CellValueKind::Number);
        QCOMPARE(cellValueKind(u"DatumVrednost"), CellValueKind::Date);
        QCOMPARE(cellValueKind(u"TekstnaVrednost"), CellValueKind::Text);
        QCOMPARE(cellValueKind(u"XVrednost"), CellValueKind::Text);
        QCOMPARE(cellValueKind(u""), CellValueKind::Text);
    }

    // Each row gives the kind, the typed value and what checkCellValue returns; numbers and texts
    // come back exactly as typed, surrounding blanks included, and only a day in short form is
    // rewritten.
    void accepted_data()
    {
        QTest::addColumn<CellValueKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        const auto number = CellValueKind::Number;
        const auto date = CellValueKind::Date;
        const auto text = CellValueKind::Text;
        QTest::newRow("integer") << number << "1500"
                                 << "1500";
        QTest::newRow("decimal comma") << number << "1234,5"
                                       << "1234,5";
        // The blanks and the minus sign pass the number check but stay in the stored text, which
        // is not normalised.
        QTest::newRow("sign and blanks") << number << " -0,25 "
                                         << " -0,25 ";
        QTest::newRow("comma first") << number << ",5"
                                     << ",5";
        QTest::newRow("exponent") << number << "1,5E3"
                                  << "1,5E3";
        QTest::newRow("day") << date << "25.03.2025"
                             << "25.03.2025";
        // "5.3.25" becomes "05.03.2025": day and month are padded to two digits, and year 25 lies
        // below 50, so it widens to 2025 by the rule the typedDays rows show for 49 and 50.
        QTest::newRow("short day") << date << "5.3.25"
                                   << "05.03.2025";
        QTest::newRow("leap day") << date << "29.02.2024"
                                  << "29.02.2024";
        QTest::newRow("text with tab and line breaks") << text << "a\tb\r\nc"
                                                       << "a\tb\r\nc";
        // The emoji is one character but two UTF-16 units in a QString; a complete pair passes the
        // text check, unlike the lone surrogate in the refused rows.
        QTest::newRow("letters beyond the basic plane")
            << text << QString::fromUtf8("Žito \xF0\x9F\x98\x80")
            << QString::fromUtf8("Žito \xF0\x9F\x98\x80");
    }
    void accepted()
    {
        QFETCH(CellValueKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QCOMPARE(checkCellValue(QStringLiteral("1-Znesek"), kind, value, WorkstationFormats{}),
                 stored);
    }

    // Messages begin with the column name that refused passes to checkCellValue, "K", so each
    // expected text quotes it.
    void refused_data()
    {
        QTest::addColumn<CellValueKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const auto number = CellValueKind::Number;
        const auto date = CellValueKind::Date;
        const auto text = CellValueKind::Text;
        const QString notANumber = QStringLiteral(
            "Stolpec 'K': vrednost '%1' ni število (decimalni znak je vejica, na primer 1234,5).");
        // A missing value gets one message for a number and for text alike, and blanks alone count
        // as missing.
        QTest::newRow("empty number") << number << ""
                                      << "Stolpec 'K': manjka vrednost.";
        QTest::newRow("blank text") << text << "  "
                                    << "Stolpec 'K': manjka vrednost.";
        QTest::newRow("letters") << number << "12a" << notANumber.arg("12a");
        // With a decimal comma, a full stop is no separator (the database would store 1.5).
        QTest::newRow("full stop") << number << "1.500" << notANumber.arg("1.500");
        QTest::newRow("two commas") << number << "1,2,3" << notANumber.arg("1,2,3");
        QTest::newRow("sign only") << number << "-" << notANumber.arg("-");
        // 1e309 overflows a double while 1e126 fits one; both get the same out-of-range message,
        // so the accepted range is narrower than a double's.
        QTest::newRow("beyond double") << number << "1e309"
                                       << "Stolpec 'K': vrednost '1e309' je zunaj obsega števil.";
        QTest::newRow("beyond NUMBER") << number << "1e126"
                                       << "Stolpec 'K': vrednost '1e126' je zunaj obsega števil.";
        // A day that reads but does not exist gets its own message, unlike a text that is not a
        // day at all.
        QTest::newRow("31 February") << date << "31.02.2026"
                                     << "Stolpec 'K': datum 31.02.2026 ne obstaja.";
        QTest::newRow("day without year") << date << "25.03"
                                          << "Stolpec 'K': '25.03' ni datum; vpišite ga v "
                                             "obliki dd.mm.llll (na primer 25.03.2025).";
        QTest::newRow("ISO day") << date << "2025-03-25"
                                 << "Stolpec 'K': '2025-03-25' ni datum; vpišite ga v obliki "
                                    "dd.mm.llll (na primer 25.03.2025).";
        // Places count from 1: the bell after "ab" is reported at the 3rd place, with its code
        // point in U+ form.
        QTest::newRow("bell") << text << QString("ab" + QString(QChar(7)))
                              << "Stolpec 'K': besedilo vsebuje nedovoljen znak U+0007 na 3. "
                                 "mestu.";
        QTest::newRow("NUL") << text << QString(QChar(0))
                             << "Stolpec 'K': besedilo vsebuje nedovoljen znak U+0000 na 1. "
                                "mestu.";
        // The emoji takes two UTF-16 units yet one place, so U+FFFE is reported at the 2nd place,
        // not the 3rd.
        QTest::newRow("U+FFFE after a character beyond the basic plane")
            << text << QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xFFFE)
            << "Stolpec 'K': besedilo vsebuje nedovoljen znak U+FFFE na 2. mestu.";
        // A high surrogate with no low half after it is refused as a character of its own, at its
        // place.
        QTest::newRow("surrogate half") << text << QString(QChar(0xD800)) + u'a'
                                        << "Stolpec 'K': besedilo vsebuje nedovoljen znak "
                                           "U+D800 na 1. mestu.";
    }
    // An accepted value makes the row fail through QFAIL; only ECellValueError is caught, and its
    // message must match exactly.
    void refused()
    {
        QFETCH(CellValueKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, message);
        try {
            checkCellValue(QStringLiteral("K"), kind, value, WorkstationFormats{});
            QFAIL("accepted");
        } catch (const ECellValueError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // currentYear completes a day typed without a year; 0 turns completion off, as the "no year,
    // not completed" row shows.
    void typedDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<TypedDay::Status>("status");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("problem");
        const QDate none;
        QTest::newRow("whole") << "25.03.2025" << 0 << TypedDay::Ok << QDate(2025, 3, 25) << "";
        QTest::newRow("single digits")
            << " 5.3.2025 " << 0 << TypedDay::Ok << QDate(2025, 3, 5) << "";
        // Two-digit years split at 50: 49 reads as 2049 and 50 as 1950.
        QTest::newRow("two-digit year 49")
            << "1.1.49" << 0 << TypedDay::Ok << QDate(2049, 1, 1) << "";
        QTest::newRow("two-digit year 50")
            << "1.1.50" << 0 << TypedDay::Ok << QDate(1950, 1, 1) << "";
        QTest::newRow("no year, completed")
            << "25.03" << 2026 << TypedDay::Ok << QDate(2026, 3, 25) << "";
        // A full stop after the month with nothing behind it counts as no year, so the current
        // year still fills in.
        QTest::newRow("no year after the separator")
            << "25.03." << 2026 << TypedDay::Ok << QDate(2026, 3, 25) << "";
        QTest::newRow("no year, not completed") << "25.03" << 0 << TypedDay::Unreadable << none
                                                << "'25.03' ni datum; vpišite ga v obliki "
                                                   "dd.mm.llll (na primer 25.03.2025).";
        // Blank text is Empty, not Unreadable, and has its own shorter message.
        QTest::newRow("blank") << "   " << 0 << TypedDay::Empty << none << "manjka datum.";
        // A three-digit year is neither widened nor completed; it makes the day unreadable.
        QTest::newRow("three-digit year") << "1.1.202" << 0 << TypedDay::Unreadable << none
                                          << "'1.1.202' ni datum; vpišite ga v obliki "
                                             "dd.mm.llll (na primer 25.03.2025).";
        QTest::newRow("day of three digits") << "123.1.2025" << 0 << TypedDay::Unreadable << none
                                             << "'123.1.2025' ni datum; vpišite ga v obliki "
                                                "dd.mm.llll (na primer 25.03.2025).";
        QTest::newRow("trailing text") << "1.1.2025x" << 0 << TypedDay::Unreadable << none
                                       << "'1.1.2025x' ni datum; vpišite ga v obliki "
                                          "dd.mm.llll (na primer 25.03.2025).";
        // 2025 is no leap year, so 29 February is Impossible, while 29.02.2024 passes in
        // accepted_data.
        QTest::newRow("29 February 2025")
            << "29.02.2025" << 0 << TypedDay::Impossible << none << "datum 29.02.2025 ne obstaja.";
        QTest::newRow("day 0") << "00.01.2025" << 0 << TypedDay::Impossible << none
                               << "datum 00.01.2025 ne obstaja.";
        QTest::newRow("month 13") << "01.13.2025" << 2026 << TypedDay::Impossible << none
                                  << "datum 01.13.2025 ne obstaja.";
        // Years before 1900 have a status of their own; unlike checkCellValue's messages,
        // typedDayProblem's text carries no column prefix.
        QTest::newRow("before 1900") << "31.12.1899" << 0 << TypedDay::OutOfRange << none
                                     << "datum 31.12.1899 je pred letom 1900.";
    }
    // The date stays an invalid QDate for every status but Ok, and the problem text is empty only
    // for Ok days.
    void typedDays()
    {
        QFETCH(QString, text);
        QFETCH(int, currentYear);
        QFETCH(TypedDay::Status, status);
        QFETCH(QDate, date);
        QFETCH(QString, problem);
        // typedDayProblem is given the text as typed, so its message quotes the input unchanged,
        // as in "'25.03' ni datum".
        const TypedDay day = readTypedDay(text, WorkstationFormats{}, currentYear);
        QCOMPARE(day.status, status);
        QCOMPARE(day.date, date);
        QCOMPARE(typedDayProblem(day, text), problem);
    }
};

QTEST_MAIN(TstCellValue)
#include "tst_cell_value.moc"
