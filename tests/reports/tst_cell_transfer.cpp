// Cells from and to a spreadsheet on the tab "Poročila": paste (Ctrl+V and the menu), the
// preview and its answers, the CSV import through the file dialog, the export to CSV and
// XLSX through the button beside the grid, and the copy from one grid into the other; the
// dialogs answered by a script.

#include "reports/cell_preview_dialog.h"
#include "reports_fixture.h"
#include "shell/dialogs.h"
#include "test_files.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTableView>

using namespace vardel;
using vardel::test::ReportsFixture;

namespace {

// What the preview showed: its counts, the question and the buttons, and the listed cells as
// "<decision> <address> <row> <column> <old> -> <new> <reason>".
struct Seen
{
    QString summary;
    // Text of the preview's second QLabel child, which the tests expect to name where the cells
    // came from: "Odložišče…" for the clipboard, "Datoteka <path> (…)" for a CSV file.
    QString source;
    QString question;
    // Texts of the push buttons in findChildren order, all gathered before any button is clicked.
    QStringList buttons;
    // One entry per preview row, in the preview's own order; the tests show refused cells listed
    // first, then the others in their source order.
    QStringList listed;
    // Stays empty when no button is the default one.
    QString defaultButton;
};

// The next dialog is the preview: note what it shows, then press `button`.
void answerPreview(ReportsFixture &f, Seen &seen, const QString &button)
{
    // The handler is queued now and runs when the action under test opens its next dialog, so
    // callers set it before triggering; seen is captured by reference and must outlive that call.
    f.dialogs.answer([&seen, button](QDialog &d) {
        // A reference dynamic_cast throws std::bad_cast if the next dialog is not the preview.
        auto &preview = dynamic_cast<CellPreviewDialog &>(d);
        seen.summary = preview.lSummary->text();
        // Index 1 depends on the order in which the preview creates its labels.
        seen.source = preview.findChildren<QLabel *>().value(1)->text();
        seen.question = preview.lQuestion->text();
        for (QPushButton *b : preview.findChildren<QPushButton *>()) {
            seen.buttons << b->text();
            if (b->isDefault())
                seen.defaultButton = b->text();
        }
        // Seven columns are joined; an empty old value leaves two spaces before "->", as in
        // "zavrnjena C3 9 1-Znesek  -> 5 …", and trimmed() drops the trailing space left by an
        // empty reason.
        for (int r = 0; r < preview.listedCount(); ++r)
            seen.listed << QStringLiteral("%1 %2 %3 %4 %5 -> %6 %7")
                               .arg(preview.listed(r, 0), preview.listed(r, 1),
                                    preview.listed(r, 2), preview.listed(r, 3),
                                    preview.listed(r, 4), preview.listed(r, 5),
                                    preview.listed(r, 6))
                               .trimmed();
        // Each button whose text matches is clicked; if none matches, nothing is pressed.
        for (QPushButton *b : preview.findChildren<QPushButton *>()) {
            if (b->text() == button)
                b->click();
        }
        // Read after the click, so it reflects the button that was pressed.
        return preview.result();
    });
}

// The next dialog is a file dialog: choose `path` in it.
void answerFile(ReportsFixture &f, const QString &path)
{
    // Queued like the preview's handler; it serves only the next dialog, which must be a
    // QFileDialog or the cast throws.
    f.dialogs.answer([path](QDialog &d) {
        auto &dialog = dynamic_cast<QFileDialog &>(d);
        dialog.selectFile(path);
        d.accept(); // QFileDialog's own accept: it takes the chosen name
        return dialog.result();
    });
}

// Cells of report POROCILO=1 as "row|column|number|date|text|parent", ordered by row then column;
// the expected lists show numbers in VREDNOST_S, dates in VREDNOST_D, text in VREDNOST_T, and
// parent 0 for header cells.
QStringList headerCells(ReportsFixture &f)
{
    return f.db.rows(QStringLiteral("select IDVRSTICE, IDSTOLPCA, VREDNOST_S, VREDNOST_D, "
                                    "VREDNOST_T, ID_POROCILA_PARENT from NRS_DOG_DETAILS where "
                                    "POROCILO=1 order by IDVRSTICE, IDSTOLPCA"));
}

// A saved header CAP00001 with cell 1/1 = 100.
[[nodiscard]] bool headerWithACell(ReportsFixture &f)
{
    // A failed save yields false, which each caller checks with QVERIFY before relying on the
    // header.
    if (!f.saveNewHeader("Kapitalska ustreznost"))
        return false;
    f.addHeaderCell({1, 1, "100"});
    // True only when the details dataset holds exactly that one cell afterwards.
    return f.t.odsPorocilo_Details.RecordCount() == 1;
}

// The widget Tab moves to from `widget` (enabled or not).
QWidget *nextTabStop(QWidget *widget)
{
    // Skips widgets whose focus policy lacks Tab focus; if the chain wraps round to widget, widget
    // itself is returned. Enabled state is not checked.
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// Four lines of row, column and value, each meant for a different outcome against cell 1/1=100:
// "1.250,5" changes it to 1250,5, the text and the date "5. 3. 2025" are added, the date stored as
// 05.03.2025, and row 9 is refused because the report has no such row.
const QString kPasted = QStringLiteral("1\t1\t1.250,5\n2\t2\tnovo besedilo\n9\t1\t5\n2\t3\t5. 3. "
                                       "2025\n");

} // namespace

class TestCellTransfer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row presses one preview button; written says whether the cells must reach the database.
    void pastePreviewAndAnswer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("written");
        QTest::newRow("Zapiši") << "Zapiši" << true;
        QTest::newRow("Prekliči") << "Prekliči" << false;
    }
    void pastePreviewAndAnswer()
    {
        QFETCH(QString, button);
        QFETCH(bool, written);
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        // Snapshot for the Prekliči row, where the paste must leave the cells as they were.
        const QStringList before = headerCells(f);
        QApplication::clipboard()->setText(kPasted);
        Seen seen;
        // Queued before the trigger, since the preview opens inside trigger().
        answerPreview(f, seen, button);
        f.t.mPorPrilepi->trigger();

        QCOMPARE(f.dialogs.shown().size(), 2); // the cell dialog, the preview
        QCOMPARE(f.dialogs.shown().last().caption, QStringLiteral("Prilepi celice"));
        // Two added (2/2 and 2/3), one changed (1/1 from 100), none unchanged, one refused (row
        // 9).
        QCOMPARE(seen.summary,
                 QStringLiteral("Dodane: 2, spremenjene: 1, nespremenjene: 0, zavrnjene: 1."));
        QVERIFY(seen.source.startsWith(QStringLiteral("Odložišče")));
        QCOMPARE(seen.listed,
                 (QStringList{"zavrnjena C3 9 1-Znesek  -> 5 Poročilo nima vrstice 9.",
                              "spremenjena C1 1-Kapital 1-Znesek 100 -> 1250,5",
                              "dodana C2 2-Kapitalske zahteve 2-Opis  -> novo besedilo",
                              "dodana C4 2-Kapitalske zahteve 3-Datum  -> 05.03.2025"}));
        QCOMPARE(seen.question, QStringLiteral("Ali želite zapisati dodane in spremenjene celice? "
                                               "Zavrnjene celice ne bodo zapisane."));
        // With a refused cell, Enter does not write.
        QCOMPARE(seen.defaultButton, QStringLiteral("Prekliči"));
        // Cancelled: the database must equal the snapshot taken before the paste.
        if (!written) {
            QCOMPARE(headerCells(f), before);
            return;
        }
        // 1/1 now holds 1250,5; the text and the date each went into their own value column.
        QCOMPARE(headerCells(f),
                 (QStringList{"1|1|1250,5|||0", "2|2|||novo besedilo|0", "2|3||05.03.2025||0"}));
        // The grid's dataset shows the three cells as well, not only the database.
        QCOMPARE(f.t.odsPorocilo_Details.RecordCount(), 3);
    }

    // Ctrl+V in the focused grid is the paste; with nothing to write the preview only closes.
    void ctrlVWithNothingToWrite()
    {
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        // The window is shown and made active so that the key click is handled as a real Ctrl+V in
        // the focused grid.
        f.window->show();
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.t.dbgPorocilo_Details->setFocus();
        // Lines end in CRLF here; "100,00" equals the stored 100, so it counts as unchanged, and
        // 9/9 is refused.
        QApplication::clipboard()->setText(QStringLiteral("1\t1\t100,00\r\n9\t9\t1\r\n"));
        Seen seen;
        answerPreview(f, seen, "Zapri");
        QTest::keyClick(f.t.dbgPorocilo_Details, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.dialogs.shown().size(), 2);
        QCOMPARE(seen.summary,
                 QStringLiteral("Dodane: 0, spremenjene: 0, nespremenjene: 1, zavrnjene: 1."));
        // With nothing to write, Zapri is the only button, which is why the answer presses it.
        QCOMPARE(seen.buttons, QStringList{"Zapri"});
        QCOMPARE(seen.question, QStringLiteral("Ničesar ni treba zapisati."));
        // The stored value keeps its form "100": the unchanged cell is not rewritten.
        QCOMPARE(headerCells(f), QStringList{"1|1|100|||0"});
    }

    void clipboardWithoutCells()
    {
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        // Only a space, line breaks and a tab: no line carries a row, a column and a value.
        QApplication::clipboard()->setText(QStringLiteral(" \n\t\n"));
        // Answers the message box that comes instead of a preview.
        f.dialogs.press("V redu");
        f.t.mPorPrilepi->trigger();
        QCOMPARE(f.dialogs.shown().last().text,
                 QStringLiteral("Odložišče ne vsebuje celic. Sprejete so vrstice z oznako "
                                "vrstice, oznako stolpca in vrednostjo ali blok z oznakami "
                                "stolpcev v prvi vrstici in oznakami vrstic v prvem stolpcu."));
    }

    // "Kopiraj celice" of the header's grid, pasted as a block of the sub-report's cells.
    void copyFromHeaderIntoSubReport()
    {
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        // Cell 3/2 holds a semicolon, quotes and a line break, so the clipboard round trip must
        // keep them intact.
        f.addHeaderCell({3, 2, "Besedilo; z \"narekovaji\"\nin drugo vrstico"});
        // Choosing CRSA and saving creates the sub-report, which enables pasting into its grid.
        QVERIFY(vardel::test::choose(f.t.cbSkpSubPorocila, "CRSA"));
        f.t.bSubPorociloShrani->click();
        QVERIFY(f.t.mSubPorPrilepi->isEnabled());
        QVERIFY(!f.t.mSubPorKopiraj->isEnabled()); // nothing to copy yet
        f.t.mPorKopiraj->trigger();
        // The copy is a labelled block: a header line with the ids and labels of rows and columns,
        // with CRLF line ends.
        QVERIFY(QApplication::clipboard()->text().startsWith(
            QStringLiteral("IDVRSTICE\tVrstica\tIDSTOLPCA\tStolpec\tVrednost\r\n")));
        Seen seen;
        answerPreview(f, seen, "Zapiši");
        f.t.mSubPorPrilepi->trigger();
        // Both header cells are new to the empty sub-report, and none is refused.
        QCOMPARE(seen.summary,
                 QStringLiteral("Dodane: 2, spremenjene: 0, nespremenjene: 0, zavrnjene: 0."));
        // Without refused cells Enter writes, unlike the paste of kPasted.
        QCOMPARE(seen.defaultButton, QStringLiteral("Zapiši"));
        // Sub-report cells are stored under POROCILO=11 with ID_POROCILA 0 and ID_POROCILA_PARENT
        // 1, the header's number; the text keeps its quotes and line break.
        QCOMPARE(f.db.rows(QStringLiteral("select POROCILO, ID_POROCILA, IDVRSTICE, IDSTOLPCA, "
                                          "VREDNOST_S, VREDNOST_T, ID_POROCILA_PARENT from "
                                          "NRS_DOG_DETAILS where POROCILO=11 order by IDVRSTICE")),
                 (QStringList{"11|0|1|1|100||1",
                              "11|0|3|2||Besedilo; z \"narekovaji\"\nin drugo vrstico|1"}));
        QCOMPARE(f.t.odsSubPorocilo_Details.RecordCount(), 2);
        // Once the sub-report has cells, copying and exporting them are enabled.
        QVERIFY(f.t.mSubPorKopiraj->isEnabled());
        QVERIFY(f.t.bSubPorIzvoz->isEnabled());
    }

    // A CSV file in Windows-1250, chosen in the file dialog.
    void importCsvFile()
    {
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        const QString path = QDir(f.db.folder()).filePath(QStringLiteral("celice.csv"));
        // Raw bytes in a single-byte code page, semicolon-separated with a header line; the import
        // must detect both, as the source label then states.
        QVERIFY(vardel::test::writeAll(
            path, "IDVRSTICE;IDSTOLPCA;Vrednost\r\n4;2;\x8Atevilo \xE8lanov\r\n4;1;1 234\r\n"));
        answerFile(f, path);
        Seen seen;
        answerPreview(f, seen, "Zapiši");
        f.t.mPorUvoz->trigger();
        // The third dialog shown is the preview, answered with Zapiši.
        QCOMPARE(f.dialogs.shown().size(), 3);
        QCOMPARE(f.dialogs.shown()[2].caption, QStringLiteral("Uvoz celic iz CSV"));
        // Only the first line of the source label is compared.
        QCOMPARE(seen.source.section(u'\n', 0, 0),
                 QStringLiteral("Datoteka %1 (Windows-1250, ločilo: podpičje)")
                     .arg(QDir::toNativeSeparators(path)));
        // "1 234" loses its space and becomes 1234; the existing 1/1 stays, and sorting by row
        // then column puts 4/1 before 4/2.
        QCOMPARE(headerCells(f),
                 (QStringList{"1|1|100|||0", "4|1|1234|||0", "4|2|||Število članov|0"}));
    }

    void importUnreadableFile()
    {
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        const QString path = QDir(f.db.folder()).filePath(QStringLiteral("pokvarjena.csv"));
        // One line with no header whose value holds a byte the import rejects.
        QVERIFY(vardel::test::writeAll(path, "4;2;\x81\r\n"));
        answerFile(f, path);
        // Queued after the file answer, in the order the two dialogs open.
        f.dialogs.answer(mrOk); // the standard error box
        f.t.mPorUvoz->trigger();
        QCOMPARE(f.dialogs.shown().size(), 3);
        // The error text must mention the code page; the full text is printed if it does not.
        QVERIFY2(f.dialogs.shown()[2].text.contains(QStringLiteral("ne v kodni tabeli")),
                 qPrintable(f.dialogs.shown()[2].text));
        // Nothing was written: only the original cell remains.
        QCOMPARE(headerCells(f), QStringList{"1|1|100|||0"});
    }

    // Each row gives a file name and the bytes the written file must start with.
    void exportThroughTheButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        // The CSV row expects a byte order mark before the semicolon-separated header; the XLSX
        // row expects the signature that opens a ZIP archive, which an XLSX file is.
        QTest::newRow("CSV") << "izvoz.csv" << QByteArray("\xEF\xBB\xBFIDVRSTICE;Vrstica;");
        QTest::newRow("XLSX") << "izvoz.xlsx" << QByteArray("PK\x03\x04");
    }
    void exportThroughTheButton()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        // Enabled because the header has a cell.
        QVERIFY(f.t.bPorIzvoz->isEnabled());
        const QString path = QDir(f.db.folder()).filePath(name);
        answerFile(f, path);
        f.dialogs.press("V redu");
        f.t.bPorIzvoz->click();
        // The confirmation names the native path and counts the exported cells, here the one cell
        // 1/1.
        QCOMPARE(f.dialogs.shown().last().text,
                 QStringLiteral("Celice so izvožene v %1 (celic: 1).")
                     .arg(QDir::toNativeSeparators(path)));
        const QByteArray written = vardel::test::readAll(path);
        QVERIFY(written.startsWith(start));

        // The same name again: replaced only when confirmed.
        answerFile(f, path);
        // Cancels the overwrite question that appears because the file now exists.
        f.dialogs.press("Prekliči");
        // The menu entry leads to the same export as the button.
        f.t.mPorIzvoz->trigger();
        QCOMPARE(f.dialogs.shown().last().text,
                 QStringLiteral("Datoteka %1 že obstaja. Ali jo želite zamenjati?")
                     .arg(QDir::toNativeSeparators(path)));
        // Still byte for byte the first export.
        QCOMPARE(vardel::test::readAll(path), written);
    }

    // A name without an extension takes the chosen kind's.
    void exportNameWithoutExtension()
    {
        ReportsFixture f;
        QVERIFY(headerWithACell(f));
        const QString path = QDir(f.db.folder()).filePath(QStringLiteral("brez"));
        answerFile(f, path);
        f.dialogs.press("V redu");
        f.t.bPorIzvoz->click();
        // The written file gets ".csv" appended to the name given without an extension.
        QVERIFY(QFile::exists(path + QStringLiteral(".csv")));
    }

    // The entries follow the cell lists: taking cells where they can be added, giving them
    // where there are any; the preview is reachable by keyboard.
    void entriesAndKeyboard()
    {
        ReportsFixture f;
        ReportsTab &t = f.t;
        // Before any header is saved, no entry of either grid is enabled.
        for (QAction *a : {t.mPorPrilepi, t.mPorUvoz, t.mPorKopiraj, t.mPorIzvoz, t.mSubPorPrilepi,
                           t.mSubPorUvoz, t.mSubPorKopiraj, t.mSubPorIzvoz})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!t.bPorIzvoz->isEnabled());
        QVERIFY(f.saveNewHeader("Kapitalska ustreznost"));
        // A saved header without cells can take cells but has none to give.
        QVERIFY(t.mPorPrilepi->isEnabled() && t.mPorUvoz->isEnabled());
        QVERIFY(!t.mPorKopiraj->isEnabled() && !t.bPorIzvoz->isEnabled());
        QCOMPARE(t.mPorPrilepi->shortcut(), QKeySequence(QKeySequence::Paste));
        QCOMPARE(t.bPorIzvoz->accessibleName(), QStringLiteral("Izvoz celic poročila"));
        QCOMPARE(t.bSubPorIzvoz->accessibleName(), QStringLiteral("Izvoz celic podporočila"));
        // Tab leaves each grid for its export button even while that button is disabled, since
        // nextTabStop ignores enabled state.
        QCOMPARE(nextTabStop(t.dbgPorocilo_Details), t.bPorIzvoz);
        QCOMPARE(nextTabStop(t.dbgSubPorocilo_Details), t.bSubPorIzvoz);

        // One cell for row 3; the handler below checks the preview's keyboard setup before
        // answering.
        QApplication::clipboard()->setText(QStringLiteral("3\t1\t5"));
        f.dialogs.answer([](QDialog &d) {
            auto &preview = dynamic_cast<CellPreviewDialog &>(d);
            // The list has its label as buddy; Tab goes from the list to the buttons.
            const auto labels = preview.findChildren<QLabel *>();
            const bool buddy = std::any_of(labels.begin(), labels.end(), [&](QLabel *l) {
                return l->buddy() == preview.dbgCells;
            });
            const bool order = nextTabStop(preview.dbgCells) == preview.bZapisi &&
                               nextTabStop(preview.bZapisi) == preview.bPreklici;
            // Any failed check returns mrAbort, which then fails the comparison with Accepted
            // after the trigger.
            if (!buddy || !order || !preview.bZapisi->isDefault())
                return int(mrAbort);
            // Enter in the list reaches the default button, Zapiši.
            preview.show();
            QTest::keyClick(preview.dbgCells, Qt::Key_Return);
            return preview.result();
        });
        t.mPorPrilepi->trigger();
        // Accepted only if Enter in the list reached the default Zapiši.
        QCOMPARE(f.dialogs.shown().last().result, int(QDialog::Accepted));
        QCOMPARE(headerCells(f), QStringList{"3|1|5|||0"});
    }
};

// Runs every private slot in a QApplication, which the clipboard and the widgets need.
QTEST_MAIN(TestCellTransfer)
#include "tst_cell_transfer.moc"
