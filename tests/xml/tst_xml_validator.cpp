// Validation of a document's text against the schema it names: pass and fail, schemas that
// cannot be used, schema names that try to leave the schema folder, and documents that try to
// pull in other files through entities.

#include "xml/libxml_support.h"
#include "xml/xml_document.h"
#include "xml/xml_validator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <unistd.h>

using vardel::xml::SchemaValidator;
using vardel::xml::ValidationResult;

namespace {

QByteArray koren(const QByteArray &schema, const QByteArray &content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<Koren xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:noNamespaceSchemaLocation=\"" +
           schema + "\">\n" + content + "</Koren>\n";
}

// Runs the validation with stderr redirected, and gives back whatever was written there.
ValidationResult validateQuietly(const QString &folder, const QByteArray &text,
                                 QByteArray *stderrText)
{
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("no temporary file");
    // stdio is flushed before fd 2 is swapped, so earlier buffered output is not captured, and
    // flushed again after validation so the validator's output reaches the file before the swap
    // back.
    std::fflush(stderr);
    // dup keeps the original stderr, dup2 points fd 2 at the capture file, and the later dup2 and
    // close put it back.
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    const ValidationResult result = SchemaValidator(folder).validate(text);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The redirected writes move the shared file position to the end, so reading starts again from
    // offset 0.
    capture.seek(0);
    *stderrText = capture.readAll();
    return result;
}

// Only its address matters, as a distinct context pointer that can be compared later.
int sentinel;
// Does nothing; only its address is compared after the validations.
void sentinelStructured(void *, vardel::xml::detail::ErrorRecord) {}

} // namespace

class TstXmlValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validates_data();
    void validates();
    void externalEntitiesAreNotLoaded_data();
    void externalEntitiesAreNotLoaded();
    void restoresErrorHandlers();
    void treeGivesTheVerdictOfItsText_data();
    void treeGivesTheVerdictOfItsText();
};

void TstXmlValidator::validates_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expectedErrors"); // each must appear in some error

    const QString folder = QStringLiteral(VARDEL_TEST_DATA);
    QTest::newRow("valid") << koren("preizkus.xsd",
                                    "  <Ime>Žan</Ime>\n  <Znesek>-1234.5</Znesek>\n")
                           << true << QStringList();
    // The schema accepts a root with no children.
    QTest::newRow("empty root valid") << koren("preizkus.xsd", "") << true << QStringList();
    QTest::newRow("decimal comma")
        << koren("preizkus.xsd", "  <Ime>A</Ime>\n  <Znesek>1234,5</Znesek>\n") << false
        << QStringList{QStringLiteral("Dokument ne ustreza shemi 'preizkus.xsd'."),
                       QStringLiteral("vrstica 4: Element 'Znesek': '1234,5' is not a valid "
                                      "value of the atomic type 'xs:decimal'.")};
    // Three letters are accepted in the valid row, but four are refused here.
    QTest::newRow("too long") << koren("preizkus.xsd", "  <Ime>Žana</Ime>\n") << false
                              << QStringList{QStringLiteral("vrstica 3: Element 'Ime'")};
    QTest::newRow("unexpected element") << koren("preizkus.xsd", "  <Tuj/>\n") << false
                                        << QStringList{QStringLiteral("vrstica 3: Element 'Tuj'")};
    QTest::newRow("not well formed")
        << koren("preizkus.xsd", "  <Ime>A</Znesek>\n") << false
        << QStringList{QStringLiteral("Dokument ni pravilno oblikovan XML."),
                       QStringLiteral("vrstica 3: ")};
    QTest::newRow("empty text") << QByteArray() << false
                                << QStringList{
                                       QStringLiteral("Dokument ni pravilno oblikovan XML.")};
    QTest::newRow("no schema named") << QByteArray("<Koren><Ime>A</Ime></Koren>") << false
                                     << QStringList{QStringLiteral("Dokument ne navaja sheme")};
    QTest::newRow("missing schema")
        << koren("manjka.xsd", "") << false
        << QStringList{QStringLiteral("Sheme '%1' ni mogoče prebrati.")
                           .arg(folder + QStringLiteral("/manjka.xsd"))};
    // "." names the schema folder itself and is refused.
    QTest::newRow("schema is a folder")
        << koren(".", "") << false << QStringList{QStringLiteral("ni dovoljena")};
    // A broken schema is reported with the schema's own file name and a line inside it.
    QTest::newRow("broken schema")
        << koren("pokvarjena.xsd", "") << false
        << QStringList{QStringLiteral("Sheme '%1' ni mogoče naložiti.")
                           .arg(folder + QStringLiteral("/pokvarjena.xsd")),
                       QStringLiteral("pokvarjena.xsd, vrstica 4: ")};
    // Each of these names the very schema of the "valid" row, by a way out of the folder.
    const QByteArray escapes[] = {
        "../data/preizkus.xsd", QByteArray(VARDEL_TEST_DATA "/preizkus.xsd"), "file:preizkus.xsd",
        "file://" VARDEL_TEST_DATA "/preizkus.xsd", "data\\..\\preizkus.xsd"};
    for (const QByteArray &name : escapes) {
        QTest::newRow(("refused " + name).constData())
            << koren(name, "") << false
            << QStringList{QStringLiteral("Shema '%1' ni dovoljena").arg(QString::fromUtf8(name))};
    }
}

void TstXmlValidator::validates()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, expectedErrors);

    QByteArray stderrText;
    const ValidationResult result =
        validateQuietly(QStringLiteral(VARDEL_TEST_DATA), text, &stderrText);
    const QString all = result.errors.join(QLatin1Char('\n'));
    QVERIFY2(result.ok == ok, qPrintable(all));
    // A result is ok exactly when its error list is empty.
    QCOMPARE(result.errors.isEmpty(), ok);
    for (const QString &expected : expectedErrors)
        QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + all));
    // Nothing may reach stderr, where libxml's default handlers would otherwise print, so every
    // error has to come back in the result.
    QCOMPARE(stderrText, QByteArray());
}

void TstXmlValidator::externalEntitiesAreNotLoaded_data()
{
    QTest::addColumn<QByteArray>("doctype");
    QTest::addColumn<QByteArray>("content");

    // %1 stands for the secret file's URL.
    QTest::newRow("general entity")
        << QByteArray("<!DOCTYPE Koren [<!ENTITY skrito SYSTEM \"%1\">]>\n")
        << QByteArray("  <Ime>&skrito;</Ime>\n");
    QTest::newRow("parameter entity")
        << QByteArray("<!DOCTYPE Koren [<!ENTITY % skrito SYSTEM \"%1\"> %skrito;]>\n")
        << QByteArray("  <Ime>A</Ime>\n");
    QTest::newRow("external subset")
        << QByteArray("<!DOCTYPE Koren SYSTEM \"%1\">\n") << QByteArray("  <Ime>A</Ime>\n");
}

void TstXmlValidator::externalEntitiesAreNotLoaded()
{
    QFETCH(QByteArray, doctype);
    QFETCH(QByteArray, content);

    // The secret file is neither a valid DTD nor short enough for Ime: were it read, its name
    // or its content would show up in the errors.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("skrivnost.txt"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SKRIVNOST <<< ne-dtd");
    }
    const QByteArray url = "file://" + QFile::encodeName(secret);
    QByteArray text = koren("preizkus.xsd", content);
    // The doctype goes after the XML declaration and just before the root, since the declaration
    // must come first in the document.
    text.insert(text.indexOf("<Koren"), QByteArray(doctype).replace("%1", url));

    QByteArray stderrText;
    const ValidationResult result =
        validateQuietly(QStringLiteral(VARDEL_TEST_DATA), text, &stderrText);
    const QString all = result.errors.join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("SKRIVNOST")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("skrivnost.txt")), qPrintable(all));
    QCOMPARE(stderrText, QByteArray());
}

void TstXmlValidator::restoresErrorHandlers()
{
    // A sentinel handler and context are installed; after validating, the test checks that the
    // validator put them back.
    xmlSetStructuredErrorFunc(&sentinel, &sentinelStructured);
    const xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    const xmlGenericErrorFunc generic = xmlGenericError;

    // One run fails on a missing schema and broken text, the other on the schema check, so both
    // failure paths must restore the globals.
    SchemaValidator(QStringLiteral(VARDEL_TEST_DATA)).validate(koren("manjka.xsd", "<"));
    SchemaValidator(QStringLiteral(VARDEL_TEST_DATA))
        .validate(koren("preizkus.xsd", "  <Znesek>x</Znesek>\n"));

    QVERIFY(xmlStructuredError == &sentinelStructured);
    QVERIFY(xmlStructuredErrorContext == &sentinel);
    QVERIFY(xmlGetExternalEntityLoader() == loader);
    QVERIFY(xmlGenericError == generic);
    // The handler is cleared so that later code never calls the sentinel.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

void TstXmlValidator::treeGivesTheVerdictOfItsText_data()
{
    QTest::addColumn<QString>("schema"); // empty: the document names none
    QTest::addColumn<QString>("ime");    // null: no such element
    QTest::addColumn<QString>("znesek");
    QTest::addColumn<bool>("ok");

    QTest::newRow("valid") << "preizkus.xsd"
                           << "Žan"
                           << "-1234.5" << true;
    // A null string means the element is not created at all.
    QTest::newRow("empty root") << "preizkus.xsd" << QString() << QString() << true;
    QTest::newRow("decimal comma") << "preizkus.xsd"
                                   << "A"
                                   << "1234,5" << false;
    QTest::newRow("too long") << "preizkus.xsd"
                              << "Žana" << QString() << false;
    // Short enough for the schema, but no XML text can carry these characters.
    QTest::newRow("control character") << "preizkus.xsd"
                                       << "A\x01" << QString() << false;
    // U+FFFF is a noncharacter, which is likewise excluded from XML text.
    QTest::newRow("noncharacter") << "preizkus.xsd" << QStringLiteral("A\uFFFF") << QString()
                                  << false;
    // With an empty schema the xsi attributes are not set at all.
    QTest::newRow("no schema named") << QString() << "A" << QString() << false;
    QTest::newRow("missing schema") << "manjka.xsd"
                                    << "A" << QString() << false;
}

// A document's tree checked in memory gives the verdict and the reasons its text would give.
void TstXmlValidator::treeGivesTheVerdictOfItsText()
{
    QFETCH(QString, schema);
    QFETCH(QString, ime);
    QFETCH(QString, znesek);
    QFETCH(bool, ok);

    vardel::xml::Document doc;
    const vardel::xml::Element root = doc.bindRoot(QStringLiteral("Koren"));
    if (!schema.isEmpty()) {
        root.setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(vardel::xml::kXsiNamespace));
        root.setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"), schema);
    }
    if (!ime.isNull())
        root.child(QLatin1String("Ime")).setText(ime);
    if (!znesek.isNull())
        root.child(QLatin1String("Znesek")).setText(znesek);

    const SchemaValidator validator(QStringLiteral(VARDEL_TEST_DATA));
    // The tree is validated directly and through its written text, and both must reach the same
    // verdict with the same errors in the same order.
    const ValidationResult fromTree = validator.validate(doc);
    const ValidationResult fromText = validator.validate(doc.toXml());
    QCOMPARE(fromTree.ok, ok);
    QCOMPARE(fromText.ok, ok);
    QCOMPARE(fromTree.errors, fromText.errors);
}

// GUILESS_MAIN starts only a QCoreApplication, since these tests use no widgets.
QTEST_GUILESS_MAIN(TstXmlValidator)
#include "tst_xml_validator.moc"
