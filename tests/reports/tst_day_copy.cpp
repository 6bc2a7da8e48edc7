// The review tree of a day and the copy of a day to another day, through the access layer on a
// seeded embedded database, without widgets.

#include "common/errors.h"
#include "db/session.h"
#include "reports/day_copy.h"
#include "test_database.h"

#include <QTest>

using namespace vardel;
using namespace vardel::db;
using vardel::test::TestDatabase;

namespace {

// The day kSeed fills and every copy test copies from.
const QDate kSource(2026, 3, 1);
// The target day of the copy tests, empty before each copy.
const QDate kTarget(2026, 4, 30);

// An older header 41 (so new header numbers continue after it) and, on 01.03.2026: headers 1
// (CAP) and 2 (LIK), a cancellation header 3 (kind 5), sub-reports 0 (with an ECAI) and 1 of
// header 1, and cells of headers 1 and 2 and of sub-report 0.
const QStringList kSeed = {
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) VALUES "
    "('01.02.2026', 1, 41, 'CAP00041', 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
    "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('01.03.2026', 1, 1, "
    "'BPDXSI2XXXX', 'CAP00001', 'M', 'POS', 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
    "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('01.03.2026', 3, 2, "
    "'BPDXSI2XXXX', 'LIK00002', 'M', null, 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) VALUES "
    "('01.03.2026', 5, 3, 'PRE00003', 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
    "TIPPOROCILA, IRBKATEGORIJA, ECAI) VALUES ('01.03.2026', 11, 0, '00000', 1, 'CRSA', '3', "
    "'Agencija')",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
    "TIPPOROCILA) VALUES ('01.03.2026', 12, 1, '00001', 1, 'CRSECSA')",
    "INSERT INTO NRS_DOG_DETAILS VALUES ('01.03.2026', 1, 1, 1, 1, '1234,5', null, null, 0)",
    "INSERT INTO NRS_DOG_DETAILS VALUES ('01.03.2026', 1, 1, 2, 3, null, '31.12.2008', null, 0)",
    "INSERT INTO NRS_DOG_DETAILS VALUES ('01.03.2026', 11, 0, 1, 2, null, null, 'Opis', 1)",
    "INSERT INTO NRS_DOG_DETAILS VALUES ('01.03.2026', 3, 2, 1, 1, '7', null, null, 0)",
};

void seed(TestDatabase &db, const QStringList &statements = kSeed)
{
    // Statements run in list order; the default list is kSeed.
    for (const QString &s : statements)
        db.exec(s);
}

QStringList reportsOn(TestDatabase &db, const QString &day)
{
    // Reports of a day given as dd.MM.yyyy text, headers (parent 0) first, then sub-reports by
    // parent, each by number; nulls come out as empty fields.
    return db.rows(QStringLiteral("select POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                                  "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, "
                                  "TIPPOROCILA, IRBKATEGORIJA, ID_POROCILA_PARENT, ECAI from "
                                  "NRS_DOG where DAN='%1' order by ID_POROCILA_PARENT, "
                                  "ID_POROCILA")
                       .arg(day));
}

QStringList cellsOn(TestDatabase &db, const QString &day)
{
    // Cells as "kind|number|row|column|number value|date|text|parent", by kind then row.
    return db.rows(QStringLiteral("select POROCILO, ID_POROCILA, IDVRSTICE, IDSTOLPCA, "
                                  "VREDNOST_S, VREDNOST_D, VREDNOST_T, ID_POROCILA_PARENT from "
                                  "NRS_DOG_DETAILS where DAN='%1' order by POROCILO, IDVRSTICE")
                       .arg(day));
}

QStringList copyMap(TestDatabase &db)
{
    // Map rows as "parent|day|old|new": PARENT 0 rows map headers, the others map sub-reports.
    return db.rows(
        QStringLiteral("select PARENT, DAN, OLD, NEW from NRS_COPY order by PARENT, OLD"));
}

// Runs the copy on the test database's own session; returns the error text ("" on success).
QString copy(TestDatabase &db, QDate from, QDate to, const review::CopyProgress &progress = {})
{
    // Built on the same session and handed to copyDay together with it.
    TOracleQuery uPorocilo(db.session());
    // copyDay signals failure by throwing Exception, so its message can be compared as text.
    try {
        review::copyDay(db.session(), uPorocilo, from, to, progress);
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestDayCopy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyTarget_data()
    {
        // Each review moment, taken at 12:30, maps to the last day of the following month.
        QTest::addColumn<QDateTime>("review");
        QTest::addColumn<QDate>("target");
        const QTime noon(12, 30);
        QTest::newRow("15 January") << QDateTime(QDate(2026, 1, 15), noon) << QDate(2026, 2, 28);
        // 31 January has no counterpart in February, so the target is still 28.02 rather than a
        // day in March.
        QTest::newRow("31 January") << QDateTime(QDate(2026, 1, 31), noon) << QDate(2026, 2, 28);
        QTest::newRow("leap year") << QDateTime(QDate(2024, 1, 15), noon) << QDate(2024, 2, 29);
        // December rolls over into January of the next year.
        QTest::newRow("December") << QDateTime(QDate(2026, 12, 31), noon) << QDate(2027, 1, 31);
        QTest::newRow("30 November") << QDateTime(QDate(2026, 11, 30), noon) << QDate(2026, 12, 31);
    }
    void copyTarget()
    {
        QFETCH(QDateTime, review);
        QFETCH(QDate, target);
        // In every row the time of day is dropped and the target ends at 23:59:59.999.
        QCOMPARE(review::copyTargetFor(review), QDateTime(target, QTime(23, 59, 59, 999)));
    }

    void reviewTreeShowsTheDaysHeadersWithTheirSubReports()
    {
        TestDatabase db;
        seed(db);
        // One dataset for headers and one for sub-reports, each declared with its query before
        // readReviewTree uses them.
        TOracleDataSet por(db.session()), sub(db.session());
        review::declarePregledPor(por);
        review::declarePregledSubPor(sub);
        // Flattens each header node into "REF:name [children,…]".
        auto texts = [&](QDate day) {
            QStringList out;
            for (const review::ReviewNode &n : review::readReviewTree(por, sub, day))
                out << n.text + QStringLiteral(" [") + n.children.join(QLatin1Char(',')) +
                           QLatin1Char(']');
            return out;
        };
        // The kind 5 header shows in the review although the copy skips it; header 1 lists its two
        // sub-reports as "ref:type".
        QCOMPARE(texts(kSource),
                 (QStringList{"CAP00001:Kapitalska ustreznost [00000:CRSA,00001:CRSECSA]",
                              "LIK00002:Likvidnost []", "PRE00003:Preklici poročil []"}));
        // 01.02.2026 holds only the older header 41, and 02.03.2026 holds nothing.
        QCOMPARE(texts(QDate(2026, 2, 1)), QStringList{"CAP00041:Kapitalska ustreznost []"});
        QCOMPARE(texts(QDate(2026, 3, 2)), QStringList{});
        // readReviewTree leaves both datasets closed.
        QVERIFY(!por.Active() && !sub.Active());
    }

    void copyRenumbersEveryReportOntoTheTargetDay()
    {
        TestDatabase db;
        seed(db);
        // Snapshots proving later that the source day is untouched.
        const QStringList sourceReports = reportsOn(db, "01.03.2026");
        const QStringList sourceCells = cellsOn(db, "01.03.2026");
        QList<int> steps;
        // The progress callback records each amount it is given.
        QCOMPARE(copy(db, kSource, kTarget, [&](int amount) { steps << amount; }), QString());

        // Headers continue after 41 (42 is left out), the cancellation (kind 5) stays behind,
        // sub-reports continue after 1, ECAI is dropped.
        QCOMPARE(reportsOn(db, "30.04.2026"),
                 (QStringList{"1|43|BPDXSI2XXXX|CAP00043|M|POS|||0|",
                              "3|44|BPDXSI2XXXX|LIK00044|M||||0|", "11|3||00003|||CRSA|3|43|",
                              "12|4||00004|||CRSECSA||43|"}));
        // Cells keep row, column and value, and follow their reports' new numbers.
        QCOMPARE(cellsOn(db, "30.04.2026"),
                 (QStringList{"1|43|1|1|1234,5|||0", "1|43|2|3||31.12.2008||0", "3|44|1|1|7|||0",
                              "11|3|1|2|||Opis|43"}));
        // One map row per copied report, old number to new: headers 1 and 2 became 43 and 44,
        // sub-reports 0 and 1 became 3 and 4; header 3 has none.
        QCOMPARE(copyMap(db), (QStringList{"0|01.03.2026|1|43", "0|01.03.2026|2|44",
                                           "1|01.03.2026|0|3", "1|01.03.2026|1|4"}));
        // Six progress calls with these amounts, in this order.
        QCOMPARE(steps, (QList<int>{10, 10, 10, 20, 20, 20}));
        // The source day is untouched.
        QCOMPARE(reportsOn(db, "01.03.2026"), sourceReports);
        QCOMPARE(cellsOn(db, "01.03.2026"), sourceCells);

        TOracleDataSet por(db.session()), sub(db.session());
        review::declarePregledPor(por);
        review::declarePregledSubPor(sub);
        // The target day's review holds two headers, without the cancellation, and header 43 lists
        // the renumbered sub-reports.
        const auto tree = review::readReviewTree(por, sub, kTarget);
        QCOMPARE(tree.size(), size_t(2));
        QCOMPARE(tree[0].children, (QStringList{"00003:CRSA", "00004:CRSECSA"}));
    }

    void copyOfAnEmptyDayOnlyEmptiesTheMap()
    {
        TestDatabase db;
        seed(db);
        // The first copy fills the map.
        QCOMPARE(copy(db, kSource, kTarget), QString());
        // 02.03.2026 has no reports, yet the copy succeeds.
        QCOMPARE(copy(db, QDate(2026, 3, 2), QDate(2026, 5, 31)), QString());
        // Copying an empty day still clears the map left by the first copy.
        QCOMPARE(copyMap(db), QStringList{});
        QCOMPARE(reportsOn(db, "31.05.2026"), QStringList{});
        // reportsOnDay counts every NRS_DOG row of the day: 0 on 31.05, and 5 on 01.03, counting
        // the cancellation and both sub-reports.
        QCOMPARE(review::reportsOnDay(db.session(), QDate(2026, 5, 31)), 0);
        QCOMPARE(review::reportsOnDay(db.session(), kSource), 5);
    }

    void failedCopyLeavesTheTargetDayAsItWas()
    {
        // The cells step is refused after headers and sub-reports were inserted: nothing of
        // the copy stays, and what the target day held before is kept.
        TestDatabase db;
        seed(db);
        // Report 50 already lies on the target day and must survive the failed copy.
        db.exec(QStringLiteral(
            "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) "
            "VALUES ('30.04.2026', 4, 50, 'NAL00050', 0)"));
        // Only the cell with text 'Opis', the sub-report's cell, is refused by the database.
        db.refuseInserts(QStringLiteral("NRS_DOG_DETAILS"),
                         QStringLiteral("NEW.VREDNOST_T = 'Opis'"),
                         QStringLiteral("ORA-20001: celica zavrnjena"));
        const QStringList before = reportsOn(db, "30.04.2026");
        const QString error = copy(db, kSource, kTarget);
        // The message names the target day and ends with the database's own error text.
        QVERIFY2(error.startsWith(QStringLiteral("Kopiranje poročil na 30.04.2026 ni uspelo; dan "
                                                 "30.04.2026 je ostal nespremenjen.")),
                 qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("ORA-20001: celica zavrnjena")), qPrintable(error));
        QCOMPARE(reportsOn(db, "30.04.2026"), before);
        // Report 50 had no cells, and none of the copy's cells stayed.
        QCOMPARE(cellsOn(db, "30.04.2026"), QStringList{});
        // The session is usable afterwards: a write block can begin.
        QCOMPARE(copy(db, QDate(2026, 2, 1), QDate(2026, 6, 30)), QString());
    }

    void failedMapStopsTheCopy()
    {
        // The map of the sub-reports is refused: nothing is copied, not even with the map of
        // the last copy, which stays as it was.
        TestDatabase db;
        seed(db);
        // A successful copy first, so there is a map to compare against.
        QCOMPARE(copy(db, kSource, kTarget), QString());
        const QStringList map = copyMap(db);
        // Only sub-report map rows (PARENT not 0) are refused; header rows would go in.
        db.refuseInserts(QStringLiteral("NRS_COPY"), QStringLiteral("NEW.PARENT <> 0"),
                         QStringLiteral("ORA-20002: mapa zavrnjena"));
        const QString error = copy(db, kSource, QDate(2026, 5, 31));
        // The message and the database error are separated by a newline.
        QCOMPARE(error, QStringLiteral("Priprava novih številk poročil ni uspela, zato poročila "
                                       "niso bila kopirana na 31.05.2026.\nORA-20002: mapa "
                                       "zavrnjena"));
        QCOMPARE(reportsOn(db, "31.05.2026"), QStringList{});
        QCOMPARE(cellsOn(db, "31.05.2026"), QStringList{});
        // The previous copy's map rows are still there, so clearing and refilling the map is
        // undone with the failure.
        QCOMPARE(copyMap(db), map);
    }

    void reportsSharingANumberAreNotCopied_data()
    {
        QTest::addColumn<QString>("duplicate");
        // A second header numbered 2, here of kind 4, on the source day.
        QTest::newRow("two headers")
            << "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
               "ID_POROCILA_PARENT) VALUES ('01.03.2026', 4, 2, 'NAL00002', 0)";
        // A second sub-report numbered 1, under header 2 instead of header 1.
        QTest::newRow("sub-reports of two headers")
            << "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
               "ID_POROCILA_PARENT, TIPPOROCILA) VALUES ('01.03.2026', 11, 1, '00001', 2, "
               "'CRSA')";
    }
    void reportsSharingANumberAreNotCopied()
    {
        // Two workstations drew one number for two reports of the day: their copies would
        // share a new number, so the copy refuses.
        QFETCH(QString, duplicate);
        TestDatabase db;
        seed(db);
        db.exec(duplicate);
        const QString error = copy(db, kSource, kTarget);
        QVERIFY2(error.contains(QStringLiteral("Več poročil dneva 01.03.2026 ima isto številko")),
                 qPrintable(error));
        // Nothing reaches the target day.
        QCOMPARE(reportsOn(db, "30.04.2026"), QStringList{});
    }

    void numbersTakenMeanwhileStopTheCopy()
    {
        // A report saved between the map and the copy takes a number the map handed out.
        TestDatabase db;
        seed(db);
        int calls = 0;
        const QString error = copy(db, kSource, kTarget, [&](int) {
            // On the third progress call, after the map is made, a report on 15.03.2026 takes
            // number 43, the number header 1 is to get.
            if (++calls == 3)
                RunSQL(db.session(),
                       QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, "
                                      "REFSTPOROCILA, ID_POROCILA_PARENT) VALUES ('15.03.2026', "
                                      "2, 43, 'IZP00043', 0)"),
                       false);
        });
        QVERIFY2(error.contains(QStringLiteral("Med pripravo kopije je bilo shranjeno drugo "
                                               "poročilo z isto številko.")),
                 qPrintable(error));
        // The copy is undone entirely.
        QCOMPARE(reportsOn(db, "30.04.2026"), QStringList{});
        // Only the row inserted by the callback holds number 43, although it lies on neither day
        // of the copy.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_DOG where ID_POROCILA=43")),
                 QStringLiteral("1"));
    }

    void longStatementsLetTheWindowWorkButNotUseTheDatabase()
    {
        VARDEL_EMBEDDED_ONLY(); // the embedded engine calls back during a long statement
        TestDatabase db;
        seed(db);
        // 4,000 more cells of header 1, so that the cells step runs long enough to call back.
        db.exec(QStringLiteral(
            "INSERT INTO NRS_DOG_DETAILS WITH RECURSIVE r(x) AS (SELECT 10 UNION ALL SELECT x+1 "
            "FROM r WHERE x<4009) SELECT '2026-03-01', 1, 1, x, 1, x, null, null, 0 FROM r"));
        // Counts busy callbacks; refused keeps the message of the query rejected inside one.
        int calls = 0;
        QString refused;
        // The handler runs while the copy's statement is busy and tries its own query on the same
        // session.
        db.session().setBusyHandler(
            [&] {
                ++calls;
                try {
                    db.scalar(QStringLiteral("select count(*) from NRS_DOG"));
                } catch (const EOracleError &e) {
                    refused = e.message();
                }
            },
            0);
        const QString error = copy(db, kSource, kTarget);
        // Removes the handler so later use of the session is not called back.
        db.session().setBusyHandler({});
        // Rejecting the nested query must not make the copy itself fail.
        QCOMPARE(error, QString());
        QVERIFY(calls > 0);
        QCOMPARE(refused, QStringLiteral("Baza podatkov je zasedena: počakajte, da se prejšnji "
                                         "ukaz konča."));
        // 4004 is the 4,000 generated cells plus the 4 cells of kSeed.
        QCOMPARE(db.scalar(
                     QStringLiteral("select count(*) from NRS_DOG_DETAILS where DAN='30.04.2026'")),
                 QStringLiteral("4004"));
    }
};

// Runs the slots with only a core application, since no widgets are used.
QTEST_GUILESS_MAIN(TestDayCopy)
#include "tst_day_copy.moc"
