// The tab "Nenumerična poročila" on a seeded embedded database, driven through its controls with
// the entry dialog, the confirmations and the error boxes answered by a script: annexes, a kind's
// header values, detail lines, single values from the grids, deletes, the 30-day rule, refused
// values and database errors.

#include "annex/annex_catalogue.h"
#include "annex/annex_records.h"
#include "annex/annex_tab.h"
#include "annex/entry_dialog.h"
#include "shell/dialogs.h"
#include "widgets/date_edit.h"
#include "widgets/db_grid.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using namespace vardel;
using vardel::test::ScriptedDialogHost;
using vardel::test::WindowFixture;

namespace {

using Values = QList<std::pair<QString, QString>>;

// Formats the current day as two-digit day, two-digit month and four-digit year separated by dots.
// The tests compare this text with dialog fields, grid cells and stored CREATE_DATE values.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Counts back from the current day, so a negative count gives a later day. daysAgo(-1) is
// tomorrow, which the "tomorrow" row and the second annex in kindValuesAddedOnce use.
QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("dd.MM.yyyy"));
}

// Fills one field by the kind of editor the dialog made for it. Date editors take text through
// SetText and line edits through setText. A name with no editor only logs a warning, so a misspelt
// name leaves its field as offered and shows up later as a failed comparison.
void setField(TFDialog &d, const QString &name, const QString &value)
{
    QWidget *editor = d.FieldEditor(name);
    if (auto *date = qobject_cast<TDateEdit *>(editor))
        date->SetText(value);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(value);
    else
        qWarning("the dialog has no field %s", qPrintable(name));
}

// What a dialog offered: its caption and each field as name=value, in order.
struct Offered
{
    // The dialog's window title. Entry dialogs for a kind carry the kind's name, such as
    // "Preklic".
    QString caption;
    QStringList fields;
    // The width read after FormShow. lineOfThirtyFields expects 630 for a line of thirty fields.
    int width = 0;
};

// WindowFixture supplies the window, the database helper `db` and the scripted dialog host
// `dialogs`. Each test builds its own fixture and expects annex ids to start at 1.
struct AnnexFixture : WindowFixture
{
    // Makes the annex tab the current page before any test clicks its controls.
    AnnexFixture() { window->PageControl1->setCurrentWidget(window->tsNNPorocila); }
    // Bound while members are initialised, after the WindowFixture base is built, so `window` is
    // already valid here.
    AnnexTab &t = *window->tsNNPorocila;
    // Every entry dialog noted by confirm, cancel or a custom answer, in the order they opened.
    // Indexes into it follow the order of the queued answers.
    QList<Offered> offered;

    // The next dialog is the entry dialog: note what it offers, fill `values`, press "V redu".
    void confirm(const Values &values = {})
    {
        // Queues an answer for the next dialog, so it must be called before the click that opens
        // the modal dialog. The lambda copies `values`, so the caller's list may go out of scope
        // before the dialog appears.
        dialogs.answer([this, values](QDialog &dialog) {
            // A reference dynamic_cast throws std::bad_cast when the next dialog is some other
            // class, so a script that is out of step fails at once.
            auto &d = dynamic_cast<TFDialog &>(dialog);
            // The dialog is noted before it is filled, so `offered` records what it opened with
            // and not what the test typed.
            note(d);
            for (const auto &[name, value] : values)
                setField(d, name, value);
            d.BitBtn1->click();
            // Passes the dialog's own result code back to the host, the same value exec() would
            // return.
            return d.result();
        });
    }
    // Presses BPreklic on the next entry dialog after noting it. Tests use it to close a dialog
    // that reopens after a refused value, which is why their `offered` holds one more entry than
    // the number of saves.
    void cancel()
    {
        dialogs.answer([this](QDialog &dialog) {
            auto &d = dynamic_cast<TFDialog &>(dialog);
            note(d);
            d.BPreklic->click();
            return d.result();
        });
    }
    // FormShow runs before the width and values are read, so the record holds the state after it
    // has run. The fields keep FieldNames order, so the comparisons also check the order of the
    // fields.
    void note(TFDialog &d)
    {
        Offered o;
        o.caption = d.windowTitle();
        d.FormShow();
        o.width = d.width();
        for (const QString &name : d.FieldNames())
            o.fields << name + u'=' + d.FieldValue(name);
        offered << o;
    }
    // The next dialog is a message: press its only button.
    void acknowledge() { dialogs.press(QStringLiteral("V redu")); }
    // Presses "OK". Boxes titled with the application title and the database error use this
    // button, while the "Napaka" boxes for refused values are answered with "V redu".
    void acknowledgeError() { dialogs.press(QStringLiteral("OK")); }

    // QComboBox::setCurrentIndex does not emit activated, which only user interaction does. The
    // signal is therefore emitted by hand so the tab reacts as it would to a real choice. The
    // index is the kind number, and the return value tells whether the tab followed.
    bool chooseKind(int kind)
    {
        t.report_nr->setCurrentIndex(kind);
        Q_EMIT t.report_nr->activated(kind);
        return t.currentKind() == kind;
    }
    bool chooseLine(const QString &line)
    {
        const int i = t.detail_nr->findText(line);
        if (i < 0)
            return false;
        t.detail_nr->setCurrentIndex(i);
        Q_EMIT t.detail_nr->activated(i);
        return true;
    }
    // Writes an annex straight to the table, past the dialog's checks. arg(id) fills %1 first.
    // arg(day, remark) then fills the lowest remaining markers, so the day goes into both %2
    // markers (CREATE_DATE and CREATE_TIME) and the remark into %3. Callers then reload the list
    // or add through the tab so the grid sees the row.
    void addAnnexRow(int id, const QString &day, const QString &remark = QString())
    {
        db.exec(QStringLiteral("INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME, "
                               "MATICNA_STE_ZAV, OPOMBA) VALUES (%1, '%2', '%2', 1234567, '%3')")
                    .arg(id)
                    .arg(day, remark));
    }
    // An annex saved through the tab, kind `kind` chosen and its header values added.
    void annexWithKind(int kind)
    {
        // The first queued answer accepts the annex dialog with its defaults. A QVERIFY failure
        // below returns only from this helper, but the failure is still recorded for the test.
        confirm();
        t.bDodajDogNn->click();
        QVERIFY(chooseKind(kind));
        Values values;
        // Fills every catalogue header field of the kind according to its check code: "1(a)" gets
        // "R", "D" gets a date and "W" gets "3". All other fields keep their defaults, such as the
        // report reference and OznakaZavezanca.
        for (const annex::AnnexField &f : annex::headerFields(kind)) {
            if (f.check == QLatin1String("1(a)"))
                values << std::pair{f.name, QStringLiteral("R")};
            else if (f.check == QLatin1String("D"))
                values << std::pair{f.name, QStringLiteral("31.12.2024")};
            else if (f.check == QLatin1String("W"))
                values << std::pair{f.name, QStringLiteral("3")};
        }
        confirm(values);
        t.bDodajDogNNDet->click();
        // "Dodaj" turns off once the kind has stored values, which shows that the save went
        // through.
        QVERIFY(!t.bDodajDogNNDet->isEnabled());
    }
    void addLine(const Values &values)
    {
        // The answer is queued first because bdodajNNDet1 opens the line's entry dialog modally
        // inside the click.
        confirm(values);
        t.bdodajNNDet1->click();
    }
    QString scalar(const QString &query) { return db.scalar(query); }
    // Reads display text through the model, in the model's row order. Column 0 holds the value
    // names in both value grids.
    QStringList gridTexts(DBGrid *grid, int column)
    {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, column).data().toString();
        return texts;
    }
    // The grid's rows come in the database's order: names are compared as sets.
    QStringList sortedTexts(DBGrid *grid, int column)
    {
        QStringList texts = gridTexts(grid, column);
        texts.sort();
        return texts;
    }
    // Makes the row whose name is `name` current, as a click on it does.
    bool gotoValue(DBGrid *grid, const QString &name)
    {
        // If several rows share a name, indexOf picks the first. Setting the current index fires
        // the same current-row change a click would.
        const QStringList names = gridTexts(grid, 0);
        if (!names.contains(name))
            return false;
        grid->setCurrentIndex(grid->model()->index(int(names.indexOf(name)), 0));
        return true;
    }
    // The detail_nr items are the line numbers of the current kind, as text.
    QStringList selectorItems()
    {
        QStringList items;
        for (int i = 0; i < t.detail_nr->count(); ++i)
            items << t.detail_nr->itemText(i);
        return items;
    }
    // Collects every shown box except the entry dialogs, as "caption: text" in the order shown.
    // Confirmations such as "Opozorilo!" are included, not only errors.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &s : dialogs.shown()) {
            if (!s.className.contains(QLatin1String("TFDialog")))
                texts << s.caption + QStringLiteral(": ") + s.text;
        }
        return texts;
    }
};

// Mixes single and double quotes, accented letters in both cases, a double dash and a semicolon.
// addAnnex expects this remark to be stored and read back unchanged.
const QString kAwkward = QStringLiteral("Opomba 'A' \"B\" čšž ČŠŽ đ -- ;");

} // namespace

// Each slot works alone on its own fixture. Slots ending in _data feed rows to the slot of the
// same name.
class tst_AnnexTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addAnnex();
    void annexChecks_data();
    void annexChecks();
    void changeAnnex();
    void changeOfAnEmptyListIsAnAddition();
    void deleteButtonsFollowTheThirtyDayRule_data();
    void deleteButtonsFollowTheThirtyDayRule();
    void kindValuesAddedOnce();
    void refusedValueReopensWithWhatWasTyped();
    void kindNeedsAnAnnexAndAKind();
    void changeKindValues();
    void businessReportWritesFlag1Del();
    void linesAddChangeDelete();
    void lineOfThirtyFields();
    void lineWithoutKindValuesIsRefused();
    void deleteWithoutALineIsRefused();
    void deleteKind();
    void changeOneValueFromTheGrid();
    void valuesStoredExactlyOrRefused();
    void databaseErrorLeavesNothingAndKeepsTheValues();
};

// Saves a first annex through the dialog. The dialog offers today, the default registration number
// and an empty remark, even though the script has typed a remark into it.
void tst_AnnexTab::addAnnex()
{
    AnnexFixture f;
    QCOMPARE(f.t.DBGrid1->model()->rowCount(), 0);
    QVERIFY(!f.t.bBrisiDet->isEnabled());
    QVERIFY(f.t.bXmlNn->isEnabled()); // the export says itself when there is no annex
    f.confirm({{"OPOMBA", kAwkward}});
    f.t.bDodajDogNn->click();
    // Exactly one entry dialog was opened, so no refusal or second dialog happened.
    QCOMPARE(f.offered.size(), 1);
    QCOMPARE(f.offered[0].caption, QStringLiteral("Nenumerična poročila"));
    QCOMPARE(f.offered[0].fields,
             (QStringList{"CREATE_DATE=" + today(), "MATICNA_STE_ZAV=1234567", "OPOMBA="}));
    QCOMPARE(f.db.rows("select ID_DOG_NN, CREATE_DATE, MATICNA_STE_ZAV, OPOMBA from NRS_DOG_NN"),
             QStringList{"1|" + today() + "|1234567|" + kAwkward});
    // CREATE_TIME is never offered in the dialog but is still filled on save.
    QVERIFY(!f.scalar("select CREATE_TIME from NRS_DOG_NN").isEmpty());
    // The list is read again, the new annex current.
    QCOMPARE(f.t.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(f.t.currentAnnexId(), 1);
    QCOMPARE(f.gridTexts(f.t.DBGrid1, 0), QStringList{today()});
    QCOMPARE(f.t.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Matična št."));
    QVERIFY(f.t.bBrisiDet->isEnabled());
    QVERIFY(f.messages().isEmpty());

    // Newest first.
    f.addAnnexRow(5, daysAgo(40));
    f.confirm({{"CREATE_DATE", daysAgo(1)}});
    f.t.bDodajDogNn->click();
    QCOMPARE(f.gridTexts(f.t.DBGrid1, 3), (QStringList{"1", "6", "5"}));
}

// Each row breaks one field and names the message expected after "Napaka: ". Only the first
// problem found is reported.
void tst_AnnexTab::annexChecks_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("message");
    const QString d = QStringLiteral("31.12.2024");
    // The text of an empty date editor, with separators and no digits. The dialog reopens with an
    // empty date, which annexChecks works out as shownDay.
    QTest::newRow("no day") << "  .  .    "
                            << "1234567"
                            << ""
                            << "Vpiši datum poročila.";
    QTest::newRow("no registration number") << d << ""
                                            << ""
                                            << "Vpiši matično številko";
    QTest::newRow("not a number") << d << "12a"
                                  << ""
                                  << "Matična številka mora biti število.";
    QTest::newRow("negative")
        << d << "-5"
        << ""
        << "Napaka: Za polje 'MatičnaŠtevilka\r\n' podatek '-5' ni formata 7(n)!";
    QTest::newRow("eight digits") << d << "12345678"
                                  << ""
                                  << "Matična številka ima lahko največ 7 števk.";
    // A remark of 101 characters, one over the limit named in the message.
    QTest::newRow("remark too long") << d << "1234567" << QString(101, u'a')
                                     << "Opomba: podatek je predolg (dovoljena dolžina je 100).";
    QTest::newRow("control character in the remark")
        << d << "1234567" << QStringLiteral("a\x07")
        << "Opomba: podatek vsebuje nedovoljen kontrolni znak.";
}

// Three answers are queued before the click because all of them run inside it: the filled dialog
// is accepted, the error box is pressed, and the reopened dialog is cancelled.
void tst_AnnexTab::annexChecks()
{
    QFETCH(QString, day);
    QFETCH(QString, registration);
    QFETCH(QString, remark);
    QFETCH(QString, message);
    AnnexFixture f;
    f.confirm({{"CREATE_DATE", day}, {"MATICNA_STE_ZAV", registration}, {"OPOMBA", remark}});
    f.acknowledge();
    f.cancel();
    f.t.bDodajDogNn->click();
    QCOMPARE(f.messages(), QStringList{"Napaka: " + message});
    // Shown again with what was typed.
    QCOMPARE(f.offered.size(), 2);
    // A date with no digits is offered back empty. Any date with digits is offered exactly as
    // typed.
    const QString shownDay =
        day.contains(QRegularExpression(QStringLiteral("[0-9]"))) ? day : QString();
    QCOMPARE(f.offered[1].fields,
             (QStringList{"CREATE_DATE=" + shownDay, "MATICNA_STE_ZAV=" + registration,
                          "OPOMBA=" + remark}));
    // No annex row is written when the dialog ends in "Preklic" after a refusal.
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN"), QStringLiteral("0"));
}

// Changing an annex offers its stored values and rewrites date, registration and remark. The id
// and CREATE_TIME stay as they were, and an emptied remark is stored as empty text.
void tst_AnnexTab::changeAnnex()
{
    AnnexFixture f;
    f.addAnnexRow(3, daysAgo(2), QStringLiteral("stara"));
    f.t.ReloadAnnexList();
    const QString created = f.scalar("select CREATE_TIME from NRS_DOG_NN");
    f.confirm({{"CREATE_DATE", "01.02.2025"}, {"MATICNA_STE_ZAV", "7654321"}, {"OPOMBA", ""}});
    f.t.bSpremeniDogNn->click();
    QCOMPARE(f.offered[0].fields,
             (QStringList{"CREATE_DATE=" + daysAgo(2), "MATICNA_STE_ZAV=1234567", "OPOMBA=stara"}));
    QCOMPARE(f.db.rows("select ID_DOG_NN, CREATE_DATE, MATICNA_STE_ZAV, OPOMBA, CREATE_TIME "
                       "from NRS_DOG_NN"),
             QStringList{"3|01.02.2025|7654321||" + created});
    // An annex dated long ago may be changed but not deleted from.
    QVERIFY(!f.t.bBrisiDet->isEnabled());
}

// With no annex in the list, "Spremeni" opens the dialog with an empty date instead of today.
// Saving inserts a new row with id 1.
void tst_AnnexTab::changeOfAnEmptyListIsAnAddition()
{
    AnnexFixture f;
    f.confirm({{"CREATE_DATE", "05.05.2025"}});
    f.t.bSpremeniDogNn->click();
    QCOMPARE(f.offered[0].fields,
             (QStringList{"CREATE_DATE=", "MATICNA_STE_ZAV=1234567", "OPOMBA="}));
    QCOMPARE(f.db.rows("select ID_DOG_NN, CREATE_DATE from NRS_DOG_NN"),
             QStringList{"1|05.05.2025"});
}

// The edge lies at thirty days: 29 days back still allows deletes, 30 does not. A day in the
// future allows them too.
void tst_AnnexTab::deleteButtonsFollowTheThirtyDayRule_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("today") << 0 << true;
    QTest::newRow("29 days ago") << 29 << true;
    QTest::newRow("30 days ago") << 30 << false;
    QTest::newRow("a year ago") << 365 << false;
    QTest::newRow("tomorrow") << -1 << true;
}

// The second annex is always 400 days older than the first, so it sorts second (grid row 1) and is
// always past the limit. For "tomorrow" it is -1 + 400 = 399 days back.
void tst_AnnexTab::deleteButtonsFollowTheThirtyDayRule()
{
    QFETCH(int, age);
    QFETCH(bool, enabled);
    AnnexFixture f;
    f.addAnnexRow(1, daysAgo(age));
    f.addAnnexRow(2, daysAgo(age + 400));
    f.t.ReloadAnnexList();
    QCOMPARE(f.t.currentAnnexId(), 1);
    QCOMPARE(f.t.bBrisiDet->isEnabled(), enabled);
    QCOMPARE(f.t.bBrisiDogNndet1->isEnabled(), enabled);
    // Moving to the older annex disables both.
    f.t.DBGrid1->setCurrentIndex(f.t.DBGrid1->model()->index(1, 0));
    QCOMPARE(f.t.currentAnnexId(), 2);
    QVERIFY(!f.t.bBrisiDet->isEnabled());
    QVERIFY(!f.t.bBrisiDogNndet1->isEnabled());
}

// Adding kind 0 writes a MASTER row first and then one row per header field with its type code,
// which gives ids 1 to 5. The dialog offers the reference and OznakaZavezanca filled, and the flag
// and date empty.
void tst_AnnexTab::kindValuesAddedOnce()
{
    AnnexFixture f;
    f.confirm();
    f.t.bDodajDogNn->click();
    QVERIFY(f.chooseKind(0));
    QVERIFY(f.t.bDodajDogNNDet->isEnabled());
    f.confirm({{"PodlagaZastavica", "R"}, {"DatumPorocila", "31.12.2024"}});
    f.t.bDodajDogNNDet->click();
    QCOMPARE(f.offered[1].caption, QStringLiteral("Posredniško poslovanje"));
    QCOMPARE(f.offered[1].fields,
             (QStringList{"ReferencnaStevilkaPorocila=PR200001",
                          "PodlagaZastavica=", "OznakaZavezanca=BPDXSI2XXXX", "DatumPorocila="}));
    QCOMPARE(
        f.db.rows("select IDDOGNNDET, ID_DOG_NN, REPORT_NR, DATA_TYPE, DATA_NAME, "
                  "DATA_VALUE from NRS_DOG_NN_DETAILS order by IDDOGNNDET"),
        (QStringList{"1|1|0|S|MASTER|MASTER", "2|1|0|3(a)5(n)|ReferencnaStevilkaPorocila|PR200001",
                     "3|1|0|1(a)|PodlagaZastavica|R", "4|1|0|11(x)|OznakaZavezanca|BPDXSI2XXXX",
                     "5|1|0|D|DatumPorocila|31.12.2024"}));
    // The value grid shows the values without the MASTER row; "Dodaj" is done for this kind.
    QCOMPARE(f.sortedTexts(f.t.DBGrid2, 0),
             (QStringList{"DatumPorocila", "OznakaZavezanca", "PodlagaZastavica",
                          "ReferencnaStevilkaPorocila"}));
    QVERIFY(!f.t.bDodajDogNNDet->isEnabled());
    QVERIFY(f.t.bSpremeniDogNnDet->isEnabled());
    // "Dodaj" follows the chosen kind: kind 1 has no values on this annex, so it is on again, and
    // going back to kind 0 turns it off.
    QVERIFY(f.chooseKind(1));
    QVERIFY(f.t.bDodajDogNNDet->isEnabled());
    QCOMPARE(f.t.DBGrid2->model()->rowCount(), 0);
    QVERIFY(f.chooseKind(0));
    QVERIFY(!f.t.bDodajDogNNDet->isEnabled());

    // The next annex with this kind is offered the next ordinal.
    f.confirm({{"CREATE_DATE", daysAgo(-1)}});
    f.t.bDodajDogNn->click();
    QCOMPARE(f.t.currentAnnexId(), 2);
    QVERIFY(f.t.bDodajDogNNDet->isEnabled());
    // Cancelled, so nothing is stored. Only the reference offered is checked, and its ordinal goes
    // from 1 to 2 across annexes.
    f.cancel();
    f.t.bDodajDogNNDet->click();
    QCOMPARE(f.offered.last().fields[0], QStringLiteral("ReferencnaStevilkaPorocila=PR200002"));
    QVERIFY(f.messages().isEmpty());
}

// Two refusals follow each other. offered[1] holds the first dialog's defaults, offered[2] the
// reopening with the empty reference, and offered[3] the reopening after the reference is typed
// while the count is still -1.
void tst_AnnexTab::refusedValueReopensWithWhatWasTyped()
{
    AnnexFixture f;
    f.confirm();
    f.t.bDodajDogNn->click();
    QVERIFY(f.chooseKind(3));
    f.confirm({{"ReferencnaStevilkaPorocila", ""},
               {"PodlagaZastavica", "R"},
               {"ZacetniDatum", "01.01.2024"},
               {"KoncniDatum", "31.12.2024"},
               {"StStrankIzvrsevanje", "-1"}});
    f.acknowledge();
    // Shown again: the reference is typed now, the count is still wrong.
    f.dialogs.answer([&f](QDialog &dialog) {
        auto &d = dynamic_cast<TFDialog &>(dialog);
        f.note(d);
        setField(d, QStringLiteral("ReferencnaStevilkaPorocila"), QStringLiteral("PR500007"));
        d.BitBtn1->click();
        return d.result();
    });
    f.acknowledge();
    f.cancel();
    f.t.bDodajDogNNDet->click();
    // One message for each refusal, each naming only the first problem: the reference first, then
    // the count.
    QCOMPARE(f.messages(),
             (QStringList{"Napaka: Referenčna št. poročila je obvezen podatek.",
                          "Napaka: Št. Strank Izvrsevanje: podatek mora biti pozitivno celo "
                          "število."}));
    QCOMPARE(f.offered.size(), 4);
    QCOMPARE(f.offered[2].fields.mid(0, 5),
             (QStringList{"ReferencnaStevilkaPorocila=", "PodlagaZastavica=R",
                          "OznakaZavezanca=BPDXSI2XXXX", "ZacetniDatum=01.01.2024",
                          "KoncniDatum=31.12.2024"}));
    QCOMPARE(f.offered[3].fields[0], QStringLiteral("ReferencnaStevilkaPorocila=PR500007"));
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS"), QStringLiteral("0"));
    QVERIFY(f.t.bDodajDogNNDet->isEnabled());
}

// Without an annex, adding a kind or a line asks for an annex first. With an annex but no kind
// chosen, "Dodaj" and "Spremeni" ask for a kind. Each answer is queued right before its click.
void tst_AnnexTab::kindNeedsAnAnnexAndAKind()
{
    AnnexFixture f;
    f.acknowledgeError();
    f.t.bDodajDogNNDet->click();
    f.acknowledgeError();
    f.t.bdodajNNDet1->click();
    f.confirm();
    f.t.bDodajDogNn->click();
    f.acknowledgeError();
    f.t.bDodajDogNNDet->click();
    f.acknowledgeError();
    f.t.bSpremeniDogNnDet->click();
    const QString title = applicationTitle() + QStringLiteral(": ");
    QCOMPARE(f.messages(), (QStringList{title + "Najprej vnesite ali izberite poročilo.",
                                        title + "Najprej vnesite ali izberite poročilo.",
                                        title + "Prosim izberite vrsto poročila.",
                                        title + "Prosim izberite vrsto poročila."}));
    QCOMPARE(f.offered.size(), 1); // only the annex's own dialog
}

// DatumPorocila is deleted behind the tab's back. The change dialog offers the stored values with
// that field empty, and saving writes it back while the single MASTER row stays.
void tst_AnnexTab::changeKindValues()
{
    AnnexFixture f;
    f.annexWithKind(1);
    // A value missing from the kind (written elsewhere) is added back by the change.
    f.db.exec("DELETE FROM NRS_DOG_NN_DETAILS WHERE DATA_NAME='DatumPorocila'");
    f.t.RefreshAnnexValues();
    f.confirm({{"PodlagaZastavica", "Z"}, {"DatumPorocila", "15.01.2025"}});
    f.t.bSpremeniDogNnDet->click();
    QCOMPARE(f.offered.last().caption, QStringLiteral("Poravnalno poslovanje"));
    QCOMPARE(f.offered.last().fields,
             (QStringList{"ReferencnaStevilkaPorocila=PR300001", "PodlagaZastavica=R",
                          "OznakaZavezanca=BPDXSI2XXXX", "DatumPorocila="}));
    QCOMPARE(f.db.rows("select DATA_NAME, DATA_VALUE from NRS_DOG_NN_DETAILS where "
                       "DATA_NAME<>'MASTER' order by DATA_NAME"),
             (QStringList{"DatumPorocila|15.01.2025", "OznakaZavezanca|BPDXSI2XXXX",
                          "PodlagaZastavica|Z", "ReferencnaStevilkaPorocila|PR300001"}));
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS where DATA_NAME='MASTER'"),
             QStringLiteral("1"));

    // "Spremeni" of a kind without values offers its defaults and adds it.
    QVERIFY(f.chooseKind(4));
    f.confirm();
    f.t.bSpremeniDogNnDet->click();
    QCOMPARE(f.offered.last().fields, QStringList{"OznakaZavezanca=BPDXSI2XXXX"});
    QVERIFY(!f.t.bDodajDogNNDet->isEnabled());
    QCOMPARE(f.gridTexts(f.t.DBGrid2, 1), QStringList{"BPDXSI2XXXX"});
}

// The dialog of kind 3 shows eight fields, yet nine names are stored. A later change writes
// Flag1Del as "O" even when the stored value is something else, here "X".
void tst_AnnexTab::businessReportWritesFlag1Del()
{
    AnnexFixture f;
    f.annexWithKind(3);
    QCOMPARE(f.offered.last().fields.size(), 8); // Flag1Del is not in the dialog
    QCOMPARE(f.sortedTexts(f.t.DBGrid2, 0),
             (QStringList{"Flag1Del", "KoncniDatum", "OznakaZavezanca", "PodlagaZastavica",
                          "ReferencnaStevilkaPorocila", "StStrankGospodarjenje",
                          "StStrankIzvrsevanje", "StStrankPosredovanje", "ZacetniDatum"}));
    f.db.exec("UPDATE NRS_DOG_NN_DETAILS SET DATA_VALUE='X' WHERE DATA_NAME='Flag1Del'");
    f.t.RefreshAnnexValues();
    f.confirm();
    f.t.bSpremeniDogNnDet->click();
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where DATA_NAME='Flag1Del'"),
             QStringLiteral("O"));
}

// Lines of one kind are numbered as they are added, and the line grid shows only the current line.
// Before the first line there is nothing to change, so "Spremeni" is off.
void tst_AnnexTab::linesAddChangeDelete()
{
    AnnexFixture f;
    f.annexWithKind(annex::kPreklic);
    QCOMPARE(f.selectorItems(), QStringList{});
    QVERIFY(!f.t.BSpremeniDogNnDet1->isEnabled());
    for (const char *reference : {"CAP00001", "LIK00002", "NAL00003"})
        f.addLine({{"ReferencnaStevilkaPorocila", QLatin1String(reference)}});
    QCOMPARE(f.offered.last().caption, QStringLiteral("Preklic"));
    QCOMPARE(f.offered.last().fields, QStringList{"ReferencnaStevilkaPorocila="});
    QCOMPARE(f.selectorItems(), (QStringList{"1", "2", "3"}));
    // After a line is added the selector shows line 1 again.
    QCOMPARE(f.t.detail_nr->currentText(), QStringLiteral("1"));
    QCOMPARE(f.gridTexts(f.t.DBGrid3, 1), QStringList{"CAP00001"});
    QVERIFY(f.t.BSpremeniDogNnDet1->isEnabled());

    // Change line 3: its stored value is offered.
    QVERIFY(f.chooseLine("3"));
    QCOMPARE(f.gridTexts(f.t.DBGrid3, 1), QStringList{"NAL00003"});
    f.confirm({{"ReferencnaStevilkaPorocila", "NAL00033"}});
    f.t.BSpremeniDogNnDet1->click();
    QCOMPARE(f.offered.last().fields, QStringList{"ReferencnaStevilkaPorocila=NAL00003"});
    QCOMPARE(f.db.rows("select DETAIL_NR, DATA_TYPE, DATA_VALUE from NRS_DOG_NN_DETAILS1 order "
                       "by DETAIL_NR"),
             (QStringList{"1|3(x)5(n)|CAP00001", "2|3(x)5(n)|LIK00002", "3|3(x)5(n)|NAL00033"}));

    // Delete line 2: "Prekliči" keeps it, "Potrdi" deletes it; numbers are not closed up.
    QVERIFY(f.chooseLine("2"));
    // The confirmation answer is queued before the delete click. "Prekliči" leaves all three lines
    // in place.
    f.dialogs.press(QStringLiteral("Prekliči"));
    f.t.bBrisiDogNndet1->click();
    QCOMPARE(f.selectorItems(), (QStringList{"1", "2", "3"}));
    f.dialogs.press(QStringLiteral("Potrdi"));
    QVERIFY(f.chooseLine("2"));
    f.t.bBrisiDogNndet1->click();
    QCOMPARE(f.selectorItems(), (QStringList{"1", "3"}));
    QCOMPARE(f.messages(), (QStringList{"Opozorilo!: Ali želite brisati poročilo?",
                                        "Opozorilo!: Ali želite brisati poročilo?"}));
    // The next line gets number 4, one past the highest number in use (3), not the count plus one,
    // which would be 3 again.
    f.addLine({{"ReferencnaStevilkaPorocila", "IZP00004"}});
    QCOMPARE(f.selectorItems(), (QStringList{"1", "3", "4"}));
}

// One line of the kind carries thirty fields. Every field except DatumskaZastavica gets the same
// amount, and DatumskaZastavica keeps its offered "T".
void tst_AnnexTab::lineOfThirtyFields()
{
    AnnexFixture f;
    f.annexWithKind(annex::kPosredniskoPoslovanje);
    Values values;
    for (const annex::AnnexField &field : annex::lineFields(0)) {
        if (field.name != QLatin1String("DatumskaZastavica"))
            values << std::pair{field.name, QStringLiteral("1234,56")};
    }
    f.addLine(values);
    const Offered &line = f.offered.last();
    QCOMPARE(line.fields.size(), 30);
    QCOMPARE(line.width, 630);
    QCOMPARE(line.fields[0], QStringLiteral("DatumskaZastavica=T"));
    QCOMPARE(line.fields[29], QStringLiteral("FIStrankePosredovanje="));
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS1 where DETAIL_NR=1"),
             QStringLiteral("30"));
    // All three rows hold the same text, so whichever row the scalar query returns must match.
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS1 where "
                      "DATA_NAME='ObveznostiKDD' or DATA_NAME='OdhodkiPP' or "
                      "DATA_NAME='FIStrankeIzvrsevanje'"),
             QStringLiteral("1234,56")); // stored as typed, with its comma

    // A line with one field left empty is refused and nothing of it is stored.
    values.removeLast();
    values << std::pair{QStringLiteral("FIStrankePosredovanje"), QString()};
    f.confirm(values);
    f.acknowledge();
    f.cancel();
    f.t.bdodajNNDet1->click();
    QCOMPARE(f.messages().last(), QStringLiteral("Napaka: FIStrankePosredovanje je obvezen "
                                                 "podatek."));
    QCOMPARE(f.selectorItems(), QStringList{"1"});
}

// Kind 2 is chosen but its header values were never saved, so adding a line is refused. No line
// dialog opens and no line value is written.
void tst_AnnexTab::lineWithoutKindValuesIsRefused()
{
    AnnexFixture f;
    f.confirm();
    f.t.bDodajDogNn->click();
    QVERIFY(f.chooseKind(2));
    f.acknowledgeError();
    f.t.bdodajNNDet1->click();
    QCOMPARE(f.messages(), QStringList{applicationTitle() + QStringLiteral(": ") +
                                       annex::AnnexStore::noMasterMessage()});
    QCOMPARE(f.offered.size(), 1);
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS1"), QStringLiteral("0"));
}

// The line delete button is on even when the kind has no lines. Pressing it shows an error instead
// of a confirmation.
void tst_AnnexTab::deleteWithoutALineIsRefused()
{
    AnnexFixture f;
    f.annexWithKind(0);
    QVERIFY(f.t.bBrisiDogNndet1->isEnabled());
    QCOMPARE(f.t.detail_nr->count(), 0);
    f.acknowledgeError();
    f.t.bBrisiDogNndet1->click();
    QCOMPARE(f.messages(), QStringList{applicationTitle() +
                                       QStringLiteral(": Ni izbrane postavke za brisanje.")});
}

// The kind at kPreklic gets two lines, and kind 0 gets its header values as well.
void tst_AnnexTab::deleteKind()
{
    AnnexFixture f;
    f.annexWithKind(annex::kPreklic);
    f.addLine({{"ReferencnaStevilkaPorocila", "CAP00001"}});
    f.addLine({{"ReferencnaStevilkaPorocila", "CAP00002"}});
    QVERIFY(f.chooseKind(0));
    f.confirm({{"PodlagaZastavica", "R"}, {"DatumPorocila", "31.12.2024"}});
    f.t.bDodajDogNNDet->click();
    QVERIFY(f.chooseKind(annex::kPreklic));

    // Closing the confirmation without pressing a button deletes nothing.
    f.dialogs.closeBox();
    f.t.bBrisiDet->click();
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS1"), QStringLiteral("2"));
    // "Potrdi" removes the kind's header rows and all its lines. Kind 0 keeps its five rows,
    // MASTER plus four values. The tab then offers "Dodaj" again with empty grids and a closed
    // line dataset.
    f.dialogs.press(QStringLiteral("Potrdi"));
    f.t.bBrisiDet->click();
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS1"), QStringLiteral("0"));
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS where REPORT_NR=4"),
             QStringLiteral("0"));
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS where REPORT_NR=0"),
             QStringLiteral("5"));
    QVERIFY(f.t.bDodajDogNNDet->isEnabled());
    QCOMPARE(f.t.DBGrid2->model()->rowCount(), 0);
    QCOMPARE(f.t.detail_nr->count(), 0);
    QVERIFY(!f.t.odsDogNnDet1.Active());
}

// Return on a row of a value grid opens a dialog with that one field under the kind's caption. A
// date value gets a date editor.
void tst_AnnexTab::changeOneValueFromTheGrid()
{
    AnnexFixture f;
    f.annexWithKind(0);
    // The report's day: a date field.
    QVERIFY(f.gotoValue(f.t.DBGrid2, "DatumPorocila"));
    bool dateField = false;
    f.dialogs.answer([&f, &dateField](QDialog &dialog) {
        auto &d = dynamic_cast<TFDialog &>(dialog);
        f.note(d);
        dateField = qobject_cast<TDateEdit *>(d.FieldEditor(QStringLiteral("DatumPorocila")));
        setField(d, QStringLiteral("DatumPorocila"), QStringLiteral("15.03.2025"));
        d.BitBtn1->click();
        return d.result();
    });
    QTest::keyClick(f.t.DBGrid2, Qt::Key_Return);
    QVERIFY(dateField);
    QCOMPARE(f.offered.last().caption, QStringLiteral("Posredniško poslovanje"));
    QCOMPARE(f.offered.last().fields, QStringList{"DatumPorocila=31.12.2024"});
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where "
                      "DATA_NAME='DatumPorocila'"),
             QStringLiteral("15.03.2025"));

    // A catalogue field is checked as when it is entered with its kind.
    QVERIFY(f.gotoValue(f.t.DBGrid2, "PodlagaZastavica"));
    f.confirm({{"PodlagaZastavica", ""}});
    f.acknowledge();
    f.confirm({{"PodlagaZastavica", "Z"}});
    f.t.Spremeni1->trigger();
    QCOMPARE(f.messages(), QStringList{"Napaka: Podlaga Zastavica je obvezen podatek."});
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where "
                      "DATA_NAME='PodlagaZastavica'"),
             QStringLiteral("Z"));

    // A value the catalogue does not know is stored as typed, line breaks and all.
    f.db.exec("INSERT INTO NRS_DOG_NN_DETAILS VALUES (99, 1, 0, 'S', 'Dodatno', 'x')");
    f.t.RefreshAnnexValues();
    QVERIFY(f.gotoValue(f.t.DBGrid2, "Dodatno"));
    f.confirm({{"Dodatno", "prva\nvrstica 'č'"}});
    f.t.Spremeni1->trigger();
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where IDDOGNNDET=99"),
             QStringLiteral("prva\nvrstica 'č'"));

    // A line value from the line grid, checked by its name.
    Values amounts;
    for (const annex::AnnexField &field : annex::lineFields(0))
        amounts << std::pair{field.name, field.name == QLatin1String("DatumskaZastavica")
                                             ? QStringLiteral("T")
                                             : QStringLiteral("1")};
    f.addLine(amounts);
    QVERIFY(f.gotoValue(f.t.DBGrid3, "TerjatveTransDrugeStranke"));
    // A line value is checked as a number: "abc" is refused and "-12,5" with its comma is accepted
    // and stored as typed.
    f.confirm({{"TerjatveTransDrugeStranke", "abc"}});
    f.acknowledge();
    f.confirm({{"TerjatveTransDrugeStranke", "-12,5"}});
    QTest::keyClick(f.t.DBGrid3, Qt::Key_Return);
    QCOMPARE(f.messages().last(),
             QStringLiteral("Napaka: TerjatveTransDrugeStranke: 'abc' is not a valid floating "
                            "point value"));
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS1 where "
                      "DATA_NAME='TerjatveTransDrugeStranke'"),
             QStringLiteral("-12,5"));
    // After moving to the row again, the line dataset gives back the stored text.
    QVERIFY(f.gotoValue(f.t.DBGrid3, "TerjatveTransDrugeStranke"));
    QCOMPARE(f.t.odsDogNnDet1.Field(QStringLiteral("DATA_VALUE")).AsString(),
             QStringLiteral("-12,5"));
}

// A control character in OznakaZavezanca is refused. Quotes and accented letters are stored and
// shown in the grid exactly as typed.
void tst_AnnexTab::valuesStoredExactlyOrRefused()
{
    AnnexFixture f;
    f.confirm();
    f.t.bDodajDogNn->click();
    QVERIFY(f.chooseKind(annex::kPreklic));
    f.confirm({{"OznakaZavezanca", QStringLiteral("AB\x01")}});
    f.acknowledge();
    f.confirm({{"OznakaZavezanca", QStringLiteral("O'Ne\"il čž")}});
    f.t.bDodajDogNNDet->click();
    QCOMPARE(f.messages(),
             QStringList{"Napaka: Oznaka zavezanca: podatek vsebuje nedovoljen kontrolni znak."});
    QCOMPARE(f.scalar("select DATA_VALUE from NRS_DOG_NN_DETAILS where "
                      "DATA_NAME='OznakaZavezanca'"),
             QStringLiteral("O'Ne\"il čž"));
    QCOMPARE(f.gridTexts(f.t.DBGrid2, 1), QStringList{"O'Ne\"il čž"});
}

// The database refuses OznakaZavezanca, which comes after the reference and the flag in the order
// kindValuesAddedOnce shows.
void tst_AnnexTab::databaseErrorLeavesNothingAndKeepsTheValues()
{
    AnnexFixture f;
    f.confirm();
    f.t.bDodajDogNn->click();
    QVERIFY(f.chooseKind(0));
    // The database refuses the third value of the kind.
    f.db.refuseInserts(QStringLiteral("NRS_DOG_NN_DETAILS"),
                       QStringLiteral("NEW.DATA_NAME='OznakaZavezanca'"),
                       QStringLiteral("zavrnjeno"));
    f.confirm({{"PodlagaZastavica", "R"}, {"DatumPorocila", "31.12.2024"}});
    // The database error is answered with "OK". The dialog then reopens with everything typed and
    // is cancelled.
    f.acknowledgeError();
    f.cancel();
    f.t.bDodajDogNNDet->click();
    QCOMPARE(f.messages().size(), 1);
    QVERIFY(f.messages()[0].contains(QLatin1String("zavrnjeno")));
    QCOMPARE(f.offered.last().fields,
             (QStringList{"ReferencnaStevilkaPorocila=PR200001", "PodlagaZastavica=R",
                          "OznakaZavezanca=BPDXSI2XXXX", "DatumPorocila=31.12.2024"}));
    // Not even the MASTER row stays; the kind can still be added.
    QCOMPARE(f.scalar("select count(*) from NRS_DOG_NN_DETAILS"), QStringLiteral("0"));
    QVERIFY(f.t.bDodajDogNNDet->isEnabled());
}

// QTEST_MAIN supplies main and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(tst_AnnexTab)
#include "tst_annex_tab.moc"
