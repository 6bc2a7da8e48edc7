#include "common/errors.h"
#include "shell/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using namespace vardel;
using namespace vardel::test;

namespace {

} // namespace

class tst_IniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void codecCoversEveryByte();

    void setValue_data();
    void setValue();
    void setValueRejectsWhatCannotBeOneLine_data();
    void setValueRejectsWhatCannotBeOneLine();
    void writeStringReplacesTheFile();
    void writeStringCreatesAMissingFile();
    void saveIntoMissingFolderThrows();

    void odkodiraj_data();
    void odkodiraj();
    void odkodirajRejectsNonHexPairs_data();
    void odkodirajRejectsNonHexPairs();
    void kodiraj_data();
    void kodiraj();
    void kodirajRejectsCharactersOutsideWindows1250();
};

void tst_IniFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expected");

    const QString splosno = QStringLiteral("Splošno");
    QTest::newRow("plain") << bytes("[GnuPG]\r\nPath=/usr/bin/\r\n") << "GnuPG"
                           << "Path" << true << "/usr/bin/";
    QTest::newRow("section in upper case, Š in Windows-1250")
        << bytes("[SPLO\x8A"
                 "NO]\r\nSIGPath=sig\r\n")
        << splosno << "SIGPath" << true << "sig";
    QTest::newRow("section and key in lower case, š is 9A")
        << bytes("[splo\x9A"
                 "no]\r\nsigpath=sig\r\n")
        << splosno << "SIGPath" << true << "sig";
    QTest::newRow("value after the first '='") << bytes("[a]\nk=b=c\n") << "a"
                                               << "k" << true << "b=c";
    QTest::newRow("value as it stands, blanks around the key") << bytes("[a]\n  k\t=  v  \n") << "a"
                                                               << "k" << true << "  v  ";
    QTest::newRow("blanks around the section name") << bytes("  [ a ]  \nk=v\n") << "a"
                                                    << "k" << true << "v";
    QTest::newRow("empty value") << bytes("[a]\nk=\n") << "a"
                                 << "k" << true << "";
    QTest::newRow("LF") << bytes("[a]\nk=1\nl=2\n") << "a"
                        << "l" << true << "2";
    QTest::newRow("lone CR") << bytes("[a]\rk=1\rl=2\r") << "a"
                             << "k" << true << "1";
    QTest::newRow("CR LF, no line end at the end") << bytes("[a]\r\nk=1\r\nl=2") << "a"
                                                   << "l" << true << "2";
    QTest::newRow("mixed line ends") << bytes("[a]\r\nk=1\rl=2\nm=3\r\n") << "a"
                                     << "m" << true << "3";
    QTest::newRow("Windows-1250 value") << bytes("[a]\nk=\x8A\x9A\xC8\xE8\x8E\x9E\x80\n") << "a"
                                        << "k" << true << "ŠšČčŽž€";
    QTest::newRow("UTF-8 with BOM")
        << bytes("\xEF\xBB\xBF[Splo\xC5\xA1no]\nk=\xC4\x8D\n") << splosno << "k" << true << "č";
    // What most editors save today: UTF-8 without a byte-order mark.
    QTest::newRow("UTF-8 without BOM") << bytes("[Splo\xC5\xA1no]\r\nSIGPath=podpisane\r\n")
                                       << splosno << "SIGPath" << true << "podpisane";
    QTest::newRow("UTF-8 without BOM, letters in a value")
        << bytes("[a]\nk=\xC4\x8D\xC5\xA1\xC5\xBE\n") << "a"
        << "k" << true << "čšž";
    QTest::newRow("bytes that are not UTF-8 are Windows-1250")
        << bytes("[Splo\x9Ano]\nk=\xC8\n") << splosno << "k" << true << "Č";
    QTest::newRow("BOM before Windows-1250 bytes") << bytes("\xEF\xBB\xBF[Splo\x9A"
                                                            "no]\nk=\xE8\n")
                                                   << splosno << "k" << true << "č";
    QTest::newRow("first of duplicate keys") << bytes("[a]\nk=1\nK=2\n") << "a"
                                             << "k" << true << "1";
    QTest::newRow("only the first section of a name")
        << bytes("[a]\nx=1\n[b]\nk=0\n[A]\nk=2\n") << "a"
        << "k" << false << "";
    QTest::newRow("key of another section") << bytes("[a]\nk=1\n[b]\nj=2\n") << "a"
                                            << "j" << false << "";
    QTest::newRow("comments and blank lines") << bytes("[a]\n;k=1\n\n   \n k=2\n") << "a"
                                              << "k" << true << "2";
    QTest::newRow("entries before the first section") << bytes("k=1\n[a]\n") << "a"
                                                      << "k" << false << "";
    QTest::newRow("line without '='") << bytes("[a]\nk\nk=2\n") << "a"
                                      << "k" << true << "2";
    QTest::newRow("missing section")
        << bytes("[GnuPG]\nPath=x\n") << splosno << "SIGPath" << false << "";
    QTest::newRow("section without ']'") << bytes("[a\nk=v\n") << "a"
                                         << "k" << true << "v";
    QTest::newRow("control bytes and undefined bytes")
        << bytes("[a]\nk=\x01\x00\x7F\x81z\x1B\n") << "a"
        << "k" << true << QString::fromUtf16(u"\u0001\u0000\u007F\uFFFDz\u001B", 6);
    QTest::newRow("NUL in a name") << bytes("[a\x00]\nk=1\n[a]\nk=2\n") << "a"
                                   << "k" << true << "2";
    QTest::newRow("empty file") << QByteArray() << "a"
                                << "k" << false << "";
}

void tst_IniFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, expected);

    const IniFile ini = IniFile::fromBytes(file);
    const std::optional<QString> value = ini.value(section, key);
    QCOMPARE(value.has_value(), found);
    if (found)
        QCOMPARE(*value, expected);
    QCOMPARE(ini.readString(section, key, QStringLiteral("?")),
             found ? expected : QStringLiteral("?"));
    // Reading changes nothing.
    QCOMPARE(ini.toBytes(), file);
}

void tst_IniFile::codecCoversEveryByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = decodeWindows1250(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.count(QChar(0xFFFD)), 5); // 81, 83, 88, 90, 98 are undefined
    QCOMPARE(text[0x9A], QChar(u'š'));
    QCOMPARE(text[0x8A], QChar(u'Š'));

    QByteArray defined = all;
    for (char undefined : {'\x81', '\x83', '\x88', '\x90', '\x98'})
        defined.remove(defined.indexOf(undefined), 1);
    QCOMPARE(encodeWindows1250(decodeWindows1250(defined)), defined);
}

void tst_IniFile::setValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray windowsFile = bytes("; nastavitve\r\n[GnuPG]\r\nPath=C:\\GnuPG\\\r\n"
                                         "User=stari\r\nPassPhrase=4142\r\n\r\n[Splo\x9A"
                                         "no]\r\nATVP_Uporabnik= nadzornik \r\nx=\x81\xE8\r\n");
    QTest::newRow("replace a value, every other byte kept")
        << windowsFile << "GnuPG"
        << "User"
        << "novi" << QByteArray(windowsFile).replace("User=stari", "User=novi");
    QTest::newRow("empty value is written")
        << windowsFile << "gnupg"
        << "PASSPHRASE"
        << "" << QByteArray(windowsFile).replace("PassPhrase=4142", "PassPhrase=");
    QTest::newRow("key keeps its spelling") << bytes("[gnupg]\r\n  user =old\r\n") << "GnuPG"
                                            << "User"
                                            << "x" << bytes("[gnupg]\r\n  user =x\r\n");
    QTest::newRow("first of duplicate keys") << bytes("[a]\nk=1\nk=2\n") << "a"
                                             << "k"
                                             << "9" << bytes("[a]\nk=9\nk=2\n");
    QTest::newRow("missing key after the last entry, before blank lines")
        << bytes("[GnuPG]\r\nPath=p\r\n\r\n[Splo\x9A"
                 "no]\r\n")
        << "GnuPG"
        << "User"
        << "u"
        << bytes("[GnuPG]\r\nPath=p\r\nUser=u\r\n\r\n[Splo\x9A"
                 "no]\r\n");
    QTest::newRow("missing key, last line without line end") << bytes("[a]\nk=1") << "a"
                                                             << "j"
                                                             << "2" << bytes("[a]\nk=1\nj=2\n");
    QTest::newRow("missing section appended in Windows-1250") << bytes("[a]\nk=1") << "Splošno"
                                                              << "SIGPath"
                                                              << "sig"
                                                              << bytes("[a]\nk=1\n[Splo\x9A"
                                                                       "no]\nSIGPath=sig\n");
    QTest::newRow("empty file") << QByteArray() << "GnuPG"
                                << "PassPhrase"
                                << "41" << bytes("[GnuPG]\r\nPassPhrase=41\r\n");
    QTest::newRow("value in Windows-1250") << bytes("[a]\r\n") << "a"
                                           << "k"
                                           << "čšž" << bytes("[a]\r\nk=\xE8\x9A\x9E\r\n");
    QTest::newRow("UTF-8 file with BOM stays UTF-8")
        << bytes("\xEF\xBB\xBF[a]\nk=x\n") << "a"
        << "k"
        << "č" << bytes("\xEF\xBB\xBF[a]\nk=\xC4\x8D\n");
    QTest::newRow("UTF-8 file without BOM stays UTF-8")
        << bytes("[Splo\xC5\xA1no]\nk=x\n") << "Splošno"
        << "User"
        << "č" << bytes("[Splo\xC5\xA1no]\nk=x\nUser=\xC4\x8D\n");
    QTest::newRow("lone CR file") << bytes("[a]\rk=1\r") << "a"
                                  << "j"
                                  << "2" << bytes("[a]\rk=1\rj=2\r");
}

void tst_IniFile::setValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    IniFile ini = IniFile::fromBytes(file);
    ini.setValue(section, key, value);
    QCOMPARE(ini.toBytes(), expected);
    QCOMPARE(IniFile::fromBytes(ini.toBytes()).value(section, key), std::optional(value));
}

void tst_IniFile::setValueRejectsWhatCannotBeOneLine_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("line feed in the value") << "GnuPG"
                                            << "User"
                                            << "a\nPath=x";
    QTest::newRow("carriage return in the value") << "GnuPG"
                                                  << "User"
                                                  << "a\r";
    QTest::newRow("'=' in the key") << "GnuPG"
                                    << "Us=er"
                                    << "a";
    QTest::newRow("']' in the section") << "Gnu]PG"
                                        << "User"
                                        << "a";
    QTest::newRow("character outside Windows-1250") << "GnuPG"
                                                    << "User"
                                                    << "日本";
}

void tst_IniFile::setValueRejectsWhatCannotBeOneLine()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray file = bytes("[GnuPG]\r\nUser=u\r\n");
    IniFile ini = IniFile::fromBytes(file);
    QVERIFY_THROWS_EXCEPTION(Exception, ini.setValue(section, key, value));
    QCOMPARE(ini.toBytes(), file);
}

void tst_IniFile::writeStringReplacesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VARDEL_BPD.ini"));
    const QByteArray original = bytes("[GnuPG]\r\nUser=u\r\n[Splo\x9A"
                                      "no]\r\nSIGPath=sig\\\r\n");
    QVERIFY(writeAll(path, original));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    IniFile::writeString(path, QStringLiteral("GnuPG"), QStringLiteral("PassPhrase"),
                         QStringLiteral("E89A"));

    QCOMPARE(readAll(path), bytes("[GnuPG]\r\nUser=u\r\nPassPhrase=E89A\r\n[Splo\x9A"
                                  "no]\r\nSIGPath=sig\\\r\n"));
    // Replaced by rename: no temporary file stays behind, the permissions are kept.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("VARDEL_BPD.ini")});
    const QFile::Permissions ownerGroupOther = QFile::Permissions::fromInt(0x7077);
    QCOMPARE(QFile::permissions(path) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_IniFile::writeStringCreatesAMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VARDEL_BPD.ini"));
    IniFile::writeString(path, QStringLiteral("GnuPG"), QStringLiteral("User"), QString());
    QCOMPARE(readAll(path), bytes("[GnuPG]\r\nUser=\r\n"));
}

void tst_IniFile::saveIntoMissingFolderThrows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("manjka/VARDEL_BPD.ini"));
    QVERIFY_THROWS_EXCEPTION(Exception,
                             IniFile::writeString(path, QStringLiteral("GnuPG"),
                                                  QStringLiteral("User"), QStringLiteral("u")));
    QVERIFY(!QFile::exists(path));
}

void tst_IniFile::odkodiraj_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("six digits, three characters") << "414243"
                                                  << "ABC";
    QTest::newRow("odd digit ignored") << "41424"
                                       << "AB";
    QTest::newRow("single digit") << "4"
                                  << "";
    QTest::newRow("either case") << "6a6A4b"
                                 << "jjK";
    QTest::newRow("Windows-1250 letters") << "E89A9E8A"
                                          << "čšžŠ";
    QTest::newRow("euro sign") << "80"
                               << "€";
    QTest::newRow("NUL") << "0041" << QString::fromUtf16(u"\u0000A", 2);
}

void tst_IniFile::odkodiraj()
{
    QFETCH(QString, hex);
    QFETCH(QString, expected);
    QCOMPARE(Odkodiraj(hex), expected);
}

void tst_IniFile::odkodirajRejectsNonHexPairs_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters beyond F") << "41GZ"
                                      << "'$GZ' is not a valid integer value";
    QTest::newRow("one bad digit") << "4G41"
                                   << "'$4G' is not a valid integer value";
    QTest::newRow("blank") << "41 2"
                           << "'$ 2' is not a valid integer value";
    QTest::newRow("prefix") << "0x41"
                            << "'$0x' is not a valid integer value";
    QTest::newRow("sign") << "+1"
                          << "'$+1' is not a valid integer value";
    QTest::newRow("non-ASCII") << "4é"
                               << "'$4é' is not a valid integer value";
}

void tst_IniFile::odkodirajRejectsNonHexPairs()
{
    QFETCH(QString, hex);
    QFETCH(QString, message);
    try {
        Odkodiraj(hex);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
}

void tst_IniFile::kodiraj_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("pass phrase with šumniki") << "Geslo čšž 1"
                                              << "4765736C6F20E89A9E2031";
    QTest::newRow("upper-case digits") << "j˙"
                                       << "6AFF";
    QTest::newRow("euro sign") << "€"
                               << "80";
}

void tst_IniFile::kodiraj()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(Kodiraj(text), hex);
    QCOMPARE(Odkodiraj(hex), text);
}

void tst_IniFile::kodirajRejectsCharactersOutsideWindows1250()
{
    try {
        Kodiraj(QStringLiteral("geslo日"));
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(
            e.message(),
            QStringLiteral("Znaka »日« (U+65E5) ni mogoče zapisati v kodni tabeli Windows-1250."));
    }
    // A code the page leaves undefined is no character of it either.
    QVERIFY_THROWS_EXCEPTION(Exception, Kodiraj(QString(QChar(0x81))));
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_ini_file.moc"
