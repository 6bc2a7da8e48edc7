// Start-up, the main window's creation and first show, and the error box for handlers.

#include "common/errors.h"
#include "reports/reports_tab.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vardel;
using vardel::test::WindowFixture;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows for the next test, with zero, one and two command-line arguments.
    void fewerThanThreeArgumentsEndSilently_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("one") << QStringList{"baza.db"};
        QTest::newRow("two") << QStringList{"baza.db", "uporabnik"};
    }
    // Starts the built program from the test binary's folder and waits up to 10 seconds. With
    // fewer than three arguments the program must end normally, with exit code 0 and nothing on
    // standard output.
    void fewerThanThreeArgumentsEndSilently()
    {
        QFETCH(QStringList, args);
        QProcess p;
        // Unlike the tests that expect a window, this one sets no offscreen platform.
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vardel"), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAll().isEmpty());
    }

    // Gives four arguments, the first a database path that does not exist. The extra fourth
    // argument must not stop the program, which has to stay running long enough to show its
    // window.
    void threeArgumentsStartTheProgram()
    {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window be shown without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vardel"),
                {QStringLiteral("/ni/take/baze.db"), QStringLiteral("u"), QStringLiteral("p"),
                 QStringLiteral("odvec")});
        QVERIFY(p.waitForStarted(10000));
        // waitForFinished returns false when 1.5 seconds pass and the process is still alive,
        // which is the outcome wanted here.
        QVERIFY2(!p.waitForFinished(1500), "the program ended instead of showing its window");
        // Killing and then waiting keeps the process from outliving the test.
        p.kill();
        p.waitForFinished(5000);
    }

    // The launcher's hand-over: an empty third argument and the password in VARDEL_PASSWORD,
    // which the running program wipes from the environment other programs (and its own
    // /proc entry) could show.
    void passwordFromTheEnvironmentIsWiped()
    {
        // This is the value that must vanish from the child's environment file.
        const QByteArray secret = "Skrivnost-7f3a";
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VARDEL_PASSWORD"), QString::fromLatin1(secret));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vardel"),
                {QStringLiteral("/ni/take/baze.db"), QStringLiteral("u"), QString()});
        QVERIFY(p.waitForStarted(10000));
        // Linux exposes each process's environment as NUL-separated bytes in this file.
        const QString environ = QStringLiteral("/proc/%1/environ").arg(p.processId());
        // The file is read again on every call, so each retry sees the current contents. An
        // unreadable file yields an empty array.
        const auto environment = [&environ] {
            QFile file(environ);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Up once the window's first show has run (its error box for the missing database).
        QTRY_VERIFY_WITH_TIMEOUT(environment().contains("QT_QPA_PLATFORM=offscreen"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!environment().contains(secret), 10000);
        // The process must still be running, so the wipe came from the live program and not from
        // its exit.
        QVERIFY(p.state() == QProcess::Running);
        p.kill();
        p.waitForFinished(5000);
    }

    void firstShowLoadsGroupsAndDisablesTheHeader()
    {
        WindowFixture f;
        TfVARDEL_BPD &w = *f.window;
        // The title, size and five tabs are fixed by the window's construction.
        QCOMPARE(w.windowTitle(), QStringLiteral("Vardel v1.0.0.0"));
        QCOMPARE(w.size(), QSize(935, 560));
        QCOMPARE(w.PageControl1->count(), 5);
        const QStringList tabs{"Poročila", "Nenumerična poročila", "Pregled",
                               "Podpis in pošiljanje", "Nastavitve"};
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(w.PageControl1->tabText(i), tabs[i]);
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        // The fixture has already shown the window, so the first-show work must be marked as done.
        QVERIFY(w.firstShowDone());
        ReportsTab &t = *w.tsPorocila;
        QStringList groups;
        for (int i = 0; i < t.cbSkpPorocila->count(); ++i)
            groups << t.cbSkpPorocila->itemText(i);
        QCOMPARE(groups, (QStringList{"Kapitalska ustreznost", "Izpostavljenosti", "Likvidnost",
                                      "Naložbe", "Preklici poročil"}));
        // The item data holds the group's number, 3 for the third entry.
        QCOMPARE(t.cbSkpPorocila->itemData(2).toLongLong(), 3);
        // No group is selected after loading, and every report-header field below stays disabled.
        QVERIFY(t.cbSkpPorocila->currentText().isEmpty());
        for (QWidget *field :
             std::initializer_list<QWidget *>{t.ePorSWIFT, t.ePorRefSt, t.dtpPorDatum,
                                              t.cbPorObdobje, t.cbPorOblika, t.bPorociloShrani})
            QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
        // The delete button is both disabled and hidden, not just greyed out.
        QVERIFY(!t.bBrisi1->isEnabled() && t.bBrisi1->isHidden());
        QVERIFY(!t.mPorAdd->isEnabled() && !t.mPorDel->isEnabled());
        QCOMPARE(w.values.MatSteZav, QStringLiteral("1234567"));
        // These twelve entries come from the fixture's database and are read at the first show.
        QCOMPARE(int(w.PorList.size()), 12);
        QCOMPARE(w.PorList.front().SIF, 1);
        QCOMPARE(w.PorList.back().Nzv, QStringLiteral("SKUPINEOSEB"));
        QVERIFY(f.dialogs.shown().isEmpty());
        // A second show does not log on again or reload.
        t.cbSkpPorocila->addItem(QStringLiteral("dodatno"));
        w.FormShow();
        QCOMPARE(t.cbSkpPorocila->count(), 6);
    }

    void largeCatalogueGrows()
    {
        // The false argument leaves the window unshown, so rows can be added to the database
        // before the first show.
        WindowFixture f(false);
        // This loop adds 1100 report kinds, with codes 1000 to 2099.
        for (int i = 0; i < 1100; ++i)
            f.db.exec(QStringLiteral(
                          "INSERT INTO NRS_SIF VALUES ('Porocila', %1, 'K', 'Kind %1', 'D', 1)")
                          .arg(1000 + i));
        // guard runs the handler the way the window runs its own, turning an escaping error into
        // the error box.
        f.window->guard([&] { f.window->FormShow(); });
        // The result is 12 + 1100 = 1112, so the list is not capped. The kinds are not groups, so
        // the group combo stays at 5.
        QCOMPARE(int(f.window->PorList.size()), 1112);
        QCOMPARE(f.window->tsPorocila->cbSkpPorocila->count(), 5);
    }

    void missingConfigurationFile()
    {
        // There is no fixture here, only a scripted dialog host and an empty folder with no INI.
        test::ScriptedDialogHost dialogs;
        QTemporaryDir folder;
        // One OK press is queued for the single box that the constructor itself shows.
        dialogs.press(QStringLiteral("OK"));
        TfVARDEL_BPD window(dialogs, folder.path());
        QCOMPARE(dialogs.shown().size(), 1);
        QCOMPARE(dialogs.shown()[0].text, QStringLiteral("Manjka .ini datoteka!"));
        // With no INI the signature path stays a null string.
        QCOMPARE(window.settings.sigPath, QString());
    }

    void logonFailureKeepsTheWindowUsable()
    {
        WindowFixture f(false);
        TfVARDEL_BPD &w = *f.window;
        // The database file does not exist, so the logon at the first show fails.
        w.OracleSession1.LogonDatabase = f.folder.filePath(QStringLiteral("ni.db"));
        f.dialogs.press(QStringLiteral("OK"));
        w.guard([&] { w.FormShow(); });
        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY(f.dialogs.shown()[0].text.contains(QStringLiteral("ne obstaja")));
        // After the failure the first show is not marked done and no groups are loaded.
        QVERIFY(!w.firstShowDone());
        QCOMPARE(w.tsPorocila->cbSkpPorocila->count(), 0);
        // The first-show work runs again at the next show, and then succeeds.
        w.OracleSession1.LogonDatabase = f.db.path();
        w.guard([&] { w.FormShow(); });
        QVERIFY(w.firstShowDone());
        QCOMPARE(w.tsPorocila->cbSkpPorocila->count(), 5);
    }

    void errorsLeavingAHandlerReachTheErrorBox()
    {
        WindowFixture f;
        ReportsTab &t = *f.window->tsPorocila;
        // A reference whose number is no number: the conversion error, shown; nothing else.
        t.cbSkpPorocila->setCurrentIndex(0);
        Q_EMIT t.cbSkpPorocila->textActivated(t.cbSkpPorocila->currentText());
        QCOMPARE(t.ePorRefSt->text(), QStringLiteral("CAP00001"));
        // Two presses are queued, one for each error box expected below.
        f.dialogs.press(QStringLiteral("OK")).press(QStringLiteral("OK"));
        QTest::keyClicks(t.ePorRefSt, QStringLiteral("XY"));
        QCOMPARE(f.dialogs.shown().size(), 2); // once per typed character
        // Each message quotes the reference text without its first three characters, with the
        // typed characters appended.
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("'00001X' is not a valid integer value"));
        QCOMPARE(f.dialogs.shown()[1].text,
                 QStringLiteral("'00001XY' is not a valid integer value"));
        // The window stays enabled, so no error box left it blocked.
        QVERIFY(f.window->isEnabled());
    }

    void everyControlHasAnAccessibleName()
    {
        WindowFixture f;
        const auto widgets = f.window->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *w : widgets) {
            // Only these widget kinds count as controls that need a name.
            const bool control = qobject_cast<QAbstractButton *>(w) ||
                                 qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                                 qobject_cast<QAbstractItemView *>(w) ||
                                 qobject_cast<QDateTimeEdit *>(w);
            // Widgets that cannot take focus are not reached by keyboard users and are skipped.
            if (!control || w->focusPolicy() == Qt::NoFocus)
                continue;
            // The edit inside a combo box is a control of its own for assistive technology:
            // it carries the combo box's name too.
            if (qobject_cast<QAbstractItemView *>(w) && w->parentWidget() &&
                w->parentWidget()->inherits("QComboBoxPrivateContainer"))
                continue;
            // The line edit inside a date-time edit is skipped, because the date-time edit itself
            // is checked.
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QDateTimeEdit *>(w->parentWidget()))
                continue;
            ++checked;
            QVERIFY2(!w->accessibleName().isEmpty(),
                     qPrintable(QStringLiteral("%1 (%2) has no accessible name")
                                    .arg(w->objectName(),
                                         QString::fromLatin1(w->metaObject()->className()))));
        }
        // Requiring more than 40 checked controls keeps the loop from passing while matching
        // nothing.
        QVERIFY(checked > 40);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
