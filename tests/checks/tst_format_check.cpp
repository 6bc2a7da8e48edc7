// The value check of the supervisor's documents: which values pass a format code and what
// they become, and which fail with which error.

#include "checks/format_check.h"

#include <QTest>

using namespace vardel;

namespace {

// Tells fails which exception a row expects: Format for EFormatError, Convert for EConvertError.
enum class Kind
{
    Format,
    Convert
};

// Builds the EFormatError text for a value that breaks its code; the CR LF stands inside the
// quotes right after the field name, as failureMessageBreaksAfterFieldName checks line by line.
QString wrongValue(const QString &field, const QString &value, const QString &code)
{
    return QStringLiteral("Napaka: Za polje '%1\r\n' podatek '%2' ni formata %3!")
        .arg(field, value, code);
}

} // namespace

// Declared as a metatype so fails_data can hold Kind in a column and fails can fetch it.
Q_DECLARE_METATYPE(Kind)

class TstFormatCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passes_data();
    void passes();
    void fails_data();
    void fails();
    void failureMessageBreaksAfterFieldName();
};

void TstFormatCheck::passes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Every row but the last uses a comma; the last shows that this separator decides which
    // character is read as the decimal one.
    QTest::addColumn<QChar>("separator"); // the workstation's decimal separator
    const QChar comma = u',';

    // n: digits, cut to the count when it is the only segment.
    QTest::newRow("7(n) exact") << "7(n)"
                                << "1234567"
                                << "1234567" << comma;
    // A value shorter than the count passes unchanged; nothing is padded, and an empty value
    // passes too.
    QTest::newRow("7(n) shorter") << "7(n)"
                                  << "123"
                                  << "123" << comma;
    QTest::newRow("7(n) empty") << "7(n)"
                                << ""
                                << "" << comma;
    // With a single segment the result is cut to the count, 9 digits to 7, and what is cut off is
    // never checked, so "X!" after seven digits passes.
    QTest::newRow("7(n) cut") << "7(n)"
                              << "123456789"
                              << "1234567" << comma;
    QTest::newRow("7(n) cut, rest unchecked") << "7(n)"
                                              << "1234567X!"
                                              << "1234567" << comma;

    // a: letters including the Slovenian and Croatian ones.
    QTest::newRow("1(a) C caron") << "1(a)"
                                  << "Č"
                                  << "Č" << comma;
    QTest::newRow("1(a) d stroke") << "1(a)"
                                   << "đ"
                                   << "đ" << comma;
    QTest::newRow("1(a) cut, rest unchecked") << "1(a)"
                                              << "A1"
                                              << "A" << comma;
    // All ten Slovenian and Croatian extra letters pass a, but the cut keeps only the first three.
    QTest::newRow("3(a) all extra letters") << "3(a)"
                                            << "ŠŽšžĆČĐćčđ"
                                            << "ŠŽš" << comma;
    // "KapitalskaZahteva" has 17 letters and is cut to its first 14.
    QTest::newRow("14(a) sub-report kind") << "14(a)"
                                           << "KapitalskaZahteva"
                                           << "KapitalskaZaht" << comma;

    // S: signs only. x: anything.
    QTest::newRow("2(S)") << "2(S)"
                          << "+-"
                          << "+-" << comma;
    // The digit beyond the two sign places is cut off unchecked.
    QTest::newRow("2(S) cut") << "2(S)"
                              << "-+5"
                              << "-+" << comma;
    QTest::newRow("11(x) cut") << "11(x)"
                               << "AB 12!?#ČxyzQ"
                               << "AB 12!?#Čxy" << comma;
    QTest::newRow("4(x) blanks") << "4(x)"
                                 << "  "
                                 << "  " << comma;

    // Several segments: each checks its own positions, nothing is cut.
    QTest::newRow("3(a)5(n) reference") << "3(a)5(n)"
                                        << "KAP00012"
                                        << "KAP00012" << comma;
    QTest::newRow("3(a)5(n) shorter") << "3(a)5(n)"
                                      << "KA"
                                      << "KA" << comma;
    // A value that ends inside a segment passes; the places it does not reach are simply absent.
    QTest::newRow("3(a)5(n) partly into digits") << "3(a)5(n)"
                                                 << "IZP12"
                                                 << "IZP12" << comma;
    // Characters past the last segment pass unchecked and stay in the result.
    QTest::newRow("3(a)5(n) tail unchecked") << "3(a)5(n)"
                                             << "NAL00001-x!"
                                             << "NAL00001-x!" << comma;
    QTest::newRow("3(x)5(n) annex reference") << "3(x)5(n)"
                                              << "P-100042"
                                              << "P-100042" << comma;
    // An unknown class letter only advances over its places, so "#!" goes unchecked, and as the
    // next row shows, a lone such segment does not cut either.
    QTest::newRow("other letter skips") << "2(z)2(n)"
                                        << "#!12"
                                        << "#!12" << comma;
    QTest::newRow("other letter never cuts") << "3(z)"
                                             << "!!!!!"
                                             << "!!!!!" << comma;
    // A zero count takes no places: 1(a) checks "A" at place 1, and "1" is an unchecked tail.
    QTest::newRow("zero count") << "0(n)1(a)"
                                << "A1"
                                << "A1" << comma;
    // Ten segments pass; eleven are refused in fails_data.
    QTest::newRow("ten segments") << "1(n)1(n)1(n)1(n)1(n)1(n)1(n)1(n)1(n)1(n)"
                                  << "0123456789X"
                                  << "0123456789X" << comma;
    // A leading plus in a count is read: "+2" is 2 and cuts "123" to "12".
    QTest::newRow("count with plus sign") << "+2(n)"
                                          << "123"
                                          << "12" << comma;
    // Counts up to the largest int are read and a short value still passes; one more, 2147483648,
    // fails in fails_data.
    QTest::newRow("huge count") << "2147483647(n)2147483647(a)"
                                << "12"
                                << "12" << comma;

    // Codes without a closing bracket have no segments.
    QTest::newRow("14a") << "14a"
                         << "Izpostavljenost 1"
                         << "Izpostavljenost 1" << comma;
    // An empty code has no segments either, so any value comes back whole.
    QTest::newRow("empty code") << ""
                                << "anything"
                                << "anything" << comma;
    QTest::newRow("unclosed bracket") << "7(n"
                                      << "abc"
                                      << "abc" << comma;

    // Characters outside the basic plane count as one character each and are never split.
    QTest::newRow("x counts characters") << "2(x)"
                                         << "😀😀😀"
                                         << "😀😀" << comma;
    // The pair fills the one x place, so "5" falls on the n place and passes.
    QTest::newRow("pair then digit") << "1(x)1(n)"
                                     << "😀5"
                                     << "😀5" << comma;

    // d: a plain decimal with '.' and at most five decimals, rounded half away from zero on the
    // typed digits.
    QTest::newRow("d 1234,5") << "1(d)"
                              << "1234,5"
                              << "1234.5" << comma;
    // 2,1234567 keeps the five decimals 12345; the next typed digit is 6, so the last one rises,
    // giving 2.12346.
    QTest::newRow("d 2,1234567") << "1(d)"
                                 << "2,1234567"
                                 << "2.12346" << comma;
    // Trailing zeros go, and with them the decimal point: 7,000 is "7".
    QTest::newRow("d 7,000") << "1(d)"
                             << "7,000"
                             << "7" << comma;
    QTest::newRow("d -2,5") << "1(d)"
                            << "-2,5"
                            << "-2.5" << comma;
    QTest::newRow("d 0,123456") << "1(d)"
                                << "0,123456"
                                << "0.12346" << comma;
    // The sixth decimal is exactly 5 here, so the half rounds up to 0.12346; in 0,123454 below it
    // is 4 and is dropped.
    QTest::newRow("d 0,123455 half up") << "1(d)"
                                        << "0,123455"
                                        << "0.12346" << comma;
    QTest::newRow("d 0,123454") << "1(d)"
                                << "0,123454"
                                << "0.12345" << comma;
    // A negative half rounds away from zero, to -0.00001.
    QTest::newRow("d -0,000005 half away") << "1(d)"
                                           << "-0,000005"
                                           << "-0.00001" << comma;
    // A value that rounds to zero is written as "0" with no minus sign, for tiny negatives and for
    // "-0" alike.
    QTest::newRow("d tiny is zero") << "1(d)"
                                    << "0,000004"
                                    << "0" << comma;
    QTest::newRow("d negative tiny is zero") << "1(d)"
                                             << "-0,0000049"
                                             << "0" << comma;
    QTest::newRow("d negative zero") << "1(d)"
                                     << "-0"
                                     << "0" << comma;
    // The carry runs through every nine: 999999.99999 plus one in the last place gives 1000000,
    // with no decimals left.
    QTest::newRow("d carry") << "1(d)"
                             << "999999,999995"
                             << "1000000" << comma;
    // The plus sign and the blanks around the number are dropped; leading zeros go too, in the
    // next row.
    QTest::newRow("d plus sign, blanks") << "1(d)"
                                         << " +42 "
                                         << "42" << comma;
    QTest::newRow("d leading zeros") << "1(d)"
                                     << "007,50"
                                     << "7.5" << comma;
    // A separator with no digits before it gets a leading zero, and one with no digits after it
    // vanishes.
    QTest::newRow("d separator first") << "1(d)"
                                       << ",5"
                                       << "0.5" << comma;
    QTest::newRow("d separator last") << "1(d)"
                                      << "5,"
                                      << "5" << comma;
    // The exponent is applied before rounding: 1,5e3 is 1500, and 125E-7 is 0.0000125, whose sixth
    // decimal 2 is dropped, leaving 0.00001.
    QTest::newRow("d exponent") << "1(d)"
                                << "1,5e3"
                                << "1500" << comma;
    QTest::newRow("d negative exponent") << "1(d)"
                                         << "125E-7"
                                         << "0.00001" << comma;
    // The result keeps all twenty integer digits, more than a double holds exactly, so it is
    // formed from the typed digits.
    QTest::newRow("d more digits than a double") << "1(d)"
                                                 << "12345678901234567890,123456789"
                                                 << "12345678901234567890.12346" << comma;
    // On a workstation whose separator is '.', the point is read as the decimal separator.
    QTest::newRow("d decimal point workstation") << "1(d)"
                                                 << "2.1234567"
                                                 << "2.12346" << QChar(u'.');
}

void TstFormatCheck::passes()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(QChar, separator);
    // Only the decimal separator differs from the default formats; the field name "Polje" shows up
    // only in failure messages, never in a result.
    WorkstationFormats formats;
    formats.decimalSeparator = separator;
    QCOMPARE(ProveraFormata(QStringLiteral("Polje"), value, code, formats), expected);
}

// Each row names the exception kind and its exact message; the Convert messages here are in
// English, the Format ones in Slovenian.
void TstFormatCheck::fails_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    // Builds the expected wrong-value message for the field name "Polje" that fails passes in.
    auto wrong = [](const char *code, const QString &value) {
        return wrongValue(QStringLiteral("Polje"), value, QString::fromUtf8(code));
    };

    // Characters outside their class.
    QTest::newRow("7(n) letter") << "7(n)"
                                 << "12a4567" << Kind::Format << wrong("7(n)", "12a4567");
    // The X is the 7th character, inside the count, so the value fails rather than being cut.
    QTest::newRow("7(n) letter before the cut")
        << "7(n)"
        << "123456X89" << Kind::Format << wrong("7(n)", "123456X89");
    QTest::newRow("1(a) digit") << "1(a)"
                                << "1" << Kind::Format << wrong("1(a)", "1");
    // Ä is not among the extra letters that a accepts.
    QTest::newRow("1(a) other accented letter") << "1(a)"
                                                << "Ä" << Kind::Format << wrong("1(a)", "Ä");
    // A blank is no letter.
    QTest::newRow("1(a) blank") << "1(a)"
                                << " " << Kind::Format << wrong("1(a)", " ");
    QTest::newRow("3(a)5(n) digit in letters")
        << "3(a)5(n)"
        << "KA100012" << Kind::Format << wrong("3(a)5(n)", "KA100012");
    QTest::newRow("3(a)5(n) letter in digits")
        << "3(a)5(n)"
        << "KAP0001X" << Kind::Format << wrong("3(a)5(n)", "KAP0001X");
    QTest::newRow("1(S) digit") << "1(S)"
                                << "5" << Kind::Format << wrong("1(S)", "5");
    // A full-width digit is refused by n, though Unicode counts it as a decimal digit.
    QTest::newRow("n full-width digit") << "1(n)"
                                        << "５" << Kind::Format << wrong("1(n)", "５");
    // The emoji stands in a letter place and fails; the message quotes the whole value.
    QTest::newRow("a character outside the plane") << "2(a)"
                                                   << "A😀" << Kind::Format << wrong("2(a)", "A😀");
    QTest::newRow("a lone surrogate") << "1(a)" << QString(QChar(0xD800)) << Kind::Format
                                      << wrong("1(a)", QString(QChar(0xD800)));

    // Numbers the workstation cannot read.
    QTest::newRow("d point on a comma workstation")
        << "1(d)"
        << "1.5" << Kind::Convert << "'1.5' is not a valid floating point value";
    QTest::newRow("d empty") << "1(d)"
                             << "" << Kind::Convert << "'' is not a valid floating point value";
    // A thousands separator is not read either.
    QTest::newRow("d thousands separator")
        << "1(d)"
        << "1.234,5" << Kind::Convert << "'1.234,5' is not a valid floating point value";
    // 1e400 lies beyond a double's range and fails conversion.
    QTest::newRow("d too big") << "1(d)"
                               << "1e400" << Kind::Convert
                               << "'1e400' is not a valid floating point value";
    // The walk goes on after a wrong character, so a later "d" still reads the value.
    QTest::newRow("wrong then d") << "1(n)1(d)"
                                  << "x" << Kind::Convert
                                  << "'x' is not a valid floating point value";

    // Codes that cannot be read.
    QTest::newRow("count missing") << "(n)"
                                   << "1" << Kind::Convert << "'' is not a valid integer value";
    // A count that is not a number fails as a conversion, quoting the count text, even after a
    // valid first segment.
    QTest::newRow("count not decimal")
        << "3(a)x(n)"
        << "ABC" << Kind::Convert << "'x' is not a valid integer value";
    // Counts are read in decimal only; "$A" is refused.
    QTest::newRow("count hexadecimal")
        << "$A(n)"
        << "1" << Kind::Convert << "'$A' is not a valid integer value";
    // One past the largest int fails as a conversion.
    QTest::newRow("count beyond integers")
        << "2147483648(x)"
        << "1" << Kind::Convert << "'2147483648' is not a valid integer value";
    // A negative count reads as a number but is refused as a format error; segments are numbered
    // from 1.
    QTest::newRow("count negative")
        << "-3(n)"
        << "123" << Kind::Format
        << "Napaka: V obliki zapisa '-3(n)' ima segment 1 negativno dolžino!";
    // The second segment "5n)" has its closing bracket but no '(' before it.
    QTest::newRow("no opening bracket")
        << "3(a)5n)"
        << "ABC12" << Kind::Format
        << "Napaka: V obliki zapisa '3(a)5n)' segment 2 nima oklepaja '('!";
    // A segment needs a class letter right after '('.
    QTest::newRow("no letter") << "5()"
                               << "1" << Kind::Format
                               << "Napaka: V obliki zapisa '5()' segment 1 nima črke za "
                                  "oklepajem!";
    // Eleven segments fail even though each one is well formed and the value would pass them.
    QTest::newRow("eleven segments")
        << "1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)"
        << "A" << Kind::Format
        << "Napaka: Oblika zapisa '1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)1(x)' ima več kot "
           "10 segmentov!";
}

// A value that passes makes the row fail, with its result in the message; each catch first checks
// that the row expected that exception kind.
void TstFormatCheck::fails()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    // The rows named for a comma workstation rely on these default formats.
    const WorkstationFormats formats;
    try {
        const QString result = ProveraFormata(QStringLiteral("Polje"), value, code, formats);
        QFAIL(qPrintable(QStringLiteral("passed as '%1'").arg(result)));
    } catch (const EFormatError &e) {
        QCOMPARE(kind, Kind::Format);
        QCOMPARE(e.message(), message);
    } catch (const EConvertError &e) {
        QCOMPARE(kind, Kind::Convert);
        QCOMPARE(e.message(), message);
    }
}

// The message names the value as passed in, without the texts put around it, and breaks the
// line between the field name and its closing quote.
void TstFormatCheck::failureMessageBreaksAfterFieldName()
{
    // Both parts use default formats; in the second, "1", "23" and "45" join to "12345", which
    // 3(n) checks and cuts to "123".
    const WorkstationFormats formats;
    try {
        // The fifth argument goes before the value and the sixth after it, so "EU1Y" is checked
        // and the "1" at place 3 fails 3(a).
        ProveraFormata(QStringLiteral("Valuta"), QStringLiteral("EU1"), QStringLiteral("3(a)"),
                       formats, QString(), QStringLiteral("Y"));
        QFAIL("EU1 passed 3(a)");
    } catch (const EFormatError &e) {
        // Splitting at CR LF must give exactly two lines, so the break occurs once, after the
        // field name.
        const QStringList lines = e.message().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Napaka: Za polje 'Valuta"));
        QCOMPARE(lines[1], QStringLiteral("' podatek 'EU1' ni formata 3(a)!"));
    }

    // The texts around the value take part in the check and the cut.
    QCOMPARE(ProveraFormata(QStringLiteral("Polje"), QStringLiteral("23"), QStringLiteral("3(n)"),
                            formats, QStringLiteral("1"), QStringLiteral("45")),
             QStringLiteral("123"));
}

QTEST_GUILESS_MAIN(TstFormatCheck)
#include "tst_format_check.moc"
