#pragma once
// The review of a day's numeric reports and the copy of a whole day to another day, without
// widgets: the statements of the review tree, the rule for the proposed target day, and the
// copy itself (a number map in NRS_COPY, then the copies of headers, sub-reports and cells).
//
// The copy runs as two write blocks on the window's statement uPorocilo:
//   1. the map: "DELETE FROM NRS_COPY", then the new numbers of the headers and of the
//      sub-reports of the source day (each series continues after its highest number);
//   2. the copy: headers (kind 5 is left out, ECAI becomes NULL), sub-reports and cells,
//      renumbered through the map and moved to the target day.
// A failure in either block rolls that block back and stops the copy with a message: the
// target day is left as it was, and no copy is ever made with the map of an earlier copy.

#include "db/session.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vardel::review {

// The declared statements of the review tree: the header reports of a day (bind Dan) and the
// sub-reports of one header on that day (binds Dan and ID_POROCILA).
QStringList pregledPorSQL();
QStringList pregledSubPorSQL();
// Declares those statements and their binds on the tab's data sets.
void declarePregledPor(db::TOracleDataSet &set);
void declarePregledSubPor(db::TOracleDataSet &set);

// One header report of the tree with its sub-reports, each as REFSTPOROCILA + ":" + NZV.
struct ReviewNode
{
    QString text;
    QStringList children;
};
// The tree of `day`: headers in ascending number, under each its sub-reports of that day.
std::vector<ReviewNode> readReviewTree(db::TOracleDataSet &odsPregledPor,
                                       db::TOracleDataSet &odsPregledSubPor, QDate day);

// The proposed target of a copy: the last day of the month after the month of `reviewDay`,
// at 23:59:59.999 (15 January and 31 January both give the end of February).
QDateTime copyTargetFor(const QDateTime &reviewDay);

// The statements of the copy, line by line, in the order they run.
const std::vector<QStringList> &mapStatements();  // delete, headers, sub-reports
const std::vector<QStringList> &copyStatements(); // headers, sub-reports, cells

// Progress of a copy: called after each statement with the amount the bar moves (10 after each
// map statement, 20 after each copy statement), so a caller can repaint.
using CopyProgress = std::function<void(int amount)>;

// How many reports (headers and sub-reports) are stored on `day`.
int reportsOnDay(db::TOracleSession &session, QDate day);

// Copies every report of `from` with its sub-reports and cells to `to`, through the statement
// `uPorocilo`. Throws vardel::Exception with a Slovenian message that names what failed (the
// database's own text follows); the target day is then unchanged.
void copyDay(db::TOracleSession &session, db::TOracleQuery &uPorocilo, QDate from, QDate to,
             const CopyProgress &progress = {});

} // namespace vardel::review
