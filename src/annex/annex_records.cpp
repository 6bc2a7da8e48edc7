/*
 * Builds the SQL texts for annexes, their per-kind values and their numbered detail lines, and
 * runs them through AnnexStore on the shared session. Kind values live in NRS_DOG_NN_DETAILS,
 * keyed by annex id, REPORT_NR and DATA_NAME. A row with DATA_NAME and DATA_VALUE both MASTER is
 * the parent that every detail line in NRS_DOG_NN_DETAILS1 points to, so line statements embed
 * masterSubquery rather than a stored id. New ids are computed inside each INSERT as the table's
 * maximum plus one. saveAnnex, saveKindValues, saveLine, the two updates and the two deletes each
 * wrap their statements in one runWriteBlock that raises errors.
 */
#include "annex/annex_records.h"

#include "checks/format_check.h"
#include "common/errors.h"
#include "db/literals.h"
#include "db/session.h"

namespace vardel::annex {

using db::IntLiteral;
using db::QuotedText;

namespace {

// Turns an id, kind or line number into the integer text the statements splice in, through
// IntLiteral.
QString n(qint64 value)
{
    return IntLiteral(value);
}

// The next IDDOGNNDET, evaluated by the database when the insert runs: 0+1 = 1 on an empty table,
// otherwise the highest id plus one. It is spliced unquoted into annexValueInsert's VALUES list.
const QString kNextDetailId =
    QStringLiteral("(SELECT Nvl(MAX(IDDOGNNDET),0)+1 from NRS_DOG_NN_DETAILS)");
// The same numbering for IDDOGNNDET1 in the line table, used by lineValueInsert.
const QString kNextLineId =
    QStringLiteral("(SELECT Nvl(MAX(IDDOGNNDET1),0)+1 from NRS_DOG_NN_DETAILS1)");

} // namespace

// Parenthesised so it can stand as a value after IDDOGNNDET= or inside a VALUES list. For id 5 and
// kind 2 it matches the row with ID_DOG_NN=5, report_nr=2 and MASTER as both name and value.
QString masterSubquery(qint64 id, int kind)
{
    return QStringLiteral("(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=%1 and "
                          "report_nr=%2 and DATA_NAME='MASTER' and DATA_VALUE='MASTER')")
        .arg(n(id), n(kind));
}

// A standalone query for MasterRowExists, which only tests for rows. Unlike masterSubquery it does
// not look at DATA_VALUE.
QString masterRowQuery(qint64 id, int kind)
{
    return QStringLiteral("SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=") + n(id) +
           QStringLiteral(" AND REPORT_NR=") + n(kind) + QStringLiteral(" AND DATA_NAME='MASTER'");
}

// DISTINCT is needed because a line stores one row per field name, so a line with three values
// would otherwise be listed three times. Ascending order feeds the detail_nr combo.
QString lineNumbersQuery(qint64 id, int kind)
{
    return QStringLiteral(
               "select DISTINCT DETAIL_NR from NRS_DOG_NN_DETAILS1 where "
               "IDDOGNNDET=(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=") +
           n(id) + QStringLiteral(" AND ") + QStringLiteral("REPORT_NR=") + n(kind) +
           QStringLiteral(" AND ") +
           QStringLiteral("DATA_NAME='MASTER' AND DATA_VALUE='MASTER') ") +
           QStringLiteral("ORDER BY DETAIL_NR");
}

// Counts annexes joined to a MASTER row of the given kind, so annexes without that kind are not
// counted. With no match COUNT gives 0 and the result is 1; if three annexes already have the
// kind, it is 4.
QString annexOrdinalQuery(int kind)
{
    return QStringLiteral("SELECT (NVL(COUNT(*),0)+1) AS ZAPSTPOR FROM NRS_DOG_NN D JOIN "
                          "NRS_DOG_NN_DETAILS DD ON D.ID_DOG_NN=DD.ID_DOG_NN AND "
                          "DD.DATA_NAME='MASTER' AND DD.REPORT_NR=%1")
        .arg(n(kind));
}

QString nextLineNumberQuery(const QString &master)
{
    return QStringLiteral("SELECT (NVL(MAX(DETAIL_NR),0)+1) AS DETAIL_NR FROM NRS_DOG_NN_DETAILS1 "
                          "WHERE IDDOGNNDET=") +
           master;
}

// Used only as an existence test, to choose between annexValueUpdate and annexValueInsert.
QString annexValueQuery(qint64 id, int kind, const QString &name)
{
    return QStringLiteral("SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=%1 and "
                          "REPORT_NR=%2 and DATA_NAME='%3'")
        .arg(n(id), n(kind), QuotedText(name));
}

// Changes every row that matches the annex, kind and name. Both the value and the name go through
// QuotedText.
QString annexValueUpdate(qint64 id, int kind, const QString &name, const QString &value)
{
    return QStringLiteral("UPDATE NRS_DOG_NN_DETAILS SET DATA_VALUE='%1' WHERE ID_DOG_NN=%2 and "
                          "REPORT_NR=%3 and DATA_NAME='%4'")
        .arg(QuotedText(value), n(id), n(kind), QuotedText(name));
}

// An empty type falls back to "S", the type the MASTER row is written with. The row id comes from
// kNextDetailId inside the same statement.
QString annexValueInsert(qint64 id, int kind, const QString &name, const QString &value,
                         const QString &type)
{
    return QStringLiteral("INSERT INTO NRS_DOG_NN_DETAILS (IDDOGNNDET, ID_DOG_NN, REPORT_NR, "
                          "DATA_TYPE, DATA_NAME, DATA_VALUE) VALUES (%1, %2, %3, '%4', '%5', "
                          "'%6')")
        .arg(kNextDetailId, n(id), n(kind), QuotedText(type.isEmpty() ? QStringLiteral("S") : type),
             QuotedText(name), QuotedText(value));
}

// The line counterpart of annexValueQuery. The row is addressed through the MASTER expression, the
// line number and the name.
QString lineValueQuery(const QString &master, qint64 line, const QString &name)
{
    return QStringLiteral("SELECT IDDOGNNDET1 FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=%1 and "
                          "DETAIL_NR=%2 AND DATA_NAME='%3'")
        .arg(master, n(line), QuotedText(name));
}

// Changes every row of that line with the given name.
QString lineValueUpdate(const QString &master, qint64 line, const QString &name,
                        const QString &value)
{
    return QStringLiteral("UPDATE NRS_DOG_NN_DETAILS1 SET DATA_VALUE='%1' WHERE IDDOGNNDET=%2 and "
                          "DETAIL_NR=%3 AND DATA_NAME='%4'")
        .arg(QuotedText(value), master, n(line), QuotedText(name));
}

// The parent id is the `master` expression, evaluated when the insert runs, so the line attaches
// to whichever MASTER row exists at that moment. The row's own id comes from kNextLineId.
QString lineValueInsert(const QString &master, qint64 line, const QString &name,
                        const QString &value, const QString &type)
{
    return QStringLiteral("INSERT INTO NRS_DOG_NN_DETAILS1 (IDDOGNNDET1, IDDOGNNDET, DETAIL_NR, "
                          "DATA_TYPE, DATA_NAME, DATA_VALUE) VALUES (%1, %2, %3, '%4', '%5', "
                          "'%6')")
        .arg(kNextLineId, master, n(line), QuotedText(type.isEmpty() ? QStringLiteral("S") : type),
             QuotedText(name), QuotedText(value));
}

// The new ID_DOG_NN is the table maximum plus one. The day fills CREATE_DATE, and the `now`
// timestamp fills CREATE_TIME. The registration and the remark go through db::SqlValue, the remark
// with the "S" type.
QString annexInsert(QDate day, const QDateTime &now, const QString &registration,
                    const QString &remark)
{
    return QStringLiteral("INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME, "
                          "MATICNA_STE_ZAV, OPOMBA) VALUES (%1, %2, %3, %4, %5)")
        .arg(QStringLiteral("(SELECT NVL(MAX(ID_DOG_NN),0)+1 FROM NRS_DOG_NN)"), db::SqlDate(day),
             db::SqlDateTime(now), db::SqlValue(registration),
             db::SqlValue(remark, QStringLiteral("S")));
}

// CREATE_TIME keeps its stored value; only the day, the registration and the remark change.
QString annexUpdate(qint64 id, QDate day, const QString &registration, const QString &remark)
{
    return QStringLiteral("UPDATE NRS_DOG_NN SET CREATE_DATE=%1, MATICNA_STE_ZAV=%2, OPOMBA=%3 "
                          "WHERE ID_DOG_NN=%4")
        .arg(db::SqlDate(day), db::SqlValue(registration),
             db::SqlValue(remark, QStringLiteral("S")), n(id));
}

// Addresses one row by its own IDDOGNNDET, as the value grid shows it, instead of by annex, kind
// and name.
QString storedValueUpdate(qint64 idDogNnDet, const QString &value)
{
    return QStringLiteral("UPDATE NRS_DOG_NN_DETAILS SET DATA_VALUE='%1' WHERE IDDOGNNDET=%2")
        .arg(QuotedText(value), n(idDogNnDet));
}

QString storedLineValueUpdate(qint64 idDogNnDet1, const QString &value)
{
    return QStringLiteral("UPDATE NRS_DOG_NN_DETAILS1 SET DATA_VALUE='%1' WHERE IDDOGNNDET1=%2")
        .arg(QuotedText(value), n(idDogNnDet1));
}

// Removes every detail line of the kind by matching the line's parent id against the kind's MASTER
// row.
QString kindLinesDelete(qint64 id, int kind)
{
    return QStringLiteral("DELETE FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=(SELECT IDDOGNNDET "
                          "FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=%1 AND REPORT_NR=%2 AND "
                          "DATA_NAME='MASTER' AND DATA_VALUE='MASTER')")
        .arg(n(id), n(kind));
}

// Has no DATA_NAME filter, so it removes the MASTER row together with all the kind's values.
QString kindValuesDelete(qint64 id, int kind)
{
    return QStringLiteral("DELETE FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=%1 AND REPORT_NR=%2")
        .arg(n(id), n(kind));
}

// Removes every field row of one line number under the kind's MASTER row. If there is no MASTER
// row, the subquery matches nothing and no row is removed.
QString lineDelete(qint64 id, int kind, qint64 line)
{
    return QStringLiteral("DELETE FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=(SELECT IDDOGNNDET "
                          "FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=%1 AND REPORT_NR=%2 AND "
                          "DATA_NAME='MASTER' AND DATA_VALUE='MASTER')AND DETAIL_NR=%3")
        .arg(n(id), n(kind), n(line));
}

// The annex list, newest day first and, within a day, newest time first.
QStringList annexListLines()
{
    return {QStringLiteral("select * from NRS_DOG_NN"),
            QStringLiteral("order by create_date desc, create_time desc")};
}

// The tab binds :ID and :REPORT before each Open. Leaving out MASTER means the grid shows only the
// real values.
QStringList kindValuesLines()
{
    return {QStringLiteral("select * from NRS_DOG_NN_DETAILS"),
            QStringLiteral("where ID_DOG_NN=:ID"), QStringLiteral("AND DATA_NAME<>'MASTER'"),
            QStringLiteral("AND REPORT_NR=:REPORT")};
}

// :DETAIL picks one line; the subquery ties the lines to the annex and kind through their MASTER
// row.
QStringList lineValuesLines()
{
    return {QStringLiteral("select * from NRS_DOG_NN_DETAILS1"),
            QStringLiteral("where IDDOGNNDET=(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE "
                           "ID_DOG_NN=:ID AND REPORT_NR=:REPORT AND DATA_NAME='MASTER' AND "
                           "DATA_VALUE='MASTER')"),
            QStringLiteral("AND DETAIL_NR=:DETAIL")};
}

// Only the day's presence is tested here. Whether it parses as a date is settled when the tab's
// save reads it.
AnnexCheck checkAnnexRecord(const QString &day, const QString &registration, const QString &remark,
                            const WorkstationFormats &formats)
{
    if (day.isEmpty())
        return AnnexCheck::refused(QStringLiteral("Vpiši datum poročila."));
    if (registration.isEmpty())
        return AnnexCheck::refused(QStringLiteral("Vpiši matično številko"));
    // Refused when parseInteger finds no whole number in the text.
    if (!parseInteger(registration))
        return AnnexCheck::refused(QStringLiteral("Matična številka mora biti število."));
    // An Exception from the format check becomes the refusal with its own message. Other exception
    // types are not caught and reach the caller.
    try {
        ProveraFormata(QStringLiteral("MatičnaŠtevilka"), registration, QStringLiteral("7(n)"),
                       formats);
    } catch (const Exception &e) {
        return AnnexCheck::refused(e.message());
    }
    // "7(n)" would cut a longer number in the annex document.
    if (registration.size() > 7)
        return AnnexCheck::refused(QStringLiteral("Matična številka ima lahko največ 7 števk."));
    // Reached only when every registration test has passed, so the remark's result is the final
    // answer. kRemarkWidth is 100, the same width the tab gives OPOMBA.
    return checkStoredText(remark, QStringLiteral("Opomba"), kRemarkWidth);
}

// --- AnnexStore -----------------------------------------------------------------------------

QString AnnexStore::noMasterMessage()
{
    // Shared by saveLine and the tab, so both refuse a line on a kind without values with the same
    // text.
    return QStringLiteral("Najprej vnesite vrednosti izbrane vrste priloge.");
}

// True when the query returns at least one row; none of its columns are read.
bool AnnexStore::exists(const QString &query)
{
    return !db::OpenSQL(m_session, query)->IsEmpty();
}

void AnnexStore::run(const QString &statement)
{
    db::RunSQL(m_session, statement, false);
}

// Answers both the write paths and the tab's choice to enable the add button for a kind's values.
bool AnnexStore::MasterRowExists(qint64 id, int kind)
{
    return exists(masterRowQuery(id, kind));
}

// The aggregate query always returns exactly one row, so the field can be read without an
// emptiness test.
qint64 AnnexStore::NextAnnexOrdinal(int kind)
{
    return db::OpenSQL(m_session, annexOrdinalQuery(kind))
        ->Field(QStringLiteral("ZAPSTPOR"))
        .AsInteger();
}

qint64 AnnexStore::NextLineNumber(const QString &master)
{
    return db::OpenSQL(m_session, nextLineNumberQuery(master))
        ->Field(QStringLiteral("DETAIL_NR"))
        .AsInteger();
}

// Reads SWIFT from OSB where SFOSB=2. The result serves as the default firm code when a kind's
// values are added.
QString AnnexStore::FirmCode()
{
    const auto rows = db::OpenSQL(m_session, QString::fromLatin1(kFirmCodeQuery));
    return rows->IsEmpty() ? QString() : rows->Field(QStringLiteral("SWIFT")).AsString();
}

// Walks the cursor from its first row to Eof, so the vector keeps the query's ascending DETAIL_NR
// order. It is empty when the kind has no MASTER row or no lines.
std::vector<qint64> AnnexStore::LineNumbers(qint64 id, int kind)
{
    std::vector<qint64> numbers;
    const auto rows = db::OpenSQL(m_session, lineNumbersQuery(id, kind));
    for (; !rows->Eof(); rows->Next())
        numbers.push_back(rows->Field(QStringLiteral("DETAIL_NR")).AsInteger());
    return numbers;
}

// In change mode each value costs one extra query. Outside change mode every call inserts, so
// saving the same name twice leaves two rows.
void AnnexStore::SaveAnnexValue(qint64 id, int kind, bool change, const QString &value,
                                const QString &name, const QString &type)
{
    // A change of a value the kind lacks adds it, so that nothing typed is dropped.
    if (change && exists(annexValueQuery(id, kind, name)))
        run(annexValueUpdate(id, kind, name, value));
    else
        run(annexValueInsert(id, kind, name, value, type));
}

// Follows SaveAnnexValue's choice, keyed by master expression, line number and name.
void AnnexStore::SaveLineValue(const QString &master, qint64 line, bool change,
                               const QString &value, const QString &name, const QString &type)
{
    if (change && exists(lineValueQuery(master, line, name)))
        run(lineValueUpdate(master, line, name, value));
    else
        run(lineValueInsert(master, line, name, value, type));
}

// An id of 0 means a new annex; any other id updates that row. The current time is taken when the
// statement is built, just before it runs.
void AnnexStore::saveAnnex(qint64 id, QDate day, const QString &registration, const QString &remark)
{
    db::runWriteBlock(m_session, db::OnWriteError::Raise, [&] {
        run(id ? annexUpdate(id, day, registration, remark)
               : annexInsert(day, QDateTime::currentDateTime(), registration, remark));
    });
}

void AnnexStore::saveKindValues(qint64 id, int kind, bool change,
                                const std::vector<AnnexValue> &values)
{
    // In add mode (change false) the MASTER row is inserted first and then every value is
    // inserted. In change mode existing names are updated and missing ones are added.
    db::runWriteBlock(m_session, db::OnWriteError::Raise, [&] {
        // The MASTER row comes first; a change of a kind that has none yet adds it too.
        if (!change || !MasterRowExists(id, kind))
            SaveAnnexValue(id, kind, false, QStringLiteral("MASTER"), QStringLiteral("MASTER"),
                           QStringLiteral("S"));
        for (const AnnexValue &v : values)
            SaveAnnexValue(id, kind, change, v.value, v.name, v.type);
    });
}

qint64 AnnexStore::saveLine(qint64 id, int kind, qint64 line, const std::vector<AnnexValue> &values)
{
    // Built once as text; the database evaluates it again in every statement that embeds it.
    const QString master = masterSubquery(id, kind);
    // Captured by reference so the number chosen inside the write block is the one returned.
    qint64 number = line;
    db::runWriteBlock(m_session, db::OnWriteError::Raise, [&] {
        // Checked inside the write block, before any statement runs. The Exception therefore ends
        // the block with nothing written.
        if (!MasterRowExists(id, kind))
            throw Exception(noMasterMessage());
        // A new line takes its number inside the write, so two workstations never share one.
        if (number == 0)
            number = NextLineNumber(master);
        for (const AnnexValue &v : values)
            SaveLineValue(master, number, line != 0, v.value, v.name, v.type);
    });
    return number;
}

// Grid edits address the row by its own id, so no kind or name lookup runs.
void AnnexStore::updateValue(qint64 idDogNnDet, const QString &value)
{
    db::runWriteBlock(m_session, db::OnWriteError::Raise,
                      [&] { run(storedValueUpdate(idDogNnDet, value)); });
}

void AnnexStore::updateLineValue(qint64 idDogNnDet1, const QString &value)
{
    db::runWriteBlock(m_session, db::OnWriteError::Raise,
                      [&] { run(storedLineValueUpdate(idDogNnDet1, value)); });
}

void AnnexStore::deleteKind(qint64 id, int kind)
{
    db::runWriteBlock(m_session, db::OnWriteError::Raise, [&] {
        // Lines go first, because their delete finds them through the MASTER row that the next
        // statement removes.
        run(kindLinesDelete(id, kind));
        run(kindValuesDelete(id, kind));
    });
}

void AnnexStore::deleteLine(qint64 id, int kind, qint64 line)
{
    // Needs the kind's MASTER row to still exist, since the statement reaches the lines through
    // it.
    db::runWriteBlock(m_session, db::OnWriteError::Raise, [&] { run(lineDelete(id, kind, line)); });
}

} // namespace vardel::annex
