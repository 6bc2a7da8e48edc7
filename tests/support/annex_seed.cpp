/*
 * Seeds annex rows for tests by calling the program's own store and the tab's data sets, not by
 * writing SQL of its own. annex creates an annex and finds its id. kind and line fill header
 * values and detail lines from typical(), with caller values overriding by field name. storeValue
 * and storeLineValue overwrite one stored value after rowOf finds its row. The free functions
 * create and read the yearly file counter and test whether a session can begin a write block.
 */
#include "annex_seed.h"

#include "annex/annex_catalogue.h"
#include "annex/annex_records.h"
#include "codelists/report_layout.h"
#include "common/errors.h"
#include "nrs_xml/file_counter.h"

namespace vardel::test {

using namespace annex;

namespace {

// The row id of a stored value among the rows of one of the tab's data sets.
qint64 rowOf(db::TOracleDataSet &set, const QString &name, const QString &idField)
{
    // Opening here runs the set with the binds the caller declared. The first row whose DATA_NAME
    // matches wins.
    set.Open();
    for (set.First(); !set.Eof(); set.Next()) {
        if (set.Field(QStringLiteral("DATA_NAME")).AsString() == name)
            return set.Field(idField).AsInteger();
    }
    // A name with no stored row is an error, so a test cannot silently update nothing.
    throw Exception(QStringLiteral("Vrednosti %1 ni.").arg(name));
}

} // namespace

qint64 AnnexSeed::annex(const QString &registration, QDate day)
{
    // Id 0 asks the store for a new annex. The store does not hand back the id, so it is looked up
    // below.
    AnnexStore(m_session).saveAnnex(0, day, registration, QStringLiteral("Opomba"));
    // The newest id in the tab's annex list.
    db::TOracleDataSet list(m_session);
    list.setSQL(annexListLines());
    list.Open();
    qint64 id = 0;
    // The largest ID_DOG_NN in the list is returned. It is 0 when the list is empty.
    for (list.First(); !list.Eof(); list.Next())
        id = std::max(id, list.Field(QStringLiteral("ID_DOG_NN")).AsInteger());
    return id;
}

QString AnnexSeed::typical(int kind, const QString &name, qint64 line)
{
    const auto &fields = line == 0 ? headerFields(kind) : lineFields(kind);
    // The index is the field's position in its list. It feeds the count and amount values below,
    // so each field gets a different number.
    const qsizetype index = std::find_if(fields.begin(), fields.end(),
                                         [&name](const AnnexField &f) { return f.name == name; }) -
                            fields.begin();
    const AnnexField *field = findField(fields, name);
    // A name that findField does not resolve yields an empty text.
    if (!field)
        return {};
    if (name == QLatin1String("ReferencnaStevilkaPorocila"))
        return line == 0 ? defaultReference(kind, 1)
                         : QStringLiteral("CAP%1").arg(40 + line, 5, 10, QLatin1Char('0'));
    if (name == QLatin1String("OznakaZavezanca"))
        return QStringLiteral("BPDXSI2XXXX");
    if (name == QLatin1String("DatumPorocila") || name == QLatin1String("KoncniDatum"))
        return QStringLiteral("31.12.2008");
    if (name == QLatin1String("ZacetniDatum"))
        return QStringLiteral("01.01.2008");
    if (name == QLatin1String("PodlagaZastavica"))
        return QStringLiteral("R");
    if (name == QLatin1String("DatumskaZastavica"))
        return line == 1 ? QStringLiteral("T") : QStringLiteral("P");
    if (field->isCount())
        return QString::number(index * 10 + line);
    if (field->check == QLatin1String("1(d)"))
        return QStringLiteral("%1,%2").arg(index * 100 + line).arg(line * 25);
    return field->fixedValue;
}

void AnnexSeed::kind(qint64 id, int kind, const Values &values)
{
    const auto valueOf = [&](const QString &name) {
        // A value the caller passed wins. Any other field takes its typical header value.
        return values.contains(name) ? values.value(name) : typical(kind, name, 0);
    };
    AnnexStore(m_session).saveKindValues(id, kind, false,
                                         valuesToSave(headerFields(kind), valueOf));
}

qint64 AnnexSeed::line(qint64 id, int kind, const Values &values, qint64 typicalOf)
{
    AnnexStore store(m_session);
    // The number the new line will get is read before saving, so its typical values can be keyed
    // to it.
    const qint64 number = store.NextLineNumber(masterSubquery(id, kind));
    // A positive typicalOf reuses another line's typical values. A test can then make a line that
    // matches an existing one.
    const qint64 of = typicalOf > 0 ? typicalOf : number;
    const auto valueOf = [&](const QString &name) {
        return values.contains(name) ? values.value(name) : typical(kind, name, of);
    };
    return store.saveLine(id, kind, 0, valuesToSave(lineFields(kind), valueOf));
}

void AnnexSeed::fullKind(qint64 id, int kind)
{
    // this-> is needed because the parameter named kind hides the member function.
    this->kind(id, kind);
    // Preklic gets three lines and every other kind gets two, each with its own typical values.
    const int lines = kind == kPreklic ? 3 : 2;
    for (int i = 0; i < lines; ++i)
        line(id, kind);
}

void AnnexSeed::deleteLine(qint64 id, int kind, qint64 line)
{
    AnnexStore(m_session).deleteLine(id, kind, line);
}

void AnnexSeed::storeValue(qint64 id, int kind, const QString &name, const QString &value)
{
    db::TOracleDataSet values(m_session);
    values.setSQL(kindValuesLines());
    // The header values query needs the annex id and the kind. The row found is keyed by
    // IDDOGNNDET.
    values.DeclareBind(QStringLiteral("ID"), db::BindKind::Integer);
    values.DeclareBind(QStringLiteral("REPORT"), db::BindKind::Integer);
    values.BindValue(QStringLiteral("ID"), id);
    values.BindValue(QStringLiteral("REPORT"), kind);
    AnnexStore(m_session).updateValue(rowOf(values, name, QStringLiteral("IDDOGNNDET")), value);
}

void AnnexSeed::storeLineValue(qint64 id, int kind, qint64 line, const QString &name,
                               const QString &value)
{
    db::TOracleDataSet values(m_session);
    values.setSQL(lineValuesLines());
    // Line values also need the line number (DETAIL), and their rows are keyed by IDDOGNNDET1.
    for (const char *bind : {"ID", "REPORT", "DETAIL"})
        values.DeclareBind(QLatin1String(bind), db::BindKind::Integer);
    values.BindValue(QStringLiteral("ID"), id);
    values.BindValue(QStringLiteral("REPORT"), kind);
    values.BindValue(QStringLiteral("DETAIL"), line);
    AnnexStore(m_session).updateLineValue(rowOf(values, name, QStringLiteral("IDDOGNNDET1")),
                                          value);
}

void AnnexSeed::setRegistration(const QString &registration)
{
    db::TOracleDataSet mts(m_session);
    layout::declareMts(mts);
    // The same BeforePost hook as the settings tab runs on Post.
    mts.BeforePost = &layout::beforePostMts;
    mts.Open();
    // With no settings row yet, one is inserted; otherwise the existing row is edited.
    if (mts.IsEmpty())
        mts.Insert();
    else
        mts.Edit();
    mts.setFieldValue(QStringLiteral("NZV"), registration);
    mts.Post();
}

void setFileCounter(db::TOracleSession &session, const QString &yy, qint64 value)
{
    db::TOracleDataSet scratch(session);
    // A false result from ensureCounterRow is treated as an existing counter and refused.
    if (!nrs::ensureCounterRow(session, scratch, yy))
        throw Exception(QStringLiteral("Števec leta %1 že obstaja.").arg(yy));
    db::runWriteBlock(session, db::OnWriteError::Raise, [&] {
        // The loop runs value − 1 times: value 5 runs four advance statements, and 1 or less runs
        // none.
        for (qint64 n = 1; n < value; ++n)
            db::RunSQL(session, nrs::counterAdvanceStatement(yy), false);
    });
}

QString committedFileCounter(const QString &database, const QString &yy)
{
    // A separate connection cannot see this process's uncommitted writes.
    db::TOracleSession other;
    other.LogonDatabase = database;
    other.LogOn();
    db::TOracleQuery q(other);
    q.SQL() << nrs::counterSelectStatement(yy);
    q.Execute();
    // Only the first column of the first row is read.
    return q.Eof() ? QStringLiteral("(ni vrstice)") : q.FieldText(q.FieldName(0));
}

bool sessionFree(db::TOracleSession &session)
{
    try {
        // BeginReadWrite raising an Exception means a transaction is already open. The rollback
        // ends the probe transaction so the session is left as it was.
        session.BeginReadWrite();
        session.Rollback();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

} // namespace vardel::test
