#include "db/write_block.h"

namespace vardel::db {

WriteBlock::WriteBlock(TOracleSession &session) : m_session(session)
{
    m_session.BeginReadWrite();
}

WriteBlock::~WriteBlock()
{
    if (!m_done) {
        try {
            m_session.Rollback();
        } catch (...) {
            // A failed rollback while unwinding: the original error is what the user reads.
        }
    }
}

void WriteBlock::commit()
{
    m_session.Commit();
    m_done = true;
}

bool runWriteBlock(TOracleSession &session, OnWriteError ending,
                   const std::function<void()> &statements)
{
    WriteBlock block(session);
    try {
        statements();
        block.commit();
        return true;
    } catch (...) {
        if (ending == OnWriteError::Raise)
            throw;
        return false; // rolled back by the block's destructor
    }
}

} // namespace vardel::db
