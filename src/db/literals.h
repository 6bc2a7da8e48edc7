#pragma once
// The literal forms in which statement texts carry values. Every value a user typed reaches a
// statement through one of these, so it is stored exactly as typed and never changes the
// statement around it.

#include "common/formats.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vardel::db {

// A day in the short date form, without quotes ("12.12.2026"): the pieces around it in each
// statement carry the quotes ("WHERE DAN='" + DayText(d) + "'").
QString DayText(QDate day, const WorkstationFormats &formats);
// The same between single quotes.
QString DayLiteral(QDate day, const WorkstationFormats &formats);
// "TO_DATE('12/31/2026','mm/dd/yyyy')"
QString SqlDate(QDate day);
// "TO_DATE('12/31/2026 08:05:09','mm/dd/yyyy hh24:mi:ss')"
QString SqlDateTime(const QDateTime &moment);
// A text between single quotes, every quote inside written twice: O'Neil -> 'O''Neil'.
QString TextLiteral(const QString &text);
// Text inside a quoted piece of a statement: quotes doubled, nothing added around it.
QString QuotedText(const QString &text);
// An integer the program computes: digits with a leading '-' when negative.
QString IntLiteral(qint64 value);
// An annex value by its kind: an empty text gives "NULL"; kind "S" or "D" a text literal; any
// other kind the text itself when it is a plain number, else a text literal (so a typed value
// can never become a piece of the statement; the database then refuses a non-number).
QString SqlValue(const QString &text, const QString &kind = {});

// NULL as the numeric-report statements write it, and as the annex statements write it.
inline constexpr const char *kNullWord = "null";
inline constexpr const char *kAnnexNull = "NULL";

} // namespace vardel::db
