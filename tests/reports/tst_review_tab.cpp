// The tab "Pregled" of the main window: the tree of a day, the dates it proposes, and the copy
// of a day with its questions, its busy window and its errors; dialogs answered by a script.

#include "reports/day_copy.h"
#include "reports/review_tab.h"
#include "widgets/date_picker.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace vardel;
using vardel::test::WindowFixture;

namespace {

// The fixture seeds its reports on this day; the copy tests expect their copies on kTarget.
const QDate kSource(2026, 3, 1);
const QDate kTarget(2026, 4, 30);

// Starts each test with three NRS_DOG rows on kSource and one NRS_DOG_DETAILS row. Two are
// top-level reports, CAP00001 with id 1 and LIK00002 with id 2. The third is a CRSA row whose
// parent is report 1. The review day is set to kSource and the copy day to kTarget.
struct ReviewFixture : WindowFixture
{
    ReviewFixture()
    {
        // The CRSA row has ID_POROCILA_PARENT 1, so the tree shows it under CAP00001 as
        // "00000:CRSA".
        for (const char *s :
             {"INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, "
              "OBDOBJE_POROCILA, OBLIKA_POROCILA, ID_POROCILA_PARENT) VALUES ('01.03.2026', 1, 1, "
              "'BPDXSI2XXXX', 'CAP00001', 'M', 'POS', 0)",
              "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT) "
              "VALUES ('01.03.2026', 3, 2, 'LIK00002', 0)",
              "INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, ID_POROCILA_PARENT, "
              "TIPPOROCILA, ECAI) VALUES ('01.03.2026', 11, 0, '00000', 1, 'CRSA', 'Agencija')",
              "INSERT INTO NRS_DOG_DETAILS VALUES ('01.03.2026', 1, 1, 1, 2, null, null, 'Opis', "
              "0)"})
            db.exec(QString::fromUtf8(s));
        t.setReviewDay(QDateTime(kSource, QTime(10, 0)));
        // Set after setReviewDay, because choosing a review day moves the copy day; this order
        // leaves the copy day at kTarget whatever setReviewDay proposed.
        t.dtpKopiranje->setDate(kTarget);
    }
    // Member initializers run before the constructor body, and the WindowFixture base is built
    // before them, so window exists and t is bound before the body uses it.
    ReviewTab &t = *window->tsPregled;

    // Flattens the tree to one string per top-level item, with its direct children appended after
    // " / ". Deeper levels are not shown.
    QStringList tree() const
    {
        QStringList out;
        for (int i = 0; i < t.tvPregled->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = t.tvPregled->topLevelItem(i);
            QString line = item->text(0);
            for (int c = 0; c < item->childCount(); ++c)
                line += QStringLiteral(" / ") + item->child(c)->text(0);
            out << line;
        }
        return out;
    }
    // Counts every NRS_DOG row on a day given as dd.MM.yyyy text, child rows included, so the
    // seeded day counts 3.
    int reportsOn(const QString &day)
    {
        return db.scalar(QStringLiteral("select count(*) from NRS_DOG where DAN='%1'").arg(day))
            .toInt();
    }
    // The window after the copy handler returned: usable again.
    void verifyIdle()
    {
        QVERIFY(window->PageControl1->isEnabled());
        QVERIFY(t.pbKopiranje->isHidden());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!t.copying());
    }
};

} // namespace

class TestReviewTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tree is filled first so the test can show that switching to the tab proposes new dates
    // without reloading the tree or opening a dialog.
    void activationProposesTheDaysButKeepsTheTree()
    {
        ReviewFixture f;
        f.t.Button2->click();
        const QStringList shown = f.tree();
        f.window->PageControl1->setCurrentWidget(&f.t);
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(f.t.dtpPregled->date(), now.date());
        // The expected copy day comes from the same review::copyTargetFor, given the current time.
        QCOMPARE(f.t.dtpKopiranje->date(), review::copyTargetFor(now).date());
        QCOMPARE(f.tree(), shown);
        QVERIFY(f.dialogs.shown().isEmpty());
    }

    // Button2 loads the review day's reports: CAP00001 with its CRSA child, then LIK00002. The
    // parent stays collapsed.
    void osveziShowsTheDaysReports()
    {
        ReviewFixture f;
        f.t.Button2->click();
        QCOMPARE(f.tree(), (QStringList{"CAP00001:Kapitalska ustreznost / 00000:CRSA",
                                        "LIK00002:Likvidnost"}));
        QVERIFY(!f.t.tvPregled->topLevelItem(0)->isExpanded());
    }

    // Changing the review day reloads the tree without a click and proposes a copy day. For
    // example, 31.01.2024 proposes 29.02.2024 and shows no reports, while kSource proposes kTarget
    // and shows its two top-level reports again.
    void choosingAReviewDayMovesTheCopyTarget()
    {
        ReviewFixture f;
        f.t.Button2->click();
        f.t.dtpPregled->setDate(QDate(2024, 1, 31));
        QCOMPARE(f.t.dtpKopiranje->date(), QDate(2024, 2, 29));
        QCOMPARE(f.tree(), QStringList{});
        f.t.dtpPregled->setDate(kSource);
        QCOMPARE(f.t.dtpKopiranje->date(), kTarget);
        QCOMPARE(f.tree().size(), 2);
    }

    void copyAsksThenShowsTheCopiedDay()
    {
        ReviewFixture f;
        // What the window looks like while the copy runs (seen from its first repaint).
        bool busyBar = false, busyWindow = false, busyCursor = false, closeRefused = false;
        // A zero-delay timer only runs once the event loop turns during the copy, so it records
        // the busy state mid-copy. The close event sent to the window must come back not accepted.
        QTimer::singleShot(0, [&] {
            busyBar = f.t.pbKopiranje->isVisible() || !f.t.pbKopiranje->isHidden();
            busyWindow = !f.window->PageControl1->isEnabled();
            busyCursor = QApplication::overrideCursor() &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QCloseEvent close;
            QCoreApplication::sendEvent(f.window.get(), &close);
            closeRefused = !close.isAccepted();
        });
        // Queues the answer for the single confirmation question that Button3 raises.
        f.dialogs.press(QStringLiteral("Potrdi"));
        f.t.Button3->click();

        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("Ali želite kopirati zapise od 01.03.2026 na 30.04.2026 ?"));
        QCOMPARE(f.dialogs.shown()[0].buttons, (QStringList{"Potrdi", "Prekliči"}));
        QVERIFY(busyBar && busyWindow && busyCursor && closeRefused);
        f.verifyIdle();
        // After a successful copy the review day switches to the target, so the tree shows the
        // copies.
        QCOMPARE(f.t.dtpPregled->date(), kTarget);
        // The copies carry new numbers in their references (CAP00004, LIK00005). The details row
        // follows its report to id 4.
        QCOMPARE(f.tree(), (QStringList{"CAP00004:Kapitalska ustreznost / 00002:CRSA",
                                        "LIK00005:Likvidnost"}));
        QCOMPARE(f.db.rows(QStringLiteral(
                     "select ID_POROCILA, IDVRSTICE, VREDNOST_T from NRS_DOG_DETAILS where "
                     "DAN='30.04.2026'")),
                 QStringList{"4|1|Opis"});
    }

    // An empty answer stands for closing the question with Escape rather than pressing a button.
    void cancelledCopyChangesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Prekliči") << "Prekliči";
        QTest::newRow("Escape") << "";
    }
    void cancelledCopyChangesNothing()
    {
        QFETCH(QString, answer);
        ReviewFixture f;
        f.t.Button2->click();
        if (answer.isEmpty())
            f.dialogs.pressEscape();
        else
            f.dialogs.press(answer);
        f.t.Button3->click();
        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.reportsOn("30.04.2026"), 0);
        // No NRS_COPY rows may remain after a cancelled copy.
        QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from NRS_COPY")), "0");
        QCOMPARE(f.t.dtpPregled->date(), kSource);
        QCOMPARE(f.tree().size(), 2);
        f.verifyIdle();
    }

    // When the copy day equals the review day, only the refusal message is shown. The seeded day
    // keeps its 3 rows.
    void copyOntoTheSameDayIsRefused()
    {
        ReviewFixture f;
        f.t.dtpKopiranje->setDate(kSource);
        f.dialogs.press(QStringLiteral("V redu"));
        f.t.Button3->click();
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("Poročil ni mogoče kopirati na isti dan (01.03.2026). Izberite "
                                "drug dan kopiranja."));
        QCOMPARE(f.reportsOn("01.03.2026"), 3);
    }

    // A copy day typed whole that cannot exist is refused, not changed into another day.
    void impossibleCopyDayIsRefused()
    {
        ReviewFixture f;
        // The whole field is selected so the typed text replaces the date instead of editing part
        // of it.
        f.t.dtpKopiranje->selectAll();
        QTest::keyClicks(f.t.dtpKopiranje, QStringLiteral("31.02.2026"));
        f.dialogs.press(QStringLiteral("V redu"));
        f.t.Button3->click();
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("Datum kopiranja: datum 31.02.2026 ne obstaja."));
        // Neither neighbouring day received copies, so an impossible date is neither clamped nor
        // rolled over.
        QCOMPARE(f.reportsOn("28.02.2026"), 0);
        QCOMPARE(f.reportsOn("03.03.2026"), 0);
    }

    // "refused" leaves only the one report already on the target. "confirmed" gives 4: that report
    // plus the 3 copied rows.
    void copyOntoADayWithReportsAsksAgain_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("reports");
        QTest::newRow("refused") << "Prekliči" << 1;
        QTest::newRow("confirmed") << "Potrdi" << 4;
    }
    void copyOntoADayWithReportsAsksAgain()
    {
        QFETCH(QString, answer);
        QFETCH(int, reports);
        ReviewFixture f;
        f.db.exec(QStringLiteral("INSERT INTO NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                                 "ID_POROCILA_PARENT) VALUES ('30.04.2026', 4, 9, 'NAL00009', 0)"));
        // Answers are used in order: the first confirms the copy, the second answers the question
        // about existing reports.
        f.dialogs.press(QStringLiteral("Potrdi")).press(answer);
        f.t.Button3->click();
        QCOMPARE(f.dialogs.shown().size(), 2);
        QCOMPARE(f.dialogs.shown()[1].text,
                 QStringLiteral("Na dan 30.04.2026 že obstajajo poročila (1). Kopije bi bile "
                                "dodane k njim z novimi številkami. Ali želite vseeno kopirati?"));
        QCOMPARE(f.reportsOn("30.04.2026"), reports);
        f.verifyIdle();
    }

    void failedCopyIsReportedAndChangesNothing()
    {
        ReviewFixture f;
        f.t.Button2->click();
        // Only inserts into NRS_DOG_DETAILS fail, yet the target must end with no NRS_DOG rows.
        // The database text is added to the message after a line break.
        f.db.refuseInserts(QStringLiteral("NRS_DOG_DETAILS"), {},
                           QStringLiteral("ORA-01653: ni prostora"));
        f.dialogs.press(QStringLiteral("Potrdi")).press(QStringLiteral("OK"));
        f.t.Button3->click();
        QCOMPARE(f.dialogs.shown().size(), 2);
        QCOMPARE(f.dialogs.shown()[1].text,
                 QStringLiteral("Kopiranje poročil na 30.04.2026 ni uspelo; dan 30.04.2026 je "
                                "ostal nespremenjen.\nORA-01653: ni prostora"));
        QCOMPARE(f.reportsOn("30.04.2026"), 0);
        QCOMPARE(f.t.dtpPregled->date(), kSource);
        QCOMPARE(f.tree().size(), 2);
        f.verifyIdle();
    }

    // Walks the focus chain from dtpPregled and records five stops. It skips widgets that take no
    // focus or are not direct children of the tab.
    void keyboardReachesEveryControl()
    {
        ReviewFixture f;
        QWidget *w = f.t.dtpPregled;
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            order << w->objectName();
            w = w->nextInFocusChain();
            // The date pickers' own line edits are part of the pickers.
            while (w && (w->focusPolicy() == Qt::NoFocus || w->parentWidget() != &f.t))
                w = w->nextInFocusChain();
        }
        QCOMPARE(order,
                 (QStringList{"dtpPregled", "Button2", "Button3", "dtpKopiranje", "tvPregled"}));
        // The failure message names the control that has no accessible name.
        for (QWidget *c : std::initializer_list<QWidget *>{f.t.dtpPregled, f.t.dtpKopiranje,
                                                           f.t.Button2, f.t.Button3, f.t.tvPregled})
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
    }
};

// Creates the application the widgets need and runs every private slot as a test. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReviewTab)
#include "tst_review_tab.moc"
