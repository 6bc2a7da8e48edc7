// Building, writing and saving XML documents: the exact text that reaches the supervisor, and
// a save that never leaves a half-written or lost file behind.

#include "common/errors.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace vardel;
using vardel::xml::Document;
using vardel::xml::Element;

namespace {

// If the file cannot be opened, a marker is returned instead of an empty array, so a missing file
// never matches an expected text.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// A failed check here records the failure and returns from this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A document with a root, two levels and some text.
Document smallDocument()
{
    // The xmlns:xsi declaration is set before the xsi-prefixed attribute, as
    // attributesByQualifiedName requires, and each child() call creates its element on first
    // access.
    Document doc;
    Element root = doc.bindRoot(QStringLiteral("Porocilo"));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(xml::kXsiNamespace));
    root.setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"),
                      QStringLiteral("porocilo.xsd"));
    root.child(QStringLiteral("Glava")).child(QStringLiteral("Naziv")).setText(QStringLiteral("x"));
    return doc;
}

} // namespace

class TstXmlDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesDeclarationOrderIndentationAndEscapes();
    void textIsNeverTakenAsMarkup();
    void attributesByQualifiedName();
    void rootIsBoundOnce();
    void collectionStyleChildren();
    void saveReplacesExistingFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void failedWriteKeepsOldFile();
};

void TstXmlDocument::writesDeclarationOrderIndentationAndEscapes()
{
    Document doc;
    Element root = doc.bindRoot(QStringLiteral("Koren"));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(xml::kXsiNamespace));
    root.setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"), QStringLiteral("k.xsd"));
    // The value contains &, <, > and a double quote, which are written as entities, while the
    // apostrophe stays as it is because the value is quoted with double quotes.
    root.setAttribute(QStringLiteral("Opis"), QStringLiteral("a & <b> \"c\" 'd'"));

    // First access fixes the order: B before A, and B reached again stays first.
    Element b = root.child(QStringLiteral("B"));
    root.child(QStringLiteral("A")).setText(QStringLiteral("Žito & <Šumi> \"več\" 'čšž' ČŠŽĆĐ"));
    // Reaching B again through root returns the same element, so C goes into the B captured above.
    root.child(QStringLiteral("B")).child(QStringLiteral("C")).setText(QStringLiteral("1"));
    b.child(QStringLiteral("D")).child(QStringLiteral("E")).setText(QStringLiteral("2"));
    // An element with neither text nor children is written self-closed.
    b.child(QStringLiteral("Prazen"));
    // Setting a text twice keeps one element, in its first place, with the second text.
    b.child(QStringLiteral("C")).setText(QStringLiteral("3"));

    // Each level is indented by two spaces, and the text ends with a newline. In element text only
    // &, < and > are escaped, quotes are not, and letters outside ASCII appear as raw UTF-8 bytes
    // rather than character references.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Koren xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"k.xsd\" Opis=\"a &amp; &lt;b&gt; &quot;c&quot; 'd'\">\n"
        "  <B>\n"
        "    <C>3</C>\n"
        "    <D>\n"
        "      <E>2</E>\n"
        "    </D>\n"
        "    <Prazen/>\n"
        "  </B>\n"
        "  <A>\xC5\xBDito &amp; &lt;\xC5\xA0umi&gt; \"ve\xC4\x8D\" "
        "'\xC4\x8D\xC5\xA1\xC5\xBE' \xC4\x8C\xC5\xA0\xC5\xBD\xC4\x86\xC4\x90</A>\n"
        "</Koren>\n";
    QCOMPARE(doc.toXml(), expected);
}

void TstXmlDocument::textIsNeverTakenAsMarkup()
{
    Document doc;
    Element root = doc.bindRoot(QStringLiteral("R"));
    // Entity references and tags in data are data: they must come back unchanged.
    const QString tricky = QStringLiteral("&amp; &lt; &#65; <x/> ]]> &unknown;");
    root.child(QStringLiteral("T")).setText(tricky);
    root.setAttribute(QStringLiteral("a"), tricky);
    // Reading the text and the attribute back returns exactly what was set; no entity is resolved.
    QCOMPARE(root.child(QStringLiteral("T")).text(), tricky);
    QCOMPARE(root.attribute(QStringLiteral("a")), tricky);
    // Every & becomes &amp;, and the > of "]]>" is escaped as well, because that sequence may not
    // appear in XML character data.
    QVERIFY(doc.toXml().contains("<T>&amp;amp; &amp;lt; &amp;#65; &lt;x/&gt; ]]&gt; "
                                 "&amp;unknown;</T>"));
}

void TstXmlDocument::attributesByQualifiedName()
{
    Document doc;
    Element root = doc.bindRoot(QStringLiteral("R"));
    // An attribute that was never set reads as a null QString.
    QCOMPARE(root.attribute(QStringLiteral("Version")), QString());
    QVERIFY(!root.hasAttribute(QStringLiteral("Version")));

    // A prefix must be declared before it is used.
    QVERIFY_THROWS_EXCEPTION(Exception,
                             root.setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"),
                                               QStringLiteral("x.xsd")));
    root.setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(xml::kXsiNamespace));
    root.setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"), QStringLiteral("x.xsd"));
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("Datum"), QStringLiteral("2008-12-31"));
    // Replacing keeps the attribute's place.
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));

    QCOMPARE(root.attribute(QStringLiteral("xmlns:xsi")), QLatin1String(xml::kXsiNamespace));
    QCOMPARE(root.attribute(QStringLiteral("xsi:noNamespaceSchemaLocation")),
             QStringLiteral("x.xsd"));
    QCOMPARE(root.attribute(QStringLiteral("Version")), QStringLiteral("2.0"));
    // Attributes are written in the order they were first set, so Version stays ahead of Datum
    // after its replacement, and R is self-closed because it has no children.
    QVERIFY(doc.toXml().contains(
        "<R xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"x.xsd\" Version=\"2.0\" Datum=\"2008-12-31\"/>"));

    // A name with a space is refused, and so is an element name with angle brackets.
    QVERIFY_THROWS_EXCEPTION(Exception,
                             root.setAttribute(QStringLiteral("ni veljavno"), QStringLiteral("")));
    QVERIFY_THROWS_EXCEPTION(Exception, root.child(QStringLiteral("<B>")));
}

void TstXmlDocument::rootIsBoundOnce()
{
    Document doc;
    QVERIFY(doc.root().isNull());
    // An empty document still writes its declaration.
    QCOMPARE(doc.toXml(), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    // Binding the same name again returns the existing root, while a different name throws.
    const Element root = doc.bindRoot(QStringLiteral("NRSRoot"));
    QVERIFY(root == doc.bindRoot(QStringLiteral("NRSRoot")));
    QVERIFY(root == doc.root());
    QVERIFY_THROWS_EXCEPTION(Exception, doc.bindRoot(QStringLiteral("ReportRoot")));
}

void TstXmlDocument::collectionStyleChildren()
{
    Document doc;
    Element list = doc.bindRoot(QStringLiteral("L"));
    // Unlike child(), appendChild always adds a new element, even when one with that name already
    // exists.
    Element first = list.appendChild(QStringLiteral("I"));
    first.setText(QStringLiteral("1"));
    list.appendChild(QStringLiteral("X"));
    list.appendChild(QStringLiteral("I")).setText(QStringLiteral("3"));
    list.insertChildBefore(QStringLiteral("I"), first).setText(QStringLiteral("0"));

    QStringList texts;
    for (const Element &e : list.childElements(QStringLiteral("I")))
        texts << e.text();
    QCOMPARE(texts, (QStringList{"0", "1", "3"}));
    QCOMPARE(list.childElements().size(), 4);
    // Unlike child(), findChild creates nothing, so the child count stays at four.
    QVERIFY(list.findChild(QStringLiteral("Manjka")).isNull());
    QCOMPARE(list.childElements().size(), 4);

    // After first is removed, I(0) and I(3) are left.
    first.remove();
    QCOMPARE(list.childElements(QStringLiteral("I")).size(), 2);
    // Inserting before an element of another parent is refused.
    Element other = list.appendChild(QStringLiteral("O"));
    // X is a child of list, not of other, so other cannot insert before it.
    QVERIFY_THROWS_EXCEPTION(Exception,
                             other.insertChildBefore(QStringLiteral("I"), list.findChild("X")));
}

void TstXmlDocument::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("KALIN01_123_0007_09.xml"));
    writeFile(path, QByteArray(4096, 'x')); // longer than the new text: no tail may remain

    const Document doc = smallDocument();
    doc.save(path);
    // The file must hold exactly the bytes of toXml(), with no leftover from the longer old
    // content.
    QCOMPARE(readFile(path), doc.toXml());
    // Hidden files are listed too, so a leftover temporary file would make this comparison fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("KALIN01_123_0007_09.xml")});
}

void TstXmlDocument::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("relativePath");
    // As root no permission bit stops a write, so the folder itself must be unusable.
    QTest::newRow("missing folder") << QStringLiteral("manjka/izvoz.xml");
    QTest::newRow("parent is a file") << QStringLiteral("star.xml/izvoz.xml");
    QTest::newRow("target is a folder") << QStringLiteral("mapa");
}

void TstXmlDocument::failedSaveKeepsOldFile()
{
    QFETCH(QString, relativePath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = dir.filePath(QStringLiteral("star.xml"));
    writeFile(old, "staro");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mapa")));
    // The snapshot is taken before the save, to show afterwards that no entry was added or
    // removed.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString path = dir.filePath(relativePath);
    try {
        smallDocument().save(path);
        QFAIL("save did not fail");
    } catch (const Exception &e) {
        // The message must begin with the path written in native separators; QVERIFY2 prints the
        // actual message if it does not.
        QVERIFY2(e.message().startsWith(QStringLiteral("Datoteke '%1' ni mogoče zapisati: ")
                                            .arg(QDir::toNativeSeparators(path))),
                 qPrintable(e.message()));
    }
    QCOMPARE(readFile(old), QByteArray("staro"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Nothing may have been created inside mapa, for example by a save through it.
    QVERIFY(QDir(dir.filePath(QStringLiteral("mapa"))).isEmpty());
}

void TstXmlDocument::failedWriteKeepsOldFile()
{
    // A write that fails half way (as on a full disk): a file-size limit applies to root too.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("izvoz.xml"));
    writeFile(path, "staro");

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of killing the process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 16 bytes is shorter than the document, so the write stops part way through.
    small.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        smallDocument().save(path);
    } catch (const Exception &) {
        threw = true;
    }
    // Both are restored before any check, because a failed check returns early and would leave the
    // limit in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);

    QVERIFY(threw);
    QCOMPARE(readFile(path), QByteArray("staro"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("izvoz.xml")});
}

QTEST_GUILESS_MAIN(TstXmlDocument)
#include "tst_xml_document.moc"
