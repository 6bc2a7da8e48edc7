/*
 * Builds the annex tab: the annex list on the left, the selected kind's values in the middle and
 * one numbered detail line on the right, each a grid over its own data set, plus an XML export.
 * Selection flows from left to right. A change of annex or kind refreshes the kind's values, which
 * refills the line-number combo, and only then are the lines reloaded, so RefreshAnnexValues must
 * run before RefreshAnnexLines. Add and change buttons open a TFDialog loop that checks the typed
 * values and saves them through AnnexStore, reopening the dialog after a refused check or a
 * database error. Both delete buttons ask for confirmation and are enabled only while the current
 * annex's day is recent.
 */
#include "annex/annex_tab.h"

#include "annex/annex_export.h"
#include "annex/entry_dialog.h"
#include "common/errors.h"
#include "shell/dialogs.h"
#include "shell/program_folder.h"
#include "widgets/date_text.h"
#include "widgets/db_grid.h"
#include "widgets/form_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vardel {

using annex::AnnexCheck;
using annex::AnnexField;
using db::BindKind;
using db::FieldDef;
using db::FieldKind;

namespace {

// Stacks the label, the optional selector (skipped when null), a row of buttons pushed left by a
// stretch, and the grid, which alone takes the extra height.
QWidget *column(QWidget *parent, QLabel *label, QWidget *selector,
                std::initializer_list<QPushButton *> buttons, DBGrid *grid)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);
    if (selector)
        layout->addWidget(selector);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(grid, 1);
    return box;
}

// Gives makeButton's button an accessible description.
QPushButton *button(const char *name, const QString &caption, const QString &description,
                    QWidget *parent)
{
    QPushButton *b = makeButton(name, caption, parent);
    b->setAccessibleDescription(description);
    return b;
}

const QString kNoAnnex = QStringLiteral("Najprej vnesite ali izberite poročilo.");
const QString kNoKind = QStringLiteral("Prosim izberite vrsto poročila.");
const QString kNoLine = QStringLiteral("Ni izbrane postavke za brisanje.");
const QString kDeleteQuestion = QStringLiteral("Ali želite brisati poročilo?");

} // namespace

// The data sets are members built before any widget, so buildLayout can attach grids to them.
// Their SQL, binds and field definitions are all set before anything opens them.
AnnexTab::AnnexTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), odsDOGNN(context.session, QStringLiteral("odsDOGNN")),
      odsDogNnDet(context.session, QStringLiteral("odsDogNnDet")),
      odsDogNnDet1(context.session, QStringLiteral("odsDogNnDet1")), m_ctx(context),
      m_store(context.session)
{
    setObjectName(QStringLiteral("tsNNPorocila"));

    odsDOGNN.setSQL(annex::annexListLines());
    odsDOGNN.setFieldDefs({
        {QStringLiteral("CREATE_DATE"), FieldKind::Date, 0, QStringLiteral("Dan"), 8},
        {QStringLiteral("CREATE_TIME"), FieldKind::Date, 0, QStringLiteral("Čas"), 5, false},
        {QStringLiteral("MATICNA_STE_ZAV"), FieldKind::Number, 0, QStringLiteral("Matična št."), 8},
        {QStringLiteral("OPOMBA"), FieldKind::Text, 100, QStringLiteral("Opomba"), 20},
        {QStringLiteral("ID_DOG_NN"), FieldKind::Integer, 0, QStringLiteral("ID"), 5},
    });

    // The field names (up to 41 characters, many alike in their first 15) get more of the
    // grids' width than their values.
    odsDogNnDet.setSQL(annex::kindValuesLines());
    // Declared here so RefreshAnnexValues can bind the annex id and the kind index before each
    // Open.
    odsDogNnDet.DeclareBind(QStringLiteral("ID"), BindKind::Integer);
    odsDogNnDet.DeclareBind(QStringLiteral("REPORT"), BindKind::Integer);
    odsDogNnDet.setFieldDefs({
        {QStringLiteral("DATA_NAME"), FieldKind::Text, 100, QStringLiteral("Naziv"), 30},
        {QStringLiteral("DATA_VALUE"), FieldKind::Text, 200, QStringLiteral("Vrednost"), 20},
        {QStringLiteral("IDDOGNNDET"), FieldKind::Integer, 0, QStringLiteral("ID"), 5},
        {QStringLiteral("ID_DOG_NN"), FieldKind::Integer, 0, QString(), 0, false},
        {QStringLiteral("DATA_TYPE"), FieldKind::Text, 100, QString(), 0, false},
    });

    odsDogNnDet1.setSQL(annex::lineValuesLines());
    odsDogNnDet1.DeclareBind(QStringLiteral("ID"), BindKind::Integer);
    odsDogNnDet1.DeclareBind(QStringLiteral("REPORT"), BindKind::Integer);
    // DETAIL selects one line; RefreshAnnexLines binds it from the detail_nr combo.
    odsDogNnDet1.DeclareBind(QStringLiteral("DETAIL"), BindKind::Integer);
    odsDogNnDet1.setFieldDefs({
        {QStringLiteral("DATA_NAME"), FieldKind::Text, 100, QStringLiteral("Naziv"), 30},
        {QStringLiteral("DATA_VALUE"), FieldKind::Text, 200, QStringLiteral("Vrednost"), 20},
        {QStringLiteral("IDDOGNNDET1"), FieldKind::Integer, 0, QStringLiteral("ID"), 5},
        {QStringLiteral("IDDOGNNDET"), FieldKind::Integer, 0, QString(), 0, false},
        {QStringLiteral("DATA_TYPE"), FieldKind::Text, 100, QString(), 0, false},
    });

    // Schemas from the program folder, else from the installed share folder.
    dmNnpor = std::make_unique<annex::TdmNnpor>(context.session, context.programFolder,
                                                schemaFolders(context.programFolder));

    // Layout comes before handlers because connectHandlers connects to the widgets and actions
    // that buildLayout creates.
    buildLayout();
    connectHandlers();
}

AnnexTab::~AnnexTab() = default;

void AnnexTab::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    bXmlNn = makeButton("bXmlNn", QStringLiteral("Xml"), this);
    bXmlNn->setToolTip(QStringLiteral("Generiraj XML datoteko za Nenumerične priloge"));
    bXmlNn->setAccessibleDescription(bXmlNn->toolTip());
    auto *top = new QHBoxLayout;
    top->addWidget(bXmlNn);
    top->addStretch(1);
    outer->addLayout(top);

    // The splitter is the first parent of buttons and grids; column then moves them into each
    // column's box through its layouts.
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitNNPorocila"));
    outer->addWidget(split, 1);

    // Left: the annexes.
    DBGrid1 = new DBGrid(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&odsDOGNN);
    bDodajDogNn =
        button("bDodajDogNn", QStringLiteral("Dodaj"), QStringLiteral("Dodaj poročilo"), split);
    bSpremeniDogNn = button("bSpremeniDogNn", QStringLiteral("Spremeni"),
                            QStringLiteral("Spremeni poročilo"), split);
    QWidget *left = column(split, makeLabel(QStringLiteral("Seznam poročil:"), DBGrid1, split),
                           nullptr, {bDodajDogNn, bSpremeniDogNn}, DBGrid1);
    left->setMinimumWidth(200);

    // Middle: the kind and its values.
    report_nr = new QComboBox(split);
    report_nr->setObjectName(QStringLiteral("report_nr"));
    // The combo index is used as the kind number throughout the tab. Index -1, set next, means no
    // kind has been picked yet.
    report_nr->addItems(annex::kindNames());
    report_nr->setCurrentIndex(-1);
    DBGrid2 = new DBGrid(split);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Vrednosti priloge"));
    DBGrid2->setDataSet(&odsDogNnDet);
    bDodajDogNNDet = button("bDodajDogNNDet", QStringLiteral("Dodaj"),
                            QStringLiteral("Dodaj vrednosti vrste priloge"), split);
    bSpremeniDogNnDet = button("bSpremeniDogNnDet", QStringLiteral("Spremeni"),
                               QStringLiteral("Spremeni vrednosti vrste priloge"), split);
    bBrisiDet =
        button("bBrisiDet", QStringLiteral("Briši"), QStringLiteral("Briši vrsto priloge"), split);
    QWidget *middle = column(split, makeLabel(QStringLiteral("Vrste prilog:"), report_nr, split),
                             report_nr, {bDodajDogNNDet, bSpremeniDogNnDet, bBrisiDet}, DBGrid2);
    middle->setMinimumWidth(280);

    // Right: the detail lines.
    detail_nr = new QComboBox(split);
    detail_nr->setObjectName(QStringLiteral("detail_nr"));
    DBGrid3 = new DBGrid(split);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setAccessibleName(QStringLiteral("Detajli priloge"));
    DBGrid3->setDataSet(&odsDogNnDet1);
    bdodajNNDet1 =
        button("bdodajNNDet1", QStringLiteral("Dodaj"), QStringLiteral("Dodaj postavko"), split);
    BSpremeniDogNnDet1 = button("BSpremeniDogNnDet1", QStringLiteral("Spremeni"),
                                QStringLiteral("Spremeni postavko"), split);
    bBrisiDogNndet1 =
        button("bBrisiDogNndet1", QStringLiteral("Briši"), QStringLiteral("Briši postavko"), split);
    column(split, makeLabel(QStringLiteral("Priloga detajli:"), detail_nr, split), detail_nr,
           {bdodajNNDet1, BSpremeniDogNnDet1, bBrisiDogNndet1}, DBGrid3);
    // Sets the initial column widths. Only the right column, index 2, gets a stretch factor, so it
    // alone grows when the tab widens.
    split->setSizes({260, 356, 400});
    split->setStretchFactor(2, 1);

    // The grids' pop-up menus.
    pmDogNnDet = new QMenu(this);
    pmDogNnDet->setObjectName(QStringLiteral("pmDogNnDet"));
    Spremeni1 = pmDogNnDet->addAction(QStringLiteral("Spremeni"));
    Spremeni1->setObjectName(QStringLiteral("Spremeni1"));
    pmDogNnDet1 = new QMenu(this);
    pmDogNnDet1->setObjectName(QStringLiteral("pmDogNnDet1"));
    Spremeni2 = pmDogNnDet1->addAction(QStringLiteral("Spremeni"));
    Spremeni2->setObjectName(QStringLiteral("Spremeni2"));
    // The separator and Brisi2 are created hidden, so the line grid's menu shows only Spremeni.
    pmDogNnDet1->addSeparator()->setVisible(false);
    Brisi2 = pmDogNnDet1->addAction(QStringLiteral("Briši"));
    Brisi2->setObjectName(QStringLiteral("Brisi2"));
    Brisi2->setVisible(false);
    // Each grid opens its own menu at the click, with the position mapped from the grid's viewport
    // to screen coordinates.
    for (auto [grid, menu] : {std::pair{DBGrid2, pmDogNnDet}, std::pair{DBGrid3, pmDogNnDet1}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, menu,
                [grid = grid, menu = menu](const QPoint &pos) {
                    menu->popup(grid->viewport()->mapToGlobal(pos));
                });
    }

    // Keyboard order: left to right, each column top to bottom.
    setTabOrder(bXmlNn, bDodajDogNn);
    setTabOrder(bDodajDogNn, bSpremeniDogNn);
    setTabOrder(bSpremeniDogNn, DBGrid1);
    setTabOrder(DBGrid1, report_nr);
    setTabOrder(report_nr, bDodajDogNNDet);
    setTabOrder(bDodajDogNNDet, bSpremeniDogNnDet);
    setTabOrder(bSpremeniDogNnDet, bBrisiDet);
    setTabOrder(bBrisiDet, DBGrid2);
    setTabOrder(DBGrid2, detail_nr);
    setTabOrder(detail_nr, bdodajNNDet1);
    setTabOrder(bdodajNNDet1, BSpremeniDogNnDet1);
    setTabOrder(BSpremeniDogNnDet1, bBrisiDogNndet1);
    setTabOrder(bBrisiDogNndet1, DBGrid3);

    // These stay disabled until dsDogNnDataChange finds a recent annex or FillLineNumbers finds
    // stored lines.
    bBrisiDet->setEnabled(false);
    bBrisiDogNndet1->setEnabled(false);
    BSpremeniDogNnDet1->setEnabled(false);
}

// Every handler is connected through onEvent with the window context. The add and change buttons
// of a column share one handler, which tells them apart by the sender passed in.
void AnnexTab::connectHandlers()
{
    onEvent(m_ctx, bXmlNn, &QPushButton::clicked, this, [this] { bXmlNnClick(); });
    onEvent(m_ctx, bDodajDogNn, &QPushButton::clicked, this,
            [this] { bDodajDogNnClick(bDodajDogNn); });
    onEvent(m_ctx, bSpremeniDogNn, &QPushButton::clicked, this,
            [this] { bDodajDogNnClick(bSpremeniDogNn); });
    // Both a reload of the list and a move to another row refresh the middle and right columns.
    onEvent(m_ctx, &odsDOGNN, &db::TOracleDataSet::dataReset, this,
            [this] { dsDogNnDataChange(); });
    onEvent(m_ctx, &odsDOGNN, &db::TOracleDataSet::currentChanged, this,
            [this] { dsDogNnDataChange(); });
    onEvent(m_ctx, report_nr, &QComboBox::activated, this, [this] { report_nrClick(); });
    onEvent(m_ctx, bDodajDogNNDet, &QPushButton::clicked, this,
            [this] { bDodajDogNNDetClick(bDodajDogNNDet); });
    onEvent(m_ctx, bSpremeniDogNnDet, &QPushButton::clicked, this,
            [this] { bDodajDogNNDetClick(bSpremeniDogNnDet); });
    onEvent(m_ctx, Spremeni1, &QAction::triggered, this, [this] { Spremeni1Click(); });
    // Activating a row in either grid works like that grid's menu entry Spremeni.
    onEvent(m_ctx, DBGrid2, &DBGrid::rowActivated, this, [this] { Spremeni1Click(); });
    onEvent(m_ctx, bBrisiDet, &QPushButton::clicked, this, [this] { bBrisiDetClick(); });
    onEvent(m_ctx, detail_nr, &QComboBox::activated, this, [this] { detail_nrClick(); });
    onEvent(m_ctx, bdodajNNDet1, &QPushButton::clicked, this,
            [this] { bdodajNNDet1Click(bdodajNNDet1); });
    onEvent(m_ctx, BSpremeniDogNnDet1, &QPushButton::clicked, this,
            [this] { bdodajNNDet1Click(BSpremeniDogNnDet1); });
    onEvent(m_ctx, Spremeni2, &QAction::triggered, this, [this] { Spremeni2Click(); });
    onEvent(m_ctx, DBGrid3, &DBGrid::rowActivated, this, [this] { Spremeni2Click(); });
    onEvent(m_ctx, bBrisiDogNndet1, &QPushButton::clicked, this,
            [this] { bBrisiDogNndet1Click(); });
}

// --- the lists ------------------------------------------------------------------------------

bool AnnexTab::annexListEmpty() const
{
    // A data set that has not been opened counts as empty, so handlers refuse before the list's
    // first Open.
    return !odsDOGNN.Active() || odsDOGNN.IsEmpty();
}

qint64 AnnexTab::currentAnnexId() const
{
    // 0 stands for no annex, which is the same value saveAnnex treats as a new annex.
    return annexListEmpty() ? 0 : odsDOGNN.Field(QStringLiteral("ID_DOG_NN")).AsInteger();
}

int AnnexTab::currentKind() const
{
    return report_nr->currentIndex();
}

// Close and Open run the statement again, so a saved annex appears in the list.
void AnnexTab::ReloadAnnexList()
{
    odsDOGNN.Close();
    odsDOGNN.Open();
}

void AnnexTab::dsDogNnDataChange()
{
    // Deleting is allowed while the annex's day lies less than 30 days back.
    bool recent = false;
    if (!annexListEmpty()) {
        const QDateTime day = odsDOGNN.Field(QStringLiteral("CREATE_DATE")).AsDateTime();
        recent = day.isValid() && day.date() > QDate::currentDate().addDays(-30);
    }
    bBrisiDet->setEnabled(recent);
    bBrisiDogNndet1->setEnabled(recent);
    RefreshAnnexValues();
    RefreshAnnexLines();
}

void AnnexTab::report_nrClick()
{
    RefreshAnnexValues();
    RefreshAnnexLines();
}

void AnnexTab::detail_nrClick()
{
    RefreshAnnexLines();
}

void AnnexTab::RefreshAnnexValues()
{
    // Without an annex the value grid keeps what it last showed, and the line numbers are not
    // refilled.
    if (annexListEmpty())
        return;
    const qint64 id = currentAnnexId();
    const int kind = currentKind();
    // Closing before binding makes Open run with the new annex and kind.
    odsDogNnDet.Close();
    odsDogNnDet.BindValue(QStringLiteral("ID"), id);
    odsDogNnDet.BindValue(QStringLiteral("REPORT"), kind);
    odsDogNnDet.Open();
    // A kind's header values are added once; afterwards they are changed.
    bDodajDogNNDet->setEnabled(!m_store.MasterRowExists(id, kind));
    // Refills the line numbers for the same annex and kind, so callers must call RefreshAnnexLines
    // afterwards to show the selected line.
    FillLineNumbers();
}

void AnnexTab::FillLineNumbers()
{
    // Reads the line numbers straight from the store instead of from a data set, so a line saved a
    // moment ago is included.
    const std::vector<qint64> numbers = m_store.LineNumbers(currentAnnexId(), currentKind());
    detail_nr->clear();
    for (const qint64 number : numbers)
        detail_nr->addItem(QString::number(number));
    // Selecting the first number makes the next RefreshAnnexLines show the lowest line. With no
    // lines the combo text is empty and the change button is disabled.
    if (!numbers.empty())
        detail_nr->setCurrentIndex(0);
    BSpremeniDogNnDet1->setEnabled(!numbers.empty());
}

void AnnexTab::RefreshAnnexLines()
{
    odsDogNnDet1.Close();
    // The line grid stays closed while the kind shows no values.
    if (!odsDogNnDet.Active() || odsDogNnDet.IsEmpty())
        return;
    const auto line = parseInteger(detail_nr->currentText());
    odsDogNnDet1.BindValue(QStringLiteral("ID"), currentAnnexId());
    odsDogNnDet1.BindValue(QStringLiteral("REPORT"), currentKind());
    odsDogNnDet1.BindValue(QStringLiteral("DETAIL"), line ? *line : 1);
    odsDogNnDet1.Open();
}

// --- entering values ------------------------------------------------------------------------

bool AnnexTab::enterUntilSaved(TFDialog &dialog, const QString &caption,
                               const std::function<AnnexCheck()> &check,
                               const std::function<void()> &save)
{
    // Loops until the user cancels, which returns false, or until save returns normally, which
    // returns true.
    while (dialog.ShowFields(caption)) {
        // A refusal shows its message and reopens the dialog without calling save.
        if (const AnnexCheck result = check(); !result) {
            PrikaziNapako(m_ctx.dialogs, result.message);
            continue;
        }
        // Only EOracleError is caught here. Anything else thrown by save, such as EConvertError,
        // leaves the loop and reaches the caller.
        try {
            save();
            return true;
        } catch (const EOracleError &e) {
            // Nothing was written; the typed values are offered again.
            StandardErrorBox(m_ctx.dialogs, e.message());
        }
    }
    return false;
}

// Both annex buttons end up here, and the sender selects between adding and changing.
void AnnexTab::bDodajDogNnClick(QObject *sender)
{
    // 1. A blank record for "Dodaj" (and for "Spremeni" of an empty list), else the current row.
    const bool current = sender == bSpremeniDogNn && !annexListEmpty();
    qint64 id = 0;
    QDate day;
    // A new annex starts from the context's MatSteZav value as its registration number.
    QString registration = m_ctx.values.MatSteZav;
    QString remark;
    if (current) {
        id = currentAnnexId();
        day = odsDOGNN.Field(QStringLiteral("CREATE_DATE")).AsDateTime().date();
        registration = odsDOGNN.Field(QStringLiteral("MATICNA_STE_ZAV")).AsString();
        remark = odsDOGNN.Field(QStringLiteral("OPOMBA")).AsString();
    } else {
        // The blank record: a query without rows, whose fields read empty.
        [[maybe_unused]] const auto blank =
            db::OpenSQL(m_ctx.session, QString::fromLatin1(annex::kBlankAnnexQuery));
        // Only Dodaj pre-fills today's date. Spremeni on an empty list leaves the day empty, and
        // an invalid day is shown as empty text.
        if (sender == bDodajDogNn)
            day = QDate::currentDate();
    }

    // 2.-3.
    TFDialog dialog(m_ctx.dialogs, &m_ctx.session, this);
    // The third argument is the dialog's field kind letter for each field.
    dialog.AddField(QStringLiteral("CREATE_DATE"), QStringLiteral("Dan"), QStringLiteral("D"),
                    day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    dialog.AddField(QStringLiteral("MATICNA_STE_ZAV"), QStringLiteral("Matična št."),
                    QStringLiteral("N"), registration);
    dialog.AddField(QStringLiteral("OPOMBA"), QStringLiteral("Opomba"), QStringLiteral("S"),
                    remark);
    const auto value = [&dialog](const char *name) {
        return dialog.FieldValue(QLatin1String(name));
    };
    // 4.-5.
    const bool saved = enterUntilSaved(
        dialog, QStringLiteral("Nenumerična poročila"),
        [&] {
            return annex::checkAnnexRecord(value("CREATE_DATE"), value("MATICNA_STE_ZAV"),
                                           value("OPOMBA"), m_ctx.session.formats());
        },
        [&] {
            // The check has already refused an empty day. A day that does not parse throws
            // EConvertError, which closes the dialog and passes the error to the caller.
            const auto typedDay = readShortDate(value("CREATE_DATE"));
            if (!typedDay)
                throw EConvertError(
                    QStringLiteral("'%1' is not a valid date").arg(value("CREATE_DATE")));
            // An id of 0 inserts a new annex; any other id updates the row it was read from.
            m_store.saveAnnex(id, *typedDay, value("MATICNA_STE_ZAV"), value("OPOMBA"));
        });
    // The list is reloaded only after a completed save; a cancel leaves it untouched.
    if (saved)
        ReloadAnnexList();
}

// Throws for whichever is missing first, the annex before the kind, so no dialog opens.
void AnnexTab::requireAnnexAndKind() const
{
    if (annexListEmpty())
        throw Exception(kNoAnnex);
    if (!annex::isAnnexKind(currentKind()))
        throw Exception(kNoKind);
}

// Scans from the first row for a DATA_NAME equal to `name` and returns its DATA_VALUE. It returns
// an empty string when the set is closed or has no such row, so an empty stored value and a
// missing one look the same. With `stay` true a matched row remains current; otherwise, and
// whenever nothing matched, the cursor goes back to the first row.
QString AnnexTab::storedValue(db::TOracleDataSet &values, const QString &name, bool stay) const
{
    if (!values.Active())
        return {};
    QString found;
    bool matched = false;
    values.DisableControls();
    for (values.First(); !values.Eof(); values.Next()) {
        if (values.Field(QStringLiteral("DATA_NAME")).AsString() == name) {
            found = values.Field(QStringLiteral("DATA_VALUE")).AsString();
            matched = true;
            break;
        }
    }
    if (!matched || !stay)
        values.First();
    values.EnableControls();
    return found;
}

void AnnexTab::bDodajDogNNDetClick(QObject *sender)
{
    // 1.-2.
    requireAnnexAndKind();
    const qint64 id = currentAnnexId();
    const int kind = currentKind();
    // A change of a kind that has no values yet is an addition: its defaults are offered and
    // its MASTER row is written, so nothing typed is dropped.
    const bool change = sender == bSpremeniDogNnDet && m_store.MasterRowExists(id, kind);
    // headerFields is indexed by the combo index, which requireAnnexAndKind has just accepted.
    const auto &fields = annex::headerFields(kind);

    // 3.
    annex::AnnexDefaults defaults;
    // Defaults are needed only for an addition: the firm code from OSB and a reference built from
    // the kind's next ordinal. For example, the ordinal is 3 when two annexes already have this
    // kind.
    if (!change) {
        defaults.firmCode = m_store.FirmCode();
        defaults.reference = annex::defaultReference(kind, m_store.NextAnnexOrdinal(kind));
    }
    // 4.-6.
    try {
        TFDialog dialog(m_ctx.dialogs, &m_ctx.session, this);
        for (const AnnexField &field : fields) {
            // Fields outside the dialog get no dialog field.
            if (!field.inDialog())
                continue;
            // In change mode each field shows its stored value, or empty text when the kind lacks
            // it. Each storedValue call scans from the first row, so the order of the fields does
            // not matter.
            dialog.AddField(field.name, field.caption, field.dialogKind,
                            change ? storedValue(odsDogNnDet, field.name, true)
                                   : annex::defaultValue(field, defaults));
        }
        const auto valueOf = [&dialog](const QString &name) { return dialog.FieldValue(name); };
        enterUntilSaved(
            dialog, report_nr->currentText(),
            [&] { return annex::checkFields(fields, valueOf, m_ctx.session.formats()); },
            [&] {
                m_store.saveKindValues(id, kind, change, annex::valuesToSave(fields, valueOf));
            });
    } catch (...) {
        RefreshAnnexValues();
        throw;
    }
    // 7.
    RefreshAnnexValues();
}

// Edits the current row of either grid in a dialog with one field and writes it back by the row's
// own id.
void AnnexTab::changeStoredValue(db::TOracleDataSet &values, const std::vector<AnnexField> &fields,
                                 const QString &idField, bool line)
{
    if (!values.Active() || values.IsEmpty())
        return;
    const QString name = values.Field(QStringLiteral("DATA_NAME")).AsString();
    const QString type = values.Field(QStringLiteral("DATA_TYPE")).AsString();
    const qint64 rowId = values.Field(idField).AsInteger();
    TFDialog dialog(m_ctx.dialogs, &m_ctx.session, this);
    // The first letter of the row's DATA_TYPE is used as the dialog's field kind.
    dialog.AddField(name, name, type.left(1),
                    values.Field(QStringLiteral("DATA_VALUE")).AsString());
    // A field of the catalogue is checked as when it is entered with its kind; any other
    // stored value only has to fit the column.
    const AnnexField *field = annex::findField(fields, name);
    const bool saved = enterUntilSaved(
        dialog, report_nr->currentText(),
        [&] {
            const QString value = dialog.FieldValue(name);
            // A catalogue field that is in the dialog gets the same value check as when it is
            // entered. The width check below then applies to every value.
            if (field && field->inDialog()) {
                if (AnnexCheck check = annex::CheckAnnexValue(value, field->caption, field->check,
                                                              m_ctx.session.formats());
                    !check)
                    return check;
            }
            // Names outside the catalogue use the stored name as their caption. kValueWidth limits
            // every stored value.
            return annex::checkStoredText(value, field ? field->caption : name, annex::kValueWidth);
        },
        [&] {
            if (line)
                m_store.updateLineValue(rowId, dialog.FieldValue(name));
            else
                m_store.updateValue(rowId, dialog.FieldValue(name));
        });
    if (!saved)
        return;
    if (line)
        RefreshAnnexLines();
    else
        RefreshAnnexValues();
}

void AnnexTab::Spremeni1Click()
{
    // The current kind's header fields let catalogue names be checked. IDDOGNNDET addresses the
    // row.
    changeStoredValue(odsDogNnDet, annex::headerFields(currentKind()), QStringLiteral("IDDOGNNDET"),
                      false);
}

void AnnexTab::Spremeni2Click()
{
    changeStoredValue(odsDogNnDet1, annex::lineFields(currentKind()), QStringLiteral("IDDOGNNDET1"),
                      true);
}

void AnnexTab::bBrisiDetClick()
{
    requireAnnexAndKind();
    // Any answer other than mrOk leaves everything as it was.
    if (Opozorilo(m_ctx.dialogs, kDeleteQuestion, QStringLiteral("Potrdi"),
                  QStringLiteral("Prekliči")) != mrOk)
        return;
    m_store.deleteKind(currentAnnexId(), currentKind());
    // Refreshing after the delete re-enables the add button, because the kind no longer has a
    // MASTER row.
    RefreshAnnexValues();
    RefreshAnnexLines();
}

void AnnexTab::bdodajNNDet1Click(QObject *sender)
{
    // 1.-3.
    requireAnnexAndKind();
    const qint64 id = currentAnnexId();
    const int kind = currentKind();
    // A line would hang on nothing while the kind has no values.
    if (!m_store.MasterRowExists(id, kind))
        throw Exception(annex::AnnexStore::noMasterMessage());
    // Change mode comes from the sender alone, and the line number must then parse from the combo.
    const bool change = sender == BSpremeniDogNnDet1;
    qint64 line = 0; // a new line is numbered when it is saved
    if (change) {
        const auto selected = parseInteger(detail_nr->currentText());
        if (!selected)
            throw Exception(kNoLine);
        line = *selected;
    }
    const auto &fields = annex::lineFields(kind);

    // 4.
    TFDialog dialog(m_ctx.dialogs, &m_ctx.session, this);
    for (const AnnexField &field : fields) {
        // Lines get a default-constructed AnnexDefaults, without the firm code and reference that
        // header values use.
        QString initial = annex::defaultValue(field, {});
        if (change) {
            // odsDogNnDet1 holds the line shown in the combo, because every combo change reloads
            // it. An empty stored value keeps the field's default.
            const QString stored = storedValue(odsDogNnDet1, field.name, false);
            if (!stored.isEmpty())
                initial = stored;
        }
        dialog.AddField(field.name, field.caption, field.dialogKind, initial);
    }
    // 5.-6.
    const auto valueOf = [&dialog](const QString &name) { return dialog.FieldValue(name); };
    const bool saved = enterUntilSaved(
        dialog, report_nr->currentText(),
        [&] { return annex::checkFields(fields, valueOf, m_ctx.session.formats()); },
        [&] { m_store.saveLine(id, kind, line, annex::valuesToSave(fields, valueOf)); });
    if (!saved)
        return;
    // FillLineNumbers selects the lowest number again, and RefreshAnnexLines then shows that line.
    FillLineNumbers();
    RefreshAnnexLines();
}

void AnnexTab::bBrisiDogNndet1Click()
{
    const auto line = parseInteger(detail_nr->currentText());
    // All three missing preconditions share the same refusal text.
    if (annexListEmpty() || !annex::isAnnexKind(currentKind()) || !line)
        throw Exception(kNoLine);
    if (Opozorilo(m_ctx.dialogs, kDeleteQuestion, QStringLiteral("Potrdi"),
                  QStringLiteral("Prekliči")) != mrOk)
        return;
    m_store.deleteLine(currentAnnexId(), currentKind(), *line);
    // RefreshAnnexValues refills the line numbers, so the deleted number leaves the combo before
    // the line grid reloads.
    RefreshAnnexValues();
    RefreshAnnexLines();
}

// --- the export --------------------------------------------------------------------------------

void AnnexTab::bXmlNnClick()
{
    // An empty list has no annex to export.
    if (annexListEmpty())
        throw Exception(kNoAnnex);
    annex::AnnexExportOutcome outcome;
    try {
        // EAnnexExportError carries the place of the failure. The tab moves there and then
        // rethrows, so the error is reported by the caller.
        outcome = dmNnpor->run(currentAnnexId());
    } catch (const annex::EAnnexExportError &e) {
        showPlace(e.place());
        throw;
    }
    // An invalid result points to its place when it has one, and its reason, when not empty, goes
    // on a second line of the message.
    if (!outcome.valid) {
        if (outcome.place)
            showPlace(*outcome.place);
        QString message = QStringLiteral("XML ni v redu!");
        if (const QString reason = outcome.reason(); !reason.isEmpty())
            message += QLatin1Char('\n') + reason;
        Napaka(m_ctx.dialogs, message, QStringLiteral("Ok"));
        return;
    }
    // The number is counted already: a notice left open holds no lock and loses nothing.
    Napaka(m_ctx.dialogs, QStringLiteral("XML generiran!"), QStringLiteral("Ok"));
}

void AnnexTab::showPlace(const annex::AnnexPlace &place)
{
    // A courtesy next to the export's own message: whatever goes wrong here is left unsaid, so
    // the message the user reads is the export's.
    try {
        if (!annex::isAnnexKind(place.kind) || annexListEmpty())
            return;
        // Changing the kind reloads values and line numbers first, so the combo holds this kind's
        // numbers before the line is searched.
        if (currentKind() != place.kind) {
            report_nr->setCurrentIndex(place.kind);
            report_nrClick();
        }
        // A place without a positive line selects only the kind.
        if (place.line > 0) {
            const int index = detail_nr->findText(QString::number(place.line));
            // A number that is not in the combo leaves the selection unchanged, and the line that
            // is already current is not reloaded.
            if (index >= 0 && index != detail_nr->currentIndex()) {
                detail_nr->setCurrentIndex(index);
                detail_nrClick();
            }
        }
    } catch (...) {
    }
}

} // namespace vardel
