#pragma once
// The workstation's formats: one object that the widgets, the statement literals and the
// database dialect share, so a day or a number is written and read the same way everywhere.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vardel {

struct WorkstationFormats
{
    // Short date form: day, month, year in that order with '.' between them.
    QChar dateSeparator = QLatin1Char('.');
    QChar decimalSeparator = QLatin1Char(',');

    // "12.12.2026"
    QString formatDate(QDate date) const;
    // The short date, followed by " hh:mm:ss" when the time of day is not midnight.
    QString formatDateTime(const QDateTime &moment) const;
    // Reads the short date form ("d.m.yyyy", one or two digits for day and month, an optional
    // time "hh:mm[:ss]" after a blank). Nothing when the text is not such a day.
    std::optional<QDateTime> parseDateTime(QStringView text) const;
    std::optional<QDate> parseDate(QStringView text) const;

    // A number in decimal form with the decimal separator: 1234.5 -> "1234,5", 7 -> "7".
    QString formatNumber(double value) const;
    // Reads a decimal number written with the workstation's separator (blanks around it are
    // allowed, an exponent too). Nothing when the text is not such a number.
    std::optional<double> parseNumber(QStringView text) const;
};

// Reads a whole decimal number: optional leading blanks, an optional sign, digits.
std::optional<qint64> parseInteger(QStringView text);

// Day numbers count days from 30 December 1899 (day 0), the database layer's day binds.
qint64 dayNumber(QDate date);
QDate dateFromDayNumber(qint64 days);

} // namespace vardel
