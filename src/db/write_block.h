#pragma once
// Write blocks: a read-write transaction that commits at the end and rolls back on error.

#include "db/oracle_session.h"

#include <functional>

namespace vardel::db {

// A write block: the read-write transaction is declared on construction (outside the error
// guard: its failure reaches the caller and the block does not run); commit() ends it;
// leaving the scope without commit() rolls it back.
class WriteBlock
{
public:
    explicit WriteBlock(TOracleSession &session);
    ~WriteBlock();
    WriteBlock(const WriteBlock &) = delete;
    WriteBlock &operator=(const WriteBlock &) = delete;
    void commit();

private:
    TOracleSession &m_session;
    bool m_done = false;
};

// What a write block does with an error after its rollback.
enum class OnWriteError
{
    Drop, // no message; the caller goes on as after the block
    Raise // passed on to the caller (and so to the user)
};

// Runs `statements` as one write block. Returns false when an error was dropped.
bool runWriteBlock(TOracleSession &session, OnWriteError ending,
                   const std::function<void()> &statements);

} // namespace vardel::db
