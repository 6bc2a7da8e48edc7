/*
 * Declares the SQL and fields of the four data sets of the report-layout tab, and supplies the
 * checks their BeforePost handlers run. The rows and columns tables are both keyed by ID_POROCILA.
 * kindFilter narrows a set to one kind, and completeRow stamps that kind on rows that lack one, so
 * a caller must give both the same kind. The two identifier sets read entries of NRS_SIF selected
 * by SSF. beforePostSingleValue checks NZV through a check function and fills the code-list
 * columns of a row that has no SSF yet.
 */
#include "codelists/report_layout.h"

#include "common/errors.h"

namespace vardel::layout {

using db::FieldDef;
using db::FieldKind;

namespace {

// The key column shared by both report tables; completeRow reads and writes it by this name.
const QString kIdPorocila = QStringLiteral("ID_POROCILA");

} // namespace

const QStringList &formatNames()
{
    // A function-local static built on the first call. isKnownFormat, the column pick list and the
    // refusal message all read it, so their order and spelling agree.
    static const QStringList names = {QStringLiteral("StevilcnaVrednost"),
                                      QStringLiteral("TekstnaVrednost"),
                                      QStringLiteral("DatumVrednost")};
    return names;
}

bool isKnownFormat(const QString &format)
{
    // An empty FORMAT is not in the list, so a column left blank is refused too.
    return formatNames().contains(format, Qt::CaseSensitive);
}

void declareSIFVrstice(db::TOracleDataSet &set)
{
    set.setSQL({QStringLiteral("select N.*, N.rowid from NRS_VRSTICE N"),
                QStringLiteral("ORDER BY ID_POROCILA, IDVRSTICE")});
    // ID_POROCILA gets no caption and zero width, unlike the typed fields; its value comes from
    // completeRow.
    set.setFieldDefs({
        FieldDef{kIdPorocila, FieldKind::Integer, 0, {}, 0, false},
        FieldDef{QStringLiteral("IDVRSTICE"), FieldKind::Integer, 0, QStringLiteral("Št.vrstice"),
                 10, true},
        FieldDef{QStringLiteral("NAZIV"), FieldKind::Text, 255, QStringLiteral("Naziv"), 100, true},
    });
}

void declareSIFStolpci(db::TOracleDataSet &set)
{
    set.setSQL({QStringLiteral("select N.*, N.rowid from NRS_STOLPCI N"),
                QStringLiteral("ORDER BY ID_POROCILA, IDSTOLPCA")});
    set.setFieldDefs({
        FieldDef{kIdPorocila, FieldKind::Integer, 0, {}, 0, false},
        FieldDef{QStringLiteral("IDSTOLPCA"), FieldKind::Integer, 0, QStringLiteral("Št.stolpca"),
                 10, true},
        FieldDef{QStringLiteral("NAZIV"), FieldKind::Text, 255, QStringLiteral("Naziv"), 100, true},
        FieldDef{QStringLiteral("FORMAT"), FieldKind::Text, 20, QStringLiteral("Format"), 20, true},
    });
}

void declareMts(db::TOracleDataSet &set)
{
    // Only entries whose SSF is MatSteZav are selected; beforePostMts writes the same SSF into a
    // new row, so that row falls within this selection.
    set.setSQL({QStringLiteral("select N.rowid, N.* from NRS_SIF N"),
                QStringLiteral("where N.SSF='MatSteZav'")});
}

void declareSwift(db::TOracleDataSet &set)
{
    set.setSQL({QStringLiteral("select N.rowid, N.* from NRS_SIF N"),
                QStringLiteral("where N.SSF='OznakaZavezanca'")});
}

QString kindFilter(qint64 kind)
{
    // Kind 11 gives "ID_POROCILA = 11"; the kind is a number, so no quoting is needed.
    return QStringLiteral("ID_POROCILA = ") + QString::number(kind);
}

void completeRow(db::TOracleDataSet &set, qint64 kind)
{
    const db::TField field = set.Field(kIdPorocila);
    // A row that already has a non-zero kind keeps it, even when it differs from `kind`.
    if (!field.IsNull() && field.AsInteger() != 0)
        return;
    // This comes after the early return, so an existing row can be edited with no kind shown; only
    // a new row needs one.
    if (kind == 0)
        throw Exception(QStringLiteral("Najprej izberite poročilo."));
    set.setFieldValue(kIdPorocila, kind);
}

ColumnCheck checkColumn(db::TOracleDataSet &set, qint64 kind)
{
    // FORMAT is checked before completeRow runs, so an unknown FORMAT is refused even when no kind
    // is shown, and no kind is written into a cancelled row.
    if (!isKnownFormat(set.Field(QStringLiteral("FORMAT")).AsString())) {
        // The row is cancelled here, but nothing is thrown; the caller raises the message when it
        // sees Refuse.
        set.Cancel();
        return ColumnCheck::Refuse;
    }
    completeRow(set, kind);
    return ColumnCheck::Store;
}

QString checkRegistrationNumber(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Vpišite matično številko.");
    // Only ASCII 0 to 9 pass, so spaces, signs and digits of other scripts are refused; no length
    // is checked.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Matična številka sme vsebovati le števke.");
    }
    return {};
}

QString checkSwift(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Vpišite oznako zavezanca (SWIFT).");
    // size() counts UTF-16 code units; only this upper bound is checked, not which characters are
    // used.
    if (text.size() > 11)
        return QStringLiteral("Oznaka zavezanca (SWIFT) ima lahko največ 11 znakov.");
    return {};
}

namespace {

void beforePostSingleValue(db::TOracleDataSet &set, const QString &list,
                           QString (*check)(const QString &))
{
    // Both identifier sets keep the typed value in NZV; the check function passed in picks the
    // rule.
    const QString reason = check(set.Field(QStringLiteral("NZV")).AsString());
    if (!reason.isEmpty()) {
        // The edit is cancelled before the exception leaves, so the refused value is not left
        // pending in the set.
        set.Cancel();
        throw Exception(reason + QStringLiteral(" Sprememba ni shranjena."));
    }
    const QString ssf = QStringLiteral("SSF");
    // A row that already has an SSF is an existing entry and is stored as typed; only a new row
    // gets the columns below.
    if (!set.Field(ssf).IsNull())
        return;
    set.setFieldValue(ssf, list);
    set.setFieldValue(QStringLiteral("SIF"), 1);
    set.setFieldValue(QStringLiteral("PARENT"), 0);
    // The flag column follows NZV; the program writes "D" into it and never names it.
    const int flag = set.fieldIndex(QStringLiteral("NZV")) + 1;
    // These bounds keep the index inside the field list, so nothing is written when NZV is the
    // last column or the index is not positive.
    if (flag > 0 && flag < set.fieldCount())
        set.setFieldValue(set.fieldName(flag), QStringLiteral("D"));
}

} // namespace

void beforePostMts(db::TOracleDataSet &set)
{
    // The list name matches the SSF in the where clause of declareMts.
    beforePostSingleValue(set, QStringLiteral("MatSteZav"), &checkRegistrationNumber);
}

void beforePostSwift(db::TOracleDataSet &set)
{
    beforePostSingleValue(set, QStringLiteral("OznakaZavezanca"), &checkSwift);
}

} // namespace vardel::layout
