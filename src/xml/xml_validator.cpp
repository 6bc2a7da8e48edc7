#include "xml/xml_validator.h"

#include "xml/libxml_support.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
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

ValidationResult failed(const QString &reason, const QStringList &details = {})
{
    ValidationResult result;
    result.errors.append(reason);
    result.errors.append(details);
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
    // NONET and no NOENT/DTDLOAD/DTDVALID: entity references stay references, external
    // subsets and entities are never fetched.
    detail::DocPtr doc(xmlReadMemory(documentText.constData(), int(documentText.size()),
                                     kDocumentUrl, nullptr, XML_PARSE_NONET));
    if (!doc)
        return failed(QStringLiteral("Dokument ni pravilno oblikovan XML."), capture.errors());

    xmlNode *root = xmlDocGetRootElement(doc.get());
    xmlChar *location =
        root ? xmlGetNsProp(root, reinterpret_cast<const xmlChar *>("noNamespaceSchemaLocation"),
                            reinterpret_cast<const xmlChar *>(kXsiNamespace))
             : nullptr;
    const QString schemaName = fromXml(location);
    const bool named = location != nullptr;
    xmlFree(location);
    if (!named)
        return failed(QStringLiteral("Dokument ne navaja sheme (atribut "
                                     "xsi:noNamespaceSchemaLocation korenskega elementa)."));
    if (!isPlainFileName(schemaName))
        return failed(QStringLiteral("Shema '%1' ni dovoljena: dokument sme navesti le ime "
                                     "datoteke v mapi shem.")
                          .arg(schemaName));

    QString schemaPath;
    for (const QString &folder : m_schemaFolders) {
        const QString candidate = QDir(folder).filePath(schemaName);
        if (QFileInfo(candidate).isFile()) {
            schemaPath = candidate;
            break;
        }
    }
    if (schemaPath.isEmpty()) {
        // Named in the first folder: that is where a site puts the supervisor's file.
        QStringList searched;
        for (const QString &folder : m_schemaFolders)
            searched << QDir::toNativeSeparators(folder);
        schemaPath = QDir(m_schemaFolders.value(0)).filePath(schemaName);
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
    const int rc = xmlSchemaValidateDoc(validator.get(), doc.get());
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

} // namespace vardel::xml
