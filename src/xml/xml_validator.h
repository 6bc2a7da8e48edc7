#pragma once
// Validation of a document's text against the schema the document names in
// xsi:noNamespaceSchemaLocation, looked up only in one trusted folder.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct _xmlDoc;

namespace vardel::xml {

class Document;
namespace detail {
class ErrorCapture;
}

struct ValidationResult
{
    bool ok = false;
    // Why the document failed, in order; entries from the parser read "vrstica N: message".
    QStringList errors;
};

class SchemaValidator
{
public:
    // Schemas are loaded from this folder only (normally the program's folder).
    explicit SchemaValidator(QString schemaFolder);

    // Parses the UTF-8 text of a document and validates it. Never reaches the network, never
    // loads a DTD or expands an external entity. A document that is not well formed, names no
    // schema, names a schema that is not a plain file name in the folder, whose schema is
    // missing or unreadable, or that the schema rejects, gives ok == false. Nothing is thrown
    // and nothing goes to stderr.
    ValidationResult validate(const QByteArray &documentText) const;
    // Validates a document as validate(document.toXml()) would, without writing and parsing
    // its text: its tree is checked in memory. Only a document that fails is written and
    // parsed, so that its reasons name the lines of its text.
    ValidationResult validate(const Document &document) const;

    const QString &schemaFolder() const { return m_schemaFolder; }

private:
    // The document named against the schema it names.
    ValidationResult validateTree(_xmlDoc *doc, detail::ErrorCapture &capture) const;

    QString m_schemaFolder;
};

} // namespace vardel::xml
