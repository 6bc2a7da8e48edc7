#pragma once
// Annexes and the file counter set up for the export tests through the program's own
// statements (the annex records' store, the tab's data sets, the counter statements), so the
// rows are exactly what the tab and the exports write and read.

#include "db/session.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace vardel::test {

class AnnexSeed
{
public:
    using Values = QMap<QString, QString>;

    explicit AnnexSeed(db::TOracleSession &session) : m_session(session) {}

    // A new annex with its day and registration number (as typed); returns its id.
    qint64 annex(const QString &registration = QStringLiteral("1234567"),
                 QDate day = QDate(2008, 12, 31));
    // The kind's header values as the entry dialog saves them: typical values, `values`
    // replacing some of them.
    void kind(qint64 id, int kind, const Values &values = {});
    // A new detail line of the kind (typical values for line `typicalOf`, `values` replacing
    // some); returns its number.
    qint64 line(qint64 id, int kind, const Values &values = {}, qint64 typicalOf = 0);
    // The kind's header values and its lines: two, or three for "Preklic".
    void fullKind(qint64 id, int kind);
    void deleteLine(qint64 id, int kind, qint64 line);

    // A stored value replaced without any check, as another program might have left it.
    void storeValue(qint64 id, int kind, const QString &name, const QString &value);
    void storeLineValue(qint64 id, int kind, qint64 line, const QString &name,
                        const QString &value);

    // The typical value of a field: a header field (`line` 0) or a field of line `line`.
    static QString typical(int kind, const QString &name, qint64 line);

    // The code list's registration number, changed as the settings tab changes it.
    void setRegistration(const QString &registration);

private:
    db::TOracleSession &m_session;
};

// The year's file counter, which must not exist yet, created and advanced to `value` by the
// counter's own statements, committed.
void setFileCounter(db::TOracleSession &session, const QString &yy, qint64 value);
// The year's counter as another connection to `database` sees it: only what is committed
// ("(ni vrstice)" when there is no counter row).
QString committedFileCounter(const QString &database, const QString &yy);
// Whether the session is outside a transaction: a write block can begin.
bool sessionFree(db::TOracleSession &session);

} // namespace vardel::test
