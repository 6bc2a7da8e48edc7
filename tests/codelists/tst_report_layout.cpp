// Report layout maintenance without widgets: the editable data sets of rows, columns and the
// firm's identifiers, the filter by report kind, and the rules a row passes before it is stored.

#include "codelists/report_layout.h"
#include "common/errors.h"
#include "db/session.h"
#include "test_database.h"

#include <QTest>

using namespace vardel;
using namespace vardel::db;
using vardel::test::TestDatabase;

namespace {

// The workstation whose data sets are tested: a session of its own on the test database, so
// that the database's own session reads only what was committed.
struct Workstation
{
    explicit Workstation(TestDatabase &db)
    {
        // The path is set before LogOn, which opens the session on that database.
        session.LogonDatabase = db.path();
        session.LogOn();
    }
    TOracleSession session;
};

// Walks from the first record to the end, so it moves the current record; with a filter on, only
// matching records appear. Each record is its fields' strings joined by '|', e.g. "11|1|Kapital".
QStringList shown(TOracleDataSet &set)
{
    QStringList rows;
    for (set.First(); !set.Eof(); set.Next()) {
        QStringList values;
        for (int i = 0; i < set.fieldCount(); ++i)
            values << set.FieldByIndex(i).AsString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Catches Exception from common/errors.h and returns its message, or a null string when nothing is
// thrown; other exceptions escape.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("known");
        QTest::newRow("number") << "StevilcnaVrednost" << true;
        QTest::newRow("text") << "TekstnaVrednost" << true;
        QTest::newRow("day") << "DatumVrednost" << true;
        // Names are compared exactly: case and a trailing blank both count.
        QTest::newRow("lower case") << "stevilcnavrednost" << false;
        QTest::newRow("trailing blank") << "DatumVrednost " << false;
        QTest::newRow("empty") << "" << false;
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(bool, known);
        QCOMPARE(layout::isKnownFormat(format), known);
        // The three names come in this fixed order whatever the row.
        QCOMPARE(layout::formatNames(),
                 (QStringList{"StevilcnaVrednost", "TekstnaVrednost", "DatumVrednost"}));
    }

    void filterShowsOneKindInOrder()
    {
        TestDatabase db;
        // An extra column 0 for kind 11, which then shows first among the kind's columns.
        db.exec(
            QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (11, 0, 'Prvi', 'TekstnaVrednost')"));
        Workstation ws(db);
        // Both data sets are declared by the layout helpers before they are opened.
        TOracleDataSet rows(ws.session), columns(ws.session);
        layout::declareSIFVrstice(rows);
        layout::declareSIFStolpci(columns);
        rows.Open();
        columns.Open();
        // Rows and columns both carry the kind in ID_POROCILA, so one filter text serves both.
        for (TOracleDataSet *set : {&rows, &columns}) {
            set->setFilter(layout::kindFilter(11));
            set->setFiltered(true);
        }
        QCOMPARE(layout::kindFilter(11), QStringLiteral("ID_POROCILA = 11"));
        QCOMPARE(shown(rows),
                 (QStringList{"11|1|Kapital", "11|2|Kapitalske zahteve", "11|3|Presežek kapitala",
                              "11|4|Izpostavljenost do strank"}));
        QCOMPARE(shown(columns),
                 (QStringList{"11|0|Prvi|TekstnaVrednost", "11|1|Znesek|StevilcnaVrednost",
                              "11|2|Opis|TekstnaVrednost", "11|3|Datum|DatumVrednost",
                              "11|4|Delež|StevilcnaVrednost"}));
        // The grids' titles; the kind itself is not shown.
        QStringList titles;
        // The kind field is hidden (written as "-"); each other field carries its grid title.
        for (const FieldDef &f : columns.fieldDefs())
            titles << (f.visible ? f.label : QStringLiteral("-"));
        QCOMPARE(titles, (QStringList{"-", "Št.stolpca", "Naziv", "Format"}));
    }

    void newRowGetsTheShownKind()
    {
        TestDatabase db;
        Workstation ws(db);
        TOracleDataSet rows(ws.session);
        layout::declareSIFVrstice(rows);
        // The hook receives the shown kind, 12, and fills the new row's kind before it is stored.
        rows.BeforePost = [](TOracleDataSet &set) { layout::completeRow(set, 12); };
        rows.Open();
        // Only the row number and name are set; ID_POROCILA is left to completeRow.
        rows.Insert();
        rows.setFieldValue(QStringLiteral("IDVRSTICE"), 7);
        rows.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Nova 'vrstica'"));
        rows.Post();
        // An existing row keeps its kind (the new row stands first, where it was inserted).
        rows.setRecNo(2);
        rows.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Kapital skupaj"));
        rows.Post();
        // Read through the database's own session, so these rows prove the posts were committed;
        // the quotes in the name are stored as typed.
        QCOMPARE(db.rows(QStringLiteral("select ID_POROCILA, IDVRSTICE, NAZIV from "
                                        "NRS_VRSTICE where NAZIV like 'Nova%' or "
                                        "NAZIV like '%skupaj' order by ID_POROCILA")),
                 (QStringList{"1|1|Kapital skupaj", "12|7|Nova 'vrstica'"}));
        // Without a shown kind a new row is refused and stays in editing.
        rows.BeforePost = [](TOracleDataSet &set) { layout::completeRow(set, 0); };
        rows.Insert();
        rows.setFieldValue(QStringLiteral("IDVRSTICE"), 8);
        // The refusal is thrown from Post, and the data set stays in Insert state.
        QCOMPARE(errorOf([&] { rows.Post(); }), QStringLiteral("Najprej izberite poročilo."));
        QCOMPARE(rows.state(), TOracleDataSet::State::Insert);
    }

    void columnWithAnUnknownFormatIsNotStored_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::newRow("new column") << true;
        QTest::newRow("name changed on a column with a bad format") << false;
    }
    void columnWithAnUnknownFormatIsNotStored()
    {
        QFETCH(bool, insert);
        TestDatabase db;
        // A stored column whose format is not one of the known names, so editing it is refused
        // too.
        db.exec(QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (3, 9, 'Star', 'Znesek')"));
        Workstation ws(db);
        TOracleDataSet columns(ws.session);
        layout::declareSIFStolpci(columns);
        layout::ColumnCheck check = layout::ColumnCheck::Store;
        // Records the last verdict of checkColumn for kind 3.
        columns.BeforePost = [&](TOracleDataSet &set) { check = layout::checkColumn(set, 3); };
        columns.Open();
        columns.setFilter(layout::kindFilter(3));
        columns.setFiltered(true);
        // Snapshot for showing that a refused post leaves the visible rows unchanged.
        const QStringList before = shown(columns);
        if (insert) {
            columns.Insert();
            columns.setFieldValue(QStringLiteral("IDSTOLPCA"), 5);
            // Lower case is not a known format.
            columns.setFieldValue(QStringLiteral("FORMAT"), QStringLiteral("stevilcnavrednost"));
        } else {
            // The last of kind 3's filtered columns, the one with the unknown format.
            columns.Last();
            columns.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Nov naziv"));
        }
        // Post does not throw: checkColumn returns Refuse, the edit is dropped and the data set
        // goes back to Browse.
        columns.Post();
        QCOMPARE(check, layout::ColumnCheck::Refuse);
        QCOMPARE(columns.state(), TOracleDataSet::State::Browse);
        QCOMPARE(shown(columns), before);
        // The database still holds only the old column.
        QCOMPARE(db.rows(QStringLiteral("select IDSTOLPCA, NAZIV, FORMAT from NRS_STOLPCI "
                                        "where ID_POROCILA=3 and IDSTOLPCA>4")),
                 QStringList{"9|Star|Znesek"});

        // A known format is stored, the new column with the shown kind.
        columns.Insert();
        columns.setFieldValue(QStringLiteral("IDSTOLPCA"), 6);
        columns.setFieldValue(QStringLiteral("FORMAT"), QStringLiteral("DatumVrednost"));
        columns.Post();
        // Stored with kind 3 although no kind was set on the new column.
        QCOMPARE(check, layout::ColumnCheck::Store);
        QCOMPARE(db.rows(QStringLiteral("select ID_POROCILA, IDSTOLPCA, FORMAT from "
                                        "NRS_STOLPCI where IDSTOLPCA=6")),
                 QStringList{"3|6|DatumVrednost"});
    }

    void firmIdentifiers_data()
    {
        QTest::addColumn<QString>("registration");
        QTest::addColumn<QString>("swift");
        QTest::addColumn<QString>("registrationError");
        QTest::addColumn<QString>("swiftError");
        QTest::newRow("valid") << "5860571000"
                               << "LJBASI2XXXX"
                               << ""
                               << "";
        // An 8-character SWIFT code is accepted, and a one-digit registration number passes.
        QTest::newRow("eight-letter SWIFT") << "1"
                                            << "LJBASI2X"
                                            << ""
                                            << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "Vpišite matično številko."
                               << "Vpišite oznako zavezanca (SWIFT).";
        // Twelve characters is one over the 11 the SWIFT check allows.
        QTest::newRow("letters and too long")
            << "12A4"
            << "LJBASI2XXXXX"
            << "Matična številka sme vsebovati le števke."
            << "Oznaka zavezanca (SWIFT) ima lahko največ 11 znakov.";
        // The apostrophe passes checkSwift and must be stored as typed.
        QTest::newRow("blank inside") << "123 4"
                                      << "BPD'X"
                                      << "Matična številka sme vsebovati le števke."
                                      << "";
    }
    void firmIdentifiers()
    {
        QFETCH(QString, registration);
        QFETCH(QString, swift);
        QFETCH(QString, registrationError);
        QFETCH(QString, swiftError);
        // Each check returns its message, or an empty string when the value is accepted.
        QCOMPARE(layout::checkRegistrationNumber(registration), registrationError);
        QCOMPARE(layout::checkSwift(swift), swiftError);

        // Stored as typed and committed, or refused with the stored value kept.
        TestDatabase db;
        Workstation ws(db);
        TOracleDataSet mts(ws.session), sw(ws.session);
        layout::declareMts(mts);
        layout::declareSwift(sw);
        // The hooks run the same checks when Post is called.
        mts.BeforePost = &layout::beforePostMts;
        sw.BeforePost = &layout::beforePostSwift;
        mts.Open();
        sw.Open();
        mts.setFieldValue(QStringLiteral("NZV"), registration);
        sw.setFieldValue(QStringLiteral("NZV"), swift);
        // A refused post throws the check's message followed by one more sentence.
        const QString mtsError = errorOf([&] { mts.Post(); });
        const QString swError = errorOf([&] { sw.Post(); });
        QCOMPARE(mtsError, registrationError.isEmpty()
                               ? QString()
                               : registrationError + QStringLiteral(" Sprememba ni shranjena."));
        QCOMPARE(swError, swiftError.isEmpty()
                              ? QString()
                              : swiftError + QStringLiteral(" Sprememba ni shranjena."));
        // After a refusal the values already in the database (1234567 and BPDXSI2XXXX) remain,
        // both stored and in the field.
        QCOMPARE(mts.state(), TOracleDataSet::State::Browse);
        QCOMPARE(db.rows(QStringLiteral("select NZV from NRS_SIF where SSF='MatSteZav'")),
                 QStringList{registrationError.isEmpty() ? registration : "1234567"});
        QCOMPARE(db.rows(QStringLiteral("select NZV from NRS_SIF where SSF='OznakaZavezanca'")),
                 QStringList{swiftError.isEmpty() ? swift : "BPDXSI2XXXX"});
        QCOMPARE(mts.Field(QStringLiteral("NZV")).AsString(),
                 registrationError.isEmpty() ? registration : QStringLiteral("1234567"));
    }

    void missingIdentifierRowIsCreated()
    {
        // Without demo data, so NRS_SIF starts out empty.
        TestDatabase db(/*demo=*/false);
        Workstation ws(db);
        TOracleDataSet mts(ws.session);
        layout::declareMts(mts);
        mts.BeforePost = &layout::beforePostMts;
        mts.Open();
        // No identifier row exists, yet a value can still be set on the data set.
        QVERIFY(mts.IsEmpty());
        mts.setFieldValue(QStringLiteral("NZV"), QStringLiteral("7654321"));
        mts.Post();
        // Post creates the single NRS_SIF row, under the list name MatSteZav with code 1.
        QCOMPARE(db.rows(QStringLiteral("select * from NRS_SIF")),
                 QStringList{"MatSteZav|1||7654321|D|0"});
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, since no widget is used here.
QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
