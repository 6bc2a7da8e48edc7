#pragma once
// Internal helpers of the XML services: capturing libxml2's error reports and owning its
// objects. Not for use outside src/xml.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <memory>

namespace vardel::xml::detail {

// libxml2 2.12 made the error passed to structured handlers const; older releases pass it
// non-const. The handlers below take whichever this build's libxml2 declares.
#if LIBXML_VERSION >= 21200
using ErrorRecord = const xmlError *;
#else
using ErrorRecord = xmlError *;
#endif

// While alive, routes every error and warning libxml2 reports on this thread into a list
// instead of stderr, and lets no external resource be fetched over the network. The handlers
// and the entity loader that were installed before are put back on destruction. The error
// handlers are per thread, but the entity loader is process-wide: the XML services are used
// from the GUI thread only.
class ErrorCapture
{
public:
    // Errors reported for a resource named `documentUrl` are written "vrstica N: message";
    // errors of any other resource (a schema file) also name that resource.
    explicit ErrorCapture(QByteArray documentUrl = {});
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

    // The handler to give libxml2's per-context setters, with context().
    static void handler(void *context, ErrorRecord error);
    void *context() { return this; }

    const QStringList &errors() const { return m_errors; }
    // Whether the parser reported the document itself not well formed (an error of the
    // parser or of its namespaces, as against one of a schema).
    bool documentMalformed() const { return m_documentMalformed; }

private:
    void add(ErrorRecord error);

    QByteArray m_documentUrl;
    QStringList m_errors;
    bool m_documentMalformed = false;
    xmlStructuredErrorFunc m_oldStructured;
    void *m_oldStructuredContext;
    xmlGenericErrorFunc m_oldGeneric;
    void *m_oldGenericContext;
    xmlExternalEntityLoader m_oldLoader;
};

struct DocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

inline const xmlChar *xmlText(const QByteArray &utf8)
{
    return reinterpret_cast<const xmlChar *>(utf8.constData());
}

// A libxml2 string as QString; nullptr reads as empty. Does not free the string.
inline QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

} // namespace vardel::xml::detail
