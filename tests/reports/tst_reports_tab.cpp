// The header of a numeric report and its cells on the tab "Poročila", driven through the
// window's controls with the dialogs answered by a script.

#include "reports_fixture.h"

#include <QAccessible>
#include <QTest>

using namespace vardel;
using vardel::test::CellInput;
using vardel::test::choose;
using vardel::test::dayText;
using vardel::test::ReportsFixture;
using vardel::test::retype;
using vardel::test::thisYear2;

namespace {

// Tests the reports tab end to end: choosing a group, proposing and saving a report header,
// deleting headers, and adding, changing, moving and deleting cells through the cell dialog. Each
// test builds its own ReportsFixture, drives the tab's widgets, and checks both widget state and
// the rows in NRS_DOG, NRS_DOG_DETAILS and NRS_SIF. Dialogs never block: a button is queued with
// f.dialogs.press, or a callback is set with f.dialogs.answer, before the click that opens the
// dialog. Each shown dialog's text, buttons and caption are then recorded for comparison.
// kLongText is 4001 characters, one more than the 4000 that the "text as long as the column holds"
// row stores.
const QString kLongText = QString(4001, u'a');
// Quotes, a line break and the Slovenian letters, stored as typed.
const QString kAwkwardText = QStringLiteral("Kapital 'A' in \"B\"\ndruga vrstica: čšž ČŠŽ đ");

// One column of the only cell (or of the cells `where` picks).
QString cellValue(ReportsFixture &f, const QString &column, const QString &where = QString())
{
    // The column is spliced into the SQL as given, so it may be an expression such as "VREDNOST_S
    // * 100". An empty where adds no clause, so callers rely on NRS_DOG_DETAILS holding a single
    // cell.
    return f.db.scalar(QStringLiteral("select ") + column +
                       QStringLiteral(" from NRS_DOG_DETAILS") +
                       (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
}

// Collects every item's text in index order, whatever is selected, so a test can compare a combo
// box's whole list at once.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The insert is positional, so the values must follow NRS_SIF's column order. It writes this
// year's 'StDatoteke' counter row with the given value, which fileCounter later reads back.
void addCounter(ReportsFixture &f, const QString &counter)
{
    f.db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '%1', '%2', 'D', 0)")
                  .arg(thisYear2(), counter));
}

} // namespace

// QTest runs the private slots in order of declaration. Each slot ending in _data supplies the
// rows for the slot of the same name without that suffix, and QFETCH reads the row's values by
// column name. Every test makes its own fixture, so no state carries over from one slot to the
// next.
class TestReportsTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- choosing a group ---------------------------------------------------------------

    void choosingAGroupShowsItsFields_data()
    {
        // Each newRow below must stream its values in exactly this column order and with these
        // types, or QFETCH fails at run time.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("dateAndPeriod");
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("cells");
        QTest::addColumn<bool>("subReports");
        QTest::addColumn<bool>("categories");
        QTest::addColumn<bool>("headerDelete");
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<int>("kinds");
        // These are the complete, ordered item lists the form combo must hold for CAP and IZP.
        const QStringList capForms{"POS-Posamično poročilo", "KON-Konsolidirano poročilo"};
        const QStringList izpForms{"POSAM-Posamično poročilo", "KONSOL-Konsolidirano poročilo"};
        // CAP shows every header field, cells, sub-reports and categories, and offers 5 sub-report
        // kinds; IZP is the same but without categories and with 2 kinds.
        QTest::newRow("CAP") << "Kapitalska ustreznost"
                             << "CAP00001" << true << true << true << true << true << false
                             << capForms << 5;
        QTest::newRow("IZP") << "Izpostavljenosti"
                             << "IZP00001" << true << true << true << true << false << false
                             << izpForms << 2;
        // LIK and NAL have no form and no sub-reports, but they show the header's delete button.
        QTest::newRow("LIK") << "Likvidnost"
                             << "LIK00001" << true << false << true << false << true << true
                             << QStringList{} << 0;
        QTest::newRow("NAL") << "Naložbe"
                             << "NAL00001" << true << false << true << false << true << true
                             << QStringList{} << 0;
        // A cancellation shows only the categories flag among the optional parts, and starts with
        // an empty reference because the user types it.
        QTest::newRow("PREKLICI") << "Preklici poročil"
                                  << "" << false << false << false << false << true << false
                                  << QStringList{} << 0;
    }
    void choosingAGroupShowsItsFields()
    {
        QFETCH(QString, group);
        QFETCH(QString, reference);
        QFETCH(bool, dateAndPeriod);
        QFETCH(bool, form);
        QFETCH(bool, cells);
        QFETCH(bool, subReports);
        QFETCH(bool, categories);
        QFETCH(bool, headerDelete);
        QFETCH(QStringList, forms);
        QFETCH(int, kinds);
        ReportsFixture f;
        ReportsTab &t = f.t;
        // chooseGroup reports failure instead of throwing, so QVERIFY stops the test before it
        // reads the fields of a group that was never chosen.
        QVERIFY(f.chooseGroup(group));

        QCOMPARE(t.ePorRefSt->text(), reference);
        QCOMPARE(t.ePorSWIFT->text(), QStringLiteral("BPDXSI2XXXX"));
        QCOMPARE(f.window->values.OznakaZavezanca, QStringLiteral("BPDXSI2XXXX"));
        QCOMPARE(f.window->values.MatSteZav, QStringLiteral("1234567"));
        // PorNZV must equal the data tag, so each row's name must be the group's code; renaming a
        // row breaks this check.
        QCOMPARE(f.window->values.PorNZV, QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(t.dtpPorDatum->date(), QDate::currentDate());

        QCOMPARE(ReportsTab::shown(t.dtpPorDatum), dateAndPeriod);
        QCOMPARE(ReportsTab::shown(t.cbPorObdobje), dateAndPeriod);
        QCOMPARE(ReportsTab::shown(t.cbPorOblika), form);
        QCOMPARE(ReportsTab::shown(t.dbgPorocilo_Details), cells);
        QCOMPARE(ReportsTab::shown(t.pSubPorocilo), subReports);
        // All eight category fields follow the single categories flag; the object name in the
        // message says which one differs.
        for (QWidget *field :
             std::initializer_list<QWidget *>{t.cbIRBKatIzp, t.cbLastneOcene, t.cbVrstaLast,
                                              t.eValuta, t.eTrg, t.eBlago, t.cbSAKatIzp, t.eECAI})
            QVERIFY2(ReportsTab::shown(field) == categories, qPrintable(field->objectName()));
        QCOMPARE(ReportsTab::shown(t.bBrisi1), headerDelete);
        // Delete stays disabled even where it is shown, because a freshly chosen group has no
        // saved header open yet.
        QVERIFY(!t.bBrisi1->isEnabled());

        // The period list is always filled; the form list for CAP and IZP.
        QCOMPARE(itemTexts(t.cbPorObdobje),
                 (QStringList{"M-Mesečno", "Q-Četrtletno", "P-Polletno", "L-Letno"}));
        if (form)
            QCOMPARE(itemTexts(t.cbPorOblika), forms);
        // Both combo boxes are filled but start with nothing selected, so the user must pick a
        // period and a form before saving.
        QVERIFY(t.cbPorObdobje->currentText().isEmpty());
        QVERIFY(t.cbPorOblika->currentText().isEmpty());
        QCOMPARE(t.cbSkpSubPorocila->count(), kinds);

        // Editing: the header fields and "Shrani" enabled, the cells not yet.
        for (QWidget *field :
             std::initializer_list<QWidget *>{t.ePorSWIFT, t.ePorRefSt, t.dtpPorDatum,
                                              t.cbPorObdobje, t.cbPorOblika, t.bPorociloShrani})
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
        // The cell grid stays disabled until the header is saved. mPorAdd's enabled state follows
        // whether the group has cells at all.
        QVERIFY(!t.dbgPorocilo_Details->isEnabled());
        QCOMPARE(t.mPorAdd->isEnabled(), cells);
        QVERIFY(!t.mPorDel->isEnabled());
        // Choosing any of the groups must show no message.
        QVERIFY(f.dialogs.shown().isEmpty());
    }

    void proposedReference_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("reference");
        // The placeholders are filled positionally: day, group, header number, reference, parent;
        // a parent of 0 marks a header and any other value a sub-report.
        const QString header = QStringLiteral(
            "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) "
            "VALUES ('%1', %2, %3, '%4', %5)");
        // Header numbers start at 1 and are shared by every group.
        QTest::newRow("none") << QStringList{} << "Kapitalska ustreznost"
                              << "CAP00001";
        // A header numbered 7 under CAP makes LIK propose 8. The next number is the highest header
        // number plus one across every group, padded to five digits, so LIK00008.
        QTest::newRow("after CAP00007")
            << QStringList{header.arg(dayText(3), "1", "7", "CAP00007", "0")} << "Likvidnost"
            << "LIK00008";
        // The sub-report has number 40 but parent 2, yet the proposal is NAL00003 (2 + 1), so only
        // rows with parent 0 count.
        QTest::newRow("sub-reports do not count")
            << QStringList{header.arg(dayText(0), "1", "2", "CAP00002", "0"),
                           header.arg(dayText(0), "11", "40", "00040", "2")}
            << "Naložbe"
            << "NAL00003";
        // The proposal comes from ID_POROCILA (123455), not from the stored reference text
        // IZP23455. 123456 needs six digits and is written in full, giving IZP123456.
        QTest::newRow("six digits")
            << QStringList{header.arg(dayText(0), "2", "123455", "IZP23455", "0")}
            << "Izpostavljenosti"
            << "IZP123456";
    }
    void proposedReference()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, group);
        QFETCH(QString, reference);
        ReportsFixture f;
        // The rows are inserted before the group is chosen, because the proposal is computed at
        // the moment of choosing.
        for (const QString &statement : existing)
            f.db.exec(statement);
        QVERIFY(f.chooseGroup(group));
        QCOMPARE(f.t.ePorRefSt->text(), reference);
    }

    // Typing into the group box chooses the first group whose name begins with what was
    // typed, as the code combo boxes do; a letter with which no group begins is refused and
    // changes nothing (leaving the box shows the group again). Clearing the text loads nothing
    // and raises nothing.
    void groupTextTypedOrCleared_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("fieldsEnabled");
        QTest::newRow("first letter") << "L"
                                      << "Likvidnost"
                                      << "LIK00001" << true;
        QTest::newRow("lower case, two letters") << "iz"
                                                 << "Izpostavljenosti"
                                                 << "IZP00001" << true;
        // "X" matches no group, so the box falls back to "Kapitalska ustreznost" and keeps its
        // proposal CAP00001.
        QTest::newRow("no group begins so") << "X"
                                            << "Kapitalska ustreznost"
                                            << "CAP00001" << true;
        // Clearing the box leaves no group, so the reference is empty and the header fields and
        // "Shrani" are disabled.
        QTest::newRow("cleared") << ""
                                 << ""
                                 << "" << false;
    }
    void groupTextTypedOrCleared()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, reference);
        QFETCH(bool, fieldsEnabled);
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.chooseGroup("Kapitalska ustreznost"));
        // retype replaces the box's text as typed keys. leave then moves the focus away, which is
        // when a refused letter is replaced by the group again.
        retype(t.cbSkpPorocila, typed);
        vardel::test::leave(t.cbSkpPorocila);

        // Neither a refused letter nor clearing the box may raise any message.
        QCOMPARE(f.shownTexts(), QStringList{});
        QCOMPARE(t.cbSkpPorocila->currentText(), text);
        QCOMPARE(t.ePorRefSt->text(), reference);
        QCOMPARE(t.bPorociloShrani->isEnabled(), fieldsEnabled);
        QCOMPARE(t.ePorRefSt->isEnabled(), fieldsEnabled);
        // Whatever was typed, the grid stays disabled, because no header has been saved.
        QVERIFY(!t.dbgPorocilo_Details->isEnabled());
    }

    // --- saving a header ----------------------------------------------------------------

    void saveNewHeaderAndFindItAgain_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("row");
        const QString today = dayText(0);
        // Each expected row joins the selected columns with '|'. The group codes are 1 to 4 in
        // this table's order, and the combo boxes store only the code before the dash, so
        // "Q-Četrtletno" becomes Q and "KON-Konsolidirano poročilo" becomes KON.
        QTest::newRow("CAP") << "Kapitalska ustreznost"
                             << "Q-Četrtletno"
                             << "KON-Konsolidirano poročilo"
                             << today + "|1|1|BPDXSI2XXXX|CAP00001|Q|KON|0";
        QTest::newRow("IZP") << "Izpostavljenosti"
                             << "L-Letno"
                             << "POSAM-Posamično poročilo"
                             << today + "|2|1|BPDXSI2XXXX|IZP00001|L|POSAM|0";
        // LIK and NAL have no form, so OBLIKA_POROCILA is stored empty.
        QTest::newRow("LIK") << "Likvidnost"
                             << "M-Mesečno"
                             << "" << today + "|3|1|BPDXSI2XXXX|LIK00001|M||0";
        QTest::newRow("NAL") << "Naložbe"
                             << "P-Polletno"
                             << "" << today + "|4|1|BPDXSI2XXXX|NAL00001|P||0";
    }
    void saveNewHeaderAndFindItAgain()
    {
        QFETCH(QString, group);
        QFETCH(QString, period);
        QFETCH(QString, form);
        QFETCH(QString, row);
        ReportsFixture f;
        ReportsTab &t = f.t;
        // saveNewHeader chooses the group, picks the period and form, and presses "Shrani"; a
        // false result means one of those steps failed.
        QVERIFY(f.saveNewHeader(group, period, form));
        QCOMPARE(f.db.rows("select DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
                           "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT from NRS_DOG"),
                 QStringList{row});
        // Saved: the header is fixed and its cells can be edited.
        for (QWidget *field :
             std::initializer_list<QWidget *>{t.ePorSWIFT, t.ePorRefSt, t.dtpPorDatum,
                                              t.cbPorObdobje, t.cbPorOblika, t.bPorociloShrani})
            QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
        QVERIFY(t.dbgPorocilo_Details->isEnabled());
        QVERIFY(t.mPorAdd->isEnabled());

        // Choosing the group again proposes the next number; typing the saved reference loads it.
        const QString reference = row.section(u'|', 4, 4);
        QVERIFY(f.chooseGroup(group));
        // The saved header took number 1, so the next proposal ends in 2, for example CAP00001
        // becomes CAP00002. Replacing only the last character works because 1 and 2 differ in that
        // digit alone.
        QCOMPARE(t.ePorRefSt->text(), reference.left(reference.size() - 1) + u'2');
        QVERIFY(t.cbPorObdobje->currentText().isEmpty());
        // Typing an existing reference loads that header, turning the stored codes back into full
        // item texts, for example M into "M-Mesečno".
        retype(t.ePorRefSt, reference);
        QCOMPARE(t.cbPorObdobje->currentText(), period);
        QCOMPARE(t.cbPorOblika->currentText(), form);
        QCOMPARE(t.ePorSWIFT->text(), QStringLiteral("BPDXSI2XXXX"));
        QCOMPARE(t.dtpPorDatum->date(), QDate::currentDate());
        QVERIFY(f.dialogs.shown().isEmpty());
    }

    // A cancellation has neither date, period nor form; its number is whatever was typed.
    void saveCancellation()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.chooseGroup("Preklici poročil"));
        // The number 9 is read from the typed digits, and the row keeps no day, period or form:
        // "|5|9|00009|||0", with 5 as the cancellation group.
        retype(t.ePorRefSt, "00009");
        QVERIFY(t.cbPorObdobje->currentText().isEmpty());
        // No date, period or form check applies to a cancellation, so the save goes through with
        // no message.
        t.bPorociloShrani->click();
        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(f.db.rows("select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, OBDOBJE_POROCILA, "
                           "OBLIKA_POROCILA, ID_POROCILA_PARENT from NRS_DOG"),
                 QStringList{"|5|9|00009|||0"});
    }

    // Another workstation saves a header under the number proposed here before "Shrani" is
    // pressed: this header takes the next free number, says so, and leaves the other alone.
    void proposalTakenMeanwhileTakesTheNextNumber()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.chooseGroup("Likvidnost"));
        QCOMPARE(t.ePorRefSt->text(), QStringLiteral("LIK00001"));
        QVERIFY(choose(t.cbPorObdobje, "M-Mesečno"));
        // Because header numbers are shared across groups, a CAP header numbered 1 takes the
        // number LIK00001 was about to use.
        f.insertHeader(1, 1, "CAP00001", 0, "Q", "KON"); // the other workstation
        // The notice about the changed number is modal, so its answer is queued before the click.
        f.dialogs.press("V redu");
        t.bPorociloShrani->click();
        QCOMPARE(f.shownTexts(),
                 QStringList{"Številko LIK00001 je medtem porabilo drugo poročilo (druga "
                             "postaja); poročilo je shranjeno kot LIK00002."});
        QCOMPARE(t.ePorRefSt->text(), QStringLiteral("LIK00002"));
        // The other workstation's CAP row is untouched, and the LIK header is stored with number
        // 2.
        QCOMPARE(f.db.rows("select POROCILO, ID_POROCILA, REFSTPOROCILA, OBDOBJE_POROCILA from "
                           "NRS_DOG order by ID_POROCILA"),
                 (QStringList{"1|1|CAP00001|Q", "3|2|LIK00002|M"}));
        // The save succeeded, so the cells become editable just as for an unchallenged number.
        QVERIFY(t.dbgPorocilo_Details->isEnabled());
    }

    // A cancellation is a header of its own group: the lookup of its reference and the update
    // stay within the group, so the report it cancels (of another group) is never changed.
    void cancellationLeavesTheCancelledReportAlone()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        // A LIK header with number 1 stands for the report being cancelled.
        f.insertHeader(3, 1, "LIK00001", 0, "M", "");
        QVERIFY(f.chooseGroup("Preklici poročil"));
        // The cancellation takes number 1 from the typed text too. The two rows are told apart
        // only by POROCILO (3 and 5), which is why every lookup must include the group.
        retype(t.ePorRefSt, "LIK00001");
        t.bPorociloShrani->click();
        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(f.db.rows("select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, OBDOBJE_POROCILA, "
                           "OBLIKA_POROCILA, ID_POROCILA_PARENT from NRS_DOG order by POROCILO"),
                 (QStringList{dayText(0) + "|3|1|LIK00001|M||0", "|5|1|LIK00001|||0"}));
        // Saved again, the cancellation stays one row and the report it cancels unchanged.
        QVERIFY(f.chooseGroup("Preklici poročil"));
        retype(t.ePorRefSt, "LIK00001");
        t.bPorociloShrani->click();
        // Saving the same reference again updates the existing cancellation row rather than adding
        // a second one.
        QCOMPARE(f.count("NRS_DOG", "POROCILO=5"), 1);
        QCOMPARE(f.db.scalar("select OBDOBJE_POROCILA from NRS_DOG where POROCILO=3"),
                 QStringLiteral("M"));
    }

    // This year's file counter follows a new header's number but never goes back (a lower
    // counter would give the next export the name of an earlier file).
    void newHeaderSetsFileCounter_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // A header numbered 4 exists, so the new one is 5, and the counter is raised to 5 + 1 = 6
        // only when it is lower: 3 becomes 6, while 6 and 9 stay as they are.
        QTest::newRow("behind") << "3"
                                << "6";
        QTest::newRow("equal") << "6"
                               << "6";
        QTest::newRow("ahead") << "9"
                               << "9";
        // With no counter row for this year, saving creates none.
        QTest::newRow("no row this year") << ""
                                          << "";
    }
    void newHeaderSetsFileCounter()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        ReportsFixture f;
        // The fourth argument is the number of days before today, as the date check in
        // saveExistingHeaderUpdatesPeriodAndForm shows.
        f.insertHeader(1, 4, "CAP00004", 2);
        if (!before.isEmpty())
            addCounter(f, before);
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        QCOMPARE(f.db.scalar("select REFSTPOROCILA from NRS_DOG where ID_POROCILA=5"),
                 QStringLiteral("CAP00005"));
        QCOMPARE(fileCounter(f.db), after);
        // A counter row exists afterwards only if the test made one.
        QCOMPARE(f.count("NRS_SIF", "SSF='StDatoteke'"), before.isEmpty() ? 0 : 1);
    }

    // An existing header: only its period and form change; the counter is left alone.
    void saveExistingHeaderUpdatesPeriodAndForm()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        // A counter of 2 is below header 3. It still stays at 2, which shows that only new headers
        // move the counter.
        addCounter(f, "2");
        f.insertHeader(1, 3, "CAP00003", 5, "M", "POS");
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00003"));
        // Opening the header loads its stored day, 5 days back, rather than today.
        QCOMPARE(t.dtpPorDatum->date(), QDate::currentDate().addDays(-5));
        QCOMPARE(t.cbPorObdobje->currentText(), QStringLiteral("M-Mesečno"));
        QCOMPARE(t.cbPorOblika->currentText(), QStringLiteral("POS-Posamično poročilo"));
        QVERIFY(choose(t.cbPorObdobje, "L-Letno"));
        QVERIFY(choose(t.cbPorOblika, "KON-Konsolidirano poročilo"));
        t.bPorociloShrani->click();

        QVERIFY(f.dialogs.shown().isEmpty());
        // Only the period and form codes change; the day, number and reference stay as stored.
        QCOMPARE(f.db.rows("select DAN, ID_POROCILA, REFSTPOROCILA, OBDOBJE_POROCILA, "
                           "OBLIKA_POROCILA from NRS_DOG"),
                 QStringList{dayText(5) + "|3|CAP00003|L|KON"});
        QCOMPARE(fileCounter(f.db), QStringLiteral("2"));
        // Once saved, the header is fixed again and its cells can be edited.
        QVERIFY(!t.bPorociloShrani->isEnabled());
        QVERIFY(t.dbgPorocilo_Details->isEnabled());
    }

    // "Shrani" stops at the first failed check with its message and the focus on its field.
    void saveStopsAtFirstFailedCheck_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("swift");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The checks run in this order: firm identifier, then period, then form. Each row leaves
        // the earlier checks satisfied and fails the one being tested.
        QTest::newRow("no firm identifier") << "Kapitalska ustreznost" << false << ""
                                            << ""
                                            << "Manjka Oznaka zavezanca!"
                                            << "ePorSWIFT";
        // CAP with neither a period nor a form reports only the period, because the checks stop at
        // the first failure.
        QTest::newRow("no period nor form") << "Kapitalska ustreznost" << true << ""
                                            << ""
                                            << "Manjka Obdobje poročila!"
                                            << "cbPorObdobje";
        QTest::newRow("no form") << "Izpostavljenosti" << true << "M-Mesečno"
                                 << ""
                                 << "Manjka Oblika poročila!"
                                 << "cbPorOblika";
        // LIK has no form, so the period is the only choice it checks.
        QTest::newRow("LIK without period") << "Likvidnost" << true << ""
                                            << ""
                                            << "Manjka Obdobje poročila!"
                                            << "cbPorObdobje";
    }
    void saveStopsAtFirstFailedCheck()
    {
        QFETCH(QString, group);
        QFETCH(bool, swift);
        QFETCH(QString, period);
        QFETCH(QString, form);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ReportsFixture f;
        ReportsTab &t = f.t;
        // Emptying NZV in the OznakaZavezanca row leaves the firm identifier field blank when the
        // group is chosen.
        if (!swift)
            f.db.exec("UPDATE NRS_SIF SET NZV=null WHERE SSF='OznakaZavezanca'");
        QVERIFY(f.chooseGroup(group));
        if (!period.isEmpty())
            QVERIFY(choose(t.cbPorObdobje, period));
        if (!form.isEmpty())
            QVERIFY(choose(t.cbPorOblika, form));
        // Only one answer is queued. The size check below then proves that exactly one message
        // appeared.
        f.dialogs.press("V redu");
        t.bPorociloShrani->click();

        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].text, message);
        QCOMPARE(f.dialogs.shown()[0].buttons, QStringList{"V redu"});
        QVERIFY(f.window->focusWidget());
        QCOMPARE(f.window->focusWidget()->objectName(), focus);
        // A failed check writes no header row, and the header stays editable.
        QCOMPARE(f.count("NRS_DOG"), 0);
        QVERIFY(t.bPorociloShrani->isEnabled());
        QVERIFY(!t.dbgPorocilo_Details->isEnabled());
    }

    // A write the database refuses is rolled back (the counter too) and shown; the window
    // stays as it was before "Shrani".
    void refusedHeaderSaveIsRolledBackAndShown()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        // The counter starts at 1, while the new header would be number 1 and so would raise the
        // counter to 2. Seeing 1 afterwards proves the counter's update was rolled back along with
        // the header.
        addCounter(f, "1");
        // One character more than OZNAKA_ZAVEZANCA holds.
        f.db.exec("UPDATE NRS_SIF SET NZV='BPDXSI2XXXXX' WHERE SSF='OznakaZavezanca'");
        QVERIFY(f.chooseGroup("Kapitalska ustreznost"));
        QVERIFY(choose(t.cbPorObdobje, "M-Mesečno"));
        QVERIFY(choose(t.cbPorOblika, "POS-Posamično poročilo"));
        // A database error's dialog carries "OK", unlike the checks' "V redu".
        f.dialogs.press("OK");
        t.bPorociloShrani->click();

        QCOMPARE(f.dialogs.shown().size(), 1);
        // The message is the database's own text for a value too long for its column.
        QVERIFY2(f.dialogs.shown()[0].text.startsWith("ORA-12899: value too large for column"),
                 qPrintable(f.dialogs.shown()[0].text));
        QCOMPARE(f.count("NRS_DOG"), 0);
        QCOMPARE(fileCounter(f.db), QStringLiteral("1"));
        QVERIFY(t.bPorociloShrani->isEnabled());
        // The header fields stay editable, so the user can correct the value and save again.
        QVERIFY(t.ePorRefSt->isEnabled());
        QVERIFY(!t.dbgPorocilo_Details->isEnabled());
    }

    // A reference longer than the table holds is shown whole and refused at saving, with the
    // counter left as it was.
    void referenceTooLongForTheTable()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        addCounter(f, "1");
        // Number 99999 makes the proposal 100000, which has six digits. The nine-character
        // reference CAP100000 is more than the table's column accepts.
        f.insertHeader(1, 99999, "CAP99999", 1);
        QVERIFY(f.chooseGroup("Kapitalska ustreznost"));
        QCOMPARE(t.ePorRefSt->text(), QStringLiteral("CAP100000"));
        QVERIFY(choose(t.cbPorObdobje, "M-Mesečno"));
        QVERIFY(choose(t.cbPorOblika, "POS-Posamično poročilo"));
        f.dialogs.press("OK");
        t.bPorociloShrani->click();
        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY2(f.dialogs.shown()[0].text.startsWith("ORA-12899"),
                 qPrintable(f.dialogs.shown()[0].text));
        // Only the header inserted above remains, and the counter stays 1 instead of rising with
        // the refused header.
        QCOMPARE(f.count("NRS_DOG"), 1);
        QCOMPARE(fileCounter(f.db), QStringLiteral("1"));
        QVERIFY(t.bPorociloShrani->isEnabled());
    }

    // A reference whose rest after the letters is no number: the conversion error once per
    // change, nothing loaded or written.
    void referenceThatIsNotANumber()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0, "Q", "KON");
        QVERIFY(f.chooseGroup("Kapitalska ustreznost"));
        // Two conversion errors are expected, one for each change whose digits fail to parse, so
        // two answers are queued.
        f.dialogs.press("OK").press("OK");
        // retype types key by key. "CAP1" parses and loads header 1; "CAP1X" and "CAP1X2" then
        // each raise one error, quoting the text after "CAP".
        retype(t.ePorRefSt, "CAP1X2");
        QCOMPARE(f.shownTexts(), (QStringList{"'1X' is not a valid integer value",
                                              "'1X2' is not a valid integer value"}));
        // The field keeps the wrong text instead of being reset.
        QCOMPARE(t.ePorRefSt->text(), QStringLiteral("CAP1X2"));
        // "CAP1" on the way there loaded header 1; the wrong text changed nothing after it.
        QCOMPARE(t.cbPorObdobje->currentText(), QStringLiteral("Q-Četrtletno"));
        // Neither a header nor a cell was written because of the wrong text.
        QCOMPARE(f.count("NRS_DOG"), 1);
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 0);
    }

    // "Datum poročila" typed as a user types it, starting from 12.03.2025: a whole date over
    // the selection replaces the date, a part edits that part; a day that cannot exist (or a
    // text that is no day) is refused with a message naming the field, and nothing is saved.
    void reportDateTyped_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("saved");   // DAN of the new header, empty: nothing saved
        QTest::addColumn<QString>("message"); // shown by "Shrani", empty: none
        // Typing over the whole selection replaces the date, and Enter makes no difference to the
        // result.
        QTest::newRow("whole date over the selection") << "{ctrl+a}25.03.2025"
                                                       << "25.03.2025"
                                                       << "";
        QTest::newRow("whole date, then Enter") << "{ctrl+a}25.03.2025{return}"
                                                << "25.03.2025"
                                                << "";
        // Short forms are widened: day 5 and month 3 gain a leading zero, and the year 25 is read
        // as 2025.
        QTest::newRow("short forms") << "{ctrl+a}5.3.25{return}"
                                     << "05.03.2025"
                                     << "";
        // Home and two Shift+Right select the day digits "12", so typing 07 gives 07.03.2025.
        QTest::newRow("day selected and retyped") << "{home}{shift+right}{shift+right}07"
                                                  << "07.03.2025"
                                                  << "";
        // Three Right presses put the cursor past "12.", so 04 overwrites the month in place,
        // giving 12.04.2025.
        QTest::newRow("month typed over in place") << "{home}{right}{right}{right}04"
                                                   << "12.04.2025"
                                                   << "";
        QTest::newRow("31 February") << "{ctrl+a}31.02.2026{return}"
                                     << ""
                                     << "Datum poročila: datum 31.02.2026 ne obstaja.";
        // 2025 is not a leap year, so 29.02.2025 does not exist, unlike 29.02.2024 in the cell
        // tests.
        QTest::newRow("29 February of a common year")
            << "{ctrl+a}29.02.2025"
            << ""
            << "Datum poročila: datum 29.02.2025 ne obstaja.";
        QTest::newRow("month 13") << "{ctrl+a}01.13.2025"
                                  << ""
                                  << "Datum poročila: datum 01.13.2025 ne obstaja.";
        // A bare year is no date, so the message asks for the dd.mm.llll form.
        QTest::newRow("no day") << "{ctrl+a}2025"
                                << ""
                                << "Datum poročila: '2025' ni datum; vpišite ga v obliki "
                                   "dd.mm.llll (na primer 25.03.2025).";
    }
    void reportDateTyped()
    {
        QFETCH(QString, keys);
        QFETCH(QString, saved);
        QFETCH(QString, message);
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.chooseGroup("Kapitalska ustreznost"));
        QVERIFY(choose(t.cbPorObdobje, "M-Mesečno"));
        QVERIFY(choose(t.cbPorOblika, "POS-Posamično poročilo"));
        // A fixed starting date makes the cursor-relative key rows land on known digits.
        t.dtpPorDatum->setDate(QDate(2025, 3, 12));
        vardel::test::typeKeys(t.dtpPorDatum, keys);
        // Only a refusal shows a message, so an answer is queued just then.
        if (!message.isEmpty())
            f.dialogs.press("V redu");
        t.bPorociloShrani->click();

        QCOMPARE(f.shownTexts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(f.db.rows("select DAN from NRS_DOG"),
                 saved.isEmpty() ? QStringList{} : QStringList{saved});
        if (!message.isEmpty()) {
            // Refused: the field keeps what was typed, the report's day is not changed, and
            // the header can still be edited.
            QCOMPARE(t.dtpPorDatum->date(), QDate(2025, 3, 12));
            QVERIFY(t.bPorociloShrani->isEnabled());
            // The focus is returned to the date field so the user can correct it.
            QCOMPARE(f.window->focusWidget(), t.dtpPorDatum);
        }
    }

    // --- deleting a header (only LIK and NAL show "Briši") --------------------------------

    void headerDeleteOnlyWithin30Days_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("enabled");
        // Days 0 and 29 allow deletion while 30 and 45 do not, so a header must be fewer than 30
        // days old.
        QTest::newRow("today") << 0 << true;
        QTest::newRow("29 days ago") << 29 << true;
        QTest::newRow("30 days ago") << 30 << false;
        QTest::newRow("45 days ago") << 45 << false;
    }
    void headerDeleteOnlyWithin30Days()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, enabled);
        ReportsFixture f;
        f.insertHeader(3, 2, "LIK00002", daysAgo, "M", "");
        QVERIFY(f.openHeader("Likvidnost", "LIK00002"));
        QCOMPARE(f.t.dtpPorDatum->date(), QDate::currentDate().addDays(-daysAgo));
        QVERIFY(ReportsTab::shown(f.t.bBrisi1));
        QCOMPARE(f.t.bBrisi1->isEnabled(), enabled);
        // A new reference disables it again.
        retype(f.t.ePorRefSt, "LIK00003");
        QVERIFY(!f.t.bBrisi1->isEnabled());
    }

    // Deleting removes the header row and its cells of that date; a sub-report with the same
    // number on the same date, and the header's cells of another date, stay.
    void deleteHeader()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        // This LIK header, number 2, saved today, is the one to be deleted.
        f.insertHeader(3, 2, "LIK00002", 0, "M", "");
        f.insertTextCell(0, 3, 2, 1, "glava", 0);
        f.insertTextCell(0, 3, 2, 2, "glava 2", 0);
        // This cell of the same header is dated 40 days back.
        f.insertTextCell(40, 3, 2, 1, "drug dan", 0);
        // This sub-report, group 11, carries the same number 00002, and the next line gives it a
        // cell of its own.
        f.insertSubReport(11, "CRSA", "00002", 1, 0);
        f.insertTextCell(0, 11, 2, 1, "podporočilo", 1);
        QVERIFY(f.openHeader("Likvidnost", "LIK00002"));
        // The grid shows the header's cells of every date (3), not the sub-report's cell.
        QCOMPARE(t.odsPorocilo_Details.RecordCount(), 3); // every date of the report

        // Cancelling the confirmation must leave both header rows and all four cells.
        f.dialogs.press("Prekliči");
        t.bBrisi1->click();
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("Ali želite brisati poročilo Likvidnost LIK00002?"));
        QCOMPARE(f.dialogs.shown()[0].buttons, (QStringList{"Potrdi", "Prekliči"}));
        QCOMPARE(f.count("NRS_DOG"), 2);
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 4);

        f.dialogs.press("Potrdi");
        t.bBrisi1->click();
        // After confirming, no further message appears, so the dialog count stays at 2.
        QCOMPARE(f.dialogs.shown().size(), 2);
        QCOMPARE(f.db.rows("select REFSTPOROCILA from NRS_DOG"), QStringList{"00002"});
        // The header's cell from another date and the sub-report's cell survive.
        QCOMPARE(f.db.rows("select VREDNOST_T from NRS_DOG_DETAILS order by VREDNOST_T"),
                 (QStringList{"drug dan", "podporočilo"}));
        // The number is free again: the new-report defaults.
        QVERIFY(!t.bBrisi1->isEnabled());
        // The tab falls back to a new report's defaults: no period and today's date.
        QVERIFY(t.cbPorObdobje->currentText().isEmpty());
        QCOMPARE(t.dtpPorDatum->date(), QDate::currentDate());
    }

    void deleteHeaderThatIsGone()
    {
        ReportsFixture f;
        f.insertHeader(4, 6, "NAL00006", 1, "M", "");
        QVERIFY(f.openHeader("Naložbe", "NAL00006"));
        QVERIFY(f.t.bBrisi1->isEnabled());
        // The row disappears behind the tab's back, while the tab still shows it as open.
        f.db.exec("DELETE FROM NRS_DOG");
        // The confirmation and the error message that follows each need an answer.
        f.dialogs.press("Potrdi").press("OK");
        f.t.bBrisi1->click();
        QCOMPARE(f.shownTexts(), (QStringList{"Ali želite brisati poročilo Naložbe NAL00006?",
                                              "Napaka ne najdem poročila."}));
        QCOMPARE(f.dialogs.shown()[1].caption, QStringLiteral("Error"));
    }

    // --- cells ----------------------------------------------------------------------------

    void addCellOfEachFormat_data()
    {
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("stored");      // VREDNOST_S|VREDNOST_D|VREDNOST_T
        QTest::addColumn<QString>("shown");       // the grid's "Vrednost"
        QTest::addColumn<QString>("hundredfold"); // VREDNOST_S * 100: a number, not a text
        // Column 1 holds numbers, with a decimal comma. Multiplying the stored value by 100 gives
        // 123456, which proves it is kept as a number rather than as text.
        QTest::newRow("number with decimal comma") << qint64(1) << "1234,56"
                                                   << "eVrednost"
                                                   << "1234,56||"
                                                   << "1234,56"
                                                   << "123456";
        // Column 4 is numeric too; -0,5 times 100 is -50.
        QTest::newRow("negative number") << qint64(4) << "-0,5"
                                         << "eVrednost"
                                         << "-0,5||"
                                         << "-0,5"
                                         << "-50";
        // Column 3 is a date, so it uses the date picker and is stored in VREDNOST_D.
        QTest::newRow("day") << qint64(3) << "15.03.2024"
                             << "dtpVrednost"
                             << "|15.03.2024|"
                             << "15.03.2024"
                             << "";
        QTest::newRow("text") << qint64(2) << kAwkwardText << "mVrednost"
                              << "||" + kAwkwardText << kAwkwardText << "";
        // 4000 characters fit the text column, but the grid's "Vrednost" shows only the first 100.
        const QString longest(4000, u'ž');
        QTest::newRow("text as long as the column holds")
            << qint64(2) << longest << "mVrednost"
            << "||" + longest << longest.left(100) << "";
    }
    void addCellOfEachFormat()
    {
        QFETCH(qint64, column);
        QFETCH(QString, typed);
        QFETCH(QString, editor);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, hundredfold);
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        QString visibleEditor;
        bool startedEmpty = false;
        // The callback runs while the cell dialog is shown, and its return value becomes the
        // dialog's result. startedEmpty is captured before anything is filled in.
        f.dialogs.answer([&](QDialog &d) {
            auto &dlg = static_cast<TfDetails &>(d);
            // Adding starts with empty boxes and the memo.
            startedEmpty = dlg.ComboBox1->currentText().isEmpty() &&
                           dlg.ComboBox2->currentText().isEmpty() && !dlg.mVrednost->isHidden() &&
                           dlg.eVrednost->isHidden() && dlg.dtpVrednost->isHidden();
            // Choosing the column is what switches to that column's editor. The visible editor is
            // therefore read after fillCell.
            vardel::test::fillCell(dlg, {2, column, typed});
            for (QWidget *e :
                 std::initializer_list<QWidget *>{dlg.eVrednost, dlg.dtpVrednost, dlg.mVrednost})
                if (!e->isHidden())
                    visibleEditor += e->objectName();
            dlg.BitBtn1->click();
            return dlg.result();
        });
        // Triggering the action opens the cell dialog, which the callback above answers.
        t.mPorAdd->trigger();

        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].className, QStringLiteral("vardel::TfDetails"));
        QVERIFY(startedEmpty);
        QCOMPARE(visibleEditor, editor);
        // The cell takes the header's day, group and number, with parent 0.
        QCOMPARE(f.db.rows("select DAN, POROCILO, ID_POROCILA, IDVRSTICE, IDSTOLPCA, "
                           "ID_POROCILA_PARENT from NRS_DOG_DETAILS"),
                 QStringList{dayText(0) + "|1|1|2|" + QString::number(column) + "|0"});
        QCOMPARE(f.db.rows("select VREDNOST_S, VREDNOST_D, VREDNOST_T from NRS_DOG_DETAILS"),
                 QStringList{stored});
        if (!hundredfold.isEmpty())
            QCOMPARE(cellValue(f, "VREDNOST_S * 100"), hundredfold);
        QCOMPARE(t.odsPorocilo_Details.RecordCount(), 1);
        // The grid's value is cut to 100 characters, which matters only for the longest text row.
        QCOMPARE(t.odsPorocilo_Details.Field("VREDNOST").AsString(), shown.left(100));
        // The grid joins the cell with its row's name, here "Kapitalske zahteve" for row 2.
        QCOMPARE(t.odsPorocilo_Details.Field("NAZIVVRS").AsString(),
                 QStringLiteral("Kapitalske zahteve"));
        // With a cell present, deleting becomes possible.
        QVERIFY(t.mPorDel->isEnabled());
    }

    void changeCellOfEachFormat_data()
    {
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("valueColumn");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << qint64(1) << "12,5"
                                << "200,25"
                                << "VREDNOST_S"
                                << "200,25";
        // 29.02.2024 is valid because 2024 is a leap year.
        QTest::newRow("day") << qint64(3) << "01.02.2024"
                             << "29.02.2024"
                             << "VREDNOST_D"
                             << "29.02.2024";
        QTest::newRow("text") << qint64(2) << "prej" << kAwkwardText << "VREDNOST_T"
                              << kAwkwardText;
    }
    // Changing only the value keeps the cell on its row and column; the dialog opens with the
    // cell's row, column and value.
    void changeCellOfEachFormat()
    {
        QFETCH(qint64, column);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, valueColumn);
        QFETCH(QString, stored);
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        // addHeaderCell adds one cell through the dialog and records that dialog, so the later
        // count includes it.
        f.addHeaderCell({1, column, first});
        QString opened;
        f.dialogs.answer([&](QDialog &d) {
            auto &dlg = static_cast<TfDetails &>(d);
            // The value is read from whichever editor the column shows, formatting a date as
            // dd.MM.yyyy.
            QString shownValue;
            if (!dlg.eVrednost->isHidden())
                shownValue = dlg.eVrednost->text();
            else if (!dlg.dtpVrednost->isHidden())
                shownValue = dlg.dtpVrednost->date().toString("dd.MM.yyyy");
            else
                shownValue = dlg.mVrednost->toPlainText();
            opened = dlg.ComboBox1->currentText() + '|' + dlg.ComboBox2->currentText() + '|' +
                     shownValue;
            // Zero row and column leave those boxes as they were opened, so only the value
            // changes.
            vardel::test::fillCell(dlg, {0, 0, second});
            dlg.BitBtn1->click();
            return dlg.result();
        });
        ReportsFixture::openCurrent(t.dbgPorocilo_Details);

        // One dialog comes from addHeaderCell and one from opening the current row.
        QCOMPARE(f.dialogs.shown().size(), 2);
        // The column box shows the column's number, its name and its format in brackets, all taken
        // from the grid's current record.
        QCOMPARE(opened, "1-Kapital|" + t.odsPorocilo_Details.Field("IDSTOLPCA").AsString() + '-' +
                             t.odsPorocilo_Details.Field("NAZIVSTO").AsString() + '[' +
                             t.odsPorocilo_Details.Field("FORMAT").AsString() + "]|" + first);
        // The cell stays on row 1 and on its original column.
        QCOMPARE(f.db.rows("select IDVRSTICE, IDSTOLPCA from NRS_DOG_DETAILS"),
                 QStringList{"1|" + QString::number(column)});
        QCOMPARE(cellValue(f, valueColumn), stored);
    }

    // A cell moved to another row and column; onto an existing cell the database refuses the
    // move, which is shown, and both cells stay as they were.
    void moveCell()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        f.addHeaderCell({1, 1, "10"});
        f.addHeaderCell({4, 4, "40"});
        QCOMPARE(t.odsPorocilo_Details.RecordCount(), 2);

        // gotoRow counts from 0, so this selects the cell on row 1, column 1.
        ReportsFixture::gotoRow(t.dbgPorocilo_Details, 0);
        f.answerCell({3, 4, "11"});
        ReportsFixture::openCurrent(t.dbgPorocilo_Details);
        QCOMPARE(f.db.rows("select IDVRSTICE, IDSTOLPCA, VREDNOST_S from NRS_DOG_DETAILS order by "
                           "IDVRSTICE"),
                 (QStringList{"3|4|11", "4|4|40"}));
        // RecNo counts from 1. After the move the grid follows the moved cell, which now sorts
        // first (row 3 before row 4).
        QCOMPARE(t.odsPorocilo_Details.RecNo(), 1);

        ReportsFixture::gotoRow(t.dbgPorocilo_Details, 0);
        // Row 4 with the column kept at 4 lands on the existing cell (4, 4), which the database
        // refuses.
        f.answerCell({4, 0, "12"});
        f.dialogs.press("OK");
        ReportsFixture::openCurrent(t.dbgPorocilo_Details);
        // The five dialogs are two added cells, the move, this attempt, and the refusal.
        QCOMPARE(f.dialogs.shown().size(), 5);
        // The refusal's text names NRS_DOG_DETAILS.
        QVERIFY2(f.dialogs.shown()[4].text.contains("NRS_DOG_DETAILS"),
                 qPrintable(f.dialogs.shown()[4].text));
        QCOMPARE(f.db.rows("select IDVRSTICE, IDSTOLPCA, VREDNOST_S from NRS_DOG_DETAILS order by "
                           "IDVRSTICE"),
                 (QStringList{"3|4|11", "4|4|40"}));
        QCOMPARE(t.odsPorocilo_Details.RecordCount(), 2);
    }

    // Deleting asks first; afterwards the grid stands on the nearest remaining row.
    void deleteCell()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        f.addHeaderCell({1, 2, "ena"});
        f.addHeaderCell({2, 2, "dva"});
        f.addHeaderCell({3, 2, "tri"});
        // Grid index 2 is the third record, so RecNo is 3.
        ReportsFixture::gotoRow(t.dbgPorocilo_Details, 2);
        QCOMPARE(t.odsPorocilo_Details.RecNo(), 3);

        f.dialogs.press("Prekliči");
        t.mPorDel->trigger();
        QCOMPARE(f.dialogs.shown().last().text, QStringLiteral("Ali želite brisati zapis?"));
        QCOMPARE(f.dialogs.shown().last().buttons, (QStringList{"Potrdi", "Prekliči"}));
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 3);

        f.dialogs.press("Potrdi");
        t.mPorDel->trigger();
        QCOMPARE(f.db.rows("select VREDNOST_T from NRS_DOG_DETAILS order by IDVRSTICE"),
                 (QStringList{"ena", "dva"}));
        // Deleting the last record leaves the grid on the one before it: RecNo 2, grid index 1.
        QCOMPARE(t.odsPorocilo_Details.RecNo(), 2);
        QCOMPARE(t.dbgPorocilo_Details->currentIndex().row(), 1);
        QCOMPARE(t.odsPorocilo_Details.Field("VREDNOST_T").AsString(), QStringLiteral("dva"));

        // Deleting the first row leaves the grid on the (new) first row.
        ReportsFixture::gotoRow(t.dbgPorocilo_Details, 0);
        // Two deletions follow, and each asks for confirmation, so two answers are queued.
        f.dialogs.press("Potrdi").press("Potrdi");
        t.mPorDel->trigger();
        // Deleting the first record leaves the grid on the new first record.
        QCOMPARE(t.odsPorocilo_Details.RecNo(), 1);
        t.mPorDel->trigger();
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 0);
        // With no cells left, deleting is disabled but adding is not.
        QVERIFY(!t.mPorDel->isEnabled());
        QVERIFY(t.mPorAdd->isEnabled());
        // Every dialog that appeared had an answer waiting.
        QCOMPARE(f.dialogs.unexpected().size(), 0);
    }

    void secondCellOnSameRowAndColumnIsRefused()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        f.addHeaderCell({1, 1, "5"});
        f.answerCell({1, 1, "6"});
        // This message uses "Ok", spelled unlike the database error's "OK".
        f.dialogs.press("Ok");
        t.mPorAdd->trigger();
        // The two cell dialogs come first; the third entry is the message refusing the duplicate.
        QCOMPARE(f.dialogs.shown().size(), 3);
        QCOMPARE(f.dialogs.shown()[2].text, QStringLiteral("Vrstica že obstaja!"));
        QCOMPARE(f.dialogs.shown()[2].buttons, QStringList{"Ok"});
        // The existing cell keeps its value of 5.
        QCOMPARE(f.db.rows("select VREDNOST_S from NRS_DOG_DETAILS"), QStringList{"5"});
    }

    // OK keeps the dialog open while the row, the column or the visible value is empty or the
    // row or column is not one of the list: a message names the field, which takes the focus.
    void cellDialogOkWaitsForEmptyFields_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("typedRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // With nothing filled in, the row is reported first.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << ""
                                 << ""
                                 << "Manjka Vrstica!"
                                 << "ComboBox1";
        QTest::newRow("no row") << qint64(0) << qint64(2) << ""
                                << "x"
                                << "Manjka Vrstica!"
                                << "ComboBox1";
        QTest::newRow("no column") << qint64(1) << qint64(0) << ""
                                   << "x"
                                   << "Manjka Stolpec!"
                                   << "ComboBox2";
        // Column 2 is text, so the empty editor is the memo.
        QTest::newRow("empty memo") << qint64(1) << qint64(2) << ""
                                    << ""
                                    << "Manjka Vrednost!"
                                    << "mVrednost";
        // Column 1 is numeric, so the empty editor is eVrednost.
        QTest::newRow("empty number") << qint64(1) << qint64(1) << ""
                                      << ""
                                      << "Manjka Vrednost!"
                                      << "eVrednost";
        // The row is typed into the combo box's line edit, and a row of 0 leaves that typed text
        // in place for the check to refuse.
        QTest::newRow("row typed, not in the list")
            << qint64(0) << qint64(2) << "9-Nova"
            << "x"
            << "Vrstice '9-Nova' ni na seznamu; izberite vrstico s seznama."
            << "ComboBox1";
    }
    void cellDialogOkWaitsForEmptyFields()
    {
        QFETCH(qint64, row);
        QFETCH(qint64, column);
        QFETCH(QString, typedRow);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ReportsFixture f;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        int firstResult = -1;
        QString firstFocus;
        // The first click must be refused while the dialog stays open, so the callback fills the
        // missing parts and clicks OK again itself.
        f.dialogs.answer([&](QDialog &d) {
            auto &dlg = static_cast<TfDetails &>(d);
            if (!typedRow.isEmpty())
                QTest::keyClicks(dlg.ComboBox1->lineEdit(), typedRow);
            vardel::test::fillCell(dlg, {row, column, typed});
            // The message is shown while the cell dialog is open, so its answer is queued inside
            // the callback, just before the click.
            f.dialogs.press("V redu");
            dlg.BitBtn1->click();
            // Rejected here means the first click did not accept the dialog.
            firstResult = dlg.result();
            firstFocus = dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString();
            // The user fills what is missing and presses OK again.
            vardel::test::fillCell(dlg, {3, 2, "končno"});
            dlg.BitBtn1->click();
            return dlg.result();
        });
        f.t.mPorAdd->trigger();
        // The message, shown from within the cell dialog (recorded after it closed).
        QCOMPARE(f.shownTexts(), (QStringList{message, "Vrstica"}));
        QCOMPARE(f.dialogs.shown()[0].buttons, QStringList{"V redu"});
        QCOMPARE(firstResult, int(QDialog::Rejected));
        QCOMPARE(firstFocus, focus);
        QCOMPARE(f.db.rows("select IDVRSTICE, IDSTOLPCA, VREDNOST_T from NRS_DOG_DETAILS"),
                 QStringList{"3|2|končno"});
    }

    // A value its column cannot hold is refused in the dialog, before anything is sent, with a
    // message naming the column and the value; the dialog stays open for the correction.
    void cellDialogRefusesValuesItsColumnCannotHold_data()
    {
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("typed"); // the date column: keys typed into its picker
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("stored"); // VREDNOST_S|VREDNOST_D|VREDNOST_T
        const QString notANumber =
            "Stolpec '1-Znesek': vrednost '%1' ni število (decimalni znak je vejica, na "
            "primer 1234,5).";
        // Letters make the text no number; the corrected value 12 is stored as a number.
        QTest::newRow("letters") << qint64(1) << "12a" << notANumber.arg("12a") << "12"
                                 << "12||";
        // The full stop is no decimal separator here, so "1.500" is refused, while "1500" is
        // stored as one thousand five hundred.
        QTest::newRow("full stop as separator")
            << qint64(1) << "1.500" << notANumber.arg("1.500") << "1500"
            << "1500||";
        // 1e309 lies beyond the range of a double. Exponent notation itself is accepted, as 1e3
        // stored as 1000 shows.
        QTest::newRow("beyond any number")
            << qint64(1) << "1e309"
            << "Stolpec '1-Znesek': vrednost '1e309' je zunaj obsega števil."
            << "1e3"
            << "1000||";
        QTest::newRow("control character")
            << qint64(2) << QString("pred" + QString(QChar(7)) + "po")
            << "Stolpec '2-Opis': besedilo vsebuje nedovoljen znak U+0007 na 5. mestu."
            << "pred\tpo"
            << "||pred\tpo";
        // U+FFFF is a Unicode noncharacter and is refused at position 1.
        QTest::newRow("noncharacter U+FFFF")
            << qint64(2) << QString(QChar(0xffff))
            << "Stolpec '2-Opis': besedilo vsebuje nedovoljen znak U+FFFF na 1. mestu."
            << "x"
            << "||x";
        QTest::newRow("day that cannot exist") << qint64(3) << "{ctrl+a}31.02.2026"
                                               << "Stolpec '3-Datum': datum 31.02.2026 ne obstaja."
                                               << "{ctrl+a}28.02.2026"
                                               << "|28.02.2026|";
    }
    void cellDialogRefusesValuesItsColumnCannotHold()
    {
        QFETCH(qint64, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        QFETCH(QString, stored);
        ReportsFixture f;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        int firstResult = -1;
        f.dialogs.answer([&](QDialog &d) {
            auto &dlg = static_cast<TfDetails &>(d);
            // A date has to be typed into the picker as keys; the other formats are set through
            // fillCell with the row and column left as they are.
            auto enter = [&](const QString &value) {
                if (!dlg.dtpVrednost->isHidden())
                    vardel::test::typeKeys(dlg.dtpVrednost, value);
                else
                    vardel::test::fillCell(dlg, {0, 0, value});
            };
            // The row and column are chosen first with an empty value, so the column's own editor
            // is showing before the value is entered.
            vardel::test::fillCell(dlg, {1, column, QString()});
            enter(typed);
            f.dialogs.press("V redu");
            dlg.BitBtn1->click();
            firstResult = dlg.result();
            enter(corrected);
            dlg.BitBtn1->click();
            return dlg.result();
        });
        f.t.mPorAdd->trigger();
        QCOMPARE(f.shownTexts(), (QStringList{message, "Vrstica"}));
        QCOMPARE(firstResult, int(QDialog::Rejected));
        QCOMPARE(f.db.rows("select VREDNOST_S, VREDNOST_D, VREDNOST_T from NRS_DOG_DETAILS"),
                 QStringList{stored});
    }

    // Writes the database refuses: shown with its message, nothing half-written, the cell
    // list as before.
    void refusedCellWrites_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // 4001 characters exceed the 4000 the text column holds, whether the cell is new or
        // changed.
        QTest::newRow("new text too long") << false << qint64(2) << kLongText << "ORA-12899";
        QTest::newRow("changed text too long") << true << qint64(2) << kLongText << "ORA-12899";
    }
    void refusedCellWrites()
    {
        QFETCH(bool, change);
        QFETCH(qint64, column);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        ReportsFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        f.addHeaderCell({2, 2, "ostane"});
        f.addHeaderCell({2, 1, "7"});
        // The whole table is captured before the attempt, so any partial write would show up in
        // the comparison.
        const QStringList before = f.db.rows("select * from NRS_DOG_DETAILS order by IDSTOLPCA");
        // Clearing the recorded dialogs makes the count of 2 below cover only this attempt.
        f.dialogs.clear();
        if (change) {
            // The grid lists column 1 before column 2, so the text cell in column 2 is grid index
            // 1.
            ReportsFixture::gotoRow(t.dbgPorocilo_Details, column == 1 ? 0 : 1);
            f.answerCell({0, 0, typed});
            f.dialogs.press("OK");
            ReportsFixture::openCurrent(t.dbgPorocilo_Details);
        } else {
            f.answerCell({3, column, typed});
            f.dialogs.press("OK");
            t.mPorAdd->trigger();
        }
        QCOMPARE(f.dialogs.shown().size(), 2);
        QVERIFY2(f.dialogs.shown()[1].text.startsWith(error),
                 qPrintable(f.dialogs.shown()[1].text));
        QCOMPARE(f.db.rows("select * from NRS_DOG_DETAILS order by IDSTOLPCA"), before);
        QCOMPARE(t.odsPorocilo_Details.RecordCount(), 2);
        // RecNo counts from 1, so grid index 1 is RecNo 2.
        if (change) // the grid is back on the cell that was opened
            QCOMPARE(t.odsPorocilo_Details.RecNo(), column == 1 ? 1 : 2);
    }

    // --- layout and assistive technology -----------------------------------------------------

    // With the rows of a cancellation hidden, the header panel stays at the top left under the
    // group, without an empty area inside it.
    void cancellationPanelStaysAtTheTop()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        // A fixed size gives the layout the same geometry on every run.
        f.window->resize(1000, 700);
        f.window->show();
        // The positions below are meaningful only once the window has really been laid out on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(f.chooseGroup("Preklici poročil"));
        // Choosing the group hides rows, and the layout settles only after the queued events run.
        QCoreApplication::processEvents();
        const QPoint panel = t.pPorDOG->mapTo(&t, QPoint(0, 0));
        const QPoint group = t.cbSkpPorocila->mapTo(&t, QPoint(0, t.cbSkpPorocila->height()));
        // The panel must start less than 20 pixels below the group box.
        QVERIFY2(panel.y() - group.y() < 20, qPrintable(QString::number(panel.y() - group.y())));
        QVERIFY2(panel.x() < 20, qPrintable(QString::number(panel.x())));
        // A height within 10 pixels of the size hint shows that no empty band is left inside the
        // panel.
        QVERIFY2(t.pPorDOG->height() <= t.pPorDOG->sizeHint().height() + 10,
                 qPrintable(QString::number(t.pPorDOG->height())));
    }

    // "Oznaka zavezanca" cannot be edited and says so: read-only, not editable, its text and
    // name readable.
    void firmIdentifierIsReadOnlyForAssistiveTechnology()
    {
        ReportsFixture f;
        QVERIFY(f.chooseGroup("Likvidnost"));
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(f.t.ePorSWIFT);
        QVERIFY(field);
        QVERIFY(field->state().readOnly);
        QVERIFY(!field->state().editable);
        // Not being editable, the field offers no editable text interface, though the plain text
        // interface is still there.
        QVERIFY(!field->editableTextInterface());
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Oznaka zavezanca"));
        QAccessibleTextInterface *text = field->textInterface();
        QVERIFY(text);
        // Assistive technology reads the whole identifier, from 0 to characterCount.
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("BPDXSI2XXXX"));
    }

    // Cancel writes nothing.
    void cancelWritesNothing()
    {
        ReportsFixture f;
        QVERIFY(f.saveNewHeader("Naložbe"));
        f.dialogs.answer([](QDialog &d) {
            auto &dlg = static_cast<TfDetails &>(d);
            vardel::test::fillCell(dlg, {1, 2, "x"});
            // BitBtn2 closes the dialog without saving, so the table stays empty.
            dlg.BitBtn2->click();
            return dlg.result();
        });
        f.t.mPorAdd->trigger();
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 0);
    }
};

// QTEST_MAIN supplies main() and runs every slot. Because the class is declared in this .cpp file,
// the generated .moc file must be included here.
QTEST_MAIN(TestReportsTab)
#include "tst_reports_tab.moc"
