/*
 * Builds and drives the reports tab: an upper half with a report header (group, reference, date,
 * period, form) and its cell grid, and a lower half with a sub-report and its cells. The
 * constructor declares the SQL of each dataset once, then builds the widgets and wires their
 * handlers, so handlers never see a missing widget. Choosing a group loads the taxpayer's mark and
 * the group's short code into m_ctx.values, proposes the next reference and decides which rows
 * show; setting the reference then loads that header or resets the form for a new one. Saves and
 * deletes run their SQL through the shared query m_ctx.uPorocilo inside one write block each, and
 * m_proposedHeader carries the proposed reference from the group change to the save.
 */
#include "reports/reports_tab.h"

#include "codelists/ac_combo_box.h"
#include "codelists/code_lists.h"
#include "common/errors.h"
#include "db/literals.h"
#include "nrs_xml/numeric_export.h"
#include "shell/dialogs.h"
#include "widgets/date_picker.h"
#include "widgets/db_grid.h"
#include "widgets/read_only_field.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace vardel {

using db::BindKind;
using db::FieldDef;
using db::FieldKind;

namespace {

// An editable combo box for a code list; the list itself is filled elsewhere (FillSIF,
// addCodeItem).
QComboBox *codeCombo(const char *name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    // NoInsert: pressing Enter on typed text never adds it as an item, so the box only ever holds
    // the codes it was filled with.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    return combo;
}

// A combo box that chooses the first item beginning with what is typed (a code combo box).
TACComboBox *completingCombo(const char *name, QWidget *parent)
{
    auto *combo = new TACComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMaxVisibleItems(20);
    return combo;
}

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The caption doubles as the accessible name; a caller may override it afterwards, as the two
// export buttons do.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    return b;
}

// A labelled row; the label is the field's buddy and gives it its accessible name.
void addRow(QFormLayout *form, const QString &caption, QWidget *field)
{
    // The label takes the field's parent, so the field must already have one; every caller here
    // creates its fields inside pPorDOG or pSubPorDog.
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    field->setAccessibleName(caption);
    form->addRow(label, field);
}

// The keys of a cell grid, told to a screen reader (the grids' menu is otherwise found only
// with the mouse or the context menu key).
QString cellKeys()
{
    // The keys listed match the grids' wiring: Insert and Delete are the shortcuts of the Add and
    // Delete actions, Enter is the grid's rowActivated.
    return QStringLiteral("Insert: dodaj celico, Enter: spremeni celico, Delete: briši celico");
}

// The spreadsheet entries of a cell grid's menu, after a separator; their access keys (K, P, U,
// I) choose them in the open menu.
void addSpreadsheetActions(QMenu *menu, const QString &prefix, QAction *&copy, QAction *&paste,
                           QAction *&import, QAction *&exportTo)
{
    // The separator keeps these entries apart from Add and Delete, which the caller has already
    // added.
    menu->addSeparator();
    copy = menu->addAction(QStringLiteral("&Kopiraj celice"));
    copy->setObjectName(prefix + QStringLiteral("Kopiraj"));
    paste = menu->addAction(QStringLiteral("&Prilepi"));
    paste->setObjectName(prefix + QStringLiteral("Prilepi"));
    // The paste key only reaches this action while its grid has the focus, because buildLayout
    // gives every menu action the widget-with-children context.
    paste->setShortcut(QKeySequence::Paste);
    import = menu->addAction(QStringLiteral("&Uvozi iz CSV ..."));
    import->setObjectName(prefix + QStringLiteral("Uvoz"));
    exportTo = menu->addAction(QStringLiteral("&Izvozi v CSV ali XLSX ..."));
    exportTo->setObjectName(prefix + QStringLiteral("Izvoz"));
}

// The last two digits of today's year; it is the KRT key of this year's StDatoteke counter in
// NRS_SIF, both in the group query and in the save.
QString currentYear2()
{
    return QDate::currentDate().toString(QStringLiteral("yy"));
}

} // namespace

// Only the SQL text and the kinds of the bind variables are set here; their values are bound each
// time a dataset is opened (odsDOG in ePorRefStChange and bBrisi1Click, the cell datasets in
// reopenCells).
ReportsTab::ReportsTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), odsPorocilo_Details(context.session, QStringLiteral("odsPorocilo_Details")),
      odsSubPorocilo_Details(context.session, QStringLiteral("odsSubPorocilo_Details")),
      odsDOG(context.session, QStringLiteral("odsDOG")),
      odsCheck(context.session, QStringLiteral("odsCheck")),
      odsCheckNRS_DOG(context.session, QStringLiteral("odsCheckNRS_DOG")),
      odsSubPorocilo_DOGXML(context.session, QStringLiteral("odsSubPorocilo_DOGXML")),
      odsVrstice(context.session, QStringLiteral("odsVrstice")),
      odsStolpci(context.session, QStringLiteral("odsStolpci")), m_ctx(context)
{
    setObjectName(QStringLiteral("tsPorocila"));
    // Both cell datasets get the same declaration; reopenCells later binds POROCILO and
    // ID_POROCILA on either of them.
    nrs::declarePorociloDetails(odsPorocilo_Details);
    nrs::declarePorociloDetails(odsSubPorocilo_Details);

    // One header, found by its group and its number; used to load a header when the reference
    // changes and to find it before deleting.
    odsDOG.setSQL({QStringLiteral("SELECT * FROM NRS_DOG"),
                   QStringLiteral("WHERE POROCILO=:POROCILO"),
                   QStringLiteral("AND ID_POROCILA=:ID_POROCILA")});
    odsDOG.DeclareBind(QStringLiteral("POROCILO"), BindKind::Integer);
    odsDOG.DeclareBind(QStringLiteral("ID_POROCILA"), BindKind::Integer);

    // One cell of one report on one day, found by day, group, number, row and column.
    odsCheck.setSQL(
        {QStringLiteral("select * from NRS_DOG_DETAILS"), QStringLiteral("WHERE DAN=:DAN"),
         QStringLiteral("AND POROCILO=:POROCILO"), QStringLiteral("AND ID_POROCILA=:ID_POROCILA"),
         QStringLiteral("AND IDVRSTICE=:IDVRSTICE"), QStringLiteral("AND IDSTOLPCA=:IDSTOLPCA")});
    odsCheck.DeclareBind(QStringLiteral("DAN"), BindKind::Date);
    for (const char *name : {"POROCILO", "ID_POROCILA", "IDVRSTICE", "IDSTOLPCA"})
        odsCheck.DeclareBind(QLatin1String(name), BindKind::Integer);

    // This base query is replaced on every referenceExists call, which rebuilds its SQL and binds.
    odsCheckNRS_DOG.setSQL({QStringLiteral("select * from NRS_DOG"),
                            QStringLiteral("WHERE REFSTPOROCILA=:REFSTPOROCILA")});
    odsCheckNRS_DOG.DeclareBind(QStringLiteral("REFSTPOROCILA"), BindKind::String);

    // The sub-reports of one header on one day: a sub-report names its header's number in
    // ID_POROCILA_PARENT.
    odsSubPorocilo_DOGXML.setSQL(
        {QStringLiteral("select DAN, POROCILO, ID_POROCILA, REFSTPOROCILA, TIPPOROCILA, "
                        "IRBKATEGORIJA, LASTNEOCENE, VRSTALIST, VALUTA, TRG, BLAGO, SAKATEGORIJA, "
                        "ID_POROCILA_PARENT, ECAI from NRS_DOG"),
         QStringLiteral("WHERE ID_POROCILA_PARENT=:ID_POROCILA_PARENT"),
         QStringLiteral("AND DAN=:DAN")});
    odsSubPorocilo_DOGXML.DeclareBind(QStringLiteral("ID_POROCILA_PARENT"), BindKind::Integer);
    // DAN is declared a timestamp here; openSubReportsOfHeader binds the picker's date to it.
    odsSubPorocilo_DOGXML.DeclareBind(QStringLiteral("DAN"), BindKind::Timestamp);

    // The rows and the columns of a report, each selected by ID_POROCILA.
    odsVrstice.setSQL({QStringLiteral("select * from NRS_Vrstice"),
                       QStringLiteral("where ID_POROCILA=:ID_POROCILA")});
    odsVrstice.DeclareBind(QStringLiteral("ID_POROCILA"), BindKind::Integer);
    odsStolpci.setSQL({QStringLiteral("select * from NRS_Stolpci"),
                       QStringLiteral("where ID_POROCILA=:ID_POROCILA")});
    odsStolpci.DeclareBind(QStringLiteral("ID_POROCILA"), BindKind::Integer);

    buildLayout();
    connectHandlers();
}

ReportsTab::~ReportsTab() = default;

// isHidden rather than isVisible: a field counts as shown even while the tab itself is off screen,
// so checks depend only on what applyGroupVisibility hid.
bool ReportsTab::shown(const QWidget *widget)
{
    return !widget->isHidden();
}

void ReportsTab::setRowShown(QWidget *field, bool visible)
{
    // A field found in neither form is handed to the sub-report form; callers pass only fields
    // placed by addRow.
    QFormLayout *form = m_headerForm->indexOf(field) >= 0 ? m_headerForm : m_subForm;
    form->setRowVisible(field, visible);
}

// Everything is created parented to this tab, so Qt deletes it with the tab; the splitter gives
// both halves equal room.
void ReportsTab::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splitPorocila"));
    outer->addWidget(split);

    // --- upper half ---
    pPorocilo = new QWidget(split);
    pPorocilo->setObjectName(QStringLiteral("pPorocilo"));
    auto *upper = new QVBoxLayout(pPorocilo);
    upper->setContentsMargins(0, 0, 0, 0);
    auto *groupRow = new QHBoxLayout;
    auto *groupLabel = new QLabel(QStringLiteral("Skupina poročil"), pPorocilo);
    cbSkpPorocila = completingCombo("cbSkpPorocila", pPorocilo);
    cbSkpPorocila->setMinimumWidth(300);
    groupLabel->setBuddy(cbSkpPorocila);
    cbSkpPorocila->setAccessibleName(groupLabel->text());
    // Button1 writes the shown header as XML (Button1Click); it sits on the group row, outside the
    // header panel.
    Button1 = button("Button1", QStringLiteral("XML"), pPorocilo);
    groupRow->addWidget(groupLabel);
    groupRow->addWidget(cbSkpPorocila, 1);
    groupRow->addStretch(1);
    groupRow->addWidget(Button1);
    upper->addLayout(groupRow);

    auto *headerRow = new QHBoxLayout;
    pPorDOG = new QGroupBox(pPorocilo);
    pPorDOG->setObjectName(QStringLiteral("pPorDOG"));
    pPorDOG->setFixedWidth(360);
    // The two halves carry fields of the same names ("Ref. st. poročila", "Shrani", "Briši"):
    // their panels' names tell a screen reader which half it is in.
    pPorDOG->setAccessibleName(QStringLiteral("Glava poročila"));
    m_headerForm = new QFormLayout(pPorDOG);
    // Filled by the program only: from the taxpayer's mark for a new header or from the stored
    // header when one is loaded.
    ePorSWIFT = new ReadOnlyField(pPorDOG);
    ePorSWIFT->setObjectName(QStringLiteral("ePorSWIFT"));
    // No length limit: a limit would cut a proposed reference (a long group code, six digits)
    // into another report's number; a reference too long for the table is refused at saving.
    ePorRefSt = lineEdit("ePorRefSt", pPorDOG);
    // The picker uses the session's formats; the save turns its date into SQL text with the same
    // formats (db::DayText).
    dtpPorDatum = new DatePicker(pPorDOG, m_ctx.session.formats());
    dtpPorDatum->setObjectName(QStringLiteral("dtpPorDatum"));
    // Both lists are filled when a group is chosen: the periods always, the forms only for the CAP
    // and IZP groups.
    cbPorObdobje = codeCombo("cbPorObdobje", pPorDOG);
    cbPorOblika = codeCombo("cbPorOblika", pPorDOG);
    addRow(m_headerForm, QStringLiteral("Oznaka zavezanca"), ePorSWIFT);
    addRow(m_headerForm, QStringLiteral("Ref. st. poročila"), ePorRefSt);
    addRow(m_headerForm, QStringLiteral("Datum poročila"), dtpPorDatum);
    addRow(m_headerForm, QStringLiteral("Obdobje poročila"), cbPorObdobje);
    addRow(m_headerForm, QStringLiteral("Oblika poročila"), cbPorOblika);
    auto *headerButtons = new QHBoxLayout;
    bBrisi1 = button("bBrisi1", QStringLiteral("Briši"), pPorDOG);
    bPorociloShrani = button("bPorociloShrani", QStringLiteral("Shrani"), pPorDOG);
    headerButtons->addStretch(1);
    headerButtons->addWidget(bBrisi1);
    headerButtons->addWidget(bPorociloShrani);
    m_headerForm->addRow(headerButtons);
    // Hidden and disabled until a group is chosen: applyGroupVisibility shows it for LIK and NAL,
    // and ePorRefStChange enables it only for a stored header less than 30 days old.
    bBrisi1->hide();
    bBrisi1->setEnabled(false);
    // The panel keeps its place at the top left, also when the grid beside it is hidden.
    headerRow->addWidget(pPorDOG, 0, Qt::AlignLeft | Qt::AlignTop);

    // The grid shows odsPorocilo_Details; its rows can be edited only after the header is saved
    // (bPorociloShraniClick enables it).
    dbgPorocilo_Details = new DBGrid(pPorocilo);
    dbgPorocilo_Details->setObjectName(QStringLiteral("dbgPorocilo_Details"));
    dbgPorocilo_Details->setAccessibleName(QStringLiteral("Celice poročila"));
    dbgPorocilo_Details->setAccessibleDescription(cellKeys());
    dbgPorocilo_Details->setDataSet(&odsPorocilo_Details);
    headerRow->addWidget(dbgPorocilo_Details, 1);
    bPorIzvoz = button("bPorIzvoz", QStringLiteral("Izvoz ..."), pPorocilo);
    bPorIzvoz->setAccessibleName(QStringLiteral("Izvoz celic poročila"));
    headerRow->addWidget(bPorIzvoz, 0, Qt::AlignTop);
    upper->addLayout(headerRow, 1);

    // The upper grid's context menu; buildLayout adds its actions to the grid as well, so their
    // keys work there.
    pmPorocilo = new QMenu(this);
    pmPorocilo->setObjectName(QStringLiteral("pmPorocilo"));
    mPorAdd = pmPorocilo->addAction(QStringLiteral("Dodaj"));
    mPorAdd->setObjectName(QStringLiteral("mPorAdd"));
    // Insert and Delete are also the sub-report grid's keys; the shortcut context set below keeps
    // each pair to its own grid.
    mPorAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    mPorDel = pmPorocilo->addAction(QStringLiteral("Briši"));
    mPorDel->setObjectName(QStringLiteral("mPorDel"));
    mPorDel->setShortcut(QKeySequence(Qt::Key_Delete));
    addSpreadsheetActions(pmPorocilo, QStringLiteral("mPor"), mPorKopiraj, mPorPrilepi, mPorUvoz,
                          mPorIzvoz);

    // --- lower half ---
    pSubPorocilo = new QWidget(split);
    pSubPorocilo->setObjectName(QStringLiteral("pSubPorocilo"));
    auto *lower = new QVBoxLayout(pSubPorocilo);
    lower->setContentsMargins(0, 0, 0, 0);
    auto *kindRow = new QHBoxLayout;
    auto *kindLabel = new QLabel(QStringLiteral("Poročilo"), pSubPorocilo);
    cbSkpSubPorocila = completingCombo("cbSkpSubPorocila", pSubPorocilo);
    cbSkpSubPorocila->setMinimumWidth(300);
    kindLabel->setBuddy(cbSkpSubPorocila);
    cbSkpSubPorocila->setAccessibleName(kindLabel->text());
    kindRow->addWidget(kindLabel);
    kindRow->addWidget(cbSkpSubPorocila, 1);
    kindRow->addStretch(1);
    lower->addLayout(kindRow);

    auto *subRow = new QHBoxLayout;
    // Same width as the header panel, so the two forms line up one above the other.
    pSubPorDog = new QGroupBox(pSubPorocilo);
    pSubPorDog->setObjectName(QStringLiteral("pSubPorDog"));
    pSubPorDog->setFixedWidth(360);
    pSubPorDog->setAccessibleName(QStringLiteral("Podporočilo"));
    m_subForm = new QFormLayout(pSubPorDog);
    cbSubPorRefSt = codeCombo("cbSubPorRefSt", pSubPorDog);
    cbIRBKatIzp = codeCombo("cbIRBKatIzp", pSubPorDog);
    cbLastneOcene = codeCombo("cbLastneOcene", pSubPorDog);
    cbVrstaLast = codeCombo("cbVrstaLast", pSubPorDog);
    eValuta = lineEdit("eValuta", pSubPorDog);
    // Typing is limited to 3, 4, 40 and 128 characters in the currency, market, goods and ECAI
    // fields.
    eValuta->setMaxLength(3);
    eTrg = lineEdit("eTrg", pSubPorDog);
    eTrg->setMaxLength(4);
    eBlago = lineEdit("eBlago", pSubPorDog);
    eBlago->setMaxLength(40);
    cbSAKatIzp = codeCombo("cbSAKatIzp", pSubPorDog);
    eECAI = lineEdit("eECAI", pSubPorDog);
    eECAI->setMaxLength(128);
    addRow(m_subForm, QStringLiteral("Ref. st. poročila"), cbSubPorRefSt);
    addRow(m_subForm, QStringLiteral("IRB kat. izpost."), cbIRBKatIzp);
    addRow(m_subForm, QStringLiteral("Lastne ocene"), cbLastneOcene);
    addRow(m_subForm, QStringLiteral("Vrsta listinjenja"), cbVrstaLast);
    addRow(m_subForm, QStringLiteral("Valuta"), eValuta);
    addRow(m_subForm, QStringLiteral("Trg"), eTrg);
    addRow(m_subForm, QStringLiteral("Blago"), eBlago);
    addRow(m_subForm, QStringLiteral("SA kat. izpost."), cbSAKatIzp);
    addRow(m_subForm, QStringLiteral("ECAI"), eECAI);
    auto *subButtons = new QHBoxLayout;
    // bKopija, bBrisi and bSubPorociloShrani share the form's last row with the copy button on the
    // left.
    bKopija = button("bKopija", QStringLiteral("Kopija poročila"), pSubPorDog);
    bBrisi = button("bBrisi", QStringLiteral("Briši"), pSubPorDog);
    bSubPorociloShrani = button("bSubPorociloShrani", QStringLiteral("Shrani"), pSubPorDog);
    subButtons->addWidget(bKopija);
    subButtons->addStretch(1);
    subButtons->addWidget(bBrisi);
    subButtons->addWidget(bSubPorociloShrani);
    m_subForm->addRow(subButtons);
    // Choosing a kind (or a reference) enables the sub-report's fields.
    for (QWidget *w : std::initializer_list<QWidget *>{
             cbSubPorRefSt, cbIRBKatIzp, cbLastneOcene, cbVrstaLast, eValuta, eTrg, eBlago,
             cbSAKatIzp, eECAI, bKopija, bBrisi, bSubPorociloShrani})
        w->setEnabled(false);
    // Aligned to the top left like the header panel, so hiding the grid beside it does not move
    // it.
    subRow->addWidget(pSubPorDog, 0, Qt::AlignLeft | Qt::AlignTop);

    dbgSubPorocilo_Details = new DBGrid(pSubPorocilo);
    dbgSubPorocilo_Details->setObjectName(QStringLiteral("dbgSubPorocilo_Details"));
    dbgSubPorocilo_Details->setAccessibleName(QStringLiteral("Celice podporočila"));
    dbgSubPorocilo_Details->setAccessibleDescription(cellKeys());
    dbgSubPorocilo_Details->setDataSet(&odsSubPorocilo_Details);
    subRow->addWidget(dbgSubPorocilo_Details, 1);
    bSubPorIzvoz = button("bSubPorIzvoz", QStringLiteral("Izvoz ..."), pSubPorocilo);
    bSubPorIzvoz->setAccessibleName(QStringLiteral("Izvoz celic podporočila"));
    subRow->addWidget(bSubPorIzvoz, 0, Qt::AlignTop);
    lower->addLayout(subRow, 1);

    pmSubPorocilo = new QMenu(this);
    pmSubPorocilo->setObjectName(QStringLiteral("pmSubPorocilo"));
    mSubPorAdd = pmSubPorocilo->addAction(QStringLiteral("Dodaj"));
    mSubPorAdd->setObjectName(QStringLiteral("mSubPorAdd"));
    mSubPorAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    mSubPorDel = pmSubPorocilo->addAction(QStringLiteral("Briši"));
    mSubPorDel->setObjectName(QStringLiteral("mSubPorDel"));
    mSubPorDel->setShortcut(QKeySequence(Qt::Key_Delete));
    addSpreadsheetActions(pmSubPorocilo, QStringLiteral("mSubPor"), mSubPorKopiraj, mSubPorPrilepi,
                          mSubPorUvoz, mSubPorIzvoz);

    // The menus are the grids' context menus; their keys work while the grid has the focus.
    for (auto [grid, menu] : {std::pair{dbgPorocilo_Details, pmPorocilo},
                              std::pair{dbgSubPorocilo_Details, pmSubPorocilo}}) {
        // Each action is added to the grid itself, not only to the menu, so its shortcut fires
        // without the menu open; all start disabled until updateCellMenus runs.
        for (QAction *action : menu->actions()) {
            // With this context Insert or Delete pressed in one grid triggers only that grid's
            // action, although both menus use the same keys.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            action->setEnabled(false);
            grid->addAction(action);
        }
        // The grid asks for its menu by signal; the position it gives is relative to the viewport
        // of the scrolling grid, so it is mapped from there.
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, menu, [grid, menu](const QPoint &pos) {
            menu->popup(grid->viewport()->mapToGlobal(pos));
        });
    }
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    // Keyboard order: group, header fields, header buttons, cells; then the sub-report half.
    setTabOrder(cbSkpPorocila, Button1);
    // setTabOrder(a, b) puts b right after a, so these calls chain the fields in the order the
    // comment above gives.
    setTabOrder(Button1, ePorSWIFT);
    setTabOrder(ePorSWIFT, ePorRefSt);
    setTabOrder(ePorRefSt, dtpPorDatum);
    setTabOrder(dtpPorDatum, cbPorObdobje);
    setTabOrder(cbPorObdobje, cbPorOblika);
    setTabOrder(cbPorOblika, bBrisi1);
    setTabOrder(bBrisi1, bPorociloShrani);
    setTabOrder(bPorociloShrani, dbgPorocilo_Details);
    setTabOrder(dbgPorocilo_Details, cbSkpSubPorocila);
    setTabOrder(cbSkpSubPorocila, cbSubPorRefSt);
    setTabOrder(cbSubPorRefSt, cbIRBKatIzp);
    setTabOrder(cbIRBKatIzp, cbLastneOcene);
    setTabOrder(cbLastneOcene, cbVrstaLast);
    setTabOrder(cbVrstaLast, eValuta);
    setTabOrder(eValuta, eTrg);
    setTabOrder(eTrg, eBlago);
    setTabOrder(eBlago, cbSAKatIzp);
    setTabOrder(cbSAKatIzp, eECAI);
    setTabOrder(eECAI, bKopija);
    setTabOrder(bKopija, bBrisi);
    setTabOrder(bBrisi, bSubPorociloShrani);
    setTabOrder(bSubPorociloShrani, dbgSubPorocilo_Details);
    // Inserted after the grid: the order becomes header grid, its export button, then the kind
    // box; the next call does the same for the sub-report grid.
    setTabOrder(dbgPorocilo_Details, bPorIzvoz);
    setTabOrder(dbgSubPorocilo_Details, bSubPorIzvoz);
    // Both export buttons start disabled; updateCellMenus enables them once the grid has cells.
    bPorIzvoz->setEnabled(false);
    bSubPorIzvoz->setEnabled(false);
}

// Runs once, after buildLayout, since every connection names a widget made there.
void ReportsTab::connectHandlers()
{
    // "Trg" is typed in upper case.
    connect(eTrg, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Upper-casing with setText moves the cursor to the end, so its position is kept and
        // restored; an already upper-case text is left alone so no extra change runs.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = eTrg->cursorPosition();
            eTrg->setText(upper);
            eTrg->setCursorPosition(cursor);
        }
    });
    // The combo boxes' changes by the user: a chosen item or typed text.
    auto onUserChange = [this](QComboBox *combo, void (ReportsTab::*handler)()) {
        onEvent(m_ctx, combo, &QComboBox::textActivated, this,
                [this, handler] { (this->*handler)(); });
        onEvent(m_ctx, combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, handler] { (this->*handler)(); });
    };
    // The group and the kind complete what is typed from their items: a change is an item
    // chosen from the list, an item the typing completed to, or the text cleared. A partly
    // typed text is no choice yet (it would have no code).
    auto onChoice = [this](QComboBox *box, void (ReportsTab::*handler)()) {
        // Only the two boxes made by completingCombo are passed here, so the cast holds.
        auto *combo = static_cast<TACComboBox *>(box);
        onEvent(m_ctx, combo, &QComboBox::textActivated, this,
                [this, handler] { (this->*handler)(); });
        onEvent(m_ctx, combo, &TACComboBox::matched, this, [this, handler] { (this->*handler)(); });
        onEvent(m_ctx, combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo, handler] {
            // Any text still typed is a partial entry and is ignored; only an emptied box counts
            // as a change.
            if (!combo->currentText().isEmpty())
                return;
            // Clearing the text does not clear the current index by itself, so the handler would
            // otherwise still see the old item chosen.
            combo->setCurrentIndex(-1); // nothing is chosen any more
            (this->*handler)();
        });
        // Leaving the box with a text that is no item (a refused letter, a part typed) shows
        // the chosen item again: the box always names what the window shows.
        combo->installEventFilter(this);
    };
    onChoice(cbSkpPorocila, &ReportsTab::cbSkpPorocilaChange);
    onChoice(cbSkpSubPorocila, &ReportsTab::cbSkpSubPorocilaChange);
    // The sub-report reference is no completing box: every activation and every typed character
    // runs cbSubPorRefStChange.
    onUserChange(cbSubPorRefSt, &ReportsTab::cbSubPorRefStChange);
    // The reference edit's change runs also when the program sets the text.
    onEvent(m_ctx, ePorRefSt, &QLineEdit::textChanged, this, [this] { ePorRefStChange(); });
    onEvent(m_ctx, bPorociloShrani, &QPushButton::clicked, this,
            [this] { bPorociloShraniClick(); });
    onEvent(m_ctx, bBrisi1, &QPushButton::clicked, this, [this] { bBrisi1Click(); });
    onEvent(m_ctx, bSubPorociloShrani, &QPushButton::clicked, this,
            [this] { bSubPorociloShraniClick(); });
    onEvent(m_ctx, bKopija, &QPushButton::clicked, this, [this] { bKopijaClick(); });
    onEvent(m_ctx, bBrisi, &QPushButton::clicked, this, [this] { bBrisiClick(); });
    onEvent(m_ctx, Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The Add action and a row activated in the grid reach the same handler, which is told which
    // of the two asked.
    onEvent(m_ctx, mPorAdd, &QAction::triggered, this, [this] { SpeedButton1Click(mPorAdd); });
    onEvent(m_ctx, dbgPorocilo_Details, &DBGrid::rowActivated, this,
            [this] { SpeedButton1Click(dbgPorocilo_Details); });
    onEvent(m_ctx, mPorDel, &QAction::triggered, this, [this] { mPorDelClick(); });
    onEvent(m_ctx, mSubPorAdd, &QAction::triggered, this, [this] { mSubPorAddClick(mSubPorAdd); });
    onEvent(m_ctx, dbgSubPorocilo_Details, &DBGrid::rowActivated, this,
            [this] { mSubPorAddClick(dbgSubPorocilo_Details); });
    onEvent(m_ctx, mSubPorDel, &QAction::triggered, this, [this] { mSubPorDelClick(); });
    // The same five entries for both grids: false wires the header's actions, true the
    // sub-report's.
    for (const bool sub : {false, true}) {
        onEvent(m_ctx, sub ? mSubPorKopiraj : mPorKopiraj, &QAction::triggered, this,
                [this, sub] { copyCells(sub); });
        onEvent(m_ctx, sub ? mSubPorPrilepi : mPorPrilepi, &QAction::triggered, this,
                [this, sub] { pasteCells(sub); });
        onEvent(m_ctx, sub ? mSubPorUvoz : mPorUvoz, &QAction::triggered, this,
                [this, sub] { importCells(sub); });
        onEvent(m_ctx, sub ? mSubPorIzvoz : mPorIzvoz, &QAction::triggered, this,
                [this, sub] { exportCells(sub); });
        onEvent(m_ctx, sub ? bSubPorIzvoz : bPorIzvoz, &QPushButton::clicked, this,
                [this, sub] { exportCells(sub); });
    }
}

// On leaving a group or kind box that still has a current item but whose text names no item
// (chosenIndex below zero), that item's text is put back; with no current item the text stays. The
// event is passed on, never consumed.
bool ReportsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut &&
        (watched == cbSkpPorocila || watched == cbSkpSubPorocila)) {
        auto *combo = static_cast<QComboBox *>(watched);
        if (combo->currentIndex() >= 0 && chosenIndex(combo) < 0)
            combo->setEditText(combo->itemText(combo->currentIndex()));
    }
    return QWidget::eventFilter(watched, event);
}

// The caller's statements and the closing of the shared query run in one block, so no result of
// the block stays open in m_ctx.uPorocilo after it.
void ReportsTab::writeBlock(const std::function<void()> &statements)
{
    db::runWriteBlock(m_ctx.session, db::OnWriteError::Raise, [&] {
        statements();
        m_ctx.uPorocilo.Close();
    });
}

// Every statement replaces the previous one: the shared query is closed, its binds cleared and its
// SQL replaced, so statements here carry their values as literals. A select's result stays
// readable in m_ctx.uPorocilo until the next execute or Close.
void ReportsTab::execute(const QStringList &lines)
{
    db::TOracleQuery &u = m_ctx.uPorocilo;
    u.Close();
    u.ClearBinds();
    u.SQL() = lines;
    u.Execute();
}

// n, t and c come in as finished SQL text (a number, a day, a group); the header row goes first,
// then all its cells of that day.
void ReportsTab::deleteReportRows(const QString &n, const QString &t, const QString &c)
{
    execute({QStringLiteral("DELETE FROM NRS_DOG "), QStringLiteral("WHERE ID_POROCILA=") + n,
             QStringLiteral("AND DAN='") + t + QStringLiteral("' "),
             QStringLiteral("AND POROCILO=") + c});
    execute({QStringLiteral("DELETE FROM NRS_DOG_DETAILS "),
             QStringLiteral("WHERE DAN='") + t + QStringLiteral("' "),
             QStringLiteral("AND ID_POROCILA=") + n, QStringLiteral("AND POROCILO=") + c});
}

// The SQL is rebuilt on each call because the group clause is optional; clearing the binds first
// keeps a POROCILO bound by an earlier call from staying declared when no group is given.
bool ReportsTab::referenceExists(const QString &reference, std::optional<qint64> porocilo)
{
    odsCheckNRS_DOG.Close();
    QStringList sql{QStringLiteral("select * from NRS_DOG"),
                    QStringLiteral("WHERE REFSTPOROCILA=:REFSTPOROCILA")};
    if (porocilo)
        sql << QStringLiteral("AND POROCILO=:POROCILO");
    odsCheckNRS_DOG.setSQL(sql);
    odsCheckNRS_DOG.ClearBinds();
    odsCheckNRS_DOG.DeclareBind(QStringLiteral("REFSTPOROCILA"), BindKind::String);
    odsCheckNRS_DOG.BindValue(QStringLiteral("REFSTPOROCILA"), reference);
    if (porocilo) {
        odsCheckNRS_DOG.DeclareBind(QStringLiteral("POROCILO"), BindKind::Integer);
        odsCheckNRS_DOG.BindValue(QStringLiteral("POROCILO"), *porocilo);
    }
    odsCheckNRS_DOG.Open();
    // Any row counts: a reference found once, on any day, is reported as existing.
    const bool exists = !odsCheckNRS_DOG.IsEmpty();
    odsCheckNRS_DOG.Close();
    return exists;
}

// Add, paste and import need an open dataset; delete, copy and export also need at least one cell.
// A closed dataset disables all of its grid's entries.
void ReportsTab::updateCellMenus()
{
    mPorAdd->setEnabled(odsPorocilo_Details.Active());
    mPorDel->setEnabled(odsPorocilo_Details.Active() && !odsPorocilo_Details.IsEmpty());
    mSubPorAdd->setEnabled(odsSubPorocilo_Details.Active());
    mSubPorDel->setEnabled(odsSubPorocilo_Details.Active() && !odsSubPorocilo_Details.IsEmpty());
    // Cells are taken where they can be added, and given where there are any.
    mPorPrilepi->setEnabled(mPorAdd->isEnabled());
    mPorUvoz->setEnabled(mPorAdd->isEnabled());
    mSubPorPrilepi->setEnabled(mSubPorAdd->isEnabled());
    mSubPorUvoz->setEnabled(mSubPorAdd->isEnabled());
    mPorKopiraj->setEnabled(mPorDel->isEnabled());
    mPorIzvoz->setEnabled(mPorDel->isEnabled());
    bPorIzvoz->setEnabled(mPorDel->isEnabled());
    mSubPorKopiraj->setEnabled(mSubPorDel->isEnabled());
    mSubPorIzvoz->setEnabled(mSubPorDel->isEnabled());
    bSubPorIzvoz->setEnabled(mSubPorDel->isEnabled());
    // The sub-report delete button follows its own rule, not the cell menus.
    bBrisi->setEnabled(subReportDeletable());
}

// Closing first lets the new group and number be bound; the menus are updated afterwards, since
// the emptiness of the reopened cells decides delete, copy and export.
void ReportsTab::reopenCells(db::TOracleDataSet &cells, qint64 porocilo, qint64 idPorocila)
{
    cells.Close();
    cells.BindValue(QStringLiteral("POROCILO"), porocilo);
    cells.BindValue(QStringLiteral("ID_POROCILA"), idPorocila);
    cells.Open();
    updateCellMenus();
}

// --- report header ---------------------------------------------------------------------------

void ReportsTab::applyGroupVisibility()
{
    // The stored code decides the form: PREKLICI hides date, period, form, cell grid and the whole
    // sub-report half; LIK and NAL hide the form row and the sub-report half and show the header
    // delete button; IZP hides the eight category rows of the sub-report form.
    const QString &code = m_ctx.values.PorNZV;
    const bool cancellation = code == QLatin1String("PREKLICI");
    const bool simple = code == QLatin1String("LIK") || code == QLatin1String("NAL");
    setRowShown(dtpPorDatum, !cancellation);
    setRowShown(cbPorObdobje, !cancellation);
    setRowShown(cbPorOblika, !cancellation && !simple);
    dbgPorocilo_Details->setVisible(!cancellation);
    pSubPorocilo->setVisible(!cancellation && !simple);
    bBrisi1->setVisible(simple);
    const bool categories = code != QLatin1String("IZP");
    for (QWidget *field : std::initializer_list<QWidget *>{
             cbIRBKatIzp, cbLastneOcene, cbVrstaLast, eValuta, eTrg, eBlago, cbSAKatIzp, eECAI})
        setRowShown(field, categories);
}

// Runs when a group is chosen, typed to completion or cleared; the numbered steps below depend on
// their order.
void ReportsTab::cbSkpPorocilaChange()
{
    // 1. The sub-report half belonged to the group before.
    clearSubReport();
    // The header delete button is shown again by applyGroupVisibility only for groups that have
    // it.
    bBrisi1->hide();
    // 2.
    const bool group = !cbSkpPorocila->currentText().isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{ePorSWIFT, ePorRefSt, dtpPorDatum,
                                                       cbPorObdobje, cbPorOblika, bPorociloShrani})
        w->setEnabled(group);
    // The cells stay locked until the header is saved, also for a header loaded from the database.
    dbgPorocilo_Details->setEnabled(false);
    // 3.
    ePorSWIFT->clear();
    ePorRefSt->clear();
    // Resetting the date before the reference is proposed keeps a stale day from being used to
    // look up the new header's sub-reports.
    dtpPorDatum->setDate(QDate::currentDate());
    if (!group) {
        // No group chosen: nothing to load, and no sub-report kinds to save a sub-report of.
        const QSignalBlocker blocker(cbSkpSubPorocila);
        cbSkpSubPorocila->clear();
        return;
    }
    // 4.
    const qint64 groupCode = selectedCode(cbSkpPorocila);
    // The sub-report kinds are the Porocila list under the chosen group's code.
    FillSIF(m_ctx.odsSIF, QStringLiteral("Porocila"), groupCode, cbSkpSubPorocila);
    // 5.
    db::TOracleDataSet &q = m_ctx.odsOsnPodatki;
    q.Close();
    q.ClearBinds();
    q.setSQL({QStringLiteral(" SELECT NZV, (select NVL(MAX(ID_POROCILA),-1)+1 FROM NRS_DOG "),
              QStringLiteral(" WHERE ID_POROCILA_PARENT=0 "),
              QStringLiteral(" ) AS MAXIdPor, (select KRT from NRS_SIF WHERE SSF='Porocila' and  "
                             "SIF=:ID_POROCILA) as PorNZV, "),
              QStringLiteral(" (select NZV from NRS_SIF WHERE SSF='MatSteZav') as MatSteZav, "),
              QStringLiteral(" (select Cast(NZV as Integer)+1 from NRS_SIF WHERE SSF='StDatoteke' "
                             "and KRT='") +
                  currentYear2() + QStringLiteral("') as MaxStDat "),
              QStringLiteral(" FROM NRS_SIF "), QStringLiteral(" where SSF='OznakaZavezanca' ")});
    q.DeclareBind(QStringLiteral("ID_POROCILA"), BindKind::Integer);
    q.BindValue(QStringLiteral("ID_POROCILA"), groupCode);
    q.Open();
    // 6.
    m_ctx.values.MatSteZav = q.Field(QStringLiteral("MatSteZav")).AsString();
    m_ctx.values.OznakaZavezanca = q.Field(QStringLiteral("NZV")).AsString();
    ePorSWIFT->setText(m_ctx.values.OznakaZavezanca);
    const QString storedCode = q.Field(QStringLiteral("PorNZV")).AsString();
    // PorNZV is upper-cased for the comparisons; the stored code keeps its case for the proposed
    // reference.
    m_ctx.values.PorNZV = storedCode.toUpper();
    // Header numbers start at 1: a parent number of 0 marks a header, so sub-reports of a
    // header numbered 0 could not be told from headers.
    const qint64 next = std::max<qint64>(q.Field(QStringLiteral("MAXIdPor")).AsInteger(), 1);
    q.Close();
    // 7.
    applyGroupVisibility();
    if (m_ctx.values.PorNZV != QLatin1String("PREKLICI"))
        ePorRefSt->setText(storedCode + fiveDigits(next));
    else
        ePorRefSt->clear();
    // Remembered so the save can tell an untouched proposal from a typed reference: the reference
    // is the stored code followed by fiveDigits(next), and the save replaces exactly its last five
    // characters.
    m_proposedHeader = ePorRefSt->text();
    // 8.
    FillSIF(m_ctx.odsSIF, QStringLiteral("OBD"), 0, cbPorObdobje);
    if (m_ctx.values.PorNZV == QLatin1String("CAP"))
        FillSIF(m_ctx.odsSIF, QStringLiteral("OBL_CAP"), 0, cbPorOblika);
    else if (m_ctx.values.PorNZV == QLatin1String("IZP"))
        FillSIF(m_ctx.odsSIF, QStringLiteral("OBL_IZP"), 0, cbPorOblika);
    // 9.
    if (shown(dbgPorocilo_Details))
        reopenCells(odsPorocilo_Details, groupCode, ExtractNumber(ePorRefSt->text()));
}

// The header is identified by the number taken from the reference and the picker's date, so it
// must be called after ePorRefStChange has set the date.
void ReportsTab::openSubReportsOfHeader()
{
    odsSubPorocilo_DOGXML.Close();
    // Sub-reports point at their header's number, which is the number in the header's reference.
    odsSubPorocilo_DOGXML.BindValue(QStringLiteral("ID_POROCILA_PARENT"),
                                    ExtractNumber(ePorRefSt->text()));
    odsSubPorocilo_DOGXML.BindValue(QStringLiteral("DAN"), dtpPorDatum->date());
    odsSubPorocilo_DOGXML.Open();
}

// Runs on every change of the reference, typed or set by the program; it loads the header of the
// chosen group with that number, or resets the fields for a new one.
void ReportsTab::ePorRefStChange()
{
    // A cancellation, no group or an empty reference loads nothing; the fields keep what they
    // show.
    if (m_ctx.values.PorNZV == QLatin1String("PREKLICI") ||
        cbSkpPorocila->currentText().isEmpty() || ePorRefSt->text().isEmpty())
        return;
    // Only the number of the reference is looked up, within the chosen group; the text around it
    // is not compared.
    const qint64 number = ExtractNumber(ePorRefSt->text());
    const qint64 groupCode = selectedCode(cbSkpPorocila);
    // 1.
    odsDOG.Close();
    odsDOG.BindValue(QStringLiteral("POROCILO"), groupCode);
    odsDOG.BindValue(QStringLiteral("ID_POROCILA"), number);
    odsDOG.Open();
    if (odsDOG.IsEmpty()) {
        // 2. a new report
        dtpPorDatum->setDate(QDate::currentDate());
        ePorSWIFT->setText(m_ctx.values.OznakaZavezanca);
        cbPorObdobje->setCurrentIndex(-1);
        cbPorObdobje->clearEditText();
        cbPorOblika->setCurrentIndex(-1);
        cbPorOblika->clearEditText();
        bBrisi1->setEnabled(false);
        // Closed right away: only the header's fields were needed.
        odsDOG.Close();
    } else {
        // 3. an existing report
        ePorSWIFT->setText(odsDOG.Field(QStringLiteral("OZNAKA_ZAVEZANCA")).AsString());
        const QDateTime day = odsDOG.Field(QStringLiteral("DAN")).AsDateTime();
        dtpPorDatum->setDate(day.date());
        cbPorObdobje->setEditText(
            FindByKRT(cbPorObdobje, odsDOG.Field(QStringLiteral("OBDOBJE_POROCILA")).AsString()));
        cbPorOblika->setEditText(
            FindByKRT(cbPorOblika, odsDOG.Field(QStringLiteral("OBLIKA_POROCILA")).AsString()));
        // Example: a header of a day 10 days ago can be deleted; one of 31 days ago cannot.
        bBrisi1->setEnabled(QDateTime::currentDateTime() < day.addDays(30));
        odsDOG.Close();
        // Cells are reopened only for a stored header, with the same group and number as the
        // lookup.
        reopenCells(odsPorocilo_Details, groupCode, number);
    }
    // 4. the references of this header's sub-reports on its day. The sub-report shown belonged
    // to the header before: the half is emptied, so nothing of it can be saved under this one.
    {
        // Blocked so the clearing and refilling do not run cbSubPorRefStChange once per added
        // item.
        const QSignalBlocker blocker(cbSubPorRefSt);
        cbSubPorRefSt->clear();
        openSubReportsOfHeader();
        for (odsSubPorocilo_DOGXML.First(); !odsSubPorocilo_DOGXML.Eof();
             odsSubPorocilo_DOGXML.Next()) {
            const QString reference =
                odsSubPorocilo_DOGXML.Field(QStringLiteral("REFSTPOROCILA")).AsString();
            // A reference is listed once, even when several rows carry it; the item's data is that
            // row's POROCILO.
            if (cbSubPorRefSt->findText(reference, Qt::MatchExactly) < 0)
                addCodeItem(cbSubPorRefSt, reference,
                            odsSubPorocilo_DOGXML.Field(QStringLiteral("POROCILO")).AsInteger());
        }
        odsSubPorocilo_DOGXML.Close();
    }
    // Emptied after the list is rebuilt, so the half shows no sub-report until one is chosen.
    clearSubReport();
}

// Checks the header, then inserts it or updates the stored one in one write block, and on success
// locks the header and unlocks its cells.
void ReportsTab::bPorociloShraniClick()
{
    // 1. Checks: the first failing one shows its message, takes the focus and stops the save.
    // The report date is checked in its place on the form: a typed day that cannot be read is
    // refused before it could be saved as another day.
    auto refuse = [this](QWidget *field, const QString &message) {
        Napaka(m_ctx.dialogs, message, QStringLiteral("V redu"));
        field->setFocus();
    };
    if (ePorSWIFT->text().isEmpty())
        return refuse(ePorSWIFT, QStringLiteral("Manjka Oznaka zavezanca!"));
    // reportDateRead shows its own message and takes the focus itself.
    if (!reportDateRead())
        return;
    // Only rows left visible by applyGroupVisibility are required.
    if (shown(cbPorObdobje) && cbPorObdobje->currentText().isEmpty())
        return refuse(cbPorObdobje, QStringLiteral("Manjka Obdobje poročila!"));
    if (shown(cbPorOblika) && cbPorOblika->currentText().isEmpty())
        return refuse(cbPorOblika, QStringLiteral("Manjka Oblika poročila!"));
    // 2. The value list.
    QString reference = ePorRefSt->text();
    // number and reference may still change inside the write block when the proposed number was
    // taken meanwhile.
    qint64 number = ExtractNumber(reference);
    const qint64 groupCode = selectedCode(cbSkpPorocila);
    // The day as SQL text; it also selects the row to update, so an existing header is matched on
    // the date shown.
    const QString d = db::DayText(dtpPorDatum->date(), m_ctx.session.formats());
    const QString period = shortCode(cbPorObdobje->currentText());
    const QString form = shortCode(cbPorOblika->currentText());
    // The list is built when called, inside the write block, and captures by reference: it writes
    // the final number and reference, not those read above. The order is DAN, POROCILO,
    // ID_POROCILA, OZNAKA_ZAVEZANCA, REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA,
    // ID_POROCILA_PARENT, and a hidden field is written as null.
    const auto valueList = [&] {
        QString values = shown(dtpPorDatum) ? QStringLiteral(" '") + d + QStringLiteral("' , ")
                                            : QStringLiteral(" null , ");
        values += db::IntLiteral(groupCode) + QStringLiteral(" , ") + db::IntLiteral(number) +
                  QStringLiteral(", '") + db::QuotedText(ePorSWIFT->text()) +
                  QStringLiteral("', '") + db::QuotedText(reference) + QStringLiteral("', ");
        values += shown(cbPorObdobje)
                      ? QStringLiteral(" '") + db::QuotedText(period) + QStringLiteral("', ")
                      : QStringLiteral(" null ,");
        values += shown(cbPorOblika)
                      ? QStringLiteral(" '") + db::QuotedText(form) + QStringLiteral("' ,")
                      : QStringLiteral(" null ,");
        // A parent number of 0 marks the row as a header.
        values += QStringLiteral(" 0 ");
        return values;
    };
    // 3. One write block; a refused write is rolled back and shown (the window stays as it was).
    const QString yy = currentYear2();
    // Kept to tell the user afterwards when the saved reference differs from the one shown.
    const QString proposed = reference;
    // Example: a proposal left untouched counts as proposed; the same reference typed again after
    // a save no longer does, because m_proposedHeader is cleared.
    const bool wasProposed = !reference.isEmpty() && reference == m_proposedHeader;
    // The lookup and the update stay within the group: a cancellation typed with the
    // reference of the report it cancels is its own header and never changes that report.
    writeBlock([&] {
        // A proposal is always inserted; only a typed reference is looked up and may update an
        // existing header.
        bool exists = false;
        if (wasProposed) {
            // The proposal's number may have been taken by another workstation since it was
            // proposed: the next free one is taken here, where no other write can come between.
            const qint64 next = nextHeaderNumberInWrite();
            // Example: proposed number 42, another station saved 42 meanwhile, so next is 43; the
            // number becomes 43 and the reference's last five characters are replaced with
            // fiveDigits(43).
            if (next > number) {
                number = next;
                reference = reference.left(reference.size() - 5) + fiveDigits(number);
            }
        } else {
            // The lookup is limited to the chosen group, as the comment above requires.
            exists = referenceExists(reference, groupCode);
        }
        if (!exists) {
            // This year's file counter follows the new header's number, but never moves back:
            // a lower counter would name the next export like an earlier file and replace it.
            execute({QStringLiteral(" select Cast(NZV as Integer) as STEVEC from NRS_SIF "
                                    "WHERE SSF='StDatoteke' and KRT='") +
                     yy + QStringLiteral("' ")});
            // The select above is left open by execute, so its row is read here before the next
            // statement replaces it.
            const db::TOracleQuery &u = m_ctx.uPorocilo;
            // Example: counter 40 and number 42 give 40 < 43, so the counter is set to 43; a
            // counter of 50 stays. With no counter row for this year nothing is updated.
            const bool behind = !u.Eof() && u.FieldInteger(QStringLiteral("STEVEC")) < number + 1;
            if (behind) {
                execute({QStringLiteral(" UPDATE NRS_SIF set NZV = CAST((") +
                         db::IntLiteral(number + 1) +
                         QStringLiteral(") as VARCHAR(50)) WHERE SSF='StDatoteke' AND KRT='") + yy +
                         QStringLiteral("' ")});
            }
            // The header row only; its cells are added afterwards in the grid, which this save
            // unlocks.
            execute({QStringLiteral(
                         " Insert into NRS_DOG (DAN, POROCILO, ID_POROCILA, OZNAKA_ZAVEZANCA, "
                         "REFSTPOROCILA, OBDOBJE_POROCILA, OBLIKA_POROCILA, "
                         "ID_POROCILA_PARENT ) "),
                     QStringLiteral(" Values (") + valueList() + QStringLiteral(") ")});
        } else {
            // Only the period and form of an existing header are rewritten; the row is matched by
            // reference, day and group, so no row changes when the date shown differs from the
            // stored one.
            execute({QStringLiteral(" UPDATE NRS_DOG SET OBDOBJE_POROCILA='") +
                         db::QuotedText(period) + QStringLiteral("', OBLIKA_POROCILA='") +
                         db::QuotedText(form) + QStringLiteral("' "),
                     QStringLiteral(" WHERE REFSTPOROCILA='") + db::QuotedText(reference) +
                         QStringLiteral("' AND DAN='") + d + QStringLiteral("' AND POROCILO=") +
                         db::IntLiteral(groupCode)});
        }
    });
    // Cleared only after the block succeeded; the next save of this reference is treated as typed
    // and finds the saved header.
    m_proposedHeader.clear();
    // Renumbered: the field shows the saved reference and the cells are opened for the new number.
    if (reference != proposed) {
        // Blocked so setting the text does not rerun ePorRefStChange and reset the fields just
        // saved.
        const QSignalBlocker blocker(ePorRefSt);
        ePorRefSt->setText(reference);
        reopenCells(odsPorocilo_Details, groupCode, number);
        tellRenumbered(proposed, reference);
    }
    // 4. Saved: the header is fixed, its cells can be edited.
    for (QWidget *w : std::initializer_list<QWidget *>{ePorSWIFT, ePorRefSt, dtpPorDatum,
                                                       cbPorObdobje, cbPorOblika, bPorociloShrani})
        w->setEnabled(false);
    // The saved header's cells may now be edited.
    dbgPorocilo_Details->setEnabled(true);
}

// Called inside the save's write block, so the number is read at the moment the header is
// inserted.
qint64 ReportsTab::nextHeaderNumberInWrite()
{
    // Example: headers up to 42 give 43; no headers give -1 + 1 = 0, raised to 1 below.
    execute({QStringLiteral(" select NVL(MAX(ID_POROCILA),-1)+1 as NASLEDNJA FROM NRS_DOG "),
             QStringLiteral(" WHERE ID_POROCILA_PARENT=0 ")});
    // The select returns one row also on an empty table, so the field is always read.
    const qint64 next = m_ctx.uPorocilo.FieldInteger(QStringLiteral("NASLEDNJA"));
    m_ctx.uPorocilo.Close();
    // Header numbers start at 1 (a parent number 0 marks a header).
    return std::max<qint64>(next, 1);
}

// Tells the user both references when the save took a number other than the one proposed.
void ReportsTab::tellRenumbered(const QString &proposed, const QString &saved)
{
    Napaka(m_ctx.dialogs,
           QStringLiteral("Številko %1 je medtem porabilo drugo poročilo (druga postaja); "
                          "poročilo je shranjeno kot %2.")
               .arg(proposed, saved),
           QStringLiteral("V redu"));
}

// A hidden date (a cancellation) counts as read; a shown one must be committed by the picker, else
// its problem is shown under the field's name and the picker takes the focus.
bool ReportsTab::reportDateRead()
{
    if (!shown(dtpPorDatum) || dtpPorDatum->commit())
        return true;
    Napaka(m_ctx.dialogs,
           dtpPorDatum->accessibleName() + QStringLiteral(": ") + dtpPorDatum->problem(),
           QStringLiteral("V redu"));
    dtpPorDatum->setFocus();
    return false;
}

// Deletes the shown header and its cells after confirmation, then reloads the form for the same
// reference.
void ReportsTab::bBrisi1Click()
{
    // 1.
    if (Opozorilo(m_ctx.dialogs,
                  QStringLiteral("Ali želite brisati poročilo ") + cbSkpPorocila->currentText() +
                      QLatin1Char(' ') + ePorRefSt->text() + QLatin1Char('?'),
                  QStringLiteral("Potrdi"), QStringLiteral("Prekliči")) != 1)
        return;
    // 2.
    const qint64 groupCode = selectedCode(cbSkpPorocila);
    // The header is looked up again by group and number, so a header removed meanwhile shows the
    // not-found message instead of deleting nothing.
    odsDOG.Close();
    odsDOG.BindValue(QStringLiteral("POROCILO"), groupCode);
    odsDOG.BindValue(QStringLiteral("ID_POROCILA"), ExtractNumber(ePorRefSt->text()));
    odsDOG.Open();
    if (odsDOG.IsEmpty()) {
        odsDOG.Close();
        SporociNapako(m_ctx.dialogs, QStringLiteral("Napaka ne najdem poročila."));
        return;
    }
    // 3.
    const QString n = db::IntLiteral(odsDOG.Field(QStringLiteral("ID_POROCILA")).AsInteger());
    odsDOG.Close();
    const QString t = db::DayText(dtpPorDatum->date(), m_ctx.session.formats());
    const QString c = db::IntLiteral(groupCode);
    // One block for both deletes: the header and its cells on that day.
    writeBlock([&] { deleteReportRows(n, t, c); });
    // 4.
    if (odsSubPorocilo_Details.Active()) {
        odsSubPorocilo_Details.Close();
        odsSubPorocilo_Details.Open();
    }
    // The menus follow the reopened cells; both delete buttons are then disabled.
    updateCellMenus();
    bBrisi->setEnabled(false);
    bBrisi1->setEnabled(false);
    // Rerun by hand, since the reference text is unchanged: with the header gone the form shows a
    // new report and the sub-report list is rebuilt.
    ePorRefStChange();
    // The reference box is emptied of any text that named a sub-report of the deleted header.
    cbSubPorRefSt->clearEditText();
}

} // namespace vardel
