// "XML": the shown header report (with its sub-reports) as a numbered numeric document.

#include "codelists/code_lists.h"
#include "nrs_xml/numeric_export.h"
#include "reports/reports_tab.h"
#include "shell/dialogs.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace vardel {

void ReportsTab::Button1Click()
{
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

    nrs::NumericExport exporter(m_ctx.session, m_ctx.programFolder, m_ctx.programFolder);
    odsPorocilo_Details.DisableControls();
    nrs::ExportOutcome outcome;
    try {
        outcome = exporter.run(input, odsPorocilo_Details);
    } catch (...) {
        odsPorocilo_Details.EnableControls();
        throw;
    }
    odsPorocilo_Details.EnableControls();
    if (!outcome.valid) {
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

} // namespace vardel
