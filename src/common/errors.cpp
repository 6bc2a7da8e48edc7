/*
 * Builds each exception's message once: the constructor keeps the text and a UTF-8 copy for
 * what(), and the factories fill fixed English templates.
 */
#include "common/errors.h"

namespace vardel {

// m_utf8 is built from m_message after the move; this works because m_message is declared first.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

EConvertError EConvertError::notInteger(const QString &text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

EConvertError EConvertError::notFloat(const QString &text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

EListError EListError::outOfBounds(int index)
{
    return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace vardel
