// Sub-reports of a header report and their cells on the tab "Poročila", driven through the
// window's controls with the dialogs answered by a script.

#include "reports_fixture.h"

#include <QTest>

using namespace vardel;
using vardel::test::choose;
using vardel::test::dayText;
using vardel::test::leave;
using vardel::test::ReportsFixture;
using vardel::test::retype;

namespace {

// Columns of every sub-report row (ID_POROCILA_PARENT<>0) in a fixed order; the trailing space
// lets tests append "and ..." clauses. The expected strings show each row as its values joined by
// '|' with nulls as empty, so ECAI comes before SAKATEGORIJA here, unlike in categoryTexts.
const QString kSubColumns = QStringLiteral(
    "select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, TIPPOROCILA, "
    "IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, VALUTA, TRG, BLAGO, ECAI, SAKATEGORIJA from NRS_DOG "
    "where ID_POROCILA_PARENT<>0 ");

// Collects a combo box's item texts in index order; an empty box gives an empty list, which the
// tests compare directly against expected lists.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The eight category fields' texts, in the order of the window.
QString categoryTexts(const ReportsTab &t)
{
    return QStringList{t.cbIRBKatIzp->currentText(),
                       t.cbLastneOcene->currentText(),
                       t.cbVrstaLast->currentText(),
                       t.eValuta->text(),
                       t.eTrg->text(),
                       t.eBlago->text(),
                       t.cbSAKatIzp->currentText(),
                       t.eECAI->text()}
        .join(u'|');
}

// Adds sub-report helpers on top of ReportsFixture; each returns choose's result and is nodiscard,
// so tests must wrap it in QVERIFY and stop when the item is not in the box.
struct SubFixture : ReportsFixture
{
    [[nodiscard]] bool chooseKind(const QString &name) { return choose(t.cbSkpSubPorocila, name); }
    [[nodiscard]] bool chooseReference(const QString &reference)
    {
        return choose(t.cbSubPorRefSt, reference);
    }
    // Header CAP00001 of today, saved through the window.
    [[nodiscard]] bool capHeader() { return saveNewHeader("Kapitalska ustreznost"); }
};

} // namespace

// Each slot builds its own SubFixture, so no database rows or window state carry over from one
// test to the next.
class TestSubReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- choosing a kind ------------------------------------------------------------------

    void choosingAKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ecai");
        QTest::newRow("CRSA") << "CRSA" << true;
        QTest::newRow("CRSECSA") << "CRSECSA" << true;
        QTest::newRow("CRSECIRB") << "CRSECIRB" << true;
        QTest::newRow("CRSECDETAILS") << "CRSECDETAILS" << true;
        QTest::newRow("TRZNOTVEGANJE") << "TRZNOTVEGANJE" << false;
        QTest::newRow("crsa") << "crsa" << false; // compared exactly
    }
    void choosingAKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ecai);
        SubFixture f;
        ReportsTab &t = f.t;
        // Puts a lower-case kind into the list so that the "crsa" data row has an item to choose.
        f.db.exec("INSERT INTO NRS_SIF VALUES ('Porocila', 16, 'crsa', 'crsa', 'D', 1)");
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind(kind));

        // With no sub-report rows in NRS_DOG, the proposed reference is "00000", the same as the
        // "none" row of proposedReference.
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00000"));
        // ECAI is enabled for the four CRS... kinds of the data and disabled for TRZNOTVEGANJE and
        // 'crsa'.
        QCOMPARE(t.eECAI->isEnabled(), ecai);
        for (QWidget *field : std::initializer_list<QWidget *>{
                 t.cbSubPorRefSt, t.cbIRBKatIzp, t.cbLastneOcene, t.cbVrstaLast, t.eValuta, t.eTrg,
                 t.eBlago, t.cbSAKatIzp, t.bSubPorociloShrani})
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
        // Copy and delete stay off because the proposed sub-report has not been saved yet.
        QVERIFY(!t.bKopija->isEnabled());
        QVERIFY(!t.bBrisi->isEnabled());
        QCOMPARE(categoryTexts(t), QStringLiteral("|||||||"));
        // The category lists are filled as soon as a kind is chosen: five IRB items and ten SA
        // items, while every field still shows no choice.
        QCOMPARE(t.cbIRBKatIzp->count(), 5);
        QCOMPARE(t.cbIRBKatIzp->itemText(0), QStringLiteral("1-Centralne ravni držav"));
        QCOMPARE(itemTexts(t.cbLastneOcene), (QStringList{"D-Da", "N-Ne"}));
        QCOMPARE(itemTexts(t.cbVrstaLast), (QStringList{"T-Tradicionalna", "S-Sintetična"}));
        QCOMPARE(t.cbSAKatIzp->count(), 10);
        // The (empty) cell list of the proposed sub-report is open.
        QVERIFY(t.mSubPorAdd->isEnabled());
        // Deleting a cell needs a cell to be selected, and the new sub-report has none.
        QVERIFY(!t.mSubPorDel->isEnabled());
        QVERIFY(f.dialogs.shown().isEmpty());
    }

    void proposedReference_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("reference");
        // Five placeholders in the order DAN, POROCILO, ID_POROCILA, REFSTPOROCILA,
        // ID_POROCILA_PARENT; each data row fills them with arg().
        const QString row = QStringLiteral(
            "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) "
            "VALUES ('%1', %2, %3, '%4', %5)");
        QTest::newRow("none") << QStringList{} << "00000";
        // Greatest of every sub-report of every kind, header and date; headers do not count.
        QTest::newRow("after 00011") << QStringList{row.arg(dayText(3), "13", "11", "00011", "7"),
                                                    row.arg(dayText(0), "15", "4", "00004", "1"),
                                                    row.arg(dayText(3), "1", "50", "CAP00050", "0")}
                                     << "00012";
    }
    void proposedReference()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, reference);
        SubFixture f;
        QVERIFY(f.capHeader());
        // For "after 00011": 00011 (header 7, three days ago) and 00004 (header 1, today) are
        // sub-reports, while CAP00050 has parent 0 and is ignored. The greatest number is 11, so
        // the proposal is 11+1, padded to five digits: "00012".
        for (const QString &statement : existing)
            f.db.exec(statement);
        // The kind is chosen only after the rows exist, because the proposal is computed when the
        // kind changes.
        QVERIFY(f.chooseKind("CRSECSA"));
        QCOMPARE(f.t.cbSubPorRefSt->currentText(), reference);
    }

    // A REFSTPOROCILA that is not an integer: the database's conversion error, the kind change
    // stops and nothing is written.
    void referenceInTableNotAnInteger()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        // A sub-report of another header, two days old, whose reference 'X1' does not convert; the
        // proposal reads every sub-report and so hits it.
        f.insertSubReport(11, "CRSA", "X1", 9, 2);
        const QStringList before = f.db.rows("select * from NRS_DOG");
        // Answers are queued before the action that opens the dialog; each press answers the next
        // dialog shown.
        f.dialogs.press("OK");
        QVERIFY(f.chooseKind("CRSA"));
        QCOMPARE(f.shownTexts(), QStringList{"ORA-01722: invalid number"});
        // The reference stays empty because the failing proposal query is the only source of a
        // value.
        QVERIFY(t.cbSubPorRefSt->currentText().isEmpty());
        QVERIFY(!t.mSubPorAdd->isEnabled()); // the cell list stayed closed
        QCOMPARE(f.db.rows("select * from NRS_DOG"), before);
    }

    // Typed by hand, a reference that is no item: the list index error and nothing loaded. A
    // letter with which no kind begins is refused and changes nothing (leaving the box shows
    // the kind again); a cleared kind loads nothing and raises nothing.
    void kindOrReferenceTypedByHand_data()
    {
        QTest::addColumn<bool>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("kind");   // the kind shown after leaving the box
        QTest::addColumn<QString>("valuta"); // "Valuta", typed before
        QTest::addColumn<bool>("cells");     // the cell list still open
        // "X" starts no kind's name, so the box is refused, shows CRSA again after leaving it, and
        // the typed "EUR" survives.
        QTest::newRow("kind no kind begins with") << false << "X" << QStringList{} << "CRSA"
                                                  << "EUR" << true;
        // A cleared kind empties the half ("Valuta" becomes "") and closes the cell list without
        // any dialog.
        QTest::newRow("kind cleared") << false << "" << QStringList{} << ""
                                      << "" << false;
        // "9" is not an item of the reference box: the error is shown, the kind stays CRSA, yet
        // "Valuta" is emptied and the cell list stays open.
        QTest::newRow("reference")
            << true << "9" << QStringList{"List index out of bounds (-1)"} << "CRSA"
            << "" << true;
    }
    void kindOrReferenceTypedByHand()
    {
        QFETCH(bool, reference);
        QFETCH(QString, typed);
        QFETCH(QStringList, errors);
        QFETCH(QString, kind);
        QFETCH(QString, valuta);
        QFETCH(bool, cells);
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSA"));
        t.eValuta->setText("EUR");
        // Queues one "OK" per expected error, so rows that expect no dialog queue no answer.
        for (int i = 0; i < errors.size(); ++i)
            f.dialogs.press("OK");
        QComboBox *box = reference ? t.cbSubPorRefSt : t.cbSkpSubPorocila;
        retype(box, typed);
        // The refusal or reload happens when focus leaves the box, so typing alone is not enough
        // for this test.
        leave(box);
        QCOMPARE(f.shownTexts(), errors);
        QCOMPARE(t.cbSkpSubPorocila->currentText(), kind);
        QCOMPARE(t.eValuta->text(), valuta);
        QCOMPARE(t.mSubPorAdd->isEnabled(), cells);
        QVERIFY(!t.bBrisi->isEnabled());
        // Only the header saved by capHeader is in NRS_DOG, so no sub-report was written in any
        // row.
        QCOMPARE(f.count("NRS_DOG"), 1);
    }

    // Typing the beginning of a kind's name chooses that kind, as choosing it from the list.
    void kindTypedChoosesIt()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        // The lower-case prefix "crsecs" selects CRSECSA, so typing matches without regard to
        // case, unlike the exact comparison of the 'crsa' row above. No leave() is needed here.
        retype(t.cbSkpSubPorocila, "crsecs");
        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(t.cbSkpSubPorocila->currentText(), QStringLiteral("CRSECSA"));
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00000"));
        QVERIFY(t.bSubPorociloShrani->isEnabled());
        QVERIFY(t.eECAI->isEnabled());
    }

    // --- saving ---------------------------------------------------------------------------

    // "Shrani" refuses a sub-report without a reference, with one that is not a number, or
    // with the reference of another report (typed by hand), with a message; nothing is written.
    void saveRefusesAMissingOrWrongReference_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Manjka Ref. st. poročila!";
        QTest::newRow("blanks") << "  "
                                << "Manjka Ref. st. poročila!";
        QTest::newRow("letters") << "A0001"
                                 << "Ref. st. poročila 'A0001' ni število; podporočila so "
                                    "oštevilčena s števkami (na primer 00012).";
        QTest::newRow("another header's sub-report")
            << "00007"
            << "Ref. st. poročila '00007' že uporablja drugo poročilo.";
        // 00008 is a CRSECSA sub-report of header 1, the header that capHeader saves.
        QTest::newRow("another kind's sub-report of this header")
            << "00008"
            << "Ref. st. poročila '00008' že uporablja drugo poročilo.";
        QTest::newRow("a cancellation") << "00012"
                                        << "Ref. st. poročila '00012' že uporablja drugo "
                                           "poročilo.";
    }
    void saveRefusesAMissingOrWrongReference()
    {
        QFETCH(QString, reference);
        QFETCH(QString, message);
        SubFixture f;
        ReportsTab &t = f.t;
        // The last argument lists the eight category values as SQL literals in table column order;
        // here only VALUTA is set.
        f.insertSubReport(11, "CRSA", "00007", 9, 0,
                          "null, null, null, 'EUR', null, null, "
                          "null, null");
        f.insertSubReport(12, "CRSECSA", "00008", 1, 0);
        f.db.exec("INSERT INTO NRS_DOG (POROCILO, ID_POROCILA, REFSTPOROCILA, "
                  "ID_POROCILA_PARENT) VALUES (5, 12, '00012', 0)");
        const QStringList before = f.db.rows("select * from NRS_DOG order by REFSTPOROCILA");
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSA"));
        // setEditText bypasses choose(), which gives a reference typed by hand that need not be a
        // list item.
        t.cbSubPorRefSt->setEditText(reference);
        retype(t.eValuta, "USD");
        f.dialogs.press("V redu");
        t.bSubPorociloShrani->click();
        QCOMPARE(f.shownTexts(), QStringList{message});
        QCOMPARE(f.db.rows("select * from NRS_DOG where ID_POROCILA_PARENT<>0 or POROCILO=5 "
                           "order by REFSTPOROCILA"),
                 before);
        // "Shrani" stays enabled, so the user can correct the reference and try again.
        QVERIFY(t.bSubPorociloShrani->isEnabled());
    }

    // Another workstation saves a sub-report under the proposed number before "Shrani": this
    // one takes the next free number and says so; the copy takes its number inside its write.
    void proposalTakenMeanwhileTakesTheNextNumber()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSA"));
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00000"));
        // Taken after the proposal 00000 is shown, which simulates another workstation saving
        // between proposing and "Shrani".
        f.insertSubReport(12, "CRSECSA", "00000", 7, 0); // another header's, saved meanwhile
        f.dialogs.press("V redu");
        t.bSubPorociloShrani->click();
        QCOMPARE(f.shownTexts(), QStringList{"Številko 00000 je medtem porabilo drugo poročilo "
                                             "(druga postaja); poročilo je shranjeno kot 00001."});
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00001"));
        // Inserted just before the copy. The copy reads the greatest number inside its own write,
        // so it gets 00002+1 = 00003 with no dialog.
        f.insertSubReport(12, "CRSECSA", "00002", 7, 0);
        t.bKopija->click();
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00003"));
        // Ours are 00001 and 00003 of header 1 (POROCILO 11); the other workstation's are 00000
        // and 00002 of header 7.
        QCOMPARE(f.db.rows("select REFSTPOROCILA, POROCILO, ID_POROCILA_PARENT from NRS_DOG "
                           "where ID_POROCILA_PARENT<>0 order by REFSTPOROCILA"),
                 (QStringList{"00000|12|7", "00001|11|1", "00002|12|7", "00003|11|1"}));
    }

    // "Trg" is kept in upper case: shown so when loaded, saved and copied so.
    void marketLoadedInLowerCaseIsShownAndSavedUpper()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        // TRG is stored in lower case, as another client could leave it.
        f.insertSubReport(11, "CRSA", "00003", 1, 0,
                          "null, null, null, 'EUR', 'xetr', null, null, null");
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QVERIFY(f.chooseReference("00003"));
        QCOMPARE(t.eTrg->text(), QStringLiteral("XETR"));
        // Saving unchanged values still writes TRG, now upper case.
        t.bSubPorociloShrani->click();
        QCOMPARE(f.db.scalar("select TRG from NRS_DOG where REFSTPOROCILA='00003'"),
                 QStringLiteral("XETR"));
        // The copy is numbered 00004, one past 00003, and keeps XETR.
        t.bKopija->click();
        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(f.db.scalar("select TRG from NRS_DOG where REFSTPOROCILA='00004'"),
                 QStringLiteral("XETR"));
    }

    // A header reload (another reference typed) empties the sub-report half: a sub-report of
    // the header shown before can no longer be saved over from here.
    void headerReloadEmptiesTheSubReportHalf()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        f.insertHeader(1, 2, "CAP00002", 0);
        f.insertSubReport(11, "CRSA", "00003", 1, 0,
                          "null, null, null, 'EUR', null, null, null, null");
        // A cell of sub-report 00003, so that the half loaded before the reload has something to
        // close.
        f.insertTextCell(0, 11, 3, 1, "celica", 1);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QVERIFY(f.chooseReference("00003"));
        QVERIFY(t.bSubPorociloShrani->isEnabled());
        // Typing another header's reference reloads the header and must drop every value of the
        // previous sub-report.
        retype(t.ePorRefSt, "CAP00002");

        QVERIFY(t.cbSubPorRefSt->currentText().isEmpty());
        QCOMPARE(t.cbSubPorRefSt->count(), 0);
        QCOMPARE(categoryTexts(t), QStringLiteral("|||||||"));
        QVERIFY(!t.bSubPorociloShrani->isEnabled());
        QVERIFY(!t.bBrisi->isEnabled());
        QVERIFY(!t.mSubPorAdd->isEnabled());
        retype(t.eValuta, "USD");
        // Clicking a disabled button does nothing in Qt, so "USD" cannot reach the row of 00003 in
        // the stored data.
        t.bSubPorociloShrani->click();
        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(f.db.scalar("select VALUTA from NRS_DOG where REFSTPOROCILA='00003'"),
                 QStringLiteral("EUR"));
        // Two headers and the one sub-report; nothing was added.
        QCOMPARE(f.count("NRS_DOG"), 3);
    }

    void saveNewSubReport()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSA"));
        QVERIFY(choose(t.cbIRBKatIzp, "2-Institucije"));
        QVERIFY(choose(t.cbLastneOcene, "D-Da"));
        QVERIFY(choose(t.cbVrstaLast, "S-Sintetična"));
        QTest::keyClicks(t.eValuta, "EUR");
        // Five letters are typed, but only "XETR" is kept: the field upper-cases and holds at most
        // four characters.
        QTest::keyClicks(t.eTrg, "xetra"); // upper case, at most 4
        t.eBlago->insert("Žito 'Č' \"Š\"");
        QVERIFY(choose(t.cbSAKatIzp, "10-Druge postavke"));
        const QString agency = "Agencija 'Š' " + QString(130, u'x');
        t.eECAI->insert(agency); // at most 128
        QCOMPARE(t.eTrg->text(), QStringLiteral("XETR"));
        t.bSubPorociloShrani->click();

        QVERIFY(f.dialogs.shown().isEmpty());
        // The combo items are stored by the code before the dash ("2-Institucije" as 2, "10-Druge
        // postavke" as 10). ID_POROCILA is 0, the numeric value of reference 00000, and the parent
        // is header 1.
        QCOMPARE(f.db.rows(kSubColumns),
                 QStringList{dayText(0) + "|11|0|00000|1|CRSA|2|D|S|EUR|XETR|Žito 'Č' \"Š\"|" +
                             agency.left(128) + "|10"});
        // After a save, "Shrani" switches off and copying and the cell grid switch on.
        QVERIFY(!t.bSubPorociloShrani->isEnabled());
        QVERIFY(t.bKopija->isEnabled());
        QVERIFY(t.dbgSubPorocilo_Details->isEnabled());
    }

    // The group IZP hides the category fields: they are saved as null.
    void izpHidesCategories()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.saveNewHeader("Izpostavljenosti", "M-Mesečno", "KONSOL-Konsolidirano poročilo"));
        QVERIFY(f.chooseKind("VELIKEIZP"));
        for (QWidget *field :
             std::initializer_list<QWidget *>{t.cbIRBKatIzp, t.cbLastneOcene, t.cbVrstaLast,
                                              t.eValuta, t.eTrg, t.eBlago, t.cbSAKatIzp, t.eECAI})
            QVERIFY2(!ReportsTab::shown(field), qPrintable(field->objectName()));
        QVERIFY(ReportsTab::shown(t.cbSubPorRefSt));
        t.bSubPorociloShrani->click();
        QVERIFY(f.dialogs.shown().isEmpty());
        // The eight hidden fields are saved as null and appear as empty values after VELIKEIZP.
        QCOMPARE(f.db.rows(kSubColumns),
                 QStringList{dayText(0) + "|21|0|00000|1|VELIKEIZP||||||||"});
    }

    // A save the database refuses (the kind's name is longer than TIPPOROCILA holds) is shown
    // and the buttons stay as they were.
    void refusedSaveIsShown()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        // A kind whose 16-character name is used as its TIPPOROCILA; the database refuses it at
        // save time with a length error (ORA-12899).
        f.db.exec(
            "INSERT INTO NRS_SIF VALUES ('Porocila', 16, 'DOLGO', 'PREDOLGOIMEVRSTE', 'D', 1)");
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("PREDOLGOIMEVRSTE"));
        f.dialogs.press("OK");
        t.bSubPorociloShrani->click();
        // Only the database error is shown; no success message follows it.
        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY2(f.dialogs.shown()[0].text.startsWith("ORA-12899"),
                 qPrintable(f.dialogs.shown()[0].text));
        QCOMPARE(f.count("NRS_DOG"), 1);
        // The buttons keep their pre-save state: "Shrani" stays on and copying stays off because
        // nothing was saved.
        QVERIFY(t.bSubPorociloShrani->isEnabled());
        QVERIFY(!t.bKopija->isEnabled());
    }

    // The header lists its sub-reports of its date; choosing one loads its kind and values,
    // and saving it again updates it.
    void chooseExistingAndUpdate()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        f.insertSubReport(13, "CRSECIRB", "00003", 1, 0,
                          "3, 'N', 'T', 'USD', 'XLON', 'Zlato', 'Moody''s', 5");
        f.insertSubReport(15, "TRZNOTVEGANJE", "00004", 1, 0,
                          "null, null, null, 'EUR', null, null, null, null");
        f.insertSubReport(11, "CRSA", "00009", 1, 1); // another date
        f.insertSubReport(11, "CRSA", "00010", 2, 0); // another header
        f.insertTextCell(0, 13, 3, 1, "celica", 1);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        // Only sub-reports of header 1 dated today are listed; 00009 (older) and 00010 (header 2)
        // are left out.
        QCOMPARE(itemTexts(t.cbSubPorRefSt), (QStringList{"00003", "00004"}));

        QVERIFY(f.chooseKind("TRZNOTVEGANJE"));
        QVERIFY(!t.eECAI->isEnabled());
        // Choosing the reference overrides the kind chosen just before, so the half follows the
        // stored sub-report.
        QVERIFY(f.chooseReference("00003"));
        QCOMPARE(t.cbSkpSubPorocila->currentText(), QStringLiteral("CRSECIRB"));
        QVERIFY(t.eECAI->isEnabled()); // follows the kind shown
        QCOMPARE(categoryTexts(t), QStringLiteral("3-Podjetja|N-Ne|T-Tradicionalna|USD|XLON|Zlato|"
                                                  "5-Podjetja|Moody's"));
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00003"));
        QVERIFY(t.bSubPorociloShrani->isEnabled());
        QCOMPARE(t.odsSubPorocilo_Details.RecordCount(), 1);
        QVERIFY(t.mSubPorDel->isEnabled());
        QVERIFY(t.bBrisi->isEnabled());

        QVERIFY(f.chooseReference("00004"));
        QCOMPARE(t.cbSkpSubPorocila->currentText(), QStringLiteral("TRZNOTVEGANJE"));
        QVERIFY(!t.eECAI->isEnabled());
        QCOMPARE(categoryTexts(t), QStringLiteral("|||EUR||||"));
        QCOMPARE(t.odsSubPorocilo_Details.RecordCount(), 0);
        // With no cells the delete button stays off, as in the "no cells" row of the 30-day test.
        QVERIFY(!t.bBrisi->isEnabled()); // no cells: cannot be deleted

        QVERIFY(f.chooseReference("00003"));
        QVERIFY(choose(t.cbIRBKatIzp, "1-Centralne ravni držav"));
        retype(t.eValuta, "CHF");
        t.eBlago->clear();
        t.eBlago->insert("Srebro in baker");
        t.bSubPorociloShrani->click();
        QVERIFY(f.dialogs.shown().isEmpty());
        // 00003 is updated in place with IRB 1, CHF and the new BLAGO, while XLON, Moody's and SA
        // 5 keep their loaded values; 00004 is untouched.
        QCOMPARE(f.db.rows(kSubColumns + "and ID_POROCILA_PARENT=1 and DAN='" + dayText(0) +
                           "' order by REFSTPOROCILA"),
                 (QStringList{dayText(0) + "|13|3|00003|1|CRSECIRB|1|N|T|CHF|XLON|Srebro in "
                                           "baker|Moody's|5",
                              dayText(0) + "|15|4|00004|1|TRZNOTVEGANJE||||EUR||||"}));
        // The header plus four sub-reports (00003, 00004, 00009, 00010): the update added no row.
        QCOMPARE(f.count("NRS_DOG"), 5);
        QVERIFY(!t.bSubPorociloShrani->isEnabled());
        QVERIFY(t.bKopija->isEnabled());
    }

    // Clearing the group leaves no sub-report half to save: no kinds, no values, no "Shrani"
    // (a sub-report saved then would have no header).
    void clearedGroupEmptiesTheSubReportHalf()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSA"));
        retype(t.eValuta, "EUR");
        // Clearing the header group must also clear the sub-report kinds, so that no sub-report
        // can be saved without a header.
        retype(t.cbSkpPorocila, "");
        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(t.cbSkpSubPorocila->count(), 0);
        QCOMPARE(categoryTexts(t), QStringLiteral("|||||||"));
        QVERIFY(t.cbSubPorRefSt->currentText().isEmpty());
        QVERIFY(!t.bSubPorociloShrani->isEnabled());
        QVERIFY(!t.mSubPorAdd->isEnabled());
    }

    // --- copying --------------------------------------------------------------------------

    // The copy is numbered after the greatest reference, takes the kind and the values shown
    // at that moment, and has no cells.
    void copySubReport()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        f.insertSubReport(12, "CRSECSA", "00004", 1, 0,
                          "2, 'D', 'S', 'EUR', 'XETR', 'Nafta', 'Fitch', 7");
        f.insertTextCell(0, 12, 4, 1, "a", 1);
        f.insertTextCell(0, 12, 4, 2, "b", 1);
        // 00011 of header 7, three days old; it is the greatest number anywhere, so the copy
        // becomes 00012.
        f.insertSubReport(11, "CRSA", "00011", 7, 3);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QVERIFY(f.chooseKind("CRSA"));
        QVERIFY(f.chooseReference("00004"));
        t.bSubPorociloShrani->click();
        QVERIFY(t.bKopija->isEnabled());
        retype(t.eBlago, "Plin");
        t.bKopija->click();

        QVERIFY(f.dialogs.shown().isEmpty());
        QCOMPARE(f.db.rows(kSubColumns + "and REFSTPOROCILA='00012'"),
                 QStringList{dayText(0) + "|12|12|00012|1|CRSECSA|2|D|S|EUR|XETR|Plin|Fitch|7"});
        // The copy gets no cells; the two cells of 00004 stay with it.
        QCOMPARE(f.count("NRS_DOG_DETAILS", "ID_POROCILA=12"), 0);
        QCOMPARE(f.count("NRS_DOG_DETAILS", "ID_POROCILA=4"), 2);
        QCOMPARE(f.db.scalar("select BLAGO from NRS_DOG where REFSTPOROCILA='00004'"),
                 QStringLiteral("Nafta"));
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00012"));
        // The copy's reference is shown but not added to the list, which still holds only 00004.
        QCOMPARE(itemTexts(t.cbSubPorRefSt), QStringList{"00004"});
        QVERIFY(!t.bKopija->isEnabled());
        QVERIFY(t.bSubPorociloShrani->isEnabled());
        QCOMPARE(t.odsSubPorocilo_Details.RecordCount(), 0);
        QVERIFY(t.mSubPorAdd->isEnabled());
        // The flag set for the copy is cleared once the copy ends.
        QVERIFY(!t.copyInProgress);
    }

    // "Briši" after a copy concerns the copy: it cannot be deleted while it has no cell, and
    // with a cell it is deleted (after the usual question) while the original stays.
    void deleteAfterCopyDeletesTheCopy()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        f.insertSubReport(12, "CRSECSA", "00004", 1, 0);
        f.insertTextCell(0, 12, 4, 1, "a", 1);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QVERIFY(f.chooseReference("00004"));
        QVERIFY(t.bBrisi->isEnabled());
        t.bSubPorociloShrani->click();
        t.bKopija->click();
        // One past the greatest number 00004.
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00005"));
        QVERIFY(!t.bBrisi->isEnabled()); // the copy has no cell

        // Adds a cell to the copy, which makes it deletable.
        f.addSubCell({1, 2, "v kopiji"});
        QVERIFY(t.bBrisi->isEnabled());
        f.dialogs.press("Potrdi");
        t.bBrisi->click();
        QCOMPARE(f.shownTexts().last(),
                 QStringLiteral("Ali želite brisati poročilo CRSECSA 00005?"));
        // The copy's row is gone; 00004 and the header remain.
        QCOMPARE(f.db.rows("select REFSTPOROCILA from NRS_DOG order by REFSTPOROCILA"),
                 (QStringList{"00004", "CAP00001"}));
        // Only the cell of 00004 remains; the copy's cell went with it.
        QCOMPARE(f.db.rows("select VREDNOST_T from NRS_DOG_DETAILS"), QStringList{"a"});
    }

    // A copy the database refuses (its reference would not fit the table) leaves the window
    // on the sub-report it came from.
    void failedCopyKeepsTheReference()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSA"));
        t.bSubPorociloShrani->click();
        QVERIFY(t.bKopija->isEnabled());
        // Meanwhile another workstation saved the greatest reference that fits.
        f.insertSubReport(11, "CRSA", "99999999", 5, 4);
        f.dialogs.press("OK");
        t.bKopija->click();

        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY2(f.dialogs.shown()[0].text.startsWith("ORA-12899"),
                 qPrintable(f.dialogs.shown()[0].text));
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00000"));
        QCOMPARE(f.count("NRS_DOG", "ID_POROCILA_PARENT<>0"), 2);
        QVERIFY(t.bKopija->isEnabled());
        QVERIFY(!t.bSubPorociloShrani->isEnabled());
        QVERIFY(!t.copyInProgress);
    }

    // --- deleting -------------------------------------------------------------------------

    void deleteOnlyWithin30DaysOfFirstCell_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("cells");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("today") << 0 << true << true;
        QTest::newRow("29 days ago") << 29 << true << true;
        // Thirty days after the first cell, deletion is refused; 29 days is the last day it is
        // allowed.
        QTest::newRow("30 days ago") << 30 << true << false;
        QTest::newRow("no cells") << 0 << false << false;
    }
    void deleteOnlyWithin30DaysOfFirstCell()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, cells);
        QFETCH(bool, enabled);
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", daysAgo);
        f.insertSubReport(11, "CRSA", "00002", 1, daysAgo);
        if (cells)
            f.insertTextCell(daysAgo, 11, 2, 1, "x", 1);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QCOMPARE(t.dtpPorDatum->date(), QDate::currentDate().addDays(-daysAgo));
        // Choosing CRSECSA first checks that loading 00002 sets the delete state for the stored
        // sub-report and not for the kind chosen before.
        QVERIFY(f.chooseKind("CRSECSA"));
        QVERIFY(f.chooseReference("00002"));
        QCOMPARE(t.bBrisi->isEnabled(), enabled);
    }

    // Deleting one of two sub-reports: its row and its cells go; the header (which carries
    // the same number on the same date), its cells and the other sub-report stay.
    void deleteSubReport()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        // The header's own cell, with the same number 1 as sub-report 00001, must survive.
        f.insertTextCell(0, 1, 1, 1, "glava", 0);
        f.insertSubReport(11, "CRSA", "00001", 1, 0,
                          "2, 'D', 'S', 'EUR', 'XETR', 'Nafta', 'Fitch', 7");
        f.insertTextCell(0, 11, 1, 1, "prvo 1", 1);
        f.insertTextCell(0, 11, 1, 2, "prvo 2", 1);
        f.insertSubReport(12, "CRSECSA", "00002", 1, 0);
        f.insertTextCell(0, 12, 2, 1, "drugo", 1);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QVERIFY(f.chooseKind("CRSA"));
        QVERIFY(f.chooseReference("00001"));
        QVERIFY(t.bBrisi->isEnabled());

        // The first attempt is cancelled: the question and its two buttons are shown and all three
        // rows stay.
        f.dialogs.press("Prekliči");
        t.bBrisi->click();
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("Ali želite brisati poročilo CRSA 00001?"));
        QCOMPARE(f.dialogs.shown()[0].buttons, (QStringList{"Potrdi", "Prekliči"}));
        QCOMPARE(f.count("NRS_DOG"), 3);

        f.dialogs.press("Potrdi");
        t.bBrisi->click();
        // Two questions in total: the cancelled one and the confirmed one.
        QCOMPARE(f.dialogs.shown().size(), 2);
        QCOMPARE(f.db.rows("select REFSTPOROCILA from NRS_DOG order by REFSTPOROCILA"),
                 (QStringList{"00002", "CAP00001"}));
        QCOMPARE(f.db.rows("select VREDNOST_T from NRS_DOG_DETAILS order by VREDNOST_T"),
                 (QStringList{"drugo", "glava"}));
        // The list drops 00001 and nothing is selected, so "Brisi" and cell deletion switch off.
        QCOMPARE(itemTexts(t.cbSubPorRefSt), QStringList{"00002"});
        QVERIFY(t.cbSubPorRefSt->currentText().isEmpty());
        QVERIFY(!t.bBrisi->isEnabled());
        QVERIFY(!t.mSubPorDel->isEnabled());
        // The deleted sub-report's values are gone from the half, which cannot be saved until
        // a kind or a reference is chosen again.
        QCOMPARE(categoryTexts(t), QStringLiteral("|||||||"));
        QVERIFY(!t.bSubPorociloShrani->isEnabled());
        QVERIFY(!t.bKopija->isEnabled());
        // A click on the disabled button does nothing, so no row with an empty reference can
        // appear.
        t.bSubPorociloShrani->click();
        QCOMPARE(f.count("NRS_DOG"), 2);
        QCOMPARE(f.count("NRS_DOG", "REFSTPOROCILA=''"), 0);
    }

    // The last sub-report takes its header row with it, but not the header's cells; another
    // report with the same number on that date stays.
    void deleteLastSubReport()
    {
        SubFixture f;
        ReportsTab &t = f.t;
        f.insertHeader(1, 1, "CAP00001", 0);
        f.insertTextCell(0, 1, 1, 1, "glava", 0);
        f.insertSubReport(11, "CRSA", "00005", 1, 0);
        f.insertTextCell(0, 11, 5, 1, "pod", 1);
        // A report of another group with number 5 on the same date as sub-report 00005.
        f.insertHeader(3, 5, "LIK00005", 0, "M", "");
        f.insertTextCell(0, 3, 5, 1, "likvidnost", 0);
        QVERIFY(f.openHeader("Kapitalska ustreznost", "CAP00001"));
        QVERIFY(f.chooseKind("CRSA"));
        QVERIFY(f.chooseReference("00005"));
        f.dialogs.press("Potrdi");
        t.bBrisi->click();

        // Deleting the last sub-report also removed the header row CAP00001, while LIK00005 stays.
        QCOMPARE(f.db.rows("select REFSTPOROCILA from NRS_DOG"), QStringList{"LIK00005"});
        // Cells are removed only for the sub-report; the header's "glava" stays in NRS_DOG_DETAILS
        // even though its row is gone.
        QCOMPARE(f.db.rows("select VREDNOST_T from NRS_DOG_DETAILS order by VREDNOST_T"),
                 (QStringList{"glava", "likvidnost"}));
        QVERIFY(t.cbSubPorRefSt->currentText().isEmpty());
        QCOMPARE(t.cbSubPorRefSt->count(), 0);
    }

    // --- sub-report cells -----------------------------------------------------------------

    void subReportCellOfEachFormat_data()
    {
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstStored"); // VREDNOST_S|VREDNOST_D|VREDNOST_T
        QTest::addColumn<QString>("secondStored");
        // Column 4 stores numbers in VREDNOST_S, as typed with a decimal comma.
        QTest::newRow("number") << qint64(4) << "0,25"
                                << "-17"
                                << "0,25||"
                                << "-17||";
        // Column 3 stores days in VREDNOST_D.
        QTest::newRow("day") << qint64(3) << "31.12.2023"
                             << "01.01.2024"
                             << "|31.12.2023|"
                             << "|01.01.2024|";
        // Column 2 stores text in VREDNOST_T, including quotes and a line break.
        QTest::newRow("text") << qint64(2) << "Opis 'č'"
                              << "Dve\nvrstici \"Ž\""
                              << "||Opis 'č'"
                              << "||Dve\nvrstici \"Ž\"";
    }
    // Cells of a sub-report: the kind's rows and columns, the sub-report's number, the header's
    // number as parent; changed, refused twice on one key, and deleted like header cells.
    void subReportCellOfEachFormat()
    {
        QFETCH(qint64, column);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstStored);
        QFETCH(QString, secondStored);
        SubFixture f;
        ReportsTab &t = f.t;
        // Sub-report 00006 of header 8, five days old, so the proposal for this header becomes
        // 00007.
        f.insertSubReport(15, "TRZNOTVEGANJE", "00006", 8, 5); // so the new one is 00007
        QVERIFY(f.capHeader());
        QVERIFY(f.chooseKind("CRSECIRB"));
        t.bSubPorociloShrani->click();
        QCOMPARE(t.cbSubPorRefSt->currentText(), QStringLiteral("00007"));

        QStringList rows;
        // Runs when the cell dialog opens: it records the rows offered, fills row 3 with the
        // column and value, confirms with BitBtn1 and returns the dialog's result.
        f.dialogs.answer([&](QDialog &d) {
            auto &dlg = static_cast<TfDetails &>(d);
            rows = itemTexts(dlg.ComboBox1);
            vardel::test::fillCell(dlg, {3, column, first});
            dlg.BitBtn1->click();
            return dlg.result();
        });
        t.mSubPorAdd->trigger();
        // The rows offered are those of the chosen kind CRSECIRB.
        QCOMPARE(rows, (QStringList{"1-Kapital", "2-Kapitalske zahteve", "3-Presežek kapitala",
                                    "4-Izpostavljenost do strank"}));
        // POROCILO 13 comes from the kind, ID_POROCILA 7 from reference 00007, and the parent is
        // header 1.
        QCOMPARE(f.db.rows("select DAN, POROCILO, ID_POROCILA, IDVRSTICE, IDSTOLPCA, "
                           "ID_POROCILA_PARENT from NRS_DOG_DETAILS"),
                 QStringList{dayText(0) + "|13|7|3|" + QString::number(column) + "|1"});
        QCOMPARE(f.db.rows("select VREDNOST_S, VREDNOST_D, VREDNOST_T from NRS_DOG_DETAILS"),
                 QStringList{firstStored});
        QCOMPARE(t.odsSubPorocilo_Details.RecordCount(), 1);
        // The cell goes to the sub-report grid only; the header grid stays empty.
        QCOMPARE(t.odsPorocilo_Details.RecordCount(), 0);
        QVERIFY(t.mSubPorDel->isEnabled());

        f.answerCell({0, 0, second});
        ReportsFixture::openCurrent(t.dbgSubPorocilo_Details);
        QCOMPARE(f.db.rows("select IDVRSTICE, IDSTOLPCA, VREDNOST_S, VREDNOST_D, VREDNOST_T from "
                           "NRS_DOG_DETAILS"),
                 QStringList{"3|" + QString::number(column) + '|' + secondStored});

        // The same row and column again must be refused, and the count stays at one.
        f.answerCell({3, column, first});
        f.dialogs.press("Ok");
        t.mSubPorAdd->trigger();
        QCOMPARE(f.dialogs.shown().last().text, QStringLiteral("Vrstica že obstaja!"));
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 1);

        f.dialogs.press("Potrdi");
        t.mSubPorDel->trigger();
        QCOMPARE(f.count("NRS_DOG_DETAILS"), 0);
        QVERIFY(!t.mSubPorDel->isEnabled());
        // With no cell left, only adding stays possible.
        QVERIFY(t.mSubPorAdd->isEnabled());
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(TestSubReports)
#include "tst_sub_reports.moc"
