#pragma once
// The program's error convention: every failure is an exception that carries the text the
// user is shown. One place (the window's error box) turns it into a message.

#include <QByteArray>
#include <QString>
#include <exception>

namespace vardel {

// Base of every error the program raises itself. The message is shown to the user unchanged.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A database error: the message is the database's own text.
class EOracleError : public Exception
{
public:
    explicit EOracleError(QString message, int code = 0)
        : Exception(std::move(message)), m_code(code)
    {
    }
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// A text that is not a number where one is needed.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    // "'<text>' is not a valid integer value"
    static EConvertError notInteger(const QString &text);
    // "'<text>' is not a valid floating point value"
    static EConvertError notFloat(const QString &text);
};

// An item index outside a list, e.g. reading the code of a combo box with nothing selected.
class EListError : public Exception
{
public:
    using Exception::Exception;
    // "List index out of bounds (<index>)"
    static EListError outOfBounds(int index);
};

} // namespace vardel
