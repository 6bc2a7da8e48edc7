/*
 * Describes the fields of five annex report kinds and checks the values typed for them.
 * headerFields and lineFields return a static list of AnnexField per kind, built from the header,
 * line, flag, amounts and count helpers; an out-of-range kind gets an empty list. defaultValue and
 * defaultReference supply a field's starting text. CheckAnnexValue and checkStoredText judge one
 * value, and checkFields runs both over a list, stopping at the first refusal. valuesToSave turns
 * a list into the values to store, taking fixed values for fields outside the dialog.
 */
#include "annex/annex_catalogue.h"

#include "checks/format_check.h"
#include "checks/reference_numbers.h"

#include <QRegularExpression>

#include <array>

namespace vardel::annex {

namespace {

// The digits a count may have: the annex document writes counts through the code "7(n)".
constexpr int kCountDigits = 7;

// Builds a header field whose caption and stored type are given apart from its check code: the
// reference field is checked as "3(x)5(n)" but stored with the type "3(a)5(n)".
AnnexField header(const char *name, const QString &caption, const char *dialog,
                  DefaultKind defaultKind, const char *check, const char *type)
{
    AnnexField f;
    f.name = QLatin1String(name);
    f.caption = caption;
    f.dialogKind = QLatin1String(dialog);
    f.defaultKind = defaultKind;
    f.check = QLatin1String(check);
    f.storedType = QLatin1String(type);
    return f;
}

// Sets no default kind itself; flag sets its own after calling this.
AnnexField line(const char *name, const char *dialog, const char *check)
{
    // Line fields are labelled with their name; their stored type is their check code.
    AnnexField f;
    f.name = QLatin1String(name);
    f.caption = f.name;
    f.dialogKind = QLatin1String(dialog);
    f.check = QLatin1String(check);
    f.storedType = f.check;
    return f;
}

// The date flag that opens each list built by amounts and the business kind's lines; it is one
// letter and starts as "T".
AnnexField flag()
{
    AnnexField f = line("DatumskaZastavica", "S", "1(a)");
    f.defaultKind = DefaultKind::Text;
    f.defaultText = QStringLiteral("T");
    return f;
}

// The flag comes first, then one amount field per name in the given order, all with dialog kind
// "S" and check "1(d)", so 7 names yield 8 fields.
std::vector<AnnexField> amounts(std::initializer_list<const char *> names)
{
    std::vector<AnnexField> fields{flag()};
    for (const char *name : names)
        fields.push_back(line(name, "S", "1(d)"));
    return fields;
}

// Shared header fields, copied into each kind's list; of these, only the reference and the firm
// code take their defaults from AnnexDefaults through defaultValue.
const AnnexField kReference =
    header("ReferencnaStevilkaPorocila", QStringLiteral("Referenčna št. poročila"), "S",
           DefaultKind::Reference, "3(x)5(n)", "3(a)5(n)");
// The basis flag is one letter the supervisor defines; no letter is offered.
const AnnexField kBasis = header("PodlagaZastavica", QStringLiteral("Podlaga Zastavica"), "S",
                                 DefaultKind::Empty, "1(a)", "1(a)");
const AnnexField kFirm = header("OznakaZavezanca", QStringLiteral("Oznaka zavezanca"), "S",
                                DefaultKind::FirmCode, "11(x)", "11(x)");
const AnnexField kReportDay =
    header("DatumPorocila", QStringLiteral("Datum Porocila"), "D", DefaultKind::Empty, "D", "D");
const AnnexField kFirstDay =
    header("ZacetniDatum", QStringLiteral("Zacetni Datum"), "D", DefaultKind::Empty, "D", "D");
const AnnexField kLastDay =
    header("KoncniDatum", QStringLiteral("Koncni Datum"), "D", DefaultKind::Empty, "D", "D");

// A count header field with dialog kind "S", checked and stored as "W", so CheckAnnexValue allows
// at most kCountDigits digits.
AnnexField count(const char *name, const QString &caption)
{
    return header(name, caption, "S", DefaultKind::Empty, "W", "W");
}

// Returned for a kind outside the range, so callers can iterate the result without checking the
// kind first.
const std::vector<AnnexField> kNoFields;

// The list of `kind` among the lists of the kinds 0 to 4.
const std::vector<AnnexField> &ofKind(int kind,
                                      const std::array<const std::vector<AnnexField> *, 5> &lists)
{
    // Indexes the array only after isAnnexKind has accepted the kind, so a negative kind never
    // reaches lists.
    return isAnnexKind(kind) ? *lists[size_t(kind)] : kNoFields;
}

} // namespace

// Display names in kind order; the list is built on the first call and then shared.
const QStringList &kindNames()
{
    static const QStringList names = {
        QStringLiteral("Posredniško poslovanje"), QStringLiteral("Poravnalno poslovanje"),
        QStringLiteral("Priloga k izkazu poslovnega izida"),
        QStringLiteral("Priloga k poslovnemu poročilu"), QStringLiteral("Preklic")};
    return names;
}

bool isAnnexKind(int kind)
{
    return kind >= 0 && kind < kAnnexKindCount;
}

// Only kinds from kPosredniskoPoslovanje to kPoslovnoPorocilo get a prefix, "PR" followed by kind
// + 2, so kind 1, if it lies in that range, gives "PR3"; any other kind gets an empty string.
QString referencePrefix(int kind)
{
    return kind >= kPosredniskoPoslovanje && kind <= kPoslovnoPorocilo
               ? QStringLiteral("PR") + QString::number(kind + 2)
               : QString();
}

// An empty prefix gives an empty reference, so a kind without a prefix has no default reference
// whatever the ordinal.
QString defaultReference(int kind, qint64 ordinal)
{
    const QString prefix = referencePrefix(kind);
    return prefix.isEmpty() ? QString() : prefix + fiveDigits(ordinal);
}

// Each list is built on the first call; the brokerage list serves the first two kinds, and the
// cancellation kind's header holds only the firm code.
const std::vector<AnnexField> &headerFields(int kind)
{
    static const std::vector<AnnexField> brokerage = {kReference, kBasis, kFirm, kReportDay};
    static const std::vector<AnnexField> income = {kReference, kBasis, kFirm, kFirstDay, kLastDay};
    static const std::vector<AnnexField> business = [] {
        std::vector<AnnexField> fields = {kReference, kBasis, kFirm, kFirstDay, kLastDay};
        // Flag1Del gets only a stored type and a fixed value, with no dialog kind or check;
        // valuesToSave stores its fixed value "O" whenever the field is not in the dialog.
        AnnexField part1;
        part1.name = QStringLiteral("Flag1Del");
        part1.caption = part1.name;
        part1.storedType = QStringLiteral("S");
        part1.fixedValue = QStringLiteral("O");
        fields.push_back(part1);
        fields.push_back(count("StStrankIzvrsevanje", QStringLiteral("Št. Strank Izvrsevanje")));
        fields.push_back(
            count("StStrankGospodarjenje", QStringLiteral("Št. Strank Gospodarjenje")));
        fields.push_back(count("StStrankPosredovanje", QStringLiteral("Št. Strank Posredovanje")));
        return fields;
    }();
    // The cancelled report's reference is not here but is the cancellation kind's one line field.
    static const std::vector<AnnexField> cancellation = {kFirm};
    return ofKind(kind, {&brokerage, &brokerage, &income, &business, &cancellation});
}

// Like headerFields, one static list per kind, built on the first call, so pointers that findField
// returns into these lists stay valid afterwards.
const std::vector<AnnexField> &lineFields(int kind)
{
    static const std::vector<AnnexField> brokerage = amounts({
        "TerjatveTransPovezaneStranke",
        "TerjatveTransDrugeStranke",
        "TerjatveTransObracunBPD",
        "TerjatveTransKupciFISI",
        "TerjatveTransKupciFIEU",
        "TerjatveTransKupciFITujina",
        "TerjatveTransRacuniDevize",
        "TerjatveRacuniDevizePovezaneStranke",
        "TerjatveRacuniDevizeDrugeStranke",
        "TerjatveRacuniDevizeKupciFI",
        "TerjatveRacuniDevizeTransStranke",
        "DenarnaSredstvaTransEUR",
        "DenarnaSredstvaDevize",
        "ObveznostiTransPovezaneStranke",
        "ObveznostiTransDrugeStranke",
        "ObveznostiTransObracunBPD",
        "ObveznostiTransDobaviteljiFISI",
        "ObveznostiTransDobaviteljiFIEU",
        "ObveznostiTransDobaviteljiFITujina",
        "ObveznostiTransRacunBPD",
        "ObveznostiTransRacuniDevize",
        "ObveznostiRacuniDevizePovezaneStranke",
        "ObveznostiRacuniDevizeDrugeStranke",
        "ObveznostiRacuniDevizeDobaviteljiFIEU",
        "ObveznostiRacuniDevizeDobaviteljiFITujina",
        "ObveznostiRacuniDevizeTransStranke",
        "FIStrankeIzvrsevanje",
        "FIStrankeGospodarjenje",
        "FIStrankePosredovanje",
    });
    static const std::vector<AnnexField> settlement = amounts({
        "TerjatveTransBPD",
        "TerjatveTransStranke",
        "TerjatveKDD",
        "DenarnaSredstvaBPD",
        "ObveznostiTransBPD",
        "ObveznostiTransStranke",
        "ObveznostiKDD",
    });
    static const std::vector<AnnexField> income = amounts({
        "PrihodkiPosredovanje",
        "PrihodkiIzvrsevanje",
        "PrihodkiLastniRacun",
        "PrihodkiGospodarjenje",
        "PrihodkiSvetovanje",
        "PrihodkiProdajaObvOdkupa",
        "PrihodkoProdajaBrezObvOdkupa",
        "PrihodkiUpravljanjeMTF",
        "PrihodkiPomozneStoritve",
        "PrihodkiVzajemneStoritve",
        "PrihodkiDodatneStoritve",
        "PrihodkiRezervacije",
        "OdhodkiKDD",
        "OdhodkiBorza",
        "OdhodkiPP",
        "OdhodkiRezervacije",
    });
    // The business kind has, after the flag, eight count lines checked and stored as "W", then one
    // amount, the capital.
    static const std::vector<AnnexField> business = [] {
        std::vector<AnnexField> fields{flag()};
        for (const char *name :
             {"StStrankPogodbaIzvrsevanje", "StStrankPogodbaGospodarjenje",
              "StStrankPogodbaPosredovanje", "StStrankPogodbaEnotnaVse", "StPodruznicBPD", "StOBPZ",
              "StZaposlenihNedolocenCas", "StZaposlenihDolocenCas"})
            fields.push_back(line(name, "W", "W"));
        fields.push_back(line("VisinaKapitalaEUR", "S", "1(d)"));
        return fields;
    }();
    static const std::vector<AnnexField> cancellation = {
        line("ReferencnaStevilkaPorocila", "S", "3(x)5(n)")};
    return ofKind(kind, {&brokerage, &settlement, &income, &business, &cancellation});
}

// Linear search by exact name that returns the first match or nullptr; the pointer refers into the
// given vector and is only valid while that vector lives.
const AnnexField *findField(const std::vector<AnnexField> &fields, const QString &name)
{
    for (const AnnexField &field : fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Text defaults come from the field itself, the reference and the firm code from the caller's
// AnnexDefaults; Empty gives an empty string.
QString defaultValue(const AnnexField &field, const AnnexDefaults &defaults)
{
    switch (field.defaultKind) {
    case DefaultKind::Empty:
        return {};
    case DefaultKind::Text:
        return field.defaultText;
    case DefaultKind::Reference:
        return defaults.reference;
    case DefaultKind::FirmCode:
        return defaults.firmCode;
    }
    // Any other defaultKind value also yields an empty string.
    return {};
}

namespace {

// The refusal names the allowed width; for a width of 11 it reads "(dovoljena dolžina je 11)".
AnnexCheck tooLong(const QString &label, qsizetype width)
{
    return AnnexCheck::refused(
        label + QStringLiteral(": podatek je predolg (dovoljena dolžina je %1).").arg(width));
}

// Counts Unicode code points rather than UTF-16 units, so a character outside the Basic
// Multilingual Plane counts as one toward a width.
qsizetype characters(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

// The steps run in order and the first refusal is returned; the default AnnexCheck at the end
// means the value passed.
AnnexCheck CheckAnnexValue(const QString &value, const QString &label, const QString &code,
                           const WorkstationFormats &formats)
{
    // 1. Every field of the catalogue is required.
    if (value.isEmpty())
        return AnnexCheck::refused(label + QStringLiteral(" je obvezen podatek."));
    // 2. The date field supplies a day.
    if (code == QLatin1String("D"))
        return {};
    // 3. Counts: digits only, not more than the document carries.
    if (code == QLatin1String("W")) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!digits.match(value).hasMatch())
            return AnnexCheck::refused(
                label + QStringLiteral(": podatek mora biti pozitivno celo število."));
        // size counts UTF-16 units, which equal characters here because only ASCII digits pass the
        // regex; "12345678" has 8 and is refused.
        if (value.size() > kCountDigits)
            return tooLong(label, kCountDigits);
    }
    // 4. The format check. Its rewritten value is not used: the value is stored as typed.
    try {
        // Any Exception that ProveraFormata throws becomes a refusal carrying its message,
        // prefixed by the label.
        ProveraFormata(label, value, code, formats);
    } catch (const Exception &e) {
        return AnnexCheck::refused(label + QStringLiteral(": ") + e.message());
    }
    // A one-part code of letters, digits, signs or any characters would cut a longer value;
    // the stored value would then not be what the document carries.
    static const QRegularExpression onePart(QStringLiteral(R"(^\s*(\d+)\(([anSx])\)$)"));
    // For a code such as "11(x)" the captured width is 11, and a 12-character value is refused.
    // Codes of several parts, such as "3(x)5(n)", and codes with other letters, such as "1(d)", do
    // not match and get no width check here.
    if (const auto match = onePart.match(code); match.hasMatch()) {
        const qsizetype width = match.captured(1).toLongLong();
        if (characters(value) > width)
            return tooLong(label, width);
    }
    return {};
}

// Refuses C0 control characters other than tab, line feed and carriage return, and the
// noncharacters U+FFFE and U+FFFF, before checking the width in code points.
AnnexCheck checkStoredText(const QString &value, const QString &label, int width)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            return AnnexCheck::refused(
                label + QStringLiteral(": podatek vsebuje nedovoljen kontrolni znak."));
    }
    if (characters(value) > width)
        return tooLong(label, width);
    return {};
}

// Only dialog fields are checked, in list order. Each value gets the format check with the field's
// code and then the stored-text check at kValueWidth, and the first refusal ends the walk.
AnnexCheck checkFields(const std::vector<AnnexField> &fields,
                       const std::function<QString(const QString &)> &valueOf,
                       const WorkstationFormats &formats)
{
    for (const AnnexField &field : fields) {
        if (!field.inDialog())
            continue;
        const QString value = valueOf(field.name);
        if (AnnexCheck check = CheckAnnexValue(value, field.caption, field.check, formats); !check)
            return check;
        if (AnnexCheck check = checkStoredText(value, field.caption, kValueWidth); !check)
            return check;
    }
    return {};
}

// Produces one value per field, in the list's order, for fields in the dialog and outside it
// alike.
std::vector<AnnexValue> valuesToSave(const std::vector<AnnexField> &fields,
                                     const std::function<QString(const QString &)> &valueOf)
{
    std::vector<AnnexValue> values;
    values.reserve(fields.size());
    for (const AnnexField &field : fields) {
        // Dialog fields take what valueOf returns and other fields their fixedValue; a field
        // without a stored type is stored as "S".
        values.push_back({field.name, field.inDialog() ? valueOf(field.name) : field.fixedValue,
                          field.storedType.isEmpty() ? QStringLiteral("S") : field.storedType});
    }
    return values;
}

} // namespace vardel::annex
