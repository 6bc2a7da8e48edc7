/*
 * Checks how settings are read from VARDEL_BPD.ini in a program folder, and how the signer is
 * written back to it. The data-driven load test feeds raw INI bytes, then compares every parsed
 * field, the messages sent to the information and error sinks, and the folders the loader made.
 * ExecutableFolder prepares a temporary folder with a fixed set of entries, so a listing before
 * and after shows exactly what was created. Messages gathers the sink output. The remaining tests
 * cover an INI that exists but cannot be read, and rememberSigner rewriting the GnuPG keys or
 * refusing a pass phrase it cannot encode.
 */
#include "common/errors.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using namespace vardel;
using namespace vardel::test;

namespace {

// An executable's folder with VARDEL_BPD.ini (when given), a regular file "datoteka" and a
// folder "obstaja".
struct ExecutableFolder
{
    // The temporary folder is removed when the struct is destroyed.
    QTemporaryDir dir;
    QString path;

    // Returns false if any step fails. A null ini means no INI is written, while an empty but
    // non-null one still writes an empty file.
    bool prepare(const QByteArray &ini)
    {
        if (!dir.isValid())
            return false;
        path = dir.path();
        if (!writeAll(path + QStringLiteral("/datoteka"), "x") ||
            !QDir(path).mkdir(QStringLiteral("obstaja")))
            return false;
        // %EXE% in the INI bytes becomes the folder path, so rows can name absolute paths inside
        // it.
        return ini.isNull() || writeAll(path + QStringLiteral("/VARDEL_BPD.ini"),
                                        QByteArray(ini).replace("%EXE%", path.toUtf8()));
    }
    // Applies the same substitution to expected values before they are compared.
    QString expand(QString text) const { return text.replace(QStringLiteral("%EXE%"), path); }
    QStringList expand(QStringList list) const
    {
        for (QString &text : list)
            text = expand(text);
        return list;
    }
    // The sorted listing leaves out . and .., so it can be compared with an expected list.
    QStringList entries() const
    {
        QStringList list = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        list.sort();
        return list;
    }
};

struct Messages
{
    QStringList information;
    QStringList errors;
    // The sinks capture this, so the Messages object must outlive every call that uses them.
    MessageSink informationSink()
    {
        return [this](const QString &text) { information.append(text); };
    }
    MessageSink errorSink()
    {
        return [this](const QString &text) { errors.append(text); };
    }
};

// This is the information text the loader gives for a folder it cannot create.
QString cannotCreate(const QString &folder)
{
    return QStringLiteral("Ni možno kreirati direktorij \"%1\"").arg(folder);
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
    void unreadableFileLeavesEverythingEmpty();
    void rememberSignerWritesBackAndIsReadAgain();
    void rememberSignerRejectsUnencodablePassPhrase();
};

void tst_Settings::load_data()
{
    QTest::addColumn<QByteArray>("ini"); // null: no file; %EXE% stands for the folder
    QTest::addColumn<QString>("gnupgPath");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("passPhrase");
    QTest::addColumn<QString>("atvpUser");
    QTest::addColumn<QString>("sigPath");
    QTest::addColumn<QString>("xmlPath");
    QTest::addColumn<QStringList>("created"); // folders made, relative to the executable's
    QTest::addColumn<QStringList>("information");
    QTest::addColumn<QStringList>("errors");

    const QStringList none;
    // A missing file gives empty settings and a single information message, not an error.
    QTest::newRow("no file") << QByteArray() << ""
                             << ""
                             << ""
                             << ""
                             << ""
                             << "" << none << QStringList{"Manjka .ini datoteka!"} << none;

    // Whitespace inside Path is kept as written, while ATVP_Uporabnik is trimmed of blanks, a tab
    // and a control character. The hexadecimal pass phrase is decoded to text, the XMLPath
    // backslash becomes a slash, and both folders are made.
    QTest::newRow("every setting")
        << bytes("[GnuPG]\r\nPath= /usr/bin/ \r\nUser=Podpisnik <p@x.si>\r\n"
                 "PassPhrase=478A70062720921245\r\n[Splo\x9A"
                 "no]\r\nATVP_Uporabnik=\t nadzornik@atvp.si \x01\r\nSIGPath=sig\r\n"
                 "XMLPath=arhiv\\\r\n")
        << " /usr/bin/ "
        << "Podpisnik <p@x.si>"
        << "Geslo čšž"
        << "nadzornik@atvp.si"
        << "sig/"
        << "arhiv/" << QStringList{"sig", "arhiv"} << none << none;

    // LF line endings are read too. Without the [Splošno] section no folders are made and nothing
    // is reported.
    QTest::newRow("no [Splošno] section") << bytes("[GnuPG]\nUser=u\n") << ""
                                          << "u"
                                          << ""
                                          << ""
                                          << ""
                                          << "" << none << none << none;

    // Section and key names match in any case.
    QTest::newRow("names in another case") << bytes("[gnupg]\npassphrase=41\n[SPLO\x8A"
                                                    "NO]\nsigpath=s\natvp_uporabnik=n\n")
                                           << ""
                                           << ""
                                           << "A"
                                           << "n"
                                           << "s/"
                                           << "" << QStringList{"s"} << none << none;

    // Five digits give two characters, so the unpaired last digit adds nothing, and digits of
    // either case are read.
    QTest::newRow("pass phrase of odd length, mixed case")
        << bytes("[GnuPG]\nPassPhrase=6a6A4\n") << ""
        << ""
        << "jj"
        << ""
        << ""
        << "" << none << none << none;

    // A bad digit pair empties the pass phrase and reports one error, but the other keys are still
    // read. XMLPath "/" stays the root and nothing is made for it.
    QTest::newRow("pass phrase not hexadecimal: the rest is still read")
        << bytes("[GnuPG]\nPath=/opt/gnupg/\nPassPhrase=41ZZ42\n[Splo\x9A"
                 "no]\nATVP_Uporabnik=n\nSIGPath=sig\nXMLPath=/\n")
        << "/opt/gnupg/"
        << ""
        << ""
        << "n"
        << "sig/"
        << "/" << QStringList{"sig"} << none << QStringList{"'$ZZ' is not a valid integer value"};

    // SIGPath forms; XMLPath goes through the same normalisation.
    const auto folderRow = [&](const char *name, const QByteArray &value, const QString &setting,
                               const QStringList &created, const QStringList &information) {
        QTest::newRow(name) << QByteArray("[Splo\x9Ano]\r\nSIGPath=" + value + "\r\n") << ""
                            << ""
                            << ""
                            << "" << setting << "" << created << information << none;
    };
    folderRow("relative name", "sig", "sig/", {"sig"}, none);
    folderRow("leading and trailing backslash", "\\sig\\", "sig/", {"sig"}, none);
    folderRow("trailing slash", "sig/", "sig/", {"sig"}, none);
    folderRow("two trailing backslashes", "sig\\\\", "sig/", {"sig"}, none);
    folderRow("blanks around", "  sig \t", "sig/", {"sig"}, none);
    // An existing folder is kept, with no message and nothing new in the listing.
    folderRow("existing folder", "obstaja", "obstaja/", none, none);
    folderRow("one level below an existing folder", "obstaja\\nova", "obstaja/nova/",
              {"obstaja/nova"}, none);
    // Only one missing level is made. Here two are missing, so nothing is created and the
    // information message names the full path, while the setting keeps the value.
    folderRow("two levels: nothing created", "manjka\\nova", "manjka/nova/", none,
              {cannotCreate("%EXE%/manjka/nova")});
    folderRow("parent is a regular file", "datoteka\\sig", "datoteka/sig/", none,
              {cannotCreate("%EXE%/datoteka/sig")});
    folderRow("a regular file of that name", "datoteka", "datoteka/", none,
              {cannotCreate("%EXE%/datoteka")});
    folderRow("absolute path", "%EXE%/abs", "%EXE%/abs/", {"abs"}, none);
    folderRow("absolute path with trailing separator", "%EXE%/abs/", "%EXE%/abs/", {"abs"}, none);
    // Backslashes become slashes. The message names the path as written, not under the
    // executable's folder.
    folderRow("network path", "\\\\server\\share\\", "//server/share/", none,
              {cannotCreate("//server/share")});
    folderRow("drive path", "C:\\Vardel\\sig\\", "C:/Vardel/sig/", none,
              {cannotCreate("C:/Vardel/sig")});
    folderRow("empty", "", "", none, none);
    // A lone backslash reduces to an empty setting, while "/" below stays the root.
    folderRow("single backslash", "\\", "", none, none);
    folderRow("root", "/", "/", none, none);
}

void tst_Settings::load()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, gnupgPath);
    QFETCH(QString, user);
    QFETCH(QString, passPhrase);
    QFETCH(QString, atvpUser);
    QFETCH(QString, sigPath);
    QFETCH(QString, xmlPath);
    QFETCH(QStringList, created);
    QFETCH(QStringList, information);
    QFETCH(QStringList, errors);

    ExecutableFolder exe;
    QVERIFY(exe.prepare(ini));
    // The expected listing is the initial entries plus the first path component of each created
    // folder, deduplicated and sorted. Any other folder made would fail the last comparison.
    QStringList expectedEntries = exe.entries();
    for (const QString &folder : created)
        expectedEntries.append(folder.section(QLatin1Char('/'), 0, 0));
    expectedEntries.removeDuplicates();
    expectedEntries.sort();

    Messages messages;
    const Settings settings =
        loadSettings(exe.path, messages.informationSink(), messages.errorSink());

    QCOMPARE(settings.gnupgPath, gnupgPath);
    QCOMPARE(settings.user, user);
    QCOMPARE(settings.passPhrase, passPhrase);
    QCOMPARE(settings.atvpUser, atvpUser);
    // Only sigPath and the information texts have %EXE% expanded. xmlPath and errors are compared
    // literally.
    QCOMPARE(settings.sigPath, exe.expand(sigPath));
    QCOMPARE(settings.xmlPath, xmlPath);
    QCOMPARE(messages.information, exe.expand(information));
    QCOMPARE(messages.errors, errors);
    for (const QString &folder : created)
        QVERIFY2(QFileInfo(exe.path + QLatin1Char('/') + folder).isDir(), qPrintable(folder));
    QCOMPARE(exe.entries(), expectedEntries);
}

void tst_Settings::unreadableFileLeavesEverythingEmpty()
{
    ExecutableFolder exe;
    QVERIFY(exe.prepare(QByteArray()));
    // A folder with the INI's name exists but cannot be read as a file.
    QVERIFY(QDir(exe.path).mkdir(QStringLiteral("VARDEL_BPD.ini"))); // exists, cannot be read

    Messages messages;
    const Settings settings =
        loadSettings(exe.path, messages.informationSink(), messages.errorSink());
    // An unreadable INI is an error, while a missing one gives information. Both leave the
    // settings empty.
    QVERIFY(messages.information.isEmpty());
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY2(messages.errors[0].startsWith(QStringLiteral("Datoteke \"")),
             qPrintable(messages.errors[0]));
    QVERIFY(settings.user.isEmpty() && settings.sigPath.isEmpty());
}

void tst_Settings::rememberSignerWritesBackAndIsReadAgain()
{
    ExecutableFolder exe;
    QVERIFY(exe.prepare(bytes("; podpis\r\n[GnuPG]\r\nPath=/usr/bin/\r\nUser=stari\r\n"
                              "[Splo\x9A"
                              "no]\r\nATVP_Uporabnik=n\r\n")));
    const QString iniPath = settingsFilePath(exe.path);

    // Rewrites User and adds PassPhrase right after it, in hexadecimal. The comment line, other
    // keys and CRLF endings are kept byte for byte.
    rememberSigner(exe.path, QStringLiteral("Podpisnik"), QStringLiteral("Geslo čšž"));
    QCOMPARE(readAll(iniPath), bytes("; podpis\r\n[GnuPG]\r\nPath=/usr/bin/\r\nUser=Podpisnik\r\n"
                                     "PassPhrase=478A70062720921245\r\n[Splo\x9A"
                                     "no]\r\nATVP_Uporabnik=n\r\n"));
    Messages messages;
    const Settings settings =
        loadSettings(exe.path, messages.informationSink(), messages.errorSink());
    QCOMPARE(settings.user, QStringLiteral("Podpisnik"));
    QCOMPARE(settings.passPhrase, QStringLiteral("Geslo čšž"));

    // Not remembered: both keys stay, empty.
    rememberSigner(exe.path, QString(), QString());
    QCOMPARE(readAll(iniPath), bytes("; podpis\r\n[GnuPG]\r\nPath=/usr/bin/\r\nUser=\r\n"
                                     "PassPhrase=\r\n[Splo\x9A"
                                     "no]\r\nATVP_Uporabnik=n\r\n"));
}

void tst_Settings::rememberSignerRejectsUnencodablePassPhrase()
{
    ExecutableFolder exe;
    const QByteArray original = bytes("[GnuPG]\r\nUser=stari\r\n");
    QVERIFY(exe.prepare(original));
    QVERIFY_THROWS_EXCEPTION(
        Exception, rememberSigner(exe.path, QStringLiteral("nov"), QStringLiteral("geslo日")));
    QCOMPARE(readAll(settingsFilePath(exe.path)), original);
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
