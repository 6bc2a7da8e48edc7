/*
 * Builds the statements behind the day review tree and runs the two-block copy of a day's reports.
 * readReviewTree drives two declared data sets: the header set is opened once for the day, and the
 * sub-report set is rebound and reopened once per header row. copyDay runs the static statement
 * lists of mapStatements and copyStatements one after another on the caller's uPorocilo through
 * execute, which replaces the statement text and its binds each time. The map block fills NRS_COPY
 * and is committed on its own. The copy block then checks that map with any() before it inserts
 * headers, sub-reports and cells, reporting progress to the caller's callback between statements.
 */
#include "reports/day_copy.h"

#include "common/errors.h"

namespace vardel::review {

using db::BindKind;

namespace {

const QString kDan = QStringLiteral("Dan");
const QString kNewDan = QStringLiteral("NewDan");

// The caller's line is placed between the day filter and the order, so it narrows the rows to
// headers (parent 0) or to the sub-reports of one bound header. The join with NRS_SIF adds each
// report's name NZV and keeps only the 'Porocila' code list.
QStringList pregledSQL(const QString &parentLine)
{
    return {QStringLiteral("select D.*, S.Nzv, S.KRT from NRS_DOG D, NRS_SIF S"),
            QStringLiteral("where D.POROCILO=S.SIF AND S.SSF='Porocila'"),
            QStringLiteral("AND dan=:Dan"), parentLine, QStringLiteral("order by id_porocila")};
}

QString nodeText(const db::TOracleDataSet &set)
{
    // Produces the tree text as REFSTPOROCILA, ':' and NZV, for example "P0100012:Name".
    return set.Field(QStringLiteral("REFSTPOROCILA")).AsString() + QLatin1Char(':') +
           set.Field(QStringLiteral("NZV")).AsString();
}

// Replaces the statement of `q` by `lines`, with the source day (and the target day) bound.
void execute(db::TOracleQuery &q, const QStringList &lines, const QDate *from, const QDate *to)
{
    // The statement is closed and its old binds are cleared before the new text is set, so no bind
    // of the previous statement stays declared. A null day pointer leaves that bind undeclared:
    // the map's DELETE and the two checks run with no binds, the map inserts with Dan only, and
    // the copy statements with Dan and NewDan.
    q.Close();
    q.SQL() = lines;
    q.ClearBinds();
    if (from) {
        q.DeclareBind(kDan, BindKind::Date);
        q.BindValue(kDan, *from);
    }
    if (to) {
        q.DeclareBind(kNewDan, BindKind::Date);
        q.BindValue(kNewDan, *to);
    }
    q.Execute();
}

// The copy statements find a report's new number by its old one within its series: two
// reports of the source day with one number (two workstations drew it) would both get the
// same new number.
const QStringList kMapAmbiguous = {
    QStringLiteral(" select count(*) as PODVOJENE from (select OLD from NRS_COPY "),
    QStringLiteral(" group by OLD, CASE WHEN PARENT=0 THEN 0 ELSE 1 END having count(*)>1) M ")};
// The new numbers of the map must still be free when the copy runs: another workstation may
// have saved a report between the two blocks, and its number would then be drawn twice.
const QStringList kMapTaken = {
    QStringLiteral(" select count(*) as ZASEDENE from NRS_DOG D, NRS_COPY C "),
    QStringLiteral(" where D.ID_POROCILA=C.NEW "),
    QStringLiteral(" AND ((C.PARENT=0 AND D.ID_POROCILA_PARENT=0) "),
    QStringLiteral("   OR (C.PARENT<>0 AND D.ID_POROCILA_PARENT<>0)) ")};

// Whether the count that `lines` select is above 0.
bool any(db::TOracleQuery &q, const QStringList &lines)
{
    execute(q, lines, nullptr, nullptr);
    // The first column is read by its name, so the check needs no column alias. No row, or a count
    // of 0, gives false. The query is closed so the next execute starts from a closed statement.
    const bool found = !q.Eof() && q.FieldInteger(q.FieldName(0)) > 0;
    q.Close();
    return found;
}

} // namespace

QStringList pregledPorSQL()
{
    return pregledSQL(QStringLiteral("and id_porocila_parent=0"));
}

QStringList pregledSubPorSQL()
{
    return pregledSQL(QStringLiteral("and id_porocila_parent=:ID_POROCILA"));
}

void declarePregledPor(db::TOracleDataSet &set)
{
    // Only the declaration happens here. readReviewTree later only binds values and opens the set.
    set.setSQL(pregledPorSQL());
    set.DeclareBind(kDan, BindKind::Date);
}

void declarePregledSubPor(db::TOracleDataSet &set)
{
    set.setSQL(pregledSubPorSQL());
    set.DeclareBind(kDan, BindKind::Date);
    set.DeclareBind(QStringLiteral("ID_POROCILA"), BindKind::Integer);
}

std::vector<ReviewNode> readReviewTree(db::TOracleDataSet &odsPregledPor,
                                       db::TOracleDataSet &odsPregledSubPor, QDate day)
{
    std::vector<ReviewNode> tree;
    // Each data set is closed before its bind values are set and it is reopened, so every open
    // uses the current day and header number.
    odsPregledPor.Close();
    odsPregledPor.BindValue(kDan, day);
    odsPregledPor.Open();
    for (odsPregledPor.First(); !odsPregledPor.Eof(); odsPregledPor.Next()) {
        // The sub-report set is rebound for each header with that header's ID_POROCILA and the
        // same day. A header without sub-reports gets an empty children list.
        ReviewNode node{nodeText(odsPregledPor), {}};
        odsPregledSubPor.Close();
        odsPregledSubPor.BindValue(kDan, day);
        odsPregledSubPor.BindValue(QStringLiteral("ID_POROCILA"),
                                   odsPregledPor.Field(QStringLiteral("ID_POROCILA")).AsInteger());
        odsPregledSubPor.Open();
        for (odsPregledSubPor.First(); !odsPregledSubPor.Eof(); odsPregledSubPor.Next())
            node.children << nodeText(odsPregledSubPor);
        odsPregledSubPor.Close();
        tree.push_back(std::move(node));
    }
    // Both data sets are left closed after the tree is read.
    odsPregledPor.Close();
    return tree;
}

QDateTime copyTargetFor(const QDateTime &reviewDay)
{
    // Starting from the first day of the month makes the day of reviewDay irrelevant, and its time
    // of day is dropped. For 15 January: 1 January plus one month gives 1 February, plus (days of
    // February minus 1) gives the last day of February. 31 December gives 31 January of the next
    // year.
    const QDate d = reviewDay.date();
    const QDate firstOfNext = QDate(d.year(), d.month(), 1).addMonths(1);
    return QDateTime(firstOfNext.addDays(firstOfNext.daysInMonth() - 1), QTime(23, 59, 59, 999));
}

const std::vector<QStringList> &mapStatements()
{
    // Each series is numbered on from its highest ID_POROCILA over all days, plus ROWNUM. If the
    // highest header number is 41 and the source day has three headers of kinds other than 5, the
    // map gives 42, 43 and 44, in the order the rows come out. NVL makes an empty series start at
    // 1. Header rows carry PARENT 0, while sub-report rows carry their old parent number.
    static const std::vector<QStringList> statements = {
        {QStringLiteral("DELETE FROM NRS_COPY")},
        {QStringLiteral(" INSERT INTO NRS_COPY "),
         QStringLiteral(" select 0 as Parent, Dan, ID_POROCILA as Old, (select "
                        "NVL(MAX(ID_POROCILA),-1)+1 FROM NRS_DOG WHERE "
                        "ID_POROCILA_PARENT=0)+ROWNUM as New from NRS_DOG "),
         QStringLiteral(" where dan=:Dan"), QStringLiteral(" AND ID_POROCILA_Parent=0 "),
         QStringLiteral(" AND POROCILO<>5 ")},
        {QStringLiteral(" INSERT INTO NRS_COPY "),
         QStringLiteral(" select ID_POROCILA_Parent as Parent, Dan, ID_POROCILA as Old, (select "
                        "NVL(MAX(ID_POROCILA),-1)+1 FROM NRS_DOG WHERE "
                        "ID_POROCILA_PARENT<>0)+ROWNUM as New from NRS_DOG "),
         QStringLiteral(" where dan=:Dan"), QStringLiteral(" AND ID_POROCILA_Parent<>0 ")},
    };
    return statements;
}

const std::vector<QStringList> &copyStatements()
{
    // A header's new reference keeps its first three characters and appends the new number as five
    // digits. TRIM strips the sign position that TO_CHAR puts in front, so "ABC00012" renumbered
    // to 44 becomes "ABC00044". A sub-report's reference is the five-digit number alone, and its
    // parent is mapped through the header entry (PARENT=0). A cell finds its new number through
    // the map row whose PARENT equals the cell's old parent. The parent of a sub-report cell is
    // mapped after reading the parent report's own ID_POROCILA_PARENT, which picks the map series
    // to use.
    static const std::vector<QStringList> statements = {
        {QStringLiteral(" INSERT INTO NRS_DOG "),
         QStringLiteral(" select :NewDan as DAN, POROCILO, (select NEW from NRS_COPY WHERE "
                        "OLD=N.ID_POROCILA AND PARENT=0) as ID_POROCILA, OZNAKA_ZAVEZANCA, "),
         QStringLiteral(" concat(substr(REFSTPOROCILA,1,3),TRIM(TO_CHAR((select NEW from "
                        "NRS_COPY WHERE OLD=N.ID_POROCILA AND PARENT=0), '00000'))) as "
                        "REFSTPOROCILA, OBDOBJE_POROCILA, "),
         QStringLiteral(" OBLIKA_POROCILA, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, "
                        "VALUTA, TRG, BLAGO, SAKATEGORIJA, ID_POROCILA_PARENT, NULL AS ECAI from "
                        "NRS_DOG N "),
         QStringLiteral(" where N.dan=:Dan "), QStringLiteral(" AND N.ID_POROCILA_Parent=0 "),
         QStringLiteral(" AND N.POROCILO<>5 ")},
        {QStringLiteral(" INSERT INTO NRS_DOG "),
         QStringLiteral(" select :NewDan as DAN, POROCILO, (select NEW from NRS_COPY WHERE "
                        "OLD=N.ID_POROCILA AND PARENT<>0) as ID_POROCILA, OZNAKA_ZAVEZANCA, "),
         QStringLiteral(" TRIM(TO_CHAR((select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA AND "
                        "PARENT<>0), '00000')) as REFSTPOROCILA, OBDOBJE_POROCILA, "),
         QStringLiteral(" OBLIKA_POROCILA, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, "
                        "VALUTA, TRG, BLAGO, SAKATEGORIJA, (CASE WHEN N.ID_POROCILA_PARENT=0 "),
         QStringLiteral("   THEN 0 ELSE (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA_PARENT "
                        "AND PARENT=0) END) as ID_POROCILA_PARENT, NULL AS ECAI from NRS_DOG N "),
         QStringLiteral(" where N.dan=:Dan "), QStringLiteral(" AND N.ID_POROCILA_Parent<>0 ")},
        {QStringLiteral(" INSERT INTO NRS_DOG_DETAILS "),
         QStringLiteral(" select :NewDan as DAN, POROCILO, (select NEW from NRS_COPY WHERE "
                        "OLD=N.ID_POROCILA AND PARENT=N.ID_POROCILA_PARENT) as ID_POROCILA, "
                        "IDVRSTICE, IDSTOLPCA, "),
         QStringLiteral(" VREDNOST_S, VREDNOST_D, VREDNOST_T, (CASE WHEN ID_POROCILA_PARENT=0 "
                        "THEN (select PARENT from NRS_COPY WHERE OLD=N.ID_POROCILA AND "
                        "PARENT=N.ID_POROCILA_PARENT) ELSE "),
         QStringLiteral(" (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA_PARENT AND "
                        "PARENT=(select DISTINCT ID_POROCILA_PARENT FROM NRS_DOG WHERE "
                        "ID_POROCILA=N.ID_POROCILA_PARENT AND POROCILO=(select PARENT from "
                        "NRS_SIF where ssf='Porocila' AND SIF=N.POROCILO))) "),
         QStringLiteral(" END) as ID_POROCILA_PARENT from NRS_DOG_DETAILS N "),
         QStringLiteral(" where N.dan=:Dan ")},
    };
    return statements;
}

int reportsOnDay(db::TOracleSession &session, QDate day)
{
    db::TOracleQuery q(session);
    q.SQL() = QStringList{QStringLiteral(" select count(*) as STEVILO from NRS_DOG "),
                          QStringLiteral(" where DAN=:Dan ")};
    q.DeclareBind(kDan, BindKind::Date);
    q.BindValue(kDan, day);
    q.Execute();
    // A missing row is taken as 0. The count includes both headers and sub-reports stored on the
    // day.
    return q.Eof() ? 0 : int(q.FieldInteger(QStringLiteral("STEVILO")));
}

void copyDay(db::TOracleSession &session, db::TOracleQuery &uPorocilo, QDate from, QDate to,
             const CopyProgress &progress)
{
    // The target day is formatted once, for the messages of both blocks.
    const QString target = session.formats().formatDate(to);
    // An empty callback, the default, is skipped. The bar moves 30 in the map block (three
    // statements of 10) and 60 in the copy block (three of 20), 90 in all.
    auto advance = [&](int amount) {
        if (progress)
            progress(amount);
    };

    // 1. The number map, committed on its own.
    try {
        // The DELETE runs first, so the map holds only the numbers of this copy. A failure is
        // rethrown with a message saying nothing was copied, followed by the database's text.
        db::runWriteBlock(session, db::OnWriteError::Raise, [&] {
            const auto &map = mapStatements();
            execute(uPorocilo, map[0], nullptr, nullptr);
            advance(10);
            for (size_t i = 1; i < map.size(); ++i) {
                execute(uPorocilo, map[i], &from, nullptr);
                advance(10);
            }
        });
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Priprava novih številk poročil ni uspela, zato poročila "
                                       "niso bila kopirana na %1.\n%2")
                            .arg(target, e.message()));
    }

    // 2. The copy through that map: all of it or nothing.
    try {
        db::runWriteBlock(session, db::OnWriteError::Raise, [&] {
            // The checks run inside the second block, before any insert, so a throw leaves that
            // block with nothing written. kMapAmbiguous counts old numbers that occur twice in one
            // series, and kMapTaken counts stored reports of the same series that already hold a
            // new number.
            if (any(uPorocilo, kMapAmbiguous))
                throw Exception(
                    QStringLiteral("Več poročil dneva %1 ima isto številko, zato jih ni mogoče "
                                   "kopirati. Popravite številke in ponovite kopiranje.")
                        .arg(session.formats().formatDate(from)));
            if (any(uPorocilo, kMapTaken))
                throw Exception(QStringLiteral(
                    "Med pripravo kopije je bilo shranjeno drugo poročilo z isto številko. "
                    "Ponovite kopiranje."));
            for (const QStringList &lines : copyStatements()) {
                execute(uPorocilo, lines, &from, &to);
                advance(20);
            }
        });
    } catch (const Exception &e) {
        // Both %1 placeholders receive the target day. The database's text follows on a new line.
        throw Exception(QStringLiteral("Kopiranje poročil na %1 ni uspelo; dan %1 je ostal "
                                       "nespremenjen.\n%2")
                            .arg(target, e.message()));
    }
}

} // namespace vardel::review
