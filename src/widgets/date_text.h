#pragma once
// How a date edit reads and writes its text: days in the fixed form "dd.mm.yyyy" (or "dd.mm.yy"),
// read back the way the workstation's short date form reads typed text. No widgets.

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace vardel {

// Reads a day written as day, month and year (or only day and month: the year of `today`),
// numbers separated by `separator`, blanks allowed before each number, each separator and at
// the end. A year of one or two digits is taken within fifty years before `today`'s year and
// the years after it ("24" is 2024, "80" is 1980 in 2025). Nothing when the text is no such day.
std::optional<QDate> readShortDate(QStringView text, QChar separator = QLatin1Char('.'),
                                   QDate today = QDate::currentDate());

// The blank forms of a date edit: two blanks, separator, two blanks, separator, and two or
// four blanks.
QString blankDateText(bool fourDigitYear, QChar separator = QLatin1Char('.'));

// The validity test of a date edit: the text is empty, one of the two blank forms, or reads as a
// day after 30 December 1899 (day 0 of the day numbers).
bool isValidDateText(QStringView text, QChar separator = QLatin1Char('.'),
                     QDate today = QDate::currentDate());

// "dd.mm.yyyy", or "dd.mm.yy" for a two-digit year.
QString fixedDateText(QDate day, bool fourDigitYear, QChar separator = QLatin1Char('.'));

} // namespace vardel
