// The launcher vardel-logon: the typed logon as it is passed on, what it remembers, the start
// of the program, and its window (wrong database, good logon, browse, keyboard).

#include "common/errors.h"
#include "scripted_dialogs.h"
#include "shell/logon.h"
#include "shell/logon_window.h"
#include "test_database.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using namespace vardel;
using namespace vardel::test;

namespace {

// Records the starts instead of starting anything; fails when told to.
class RecordingStarter final : public ProgramStarter
{
public:
    void start(const ProgramStart &start) override
    {
        if (!failure.isEmpty())
            throw Exception(failure);
        starts.append(start);
    }
    QList<ProgramStart> starts;
    QString failure;
};

struct LauncherFixture
{
    LauncherFixture()
        : window(dialogs, starter, folder.filePath(QStringLiteral("vardel-logon.ini")),
                 QStringLiteral("/opt/vardel/bin"))
    {
        window.show();
    }
    // Fills the fields, clicks "Prijava" and waits for the tried logon.
    bool logOn(const QString &database, const QString &user, const QString &password)
    {
        window.eBaza->setText(database);
        window.eUporabnik->setText(user);
        window.eGeslo->setText(password);
        QSignalSpy tried(&window, &LogonWindow::logonTried);
        QTest::mouseClick(window.bPrijava, Qt::LeftButton);
        return tried.wait(20000);
    }
    QString settingsFile() const { return folder.filePath(QStringLiteral("vardel-logon.ini")); }

    QTemporaryDir folder;
    ScriptedDialogHost dialogs;
    RecordingStarter starter;
    LogonWindow window;
};

} // namespace

class TestLogon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preparedLogon_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("passedDatabase"); // %CWD% is the working folder
        QTest::addColumn<QString>("passedPassword");

        QTest::newRow("relative file made absolute, blanks dropped") << "  baza.db "
                                                                     << "g"
                                                                     << "%CWD%/baza.db"
                                                                     << "g";
        QTest::newRow("absolute file") << "/srv/vardel/baza.db"
                                       << ""
                                       << "/srv/vardel/baza.db"
                                       << "";
        QTest::newRow("sqlite: form as typed") << "sqlite:baza.db"
                                               << ""
                                               << "sqlite:baza.db"
                                               << "";
        QTest::newRow("Oracle name as typed") << "ORCL"
                                              << "g"
                                              << "ORCL"
                                              << "g";
        QTest::newRow("server without password as typed")
            << "postgresql://janez@strežnik:5432/vardel"
            << "g"
            << "postgresql://janez@strežnik:5432/vardel"
            << "g";
        QTest::newRow("server password moves out of the address")
            << "postgresql://janez:skrivno@db.firma.si:5432/vardel"
            << ""
            << "postgresql://janez@db.firma.si:5432/vardel"
            << "skrivno";
        QTest::newRow("typed password wins, the address still loses its own")
            << "postgres://janez:staro@db.firma.si/vardel"
            << "novo"
            << "postgres://janez@db.firma.si/vardel"
            << "novo";
        QTest::newRow("password as a parameter")
            << "postgresql://db.firma.si/vardel?sslmode=require&password=skrivno"
            << ""
            << "postgresql://db.firma.si/vardel?sslmode=require"
            << "skrivno";
    }
    void preparedLogon()
    {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, passedDatabase);
        QFETCH(QString, passedPassword);
        const LogonRequest logon = prepareLogon({database, QStringLiteral("janez"), password});
        QCOMPARE(logon.database,
                 passedDatabase.replace(QStringLiteral("%CWD%"), QDir::currentPath()));
        QCOMPARE(logon.password, passedPassword);
        QCOMPARE(logon.user, QStringLiteral("janez"));
    }

    void programStartHasThreeArgumentsAndNoPassword()
    {
        const ProgramStart start =
            programStart(QStringLiteral("/usr/bin"), {"/srv/baza.db", "janez", "skrivno"});
        QCOMPARE(start.program, QStringLiteral("/usr/bin/vardel"));
        QCOMPARE(start.arguments, (QStringList{"/srv/baza.db", "janez", ""}));
        QCOMPARE(start.password, QStringLiteral("skrivno"));
    }

    void programEnvironment_data()
    {
        QTest::addColumn<QStringList>("launcher");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("program");
        QTest::newRow("typed password added")
            << QStringList{"HOME=/home/janez", "LANG=sl_SI.UTF-8"} << "skrivno"
            << QStringList{"HOME=/home/janez", "LANG=sl_SI.UTF-8", "VARDEL_PASSWORD=skrivno"};
        QTest::newRow("the launcher's own replaced")
            << QStringList{"VARDEL_PASSWORD=staro", "HOME=/home/janez"} << "novo"
            << QStringList{"HOME=/home/janez", "VARDEL_PASSWORD=novo"};
        QTest::newRow("none typed: the launcher's own is not handed on")
            << QStringList{"HOME=/home/janez", "VARDEL_PASSWORD=staro"} << ""
            << QStringList{"HOME=/home/janez"};
        QTest::newRow("a name that only begins alike stays")
            << QStringList{"VARDEL_PASSWORD_FILE=x"} << "" << QStringList{"VARDEL_PASSWORD_FILE=x"};
    }
    void programEnvironment()
    {
        QFETCH(QStringList, launcher);
        QFETCH(QString, password);
        QFETCH(QStringList, program);
        QCOMPARE(vardel::programEnvironment(launcher, password), program);
    }

    // The real hand-over replaces the process by the program: its arguments as given, the
    // password in its environment; a program that is not there is reported.
    void execHandsOverToTheProgram()
    {
        const QString probe =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("exec_probe"));
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VARDEL_PASSWORD"), QStringLiteral("od zaganjalnika"));
        process.setProcessEnvironment(environment);
        process.start(
            probe, {QStringLiteral("skrivno čšž"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                    QStringLiteral("printf '%s|%s|%s' \"$0\" \"$1\" \"$VARDEL_PASSWORD\""),
                    QStringLiteral("a b"), QString()});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
                 QStringLiteral("a b||skrivno čšž"));

        process.start(probe, {QStringLiteral("x"), QStringLiteral("/ni/tega/programa")});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(process.readAllStandardError().contains(
                     "Programa \"/ni/tega/programa\" ni mogoče zagnati"),
                 "no message");
    }

    void windowLayoutAndKeyboard()
    {
        LauncherFixture f;
        LogonWindow &w = f.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Vardel – prijava"));
        // Every edit has its label as buddy (the screen reader's name).
        QStringList buddies;
        for (const QLabel *label : w.findChildren<QLabel *>()) {
            if (label->buddy())
                buddies << label->text() + QLatin1Char('>') + label->buddy()->objectName();
        }
        buddies.sort();
        QCOMPARE(buddies, (QStringList{"&Baza podatkov:>eBaza", "&Geslo:>eGeslo",
                                       "&Uporabnik:>eUporabnik"}));
        QCOMPARE(w.eGeslo->echoMode(), QLineEdit::Password);
        QVERIFY(w.bPrijava->isDefault());
        // Tab order: database, browse, user, password, logon, cancel.
        QStringList order;
        QWidget *at = w.eBaza;
        for (int i = 0; i < 6; ++i, at = at->nextInFocusChain()) {
            while (at->focusPolicy() == Qt::NoFocus)
                at = at->nextInFocusChain();
            order << at->objectName();
        }
        QCOMPARE(order, (QStringList{"eBaza", "bPrebrskaj", "eUporabnik", "eGeslo", "bPrijava",
                                     "bPreklici"}));
    }

    // A database that cannot be opened: the access layer's message in the window's own error
    // dialog, nothing started, nothing remembered, the window still there.
    void wrongDatabaseShowsTheError()
    {
        LauncherFixture f;
        f.dialogs.press(QStringLiteral("V redu"));
        QVERIFY(f.logOn(QStringLiteral("/ni/take/baze.db"), QStringLiteral("janez"),
                        QStringLiteral("skrivno")));
        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].caption, QStringLiteral("Napaka"));
        QCOMPARE(f.dialogs.shown()[0].text,
                 QStringLiteral("Prijava ni uspela.\n\nDatoteka baze podatkov "
                                "\"/ni/take/baze.db\" ne obstaja."));
        QCOMPARE(f.starter.starts.size(), 0);
        QCOMPARE(f.window.result(), int(QDialog::Rejected));
        QVERIFY(f.window.eBaza->isEnabled() && f.window.bPrijava->isEnabled());
        QVERIFY(!QFileInfo::exists(f.settingsFile()));
    }

    // A good logon starts the program, remembers the database and the user but never the
    // password, and the next window opens with them, waiting for the password.
    void goodLogonStartsTheProgramAndRemembers()
    {
        TestDatabase db;
        if (!db.embedded())
            QSKIP("the launcher's files are embedded databases here");
        QTemporaryDir keep;
        QString settingsFile;
        {
            LauncherFixture f;
            settingsFile = f.settingsFile();
            QVERIFY(f.logOn(db.path(), QStringLiteral("janez"), QStringLiteral("skrivno geslo")));
            QCOMPARE(f.dialogs.shown().size(), 0);
            QCOMPARE(f.starter.starts.size(), 1);
            const ProgramStart &start = f.starter.starts[0];
            QCOMPARE(start.program, QStringLiteral("/opt/vardel/bin/vardel"));
            QCOMPARE(start.arguments, (QStringList{db.path(), "janez", ""}));
            QCOMPARE(start.password, QStringLiteral("skrivno geslo"));
            QCOMPARE(f.window.result(), int(QDialog::Accepted));
            QVERIFY(f.window.eGeslo->text().isEmpty());

            const QByteArray remembered = readAll(settingsFile);
            QVERIFY(!remembered.contains("skrivno"));
            QCOMPARE(readRememberedLogon(settingsFile).database, db.path());
            QCOMPARE(readRememberedLogon(settingsFile).user, QStringLiteral("janez"));
            QVERIFY(QFile::copy(settingsFile, keep.filePath(QStringLiteral("l.ini"))));
        }
        ScriptedDialogHost dialogs;
        RecordingStarter starter;
        LogonWindow again(dialogs, starter, keep.filePath(QStringLiteral("l.ini")),
                          QStringLiteral("/usr/bin"));
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QCOMPARE(again.eBaza->text(), db.path());
        QCOMPARE(again.eUporabnik->text(), QStringLiteral("janez"));
        QCOMPARE(again.focusWidget(), again.eGeslo);
    }

    void programThatCannotStart()
    {
        TestDatabase db;
        if (!db.embedded())
            QSKIP("the launcher's files are embedded databases here");
        LauncherFixture f;
        f.starter.failure = QStringLiteral("Programa \"/opt/vardel/bin/vardel\" ni mogoče zagnati");
        f.dialogs.press(QStringLiteral("V redu"));
        QVERIFY(f.logOn(db.path(), QStringLiteral("janez"), QString()));
        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].text, f.starter.failure);
        QCOMPARE(f.window.result(), int(QDialog::Rejected));
        QVERIFY(f.window.eGeslo->isEnabled() && f.window.bPrijava->isEnabled());
    }

    void browseFillsTheDatabase()
    {
        LauncherFixture f;
        QTemporaryDir temp;
        const QString file = temp.filePath(QStringLiteral("izbrana.db"));
        QVERIFY(writeAll(file, ""));
        f.dialogs.answer([&file](QDialog &dialog) {
            auto &chooser = static_cast<QFileDialog &>(dialog);
            chooser.selectFile(file);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(f.window.bPrebrskaj, Qt::LeftButton);
        QCOMPARE(f.dialogs.shown().size(), 1);
        QCOMPARE(f.dialogs.shown()[0].caption, QStringLiteral("Izberite bazo podatkov"));
        QCOMPARE(f.window.eBaza->text(), file);

        // Cancelled: the field keeps what it had.
        f.dialogs.answer(QDialog::Rejected);
        QTest::mouseClick(f.window.bPrebrskaj, Qt::LeftButton);
        QCOMPARE(f.window.eBaza->text(), file);
    }
};

QTEST_MAIN(TestLogon)
#include "tst_logon.moc"
