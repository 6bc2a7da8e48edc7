#pragma once
// Annex records in the database: the annex (NRS_DOG_NN), the values of its kinds
// (NRS_DOG_NN_DETAILS, one MASTER row per annex and kind anchoring the kind's detail lines) and
// the numbered detail lines (NRS_DOG_NN_DETAILS1). The statement texts, the numbering and the
// writes; every write operation is one write block, so an error leaves nothing half-written.
// No widgets.

#include "annex/annex_catalogue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace vardel::db {
class TOracleSession;
}

namespace vardel::annex {

// --- Statement texts ----------------------------------------------------------------------
// Ids, kinds and line numbers are bare integers; names and values are written inside the
// statements' quotes with every quote doubled.

// The MASTER row of an annex and kind, as the line statements name it.
QString masterSubquery(qint64 id, int kind);
QString masterRowQuery(qint64 id, int kind);
QString lineNumbersQuery(qint64 id, int kind);
QString annexOrdinalQuery(int kind);
QString nextLineNumberQuery(const QString &master);
QString annexValueQuery(qint64 id, int kind, const QString &name);
QString annexValueUpdate(qint64 id, int kind, const QString &name, const QString &value);
QString annexValueInsert(qint64 id, int kind, const QString &name, const QString &value,
                         const QString &type);
QString lineValueQuery(const QString &master, qint64 line, const QString &name);
QString lineValueUpdate(const QString &master, qint64 line, const QString &name,
                        const QString &value);
QString lineValueInsert(const QString &master, qint64 line, const QString &name,
                        const QString &value, const QString &type);
QString annexInsert(QDate day, const QDateTime &now, const QString &registration,
                    const QString &remark);
QString annexUpdate(qint64 id, QDate day, const QString &registration, const QString &remark);
QString storedValueUpdate(qint64 idDogNnDet, const QString &value);
QString storedLineValueUpdate(qint64 idDogNnDet1, const QString &value);
QString kindLinesDelete(qint64 id, int kind);
QString kindValuesDelete(qint64 id, int kind);
QString lineDelete(qint64 id, int kind, qint64 line);

// The statement lines of the tab's data sets.
QStringList annexListLines();
QStringList kindValuesLines();
QStringList lineValuesLines();
inline constexpr const char *kBlankAnnexQuery = "SELECT * FROM NRS_DOG_NN WHERE ID_DOG_NN=0";
inline constexpr const char *kFirmCodeQuery = "SELECT SWIFT FROM OSB WHERE SFOSB=2";

// --- The annex record's check ------------------------------------------------------------------

// The check of the annex dialog's values, stopping at the first failure: the day, the
// registration number (required, a whole number, the format "7(n)" of the annex document, at
// most seven digits) and the remark (it fits OPOMBA).
AnnexCheck checkAnnexRecord(const QString &day, const QString &registration, const QString &remark,
                            const WorkstationFormats &formats);
inline constexpr int kRemarkWidth = 100;

// --- Reading and writing --------------------------------------------------------------------

class AnnexStore
{
public:
    explicit AnnexStore(db::TOracleSession &session) : m_session(session) {}

    bool MasterRowExists(qint64 id, int kind);
    // The number of annexes that already have the kind, plus one.
    qint64 NextAnnexOrdinal(int kind);
    // The highest line number under `master`, plus one.
    qint64 NextLineNumber(const QString &master);
    // The firm's SWIFT code; empty when OSB has no row for the firm.
    QString FirmCode();
    // The line numbers of an annex and kind, in order.
    std::vector<qint64> LineNumbers(qint64 id, int kind);

    // One value of a kind: in change mode updated, or inserted when the kind lacks it;
    // otherwise inserted. Runs inside the caller's write block.
    void SaveAnnexValue(qint64 id, int kind, bool change, const QString &value, const QString &name,
                        const QString &type);
    // One value of a line, likewise.
    void SaveLineValue(const QString &master, qint64 line, bool change, const QString &value,
                       const QString &name, const QString &type);

    // The annex itself: a new one (`id` 0) or a change. `registration` holds digits only.
    void saveAnnex(qint64 id, QDate day, const QString &registration, const QString &remark);
    // A kind's header values, with the MASTER row when the kind has none yet.
    void saveKindValues(qint64 id, int kind, bool change, const std::vector<AnnexValue> &values);
    // A detail line: a new one (`line` 0, numbered inside the write) or a change of `line`.
    // Returns the line's number. Throws when the kind has no MASTER row to hang the line on.
    qint64 saveLine(qint64 id, int kind, qint64 line, const std::vector<AnnexValue> &values);
    // One stored value changed from a grid.
    void updateValue(qint64 idDogNnDet, const QString &value);
    void updateLineValue(qint64 idDogNnDet1, const QString &value);
    // A kind with its lines and its MASTER row; a single line.
    void deleteKind(qint64 id, int kind);
    void deleteLine(qint64 id, int kind, qint64 line);

    // The refusal of a line whose kind has no values yet.
    static QString noMasterMessage();

private:
    bool exists(const QString &query);
    void run(const QString &statement);

    db::TOracleSession &m_session;
};

} // namespace vardel::annex
