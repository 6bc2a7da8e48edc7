// "XML": the shown header report (with its sub-reports) as a numbered numeric document.

#include "codelists/code_lists.h"
#include "nrs_xml/export_cell.h"
#include "nrs_xml/numeric_export.h"
#include "reports/reports_tab.h"
#include "shell/dialogs.h"
#include "shell/program_folder.h"
#include "widgets/date_picker.h"
#include "widgets/db_grid.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace vardel {

void ReportsTab::Button1Click()
{
    // A typed report date is read first: the document never carries another day than the one
    // shown.
    if (!reportDateRead())
        return;
    nrs::NumericExportInput input;
    input.porNZV = m_ctx.values.PorNZV;
    // No group chosen: the document is written with an empty root, as for any unknown group.
    input.groupCode = chosenIndex(cbSkpPorocila) >= 0 ? selectedCode(cbSkpPorocila) : 0;
    input.swift = ePorSWIFT->text();
    input.reference = ePorRefSt->text();
    input.reportDate = dtpPorDatum->date();
    input.periodText = cbPorObdobje->currentText();
    input.formText = cbPorOblika->currentText();
    input.matSteZav = m_ctx.values.MatSteZav;

    nrs::NumericExport exporter(m_ctx.session, m_ctx.programFolder,
                                schemaFolders(m_ctx.programFolder));
    odsPorocilo_Details.DisableControls();
    nrs::ExportOutcome outcome;
    try {
        outcome = exporter.run(input, odsPorocilo_Details);
    } catch (const nrs::ECellFailure &failure) {
        // A value failed its check: its cell is shown selected under the message.
        odsPorocilo_Details.EnableControls();
        selectCell(failure.cell);
        throw;
    } catch (...) {
        odsPorocilo_Details.EnableControls();
        throw;
    }
    odsPorocilo_Details.EnableControls();
    if (!outcome.valid) {
        // The validator's reason, where its line lies in a cell: that cell is shown selected.
        if (const std::optional<int> line = nrs::firstReasonLine(outcome.errors)) {
            QFile saved(outcome.path);
            if (saved.open(QIODevice::ReadOnly)) {
                if (const auto cell = nrs::cellAtLine(saved.readAll(), *line))
                    selectCell(*cell);
            }
        }
        QString message = QStringLiteral("XML ni v redu!");
        // Under the notice, the validator's first reason with its line, so the user knows what
        // to mend.
        for (const QString &error : outcome.errors) {
            if (error.startsWith(QLatin1String("vrstica"))) {
                message += QLatin1Char('\n') + error;
                break;
            }
        }
        if (message.indexOf(u'\n') < 0 && !outcome.errors.isEmpty())
            message += QLatin1Char('\n') + outcome.errors.first();
        Napaka(m_ctx.dialogs, message, QStringLiteral("Ok"));
        return;
    }
    // The number is counted already: a notice left open holds no lock and loses nothing.
    Napaka(m_ctx.dialogs, QStringLiteral("XML generiran!"), QStringLiteral("Ok"));
}

void ReportsTab::selectCell(const nrs::ExportCell &cell)
{
    // A courtesy next to the export's own message: whatever goes wrong here is left unsaid,
    // so the message the user reads is the export's.
    try {
        db::TOracleDataSet *cells = &odsPorocilo_Details;
        DBGrid *grid = dbgPorocilo_Details;
        if (cell.subReport) {
            // The sub-report is chosen from this header's list, as the user would choose it.
            int index = -1;
            for (int i = 0; i < cbSubPorRefSt->count() && index < 0; ++i) {
                const std::optional<qint64> number = parseInteger(cbSubPorRefSt->itemText(i));
                const qint64 kind = cbSubPorRefSt->itemData(i).toLongLong();
                if (number == cell.idPorocila && (cell.porocilo == 0 || kind == cell.porocilo))
                    index = i;
            }
            if (index < 0)
                return;
            if (!m_subFound || m_subNumber != cell.idPorocila ||
                chosenIndex(cbSubPorRefSt) != index) {
                cbSubPorRefSt->setCurrentIndex(index);
                cbSubPorRefStChange();
            }
            cells = &odsSubPorocilo_Details;
            grid = dbgSubPorocilo_Details;
        }
        if (!cells->Active())
            return;
        const int rowField = cells->fieldIndex(QStringLiteral("IDVRSTICE"));
        const int columnField = cells->fieldIndex(QStringLiteral("IDSTOLPCA"));
        for (int r = 0; r < cells->RecordCount(); ++r) {
            if (cells->valueAt(r, rowField).toLongLong() == cell.row &&
                cells->valueAt(r, columnField).toLongLong() == cell.column) {
                cells->setRecNo(r + 1);
                grid->scrollTo(grid->currentIndex());
                return;
            }
        }
    } catch (...) {
    }
}

} // namespace vardel
