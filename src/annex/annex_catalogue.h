#pragma once
// The field catalogue of the five annex kinds: for every kind its header fields (stored once per
// annex and kind in NRS_DOG_NN_DETAILS) and its line fields (stored once per detail line in
// NRS_DOG_NN_DETAILS1), in the order in which the entry dialog shows them, the values are checked
// and saved. A field's name is its DATA_NAME and the name of the annex document's element.
// Fixed in the program; nothing of it is read from the database. No widgets.

#include "common/formats.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vardel::annex {

// The kinds, as REPORT_NR stores them (the index in the kind selector).
enum AnnexKind : int
{
    kPosredniskoPoslovanje = 0,
    kPoravnalnoPoslovanje = 1,
    kIzkazPoslovnegaIzida = 2,
    kPoslovnoPorocilo = 3,
    kPreklic = 4,
};
inline constexpr int kAnnexKindCount = 5;

// Width of DATA_VALUE: the longest value a field can store.
inline constexpr int kValueWidth = 200;

// What a field offers when a kind's header values or a new line are entered.
enum class DefaultKind
{
    Empty,
    Text,      // `defaultText`
    Reference, // the kind's prefix + the annex ordinal of the kind in five digits
    FirmCode,  // SWIFT of the firm (OSB, SFOSB=2)
};

struct AnnexField
{
    QString name;       // DATA_NAME, the dialog field's name and the document element's name
    QString caption;    // label in the entry dialog; a line field is labelled with its name
    QString dialogKind; // "S" or "W" an edit box, "D" a date field; empty: not in the dialog
    DefaultKind defaultKind = DefaultKind::Empty;
    QString defaultText;
    QString check;      // code for CheckAnnexValue: a format code, "D" or "W"
    QString storedType; // DATA_TYPE written with the value
    QString fixedValue; // stored without a dialog field (Flag1Del "O"); empty for the others

    bool inDialog() const { return !dialogKind.isEmpty(); }
    // A count: a whole number that is not negative (check "W"); the document writes it as an
    // unsigned integer.
    bool isCount() const { return check == QLatin1String("W"); }
    bool isDate() const { return check == QLatin1String("D"); }
};

// Selector texts of the kinds 0 to 4.
const QStringList &kindNames();
bool isAnnexKind(int kind);
// "PR2" to "PR5" for the kinds 0 to 3; empty for "Preklic".
QString referencePrefix(int kind);
// The prefix followed by `ordinal` in at least five digits: "PR2" + "00001".
QString defaultReference(int kind, qint64 ordinal);

// The fields of a kind, in catalogue order. Empty lists for a number that is no kind.
const std::vector<AnnexField> &headerFields(int kind);
const std::vector<AnnexField> &lineFields(int kind);
// The field of that name in `fields` (exact name); nullptr when there is none.
const AnnexField *findField(const std::vector<AnnexField> &fields, const QString &name);

// What the defaults of a kind are made of when its values are added.
struct AnnexDefaults
{
    QString reference; // defaultReference of the kind
    QString firmCode;  // SWIFT of OSB
};
QString defaultValue(const AnnexField &field, const AnnexDefaults &defaults);

// The result of a check: passed, or refused with the message the user reads.
struct AnnexCheck
{
    bool passed = true;
    QString message;
    explicit operator bool() const { return passed; }
    static AnnexCheck refused(QString message) { return {false, std::move(message)}; }
};

// The check of one field value; `label` is the field's caption (a line field's name):
//   empty: label + " je obvezen podatek." (every field is required);
//   "D": passes (the date field supplies a day);
//   "W": a whole number of digits, at most seven, else label + ": podatek mora biti pozitivno
//        celo število." (the annex document carries counts of up to seven digits);
//   format codes: ProveraFormata with the label as the field name; its failure as label + ": "
//        + its message. A value longer than a one-part code such as "1(a)" or "11(x)" allows
//        is refused (label + ": podatek je predolg (največ N znakov).") rather than cut.
// The value itself is never rewritten: it is stored exactly as typed.
AnnexCheck CheckAnnexValue(const QString &value, const QString &label, const QString &code,
                           const WorkstationFormats &formats);

// Whether a typed text can be stored as it is in a text column of `width` characters: not
// longer, and without control characters (line breaks and tabs are allowed), which the
// annex document could not carry.
AnnexCheck checkStoredText(const QString &value, const QString &label, int width);

// The check walk: every dialog field of `fields` in order, with CheckAnnexValue and
// checkStoredText; the first refusal ends it. `valueOf` gives a field's value by its name.
AnnexCheck checkFields(const std::vector<AnnexField> &fields,
                       const std::function<QString(const QString &)> &valueOf,
                       const WorkstationFormats &formats);

// The save walk: one stored value per field in catalogue order (fixed values included).
struct AnnexValue
{
    QString name;
    QString value;
    QString type;
};
std::vector<AnnexValue> valuesToSave(const std::vector<AnnexField> &fields,
                                     const std::function<QString(const QString &)> &valueOf);

} // namespace vardel::annex
