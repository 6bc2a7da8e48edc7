#include "annex/annex_export.h"

#include "annex/annex_catalogue.h"
#include "annex/prilo01.h"
#include "checks/format_check.h"
#include "nrs_xml/export_cell.h"
#include "nrs_xml/file_counter.h"
#include "xml/xml_document.h"
#include "xml/xml_validator.h"

#include <QDir>

#include <limits>

namespace vardel::annex {

using namespace Qt::StringLiterals;

// --- places and failures ----------------------------------------------------------------------

QString AnnexPlace::text() const
{
    QStringList parts;
    if (isAnnexKind(kind))
        parts << u"vrsta priloge \"%1\""_s.arg(kindNames()[kind]);
    if (line > 0)
        parts << u"postavka %1"_s.arg(line);
    if (!field.isEmpty())
        parts << u"podatek %1"_s.arg(field);
    return parts.join(u", "_s);
}

namespace {

QString withPlace(const QString &failure, const AnnexPlace &place)
{
    const QString where = place.text();
    return where.isEmpty() ? failure : failure + u"\nMesto: "_s + where + u'.';
}

} // namespace

EAnnexExportError::EAnnexExportError(const QString &failure, AnnexPlace place)
    : Exception(withPlace(failure, place)), m_failure(failure), m_place(std::move(place))
{
}

QString AnnexExportOutcome::reason() const
{
    QString first = errors.isEmpty() ? QString() : errors.first();
    for (const QString &error : errors) {
        if (error.startsWith(QLatin1String("vrstica"))) {
            first = error;
            break;
        }
    }
    if (!place || place->text().isEmpty())
        return first;
    return u"Mesto: "_s + place->text() + u".\n"_s + first;
}

// --- statements ------------------------------------------------------------------------------

QStringList qDogLines()
{
    return {u"select * from NRS_DOG_NN"_s, u"WHERE ID_DOG_NN=:ID"_s, QString()};
}

QStringList qDetLines()
{
    return {u"SELECT * FROM NRS_DOG_NN_DETAILS"_s, u"WHERE "_s, u"ID_DOG_NN=:ID "_s,
            u"AND REPORT_NR=:REPORT "_s, u"AND DATA_NAME<>'MASTER'"_s};
}

// All lines of a kind at once, in line order, with the columns the export reads: one
// statement for the kind rather than one per line (an annex may cancel thousands of reports,
// and every statement is a round trip to the server). A name stands once in a line (the
// table's key), so the order within a line does not matter.
QStringList qDet1Lines()
{
    return {u"select DETAIL_NR, DATA_NAME, DATA_VALUE from NRS_DOG_NN_DETAILS1"_s,
            u"where IDDOGNNDET=(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE ID_DOG_NN=:ID AND "
            u"REPORT_NR=:REPORT AND DATA_NAME='MASTER' AND DATA_VALUE='MASTER')"_s,
            u"ORDER BY DETAIL_NR"_s};
}

QStringList qMaxDetLines()
{
    return {u"select MAX(DETAIL_NR) AS MAXDETAIL from NRS_DOG_NN_DETAILS1"_s,
            u"where IDDOGNNDET=(SELECT IDDOGNNDET FROM NRS_DOG_NN_DETAILS WHERE"_s,
            u"ID_DOG_NN=:ID AND"_s, u"REPORT_NR=:REPORT AND"_s,
            u"DATA_NAME='MASTER' AND DATA_VALUE='MASTER')"_s};
}

// --- the place of a document line ----------------------------------------------------------

namespace {

// The kind whose element has this name, or -1.
int kindOfElement(const QString &name)
{
    static const QStringList elements = {u"PosredniskoPoslovanje"_s, u"PoravnalnoPoslovanje"_s,
                                         u"IzkazPI"_s, u"PoslovnoPorocilo"_s, u"Preklici"_s};
    return int(elements.indexOf(name));
}

bool isLineItem(const QString &name)
{
    return name == QLatin1String("PostavkePorocila") ||
           name == QLatin1String("Postavke2DelPorocila") ||
           name == QLatin1String("PreklicPorocila");
}

} // namespace

std::optional<AnnexPlace> annexPlaceAtLine(const QByteArray &documentText, int line)
{
    const std::optional<xml::Document> doc = xml::Document::read(documentText);
    if (!doc)
        return std::nullopt;
    const xml::Element at = doc->elementAtLine(line);
    AnnexPlace place;
    for (xml::Element node = at; !node.isNull(); node = node.parent()) {
        const QString name = node.name();
        if (const int kind = kindOfElement(name); kind >= 0) {
            place.kind = kind;
            break;
        }
        if (isLineItem(name))
            place.line = node.parent().childElements(name).indexOf(node) + 1;
        else if (node == at && node.childElements().isEmpty())
            place.field = name;
    }
    if (place.kind < 0)
        return std::nullopt;
    return place;
}

// --- the data module -------------------------------------------------------------------------

namespace {

// What a stored value becomes in the document, by its field's check.
enum class Rule
{
    Text,   // unchanged
    Date,   // a day "yyyy-mm-dd"
    Count,  // a whole number of up to seven digits
    Amount, // a plain decimal with '.'
};

Rule ruleOf(const AnnexField *field)
{
    if (!field)
        return Rule::Text;
    if (field->isDate())
        return Rule::Date;
    if (field->isCount())
        return Rule::Count;
    if (field->check == QLatin1String("1(d)"))
        return Rule::Amount;
    return Rule::Text;
}

// Freezes the display of data sets while the build walks them, also when it stops with an
// error.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(std::initializer_list<db::TOracleDataSet *> sets) : m_sets(sets)
    {
        for (db::TOracleDataSet *set : m_sets)
            set->DisableControls();
    }
    ~ControlsDisabled()
    {
        for (db::TOracleDataSet *set : m_sets)
            set->EnableControls();
    }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    std::vector<db::TOracleDataSet *> m_sets;
};

// Closes a data set when the scope ends, also on an error.
class ClosedAtEnd
{
public:
    explicit ClosedAtEnd(db::TOracleDataSet &set) : m_set(set) {}
    ~ClosedAtEnd() { m_set.Close(); }
    ClosedAtEnd(const ClosedAtEnd &) = delete;
    ClosedAtEnd &operator=(const ClosedAtEnd &) = delete;

private:
    db::TOracleDataSet &m_set;
};

} // namespace

// Builds the document of one annex, kind by kind. Every failure names its place.
class TdmNnpor::Builder
{
public:
    Builder(TdmNnpor &dm, TXMLReportRoot root)
        : m_dm(dm), m_root(root), m_formats(dm.m_session.formats())
    {
    }

    // Runs `write`; a failure that does not name its place yet is given `place`.
    template <class Write> auto at(const AnnexPlace &place, Write write)
    {
        try {
            return write();
        } catch (const EAnnexExportError &) {
            throw;
        } catch (const Exception &e) {
            throw EAnnexExportError(e.message(), place);
        }
    }

    void registration()
    {
        const QString stored = m_dm.qDog.Field(u"MATICNA_STE_ZAV"_s).AsString();
        const AnnexPlace place{-1, 0, u"MaticnaStevilkaZavezanca"_s};
        m_root.setMaticnaStevilkaZavezanca(at(place, [&] { return count(place.field, stored); }));
    }

    void kind(int kind)
    {
        switch (kind) {
        case kPosredniskoPoslovanje: {
            const auto report = m_root.Porocila().PosredniskoPoslovanje();
            header(report, kind);
            lines(report.PostavkePorocila(), kind);
            break;
        }
        case kPoravnalnoPoslovanje: {
            const auto report = m_root.Porocila().PoravnalnoPoslovanje();
            header(report, kind);
            lines(report.PostavkePorocila(), kind);
            break;
        }
        case kIzkazPoslovnegaIzida: {
            const auto report = m_root.Porocila().IzkazPI();
            header(report, kind);
            lines(report.PostavkePorocila(), kind);
            break;
        }
        case kPoslovnoPorocilo: {
            const auto report = m_root.Porocila().PoslovnoPorocilo();
            header(report, kind);
            firstPart(report.Postavke1DelPorocila());
            lines(report.Postavke2DelPorocila(), kind);
            break;
        }
        case kPreklic:
            cancellations();
            break;
        default:
            break;
        }
    }

private:
    // The header members of a kind, in the document's order, from qDet.
    template <class Report> void header(Report report, int kind)
    {
        members(report, Report::MemberNames(), headerFields(kind), m_dm.qDet, {kind, 0, {}});
    }

    // The members of one element, each written when its value is found in `set`.
    template <class Node>
    void members(Node node, const QStringList &names, const std::vector<AnnexField> &fields,
                 db::TOracleDataSet &set, AnnexPlace place)
    {
        for (const QString &name : names) {
            if (!m_dm.FindAnnexValue(set, name))
                continue;
            place.field = name;
            const QString stored = m_dm.storedValue(set);
            at(place, [&] {
                const Rule rule = ruleOf(findField(fields, name));
                if (rule == Rule::Count)
                    node.setMember(name, count(name, stored));
                else
                    node.setMember(name, value(rule, name, stored));
            });
        }
    }

    // The first section of "Priloga k poslovnemu poročilu": the constant flag, then the counts of
    // the kind's header values. The stored Flag1Del row is not read.
    void firstPart(TXMLPostavke1DelPoslovnoPorType part)
    {
        part.setFlag1Del(u"O"_s);
        QStringList counts = TXMLPostavke1DelPoslovnoPorType::MemberNames();
        counts.removeOne(u"Flag1Del"_s);
        members(part, counts, headerFields(kPoslovnoPorocilo), m_dm.qDet,
                {kPoslovnoPorocilo, 0, {}});
    }

    // The kind's exactly two detail lines, in line order.
    template <class List> void lines(List list, int kind)
    {
        using Item = decltype(list.Add());
        const qint64 count = m_dm.AnnexLineCount(kind);
        if (count != 2)
            throw EAnnexExportError(
                u"Napaka! Število vnešenih postavk poročila mora biti 2 (%1)."_s.arg(count),
                {kind, 0, {}});
        for (qint64 line = 1; line <= count; ++line) {
            if (!m_dm.OpenAnnexLine(kind, line))
                throw EAnnexExportError(u"Napaka! Ne najdem podatkov poročila ("_s +
                                            QString::number(line) + u")."_s,
                                        {kind, line, {}});
            members(list.Add(), Item::MemberNames(), lineFields(kind), m_dm.qDet1,
                    {kind, line, {}});
        }
    }

    // "Preklic": one PreklicPorocila per line, each with the kind's firm code.
    void cancellations()
    {
        const qint64 count = m_dm.AnnexLineCount(kPreklic);
        if (count <= 0)
            throw EAnnexExportError(
                u"Napaka! Število vnešenih postavk preklica mora biti najmanj 1 (%1)."_s.arg(count),
                {kPreklic, 0, {}});
        const QString firm = u"OznakaZavezanca"_s;
        const QString reference = u"ReferencnaStevilkaPorocila"_s;
        QString firmCode;
        if (m_dm.FindAnnexValue(m_dm.qDet, firm)) {
            const QString stored = m_dm.storedValue(m_dm.qDet);
            firmCode = at({kPreklic, 0, firm}, [&] { return value(Rule::Text, firm, stored); });
        }
        TXMLPrekliciType preklici = m_root.Preklici();
        for (qint64 line = 1; line <= count; ++line) {
            if (!m_dm.OpenAnnexLine(kPreklic, line))
                throw EAnnexExportError(u"Napaka! Ne najdem podatkov preklica ("_s +
                                            QString::number(line) + u")."_s,
                                        {kPreklic, line, {}});
            TXMLPreklicPorocilaType item = preklici.Add();
            if (!firmCode.isEmpty())
                item.setOznakaZavezanca(firmCode);
            if (m_dm.FindAnnexValue(m_dm.qDet1, reference)) {
                const QString stored = m_dm.storedValue(m_dm.qDet1);
                item.setReferencnaStevilkaPorocila(at({kPreklic, line, reference}, [&] {
                    return value(Rule::Text, reference, stored);
                }));
            }
            item.setCancelledFlag(u"C"_s);
        }
    }

    QString value(Rule rule, const QString &name, const QString &stored) const
    {
        switch (rule) {
        case Rule::Date:
            return m_dm.AnnexDateValue(stored, true, name);
        case Rule::Amount:
            // Stored as typed, with the workstation's decimal comma; the document carries a
            // plain decimal.
            return ProveraFormata(name, stored, u"1(d)"_s, m_formats);
        case Rule::Count:
        case Rule::Text:
            break;
        }
        if (const char32_t c = xml::characterXmlCannotCarry(stored))
            throw Exception(
                u"Napaka! Podatek vsebuje znak %1, ki ga dokument XML ne dovoli (%2)."_s.arg(
                    xml::codePointText(c), name));
        return stored;
    }

    // A count: digits only (the format "7(n)"), and no more than seven of them. A longer
    // number is refused rather than cut.
    quint32 count(const QString &name, const QString &stored) const
    {
        const QString checked = ProveraFormata(name, stored, u"7(n)"_s, m_formats);
        if (checked != stored)
            throw Exception(
                u"Napaka! Podatek ima lahko največ 7 števk (%1: %2)."_s.arg(name, stored));
        const std::optional<qint64> number = parseInteger(checked);
        if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
            throw EConvertError::notInteger(checked);
        return quint32(*number);
    }

    TdmNnpor &m_dm;
    TXMLReportRoot m_root;
    const WorkstationFormats &m_formats;
};

TdmNnpor::TdmNnpor(db::TOracleSession &session, QString outputFolder, QStringList schemaFolders,
                   Clock clock)
    : qDog(session, u"qDog"_s), qDet(session, u"qDet"_s), qDet1(session, u"qDet1"_s),
      qMaxDet(session, u"qMaxDet"_s), m_session(session), m_outputFolder(std::move(outputFolder)),
      m_schemaFolders(std::move(schemaFolders)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    qDog.setSQL(qDogLines());
    qDog.DeclareBind(u"ID"_s, db::BindKind::Integer);
    qDet.setSQL(qDetLines());
    qDet1.setSQL(qDet1Lines());
    qMaxDet.setSQL(qMaxDetLines());
    for (db::TOracleDataSet *set : {&qDet, &qDet1, &qMaxDet}) {
        set->DeclareBind(u"ID"_s, db::BindKind::Integer);
        set->DeclareBind(u"REPORT"_s, db::BindKind::Integer);
    }
    m_osnPodatki = std::make_unique<db::TOracleDataSet>(session, u"odsOsnPodatki"_s);
    m_uBrojac = std::make_unique<db::TOracleQuery>(session);
}

TdmNnpor::~TdmNnpor() = default;

qint64 TdmNnpor::annexId() const
{
    return qDog.Field(u"ID_DOG_NN"_s).AsInteger();
}

TdmNnpor::Rows TdmNnpor::rowsOf(const db::TOracleDataSet &set) const
{
    if (&set == &qDet1)
        return m_line;
    return {0, set.RecordCount()};
}

bool TdmNnpor::FindAnnexValue(db::TOracleDataSet &set, const QString &name)
{
    if (!set.Active())
        return false;
    const int nameField = set.fieldIndex(u"DATA_NAME"_s);
    const Rows rows = rowsOf(set);
    // The rows are read in place; the set moves to the one found.
    for (int row = rows.begin; row < rows.end; ++row) {
        if (set.textAt(row, nameField) == name) {
            set.setRecNo(row + 1);
            return !storedValue(set).isEmpty();
        }
    }
    return false;
}

QString TdmNnpor::storedValue(const db::TOracleDataSet &set) const
{
    return set.textAt(set.RecNo() - 1, set.fieldIndex(u"DATA_VALUE"_s));
}

QString TdmNnpor::AnnexDateValue(const QString &value, bool required, const QString &name) const
{
    if (required && value.isEmpty())
        throw Exception(u"Napaka! Podatek je obvezen (%1: %2)."_s.arg(name, value));
    const std::optional<QDateTime> moment = m_session.formats().parseDateTime(value);
    if (!moment)
        throw Exception(u"Napaka! Podatek mora biti pravilen datum (%1: %2)."_s.arg(name, value));
    return ProveraFormata(name, moment->date().toString(u"yyyy-MM-dd"_s), u"10(x)"_s,
                          m_session.formats());
}

bool TdmNnpor::AnnexKindHasValues(int kind)
{
    if (!qDog.Active() || qDog.IsEmpty())
        return false;
    qDet.Close();
    qDet.BindValue(u"ID"_s, annexId());
    qDet.BindValue(u"REPORT"_s, kind);
    qDet.Open();
    return !qDet.IsEmpty();
}

qint64 TdmNnpor::AnnexLineCount(int kind)
{
    if (!qDog.Active() || qDog.IsEmpty())
        return 0;
    qMaxDet.Close();
    qMaxDet.BindValue(u"ID"_s, annexId());
    qMaxDet.BindValue(u"REPORT"_s, kind);
    qMaxDet.Open();
    const db::TField max = qMaxDet.Field(u"MAXDETAIL"_s);
    return qMaxDet.IsEmpty() || max.IsNull() ? 0 : max.AsInteger();
}

bool TdmNnpor::OpenAnnexLine(int kind, qint64 line)
{
    if (!qDog.Active() || qDog.IsEmpty())
        return false;
    if (kind != m_linesKind || !qDet1.Active()) {
        m_linesKind = -1;
        m_lines.clear();
        qDet1.Close();
        qDet1.BindValue(u"ID"_s, annexId());
        qDet1.BindValue(u"REPORT"_s, kind);
        qDet1.Open();
        // The rows come in line order: each line is one run of rows.
        const int numberField = qDet1.fieldIndex(u"DETAIL_NR"_s);
        const int count = qDet1.RecordCount();
        for (int row = 0; row < count;) {
            const QVariant number = qDet1.valueAt(row, numberField);
            const int begin = row;
            while (++row < count && qDet1.valueAt(row, numberField) == number) {
            }
            bool ok = false;
            const qint64 n = number.toLongLong(&ok);
            if (ok)
                m_lines.insert(n, {begin, row});
        }
        m_linesKind = kind;
    }
    const auto found = m_lines.constFind(line);
    m_line = found == m_lines.cend() ? Rows{} : *found;
    if (m_line.end > m_line.begin)
        qDet1.setRecNo(m_line.begin + 1);
    return m_line.end > m_line.begin;
}

QByteArray TdmNnpor::BuildAnnexDocument(qint64 id, const QDateTime &now)
{
    return buildDocument(id, now)->toXml();
}

std::unique_ptr<xml::Document> TdmNnpor::buildDocument(qint64 id, const QDateTime &now)
{
    // Lines read for another annex are not this one's.
    m_linesKind = -1;
    m_line = {};
    qDet1.Close();
    qDog.Close();
    qDog.BindValue(u"ID"_s, id);
    qDog.Open();
    const ClosedAtEnd dogClosed(qDog);
    const ControlsDisabled frozen{&qDet, &qDet1};
    if (qDog.IsEmpty())
        throw Exception(u"Napaka! Ne najdem podatkov."_s);

    auto document = std::make_unique<xml::Document>();
    TXMLReportRoot root = GetReportRoot(*document);
    root.element().setAttribute(u"xmlns:xsi"_s, QLatin1String(xml::kXsiNamespace));
    root.element().setAttribute(u"xsi:noNamespaceSchemaLocation"_s,
                                QLatin1String(kAnnexSchemaFile));
    Builder builder(*this, root);
    builder.registration();
    root.setCreationDate(now.date().toString(u"yyyy-MM-dd"_s));
    root.setCreationTime(now.time().toString(u"HH:mm:ss"_s));
    root.setVersion(u"1.0"_s);
    for (int kind = 0; kind < kAnnexKindCount; ++kind) {
        if (AnnexKindHasValues(kind))
            builder.kind(kind);
    }
    return document;
}

AnnexExportOutcome TdmNnpor::run(qint64 id)
{
    m_session.Commit();

    // One moment for the whole run: the counter that is read, the file name and the creation
    // stamp all belong to the same year.
    const QDateTime now = m_clock();
    const QString yy = nrs::counterYear(now);
    db::TOracleDataSet &osn = *m_osnPodatki;
    nrs::ensureCounterRow(m_session, osn, yy);
    osn.Close();
    osn.setSQL(nrs::counterQueryStatement(yy));
    osn.ClearBinds();
    osn.Open();
    // The file name carries the code list's registration number, as text.
    const QString registration = osn.Field(u"MatSteZav"_s).AsString();
    osn.Close();
    nrs::checkFileNamePart(registration);

    // The tree is checked as it stands (its text would give the same verdict; a document that
    // fails is checked again as text, for reasons that name its lines); then its text is made
    // once and the tree freed before the file is written.
    std::unique_ptr<xml::Document> document = buildDocument(id, now);
    const xml::ValidationResult validation =
        xml::SchemaValidator(m_schemaFolders).validate(*document);
    const QByteArray text = document->toXml();
    document.reset();
    const nrs::ExportedFile file =
        nrs::saveNumbered(m_session, *m_uBrojac, osn,
                          {m_outputFolder, QLatin1String(nrs::kAnnexFilePrefix), registration, yy},
                          text, validation.ok);

    AnnexExportOutcome outcome;
    outcome.valid = validation.ok;
    outcome.path = file.path;
    outcome.counter = file.counter;
    if (!validation.ok) {
        outcome.errors = validation.errors;
        if (const std::optional<int> line = nrs::firstReasonLine(validation.errors))
            outcome.place = annexPlaceAtLine(text, *line);
    }
    return outcome;
}

} // namespace vardel::annex
