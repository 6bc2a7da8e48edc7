#pragma once
// The access layer through which every database operation runs: the session, statements
// (TOracleQuery) and buffered data sets (TOracleDataSet), with Oracle's behaviour whatever the
// engine underneath (see backend.h). Callers include this one header.

#include "db/data_set.h"
#include "db/oracle_session.h"
#include "db/statement.h"
#include "db/write_block.h"
