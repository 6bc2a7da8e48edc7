#pragma once
// The one database session of the program: logon, commit, rollback, the read-write transaction.

#include "common/formats.h"
#include "db/backend.h"

#include <QString>
#include <functional>
#include <memory>

namespace vardel::db {

class TOracleSession
{
public:
    explicit TOracleSession(WorkstationFormats formats = {});
    ~TOracleSession();
    TOracleSession(const TOracleSession &) = delete;
    TOracleSession &operator=(const TOracleSession &) = delete;

    QString LogonDatabase;
    QString LogonUsername;
    QString LogonPassword;
    // Called while a server database is being reached at logon (see LogonParameters).
    std::function<void()> WhileConnecting;

    // Connects with the logon values. Throws EOracleError with the reason when it cannot.
    void LogOn();
    // Disconnects, rolling back whatever was not committed; nothing when not connected.
    void LogOff();
    bool Connected() const { return bool(m_backend); }
    // End the current transaction; nothing when not connected.
    void Commit();
    void Rollback();
    // Sends "set transaction read write" at the start of a write block.
    void BeginReadWrite();
    // Calls `handler` about every `intervalMs` while a long statement runs (see
    // Backend::setBusyHandler); the handler must not use the session. Empty: none.
    void setBusyHandler(std::function<void()> handler, int intervalMs = 40);

    // The connected engine; throws EOracleError "Not logged on" when there is none.
    Backend &backend() const;
    const WorkstationFormats &formats() const { return m_formats; }

private:
    WorkstationFormats m_formats;
    std::unique_ptr<Backend> m_backend;
};

} // namespace vardel::db
