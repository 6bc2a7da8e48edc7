/*
 * Builds the numeric NRS XML document of one report and saves it under the year's next file
 * number. run ends any open transaction, fixes one moment, makes sure the counter row exists,
 * reads the registration number and fills the root, then a Builder writes the header's cells and,
 * for CAP and IZP, each sub-report with its cells through two data sets the constructor prepares.
 * Each value is format-checked and the first failure throws, for a cell carrying it as
 * ECellFailure. The tree is then schema-validated, turned into text once, freed, and handed to
 * saveNumbered, which names it ".xml" or ".bad".
 */
#include "nrs_xml/numeric_export.h"

#include "checks/format_check.h"
#include "checks/reference_numbers.h"
#include "common/errors.h"
#include "nrs_xml/export_cell.h"
#include "nrs_xml/file_counter.h"
#include "nrs_xml/vardel_bpd.h"
#include "xml/xml_document.h"
#include "xml/xml_validator.h"

#include <QDir>

#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>

namespace vardel::nrs {

using namespace Qt::StringLiterals;

namespace {

using db::FieldDef;
using db::FieldKind;

// A checked value that the document holds as an unsigned integer.
quint32 toUnsigned(const QString &text)
{
    // Accepts 0 to 4294967295; "-1" or "4294967296" throw as a conversion error, as does text
    // parseInteger cannot read.
    const auto number = parseInteger(text);
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
        throw EConvertError::notInteger(text);
    return quint32(*number);
}

QString isoDate(QDate day)
{
    // An invalid day or a year outside 1 to 9999 would not fit the four-digit form, so Qt formats
    // it; a fitting date such as 2009-03-05 needs 10 of the 16 bytes.
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    // Written directly: a format string read anew for every day cell costs more than the rest.
    char text[16];
    const int size =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return QString::fromLatin1(text, size);
}

// What the access layer says when a closed data set is walked.
QString closedDataSetMessage(const db::TOracleDataSet &set)
{
    const QString text = QStringLiteral("Cannot perform this operation on a closed dataset");
    // With a named set the message is prefixed by the name, e.g. "odsPorocilo_Details: Cannot
    // perform ...".
    return set.name().isEmpty() ? text : set.name() + QStringLiteral(": ") + text;
}

// Bound grids stop following the walk while it runs, and follow again afterwards, also when
// the walk stops with an error.
class ControlsDisabled
{
public:
    // The destructor re-enables controls even when the walk throws, since the object leaves scope
    // during stack unwinding.
    explicit ControlsDisabled(db::TOracleDataSet &set) : m_set(set) { m_set.DisableControls(); }
    ~ControlsDisabled() { m_set.EnableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    db::TOracleDataSet &m_set;
};

// The columns of a cell row, found once per opened set rather than once per cell.
struct CellFields
{
    // Built after the set is opened, and again after each reopen of the sub-report cell set.
    explicit CellFields(const db::TOracleDataSet &set)
        : row(set.Field(QStringLiteral("IDVRSTICE"))),
          column(set.Field(QStringLiteral("IDSTOLPCA"))),
          number(set.Field(QStringLiteral("VREDNOST_S"))),
          date(set.Field(QStringLiteral("VREDNOST_D"))),
          text(set.Field(QStringLiteral("VREDNOST_T"))),
          format(set.Field(QStringLiteral("FORMAT"))),
          rowName(set.Field(QStringLiteral("NAZIVVRS"))),
          columnName(set.Field(QStringLiteral("NAZIVSTO"))),
          porocilo(set.Field(QStringLiteral("POROCILO"))),
          idPorocila(set.Field(QStringLiteral("ID_POROCILA")))
    {
    }
    db::TField row, column, number, date, text, format, rowName, columnName, porocilo, idPorocila;
};

std::unique_ptr<db::TOracleDataSet> newDataSet(db::TOracleSession &session, const QString &name,
                                               const QStringList &sql, std::vector<FieldDef> fields)
{
    auto set = std::make_unique<db::TOracleDataSet>(session, name);
    set->setSQL(sql);
    set->setFieldDefs(std::move(fields));
    return set;
}

// Fields are visible by default, with no label and width 0 unless given.
FieldDef field(const char *name, FieldKind kind, int size = 0, const QString &label = {},
               int width = 0, bool visible = true)
{
    return FieldDef{QLatin1String(name), kind, size, label, width, visible};
}

FieldDef hidden(const char *name, FieldKind kind, int size = 0)
{
    return field(name, kind, size, {}, 0, false);
}

// The first five lines, shared by the cell statements.
QStringList cellStatementHead()
{
    // The Vrednost column is only for display: the value cast to text by the column's FORMAT; the
    // export reads the typed VREDNOST_S, VREDNOST_D and VREDNOST_T columns.
    return {
        QStringLiteral("select V.NAZIV as NazivVrs, S.Naziv as NazivSto,"),
        QStringLiteral("(CASE WHEN S.FORMAT='StevilcnaVrednost' THEN CAST(D.VREDNOST_S as "
                       "VARCHAR(100)) WHEN S.FORMAT='DatumVrednost' THEN CAST(D.VREDNOST_D as "
                       "VARCHAR(100)) ELSE CAST(D.VREDNOST_T as VARCHAR(100)) END) as Vrednost,"),
        QStringLiteral("D.IDVRSTICE, D.IDSTOLPCA, D.VREDNOST_D, D.VREDNOST_S, D.VREDNOST_T, "
                       "D.Dan, D.POROCILO, D.ID_POROCILA, S.FORMAT"),
        QStringLiteral("from NRS_DOG_DETAILS D JOIN NRS_Vrstice V ON D.IDVRSTICE=V.IDVRSTICE AND "
                       "V.ID_POROCILA=D.POROCILO"),
        QStringLiteral("JOIN NRS_Stolpci S  ON D.IDSTOLPCA=S.IDSTOLPCA AND "
                       "S.ID_POROCILA=D.POROCILO"),
    };
}

} // namespace

QStringList porociloDetailsSQL()
{
    // Ordered by row then column, so the header's items follow that order in the document.
    return cellStatementHead() << QStringLiteral("where D.POROCILO=:POROCILO")
                               << QStringLiteral("and D.ID_POROCILA=:ID_POROCILA")
                               << QStringLiteral("ORDER BY D.IDVRSTICE, D.IDSTOLPCA");
}

QStringList subPorociloDOGXMLSQL()
{
    // Selects the sub-reports whose parent is the given report on the given day, with the
    // parameter columns writeParameters reads.
    return {QStringLiteral("select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, TIPPOROCILA, "
                           "IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, VALUTA, TRG, BLAGO, "
                           "SAKATEGORIJA, ID_POROCILA_PARENT, ECAI from NRS_DOG"),
            QStringLiteral("WHERE ID_POROCILA_PARENT=:ID_POROCILA_PARENT"),
            QStringLiteral("AND DAN=:DAN")};
}

QStringList subPorociloDetailsXMLSQL()
{
    // Without an order clause, a sub-report's cells come in the order the database returns them.
    return cellStatementHead() << QStringLiteral("where D.ID_POROCILA=:ID_POROCILA")
                               << QStringLiteral("AND D.POROCILO=:POROCILO");
}

void declarePorociloDetails(db::TOracleDataSet &set)
{
    set.setSQL(porociloDetailsSQL());
    // The visible fields with labels and widths are the grid's columns; the hidden ones are read
    // only by the export.
    set.setFieldDefs(
        {field("IDVRSTICE", FieldKind::Number, 0, {}, 3),
         field("NAZIVVRS", FieldKind::Text, 255, QStringLiteral("Vrstica"), 35),
         field("IDSTOLPCA", FieldKind::Number, 0, {}, 3),
         field("NAZIVSTO", FieldKind::Text, 255, QStringLiteral("Stolpec"), 35),
         field("VREDNOST", FieldKind::Text, 100, QStringLiteral("Vrednost"), 15),
         hidden("VREDNOST_D", FieldKind::Text, 10), hidden("VREDNOST_S", FieldKind::Number),
         hidden("VREDNOST_T", FieldKind::Text, 4000), hidden("DAN", FieldKind::Date),
         hidden("POROCILO", FieldKind::Number), hidden("ID_POROCILA", FieldKind::Number),
         hidden("FORMAT", FieldKind::Text, 20)});
    set.DeclareBind(QStringLiteral("POROCILO"), db::BindKind::Integer);
    set.DeclareBind(QStringLiteral("ID_POROCILA"), db::BindKind::Integer);
}

std::unique_ptr<db::TOracleDataSet> createPorociloDetails(db::TOracleSession &session)
{
    auto set = std::make_unique<db::TOracleDataSet>(session, QStringLiteral("odsPorocilo_Details"));
    declarePorociloDetails(*set);
    return set;
}

// Builds the document of one run. Every value is checked before it is written; the first
// check that fails stops the build with its error.
class NumericExport::Builder
{
public:
    // Holds a reference to the input, so the Builder must not outlive the run that creates it.
    Builder(NumericExport &owner, const NumericExportInput &input, TXMLNRSRoot root)
        : m_owner(owner), m_in(input), m_root(root), m_formats(owner.m_session.formats())
    {
    }

    void build(db::TOracleDataSet &headerCells)
    {
        // The group code is compared exactly, so "cap" or "CAP " match no branch.
        const QString &code = m_in.porNZV;
        if (code == QLatin1String("CAP"))
            buildCA(headerCells);
        else if (code == QLatin1String("IZP"))
            buildIzp(headerCells);
        else if (code == QLatin1String("LIK"))
            buildLikv(headerCells);
        else if (code == QLatin1String("NAL"))
            buildNAL(headerCells);
        else if (code == QLatin1String("PREKLICI"))
            buildPreklici();
        // Any other group code leaves the root empty.
    }

private:
    // Names and codes come as u""_s literals: no conversion per checked value.
    QString check(const QString &name, const QString &value, const QString &code) const
    {
        // Characters the XML document cannot hold are refused first, with their code point; only
        // then does ProveraFormata check the value against its format code and give the value that
        // is written.
        if (const char32_t c = xml::characterXmlCannotCarry(value))
            throw EFormatError(u"Napaka! Polje '%1' vsebuje znak %2, ki ga dokument XML ne "
                               u"dovoli."_s.arg(name, xml::codePointText(c)));
        return ProveraFormata(name, value, code, m_formats);
    }

    QString swift() const { return check(u"OznakaZavezanca"_s, m_in.swift, u"11(x)"_s); }
    QString reportDate() const { return isoDate(m_in.reportDate); }
    QString period() const
    {
        return check(u"ObdobjePorocila"_s, exportCode(m_in.periodText), u"1(a)"_s);
    }

    void buildCA(db::TOracleDataSet &headerCells)
    {
        TXMLCAType ca = m_root.CA();
        ca.setOznakaZavezanca(swift());
        ca.setCAReferencnaStevilkaPorocila(
            check(u"CAReferencnaStevilkaPorocila"_s, m_in.reference, u"3(a)5(n)"_s));
        ca.setDatumPorocila(reportDate());
        ca.setObdobjePorocila(period());
        ca.setCAOblikaPorocila(check(u"CAOblikaPorocila"_s, exportCode(m_in.formText), u"3(a)"_s));
        // Only the CA build opens a closed header set itself, bound to the number in the reference
        // and the group code; the other kinds need the caller to have opened it, else
        // writeHeaderCells throws.
        if (!headerCells.Active()) {
            headerCells.Close();
            headerCells.BindValue(u"ID_POROCILA"_s, ExtractNumber(m_in.reference));
            headerCells.BindValue(u"POROCILO"_s, m_in.groupCode);
            headerCells.Open();
        }
        writeHeaderCells(headerCells, [&ca] { return ca.CAPostavke(); });
        writeSubReports<TXMLPorociloType>([&ca] { return ca.CAPodrobnosti(); });
    }

    void buildIzp(db::TOracleDataSet &headerCells)
    {
        TXMLIzpType izp = m_root.Izpostavljenost();
        izp.setOznakaZavezanca(swift());
        izp.setIzpReferencnaStevilkaPorocila(
            check(u"IzpReferencnaStevilkaPorocila"_s, m_in.reference, u"3(a)5(n)"_s));
        izp.setDatumPorocila(reportDate());
        izp.setObdobjePorocila(period());
        izp.setIzpOblikaPorocila(
            check(u"CAOblikaPorocila"_s, exportCode(m_in.formText), u"6(a)"_s));
        writeHeaderCells(headerCells, [&izp] { return izp.IzpPostavke(); });
        writeSubReports<TXMLIzpPorociloType>([&izp] { return izp.IzpPodrobnosti(); });
    }

    void buildLikv(db::TOracleDataSet &headerCells)
    {
        TXMLLikvType likv = m_root.Likvidnost();
        likv.setOznakaZavezanca(swift());
        likv.setLikvReferencnaStevilkaPorocila(
            check(u"CAReferencnaStevilkaPorocila"_s, m_in.reference, u"3(a)5(n)"_s));
        likv.setDatumPorocila(reportDate());
        likv.setObdobjePorocila(period());
        // The liquidity report has no form field and no sub-reports.
        writeHeaderCells(headerCells, [&likv] { return likv.LikvPostavke(); });
    }

    void buildNAL(db::TOracleDataSet &headerCells)
    {
        TXMLNALType nal = m_root.Nalozbe();
        nal.setOznakaZavezanca(swift());
        nal.setNALReferencnaStevilkaPorocila(
            check(u"NALReferencnaStevilkaPorocila"_s, m_in.reference, u"3(a)5(n)"_s));
        nal.setDatumPorocila(reportDate());
        nal.setObdobjePorocila(period());
        writeHeaderCells(headerCells, [&nal] { return nal.NALPostavke(); });
    }

    void buildPreklici()
    {
        // A cancellation gets one entry with the cancelled flag "C" and no cells; the header's
        // cells are not read.
        TXMLPreklicPorocilaType preklic = m_root.Preklici().Add();
        preklic.setOznakaZavezanca(swift());
        preklic.setReferencnaStevilkaPorocila(
            check(u"ReferencnaStevilkaPorocila"_s, m_in.reference, u"3(a)5(n)"_s));
        preklic.setCancelledFlag(u"C"_s);
    }

    // One item per row of the header's cell set, in the set's order. The list element is
    // created with the first item, so a report without cells has none.
    template <class ListOf> void writeHeaderCells(db::TOracleDataSet &cells, ListOf listOf)
    {
        // Throws the access layer's closed-set message instead of walking a closed set.
        if (!cells.Active())
            throw Exception(closedDataSetMessage(cells));
        const CellFields fields(cells);
        const QString report = u"poročila %1"_s.arg(m_in.reference);
        const ControlsDisabled quiet(cells);
        // Held in an optional so the list element is made only when the first row arrives.
        std::optional<decltype(listOf())> list;
        for (cells.First(); !cells.Eof(); cells.Next()) {
            if (!list)
                list.emplace(listOf());
            writeCell(list->Add(), fields, report, false);
            m_owner.report(ExportProgress::Step::Cells);
        }
    }

    // The sub-reports of the header on the report's day, in the database's order.
    template <class Porocilo, class ListOf> void writeSubReports(ListOf listOf)
    {
        // Only CA sub-reports carry the optional parameters and check TipPorocila against "14(a)";
        // IZP sub-reports use "14a".
        constexpr bool capital = std::is_same_v<Porocilo, TXMLPorociloType>;
        db::TOracleDataSet &headers = *m_owner.m_subHeaders;
        headers.Close();
        headers.BindValue(u"ID_POROCILA_PARENT"_s, ExtractNumber(m_in.reference));
        // The day is bound as a timestamp at midnight of the report date.
        headers.BindValue(u"DAN"_s, QDateTime(m_in.reportDate, QTime(0, 0)));
        headers.Open();
        const auto f = [&headers](const char *name) { return headers.Field(QLatin1String(name)); };
        const db::TField tip = f("TIPPOROCILA"), reference = f("REFSTPOROCILA"),
                         kind = f("POROCILO"), number = f("ID_POROCILA");
        std::optional<decltype(listOf())> list;
        for (headers.First(); !headers.Eof(); headers.Next()) {
            if (!list)
                list.emplace(listOf());
            Porocilo porocilo = list->Add();
            porocilo.setTipPorocila(
                check(u"TipPorocila"_s, tip.AsString(), capital ? u"14(a)"_s : u"14a"_s));
            const QString subReference = reference.AsString();
            porocilo.setReferencnaStevilkaPorocila(
                toUnsigned(check(u"ReferencnaStevilkaPorocila"_s, subReference, u"5(n)"_s)));
            if constexpr (capital)
                writeParameters(porocilo, f);
            // The sub-report row's POROCILO and ID_POROCILA select its cells; the reference text
            // names the sub-report in error messages.
            writeSubReportCells(porocilo, kind.AsInteger(), number.AsInteger(),
                                u"podporočila %1"_s.arg(subReference));
        }
    }

    // The optional parameters of a capital adequacy sub-report: each one that is not empty,
    // in this order, DodatniParametri created by the first.
    template <class FieldOf> void writeParameters(TXMLPorociloType &porocilo, FieldOf f)
    {
        // params() runs only inside a write, so a sub-report whose parameters are all empty gets
        // no DodatniParametri.
        const auto params = [&porocilo] { return porocilo.DodatniParametri(); };
        const auto given = [&f](const char *column, const auto &write) {
            const QString value = f(column).AsString();
            if (!value.isEmpty())
                write(value);
        };
        given("IRBKATEGORIJA", [&](const QString &v) {
            params().setIRBKategorijaIzpostavljenosti(
                toUnsigned(check(u"IRBKategorijaIzpostavljenosti"_s, v, u"1(n)"_s)));
        });
        given("LASTNEOCENE", [&](const QString &v) {
            params().setLastneOceneLGDCF(check(u"LastneOceneLGDCF"_s, v, u"1(a)"_s));
        });
        given("VRSTALIST", [&](const QString &v) {
            params().setVrstaListinjenja(check(u"VrstaListinjenja"_s, v, u"1(a)"_s));
        });
        given("VALUTA",
              [&](const QString &v) { params().setValuta(check(u"Valuta"_s, v, u"3(a)"_s)); });
        given("TRG",
              [&](const QString &v) { params().setTrg(check(u"Trg"_s, v.toUpper(), u"4(x)"_s)); });
        given("BLAGO",
              [&](const QString &v) { params().setBlago(check(u"Blago"_s, v, u"40(x)"_s)); });
        given("SAKATEGORIJA", [&](const QString &v) {
            params().setSAKategorijaIzpostavljenosti(
                toUnsigned(check(u"SAKategorijaIzpostavljenosti"_s, v, u"2(n)"_s)));
        });
        given("ECAI",
              [&](const QString &v) { params().setECAI(check(u"ECAI"_s, v, u"128(x)"_s)); });
    }

    template <class Porocilo>
    void writeSubReportCells(Porocilo &porocilo, qint64 kind, qint64 number, const QString &report)
    {
        db::TOracleDataSet &cells = *m_owner.m_subCells;
        // One set serves every sub-report: it is closed and rebound for each one before reopening.
        cells.Close();
        cells.BindValue(u"ID_POROCILA"_s, number);
        cells.BindValue(u"POROCILO"_s, kind);
        cells.Open();
        const CellFields fields(cells);
        std::optional<TXMLPorociloPostavkeType> list;
        for (cells.First(); !cells.Eof(); cells.Next()) {
            if (!list)
                list.emplace(porocilo.PorociloPostavke());
            writeCell(list->Add(), fields, report, true);
            m_owner.report(ExportProgress::Step::Cells);
        }
    }

    // The cell rule: row and column, then the value by the first letter of the column's kind.
    // An error names the cell in its text and carries it (`report` with its row and column).
    void writeCell(TXMLPostavkaInfo item, const CellFields &f, const QString &report,
                   bool subReport) const
    {
        const qint64 row = f.row.AsInteger();
        const qint64 column = f.column.AsInteger();
        // The location text is built only when an error is thrown.
        const auto where = [&] {
            // One pass, so that a name holding "%1" is written as it is.
            return u"Napaka! Celica %1 (vrstica %2 '%3', stolpec %4 '%5'): "_s.arg(
                report, QString::number(row), f.rowName.AsString(), QString::number(column),
                f.columnName.AsString());
        };
        // Wraps the error as CellError of its own type, so it is still caught by that type and
        // also as ECellFailure; the cell takes POROCILO and ID_POROCILA from the current row.
        const auto atCell = [&](auto error) {
            ExportCell at;
            at.subReport = subReport;
            at.porocilo = f.porocilo.AsInteger();
            at.idPorocila = f.idPorocila.AsInteger();
            at.row = row;
            at.column = column;
            return CellError<decltype(error)>(error, at);
        };
        // 4294967295, the largest unsigned 32-bit value; row 4294967296 is refused rather than cut
        // down when cast.
        constexpr qint64 largest = std::numeric_limits<quint32>::max();
        if (row < 0)
            throw atCell(Exception(where() + u"številka vrstice ne sme biti negativna."_s));
        if (column < 0)
            throw atCell(Exception(where() + u"številka stolpca ne sme biti negativna."_s));
        if (row > largest || column > largest)
            throw atCell(Exception(where() + u"številka vrstice ali stolpca je prevelika."_s));
        const QString format = f.format.AsString();
        if (format.isEmpty())
            throw atCell(Exception(where() +
                                   u"stolpec nima določene vrste vrednosti (FORMAT je prazen)."_s));
        item.setVrsticaPostavke(quint32(row));
        item.setStolpecPostavke(quint32(column));
        // Only the first letter decides: "StevilcnaVrednost" is S, "DatumVrednost" is D, and any
        // FORMAT starting with T is text.
        switch (format.front().unicode()) {
        case u'S': {
            QString value;
            try {
                value = check(u"StevilcnaVrednost"_s, f.number.AsString(), u"1(d)"_s);
            } catch (const EConvertError &e) {
                throw atCell(EConvertError(where() + e.message()));
            } catch (const EFormatError &e) {
                throw atCell(EFormatError(where() + e.message()));
            }
            item.VrednostPostavke().setStevilcnaVrednost(value);
            break;
        }
        case u'D': {
            // Stored as text in the workstation's short date form.
            const QString stored = f.date.AsString();
            // The stored text must parse in the workstation's short date form; text it cannot
            // parse fails the cell.
            const std::optional<QDate> day = m_formats.parseDate(stored);
            if (!day)
                throw atCell(EConvertError(where() + u"'%1' is not a valid date"_s.arg(stored)));
            item.VrednostPostavke().setDatumVrednost(isoDate(*day));
            break;
        }
        case u'T': {
            const QString text = f.text.AsString();
            // Text values get no format check, only the check for characters XML cannot hold.
            if (const char32_t c = xml::characterXmlCannotCarry(text))
                throw atCell(
                    EFormatError(where() + u"besedilo vsebuje znak %1, ki ga dokument XML ne "
                                           u"dovoli."_s.arg(xml::codePointText(c))));
            item.VrednostPostavke().setTekstnaVrednost(text);
            break;
        }
        default:
            break; // a kind the document does not know: the item gets no value
        }
    }

    NumericExport &m_owner;
    const NumericExportInput &m_in;
    TXMLNRSRoot m_root;
    const WorkstationFormats &m_formats;
};

NumericExport::NumericExport(db::TOracleSession &session, QString outputFolder,
                             QStringList schemaFolders, Clock clock)
    : m_session(session), m_outputFolder(std::move(outputFolder)),
      m_schemaFolders(std::move(schemaFolders)), m_clock(std::move(clock))
{
    // Without a given clock the run uses the current local time.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    // This set gets no statement here; ensureCounterRow, the counter query and saveNumbered each
    // set their own before use.
    m_osnPodatki = std::make_unique<db::TOracleDataSet>(session, QStringLiteral("odsOsnPodatki"));
    m_subHeaders = newDataSet(
        session, QStringLiteral("odsSubPorocilo_DOGXML"), subPorociloDOGXMLSQL(),
        {field("DAN", FieldKind::Date), field("POROCILO", FieldKind::Integer),
         field("ID_POROCILA", FieldKind::Integer), field("REFSTPOROCILA", FieldKind::Text, 8),
         field("TIPPOROCILA", FieldKind::Text, 14), field("IRBKATEGORIJA", FieldKind::Number),
         field("LASTNEOCENE", FieldKind::Text, 1), field("VRSTALIST", FieldKind::Text, 1),
         field("VALUTA", FieldKind::Text, 3), field("TRG", FieldKind::Text, 4),
         field("BLAGO", FieldKind::Text, 40), field("SAKATEGORIJA", FieldKind::Number),
         field("ID_POROCILA_PARENT", FieldKind::Integer),
         field("ECAI", FieldKind::Text, 128, {}, 30)});
    m_subHeaders->DeclareBind(QStringLiteral("ID_POROCILA_PARENT"), db::BindKind::Integer);
    // DAN is bound as a timestamp to match the midnight value writeSubReports binds.
    m_subHeaders->DeclareBind(QStringLiteral("DAN"), db::BindKind::Timestamp);
    m_subCells = newDataSet(
        session, QStringLiteral("odsSubPorocilo_DetailsXML"), subPorociloDetailsXMLSQL(),
        {field("NAZIVVRS", FieldKind::Text, 255, QStringLiteral("Vrstica")),
         field("NAZIVSTO", FieldKind::Text, 255, QStringLiteral("Stolpec")),
         field("VREDNOST", FieldKind::Text, 100, QStringLiteral("Vrednost")),
         hidden("IDVRSTICE", FieldKind::Number), hidden("IDSTOLPCA", FieldKind::Number),
         hidden("VREDNOST_D", FieldKind::Text, 10), hidden("VREDNOST_S", FieldKind::Number),
         hidden("VREDNOST_T", FieldKind::Text, 4000), hidden("DAN", FieldKind::Date),
         hidden("POROCILO", FieldKind::Number), hidden("ID_POROCILA", FieldKind::Number),
         hidden("FORMAT", FieldKind::Text, 20)});
    m_subCells->DeclareBind(QStringLiteral("ID_POROCILA"), db::BindKind::Integer);
    m_subCells->DeclareBind(QStringLiteral("POROCILO"), db::BindKind::Integer);
    // The query that advances the counter inside saveNumbered's transaction.
    m_uBrojac = std::make_unique<db::TOracleQuery>(session);
}

NumericExport::~NumericExport() = default;

void NumericExport::report(ExportProgress::Step step)
{
    // Only cell steps raise the count; validation and saving report the count reached so far.
    if (step == ExportProgress::Step::Cells)
        ++m_cellsWritten;
    if (m_progress)
        m_progress(ExportProgress{step, m_cellsWritten});
}

ExportOutcome NumericExport::run(const NumericExportInput &input, db::TOracleDataSet &headerCells)
{
    // Ends any transaction left open on the session, so the transactions ensureCounterRow and
    // saveNumbered begin can each be the first statement of their own.
    m_session.Commit();

    // One moment for the whole run: the counter that is read, the file name and the counter
    // that is advanced all belong to the same year, even across midnight of New Year's Eve.
    const QDateTime now = m_clock();
    const QString yy = counterYear(now);

    auto document = std::make_unique<xml::Document>();
    TXMLNRSRoot root = GetNRSRoot(*document);
    root.element().setAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(xml::kXsiNamespace));
    root.element().setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"),
                                QLatin1String(kNRSSchemaFile));

    db::TOracleDataSet &osn = *m_osnPodatki;
    // The counter data set doubles as scratch; whether the row was created is not needed here.
    ensureCounterRow(m_session, osn, yy);

    osn.Close();
    osn.setSQL(counterQueryStatement(yy));
    osn.ClearBinds();
    osn.Open();
    // The file name carries the same registration number as the document, whole.
    const QString registration = !input.matSteZav.isEmpty()
                                     ? input.matSteZav
                                     : osn.Field(QStringLiteral("MatSteZav")).AsString();
    // The same value must pass "7(n)" and fit an unsigned 32-bit number before it goes into the
    // document.
    root.setMaticnaStevilkaZavezanca(
        toUnsigned(ProveraFormata(QStringLiteral("MaticnaStevilkaZavezanca"), registration,
                                  QStringLiteral("7(n)"), m_session.formats())));
    // Checked before any cell is written, so a registration number unfit for a file name stops the
    // run before the build.
    checkFileNamePart(registration);
    // Closed so saveNumbered can reuse the set as its scratch.
    osn.Close();
    root.setCreationDate(isoDate(now.date()));
    root.setCreationTime(now.time().toString(QStringLiteral("HH:mm:ss")));
    root.setVersion(QStringLiteral("2.0"));

    // Reset per run, so progress counts only this run's cells.
    m_cellsWritten = 0;
    // A failing check throws out of run here, before the counter is touched and before any file is
    // written.
    Builder(*this, input, root).build(headerCells);
    // Validated before the number is taken: the database stays locked only for the short
    // step that takes the number and writes the file. The tree is checked as it stands (its
    // text would give the same verdict); then its text is made once, and the tree is freed
    // before the file is written.
    report(ExportProgress::Step::Validation);
    const xml::ValidationResult validation =
        xml::SchemaValidator(m_schemaFolders).validate(*document);
    const QByteArray text = document->toXml();
    // Only the text is needed from here on, so the tree is freed before the save.
    document.reset();
    report(ExportProgress::Step::Saving);

    const ExportedFile file = saveNumbered(
        m_session, *m_uBrojac, *m_osnPodatki,
        {m_outputFolder, QLatin1String(kNumericFilePrefix), registration, yy}, text, validation.ok);
    ExportOutcome outcome;
    outcome.valid = validation.ok;
    outcome.path = file.path;
    outcome.counter = file.counter;
    // Errors are copied only for an invalid document; a valid outcome keeps an empty list.
    if (!validation.ok)
        outcome.errors = validation.errors;
    return outcome;
}

} // namespace vardel::nrs
