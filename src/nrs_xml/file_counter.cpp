/*
 * Keeps the per-year file counter in NRS_SIF and turns its value into export file names.
 * ensureCounterRow creates the year's row on first use, saveNumbered advances the counter inside a
 * write transaction, skips numbers whose files already exist, and writes the document; it commits
 * only for a valid document. Names are built by exportFileName, which refuses registration numbers
 * unfit for a file name, and numberText pads the counter to four digits both there and in the
 * folder search, so the two always agree.
 */
#include "nrs_xml/file_counter.h"

#include "common/errors.h"
#include "common/file_writer.h"
#include "db/session.h"

#include <QDir>

namespace vardel::nrs {

QString counterYear(const QDateTime &moment)
{
    // Only the last two digits of the year: 2009 gives "09", 2010 gives "10".
    return moment.date().toString(QStringLiteral("yy"));
}

QString counterSelectStatement(const QString &yy)
{
    // NZV is stored as text, so the select casts it to read it as a number.
    return QStringLiteral(" select Cast(NZV as Integer) from NRS_SIF WHERE SSF='StDatoteke' and "
                          "KRT='") +
           yy + QStringLiteral("' ");
}

QString counterInsertStatement(const QString &yy)
{
    // The new row's counter value is 1, so the year's first file is numbered 1 once advance and
    // readCounter have run.
    return QStringLiteral(" INSERT INTO NRS_SIF VALUES ('StDatoteke', 1, '") + yy +
           QStringLiteral("', 1, 'D', 0 ) ");
}

QString counterAdvanceStatement(const QString &yy)
{
    // The value stays text: it is cast to a number, increased and cast back, e.g. "7" becomes "8".
    return QStringLiteral(" UPDATE NRS_SIF set NZV = CAST((CAST(NZV as INTEGER)+1) as "
                          "VARCHAR(50)) WHERE SSF='StDatoteke' AND KRT='") +
           yy + QStringLiteral("' ");
}

QStringList counterQueryStatement(const QString &yy)
{
    return {
        QStringLiteral(" SELECT NZV, (select NVL(MAX(ID_POROCILA),-1)+1 FROM NRS_DOG "),
        QStringLiteral(" WHERE ID_POROCILA_PARENT=0 "),
        QStringLiteral(" ) AS MAXIdPor, (select KRT from NRS_SIF WHERE SSF='Porocila' and  "
                       "SIF=0) as PorNZV, "),
        QStringLiteral(" (select NZV from NRS_SIF WHERE SSF='MatSteZav') as MatSteZav, "),
        QStringLiteral(" (select Cast(NZV as Integer) from NRS_SIF WHERE SSF='StDatoteke' and "
                       "KRT='") +
            yy + QStringLiteral("') as MaxStDat "),
        QStringLiteral(" FROM NRS_SIF "),
        QStringLiteral(" where SSF='OznakaZavezanca' "),
    };
}

bool ensureCounterRow(db::TOracleSession &session, db::TOracleDataSet &scratch, const QString &yy)
{
    // Closes the scratch set, swaps in the select and clears its binds before running it; leaves
    // the set closed and answers true when the year has no row.
    const auto missing = [&] {
        scratch.Close();
        scratch.setSQL({counterSelectStatement(yy)});
        scratch.ClearBinds();
        scratch.Open();
        const bool none = scratch.IsEmpty();
        scratch.Close();
        return none;
    };
    // The common case, a row already there, costs one select and no transaction.
    if (!missing())
        return false;
    // Looked for again inside a write transaction: two exports that both found no row would
    // each create one, and the year would have two counters.
    session.BeginReadWrite();
    try {
        const bool create = missing();
        if (create) {
            scratch.setSQL({counterInsertStatement(yy)});
            scratch.ClearBinds();
            scratch.ExecuteSQL();
        }
        // Committed even when the second look found a row another export had just inserted; then
        // nothing was written and false is returned.
        session.Commit();
        return create;
    } catch (...) {
        session.Rollback();
        throw;
    }
}

namespace {

void advance(db::TOracleQuery &uBrojac, const QString &yy)
{
    // The query is closed and its text replaced each time, so it can be reused for every advance
    // of one save.
    uBrojac.Close();
    uBrojac.SQL().clear();
    uBrojac.SQL() << counterAdvanceStatement(yy);
    uBrojac.Execute();
}

qint64 readCounter(db::TOracleDataSet &scratch, const QString &yy)
{
    scratch.Close();
    scratch.setSQL({counterSelectStatement(yy)});
    scratch.ClearBinds();
    scratch.Open();
    // Reached only when the row vanished after ensureCounterRow, since the advance before it does
    // not create a row.
    if (scratch.IsEmpty())
        throw Exception(QStringLiteral("Napaka! Števca datotek za leto %1 ni v šifrantu.").arg(yy));
    const qint64 value = scratch.FieldByIndex(0).AsInteger();
    scratch.Close();
    return value;
}

QString numberText(qint64 counter)
{
    // The same digits as the file name: at least four, the sign before them.
    const quint64 magnitude = counter < 0 ? quint64(0) - quint64(counter) : quint64(counter);
    QString number = QString::number(magnitude).rightJustified(4, QLatin1Char('0'));
    if (counter < 0)
        number.prepend(QLatin1Char('-'));
    return number;
}

} // namespace

bool exportNumberTaken(const QString &folder, qint64 counter, const QString &yy)
{
    const QString tail =
        QLatin1Char('_') + numberText(counter) + QLatin1Char('_') + yy + QStringLiteral(".xml");
    // The wildcard stands for any registration number: counter 7 in year "09" matches
    // "KALIN01_*_0007_09.xml" and "PRILO01_*_0007_09.xml".
    const QStringList patterns = {QLatin1String(kNumericFilePrefix) + QLatin1Char('*') + tail,
                                  QLatin1String(kAnnexFilePrefix) + QLatin1Char('*') + tail};
    // Hidden and system files count too, so they also block a number.
    return !QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

ExportedFile saveNumbered(db::TOracleSession &session, db::TOracleQuery &uBrojac,
                          db::TOracleDataSet &scratch, const ExportName &name,
                          const QByteArray &text, bool valid)
{
    // Guards against a folder that answers "taken" for every name.
    constexpr int kMostSkipped = 100000;
    const QDir folder(name.folder);
    session.BeginReadWrite();
    try {
        advance(uBrojac, name.yy);
        // The advance already raised the counter, so one less is the value it held: with NZV "7"
        // the advance makes it 8 and this file gets number 7, and the committed 8 names the next
        // export.
        qint64 counter = readCounter(scratch, name.yy) - 1;
        for (int skipped = 0;; ++skipped) {
            if (skipped > kMostSkipped)
                throw Exception(QStringLiteral("Napaka! V mapi %1 ni prostega imena za izvoz.")
                                    .arg(QDir::toNativeSeparators(name.folder)));
            // A taken number is skipped by advancing the stored counter and the local one
            // together, so the stored value stays one above the number tried.
            if (!exportNumberTaken(name.folder, counter, name.yy)) {
                const QString path = folder.filePath(
                    exportFileName(name.prefix, name.registration, counter, name.yy,
                                   valid ? QStringLiteral(".xml") : QStringLiteral(".bad")));
                // An invalid document may replace an older ".bad" file of that number; the
                // rollback also undoes every skip, so the next export tries the same numbers
                // again.
                if (!valid) {
                    writeFileAtomically(path, text, ExistingFile::Replace);
                    session.Rollback(); // the counter stays: the number is used again
                    return {path, counter};
                }
                // Keep refuses an existing name, which can appear between the folder check and the
                // write; then the loop moves to the next number.
                if (writeFileAtomically(path, text, ExistingFile::Keep)) {
                    session.Commit();
                    return {path, counter};
                }
            }
            advance(uBrojac, name.yy);
            ++counter;
        }
    } catch (...) {
        session.Rollback();
        throw;
    }
}

void checkFileNamePart(const QString &registration)
{
    const auto refuse = [&registration](const QString &why) {
        return Exception(QStringLiteral("Napaka! Matične številke zavezanca '%1' ni mogoče "
                                        "uporabiti v imenu datoteke: %2")
                             .arg(registration, why));
    };
    if (registration.isEmpty())
        throw refuse(QStringLiteral("je prazna."));
    // Separators and the characters the workstations' file systems refuse in a name.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : registration) {
        // Refuses the C0 controls, DEL and the C1 range 0x80 to 0x9f.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f ||
            (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            throw refuse(QStringLiteral("vsebuje kontrolni znak."));
        if (forbidden.contains(c))
            throw refuse(
                QStringLiteral("vsebuje znak '%1', ki v imenu datoteke ni dovoljen.").arg(c));
    }
    // Any ".." in the value is refused, e.g. "1..2" as well as "..".
    if (registration.contains(QLatin1String("..")))
        throw refuse(QStringLiteral("vsebuje '..'."));
}

QString exportFileName(const QString &prefix, const QString &registration, qint64 counter,
                       const QString &yy, const QString &extension)
{
    // The check runs before the name is composed, so a refused registration number throws and no
    // name is returned.
    checkFileNamePart(registration);
    // The number format "0000.": at least four digits, the sign before them.
    const QString number = numberText(counter);
    return prefix + registration + QLatin1Char('_') + number + QLatin1Char('_') + yy + extension;
}

} // namespace vardel::nrs
