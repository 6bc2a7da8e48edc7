/*
 * Tests the code-list helpers against a test database: FillSIF loading one list from NRS_SIF into
 * a combo box through a data set, FindByKRT looking up an item by the code before its first
 * hyphen, chosenIndex and selectedCode reading the chosen item, and shortCode and exportCode
 * splitting an item's text. The FillSIF cases check both the combo box and the state the data set
 * is left in (its SQL lines, its filter on the list name and its record count), and that a later
 * call replaces any earlier list, choice and typed text. The helpers at the top build and read
 * combo boxes in the same text-plus-numeric-code form, so lookups can also be tested without a
 * database.
 */
#include "codelists/code_lists.h"
#include "common/errors.h"
#include "db/session.h"
#include "test_database.h"

#include <QComboBox>
#include <QTest>

using namespace vardel;

namespace {

// Every item as "text|code", in item order.
QStringList itemsOf(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i) + u'|' + QString::number(combo.itemData(i).toLongLong());
    return items;
}

// A main-window style combo box (drop-down: the user may also type) with the given texts,
// coded 1, 2, ...
void fill(QComboBox &combo, const QStringList &texts)
{
    // Cleared first, so fill can be used again on a combo box that already has items.
    combo.clear();
    for (int i = 0; i < texts.size(); ++i)
        addCodeItem(&combo, texts[i], i + 1);
}

// The message of the EListError that `action` raises; a null string when it raises none.
template <typename Action> QString listError(Action action)
{
    // Only EListError is caught; any other exception escapes and fails the test.
    try {
        action();
    } catch (const EListError &e) {
        return e.message();
    }
    // A default QString is null, which keeps "nothing thrown" apart from an empty message.
    return {};
}

} // namespace

class tst_CodeLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillSif_data();
    void fillSif();
    void fillSifClearsTextAndChoiceFirst_data();
    void fillSifClearsTextAndChoiceFirst();
    void fillSifQuotedListName();
    void fillSifDatabaseErrorLeavesComboAlone();

    void findByKrt_data();
    void findByKrt();

    void selectedCode();
    void selectedCodeWithoutChosenItem_data();
    void selectedCodeWithoutChosenItem();

    void shortCodes_data();
    void shortCodes();
};

void tst_CodeLists::fillSif_data()
{
    QTest::addColumn<QString>("list");
    // 0 stands for no parent and adds no WHERE line.
    QTest::addColumn<qint64>("parent");
    // Expected items as "text|code", in item order.
    QTest::addColumn<QStringList>("items");

    // Database order, not sorted: Q comes before P.
    QTest::newRow("periods") << "OBD" << qint64(0)
                             << QStringList{"M-Mesečno|1", "Q-Četrtletno|2", "P-Polletno|3",
                                            "L-Letno|4"};
    QTest::newRow("forms of CAP") << "OBL_CAP" << qint64(0)
                                  << QStringList{"POS-Posamično poročilo|1",
                                                 "KON-Konsolidirano poročilo|2"};
    QTest::newRow("numeric short codes")
        << "CAIRB" << qint64(0)
        << QStringList{"1-Centralne ravni držav|1", "2-Institucije|2", "3-Podjetja|3",
                       "4-Bančništvo na drobno|4", "5-Lastniški vrednostni papirji|5"};
    // Parent 1 holds the report entries coded 11 to 15, listed under their names alone.
    QTest::newRow("sub-reports of CAP by name")
        << "Porocila" << qint64(1)
        << QStringList{"CRSA|11", "CRSECSA|12", "CRSECIRB|13", "CRSECDETAILS|14",
                       "TRZNOTVEGANJE|15"};
    QTest::newRow("sub-reports of IZP")
        << "Porocila" << qint64(2) << QStringList{"VELIKEIZP|21", "SKUPINEOSEB|22"};
    // A parent without children gives an empty list rather than an error.
    QTest::newRow("group without sub-reports") << "Porocila" << qint64(3) << QStringList{};
    // Without a parent, entries of every level appear, the groups before their reports.
    QTest::newRow("every report") << "Porocila" << qint64(0)
                                  << QStringList{"Kapitalska ustreznost|1",
                                                 "Izpostavljenosti|2",
                                                 "Likvidnost|3",
                                                 "Naložbe|4",
                                                 "Preklici poročil|5",
                                                 "CRSA|11",
                                                 "CRSECSA|12",
                                                 "CRSECIRB|13",
                                                 "CRSECDETAILS|14",
                                                 "TRZNOTVEGANJE|15",
                                                 "VELIKEIZP|21",
                                                 "SKUPINEOSEB|22"};
    // A parent code restricts every list, also one whose entries have none.
    QTest::newRow("periods under a parent") << "OBD" << qint64(1) << QStringList{};
    // An unknown list gives no items and no error.
    QTest::newRow("unknown list") << "NIC" << qint64(0) << QStringList{};
    // The list name is compared exactly, so lower case finds nothing.
    QTest::newRow("list name is case-sensitive") << "obd" << qint64(0) << QStringList{};
}

void tst_CodeLists::fillSif()
{
    QFETCH(QString, list);
    QFETCH(qint64, parent);
    QFETCH(QStringList, items);

    test::TestDatabase database;
    db::TOracleDataSet odsSIF(database.session(), QStringLiteral("odsSIF"));
    QComboBox combo;
    // Editable, so currentText also shows the edit text that FillSIF must leave empty.
    combo.setEditable(true);

    FillSIF(odsSIF, list, parent, &combo);

    QCOMPARE(itemsOf(combo), items);
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QString());

    // The SQL is checked line by line; the WHERE line appears only for a positive parent, e.g.
    // parent 2 adds " WHERE Parent=2".
    QStringList sql{QStringLiteral(" SELECT * FROM NRS_SIF ")};
    if (parent > 0)
        sql << QStringLiteral(" WHERE Parent=") + QString::number(parent);
    QCOMPARE(odsSIF.SQL(), sql);
    // The data set stays open and filtered on the list until the next call.
    QVERIFY(odsSIF.Active());
    QVERIFY(odsSIF.filtered());
    // The list is picked by this filter on SSF rather than in the SQL, so one query serves every
    // list.
    QCOMPARE(odsSIF.filter(), QStringLiteral("SSF = '%1' ").arg(list));
    // RecordCount counts only the records that pass the filter, one for each item.
    QCOMPARE(odsSIF.RecordCount(), items.size());
}

void tst_CodeLists::fillSifClearsTextAndChoiceFirst_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("drop-down") << true;
    QTest::newRow("drop-down list") << false;
}

void tst_CodeLists::fillSifClearsTextAndChoiceFirst()
{
    QFETCH(bool, editable);

    test::TestDatabase database;
    db::TOracleDataSet odsSIF(database.session(), QStringLiteral("odsSIF"));
    QComboBox combo;
    combo.setEditable(editable);

    // A first fill, a choice and, for an editable box, a typed text, all of which the second fill
    // must remove.
    FillSIF(odsSIF, QStringLiteral("Porocila"), 1, &combo);
    combo.setCurrentIndex(2);
    if (editable)
        combo.setEditText(QStringLiteral("ročno vpisano"));

    // The same data set and combo box again, on another list and without a parent.
    FillSIF(odsSIF, QStringLiteral("OBL_CAP"), 0, &combo);
    QCOMPARE(itemsOf(combo),
             (QStringList{"POS-Posamično poročilo|1", "KON-Konsolidirano poročilo|2"}));
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QString());
    // chosenIndex agrees that nothing is chosen.
    QCOMPARE(chosenIndex(&combo), -1);
    // No WHERE line is left over from the earlier parent.
    QCOMPARE(odsSIF.SQL(), QStringList{QStringLiteral(" SELECT * FROM NRS_SIF ")});
    QCOMPARE(odsSIF.RecordCount(), 2);
}

void tst_CodeLists::fillSifQuotedListName()
{
    // A quote in the list name must end up inside the filter's literal, not end it.
    test::TestDatabase database;
    database.exec(
        QStringLiteral("INSERT INTO NRS_SIF VALUES ('O''X', 7, 'A', 'Apostrof', 'D', 0)"));
    db::TOracleDataSet odsSIF(database.session(), QStringLiteral("odsSIF"));
    QComboBox combo;

    FillSIF(odsSIF, QStringLiteral("O'X"), 0, &combo);

    QCOMPARE(itemsOf(combo), QStringList{"A-Apostrof|7"});
}

void tst_CodeLists::fillSifDatabaseErrorLeavesComboAlone()
{
    test::TestDatabase database;
    db::TOracleDataSet odsSIF(database.session(), QStringLiteral("odsSIF"));
    QComboBox combo;
    combo.setEditable(true);
    FillSIF(odsSIF, QStringLiteral("OBD"), 0, &combo);
    combo.setCurrentIndex(1);

    // With the table gone, the data set's next open inside FillSIF fails.
    database.exec(QStringLiteral("DROP TABLE NRS_SIF"));
    QVERIFY_THROWS_EXCEPTION(EOracleError, FillSIF(odsSIF, QStringLiteral("OBL_CAP"), 0, &combo));

    // The error is raised before the combo box is touched, so the four OBD items and the chosen
    // text remain.
    QCOMPARE(combo.count(), 4);
    QCOMPARE(combo.currentText(), QStringLiteral("Q-Četrtletno"));
}

void tst_CodeLists::findByKrt_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    const QStringList periods{"M-Mesečno", "Q-Četrtletno", "P-Polletno", "L-Letno"};
    QTest::newRow("found") << periods << "Q"
                           << "Q-Četrtletno";
    QTest::newRow("case-sensitive") << periods << "q"
                                    << "";
    QTest::newRow("not in the list") << periods << "X"
                                     << "";
    QTest::newRow("longer short codes")
        << QStringList{"POS-Posamično", "KON-Konsolidirano"} << "KON"
        << "KON-Konsolidirano";
    QTest::newRow("a prefix of the short code is no match")
        << QStringList{"POSAM-Posamično"} << "POS"
        << "";
    QTest::newRow("the short code is no prefix of the code") << QStringList{"P-Polletno"} << "PO"
                                                             << "";
    // Every item is checked and the last match kept: of the two A items the later one is returned.
    QTest::newRow("last match wins") << QStringList{"A-prvi", "B-drugi", "A-tretji"} << "A"
                                     << "A-tretji";
    // Only the text before the first hyphen is the short code, so "A-B" never matches.
    QTest::newRow("up to the first hyphen only") << QStringList{"A-B-C"} << "A-B"
                                                 << "";
    QTest::newRow("hyphen in the name") << QStringList{"A-B-C"} << "A"
                                        << "A-B-C";
    // An item without a hyphen has no short code at all.
    QTest::newRow("item without hyphen") << QStringList{"ABC"} << "ABC"
                                         << "";
    QTest::newRow("report names") << QStringList{"CRSA", "CRSECSA"} << "CRSA"
                                  << "";
    // An empty code matches nothing, not even an item whose short code is empty.
    QTest::newRow("empty code, item beginning with a hyphen")
        << QStringList{"-brez kode", "M-Mesečno"} << ""
        << "";
    QTest::newRow("empty code, no items") << QStringList{} << ""
                                          << "";
    // Blanks are not trimmed: the short code here is "M ", not "M".
    QTest::newRow("blank is part of the code") << QStringList{"M -Mesečno"} << "M"
                                               << "";
}

void tst_CodeLists::findByKrt()
{
    QFETCH(QStringList, items);
    QFETCH(QString, code);
    QFETCH(QString, expected);

    QComboBox combo;
    combo.setEditable(true);
    fill(combo, items);

    // FindByKRT returns the whole text of the item found, or an empty string.
    QCOMPARE(FindByKRT(&combo, code), expected);
}

void tst_CodeLists::selectedCode()
{
    test::TestDatabase database;
    db::TOracleDataSet odsSIF(database.session(), QStringLiteral("odsSIF"));
    QComboBox combo;
    combo.setEditable(true);

    // Parent 2 holds VELIKEIZP|21 and SKUPINEOSEB|22, so index 1 gives code 22.
    FillSIF(odsSIF, QStringLiteral("Porocila"), 2, &combo);
    combo.setCurrentIndex(1);
    QCOMPARE(vardel::selectedCode(&combo), qint64(22));

    // Refilling the same combo box with OBD: index 3 is L-Letno, code 4.
    FillSIF(odsSIF, QStringLiteral("OBD"), 0, &combo);
    combo.setCurrentIndex(3);
    QCOMPARE(vardel::selectedCode(&combo), qint64(4));
}

void tst_CodeLists::selectedCodeWithoutChosenItem_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed"); // null: nothing typed

    QTest::newRow("nothing chosen") << true << -1 << QString();
    QTest::newRow("nothing chosen, drop-down list") << false << -1 << QString();
    QTest::newRow("typed text that is no item") << true << -1 << "X-nič";
    // Editing the chosen item's text leaves no chosen item: chosenIndex looks at the text as well
    // as the index.
    QTest::newRow("chosen item's text edited") << true << 1 << "Q";
    QTest::newRow("chosen item's text cleared") << true << 1 << "";
}

void tst_CodeLists::selectedCodeWithoutChosenItem()
{
    QFETCH(bool, editable);
    QFETCH(int, index);
    QFETCH(QString, typed);

    QComboBox combo;
    combo.setEditable(editable);
    fill(combo, {"M-Mesečno", "Q-Četrtletno"});
    combo.setCurrentIndex(index);
    // A null value leaves the edit alone; an empty one clears it.
    if (!typed.isNull())
        combo.setEditText(typed);

    QCOMPARE(chosenIndex(&combo), -1);
    // With nothing chosen, selectedCode raises EListError naming the index -1.
    QCOMPARE(listError([&] { vardel::selectedCode(&combo); }),
             QStringLiteral("List index out of bounds (-1)"));
}

void tst_CodeLists::shortCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("saved");    // shortCode
    QTest::addColumn<QString>("exported"); // exportCode

    QTest::newRow("one letter") << "M-Mesečno"
                                << "M"
                                << "M";
    QTest::newRow("longer code") << "KONSOL-Konsolidirano poročilo"
                                 << "KONSOL"
                                 << "KONSOL";
    QTest::newRow("digit") << "4-Bančništvo na drobno"
                           << "4"
                           << "4";
    // shortCode and exportCode differ only without a hyphen: shortCode gives nothing, exportCode
    // the whole text.
    QTest::newRow("typed without hyphen") << "abc"
                                          << ""
                                          << "abc";
    // A leading hyphen leaves an empty code for both.
    QTest::newRow("hyphen first") << "-x"
                                  << ""
                                  << "";
    QTest::newRow("first hyphen only") << "A-B-C"
                                       << "A"
                                       << "A";
    // Neither function trims blanks.
    QTest::newRow("nothing trimmed") << " M -x"
                                     << " M "
                                     << " M ";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void tst_CodeLists::shortCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, saved);
    QFETCH(QString, exported);

    QCOMPARE(shortCode(text), saved);
    QCOMPARE(exportCode(text), exported);
}

QTEST_MAIN(tst_CodeLists)
#include "tst_code_lists.moc"
