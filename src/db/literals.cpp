/*
 * Builds the literal texts that statements carry for days, moments, texts, integers and annex
 * values, keeping no state; all text quoting goes through QuotedText, which doubles every single
 * quote.
 */
#include "db/literals.h"

#include <QRegularExpression>

namespace vardel::db {

QString DayText(QDate day, const WorkstationFormats &formats)
{
    return formats.formatDate(day);
}

QString DayLiteral(QDate day, const WorkstationFormats &formats)
{
    return QLatin1Char('\'') + DayText(day, formats) + QLatin1Char('\'');
}

// Each part is zero-padded to a fixed width, so 5 March 2026 gives "03/05/2026", which matches the
// 'mm/dd/yyyy' mask used by SqlDate and SqlDateTime.
static QString monthDayYear(QDate day)
{
    return QStringLiteral("%1/%2/%3")
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

QString SqlDate(QDate day)
{
    return QStringLiteral("TO_DATE('%1','mm/dd/yyyy')").arg(monthDayYear(day));
}

QString SqlDateTime(const QDateTime &moment)
{
    const QTime t = moment.time();
    return QStringLiteral("TO_DATE('%1 %2:%3:%4','mm/dd/yyyy hh24:mi:ss')")
        .arg(monthDayYear(moment.date()))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString QuotedText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

QString TextLiteral(const QString &text)
{
    return QLatin1Char('\'') + QuotedText(text) + QLatin1Char('\'');
}

QString IntLiteral(qint64 value)
{
    return QString::number(value);
}

// Empty text gives NULL whatever the kind. Only digits with an optional leading '-' and one
// optional fraction pass unquoted: "-12.5" stays as it is, while "+3", "1e5" and "12." become
// quoted text.
QString SqlValue(const QString &text, const QString &kind)
{
    if (text.isEmpty())
        return QString::fromLatin1(kAnnexNull);
    if (kind == QLatin1String("S") || kind == QLatin1String("D"))
        return TextLiteral(text);
    static const QRegularExpression plainNumber(QStringLiteral(R"(^-?[0-9]+(\.[0-9]+)?$)"));
    if (plainNumber.match(text).hasMatch())
        return text;
    return TextLiteral(text);
}

} // namespace vardel::db
