// The program's statement texts, exactly as the program sends them, run on a seeded embedded
// database: each row runs a statement (with its binds) and compares the rows it leaves.

#include "common/errors.h"
#include "db/session.h"
#include "test_database.h"

#include <QTest>

using namespace vardel;
using namespace vardel::db;
using vardel::test::TestDatabase;

// Registers the map of bind names to values as a data column type, so each data row can carry its
// own binds into statement().
Q_DECLARE_METATYPE(QVariantMap)

namespace {

// Headers 1 (CAP00001, day 01.03.2026) and 2 (LIK00002, same day), sub-reports 00000 and
// 00001 of header 1, cells of each, and an annex.
const QStringList kSeed = {
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
    "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('01.03.2026', 1, 1, "
    "'BPDXSI2XXXX', 'CAP00001', 'M', 'POS', 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
    "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('01.03.2026', 3, 2, "
    "'BPDXSI2XXXX', 'LIK00002', 'M', null, 0)",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
    "TIPPOROCILA, IRBKATEGORIJA, ECAI) VALUES ('01.03.2026', 11, 0, '00000', 1, 'CRSA', '3', "
    "'Agencija')",
    "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
    "TIPPOROCILA) VALUES ('01.03.2026', 12, 1, '00001', 1, 'CRSECSA')",
    " INSERT INTO NRS_DOG_DETAILS VALUES ( '01.03.2026' , 1 , 1 , 1 , 1, '1234,5' , null , null  , "
    "0 )",
    " INSERT INTO NRS_DOG_DETAILS VALUES ( '01.03.2026' , 1 , 1 , 2 , 3, null , '31.12.2008' , "
    "null  , 0 )",
    " INSERT INTO NRS_DOG_DETAILS VALUES ( '01.03.2026' , 11 , 0 , 1 , 2, null , null , 'Opis' , "
    "1)",
    " INSERT INTO NRS_DOG_DETAILS VALUES ( '01.03.2026' , 3 , 2 , 1 , 1, '7' , null , null , 0 )",
};

// Lists the cells of a report. It joins each detail row to the row and column definitions of the
// same report number. Vrednost picks the value by the column's FORMAT: number, date, or otherwise
// text, each cast to VARCHAR(100). For example, a StevilcnaVrednost cell shows VREDNOST_S as
// '1234,5'. The text ends without a WHERE, so callers add their conditions as further lines.
const QString kCellList = QStringLiteral(
    "select V.NAZIV as NazivVrs, S.Naziv as NazivSto,\n"
    "(CASE WHEN S.FORMAT='StevilcnaVrednost' THEN CAST(D.VREDNOST_S as VARCHAR(100)) WHEN "
    "S.FORMAT='DatumVrednost' THEN CAST(D.VREDNOST_D as VARCHAR(100)) ELSE CAST(D.VREDNOST_T as "
    "VARCHAR(100)) END) as Vrednost,\n"
    "D.IDVRSTICE, D.IDSTOLPCA, D.VREDNOST_D, D.VREDNOST_S, D.VREDNOST_T, D.Dan, D.POROCILO, "
    "D.ID_POROCILA, S.FORMAT\n"
    "from NRS_DOG_DETAILS D JOIN NRS_Vrstice V ON D.IDVRSTICE=V.IDVRSTICE AND "
    "V.ID_POROCILA=D.POROCILO\n"
    "JOIN NRS_Stolpci S  ON D.IDSTOLPCA=S.IDSTOLPCA AND S.ID_POROCILA=D.POROCILO");

// Gives the current year in two digits, e.g. "26" in 2026. It is the KRT key of the StDatoteke
// counter rows. It is read when the data is built, so the statements and setup rows match whatever
// year the tests run in.
QString yy()
{
    return QDate::currentDate().toString(QStringLiteral("yy"));
}

} // namespace

class TestStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row has: setup statements run before the statement, the statement's lines as the
    // program sends them, its binds, an optional check query, and the expected rows. A row's
    // values are joined by '|', and a null or empty value shows as nothing between two bars.
    void statement_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QVariantMap>("binds");
        QTest::addColumn<QString>("check"); // empty: the rows of the statement itself
        QTest::addColumn<QStringList>("expected");

        // Rows without binds share this empty map.
        const QVariantMap none;
        // The statement itself only has to run. The non-empty check limits the comparison to SIF
        // below 13, so only the report codes of the catalogue are compared.
        QTest::newRow("report catalogue")
            << QStringList{}
            << QStringList{" select * from NRS_SIF ", " where ssf='Porocila' ", " ORDER BY SIF "}
            << none << "select SIF from NRS_SIF where ssf='Porocila' and SIF<13 ORDER BY SIF"
            << QStringList{"1", "2", "3", "4", "5", "11", "12"};
        // Parent is an integer column compared with the text '0'. All six NRS_SIF columns come
        // back, joined by bars.
        QTest::newRow("groups: integer column compared with '0'")
            << QStringList{}
            << QStringList{" select * from NRS_SIF ", " where ssf='Porocila' and Parent='0' "}
            << none << ""
            << QStringList{"Porocila|1|CAP|Kapitalska ustreznost|D|0",
                           "Porocila|2|IZP|Izpostavljenosti|D|0", "Porocila|3|LIK|Likvidnost|D|0",
                           "Porocila|4|NAL|Naložbe|D|0",
                           "Porocila|5|PREKLICI|Preklici poročil|D|0"};
        // The value comes from the rows the test database seeds in NRS_SIF.
        QTest::newRow("registration number")
            << QStringList{}
            << QStringList{" select NZV as MatSteZav from NRS_SIF WHERE SSF='MatSteZav' "} << none
            << "" << QStringList{"1234567"};
        // MAXIdPor is the highest header number plus one: the seeded headers 1 and 2 give 3.
        // PorNZV is the KRT of report 3, LIK. The counter subquery finds no StDatoteke row for
        // this year, so MaxStDat is null and the row ends with an empty field.
        QTest::newRow("group choice: seven lines")
            << kSeed
            << QStringList{" SELECT NZV, (select NVL(MAX(ID_POROCILA),-1)+1 FROM NRS_DOG ",
                           " WHERE ID_POROCILA_PARENT=0 ",
                           " ) AS MAXIdPor, (select KRT from NRS_SIF WHERE SSF='Porocila' and  "
                           "SIF=:ID_POROCILA) as PorNZV, ",
                           " (select NZV from NRS_SIF WHERE SSF='MatSteZav') as MatSteZav, ",
                           " (select Cast(NZV as Integer)+1 from NRS_SIF WHERE SSF='StDatoteke' "
                           "and KRT='" +
                               yy() + "') as MaxStDat ",
                           " FROM NRS_SIF ",
                           " where SSF='OznakaZavezanca' "}
            << QVariantMap{{"ID_POROCILA", 3}} << "" << QStringList{"BPDXSI2XXXX|3|LIK|1234567|"};
        // The largest numeric sub-report reference among the seeded '00000' and '00001' is 1, so
        // the next number is 1+1 = 2. Report 11's KRT is CRSA.
        QTest::newRow("next sub-report number")
            << kSeed
            << QStringList{" SELECT NZV, (select NVL(max(CAST(REFSTPOROCILA as INTEGER))+1,0) FROM "
                           "NRS_DOG ",
                           " where ID_POROCILA_PARENT<>0 ",
                           " ) AS MAXIdPor, (select KRT from NRS_SIF WHERE SSF='Porocila' and  "
                           "SIF=:ID_POROCILA) as PorNZV FROM NRS_SIF ",
                           " where SSF='OznakaZavezanca' "}
            << QVariantMap{{"ID_POROCILA", 11}} << "" << QStringList{"BPDXSI2XXXX|2|CRSA"};
        // This is the same statement on a database without seeded sub-reports. MAX over no rows is
        // null, null+1 stays null, and NVL turns it into 0.
        QTest::newRow("first sub-report number is 0")
            << QStringList{}
            << QStringList{" SELECT NZV, (select NVL(max(CAST(REFSTPOROCILA as INTEGER))+1,0) FROM "
                           "NRS_DOG ",
                           " where ID_POROCILA_PARENT<>0 ",
                           " ) AS MAXIdPor, (select KRT from NRS_SIF WHERE SSF='Porocila' and  "
                           "SIF=:ID_POROCILA) as PorNZV FROM NRS_SIF ",
                           " where SSF='OznakaZavezanca' "}
            << QVariantMap{{"ID_POROCILA", 11}} << "" << QStringList{"BPDXSI2XXXX|0|CRSA"};
        // The day is written as a dd.mm.yyyy literal. The check finds the row by its reference and
        // the same literal.
        QTest::newRow("header insert with day literal, then find it by reference")
            << QStringList{}
            << QStringList{" Insert into NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                           "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT "
                           ") ",
                           " Values ( '12.12.2026' , 1 , 7, 'BPDXSI2XXXX', 'CAP00007',  'Q',  "
                           "'POS' , 0 ) "}
            << none
            << "select DAN, REFSTPOROCILA, OBDOBJE_POROCILA from NRS_DOG WHERE "
               "REFSTPOROCILA='CAP00007' AND DAN='12.12.2026'"
            << QStringList{"12.12.2026|CAP00007|Q"};
        // A null day and an empty reference both read back as empty fields, so the check shows
        // "5||".
        QTest::newRow("PREKLICI header with null day and form")
            << QStringList{}
            << QStringList{" Insert into NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                           "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT "
                           ") ",
                           " Values ( null , 5 , 0, 'BPDXSI2XXXX', '',  null , null , 0 ) "}
            << none << "select POROCILO, DAN, REFSTPOROCILA from NRS_DOG" << QStringList{"5||"};
        // The QDate bind matches the day stored from the '01.03.2026' literal. Only the two
        // sub-reports whose parent is header 1 come back, and their unset columns show as empty
        // fields.
        QTest::newRow("header lookup by day bind")
            << kSeed
            << QStringList{"select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, TIPPOROCILA, "
                           "IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, VALUTA, TRG, BLAGO, "
                           "SAKATEGORIJA, ID_POROCILA_PARENT, ECAI from NRS_DOG",
                           "WHERE ID_POROCILA_PARENT=:ID_POROCILA_PARENT", "AND DAN=:DAN"}
            << QVariantMap{{"ID_POROCILA_PARENT", 1}, {"DAN", QDate(2026, 3, 1)}} << ""
            << QStringList{"01.03.2026|11|0|00000|CRSA|3|||||||1|Agencija",
                           "01.03.2026|12|1|00001|CRSECSA||||||||1|"};
        // The setup adds this year's counter row with NZV 1. The update overwrites it with the
        // text '8'.
        QTest::newRow("counter update of a new header")
            << QStringList{"INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '" + yy() +
                           "', 1, 'D', 0 ) "}
            << QStringList{" UPDATE NRS_SIF set NZV = CAST((8) as VARCHAR(50)) WHERE "
                           "SSF='StDatoteke' AND KRT='" +
                           yy() + "' "}
            << none << "select NZV from NRS_SIF where SSF='StDatoteke'" << QStringList{"8"};
        // The counter text is cast to a number, raised by one and cast back, so NZV 1 becomes 2.
        QTest::newRow("counter advance after an export")
            << QStringList{"INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '" + yy() +
                           "', 1, 'D', 0 ) "}
            << QStringList{" UPDATE NRS_SIF set NZV = CAST((CAST(NZV as INTEGER)+1) as "
                           "VARCHAR(50)) WHERE SSF='StDatoteke' AND KRT='" +
                           yy() + "' "}
            << none
            << " select Cast(NZV as Integer) from NRS_SIF WHERE SSF='StDatoteke' and KRT='" + yy() +
                   "' "
            << QStringList{"2"};
        // Only the CAP00001 header matches. The LIK00002 header keeps period M, and its null form
        // shows as an empty field.
        QTest::newRow("update of period and form by reference and day")
            << kSeed
            << QStringList{" UPDATE NRS_DOG SET OBDOBJE_POROCILA='L', OBLIKA_POROCILA='KON' ",
                           " WHERE REFSTPOROCILA='CAP00001' AND DAN='01.03.2026' "}
            << none
            << "select OBDOBJE_POROCILA, OBLIKA_POROCILA from NRS_DOG where ID_POROCILA_PARENT=0 "
               "order by ID_POROCILA"
            << QStringList{"L|KON", "M|"};
        // Sub-report 00001 also has ID_POROCILA 1, but its POROCILO is 12. The POROCILO=1
        // condition keeps it, so three of the four rows remain.
        QTest::newRow("header delete keeps the sub-report with the same number")
            << kSeed
            << QStringList{"DELETE FROM NRS_DOG ", "WHERE ID_POROCILA=1", "AND DAN='01.03.2026' ",
                           "AND POROCILO=1"}
            << none << "select REFSTPOROCILA from NRS_DOG order by REFSTPOROCILA"
            << QStringList{"00000", "00001", "LIK00002"};
        // BLAGO given '' reads back empty. The doubled quote in 'O''Brien' is stored as one quote,
        // and the Slovenian letters come back unchanged.
        QTest::newRow("sub-report insert: hidden as null, shown empty as empty text")
            << QStringList{}
            << QStringList{" Insert into NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                           "ID_POROCILA_PARENT, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, "
                           "VRSTALIST, VALUTA, TRG, BLAGO, ECAI, SAKATEGORIJA  ) ",
                           " Values ( '01.03.2026' , 11 , 4, '00004', 1 , 'CRSA' ,  '3',  'D' , "
                           "'T' , 'EUR' , 'XETR' , '' , 'O''Brien čšž' , '12' ) "}
            << none << "select IRBKATEGORIJA, VALUTA, TRG, BLAGO, ECAI, SAKATEGORIJA from NRS_DOG"
            << QStringList{"3|EUR|XETR||O'Brien čšž|12"};
        // The SET list is split across lines that begin with commas. The layer must join them into
        // one valid statement.
        QTest::newRow("sub-report update")
            << kSeed
            << QStringList{" UPDATE NRS_DOG SET DAN='01.03.2026' ", " , VALUTA='USD' ",
                           " , SAKATEGORIJA='5' ", " WHERE REFSTPOROCILA='00001' ",
                           " AND DAN='01.03.2026' "}
            << none << "select VALUTA, SAKATEGORIJA from NRS_DOG where REFSTPOROCILA='00001'"
            << QStringList{"USD|5"};
        // The binds pick header 1 of report 1. Its two seeded cells come back: a number cell,
        // whose Vrednost is VREDNOST_S, and a date cell, whose Vrednost is VREDNOST_D,
        // '31.12.2008'.
        QTest::newRow("cell list of a report")
            << kSeed
            << (QStringList{kCellList, "where D.POROCILO=:POROCILO",
                            "and D.ID_POROCILA=:ID_POROCILA", "ORDER BY D.IDVRSTICE, D.IDSTOLPCA"})
            << QVariantMap{{"POROCILO", 1}, {"ID_POROCILA", 1}} << ""
            << QStringList{
                   "Kapital|Znesek|1234,5|1|1||1234,5||01.03.2026|1|1|StevilcnaVrednost",
                   "Kapitalske "
                   "zahteve|Datum|31.12.2008|2|3|31.12.2008|||01.03.2026|1|1|DatumVrednost"};
        // The check writes the day as '1.3.2026', without leading zeros, and still counts the row
        // stored as '01.03.2026'. The count is 1 only if day literals compare as days.
        QTest::newRow("existing cell check with a day bind")
            << kSeed << QStringList{"select * from NRS_DOG_DETAILS", "WHERE DAN=:DAN",
                                    "AND POROCILO=:POROCILO",        "AND ID_POROCILA=:ID_POROCILA",
                                    "AND IDVRSTICE=:IDVRSTICE",      "AND IDSTOLPCA=:IDSTOLPCA"}
            << QVariantMap{{"DAN", QDate(2026, 3, 1)},
                           {"POROCILO", 1},
                           {"ID_POROCILA", 1},
                           {"IDVRSTICE", 2},
                           {"IDSTOLPCA", 3}}
            << "select count(*) from NRS_DOG_DETAILS WHERE DAN='1.3.2026' AND IDVRSTICE=2"
            << QStringList{"1"};
        // The empty text given to the number column VREDNOST_S is stored as null, so the check
        // counts exactly one null row.
        QTest::newRow("cell insert: number with a decimal comma, empty number as null")
            << QStringList{}
            << QStringList{" INSERT INTO NRS_DOG_DETAILS VALUES ( '05.01.2026' , 1 , 3 , 1 , 4, '' "
                           ", null , null  , 0 )"}
            << none << "select count(*) from NRS_DOG_DETAILS where VREDNOST_S is null"
            << QStringList{"1"};
        // A negative value with a decimal comma goes into the number column and reads back in the
        // same form, '-2,25'.
        QTest::newRow("cell change: only the value")
            << kSeed
            << QStringList{"UPDATE NRS_DOG_DETAILS SET VREDNOST_S = '-2,25' ",
                           "WHERE DAN='01.03.2026' ",
                           "AND POROCILO=1",
                           "AND ID_POROCILA=1",
                           "AND IDVRSTICE=1",
                           "AND IDSTOLPCA=1",
                           "AND ID_POROCILA_PARENT=0"}
            << none << "select VREDNOST_S from NRS_DOG_DETAILS where POROCILO=1 and IDSTOLPCA=1"
            << QStringList{"-2,25"};
        // The seed holds four cells. Deleting the date cell of header 1 leaves 3.
        QTest::newRow("cell delete")
            << kSeed
            << QStringList{"DELETE FROM NRS_DOG_DETAILS ",
                           "WHERE DAN='01.03.2026' ",
                           "AND POROCILO=1",
                           "AND ID_POROCILA=1",
                           "AND IDVRSTICE=2",
                           "AND IDSTOLPCA=3"}
            << none << "select count(*) from NRS_DOG_DETAILS" << QStringList{"3"};
        // D.* is followed by S.Nzv and S.KRT. Only headers, with parent 0, come back in ID order,
        // and their many null columns show as empty fields.
        QTest::newRow("review tree")
            << kSeed
            << QStringList{"select D.*, S.Nzv, S.KRT from NRS_DOG D, NRS_SIF S",
                           "where D.POROCILO=S.SIF AND S.SSF='Porocila'", "AND dan=:Dan",
                           "and id_porocila_parent=0", "order by id_porocila"}
            << QVariantMap{{"Dan", QDate(2026, 3, 1)}} << ""
            << QStringList{
                   "01.03.2026|1|1|BPDXSI2XXXX|CAP00001|M|POS|||||||||0||Kapitalska ustreznost|CAP",
                   "01.03.2026|3|2|BPDXSI2XXXX|LIK00002|M||||||||||0||Likvidnost|LIK"};
        // Both setup rows number themselves with NVL(MAX)+1, so they get 1 and 2. The second row's
        // create date, 12/01/2026 in mm/dd order, is 01.12.2026, the later date, so it comes
        // first. Its null OPOMBA leaves the trailing field empty.
        QTest::newRow("annex insert and list newest first")
            << QStringList{"INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME, "
                           "MATICNA_STE_ZAV, OPOMBA) VALUES "
                           "((SELECT NVL(MAX(ID_DOG_NN),0)+1 FROM NRS_DOG_NN), "
                           "TO_DATE('01/02/2026','mm/dd/yyyy'), "
                           "TO_DATE('01/02/2026 09:00:00','mm/dd/yyyy hh24:mi:ss'), 1234567, "
                           "'prvi')",
                           "INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME, "
                           "MATICNA_STE_ZAV, OPOMBA) VALUES "
                           "((SELECT NVL(MAX(ID_DOG_NN),0)+1 FROM NRS_DOG_NN), "
                           "TO_DATE('12/01/2026','mm/dd/yyyy'), "
                           "TO_DATE('01/03/2026 10:00:00','mm/dd/yyyy hh24:mi:ss'), 1234567, NULL)"}
            << QStringList{"select * from NRS_DOG_NN",
                           "order by create_date desc, create_time desc"}
            << none << ""
            << QStringList{"2|01.12.2026|03.01.2026 10:00:00|1234567|",
                           "1|02.01.2026|02.01.2026 09:00:00|1234567|prvi"};
        // One MASTER line exists for report 2. COUNT gives 1, and +1 makes the next ordinal 2.
        QTest::newRow("annex values, MASTER row and ordinal")
            << QStringList{"INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME, "
                           "MATICNA_STE_ZAV, OPOMBA) VALUES (1, NULL, NULL, NULL, NULL)",
                           "INSERT INTO NRS_DOG_NN_DETAILS (IDDOGNNDET, ID_DOG_NN, REPORT_NR, "
                           "DATA_TYPE, DATA_NAME, DATA_VALUE) VALUES "
                           "((SELECT Nvl(MAX(IDDOGNNDET),0)+1 from NRS_DOG_NN_DETAILS), 1, 2, 'S', "
                           "'MASTER', 'MASTER')",
                           "INSERT INTO NRS_DOG_NN_DETAILS (IDDOGNNDET, ID_DOG_NN, REPORT_NR, "
                           "DATA_TYPE, DATA_NAME, DATA_VALUE) VALUES "
                           "((SELECT Nvl(MAX(IDDOGNNDET),0)+1 from NRS_DOG_NN_DETAILS), 1, 2, 'S', "
                           "'Opomba', 'a''b')"}
            << QStringList{"SELECT (NVL(COUNT(*),0)+1) AS ZAPSTPOR FROM NRS_DOG_NN D JOIN "
                           "NRS_DOG_NN_DETAILS DD ON D.ID_DOG_NN=DD.ID_DOG_NN AND "
                           "DD.DATA_NAME='MASTER' AND DD.REPORT_NR=2"}
            << none << "" << QStringList{"2"};
        QTest::newRow("annex detail lines: text binds against integer columns")
            << QStringList{"INSERT INTO NRS_DOG_NN_DETAILS VALUES (5, 1, 0, 'S', 'MASTER', "
                           "'MASTER')",
                           "INSERT INTO NRS_DOG_NN_DETAILS1 (IDDOGNNDET1, IDDOGNNDET, DETAIL_NR, "
                           "DATA_TYPE, DATA_NAME, DATA_VALUE) VALUES "
                           "((SELECT Nvl(MAX(IDDOGNNDET1),0)+1 from NRS_DOG_NN_DETAILS1), 5, 1, "
                           "'S', 'Naziv', 'x')",
                           "INSERT INTO NRS_DOG_NN_DETAILS1 (IDDOGNNDET1, IDDOGNNDET, DETAIL_NR, "
                           "DATA_TYPE, DATA_NAME, DATA_VALUE) VALUES "
                           "((SELECT Nvl(MAX(IDDOGNNDET1),0)+1 from NRS_DOG_NN_DETAILS1), 5, 2, "
                           "'S', 'Naziv', 'y')"}
            << QStringList{"select MAX(DETAIL_NR) AS MAXDETAIL from NRS_DOG_NN_DETAILS1",
                           "where IDDOGNNDET=(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE",
                           "ID_DOG_NN=:ID AND", "REPORT_NR=:REPORT AND",
                           "DATA_NAME='MASTER' AND DATA_VALUE='MASTER')"}
            << QVariantMap{{"ID", QStringLiteral("1")}, {"REPORT", QStringLiteral("0")}} << ""
            << QStringList{"2"};
        // The closing bracket is followed directly by AND. The delete removes detail 1 and leaves
        // detail 2.
        QTest::newRow("annex line delete without a blank before AND")
            << QStringList{"INSERT INTO NRS_DOG_NN_DETAILS VALUES (5, 1, 0, 'S', 'MASTER', "
                           "'MASTER')",
                           "INSERT INTO NRS_DOG_NN_DETAILS1 VALUES (1, 5, 1, 'S', 'Naziv', 'x')",
                           "INSERT INTO NRS_DOG_NN_DETAILS1 VALUES (2, 5, 2, 'S', 'Naziv', 'y')"}
            << QStringList{"DELETE FROM NRS_DOG_NN_DETAILS1 WHERE IDDOGNNDET=(SELECT IDDOGNNDET "
                           "FROM NRS_DOG_NN_DETAILS WHERE "
                           "ID_DOG_NN=1 AND REPORT_NR=0 AND DATA_NAME='MASTER' AND "
                           "DATA_VALUE='MASTER')AND DETAIL_NR=1"}
            << none << "select DETAIL_NR from NRS_DOG_NN_DETAILS1" << QStringList{"2"};
        // The SWIFT code comes from the OSB row the test database seeds with SFOSB 2.
        QTest::newRow("firm's SWIFT from the host table")
            << QStringList{} << QStringList{"SELECT SWIFT FROM OSB WHERE SFOSB=2"} << none << ""
            << QStringList{"BPDXSI2XXXX"};
        // The statement must accept N.rowid next to N.*. The check then reads the seeded NZV
        // through the same alias.
        QTest::newRow("settings grid with rowid")
            << QStringList{}
            << QStringList{"select N.rowid, N.* from NRS_SIF N", "where N.SSF='MatSteZav'"} << none
            << "select NZV from NRS_SIF N where N.SSF='MatSteZav'" << QStringList{"1234567"};
    }

    // This runs one data row on a new seeded embedded database. The setup runs through db.exec.
    // The lines replace the query's text, and each bind is declared by the type of its value. If
    // there is no check, the rows the statement returns are compared. Otherwise the statement's
    // changes are committed and the check query's rows are compared.
    void statement()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, lines);
        QFETCH(QVariantMap, binds);
        QFETCH(QString, check);
        QFETCH(QStringList, expected);
        TestDatabase db;
        for (const QString &s : setup)
            db.exec(s);
        TOracleQuery q(db.session());
        // Assigning replaces the whole text, so each list entry stays one line, as the program
        // sends them.
        q.SQL() = lines;
        for (auto it = binds.cbegin(); it != binds.cend(); ++it) {
            // Any value that is neither a text nor a date, such as the ints in the maps, is bound
            // as an integer.
            BindKind kind = BindKind::Integer;
            if (it.value().typeId() == QMetaType::QString)
                kind = BindKind::String;
            else if (it.value().typeId() == QMetaType::QDate)
                kind = BindKind::Date;
            q.DeclareBind(it.key(), kind);
            q.BindValue(it.key(), it.value());
        }
        q.Execute();
        QStringList rows;
        if (check.isEmpty()) {
            // Each returned row is read in order until Eof. Each value is read by its column name
            // and joined with '|', matching the form of the expected strings.
            for (; !q.Eof(); q.Next()) {
                QStringList values;
                for (int c = 0; c < q.FieldCount(); ++c)
                    values << q.FieldText(q.FieldName(c));
                rows << values.join(QLatin1Char('|'));
            }
        } else {
            // Commits so the statement's writes are stored before the check query reads them back.
            db.session().Commit();
            rows = db.rows(check);
        }
        QCOMPARE(rows, expected);
    }

    // This copies the day 01.03.2026 to 30.04.2026. NRS_COPY first maps each old header and
    // sub-report number to a new one. Then headers, sub-reports and cells are inserted under the
    // new day, with their numbers and parent links renumbered through that map.
    void copyOfADay()
    {
        // The copy's statements renumber headers and sub-reports through NRS_COPY.
        TestDatabase db;
        for (const QString &s : kSeed)
            db.exec(s);
        // A header on another day with ID 41 makes 41 the highest header number. New header
        // numbers therefore start at 41+1+ROWNUM, i.e. 43 and 44.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                               "ID_POROCILA_PARENT) VALUES ('01.02.2026', 1, 41, 'CAP00041', 0)"));
        // A PREKLICI header (report 5) on the copied day. The POROCILO<>5 conditions leave it out
        // of both the map and the copy.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                               "ID_POROCILA_PARENT) VALUES ('01.03.2026', 5, 3, 'PRE00003', 0)"));
        const QDate from(2026, 3, 1), to(2026, 4, 30);
        // Every statement filters by the source day, Dan. Only the statements that write rows also
        // bind the target day, NewDan.
        auto run = [&](const QStringList &lines, bool withNewDay) {
            TOracleQuery q(db.session());
            q.SQL() = lines;
            q.DeclareBind(QStringLiteral("Dan"), BindKind::Date);
            q.BindValue(QStringLiteral("Dan"), from);
            if (withNewDay) {
                q.DeclareBind(QStringLiteral("NewDan"), BindKind::Date);
                q.BindValue(QStringLiteral("NewDan"), to);
            }
            q.Execute();
        };
        // The map is built inside its own write block, which the Commit below closes.
        db.session().BeginReadWrite();
        {
            // Clears NRS_COPY before filling it, so mappings from an earlier copy cannot match the
            // OLD lookups below.
            TOracleQuery d(db.session());
            d.SQL() << QStringLiteral("DELETE FROM NRS_COPY");
            d.Execute();
        }
        // Maps the headers with PARENT 0: old 1 and 2 become 43 and 44.
        run({" INSERT INTO NRS_COPY ",
             " select 0 as Parent, Dan, ID_POROCILA as Old, (select NVL(MAX(ID_POROCILA),-1)+1 "
             "FROM NRS_DOG WHERE ID_POROCILA_PARENT=0)+ROWNUM as New from NRS_DOG ",
             " where dan=:Dan", " AND ID_POROCILA_Parent=0 ", " AND POROCILO<>5 "},
            false);
        // Maps the sub-reports under their header's old number. The highest sub-report number is
        // 1, so old 0 and 1 become 1+1+ROWNUM, i.e. 3 and 4.
        run({" INSERT INTO NRS_COPY ",
             " select ID_POROCILA_Parent as Parent, Dan, ID_POROCILA as Old, (select "
             "NVL(MAX(ID_POROCILA),-1)+1 FROM NRS_DOG WHERE ID_POROCILA_PARENT<>0)+ROWNUM as New "
             "from NRS_DOG ",
             " where dan=:Dan", " AND ID_POROCILA_Parent<>0 "},
            false);
        // The map must be committed and correct before the copy reads it. The check shows all four
        // pairs.
        db.session().Commit();
        QCOMPARE(db.rows(QStringLiteral(
                     "select PARENT, DAN, OLD, NEW from NRS_COPY order by PARENT, OLD")),
                 (QStringList{"0|01.03.2026|1|43", "0|01.03.2026|2|44", "1|01.03.2026|0|3",
                              "1|01.03.2026|1|4"}));

        db.session().BeginReadWrite();
        // Copies the headers. The new reference keeps the first three letters and adds the new
        // number. TO_CHAR(43,'00000') gives ' 00043' with a sign blank, and TRIM drops the blank,
        // so CAP00001 becomes CAP00043. ECAI is not copied.
        run({" INSERT INTO NRS_DOG ",
             " select :NewDan as DAN, POROCILO, (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA "
             "AND PARENT=0) as ID_POROCILA, OZNAKA_ZAVEZANCA, ",
             " concat(substr(REFSTPOROCILA,1,3),TRIM(TO_CHAR((select NEW from NRS_COPY WHERE "
             "OLD=N.ID_POROCILA AND PARENT=0), '00000'))) as REFSTPOROCILA, OBDOBJE_POROCILA, ",
             " OBLIKA_POROCILA, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, VALUTA, TRG, "
             "BLAGO, SAKATEGORIJA, ID_POROCILA_PARENT, NULL AS ECAI from NRS_DOG N ",
             " where N.dan=:Dan ", " AND N.ID_POROCILA_Parent=0 ", " AND N.POROCILO<>5 "},
            true);
        // Copies the sub-reports. Each gets its mapped number and the padded reference '00003' or
        // '00004'. Its parent is mapped through the header map, so 1 becomes 43.
        run({" INSERT INTO NRS_DOG ",
             " select :NewDan as DAN, POROCILO, (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA "
             "AND PARENT<>0) as ID_POROCILA, OZNAKA_ZAVEZANCA, ",
             " TRIM(TO_CHAR((select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA AND PARENT<>0), "
             "'00000')) as REFSTPOROCILA, OBDOBJE_POROCILA, ",
             " OBLIKA_POROCILA, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, VALUTA, TRG, "
             "BLAGO, SAKATEGORIJA, (CASE WHEN N.ID_POROCILA_PARENT=0 ",
             "   THEN 0 ELSE (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA_PARENT AND "
             "PARENT=0) END) as ID_POROCILA_PARENT, NULL AS ECAI from NRS_DOG N ",
             " where N.dan=:Dan ", " AND N.ID_POROCILA_Parent<>0 "},
            true);
        // Copies the cells. A cell's own number is looked up with PARENT equal to the cell's
        // parent, so header cells use the header map and sub-report cells use the sub-report map.
        // For the report 11 cell (number 0, parent 1), number 0 becomes 3. Its new parent comes
        // from the header map, because header 1's own parent, found through the report's parent in
        // NRS_SIF, is 0. So parent 1 becomes 43.
        run({" INSERT INTO NRS_DOG_DETAILS ",
             " select :NewDan as DAN, POROCILO, (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA "
             "AND PARENT=N.ID_POROCILA_PARENT) as ID_POROCILA, IDVRSTICE, IDSTOLPCA, ",
             " VREDNOST_S, VREDNOST_D, VREDNOST_T, (CASE WHEN ID_POROCILA_PARENT=0 THEN (select "
             "PARENT from NRS_COPY WHERE OLD=N.ID_POROCILA AND PARENT=N.ID_POROCILA_PARENT) ELSE ",
             " (select NEW from NRS_COPY WHERE OLD=N.ID_POROCILA_PARENT AND PARENT=(select "
             "DISTINCT ID_POROCILA_PARENT FROM NRS_DOG WHERE ID_POROCILA=N.ID_POROCILA_PARENT AND "
             "POROCILO=(select PARENT from NRS_SIF where ssf='Porocila' AND SIF=N.POROCILO))) ",
             " END) as ID_POROCILA_PARENT from NRS_DOG_DETAILS N ", " where N.dan=:Dan "},
            true);
        db.session().Commit();
        // The copied day holds the two headers, renumbered and re-referenced, and the two
        // sub-reports under header 43.
        QCOMPARE(
            db.rows(QStringLiteral("select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                                   "ID_POROCILA_PARENT, ECAI from NRS_DOG where DAN='30.04.2026' "
                                   "order by ID_POROCILA_PARENT, ID_POROCILA")),
            (QStringList{"30.04.2026|1|43|CAP00043|0|", "30.04.2026|3|44|LIK00044|0|",
                         "30.04.2026|11|3|00003|43|", "30.04.2026|12|4|00004|43|"}));
        // The four seeded cells are copied with their values. Only the sub-report cell's parent
        // changes, to 43.
        QCOMPARE(
            db.rows(QStringLiteral("select POROCILO, ID_POROCILA, IDVRSTICE, VREDNOST_S, "
                                   "VREDNOST_D, VREDNOST_T, ID_POROCILA_PARENT from "
                                   "NRS_DOG_DETAILS where DAN='30.04.2026' order by POROCILO")),
            (QStringList{"1|43|1|1234,5|||0", "1|43|2||31.12.2008||0", "3|44|1|7|||0",
                         "11|3|1|||Opis|43"}));
    }

    // Oracle conversions the embedded backend must reproduce exactly. Each query reads from OSB,
    // and only the first value is compared.
    void oracleConversions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The mask '00000' leaves one leading position for the sign. So 43 gives ' 00043', and -7
        // with '000' fills that position: '-007'. A number too wide for the mask gives '#' once
        // per mask digit plus one, i.e. '####' for '000'.
        QTest::newRow("TO_CHAR pads with a sign position")
            << "select '[' || TO_CHAR(43, '00000') || ']' from OSB"
            << "[ 00043]";
        QTest::newRow("TO_CHAR negative") << "select TO_CHAR(-7, '000') from OSB"
                                          << "-007";
        QTest::newRow("TO_CHAR overflow") << "select TO_CHAR(123456, '000') from OSB"
                                          << "####";
        QTest::newRow("CONCAT with NULL") << "select CONCAT(NULL, 'x') from OSB"
                                          << "x";
        QTest::newRow("NVL") << "select NVL(NULL, 5) from OSB"
                             << "5";
        // The text is read with a decimal comma, and 12,5 rounds up to 13.
        QTest::newRow("CAST rounds") << "select CAST('12,5' as Integer) from OSB"
                                     << "13";
        QTest::newRow("CAST of padded digits") << "select CAST('00012' as INTEGER) from OSB"
                                               << "12";
        // A number cast to text uses the decimal comma: 1234.5 gives '1234,5'.
        QTest::newRow("CAST number to VARCHAR uses the decimal comma")
            << "select CAST(1234.5 as VARCHAR(100)) from OSB"
            << "1234,5";
        QTest::newRow("CAST text to VARCHAR(n) keeps n characters")
            << "select CAST('abcdef' as VARCHAR(3)) from OSB"
            << "abc";
        // An empty text is null, so SWIFT<>'' is never true and the count is 0.
        QTest::newRow("empty text is NULL") << "select count(*) from OSB where SWIFT<>''"
                                            << "0";
        // The two date-times differ only in the seconds, so the comparison is true only if TO_DATE
        // keeps them.
        QTest::newRow("TO_DATE date-time keeps the seconds")
            << "select count(*) from OSB where TO_DATE('12/31/2026 23:59:58','mm/dd/yyyy "
               "hh24:mi:ss') > TO_DATE('12/31/2026 23:59:57','mm/dd/yyyy hh24:mi:ss')"
            << "1";
    }
    void oracleConversions()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        TestDatabase db;
        QCOMPARE(db.scalar(query), expected);
    }

    // Each bad statement must raise an EOracleError whose message starts with Oracle's own code
    // and text.
    void oracleErrors_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("CAST of a non-number") << "select CAST('12A' as INTEGER) from OSB"
                                              << "ORA-01722: invalid number";
        // The thousands dot in '1.234,5' makes the text no valid number for the number column.
        QTest::newRow("number column given a text")
            << "INSERT INTO NRS_DOG_DETAILS VALUES ('01.01.2026', 1, 1, 1, 1, '1.234,5', null, "
               "null, 0)"
            << "ORA-01722: invalid number";
        // There is no 31 February, so the day literal matches no valid date.
        QTest::newRow("day that does not exist")
            << "INSERT INTO NRS_DOG (DAN) VALUES ('31.02.2026')"
            << "ORA-01861: literal does not match format string";
        QTest::newRow("TO_DATE with a wrong month")
            << "select TO_DATE('13/01/2026','mm/dd/yyyy') from OSB"
            << "ORA-01843: not a valid month";
        QTest::newRow("integer column given a text")
            << "INSERT INTO NRS_VRSTICE VALUES (1, 'x', 'y')"
            << "ORA-01722: invalid number";
        // VREDNOST_D holds at most 10 characters, and '01.01.20261' has 11.
        QTest::newRow("text too long")
            << "INSERT INTO NRS_DOG_DETAILS (IDVRSTICE, IDSTOLPCA, VREDNOST_D) VALUES (1, 1, "
               "'01.01.20261')"
            << "ORA-12899: value too large for column NRS_DOG_DETAILS.VREDNOST_D (maximum: 10)";
    }
    // If the statement raises no EOracleError, got stays empty and the startsWith check fails.
    // Exceptions of other types leave the test function.
    void oracleErrors()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        TestDatabase db;
        QString got;
        try {
            db.exec(statement);
        } catch (const EOracleError &e) {
            got = e.message();
        }
        // Oracle's text; a backend may name the column after it.
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }

    // Days must compare and sort as dates, not as text. As text, '02.01.2027' would sort before
    // the others and '9.12.2026' after '10.12.2026'.
    void datesCompareAndSortAsDays()
    {
        TestDatabase db;
        db.exec(
            QStringLiteral("INSERT INTO NRS_DOG (DAN, REFSTPOROCILA) VALUES ('02.01.2027', 'A')"));
        db.exec(
            QStringLiteral("INSERT INTO NRS_DOG (DAN, REFSTPOROCILA) VALUES ('10.12.2026', 'B')"));
        db.exec(
            QStringLiteral("INSERT INTO NRS_DOG (DAN, REFSTPOROCILA) VALUES ('9.12.2026', 'C')"));
        QCOMPARE(db.rows(QStringLiteral("select REFSTPOROCILA from NRS_DOG order by DAN desc")),
                 (QStringList{"A", "B", "C"}));
        // '9.12.2026' is the same day as '09.12.2026', so the strict comparison leaves C out. B
        // and A come back in date order.
        QCOMPARE(db.rows(QStringLiteral(
                     "select REFSTPOROCILA from NRS_DOG where DAN > '09.12.2026' order by DAN")),
                 (QStringList{"B", "A"}));
        // The day literal also works on the left side of the comparison.
        QCOMPARE(
            db.rows(QStringLiteral("select REFSTPOROCILA from NRS_DOG where '10.12.2026' = DAN")),
            (QStringList{"B"}));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
