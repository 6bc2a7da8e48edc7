// The run-time entry dialog: the column layout and widths, every field kind with its initial
// value and FieldValue, names, Enter and Page Down, the first field's focus, and showing it
// again after a refusal; answered through the dialog seam.

#include "annex/entry_dialog.h"
#include "codelists/ac_combo_box.h"
#include "common/errors.h"
#include "scripted_dialogs.h"
#include "shell/dialogs.h"
#include "test_database.h"
#include "widgets/date_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace vardel;
using vardel::test::ScriptedDialogHost;
using vardel::test::TestDatabase;

namespace {

// Returns the label in the field panel whose buddy is `editor`, or nullptr when there is none, as
// for a check box, which carries its own caption.
QLabel *labelOf(TFDialog &d, QWidget *editor)
{
    for (QLabel *label : d.PPolja->findChildren<QLabel *>()) {
        if (label->buddy() == editor)
            return label;
    }
    return nullptr;
}

// Shows the dialog for real inside a scripted answer, so focus and shortcuts work; `steps`
// then acts on it as a user would, and the dialog's result is the answer.
ScriptedDialogHost::Answer onScreen(std::function<void(TFDialog &)> steps)
{
    return [steps](QDialog &d) {
        auto &dialog = static_cast<TFDialog &>(d);
        dialog.show();
        dialog.activateWindow();
        // A failed activation only warns; the steps still run, so any lost focus shows up in the
        // test's own comparisons.
        if (!QTest::qWaitForWindowActive(&dialog))
            qWarning("the entry dialog did not become active");
        steps(dialog);
        // The dialog is hidden again before its result, set by the steps' key presses or clicks,
        // is returned as the answer.
        dialog.hide();
        return dialog.result();
    };
}

} // namespace

class tst_EntryDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columns_data();
    void columns();
    void fieldKinds();
    void dateFieldInitialValue_data();
    void dateFieldInitialValue();
    void pairs();
    void lookUpFieldsOrderedByCode();
    void lookUpErrorPassesOn();
    void fieldValueByNameAnyCase();
    void componentNames_data();
    void componentNames();
    void captionsAndAccessibleNames();
    void firstFieldFocusedAndEnterSteps();
    void pageDownConfirms();
    void pageDownCompletesAHalfTypedDay();
    void buttons_data();
    void buttons();
    void shownAgainKeepsWhatWasTyped();
};

void tst_EntryDialog::columns_data()
{
    // The dialog's width after FormShow grows by 300 per column: up to 16 fields fit one column
    // (330), 17 to 32 fields fit two (630), and more than 32 fields fit three (930). At most three
    // columns are used, so 50 fields still give 930.
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("width");
    QTest::newRow("4 fields") << 4 << 330;
    QTest::newRow("16 fields") << 16 << 330;
    QTest::newRow("17 fields") << 17 << 630;
    QTest::newRow("30 fields") << 30 << 630;
    QTest::newRow("32 fields") << 32 << 630;
    QTest::newRow("33 fields") << 33 << 930;
    QTest::newRow("50 fields") << 50 << 930;
}

void tst_EntryDialog::columns()
{
    QFETCH(int, fields);
    QFETCH(int, width);
    ScriptedDialogHost host;
    TFDialog d(host);
    // The starting size, before any field is added.
    QCOMPARE(d.size(), QSize(406, 72));
    for (int i = 0; i < fields; ++i)
        d.AddField(QStringLiteral("Polje%1").arg(i + 1), QStringLiteral("Polje %1").arg(i + 1),
                   QStringLiteral("S"), QString());
    QCOMPARE(d.FieldCount(), fields);
    int lowest = 0;
    for (int i = 0; i < fields; ++i) {
        // Sixteen rows per column, capped at the third column: i=16 → column 1, i=32 → column 2,
        // and i=49 → min(3, 2) = 2, so with 50 fields the third column holds 18 rows.
        const int column = std::min(i / 16, 2);
        const int offset = 300 * column;
        // Rows step 25 pixels from 15 inside their column: i=16 is the first row of column 1 at
        // top 15, and i=49 sits at 15 + 25·17 = 440.
        const int top = 15 + 25 * (i - 16 * column);
        // The bottom of the lowest row sets the height. With 4 fields the last top is 90, so
        // lowest is 115 and the dialog is 195 high.
        lowest = std::max(lowest, top + 25);
        QWidget *editor = d.FieldEditor(QStringLiteral("Polje%1").arg(i + 1));
        QCOMPARE(editor->geometry(), QRect(offset + 200, top, 100, 21));
        const QLabel *label = labelOf(d, editor);
        QVERIFY(label);
        QCOMPARE(label->pos(), QPoint(offset + 5, top + 5));
        QCOMPARE(label->width(), 195);
    }
    // The height already follows the fields as they are added; the width is only set by FormShow.
    QCOMPARE(d.height(), lowest + 80);
    d.FormShow();
    QCOMPARE(d.width(), width);
    // The field panel fills everything above the 36-pixel button strip. Panel2 is placed inside
    // Panel1 against its right edge, e.g. at x 166 when the width is 330.
    QCOMPARE(d.PPolja->geometry(), QRect(0, 0, width, lowest + 80 - 36));
    QCOMPARE(d.Panel1->geometry(), QRect(0, lowest + 80 - 36, width, 36));
    QCOMPARE(d.Panel2->geometry(), QRect(width - 164, 0, 164, 36));
}

// Covers kind codes S, N, W, C, R and D as given to the short AddField form (name, caption, kind,
// initial value).
void tst_EntryDialog::fieldKinds()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("Ime"), QStringLiteral("Ime"), QStringLiteral("S"),
               QStringLiteral("O'Neil čšž"));
    d.AddField(QStringLiteral("Stevilo"), QStringLiteral("Število"), QStringLiteral("N"),
               QStringLiteral("12"));
    d.AddField(QStringLiteral("Stranke"), QStringLiteral("Stranke"), QStringLiteral("W"),
               QString());
    d.AddField(QStringLiteral("Potrjeno"), QStringLiteral("Potrjeno"), QStringLiteral("C"),
               QStringLiteral("1"));
    d.AddField(QStringLiteral("Zavrnjeno"), QStringLiteral("Zavrnjeno"), QStringLiteral("C"),
               QStringLiteral("D"));
    d.AddField(QStringLiteral("Izbira"), QStringLiteral("Izbira"), QStringLiteral("R"),
               QStringLiteral("1"));
    d.AddField(QStringLiteral("Dan"), QStringLiteral("Dan"), QStringLiteral("D"),
               QStringLiteral("31.12.2024"));

    QVERIFY(qobject_cast<QLineEdit *>(d.FieldEditor(QStringLiteral("Ime"))));
    QCOMPARE(d.FieldValue(QStringLiteral("Ime")), QStringLiteral("O'Neil čšž"));
    QCOMPARE(d.FieldValue(QStringLiteral("Stevilo")), QStringLiteral("12"));
    // A W field given no initial value reads as empty.
    QCOMPARE(d.FieldValue(QStringLiteral("Stranke")), QString());

    auto *checked = qobject_cast<QCheckBox *>(d.FieldEditor(QStringLiteral("Potrjeno")));
    QVERIFY(checked);
    QCOMPARE(checked->text(), QStringLiteral("Potrjeno"));
    // A check box takes the label's place at x 5. Row 3 has top 15 + 75 = 90, plus 5, so it sits
    // at y 95 and is 17 high.
    QCOMPARE(checked->geometry(), QRect(5, 3 * 25 + 15 + 5, 100, 17));
    QVERIFY(!labelOf(d, checked));
    QCOMPARE(d.FieldValue(QStringLiteral("Potrjeno")), QStringLiteral("1"));
    // The initial value "1" checks the box, while "D" leaves it unchecked, and an unchecked box
    // reads as empty.
    QCOMPARE(d.FieldValue(QStringLiteral("Zavrnjeno")), QString());
    auto *radio = qobject_cast<QRadioButton *>(d.FieldEditor(QStringLiteral("Izbira")));
    QVERIFY(radio);
    QCOMPARE(d.FieldValue(QStringLiteral("Izbira")), QStringLiteral("1"));
    checked->setChecked(false);
    QCOMPARE(d.FieldValue(QStringLiteral("Potrjeno")), QString());

    auto *day = qobject_cast<TDateEdit *>(d.FieldEditor(QStringLiteral("Dan")));
    QVERIFY(day);
    // Date editors are 90 wide, not the 100 of other editors; row 6 has top 15 + 150 = 165.
    QCOMPARE(day->geometry(), QRect(200, 6 * 25 + 15, 90, 21));
    QVERIFY(!day->AutoSelect());
    QCOMPARE(day->text(), QStringLiteral("31.12.2024"));
    QCOMPARE(d.FieldValue(QStringLiteral("Dan")), QStringLiteral("31.12.2024"));
    day->ClearDate();
    QCOMPARE(d.FieldValue(QStringLiteral("Dan")), QString());
    // A text that is no day reads as empty, never as the text.
    day->SetText(QStringLiteral("31.02.2024"));
    QCOMPARE(d.FieldValue(QStringLiteral("Dan")), QString());
}

void tst_EntryDialog::dateFieldInitialValue_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("shown");
    // The date editor's text when it holds no day: the separators of dd.MM.yyyy with blank digits.
    const QString blank = QStringLiteral("  .  .    ");
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QTest::newRow("today") << today << today;
    // A valid day is shown padded to two-digit day and month.
    QTest::newRow("single digits") << "5.3.2024"
                                   << "05.03.2024";
    // Initial values that are not a real day fall back to the blank mask, not to the raw text.
    QTest::newRow("not a day") << "abc" << blank;
    QTest::newRow("no such day") << "31.02.2024" << blank;
    QTest::newRow("empty") << "" << blank;
}

void tst_EntryDialog::dateFieldInitialValue()
{
    QFETCH(QString, initial);
    QFETCH(QString, shown);
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("Dan"), QStringLiteral("Dan"), QStringLiteral("D"), initial);
    QCOMPARE(static_cast<TDateEdit *>(d.FieldEditor(QStringLiteral("Dan")))->text(), shown);
}

// The long AddField form takes the name, caption, condition, name column, code column, table, a
// D/N flag that is "D" where a table is read, the pair flag, kind and initial value. A pair counts
// as one field, and its second editor is named with "1" appended.
void tst_EntryDialog::pairs()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("Znesek"), QStringLiteral("Znesek"), {}, {}, {}, {},
               QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("10"));
    d.AddField(QStringLiteral("Obdobje"), QStringLiteral("Obdobje"), {}, {}, {}, {},
               QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("D"),
               QStringLiteral("01.01.2024"));
    QCOMPARE(d.FieldCount(), 2);
    QCOMPARE(d.FieldEditor(QStringLiteral("Znesek"))->geometry(), QRect(200, 15, 100, 21));
    // The second editor of a text pair sits at x 330 and is 80 wide; a date pair's second editor
    // is 90 wide. Both editors start from the same initial value.
    QCOMPARE(d.FieldEditor(QStringLiteral("Znesek1"))->geometry(), QRect(330, 15, 80, 21));
    QCOMPARE(d.FieldValue(QStringLiteral("Znesek1")), QStringLiteral("10"));
    QCOMPARE(d.FieldEditor(QStringLiteral("Obdobje"))->geometry(), QRect(200, 40, 90, 21));
    QCOMPARE(d.FieldEditor(QStringLiteral("Obdobje1"))->geometry(), QRect(330, 40, 90, 21));
    static_cast<TDateEdit *>(d.FieldEditor(QStringLiteral("Obdobje1")))
        ->SetText(QStringLiteral("31.12.2024"));
    // Changing the second date leaves the first one as it was: the two editors are read
    // separately.
    QCOMPARE(d.FieldValue(QStringLiteral("Obdobje")), QStringLiteral("01.01.2024"));
    QCOMPARE(d.FieldValue(QStringLiteral("obdobje1")), QStringLiteral("31.12.2024"));
    QCOMPARE(d.FieldEditor(QStringLiteral("Obdobje1"))->accessibleName(),
             QStringLiteral("Obdobje (do)"));
}

void tst_EntryDialog::lookUpFieldsOrderedByCode()
{
    TestDatabase db;
    // Rows are inserted out of code order (3, 1, 2) so that the combo's ordering by code is what
    // puts "Prvi" first.
    db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('Test', 3, 'C', 'Tretji', 'D', 0)"));
    db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('Test', 1, 'A', 'Prvi', 'D', 0)"));
    db.exec(QStringLiteral("INSERT INTO NRS_SIF VALUES ('Test', 2, 'B', 'Drugi', 'D', 0)"));
    ScriptedDialogHost host;
    TFDialog d(host, &db.session());
    d.AddField(QStringLiteral("Sifra"), QStringLiteral("Šifra"), QStringLiteral("SSF='Test'"),
               QStringLiteral("NZV"), QStringLiteral("SIF"), QStringLiteral("NRS_SIF"),
               QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("2"));
    // No name column: the code is the text too; no condition: every row.
    d.AddField(QStringLiteral("Krt"), QStringLiteral("Kratica"), QString(), QString(),
               QStringLiteral("KRT"), QStringLiteral("NRS_SIF"), QStringLiteral("D"),
               QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("x"));
    auto *combo = qobject_cast<TACComboBox *>(d.FieldEditor(QStringLiteral("Sifra")));
    QVERIFY(combo);
    QCOMPARE(combo->geometry(), QRect(200, 15, 100, 21));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("Prvi"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Tretji"));
    // The initial value "2" is matched against the code column, so the combo shows that row's
    // name, "Drugi".
    QCOMPARE(combo->currentText(), QStringLiteral("Drugi"));
    QCOMPARE(d.FieldValue(QStringLiteral("Sifra")), QStringLiteral("2"));
    auto *second = qobject_cast<TACComboBox *>(d.FieldEditor(QStringLiteral("Sifra1")));
    QVERIFY(second);
    // A combo pair's second editor sits at x 310 and is 100 wide, unlike the text and date pairs.
    QCOMPARE(second->geometry(), QRect(310, 15, 100, 21));
    QCOMPARE(d.FieldValue(QStringLiteral("Sifra1")), QStringLiteral("2"));
    second->setCurrentIndex(2);
    QCOMPARE(d.FieldValue(QStringLiteral("Sifra1")), QStringLiteral("3"));

    auto *codes = qobject_cast<TACComboBox *>(d.FieldEditor(QStringLiteral("Krt")));
    // With no condition every row of the table is read, so there are more than the three inserted
    // rows.
    QVERIFY(codes->count() > 3);
    QCOMPARE(codes->itemText(0), codes->sifraAt(0));
    QVERIFY(codes->currentText().isEmpty()); // no item has the code "x"
    QCOMPARE(d.FieldValue(QStringLiteral("Krt")), QString());
}

void tst_EntryDialog::lookUpErrorPassesOn()
{
    TestDatabase db;
    ScriptedDialogHost host;
    TFDialog d(host, &db.session());
    // A missing table passes the database error on unchanged. A lookup field on a dialog with no
    // session throws the general Exception instead.
    QVERIFY_THROWS_EXCEPTION(EOracleError,
                             d.AddField(QStringLiteral("X"), QStringLiteral("X"), QString(),
                                        QStringLiteral("NAZIV"), QStringLiteral("SIF"),
                                        QStringLiteral("NI_TABELE"), QStringLiteral("D"),
                                        QStringLiteral("N"), QStringLiteral("S"), QString()));
    TFDialog noSession(host);
    QVERIFY_THROWS_EXCEPTION(
        Exception, noSession.AddField(QStringLiteral("X"), QStringLiteral("X"), QString(),
                                      QStringLiteral("NZV"), QStringLiteral("SIF"),
                                      QStringLiteral("NRS_SIF"), QStringLiteral("D"),
                                      QStringLiteral("N"), QStringLiteral("S"), QString()));
}

// FieldValue matches whole names in any case. A prefix or an empty name gives an empty string, not
// an error.
void tst_EntryDialog::fieldValueByNameAnyCase()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("OznakaZavezanca"), QStringLiteral("Oznaka zavezanca"),
               QStringLiteral("S"), QStringLiteral("BPDXSI2XXXX"));
    QCOMPARE(d.FieldValue(QStringLiteral("OznakaZavezanca")), QStringLiteral("BPDXSI2XXXX"));
    QCOMPARE(d.FieldValue(QStringLiteral("OZNAKAZAVEZANCA")), QStringLiteral("BPDXSI2XXXX"));
    QCOMPARE(d.FieldValue(QStringLiteral("oznakazavezanca")), QStringLiteral("BPDXSI2XXXX"));
    QCOMPARE(d.FieldValue(QStringLiteral("Oznaka")), QString());
    QCOMPARE(d.FieldValue(QString()), QString());
}

void tst_EntryDialog::componentNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QString>("message");
    // In the rows below, a name already taken in any case is refused, and a pair is refused when
    // its name plus "1" is taken. A name starting with a digit is refused, as is one with a blank,
    // a non-ASCII letter or no characters at all. Underscores and digits after the first character
    // are accepted; an empty message means no exception.
    QTest::newRow("taken") << "Polje"
                           << "N"
                           << "A component named Polje already exists";
    QTest::newRow("taken in another case") << "POLJE"
                                           << "N"
                                           << "A component named POLJE already exists";
    QTest::newRow("second of a pair taken") << "Drugo"
                                            << "D"
                                            << "A component named Drugo1 already exists";
    QTest::newRow("digit first") << "1Polje"
                                 << "N"
                                 << "'1Polje' is not a valid component name";
    QTest::newRow("blank") << "Moje polje"
                           << "N"
                           << "'Moje polje' is not a valid component name";
    QTest::newRow("letter č") << "Polješč"
                              << "N"
                              << "'Polješč' is not a valid component name";
    QTest::newRow("empty") << ""
                           << "N"
                           << "'' is not a valid component name";
    QTest::newRow("underscore") << "_Polje_2"
                                << "N"
                                << "";
}

void tst_EntryDialog::componentNames()
{
    QFETCH(QString, name);
    QFETCH(QString, pair);
    QFETCH(QString, message);
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("Polje"), QStringLiteral("Polje"), QStringLiteral("S"), QString());
    d.AddField(QStringLiteral("Drugo1"), QStringLiteral("Drugo"), QStringLiteral("S"), QString());
    QString thrown;
    try {
        d.AddField(name, QStringLiteral("Novo"), {}, {}, {}, {}, QStringLiteral("N"), pair,
                   QStringLiteral("S"), QString());
    } catch (const Exception &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, message);
    // A refused AddField leaves the field count at the two fields added first.
    QCOMPARE(d.FieldCount(), message.isEmpty() ? 3 : 2);
}

void tst_EntryDialog::captionsAndAccessibleNames()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("ReferencnaStevilkaPorocila"),
               QStringLiteral("Referenčna št. poročila"), QStringLiteral("S"), QString());
    d.AddField(QStringLiteral("DatumPorocila"), QStringLiteral("Datum Porocila"),
               QStringLiteral("D"), QString());
    d.AddField(QStringLiteral("Potrdi"), QStringLiteral("Potrdi"), QStringLiteral("C"), QString());
    // Each label's text is also its editor's accessible name and its own tooltip. A check box has
    // no label, so its caption is its accessible name.
    for (const char *name : {"ReferencnaStevilkaPorocila", "DatumPorocila"}) {
        QWidget *editor = d.FieldEditor(QLatin1String(name));
        const QLabel *label = labelOf(d, editor);
        QVERIFY(label);
        QCOMPARE(editor->accessibleName(), label->text());
        QCOMPARE(label->toolTip(), label->text());
    }
    QCOMPARE(d.FieldEditor(QStringLiteral("Potrdi"))->accessibleName(), QStringLiteral("Potrdi"));
    QCOMPARE(d.BitBtn1->text(), QStringLiteral("V redu"));
    QCOMPARE(d.BPreklic->text(), QStringLiteral("Preklic"));
    QVERIFY(d.BDatum->isHidden());
    // Page Down is bound to the OK action, which the next two tests drive from inside an editor.
    QCOMPARE(d.AOk->shortcut(), QKeySequence(Qt::Key_PageDown));
}

void tst_EntryDialog::firstFieldFocusedAndEnterSteps()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("S"), QString());
    d.AddField(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("D"), QString());
    d.AddField(QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"), QString());
    d.AddField(QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("S"), QString());
    QStringList visited;
    // Before each of five Enter presses the focused widget is recorded: Enter moves from field to
    // field, including the date and the check box. The fifth press lands on BitBtn1 and presses
    // it.
    host.answer(onScreen([&visited](TFDialog &dialog) {
        for (int i = 0; i < 5; ++i) {
            QWidget *focus = QApplication::focusWidget();
            visited << (focus ? focus->objectName() : QStringLiteral("-"));
            QTest::keyClick(focus, Qt::Key_Return);
        }
        Q_UNUSED(dialog);
    }));
    d.ShowFields(QStringLiteral("Vnos"));
    // Enter steps through the fields to "V redu", which Enter then presses.
    QCOMPARE(visited, (QStringList{"A", "B", "C", "D", "BitBtn1"}));
    // The dialog's result is what the host recorded for the show, together with the caption passed
    // to ShowFields.
    QCOMPARE(host.shown()[0].result, int(mrOk));
    QCOMPARE(host.shown()[0].caption, QStringLiteral("Vnos"));
}

void tst_EntryDialog::pageDownConfirms()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("S"), QString());
    d.AddField(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("S"), QString());
    host.answer(onScreen([](TFDialog &dialog) {
        // Tab moves to the second field, and Page Down confirms while focus is still in an editor.
        // The typed values are still readable after the dialog closes.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("prvo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("drugo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        Q_UNUSED(dialog);
    }));
    QVERIFY(d.ShowFields(QStringLiteral("Vnos")));
    QCOMPARE(d.FieldValue(QStringLiteral("A")), QStringLiteral("prvo"));
    QCOMPARE(d.FieldValue(QStringLiteral("B")), QStringLiteral("drugo"));
}

void tst_EntryDialog::pageDownCompletesAHalfTypedDay()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("Dan"), QStringLiteral("Dan"), QStringLiteral("D"), QString());
    host.answer(onScreen([](TFDialog &) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5.3."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    }));
    QVERIFY(d.ShowFields(QStringLiteral("Vnos")));
    // Page Down completes the half-typed "5.3." with the current year before confirming: in 2024
    // the value would be "05.03.2024".
    QCOMPARE(d.FieldValue(QStringLiteral("Dan")),
             QStringLiteral("05.03.") + QString::number(QDate::currentDate().year()));
}

void tst_EntryDialog::buttons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("confirmed");
    // Only "V redu" makes ShowFields return true; Preklic, Escape and the close box all return
    // false.
    QTest::newRow("V redu") << "V redu" << true;
    QTest::newRow("Preklic") << "Preklic" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void tst_EntryDialog::buttons()
{
    QFETCH(QString, action);
    QFETCH(bool, confirmed);
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("S"), QString());
    if (action == QLatin1String("escape"))
        host.pressEscape();
    else if (action == QLatin1String("close"))
        host.closeBox();
    else
        host.press(action);
    QCOMPARE(d.ShowFields(QStringLiteral("Vnos")), confirmed);
}

void tst_EntryDialog::shownAgainKeepsWhatWasTyped()
{
    ScriptedDialogHost host;
    TFDialog d(host);
    d.AddField(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("S"),
               QStringLiteral("začetna"));
    d.AddField(QStringLiteral("Dan"), QStringLiteral("Dan"), QStringLiteral("D"), QString());
    // Two answers are queued, one for each ShowFields call in order. The first types new values
    // and confirms, and the second reads them back and cancels.
    host.answer([](QDialog &dialog) {
        auto &f = static_cast<TFDialog &>(dialog);
        static_cast<QLineEdit *>(f.FieldEditor(QStringLiteral("A")))
            ->setText(QStringLiteral("vpisana"));
        static_cast<TDateEdit *>(f.FieldEditor(QStringLiteral("Dan")))
            ->SetText(QStringLiteral("24.12.2024"));
        // The comma operator clicks "V redu" first, then returns the result that click set.
        return f.BitBtn1->click(), f.result();
    });
    QString seen;
    host.answer([&seen](QDialog &dialog) {
        auto &f = static_cast<TFDialog &>(dialog);
        seen = f.FieldValue(QStringLiteral("A")) + u'|' + f.FieldValue(QStringLiteral("Dan"));
        f.BPreklic->click();
        return f.result();
    });
    QVERIFY(d.ShowFields(QStringLiteral("Prvič")));
    QVERIFY(!d.ShowFields(QStringLiteral("Drugič")));
    // The second showing sees the values typed in the first, not the initial "začetna", because
    // the same editors are reused.
    QCOMPARE(seen, QStringLiteral("vpisana|24.12.2024"));
    QCOMPARE(host.shown()[1].caption, QStringLiteral("Drugič"));
}

QTEST_MAIN(tst_EntryDialog)
#include "tst_entry_dialog.moc"
