/*
 * Reads pasted or file rows of cells and decides for each cell whether to add it, change it, leave
 * it or refuse it, measured against the report's layout and stored cells. It then writes the
 * accepted cells. readSourceCells recognises two shapes: a list (a row code, optional names, a
 * column code and a value per row) or a block (row codes down the first column, column codes
 * across the first row). previewCells reads the layout and stored cells and hands them to
 * decideCells, which runs its four steps in order. writeCells issues one INSERT per Add and one
 * UPDATE per Change inside one runWriteBlock call and rethrows any failure with a message that the
 * cells were not written.
 */
#include "reports/cell_import.h"

#include "checks/format_check.h"
#include "db/literals.h"
#include "db/schema.h"
#include "db/session.h"
#include "nrs_xml/numeric_export.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace vardel::cells {

namespace {

bool blank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// The number of fields of a row without its blank fields at the end.
qsizetype usedFields(const QStringList &row)
{
    qsizetype n = row.size();
    // For example, {"1", "5", " ", ""} gives 2.
    while (n > 0 && blank(row[n - 1]))
        --n;
    return n;
}

QString fieldAt(const QStringList &row, qsizetype index)
{
    // A missing field reads as empty, so a short row is refused later as blank rather than indexed
    // past its end.
    return index < row.size() ? row[index] : QString();
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Blanks that spreadsheet programs write between groups of thousands: the space, the no-break
// space, the narrow no-break space and the thin space.
bool isGroupBlank(QChar c)
{
    const char16_t u = c.unicode();
    // The ASCII space and U+00A0, U+202F and U+2009.
    return u == u' ' || u == 0x00A0 || u == 0x202F || u == 0x2009;
}

// The parts of a number whose integer part is grouped: the separator (0 when the integer part
// is not grouped correctly or not at all), the number of groups after the first and whether a
// fraction follows after the decimal separator `decimal`.
struct Grouping
{
    QChar separator;
    int groups = 0;
    bool fraction = false;
};

// Reads an optional sign and one to three leading digits, then runs of the separator followed by
// exactly three digits. With decimal ',', "1.234.567,5" gives separator '.', 2 groups and a
// fraction. "12345" has no separator and gives nothing, and "1.23" fails on a two-digit group.
Grouping grouping(QStringView text, QChar decimal)
{
    Grouping g;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    const qsizetype lead = i - start;
    if (lead < 1 || lead > 3 || i == text.size())
        return {};
    const QChar separator = text[i];
    // A full stop may group digits only when the decimal separator is not itself a full stop; the
    // blanks always may. With decimal '.', "1.234" is therefore not grouped.
    if ((separator != u'.' || decimal == u'.') && !isGroupBlank(separator))
        return {};
    int groups = 0;
    // Every later group must use the same separator as the first.
    while (i < text.size() && text[i] == separator) {
        qsizetype j = i + 1;
        while (j < text.size() && isAsciiDigit(text[j]))
            ++j;
        if (j - i - 1 != 3)
            return {};
        ++groups;
        i = j;
    }
    if (i < text.size()) {
        // Only the fraction may follow: the decimal separator and digits, an exponent.
        if (text[i] != decimal)
            return {};
        for (qsizetype j = i + 1; j < text.size(); ++j) {
            if (!isAsciiDigit(text[j]) && text[j] != u'e' && text[j] != u'E' && text[j] != u'+' &&
                text[j] != u'-')
                return {};
        }
        g.fraction = true;
    }
    g.separator = separator;
    g.groups = groups;
    return g;
}

// A full stop used as a decimal point for certain: digits, one full stop, a number of digits
// other than three (or an exponent), no comma ("12.5", "0.25", "1.5E3").
bool decimalPoint(QStringView text)
{
    // Three digits after the stop do not match, because "12.345" could just as well be thousands.
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?\\d+\\.(\\d{1,2}|\\d{4,}|\\d+[eE][+-]?\\d+)$"));
    return pattern.match(text).hasMatch();
}

// How a typed number is read: `text` is the number without its thousands separators.
struct TypedNumber
{
    enum Reading
    {
        Plain,    // no thousands separators (the text is not checked further here)
        Grouped,  // thousands separators removed
        Ambiguous // a full stop that may be a decimal point
    };
    Reading reading = Plain;
    QString text;
};

// A number as a Slovenian user writes it (see the header); `dotsGroup`: other numbers of the
// input group their thousands with full stops for certain.
TypedNumber readTypedNumber(QStringView text, bool dotsGroup, QChar decimal)
{
    // A Plain reading returns the trimmed text untouched, for example "1234,5".
    const QStringView trimmed = text.trimmed();
    const Grouping g = grouping(trimmed, decimal);
    if (g.groups == 0)
        return {TypedNumber::Plain, trimmed.toString()};
    QString plain;
    plain.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (c != g.separator)
            plain += c;
    }
    // The reading is certain when the separator is a blank, when there is a fraction ("1.234,5")
    // or when there is more than one group ("1.234.567"). Only a single full-stop group without a
    // fraction, such as "1.234", stays open, and dotsGroup can still settle it.
    const bool certain = g.separator != u'.' || g.fraction || g.groups > 1;
    return {certain || dotsGroup ? TypedNumber::Grouped : TypedNumber::Ambiguous, plain};
}

// Whether the numbers `values` group thousands with full stops for certain and none of them
// uses a full stop as a decimal point.
bool dotsGroupThousands(const std::vector<QStringView> &values, QChar decimal)
{
    if (decimal != u',')
        return false; // a full stop is the decimal separator itself
    bool grouped = false;
    for (const QStringView value : values) {
        const QStringView text = value.trimmed();
        // One value such as "12.5" anywhere in the input makes the whole input not dot-grouped, so
        // a "1.234" elsewhere stays ambiguous.
        if (decimalPoint(text))
            return false;
        const Grouping g = grouping(text, decimal);
        // Only separators that readTypedNumber would call certain count as evidence.
        grouped |= g.separator == u'.' && (g.fraction || g.groups > 1);
    }
    return grouped;
}

// The width of VREDNOST_T in characters, as the schema describes it.
int textWidth()
{
    // Looked up once, on the first call; 4000 is used when the schema lists no such table or
    // column.
    static const int width = [] {
        for (const db::TableDef &table : db::schemaTables()) {
            if (std::strcmp(table.name, "NRS_DOG_DETAILS") != 0)
                continue;
            for (const db::ColumnDef &column : table.columns) {
                if (std::strcmp(column.name, "VREDNOST_T") == 0)
                    return column.width;
            }
        }
        return 4000;
    }();
    return width;
}

qsizetype codePoints(QStringView text)
{
    qsizetype n = 0;
    // Low surrogates are not counted, so a character outside the Basic Multilingual Plane counts
    // once, as the width in characters requires.
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

// A day as spreadsheet programs write it, in the short date form the check reads (with the
// date separator `separator`): yyyy-mm-dd turned round, and with full stops the blanks after
// them removed ("5. 3. 2025").
QString typedDay(QStringView value, QChar separator)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression spaced(
        QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{2}|\\d{4})$"));
    const QStringView text = value.trimmed();
    // With separator '.', "2025-03-05" becomes "05.03.2025".
    if (const auto m = iso.match(text); m.hasMatch())
        return m.captured(3) + separator + m.captured(2) + separator + m.captured(1);
    // Used only when the date separator is '.', where "5. 3. 2025" becomes "5.3.2025". Any other
    // input is returned exactly as given, blanks included.
    if (const auto m = spaced.match(text); separator == u'.' && m.hasMatch())
        return m.captured(1) + separator + m.captured(2) + separator + m.captured(3);
    return value.toString();
}

// The text the cell dialog lists for a row or column: code, '-', name.
QString itemText(qint64 code, const QString &name)
{
    // For example, 12 and "Znesek" give "12-Znesek".
    return QString::number(code) + u'-' + name;
}

// What a stored cell holds in the value column of `kind`, as the grid shows it.
QString storedText(const StoredCell &cell, CellValueKind kind)
{
    switch (kind) {
    case CellValueKind::Number:
        return cell.numberText;
    case CellValueKind::Date:
        return cell.date;
    case CellValueKind::Text:
        return cell.text;
    }
    return {};
}

bool sameValue(const StoredCell &cell, CellValueKind kind, const QString &value,
               const WorkstationFormats &formats)
{
    switch (kind) {
    case CellValueKind::Number: {
        // Compared as the grid shows numbers (fifteen significant digits): a value exported
        // and read back is the same value.
        const std::optional<double> number = formats.parseNumber(value);
        // Both values must be present, so a stored null never equals a typed number.
        return cell.number && number &&
               formats.formatNumber(*cell.number) == formats.formatNumber(*number);
    }
    case CellValueKind::Date: {
        const auto stored = formats.parseDate(cell.date);
        // A stored day that cannot be parsed is compared as raw text.
        return stored ? stored == formats.parseDate(value) : cell.date == value;
    }
    case CellValueKind::Text:
        return cell.text == value;
    }
    return false;
}

// " '" + text + "' " for the value column of `kind`, ", null " for the two others, in the
// order VREDNOST_S, VREDNOST_D, VREDNOST_T.
QString valuePieces(CellValueKind kind, const QString &value)
{
    QString pieces;
    for (const CellValueKind column :
         {CellValueKind::Number, CellValueKind::Date, CellValueKind::Text}) {
        // For a Date cell with "05.03.2025" this gives ", null , '05.03.2025' , null "; the value
        // passes through db::QuotedText inside the quotes.
        pieces += column == kind
                      ? QStringLiteral(", '") + db::QuotedText(value) + QStringLiteral("' ")
                      : QStringLiteral(", null ");
    }
    return pieces;
}

} // namespace

std::optional<qint64> readCode(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    // Requires 1 to 18 digits, so the value fits in qint64, followed by the end of the text or
    // '-'. "12-Znesek" and "12" give 12; "12a" and "-5" give nothing.
    if (i == 0 || i > 18 || (i < text.size() && text[i] != u'-'))
        return std::nullopt;
    return text.first(i).toLongLong();
}

SourceCells readSourceCells(const TextRows &rows)
{
    SourceCells source;
    std::vector<qsizetype> used; // rows with any content
    // Rows without content are skipped, but their indexes remain, so line numbers (index + 1)
    // match the input.
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        if (usedFields(rows[size_t(i)]) > 0)
            used.push_back(i);
    }
    if (used.empty())
        return source;
    const QStringList &first = rows[size_t(used.front())];
    size_t firstData = 0;
    // When the first used row begins with a code, it is a list without a title row. Otherwise the
    // first row is either a block's column codes or a list's titles, and it is skipped.
    if (readCode(first[0])) {
        source.shape = InputShape::List;
    } else {
        bool codes = false;
        bool others = false;
        for (qsizetype j = 1; j < first.size(); ++j) {
            if (blank(first[j]))
                continue;
            (readCode(first[j]) ? codes : others) = true;
        }
        // A first row "", "1", "2", "3" gives a Block. "IDVRSTICE", "Vrstica", … has non-code
        // fields and gives a List whose title row is skipped.
        source.shape = codes && !others ? InputShape::Block : InputShape::List;
        firstData = 1; // the codes of the block's columns, or a title row
    }

    if (source.shape == InputShape::Block) {
        for (size_t u = firstData; u < used.size(); ++u) {
            const QStringList &row = rows[size_t(used[u])];
            for (qsizetype j = 1; j < row.size(); ++j) {
                // Blank block cells are counted, not imported, so they never clear a stored value.
                if (blank(row[j])) {
                    ++source.emptyBlockCells;
                    continue;
                }
                // The block cell's column number is j + 1, and its column text comes from the
                // header row at the same position.
                source.cells.push_back(
                    {int(used[u]) + 1, int(j) + 1, row[0], fieldAt(first, j), row[j], QString()});
            }
        }
        return source;
    }

    // A list: three fields, or five when its first row (the title, when there is one) has as
    // many.
    const bool withNames = usedFields(first) >= 5;
    const qsizetype width = withNames ? 5 : 3;
    const qsizetype valueField = width - 1;
    const qsizetype columnField = withNames ? 2 : 1;
    const QString expected = withNames
                                 ? QStringLiteral("oznaka vrstice, naziv vrstice, oznaka stolpca, "
                                                  "naziv stolpca, vrednost")
                                 : QStringLiteral("oznaka vrstice, oznaka stolpca, vrednost");
    for (size_t u = firstData; u < used.size(); ++u) {
        const QStringList &row = rows[size_t(used[u])];
        const qsizetype n = usedFields(row);
        SourceCell cell{int(used[u]) + 1,          int(valueField) + 1,      row[0],
                        fieldAt(row, columnField), fieldAt(row, valueField), QString()};
        // Refuses a row with more fields than the width, or one that does not reach the column
        // field. In a three-field list, a row holding only "5" has n = 1 and is refused. A row
        // with a row and column but a blank value passes here and is judged with the value.
        if (n > width || n <= columnField)
            cell.problem = QStringLiteral("V vrstici je polj: %1; pričakovanih je %2 (%3).")
                               .arg(n)
                               .arg(width)
                               .arg(expected);
        source.cells.push_back(std::move(cell));
    }
    return source;
}

ReportLayout readLayout(db::TOracleSession &session, qint64 kind)
{
    ReportLayout layout;
    db::TOracleQuery q(session);
    // The same query serves two passes, rows and then columns, with its binds cleared in between.
    for (const bool rows : {true, false}) {
        q.Close();
        q.ClearBinds();
        q.SQL() = QStringList{rows ? QStringLiteral("select * from NRS_Vrstice")
                                   : QStringLiteral("select * from NRS_Stolpci"),
                              QStringLiteral("where ID_POROCILA=:ID_POROCILA")};
        q.DeclareBind(QStringLiteral("ID_POROCILA"), db::BindKind::Integer);
        q.BindValue(QStringLiteral("ID_POROCILA"), kind);
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            const QString name = q.FieldText(QStringLiteral("NAZIV"));
            // Keyed by code; a repeated code keeps the last name read.
            if (rows)
                layout.rows[q.FieldInteger(QStringLiteral("IDVRSTICE"))] = name;
            else
                layout.columns[q.FieldInteger(QStringLiteral("IDSTOLPCA"))] = {
                    name, q.FieldText(QStringLiteral("FORMAT"))};
        }
    }
    q.Close();
    return layout;
}

std::vector<StoredCell> readStoredCells(db::TOracleSession &session, qint64 kind, qint64 number)
{
    const std::unique_ptr<db::TOracleDataSet> set = nrs::createPorociloDetails(session);
    set->BindValue(QStringLiteral("POROCILO"), kind);
    set->BindValue(QStringLiteral("ID_POROCILA"), number);
    set->Open();
    std::vector<StoredCell> cells;
    cells.reserve(size_t(set->RecordCount()));
    for (set->First(); !set->Eof(); set->Next()) {
        StoredCell cell;
        cell.row = set->Field(QStringLiteral("IDVRSTICE")).AsInteger();
        cell.column = set->Field(QStringLiteral("IDSTOLPCA")).AsInteger();
        // The stored day of each cell is what step 4 compares with the report's day.
        cell.day = set->Field(QStringLiteral("DAN")).AsDateTime().date();
        const db::TField s = set->Field(QStringLiteral("VREDNOST_S"));
        if (!s.IsNull()) {
            cell.number = s.AsFloat();
            // Formatted the way the grid shows numbers, so old values in the preview read as the
            // user sees them.
            cell.numberText = session.formats().formatNumber(*cell.number);
        }
        cell.date = set->Field(QStringLiteral("VREDNOST_D")).AsString();
        cell.text = set->Field(QStringLiteral("VREDNOST_T")).AsString();
        cells.push_back(std::move(cell));
    }
    set->Close();
    return cells;
}

int ImportPreview::count(Decision decision) const
{
    return int(std::count_if(decisions.begin(), decisions.end(),
                             [decision](const CellDecision &d) { return d.decision == decision; }));
}

const CellDecision *ImportPreview::firstRefused() const
{
    const auto it = std::find_if(decisions.begin(), decisions.end(), [](const CellDecision &d) {
        return d.decision == Decision::Refuse;
    });
    return it == decisions.end() ? nullptr : &*it;
}

QString ImportPreview::countsText() const
{
    return QStringLiteral("Dodane: %1, spremenjene: %2, nespremenjene: %3, zavrnjene: %4.")
        .arg(count(Decision::Add))
        .arg(count(Decision::Change))
        .arg(count(Decision::Unchanged))
        .arg(count(Decision::Refuse));
}

ImportPreview decideCells(const SourceCells &source, const ReportLayout &layout,
                          const std::vector<StoredCell> &stored, QDate reportDay,
                          const WorkstationFormats &formats)
{
    ImportPreview preview;
    preview.emptyBlockCells = source.emptyBlockCells;
    std::vector<CellDecision> &decisions = preview.decisions;
    decisions.reserve(source.cells.size());
    auto refuse = [](CellDecision &d, const QString &reason) {
        d.decision = Decision::Refuse;
        d.reason = reason;
    };

    // 1. The row and the column.
    for (const SourceCell &cell : source.cells) {
        CellDecision d;
        d.line = cell.line;
        d.column = cell.column;
        d.rowName = cell.rowText.trimmed();
        d.columnName = cell.columnText.trimmed();
        d.newValue = cell.value;
        // Stays Add unless a later step refuses the cell or finds it stored.
        d.decision = Decision::Add; // until decided otherwise
        const std::optional<qint64> row = readCode(cell.rowText);
        const std::optional<qint64> column = readCode(cell.columnText);
        const auto rowItem = row ? layout.rows.find(*row) : layout.rows.end();
        const auto columnItem = column ? layout.columns.find(*column) : layout.columns.end();
        // Only the first failing check sets the reason: source problem, then row blank, not a
        // code, unknown, then the same three for the column.
        if (!cell.problem.isEmpty())
            refuse(d, cell.problem);
        else if (blank(cell.rowText))
            refuse(d, QStringLiteral("Manjka oznaka vrstice."));
        else if (!row)
            refuse(d, QStringLiteral("'%1' ni oznaka vrstice.").arg(d.rowName));
        else if (rowItem == layout.rows.end())
            refuse(d, QStringLiteral("Poročilo nima vrstice %1.").arg(*row));
        else if (blank(cell.columnText))
            refuse(d, QStringLiteral("Manjka oznaka stolpca."));
        else if (!column)
            refuse(d, QStringLiteral("'%1' ni oznaka stolpca.").arg(d.columnName));
        else if (columnItem == layout.columns.end())
            refuse(d, QStringLiteral("Poročilo nima stolpca %1.").arg(*column));
        // Known row and column names are filled in even when the cell is refused, so the preview
        // can show them.
        if (rowItem != layout.rows.end()) {
            d.row = *row;
            d.rowName = itemText(*row, rowItem->second);
        }
        if (columnItem != layout.columns.end()) {
            d.reportColumn = *column;
            d.columnName = itemText(*column, columnItem->second.name);
            d.kind = cellValueKind(columnItem->second.format);
        }
        decisions.push_back(std::move(d));
    }

    // 2. A cell given more than once: none of its values is taken.
    std::map<std::pair<qint64, qint64>, std::vector<size_t>> places;
    // Refused cells are left out, so an entry that is already refused neither counts as a
    // duplicate nor drags a valid copy down.
    for (size_t i = 0; i < decisions.size(); ++i) {
        if (decisions[i].decision != Decision::Refuse)
            places[{decisions[i].row, decisions[i].reportColumn}].push_back(i);
    }
    for (const auto &[key, indexes] : places) {
        if (indexes.size() < 2)
            continue;
        QStringList addresses;
        for (const size_t i : indexes)
            addresses << decisions[i].address();
        // Every copy is refused, and each message lists the addresses of all copies.
        for (const size_t i : indexes)
            refuse(decisions[i], QStringLiteral("Celica je v podatkih večkrat: %1.")
                                     .arg(addresses.join(QStringLiteral(", "))));
    }

    // 3. The values, each checked as the cell dialog checks it.
    std::vector<QStringView> numbers;
    for (const CellDecision &d : decisions) {
        if (d.decision != Decision::Refuse && d.kind == CellValueKind::Number)
            numbers.push_back(d.newValue);
    }
    const bool dotsGroup = dotsGroupThousands(numbers, formats.decimalSeparator);
    std::map<std::pair<qint64, qint64>, std::vector<const StoredCell *>> storedAt;
    for (const StoredCell &cell : stored)
        storedAt[{cell.row, cell.column}].push_back(&cell);
    for (CellDecision &d : decisions) {
        if (d.decision == Decision::Refuse)
            continue;
        const QString place = QStringLiteral("Stolpec '%1': ").arg(d.columnName);
        QString value = d.newValue;
        if (d.kind == CellValueKind::Number && !blank(value)) {
            const TypedNumber number = readTypedNumber(value, dotsGroup, formats.decimalSeparator);
            if (number.reading == TypedNumber::Ambiguous) {
                // For "1.234" the message offers "1234" and "1,234": the decimal separator is
                // inserted three characters from the end of the digits.
                refuse(d, place + QStringLiteral("vrednost '%1' je dvoumna: pika je lahko ločilo "
                                                 "tisočic ali decimalna pika. Vpišite %2 ali %3.")
                                      .arg(value.trimmed(), number.text,
                                           QString(number.text)
                                               .insert(number.text.size() - 3,
                                                       formats.decimalSeparator)));
                continue;
            }
            // The value without separators, for example "1.234.567,5" becomes "1234567,5".
            value = number.text;
        } else if (d.kind == CellValueKind::Date) {
            value = typedDay(value, formats.dateSeparator);
        } else if (d.kind == CellValueKind::Text && value.size() > 1 && value[0] == u'\'' &&
                   QStringView(u"=+-@").contains(value[1])) {
            value.remove(0, 1);
        }
        try {
            // checkCellValue returns the value in the form that is written and compared. Any
            // Exception from either check refuses the cell with its message.
            value = checkCellValue(d.columnName, d.kind, value, formats);
            // The format code the numeric export checks every number with.
            if (d.kind == CellValueKind::Number)
                ProveraFormata(QStringLiteral("StevilcnaVrednost"), value, QStringLiteral("1(d)"),
                               formats);
        } catch (const Exception &e) {
            refuse(d, e.message());
            continue;
        }
        // The limit counts characters (code points), not UTF-16 units.
        if (d.kind == CellValueKind::Text && codePoints(value) > textWidth()) {
            refuse(d, place + QStringLiteral("besedilo ima %1 znakov, največ jih je %2.")
                                  .arg(codePoints(value))
                                  .arg(textWidth()));
            continue;
        }
        // From here on the checked value is what is compared and written.
        d.newValue = value;

        // 4. Against what is stored.
        const auto found = storedAt.find({d.row, d.reportColumn});
        if (found == storedAt.end())
            continue; // Add
        // A row and column may be stored on several days; only the entry on the report's day can
        // be changed. Otherwise the cell is refused, and the message names the first stored day.
        const auto sameDay =
            std::find_if(found->second.begin(), found->second.end(),
                         [reportDay](const StoredCell *c) { return c->day == reportDay; });
        if (sameDay == found->second.end()) {
            refuse(d, QStringLiteral("Celica je shranjena na dan %1, poročilo pa je z dne %2; "
                                     "uvoz je ne spremeni.")
                          .arg(formats.formatDate(found->second.front()->day),
                               formats.formatDate(reportDay)));
            continue;
        }
        d.oldValue = storedText(**sameDay, d.kind);
        d.storedDay = (*sameDay)->day;
        // Compared with the normalised value, so, for example, a number that only differs in its
        // thousands grouping counts as Unchanged.
        d.decision =
            sameValue(**sameDay, d.kind, value, formats) ? Decision::Unchanged : Decision::Change;
    }
    return preview;
}

ImportPreview previewCells(db::TOracleSession &session, const CellReport &report,
                           const SourceCells &source)
{
    // The layout and stored cells are read afresh for every preview.
    return decideCells(source, readLayout(session, report.kind),
                       readStoredCells(session, report.kind, report.number), report.day,
                       session.formats());
}

QStringList insertCellLines(const CellReport &report, qint64 row, qint64 column, CellValueKind kind,
                            const QString &value, const WorkstationFormats &formats)
{
    // The last value is the header number for a subreport and 0 otherwise, which matches the
    // ID_POROCILA_PARENT=0 filter of updateCellLines.
    const QString last = report.subReport
                             ? QStringLiteral(" , ") + db::IntLiteral(report.headerNumber)
                             : QStringLiteral(" , 0 ");
    // Values in the order day, kind, number, row, column, the three value columns and the last
    // value.
    const QString values = QStringLiteral(" '") + db::DayText(report.day, formats) +
                           QStringLiteral("' , ") + db::IntLiteral(report.kind) +
                           QStringLiteral(" , ") + db::IntLiteral(report.number) +
                           QStringLiteral(" , ") + db::IntLiteral(row) + QStringLiteral(" , ") +
                           db::IntLiteral(column) + valuePieces(kind, value) + last;
    return {QStringLiteral(" INSERT INTO NRS_DOG_DETAILS VALUES (") + values + QStringLiteral(")")};
}

QStringList updateCellLines(const CellReport &report, QDate storedDay, qint64 row, qint64 column,
                            CellValueKind kind, const QString &value,
                            const WorkstationFormats &formats)
{
    // Only the column of the cell's kind is set; the two other value columns keep what they hold.
    const char *set = kind == CellValueKind::Number ? "VREDNOST_S = '"
                      : kind == CellValueKind::Date ? "VREDNOST_D = '"
                                                    : "VREDNOST_T = '";
    QStringList lines{QStringLiteral("UPDATE NRS_DOG_DETAILS SET ") + QLatin1String(set) +
                          db::QuotedText(value) + QStringLiteral("' "),
                      QStringLiteral("WHERE DAN='") + db::DayText(storedDay, formats) +
                          QStringLiteral("' "),
                      QStringLiteral("AND POROCILO=") + db::IntLiteral(report.kind),
                      QStringLiteral("AND ID_POROCILA=") + db::IntLiteral(report.number),
                      QStringLiteral("AND IDVRSTICE=") + db::IntLiteral(row),
                      QStringLiteral("AND IDSTOLPCA=") + db::IntLiteral(column)};
    // A main report also requires parent 0; a subreport is matched without a parent condition.
    if (!report.subReport)
        lines << QStringLiteral("AND ID_POROCILA_PARENT=0");
    return lines;
}

void writeCells(db::TOracleSession &session, db::TOracleQuery &statement, const CellReport &report,
                const ImportPreview &preview)
{
    const WorkstationFormats &formats = session.formats();
    // Each statement reuses the one query: the previous statement is closed and its binds are
    // cleared first.
    auto execute = [&statement](const QStringList &lines) {
        statement.Close();
        statement.ClearBinds();
        statement.SQL() = lines;
        statement.Execute();
    };
    try {
        db::runWriteBlock(session, db::OnWriteError::Raise, [&] {
            for (const CellDecision &d : preview.decisions) {
                // Unchanged and refused decisions issue no statement.
                if (d.decision == Decision::Add) {
                    execute(insertCellLines(report, d.row, d.reportColumn, d.kind, d.newValue,
                                            formats));
                } else if (d.decision == Decision::Change) {
                    execute(updateCellLines(report, d.storedDay, d.row, d.reportColumn, d.kind,
                                            d.newValue, formats));
                    // Any count other than one ends the whole block with an exception, so no later
                    // cell is written.
                    if (statement.RowsProcessed() != 1)
                        throw Exception(QStringLiteral("Celice %1 (vrstica %2, stolpec %3) ni "
                                                       "več; medtem jo je izbrisal drug "
                                                       "uporabnik.")
                                            .arg(d.address(), d.rowName, d.columnName));
                }
            }
            statement.Close();
        });
    } catch (const Exception &e) {
        // The statement is closed on failure too, and the cause is kept after the general message.
        statement.Close();
        throw Exception(QStringLiteral("Celice niso zapisane; v poročilu ni spremenjeno nič.\n") +
                        e.message());
    }
}

} // namespace vardel::cells
