#pragma once
// The annex export (the data module TdmNnpor): one annex, with the values and detail lines of
// every kind it has, is written as one ReportRoot document (prilo01.h), its values converted by
// the rules of their fields, validated against PRILO01.xsd and saved under the next number of
// the yearly file counter that the numeric export shares ("PRILO01_" + registration number +
// "_" + number + "_" + year + ".xml"). The tab's "Xml" button and the admin command
// "export-annex" both run it:
//
//   TdmNnpor dmNnpor(session, programFolder, programFolder);
//   const AnnexExportOutcome outcome = dmNnpor.run(annexId);
//   ... notice "XML generiran!" when outcome.valid (the counter has moved on already),
//   ... else "XML ni v redu!" with outcome.reason() (the counter stays)
//
// Errors are exceptions. A failure of the build (missing data, the wrong number of lines, a
// value that fails its check or does not convert) is an EAnnexExportError naming the kind, the
// line and the field; nothing is written and the counter stays. An error while saving rolls the
// session back before it is passed on.

#include "common/errors.h"
#include "db/session.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vardel::xml {
class Document;
}

namespace vardel::annex {

// Where in an annex a value lies.
struct AnnexPlace
{
    int kind = -1;   // REPORT_NR 0 to 4; -1 for the annex record itself
    qint64 line = 0; // the detail line; 0 for a kind's header values
    QString field;   // the value's name (the element's); empty for a whole kind or line

    // e.g. vrsta priloge "Preklic", postavka 2, podatek ReferencnaStevilkaPorocila
    QString text() const;
    friend bool operator==(const AnnexPlace &, const AnnexPlace &) = default;
};

// A failure of the annex export: the failure's own text, then a line "Mesto: " + the place.
class EAnnexExportError : public Exception
{
public:
    EAnnexExportError(const QString &failure, AnnexPlace place);
    // The failure's text without the place.
    const QString &failure() const { return m_failure; }
    const AnnexPlace &place() const { return m_place; }

private:
    QString m_failure;
    AnnexPlace m_place;
};

struct AnnexExportOutcome
{
    bool valid = false;              // the document passed the schema
    QString path;                    // the ".xml" name, or the ".bad" name when invalid
    QStringList errors;              // the validator's reasons when invalid
    qint64 counter = 0;              // the number in the name
    std::optional<AnnexPlace> place; // where the validator's first reason points
    // What to mend in an invalid document: the place (when known) and the validator's first
    // reason that names a line.
    QString reason() const;
};

// The statement lines of the data module's data sets.
QStringList qDogLines();
QStringList qDetLines();
QStringList qDet1Lines();
QStringList qMaxDetLines();

// The place a line of an annex document's text lies in (the text as the export wrote it):
// the kind, the line item and the value element. Nothing when the line lies outside every kind.
std::optional<AnnexPlace> annexPlaceAtLine(const QByteArray &documentText, int line);

class TdmNnpor
{
public:
    using Clock = std::function<QDateTime()>;

    // Files go into `outputFolder` (the program's folder); PRILO01.xsd is read from the first of
    // `schemaFolders` that holds it. `clock` gives the moment of the export (creation date and
    // time, the counter's year); the current local time when empty.
    TdmNnpor(db::TOracleSession &session, QString outputFolder, QStringList schemaFolders,
             Clock clock = {});
    TdmNnpor(db::TOracleSession &session, QString outputFolder, const QString &schemaFolder,
             Clock clock = {})
        : TdmNnpor(session, std::move(outputFolder), QStringList{schemaFolder}, std::move(clock))
    {
    }
    ~TdmNnpor();
    TdmNnpor(const TdmNnpor &) = delete;
    TdmNnpor &operator=(const TdmNnpor &) = delete;

    // Exports the annex NRS_DOG_NN.ID_DOG_NN = `annexId`: commits the session, makes sure the
    // year's counter row exists, reads the registration number of the file name (the code
    // list's MatSteZav), builds the document, validates it, and saves it under the next
    // free number (nrs::saveNumbered): a valid document as ".xml" with the counter advanced and
    // committed at once, an invalid one as ".bad" with the counter left as it was.
    AnnexExportOutcome run(qint64 annexId);

    // Builds the document of the annex and returns its text; writes nothing. `now` gives the
    // creation date and time. Throws "Napaka! Ne najdem podatkov." when there is no such annex,
    // and EAnnexExportError for every failure of a kind, a line or a value.
    QByteArray BuildAnnexDocument(qint64 annexId, const QDateTime &now);

    // Positions `set` (qDet, or qDet1 within the line OpenAnnexLine opened) on its first row
    // whose DATA_NAME is `name`; true when there is one and its DATA_VALUE is not empty.
    bool FindAnnexValue(db::TOracleDataSet &set, const QString &name);
    // A stored day (the short date form, a time after it allowed) as "yyyy-mm-dd". Throws
    // "Napaka! Podatek je obvezen (name: value)." for an empty required value and "Napaka!
    // Podatek mora biti pravilen datum (name: value)." for a text that is not a day.
    QString AnnexDateValue(const QString &value, bool required, const QString &name) const;
    // Opens qDet on the kind's values (MASTER row left out); true when it has a row.
    bool AnnexKindHasValues(int kind);
    // The kind's highest line number (qMaxDet); 0 when it has no line.
    qint64 AnnexLineCount(int kind);
    // Makes `line` of the kind the one FindAnnexValue reads in qDet1; false when it has no
    // value. The kind's lines are read with one statement, ordered by line number, the first
    // time one of them is asked for.
    bool OpenAnnexLine(int kind, qint64 line);

    db::TOracleDataSet qDog;    // the annex
    db::TOracleDataSet qDet;    // the values of one kind
    db::TOracleDataSet qDet1;   // the detail lines of one kind
    db::TOracleDataSet qMaxDet; // the highest line number of one kind

private:
    class Builder;
    struct Rows
    {
        int begin = 0;
        int end = 0; // one past the last
    };
    qint64 annexId() const;
    // The document BuildAnnexDocument writes, as a tree.
    std::unique_ptr<xml::Document> buildDocument(qint64 annexId, const QDateTime &now);
    Rows rowsOf(const db::TOracleDataSet &set) const;
    // DATA_VALUE of the row `set` stands on.
    QString storedValue(const db::TOracleDataSet &set) const;

    db::TOracleSession &m_session;
    QString m_outputFolder;
    QStringList m_schemaFolders;
    Clock m_clock;
    std::unique_ptr<db::TOracleDataSet> m_osnPodatki; // the scratch set of the counter
    std::unique_ptr<db::TOracleQuery> m_uBrojac;
    int m_linesKind = -1;        // the kind whose lines qDet1 holds
    QHash<qint64, Rows> m_lines; // the rows of each of its lines
    Rows m_line;                 // the rows of the line OpenAnnexLine opened
};

} // namespace vardel::annex
