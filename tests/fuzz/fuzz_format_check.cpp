// libFuzzer target of the value format check; built and run by scripts/fuzz.sh, not by CMake.
//
// Input: one mode byte, then "code\nvalue\nbefore\nafter" (missing pieces are empty, the last
// piece keeps any further line breaks). Mode bit 0: the workstation writes decimals with '.'
// instead of ','. Mode bit 1: the text is raw UTF-16 (so lone surrogates reach the check)
// instead of UTF-8.
//
// Besides crashes and sanitizer reports the target aborts when a result breaks what the check
// promises: only its own two error kinds leave it, "1(d)" refuses only what the workstation
// cannot read as a number, a code without ')' changes nothing, a code without a "d" segment
// returns a prefix of the value that never splits a surrogate pair, and "1(d)" returns a plain
// decimal within half of the fifth decimal of the typed number.

#include "checks/format_check.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vardel;

namespace {

[[noreturn]] void broken(const char *what, const QString &code, const QString &work,
                         const QString &result)
{
    std::fprintf(stderr, "broken promise: %s\n  code:   %s\n  value:  %s\n  result: %s\n", what,
                 qUtf8Printable(code), qUtf8Printable(work), qUtf8Printable(result));
    std::abort();
}

bool isPlainDecimal(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-')
        ++i;
    const qsizetype integerStart = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const qsizetype integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == u'0'))
        return false;
    if (i < text.size()) {
        if (text[i] != u'.')
            return false;
        const qsizetype fractionStart = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        const qsizetype decimals = i - fractionStart;
        if (i != text.size() || decimals < 1 || decimals > 5 || text.back() == u'0')
            return false;
    }
    return text != QLatin1String("-0");
}

void checkDecimal(const QString &code, const QString &work, const QString &result,
                  const WorkstationFormats &formats)
{
    if (!isPlainDecimal(result))
        broken("1(d) result is not a plain decimal", code, work, result);
    const std::optional<double> typed = formats.parseNumber(work);
    bool ok = false;
    const double written = result.toDouble(&ok);
    if (!typed || !ok)
        broken("1(d) passed a value that is no number", code, work, result);
    // Half of the fifth decimal, plus the error of reading both texts as doubles.
    const double tolerance = 0.5e-5 * (1 + 1e-9) + std::fabs(*typed) * 1e-12;
    if (std::fabs(written - *typed) > tolerance)
        broken("1(d) result is not the typed number rounded", code, work, result);
}

QString nextPiece(const QString &text, qsizetype &pos, bool last)
{
    if (pos >= text.size())
        return {};
    const qsizetype end = last ? -1 : text.indexOf(u'\n', pos);
    const QString piece = end < 0 ? text.mid(pos) : text.mid(pos, end - pos);
    pos = end < 0 ? text.size() : end + 1;
    return piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;

    WorkstationFormats formats;
    if (mode & 1)
        formats.decimalSeparator = QLatin1Char('.');
    const QString text =
        (mode & 2)
            ? QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2))
            : QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    qsizetype pos = 0;
    const QString code = nextPiece(text, pos, false);
    const QString value = nextPiece(text, pos, false);
    const QString before = nextPiece(text, pos, false);
    const QString after = nextPiece(text, pos, true);
    const QString work = before + value + after;

    QString result;
    try {
        result = ProveraFormata(QStringLiteral("Polje"), value, code, formats, before, after);
    } catch (const EFormatError &) {
        return 0;
    } catch (const EConvertError &) {
        if (code == QLatin1String("1(d)") && formats.parseNumber(work))
            broken("1(d) refused a number the workstation reads", code, work, QString());
        return 0;
    }
    // Any other exception leaves this function and libFuzzer reports it.

    if (!code.contains(u')')) {
        if (result != work)
            broken("a code without segments changed the value", code, work, result);
        return 0;
    }
    if (code == QLatin1String("1(d)")) {
        checkDecimal(code, work, result, formats);
        return 0;
    }
    if (!code.contains(QLatin1String("(d"))) {
        if (!work.startsWith(result))
            broken("the result is not a prefix of the value", code, work, result);
        if (result.size() < work.size() && !result.isEmpty() && result.back().isHighSurrogate() &&
            work[result.size()].isLowSurrogate())
            broken("the cut split a surrogate pair", code, work, result);
    }
    return 0;
}
