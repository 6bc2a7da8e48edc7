/*
 * Holds the session's single backend connection: LogOn replaces it, LogOff drops it, Commit and
 * Rollback skip it when absent, and every other call reaches it through backend(), which throws
 * when there is none.
 */
#include "db/oracle_session.h"

#include "common/errors.h"

namespace vardel::db {

namespace {
const QString kNotLoggedOn = QStringLiteral("Not logged on");
} // namespace

TOracleSession::TOracleSession(WorkstationFormats formats) : m_formats(formats) {}

TOracleSession::~TOracleSession() = default;

void TOracleSession::LogOn()
{
    // The old connection is dropped first, so if the connect throws, the session is left
    // disconnected and not on the previous connection.
    LogOff();
    m_backend = connectBackend({LogonDatabase, LogonUsername, LogonPassword, WhileConnecting});
}

void TOracleSession::LogOff()
{
    m_backend.reset();
}

void TOracleSession::Commit()
{
    if (m_backend)
        m_backend->commit();
}

void TOracleSession::Rollback()
{
    if (m_backend)
        m_backend->rollback();
}

void TOracleSession::BeginReadWrite()
{
    backend().execute(QStringLiteral("set transaction ") + QStringLiteral("read write"), {},
                      nullptr);
}

void TOracleSession::setBusyHandler(std::function<void()> handler, int intervalMs)
{
    backend().setBusyHandler(std::move(handler), intervalMs);
}

Backend &TOracleSession::backend() const
{
    if (!m_backend)
        throw EOracleError(kNotLoggedOn);
    return *m_backend;
}

} // namespace vardel::db
