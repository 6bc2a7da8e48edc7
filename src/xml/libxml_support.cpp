#include "xml/libxml_support.h"

#include <libxml/globals.h>

namespace vardel::xml::detail {

namespace {

// Generic (printf-style) reports arrive in fragments; whatever matters also comes through the
// structured handler, so the fragments are only kept off stderr.
void ignoreGeneric(void *, const char *, ...) {}

} // namespace

ErrorCapture::ErrorCapture(QByteArray documentUrl)
    : m_documentUrl(std::move(documentUrl)), m_oldStructured(xmlStructuredError),
      m_oldStructuredContext(xmlStructuredErrorContext), m_oldGeneric(xmlGenericError),
      m_oldGenericContext(xmlGenericErrorContext), m_oldLoader(xmlGetExternalEntityLoader())
{
    xmlSetStructuredErrorFunc(this, &ErrorCapture::handler);
    xmlSetGenericErrorFunc(nullptr, &ignoreGeneric);
    // Local files (the schema) may be read, URLs with a network scheme are refused.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
}

ErrorCapture::~ErrorCapture()
{
    xmlSetExternalEntityLoader(m_oldLoader);
    xmlSetGenericErrorFunc(m_oldGenericContext, m_oldGeneric);
    xmlSetStructuredErrorFunc(m_oldStructuredContext, m_oldStructured);
}

void ErrorCapture::handler(void *context, ErrorRecord error)
{
    if (context && error)
        static_cast<ErrorCapture *>(context)->add(error);
}

void ErrorCapture::add(ErrorRecord error)
{
    const QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    const QByteArray file(error->file ? error->file : "");
    QString entry;
    if (!file.isEmpty() && file != m_documentUrl)
        entry = QStringLiteral("%1, ").arg(QString::fromUtf8(file));
    if (error->line > 0)
        entry += QStringLiteral("vrstica %1: ").arg(error->line);
    entry += message;
    m_errors.append(entry);
    if (error->level >= XML_ERR_ERROR &&
        (error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE))
        m_documentMalformed = true;
}

} // namespace vardel::xml::detail
