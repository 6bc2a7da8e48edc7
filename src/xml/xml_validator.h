#pragma once
// Validation of a document (its text, or its tree in memory) against the schema the document
// names in xsi:noNamespaceSchemaLocation, looked up only in trusted folders.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vardel::xml {

class Document;

struct ValidationResult
{
    bool ok = false;
    // Why the document failed, in order; entries from the parser read "vrstica N: message".
    QStringList errors;
};

class SchemaValidator
{
public:
    // Schemas are loaded from these folders only, the first folder holding the named file
    // winning (normally the program's folder, then the installed share folder).
    explicit SchemaValidator(QStringList schemaFolders);
    explicit SchemaValidator(const QString &schemaFolder)
        : SchemaValidator(QStringList{schemaFolder})
    {
    }

    // Parses the UTF-8 text of a document and validates it. Never reaches the network, never
    // loads a DTD or expands an external entity. A document that is not well formed, names no
    // schema, names a schema that is not a plain file name in the folder, whose schema is
    // missing or unreadable, or that the schema rejects, gives ok == false. Nothing is thrown
    // and nothing goes to stderr.
    ValidationResult validate(const QByteArray &documentText) const;
    // Validates a document as validate(document.toXml()) would, without writing and parsing
    // its text: its tree is checked in memory. Only a document that fails is written and
    // its text validated, so that its reasons name the lines of that text.
    ValidationResult validate(const Document &document) const;

    const QStringList &schemaFolders() const { return m_schemaFolders; }

private:
    QStringList m_schemaFolders;
};

} // namespace vardel::xml
