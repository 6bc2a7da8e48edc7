#pragma once
// The numeric export: the header report shown on the tab "Poročila", with its sub-reports, is
// written as one NRSRoot document, every value checked with its format code, saved under the
// next numbered file name and validated against VARDEL2.xsd. The "XML" button of the main
// window and the admin command "export-numeric" both run it through NumericExport.
//
// A caller runs it and shows the notice:
//
//   NumericExport exporter(session, programFolder, schemaFolders(programFolder));
//   const ExportOutcome outcome = exporter.run(input, odsPorocilo_Details);
//   ... notice "XML generiran!" when outcome.valid (the counter has moved on already),
//   ... else "XML ni v redu!" (outcome.errors say why, the counter stays)
//
// Errors are exceptions: a value that fails its check, a value that cannot be converted, a
// registration number that cannot be part of a file name, a database error, a file that cannot
// be written. A failed check stops before anything is written; an error while saving rolls
// the session back before it is passed on.

#include "db/session.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vardel::nrs {

// What the button reads from the tab "Poročila" (and the command from the stored header).
struct NumericExportInput
{
    QString porNZV;     // upper-cased group code: "CAP", "IZP", "LIK", "NAL", "PREKLICI"
    qint64 groupCode{}; // the group's report kind code (POROCILO), item code of cbSkpPorocila
    QString swift;      // ePorSWIFT
    QString reference;  // ePorRefSt, e.g. "CAP00042"
    QDate reportDate;   // dtpPorDatum, its day
    QString periodText; // cbPorObdobje text "KRT-NZV"; the code is the text before the first '-'
    QString formText;   // cbPorOblika text, likewise
    QString matSteZav;  // session value MatSteZav; when empty the code list's value is used
};

struct ExportOutcome
{
    bool valid = false; // the document passed the schema
    QString path;       // the saved file: the ".xml" name, or the ".bad" name when invalid
    QStringList errors; // the validator's reasons when invalid, the first one a summary
    qint64 counter = 0; // the counter value that numbers the file
};

// The declared statements of the data sets the export reads, line by line.
QStringList porociloDetailsSQL();       // odsPorocilo_Details (header cells, ordered)
QStringList subPorociloDOGXMLSQL();     // odsSubPorocilo_DOGXML (sub-report headers)
QStringList subPorociloDetailsXMLSQL(); // odsSubPorocilo_DetailsXML (sub-report cells)

// The header report's cell set as the tab declares it: named "odsPorocilo_Details", its
// statement, the binds POROCILO and ID_POROCILA (integers) and its fields with the grid's
// labels and widths. The window and the admin command both create it here.
std::unique_ptr<db::TOracleDataSet> createPorociloDetails(db::TOracleSession &session);
// Declares that statement, its binds and fields on a data set (the tab's two cell lists).
void declarePorociloDetails(db::TOracleDataSet &set);

// How far a running export has come, for a status line.
struct ExportProgress
{
    enum class Step
    {
        Cells,      // building the document; `cells` written so far
        Validation, // the document is checked against its schema
        Saving      // the number is taken and the file written
    };
    Step step = Step::Cells;
    qint64 cells = 0;
};

class NumericExport
{
public:
    using Clock = std::function<QDateTime()>;
    using ProgressHandler = std::function<void(const ExportProgress &)>;

    // Files go into `outputFolder` (the program's folder); the schema VARDEL2.xsd is read from
    // the first of `schemaFolders` that holds it. `clock` gives the moment of the export
    // (creation date and time, the counter's year); the current local time when empty.
    NumericExport(db::TOracleSession &session, QString outputFolder, QStringList schemaFolders,
                  Clock clock = {});
    NumericExport(db::TOracleSession &session, QString outputFolder, const QString &schemaFolder,
                  Clock clock = {})
        : NumericExport(session, std::move(outputFolder), QStringList{schemaFolder},
                        std::move(clock))
    {
    }
    ~NumericExport();
    NumericExport(const NumericExport &) = delete;
    NumericExport &operator=(const NumericExport &) = delete;

    // Builds, saves and validates the document. `headerCells` is the tab's
    // odsPorocilo_Details: for "CAP" it is opened with the report's keys when it is not open;
    // for "IZP", "LIK" and "NAL" it must be open already (the tab opens it when it shows the
    // report). It is left on its last row.
    //
    // Steps: commit the session; create the year's counter row when missing (committed at
    // once); read the registration number; build the document, checking each value; validate
    // its text; then take the next free number and save the document under it (saveNumbered
    // in file_counter.h): a valid document under the ".xml" name, never replacing a file, with
    // the counter advanced and committed at once; an invalid one under the ".bad" name of the
    // number, with the counter left as it was. Any error while saving rolls back and is passed
    // on.
    ExportOutcome run(const NumericExportInput &input, db::TOracleDataSet &headerCells);

    // Called after every cell written and when a later step begins; none by default.
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }

    // The data sets the export leaves behind, on their last rows.
    db::TOracleDataSet &odsSubPorocilo_DOGXML() { return *m_subHeaders; }
    db::TOracleDataSet &odsSubPorocilo_DetailsXML() { return *m_subCells; }

private:
    class Builder;
    void report(ExportProgress::Step step);

    db::TOracleSession &m_session;
    QString m_outputFolder;
    QStringList m_schemaFolders;
    Clock m_clock;
    ProgressHandler m_progress;
    qint64 m_cellsWritten = 0;
    std::unique_ptr<db::TOracleDataSet> m_osnPodatki; // the scratch set, statement replaced
    std::unique_ptr<db::TOracleDataSet> m_subHeaders;
    std::unique_ptr<db::TOracleDataSet> m_subCells;
    std::unique_ptr<db::TOracleQuery> m_uBrojac;
};

} // namespace vardel::nrs
