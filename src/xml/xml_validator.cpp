#include "xml/xml_validator.h"

#include "xml/libxml_support.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

#include <climits>

namespace vardel::xml {

using detail::ErrorCapture;
using detail::fromXml;

namespace {

// The name under which the parser reports errors of the document itself.
constexpr char kDocumentUrl[] = "dokument.xml";

struct SchemaParserFree
{
    void operator()(xmlSchemaParserCtxt *p) const { xmlSchemaFreeParserCtxt(p); }
};
struct SchemaFree
{
    void operator()(xmlSchema *s) const { xmlSchemaFree(s); }
};
struct ValidFree
{
    void operator()(xmlSchemaValidCtxt *v) const { xmlSchemaFreeValidCtxt(v); }
};

// Only a plain file name may come from the document: anything that could leave the folder or
// name another resource (a path, "..", a URL with a scheme) is refused.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QLatin1String("..")) && name != QLatin1String(".") &&
           !name.contains(QChar(0));
}

struct ReaderFree
{
    void operator()(xmlTextReader *r) const { xmlFreeTextReader(r); }
};

// The start of the document's root element, read without reading further.
struct RootStart
{
    bool found = false; // the text is well formed up to the root's start tag
    bool named = false; // the root names a schema
    QString schemaName; // its xsi:noNamespaceSchemaLocation
};

RootStart readRootStart(const QByteArray &text)
{
    RootStart start;
    // NONET and no NOENT/DTDLOAD/DTDVALID: entity references stay references, external
    // subsets and entities are never fetched.
    std::unique_ptr<xmlTextReader, ReaderFree> reader(xmlReaderForMemory(
        text.constData(), int(text.size()), kDocumentUrl, nullptr, XML_PARSE_NONET));
    if (!reader)
        return start;
    while (xmlTextReaderRead(reader.get()) == 1) {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        start.found = true;
        xmlChar *location = xmlTextReaderGetAttributeNs(
            reader.get(), reinterpret_cast<const xmlChar *>("noNamespaceSchemaLocation"),
            reinterpret_cast<const xmlChar *>(kXsiNamespace));
        start.named = location != nullptr;
        start.schemaName = fromXml(location);
        xmlFree(location);
        break;
    }
    return start;
}

// The same, read from a document tree.
RootStart treeRootStart(xmlDoc *doc)
{
    RootStart start;
    xmlNode *root = xmlDocGetRootElement(doc);
    if (!root)
        return start;
    start.found = true;
    xmlChar *location =
        xmlGetNsProp(root, reinterpret_cast<const xmlChar *>("noNamespaceSchemaLocation"),
                     reinterpret_cast<const xmlChar *>(kXsiNamespace));
    start.named = location != nullptr;
    start.schemaName = fromXml(location);
    xmlFree(location);
    return start;
}

ValidationResult failed(const QString &reason, const QStringList &details = {})
{
    ValidationResult result;
    result.errors.append(reason);
    result.errors.append(details);
    return result;
}

// A document whose root start is known, against the schema it names, looked up in `folders`.
// `run` validates the document (its text or its tree) with the validator of that schema and
// gives libxml2's result: 0 valid, > 0 invalid, < 0 an internal error.
template <class Run>
ValidationResult validateAgainstNamedSchema(const QStringList &folders, const RootStart &root,
                                            ErrorCapture &capture, Run run)
{
    if (!root.found)
        return failed(QStringLiteral("Dokument ni pravilno oblikovan XML."), capture.errors());
    if (!root.named)
        return failed(QStringLiteral("Dokument ne navaja sheme (atribut "
                                     "xsi:noNamespaceSchemaLocation korenskega elementa)."));
    const QString &schemaName = root.schemaName;
    if (!isPlainFileName(schemaName))
        return failed(QStringLiteral("Shema '%1' ni dovoljena: dokument sme navesti le ime "
                                     "datoteke v mapi shem.")
                          .arg(schemaName));

    QString schemaPath;
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(schemaName);
        if (QFileInfo(candidate).isFile()) {
            schemaPath = candidate;
            break;
        }
    }
    if (schemaPath.isEmpty()) {
        // Named in the first folder: that is where a site puts the supervisor's file.
        QStringList searched;
        for (const QString &folder : folders)
            searched << QDir::toNativeSeparators(folder);
        schemaPath = QDir(folders.value(0)).filePath(schemaName);
        return failed(QStringLiteral("Sheme '%1' ni mogoče prebrati.")
                          .arg(QDir::toNativeSeparators(schemaPath)),
                      searched.size() > 1 ? QStringList{QStringLiteral("Iskana je bila v mapah: ") +
                                                        searched.join(QStringLiteral(", "))}
                                          : QStringList{});
    }
    if (!QFileInfo(schemaPath).isReadable())
        return failed(QStringLiteral("Sheme '%1' ni mogoče prebrati.")
                          .arg(QDir::toNativeSeparators(schemaPath)));

    const QByteArray encodedPath = QFile::encodeName(schemaPath);
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(
        xmlSchemaNewParserCtxt(encodedPath.constData()));
    if (!parser)
        return failed(QStringLiteral("Sheme '%1' ni mogoče naložiti.")
                          .arg(QDir::toNativeSeparators(schemaPath)),
                      capture.errors());
    xmlSchemaSetParserStructuredErrors(parser.get(), &ErrorCapture::handler, capture.context());
    std::unique_ptr<xmlSchema, SchemaFree> schema(xmlSchemaParse(parser.get()));
    if (!schema)
        return failed(QStringLiteral("Sheme '%1' ni mogoče naložiti.")
                          .arg(QDir::toNativeSeparators(schemaPath)),
                      capture.errors());

    std::unique_ptr<xmlSchemaValidCtxt, ValidFree> validator(xmlSchemaNewValidCtxt(schema.get()));
    if (!validator)
        return failed(QStringLiteral("Preverjanja po shemi ni mogoče začeti."), capture.errors());
    xmlSchemaSetValidStructuredErrors(validator.get(), &ErrorCapture::handler, capture.context());
    const int rc = run(validator.get());
    if (rc > 0 && capture.documentMalformed())
        return failed(QStringLiteral("Dokument ni pravilno oblikovan XML."), capture.errors());
    if (rc > 0)
        return failed(QStringLiteral("Dokument ne ustreza shemi '%1'.").arg(schemaName),
                      capture.errors());
    if (rc < 0)
        return failed(
            QStringLiteral("Dokumenta ni bilo mogoče preveriti po shemi '%1'.").arg(schemaName),
            capture.errors());
    ValidationResult result;
    result.ok = true;
    return result;
}

} // namespace

SchemaValidator::SchemaValidator(QStringList schemaFolders)
    : m_schemaFolders(std::move(schemaFolders))
{
}

ValidationResult SchemaValidator::validate(const QByteArray &documentText) const
{
    ErrorCapture capture{QByteArray(kDocumentUrl)};

    if (documentText.size() > INT_MAX)
        return failed(QStringLiteral("Dokument XML je prevelik za preverjanje."));
    return validateAgainstNamedSchema(
        m_schemaFolders, readRootStart(documentText), capture, [&](xmlSchemaValidCtxt *validator) {
            // The text is validated while it is parsed, without a tree: the parser's events go
            // to the validator only. With no handlers of its own the parser records no entity
            // declaration and reads no external subset, so no entity is ever loaded. The input
            // buffer belongs to the parse from here on.
            xmlParserInputBuffer *input = xmlParserInputBufferCreateMem(
                documentText.constData(), int(documentText.size()), XML_CHAR_ENCODING_NONE);
            if (!input)
                return -1;
            return xmlSchemaValidateStream(validator, input, XML_CHAR_ENCODING_NONE, nullptr,
                                           nullptr);
        });
}

ValidationResult SchemaValidator::validate(const Document &document) const
{
    // What the text would not carry (it would not be well formed) is left to the check of the
    // text; everything else gives the same verdict on the tree as on its text. A tree that
    // fails is written and its text checked, for reasons that name the lines of that text.
    if (document.holdsOnlyXmlCharacters()) {
        ErrorCapture capture{QByteArray(kDocumentUrl)};
        xmlDoc *doc = document.handle();
        const auto validateTree = [doc](xmlSchemaValidCtxt *validator) {
            return xmlSchemaValidateDoc(validator, doc);
        };
        if (validateAgainstNamedSchema(m_schemaFolders, treeRootStart(doc), capture, validateTree)
                .ok) {
            ValidationResult result;
            result.ok = true;
            return result;
        }
    }
    return validate(document.toXml());
}

} // namespace vardel::xml
