// The tab's "Xml" button: the notice and the file in the program's folder, failures in the
// standard error box, an invalid document with its place, and the tab showing the kind and
// the line to mend.

#include "annex/annex_tab.h"
#include "annex_seed.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vardel;
using vardel::test::AnnexSeed;
using vardel::test::WindowFixture;

namespace {

// Fixture for the annex tab's XML button, built on the window fixture so that the database, the
// scripted dialogs and the export folder come with it; `seed` writes annex rows through the
// fixture's database session.
struct XmlFixture : WindowFixture
{
    XmlFixture() : seed(db.session())
    {
        // The annex tab is made the current page before any test clicks its button.
        window->PageControl1->setCurrentWidget(window->tsNNPorocila);
    }
    // The annexes stored so far, listed in the tab.
    void reload() { t.ReloadAnnexList(); }
    // Lists only the exported files named PRILO01_*, whether .xml or .bad, sorted by name, so a
    // test can compare the exact list and an empty list proves nothing was written.
    QStringList exports() const
    {
        return QDir(folder.path())
            .entryList({QStringLiteral("PRILO01_*")}, QDir::Files, QDir::Name);
    }
    QString lastShown() const
    {
        // Empty when no dialog was shown at all, so a missing notice fails the comparison instead
        // of indexing an empty list.
        return dialogs.shown().isEmpty() ? QString() : dialogs.shown().last().text;
    }

    AnnexSeed seed;
    AnnexTab &t = *window->tsNNPorocila;
    // The two-digit current year, as it appears in the exported file names and in the key of the
    // committed file counter.
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
};

} // namespace

class TstAnnexXmlButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyListIsRefused();
    void validAnnexIsExported();
    void failureShowsTheKind();
    void invalidDocumentShowsTheLine();
};

void TstAnnexXmlButton::emptyListIsRefused()
{
    XmlFixture f;
    QVERIFY(f.t.bXmlNn->isEnabled());
    QCOMPARE(f.t.bXmlNn->toolTip(),
             QStringLiteral("Generiraj XML datoteko za Nenumerične priloge"));
    // The answer is queued before the click, because the notice appears while the click is being
    // handled.
    f.dialogs.press(QStringLiteral("OK"));
    f.t.bXmlNn->click();
    QCOMPARE(f.lastShown(), QStringLiteral("Najprej vnesite ali izberite poročilo."));
    QCOMPARE(f.exports(), QStringList());
}

void TstAnnexXmlButton::validAnnexIsExported()
{
    XmlFixture f;
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, 0);
    f.seed.fullKind(id, 4);
    f.reload();
    f.dialogs.press(QStringLiteral("Ok"));
    f.t.bXmlNn->click();
    QCOMPARE(f.lastShown(), QStringLiteral("XML generiran!"));
    QCOMPARE(f.exports(), QStringList{QStringLiteral("PRILO01_1234567_0001_%1.xml").arg(f.yy)});
    // The counter holds the next number to use: after file 0001 it reads "2". In the
    // invalid-document test, the .bad file also takes 0001 but the counter stays at "1".
    QCOMPARE(test::committedFileCounter(f.db.path(), f.yy), QStringLiteral("2"));
    // The export leaves the tab's lists where they were.
    QCOMPARE(f.t.currentAnnexId(), id);
    // -1: no kind is selected after a successful export.
    QCOMPARE(f.t.currentKind(), -1);
    // Again: the next number.
    f.dialogs.press(QStringLiteral("Ok"));
    f.t.bXmlNn->click();
    QCOMPARE(f.exports().size(), 2);
}

void TstAnnexXmlButton::failureShowsTheKind()
{
    XmlFixture f;
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, 1);
    // An extra line gives kind 1 three lines where two are required, which the notice reports as
    // "2 (3)".
    f.seed.line(id, 1);
    f.reload();
    f.dialogs.press(QStringLiteral("OK"));
    f.t.bXmlNn->click();
    QCOMPARE(f.lastShown(),
             QStringLiteral("Napaka! Število vnešenih postavk poročila mora biti 2 (3).\n"
                            "Mesto: vrsta priloge \"Poravnalno poslovanje\"."));
    QCOMPARE(f.t.currentKind(), 1);
    QCOMPARE(f.t.detail_nr->count(), 3);
    QCOMPARE(f.exports(), QStringList());
}

void TstAnnexXmlButton::invalidDocumentShowsTheLine()
{
    XmlFixture f;
    const qint64 id = f.seed.annex();
    f.seed.fullKind(id, 2);
    f.seed.storeLineValue(id, 2, 2, QStringLiteral("DatumskaZastavica"), QStringLiteral("TT"));
    f.reload();
    f.dialogs.press(QStringLiteral("Ok"));
    f.t.bXmlNn->click();
    const QString notice = f.lastShown();
    // Only the prefix is compared, because the line number after "vrstica " depends on how the
    // document is laid out.
    QVERIFY2(notice.startsWith(QStringLiteral(
                 "XML ni v redu!\nMesto: vrsta priloge \"Priloga k izkazu poslovnega izida\", "
                 "postavka 2, podatek DatumskaZastavica.\nvrstica ")),
             qPrintable(notice));
    QCOMPARE(f.exports(), QStringList{QStringLiteral("PRILO01_1234567_0001_%1.bad").arg(f.yy)});
    QCOMPARE(test::committedFileCounter(f.db.path(), f.yy), QStringLiteral("1"));
    // The kind and the line are shown, the line's values in the grid.
    QCOMPARE(f.t.currentKind(), 2);
    QCOMPARE(f.t.detail_nr->currentText(), QStringLiteral("2"));
    db::TOracleDataSet &line = f.t.odsDogNnDet1;
    QVERIFY(line.Active());
    QStringList flags;
    // Walks the loaded line's rows; exactly one DatumskaZastavica value, "TT", shows that the grid
    // holds the failing line.
    for (line.First(); !line.Eof(); line.Next()) {
        if (line.Field(QStringLiteral("DATA_NAME")).AsString() ==
            QLatin1String("DatumskaZastavica"))
            flags << line.Field(QStringLiteral("DATA_VALUE")).AsString();
    }
    QCOMPARE(flags, QStringList{QStringLiteral("TT")});
}

QTEST_MAIN(TstAnnexXmlButton)
#include "tst_annex_xml_button.moc"
