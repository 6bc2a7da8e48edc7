// Sub-reports of the shown header report: choosing a kind or an existing reference, saving,
// copying and deleting.

#include "codelists/code_lists.h"
#include "common/errors.h"
#include "db/literals.h"
#include "reports/reports_tab.h"
#include "shell/dialogs.h"
#include "widgets/date_picker.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vardel {

using db::BindKind;

namespace {

// Kinds whose sub-reports carry a rating agency ("ECAI"); compared exactly.
bool takesEcai(const QString &kindName)
{
    static const QStringList kinds{QStringLiteral("CRSA"), QStringLiteral("CRSECSA"),
                                   QStringLiteral("CRSECIRB"), QStringLiteral("CRSECDETAILS")};
    return kinds.contains(kindName);
}

// Index -1 deselects any list entry, and clearing the edit text also empties a typed value that
// matches no entry; an editable combo needs both to show nothing.
void clearCombo(QComboBox *combo)
{
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

} // namespace

// The next sub-report number: one more than the greatest sub-report reference, 0 at first.
static qint64 nextSubReportNumber(WindowContext &ctx, qint64 kind)
{
    // The query runs on the window context's shared data set, so whatever was open on it is closed
    // and its binds are dropped first; callers must not expect its earlier rows to remain.
    db::TOracleDataSet &q = ctx.odsOsnPodatki;
    q.Close();
    q.ClearBinds();
    // The scalar subquery takes the greatest REFSTPOROCILA among rows with a nonzero parent, cast
    // to integer, plus one, or 0 when there is none; references 00007 and 00012 give 13. Of the
    // selected columns, only MAXIdPor is read, from the first row.
    q.setSQL(
        {QStringLiteral(
             " SELECT NZV, (select NVL(max(CAST(REFSTPOROCILA as INTEGER))+1,0) FROM NRS_DOG "),
         QStringLiteral(" where ID_POROCILA_PARENT<>0 "),
         QStringLiteral(" ) AS MAXIdPor, (select KRT from NRS_SIF WHERE SSF='Porocila' and  "
                        "SIF=:ID_POROCILA) as PorNZV FROM NRS_SIF "),
         QStringLiteral(" where SSF='OznakaZavezanca' ")});
    q.DeclareBind(QStringLiteral("ID_POROCILA"), BindKind::Integer);
    q.BindValue(QStringLiteral("ID_POROCILA"), kind);
    q.Open();
    const qint64 next = q.Field(QStringLiteral("MAXIdPor")).AsInteger();
    q.Close();
    return next;
}

// Runs for a user's choice of kind and also from cbSubPorRefStChange with kindBeingSet true; in
// that case steps 2 to 4 are skipped, so the reference and the fields that handler fills are not
// reset or replaced by a proposal.
void ReportsTab::cbSkpSubPorocilaChange()
{
    // 1.
    odsSubPorocilo_Details.Close();
    // updateCellMenus runs after the close, so the menus are set for a sub-report without open
    // cells.
    updateCellMenus();
    const QString kindName = cbSkpSubPorocila->currentText();
    if (!kindBeingSet) {
        // 2.
        if (!kindName.isEmpty()) {
            // With an empty kind the enabled state is left as it was; the fields are only enabled
            // once a kind is chosen.
            for (QWidget *w : std::initializer_list<QWidget *>{
                     cbSubPorRefSt, cbIRBKatIzp, cbLastneOcene, cbVrstaLast, eValuta, eTrg, eBlago,
                     cbSAKatIzp, bSubPorociloShrani})
                w->setEnabled(true);
            // ECAI is outside the loop above, so its enabled state depends only on whether the
            // kind takes a rating agency.
            eECAI->setEnabled(takesEcai(kindName));
        }
        // 3.
        for (QComboBox *c : {cbIRBKatIzp, cbLastneOcene, cbVrstaLast, cbSAKatIzp})
            clearCombo(c);
        for (QLineEdit *e : {eValuta, eTrg, eBlago, eECAI})
            e->clear();
        if (kindName.isEmpty())
            return; // no kind chosen: nothing to propose
        // 4.
        cbSubPorRefSt->setCurrentIndex(-1);
        // With index -1 the combo shows only edit text: the next free number in fiveDigits form.
        // It is kept in m_proposedSub so that bSubPorociloShraniClick can tell an untouched
        // proposal from a typed reference.
        cbSubPorRefSt->setEditText(
            fiveDigits(nextSubReportNumber(m_ctx, selectedCode(cbSkpSubPorocila))));
        m_proposedSub = cbSubPorRefSt->currentText();
        // No stored sub-report is shown now, which keeps bBrisiClick and subReportDeletable from
        // acting.
        m_subFound = false;
    }
    // 5.
    FillSIF(m_ctx.odsSIF, QStringLiteral("CAIRB"), 0, cbIRBKatIzp);
    FillSIF(m_ctx.odsSIF, QStringLiteral("CALastneOcene"), 0, cbLastneOcene);
    FillSIF(m_ctx.odsSIF, QStringLiteral("CAVrstaList"), 0, cbVrstaLast);
    FillSIF(m_ctx.odsSIF, QStringLiteral("CASA"), 0, cbSAKatIzp);
    // 6.
    reopenCells(odsSubPorocilo_Details, selectedCode(cbSkpSubPorocila),
                ExtractNumber(cbSubPorRefSt->currentText()));
    // Copying needs a saved sub-report; only a save or a copy enables it again.
    bKopija->setEnabled(false);
}

// Loads the sub-report the chosen reference names: the fields are cleared, the kind combo is
// switched to the reference's kind, and the stored row is then looked up and shown.
void ReportsTab::cbSubPorRefStChange()
{
    // While bKopijaClick runs, the changes it makes to this combo must neither clear the fields
    // nor reload; that handler's scope guard resets the flag.
    if (copyInProgress)
        return;
    // 1.
    for (QComboBox *c : {cbIRBKatIzp, cbLastneOcene, cbVrstaLast, cbSAKatIzp})
        clearCombo(c);
    for (QLineEdit *e : {eValuta, eTrg, eBlago, eECAI})
        e->clear();
    m_subFound = false;
    // 2. The kind of the chosen reference.
    const qint64 kind = selectedCode(cbSubPorRefSt);
    // The reference combo's item data carries the kind code; findData gives -1 when no kind item
    // has it, and the kind combo is then emptied.
    const int kindIndex = cbSkpSubPorocila->findData(QVariant::fromValue<qint64>(kind));
    {
        // kindBeingSet makes cbSkpSubPorocilaChange skip its reset and proposal. The guard's
        // destructor clears the flag even if that call throws, so a later user change of kind is
        // not skipped.
        kindBeingSet = true;
        struct Reset
        {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{kindBeingSet};
        cbSkpSubPorocila->setCurrentIndex(kindIndex);
        if (kindIndex < 0)
            cbSkpSubPorocila->clearEditText();
        // Called directly so that the code lists and the cells are refreshed for the kind now
        // shown.
        cbSkpSubPorocilaChange();
    }
    // The kind change above skips its reset, so "ECAI" is set here for the kind now shown:
    // otherwise it would keep the state of the kind chosen before.
    eECAI->setEnabled(takesEcai(cbSkpSubPorocila->currentText()));
    // 3.
    if (cbSkpSubPorocila->currentText().isEmpty() || cbSubPorRefSt->currentText().isEmpty())
        return;
    const qint64 number = ExtractNumber(cbSubPorRefSt->currentText());
    odsDOG.Close();
    odsDOG.BindValue(QStringLiteral("POROCILO"), kind);
    odsDOG.BindValue(QStringLiteral("ID_POROCILA"), number);
    odsDOG.Open();
    // A reference not stored for this kind and number leaves the fields empty and m_subFound
    // false, as for a new sub-report.
    if (odsDOG.IsEmpty()) {
        odsDOG.Close();
        return;
    }
    m_subFound = true;
    // The found row's keys are kept so that bBrisiClick deletes this row whatever the combos show
    // later.
    m_subNumber = odsDOG.Field(QStringLiteral("ID_POROCILA")).AsInteger();
    m_subKind = odsDOG.Field(QStringLiteral("POROCILO")).AsInteger();
    m_subParent = odsDOG.Field(QStringLiteral("ID_POROCILA_PARENT")).AsInteger();
    // The lists must be filled before the stored short codes are mapped back to their list texts
    // by FindByKRT.
    FillSIF(m_ctx.odsSIF, QStringLiteral("CAIRB"), 0, cbIRBKatIzp);
    FillSIF(m_ctx.odsSIF, QStringLiteral("CALastneOcene"), 0, cbLastneOcene);
    FillSIF(m_ctx.odsSIF, QStringLiteral("CAVrstaList"), 0, cbVrstaLast);
    FillSIF(m_ctx.odsSIF, QStringLiteral("CASA"), 0, cbSAKatIzp);
    auto show = [this](QComboBox *combo, const char *field) {
        combo->setEditText(FindByKRT(combo, odsDOG.Field(QLatin1String(field)).AsString()));
    };
    show(cbIRBKatIzp, "IRBKATEGORIJA");
    show(cbLastneOcene, "LASTNEOCENE");
    show(cbVrstaLast, "VRSTALIST");
    show(cbSAKatIzp, "SAKATEGORIJA");
    eValuta->setText(odsDOG.Field(QStringLiteral("VALUTA")).AsString());
    // The market is shown in upper case, the form in which marketText writes it back.
    eTrg->setText(odsDOG.Field(QStringLiteral("TRG")).AsString().toUpper());
    eBlago->setText(odsDOG.Field(QStringLiteral("BLAGO")).AsString());
    eECAI->setText(odsDOG.Field(QStringLiteral("ECAI")).AsString());
    odsDOG.Close();
    // A found sub-report can be saved again at once; that save updates its row.
    bSubPorociloShrani->setEnabled(true);
    reopenCells(odsSubPorocilo_Details, kind, number); // sets "Briši" of the sub-report
    // bBrisi1 takes over the state that reopenCells gave bBrisi.
    bBrisi1->setEnabled(bBrisi->isEnabled());
}

bool ReportsTab::subReportDeletable()
{
    db::TOracleDataSet &cells = odsSubPorocilo_Details;
    // Deletion needs a stored sub-report with at least one cell.
    if (!m_subFound || !cells.Active() || cells.IsEmpty())
        return false;
    // Within 30 days of the day of its first cell; the grid keeps its row.
    const int mark = cells.GetBookmark();
    // DisableControls keeps the grid from following the data set to its first row and back.
    cells.DisableControls();
    cells.First();
    const QDateTime firstDay = cells.Field(QStringLiteral("DAN")).AsDateTime();
    cells.GotoBookmark(mark);
    cells.EnableControls();
    // The bound is strict: a first cell dated 1 March 10:00 allows deletion until just before 31
    // March 10:00.
    return QDateTime::currentDateTime() < firstDay.addDays(30);
}

// Returns the sub-report part to having nothing chosen: no reference, empty fields, closed cells,
// and neither save nor copy available.
void ReportsTab::clearSubReport()
{
    cbSubPorRefSt->setCurrentIndex(-1);
    cbSubPorRefSt->clearEditText();
    for (QComboBox *c : {cbIRBKatIzp, cbLastneOcene, cbVrstaLast, cbSAKatIzp})
        clearCombo(c);
    for (QLineEdit *e : {eValuta, eTrg, eBlago, eECAI})
        e->clear();
    m_subFound = false;
    odsSubPorocilo_Details.Close();
    updateCellMenus();
    bSubPorociloShrani->setEnabled(false);
    bKopija->setEnabled(false);
}

QString ReportsTab::marketText() const
{
    // Both insert and update store the market through this, so it is always written in upper case.
    return eTrg->text().toUpper();
}

bool ReportsTab::subReportReferenceUsable(const QString &reference)
{
    // Every refusal shows a warning, puts focus back on the reference combo and returns false.
    auto refuse = [this](const QString &message) {
        Napaka(m_ctx.dialogs, message, QStringLiteral("V redu"));
        cbSubPorRefSt->setFocus();
        return false;
    };
    // A reference of only spaces counts as missing.
    if (reference.trimmed().isEmpty())
        return refuse(QStringLiteral("Manjka Ref. st. poročila!"));
    // Only the ASCII digits pass, so signs, spaces and letters are refused: '12a' fails at 'a',
    // while '0012' passes.
    for (const QChar c : reference) {
        if (c < u'0' || c > u'9')
            return refuse(QStringLiteral("Ref. st. poročila '%1' ni število; podporočila so "
                                         "oštevilčena s števkami (na primer 00012).")
                              .arg(reference));
    }
    // A reference already carried by a row that is not this sub-report of this header on its
    // day belongs to another report, which a save from here must not change.
    const qint64 kind = selectedCode(cbSkpSubPorocila);
    const qint64 header = ExtractNumber(ePorRefSt->text());
    const QDate day = dtpPorDatum->date();
    bool other = false;
    odsCheckNRS_DOG.Close();
    odsCheckNRS_DOG.setSQL({QStringLiteral("select * from NRS_DOG"),
                            QStringLiteral("WHERE REFSTPOROCILA=:REFSTPOROCILA")});
    odsCheckNRS_DOG.ClearBinds();
    odsCheckNRS_DOG.DeclareBind(QStringLiteral("REFSTPOROCILA"), BindKind::String);
    odsCheckNRS_DOG.BindValue(QStringLiteral("REFSTPOROCILA"), reference);
    odsCheckNRS_DOG.Open();
    // Every row with this reference is checked. A different kind, a different parent header, a
    // missing day or a different day marks it as another report's. Rows of this same sub-report on
    // this day pass, so an existing sub-report can be saved again.
    for (odsCheckNRS_DOG.First(); !odsCheckNRS_DOG.Eof(); odsCheckNRS_DOG.Next()) {
        const auto field = [this](const char *name) {
            return odsCheckNRS_DOG.Field(QLatin1String(name));
        };
        // The short-circuit keeps DAN from being read as a date once other is already true or DAN
        // is null.
        other = other || field("POROCILO").AsInteger() != kind ||
                field("ID_POROCILA_PARENT").AsInteger() != header || field("DAN").IsNull() ||
                field("DAN").AsDateTime().date() != day;
    }
    odsCheckNRS_DOG.Close();
    if (other)
        return refuse(
            QStringLiteral("Ref. st. poročila '%1' že uporablja drugo poročilo.").arg(reference));
    return true;
}

// Builds the fourteen values in the column order of subReportInsert: day, kind, number, reference,
// parent header, kind name, then the eight detail columns ending with SAKATEGORIJA. A hidden field
// becomes null, and the combos contribute only shortCode of their text.
QString ReportsTab::subReportValues(const QString &reference)
{
    const auto &formats = m_ctx.session.formats();
    const QString d = db::DayText(dtpPorDatum->date(), formats);
    auto quoted = [](const QString &text) { return db::QuotedText(text); };
    // A hidden day picker writes null as DAN.
    QString v = shown(dtpPorDatum) ? QStringLiteral(" '") + d + QStringLiteral("' , ")
                                   : QStringLiteral(" null , ");
    v += db::IntLiteral(selectedCode(cbSkpSubPorocila)) + QStringLiteral(" , ") +
         db::IntLiteral(ExtractNumber(reference)) + QStringLiteral(", '") + quoted(reference) +
         QStringLiteral("', ") + db::IntLiteral(ExtractNumber(ePorRefSt->text())) +
         QStringLiteral(" , '") + quoted(cbSkpSubPorocila->currentText()) + QStringLiteral("' , ");
    v += shown(cbIRBKatIzp) ? QStringLiteral(" '") + quoted(shortCode(cbIRBKatIzp->currentText())) +
                                  QStringLiteral("', ")
                            : QStringLiteral(" null ,");
    for (QComboBox *c : {cbLastneOcene, cbVrstaLast})
        v += shown(c) ? QStringLiteral(" '") + quoted(shortCode(c->currentText())) +
                            QStringLiteral("' ,")
                      : QStringLiteral(" null ,");
    for (QLineEdit *e : {eValuta, eTrg, eBlago, eECAI})
        v += shown(e) ? QStringLiteral(" '") + quoted(e == eTrg ? marketText() : e->text()) +
                            QStringLiteral("' ,")
                      : QStringLiteral(" null ,");
    // The last value has no trailing comma; every one before it ends with one.
    v += shown(cbSAKatIzp) ? QStringLiteral(" '") + quoted(shortCode(cbSAKatIzp->currentText())) +
                                 QStringLiteral("' ")
                           : QStringLiteral(" null ");
    return v;
}

static QStringList subReportInsert(const QString &values)
{
    return {
        QStringLiteral(" Insert into NRS_DOG (DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, "
                       "ID_POROCILA_PARENT, TIPPOROCILA, IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, "
                       "VALUTA, TRG, BLAGO, ECAI, SAKATEGORIJA  ) "),
        QStringLiteral(" Values (") + values + QStringLiteral(") ")};
}

// Saves the shown sub-report. An untouched proposal is inserted under a number taken inside the
// write. A typed reference is inserted when referenceExists finds none and is otherwise updated.
// Afterwards the combo and the cells follow any renumbering.
void ReportsTab::bSubPorociloShraniClick()
{
    QString reference = cbSubPorRefSt->currentText();
    const QString proposed = reference;
    // A proposal still shown takes the next free number inside the write (another workstation
    // may have saved a sub-report under it meanwhile); any other reference is checked.
    const bool wasProposed = !m_subFound && !reference.isEmpty() && reference == m_proposedSub;
    // Only a typed or loaded reference is checked; a proposal gets its number below.
    if (!wasProposed && !subReportReferenceUsable(reference))
        return;
    const QString d = db::DayText(dtpPorDatum->date(), m_ctx.session.formats());
    writeBlock([&] {
        bool exists = false;
        if (wasProposed) {
            // Example: proposal 13, but another workstation meanwhile saved 13 as a sub-report.
            // The query gives 14, max(14, 13) is 14, and the loop moves on past any further taken
            // numbers.
            qint64 next = std::max(nextSubReportNumber(m_ctx, selectedCode(cbSkpSubPorocila)),
                                   ExtractNumber(reference));
            // A number some other row carries (a cancellation, say) is passed over too.
            while (referenceExists(fiveDigits(next)))
                ++next;
            reference = fiveDigits(next);
        } else {
            exists = referenceExists(reference);
        }
        if (!exists) {
            execute(subReportInsert(subReportValues(reference)));
        } else {
            // The update sets only the shown fields, so hidden ones keep their stored values,
            // whereas the insert writes null for them.
            QStringList sql{QStringLiteral(" UPDATE NRS_DOG SET DAN='") + d + QStringLiteral("' ")};
            auto set = [&](QWidget *field, const char *column, const QString &value) {
                if (shown(field))
                    sql << QStringLiteral(" , %1='").arg(QLatin1String(column)) +
                               db::QuotedText(value) + QStringLiteral("' ");
            };
            set(cbIRBKatIzp, "IRBKATEGORIJA", shortCode(cbIRBKatIzp->currentText()));
            set(cbLastneOcene, "LASTNEOCENE", shortCode(cbLastneOcene->currentText()));
            set(cbVrstaLast, "VRSTALIST", shortCode(cbVrstaLast->currentText()));
            set(eValuta, "VALUTA", eValuta->text());
            set(eTrg, "TRG", marketText());
            set(eBlago, "BLAGO", eBlago->text());
            set(eECAI, "ECAI", eECAI->text());
            set(cbSAKatIzp, "SAKATEGORIJA", shortCode(cbSAKatIzp->currentText()));
            // Only this sub-report of this header is updated.
            sql << QStringLiteral(" WHERE REFSTPOROCILA='") + db::QuotedText(reference) +
                       QStringLiteral("' ")
                << QStringLiteral(" AND DAN='") + d + QStringLiteral("' ")
                << QStringLiteral(" AND POROCILO=") +
                       db::IntLiteral(selectedCode(cbSkpSubPorocila)) +
                       QStringLiteral(" AND ID_POROCILA_PARENT=") +
                       db::IntLiteral(ExtractNumber(ePorRefSt->text()));
            execute(sql);
        }
    });
    // The proposal is used up, so saving the same text again goes through the usable-reference
    // check.
    m_proposedSub.clear();
    // When the write took another number, the combo, the cells and the user are all told of the
    // new reference.
    if (reference != proposed) {
        cbSubPorRefSt->setEditText(reference);
        reopenCells(odsSubPorocilo_Details, selectedCode(cbSkpSubPorocila),
                    ExtractNumber(reference));
        tellRenumbered(proposed, reference);
    }
    // After a save, save is disabled, while copying and the cell grid become available.
    bSubPorociloShrani->setEnabled(false);
    bKopija->setEnabled(true);
    dbgSubPorocilo_Details->setEnabled(true);
}

// Inserts the shown sub-report's fields as a new sub-report under the next free number and shows
// that copy.
void ReportsTab::bKopijaClick()
{
    // The flag keeps cbSubPorRefStChange from acting on the combo changes below; the guard clears
    // it on every exit, including the rethrow.
    copyInProgress = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{copyInProgress};
    const QString previous = cbSubPorRefSt->currentText();
    const qint64 kind = selectedCode(cbSkpSubPorocila);
    QString reference;
    try {
        // The copy's number is taken inside the write: no other workstation can take it between.
        writeBlock([&] {
            reference = fiveDigits(nextSubReportNumber(m_ctx, kind));
            execute(subReportInsert(subReportValues(reference)));
        });
        // Index -1 first, so the new reference shows as edit text rather than as a list item.
        cbSubPorRefSt->setCurrentIndex(-1);
        cbSubPorRefSt->setEditText(reference);
    } catch (...) {
        // The copy does not exist: the window keeps showing the sub-report it came from.
        cbSubPorRefSt->setEditText(previous);
        // The error propagates to the caller after the combo is restored.
        throw;
    }
    // Cleared before reopenCells and the buttons, so the handlers those trigger run normally; the
    // guard's later reset changes nothing.
    copyInProgress = false;
    bKopija->setEnabled(false);
    bSubPorociloShrani->setEnabled(true);
    // The copy is the sub-report shown now: "Briši" concerns it (it has no cell yet).
    m_subFound = true;
    m_subNumber = ExtractNumber(reference);
    m_subKind = kind;
    // The copy hangs under the header now shown.
    m_subParent = ExtractNumber(ePorRefSt->text());
    reopenCells(odsSubPorocilo_Details, kind, m_subNumber);
}

// Deletes the shown sub-report after confirmation. The rows are chosen by the keys kept when it
// was found or copied, not by the current combo texts.
void ReportsTab::bBrisiClick()
{
    // Nothing happens while mSubPorAdd is disabled or while no stored sub-report is shown.
    if (!mSubPorAdd->isEnabled() || !m_subFound)
        return;
    // 1.
    if (Opozorilo(m_ctx.dialogs,
                  QStringLiteral("Ali želite brisati poročilo ") + cbSkpSubPorocila->currentText() +
                      QLatin1Char(' ') + cbSubPorRefSt->currentText() + QLatin1Char('?'),
                  QStringLiteral("Potrdi"), QStringLiteral("Prekliči")) != 1)
        return;
    // 2.
    const QString t = db::DayText(dtpPorDatum->date(), m_ctx.session.formats());
    // The keys are read once, before the write, so later changes to the fields cannot alter what
    // is deleted.
    const QString n = db::IntLiteral(m_subNumber);
    const QString c = db::IntLiteral(m_subKind);
    const qint64 p = m_subParent;
    const qint64 groupCode = selectedCode(cbSkpPorocila);
    writeBlock([&] {
        deleteReportRows(n, t, c);
        // The header's remaining sub-reports are read inside the same write, so the check already
        // sees the deletion.
        openSubReportsOfHeader();
        const bool noneLeft = odsSubPorocilo_DOGXML.IsEmpty();
        odsSubPorocilo_DOGXML.Close();
        // A parent of 0 has no header row. Example: deleting the last sub-report of header 5 also
        // deletes the row with ID_POROCILA 5, of the kind chosen in cbSkpPorocila, on that day.
        if (p > 0 && noneLeft) {
            // The header row goes with its last sub-report; its cells stay.
            execute({QStringLiteral("DELETE FROM NRS_DOG "),
                     QStringLiteral("WHERE DAN='") + t + QStringLiteral("' "),
                     QStringLiteral("AND ID_POROCILA=") + db::IntLiteral(p),
                     QStringLiteral("AND POROCILO=") + db::IntLiteral(groupCode)});
        }
    });
    m_subFound = false;
    // 3.
    odsSubPorocilo_Details.Close();
    // The cells are reopened and both delete buttons disabled. ePorRefStChange then runs for the
    // header before the reference is emptied.
    odsSubPorocilo_Details.Open();
    updateCellMenus();
    bBrisi->setEnabled(false);
    bBrisi1->setEnabled(false);
    ePorRefStChange();
    cbSubPorRefSt->setCurrentIndex(-1);
    cbSubPorRefSt->clearEditText();
}

} // namespace vardel
