/*
 * Builds the settings tab around four data sets: two identifier edits bound to odsMts and
 * odsSwift, and two grids with navigator bars over the report rows and columns. Choosing a report
 * in the combo opens both grids filtered to that kind and records it in m_kind, and the BeforePost
 * handlers stamp m_kind on new rows. activate refills the combo and opens the identifier sets.
 * Every post is committed at once through the shared session.
 */
#include "codelists/settings_tab.h"

#include "codelists/code_lists.h"
#include "codelists/report_layout.h"
#include "common/errors.h"
#include "widgets/db_edit.h"
#include "widgets/db_grid.h"
#include "widgets/form_helpers.h"
#include "widgets/oracle_navigator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vardel {

// The data sets are built before the body runs. m_ctx is declared after them, so these
// initializers use `context` and must not use m_ctx.
SettingsTab::SettingsTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), odsSIFVrstice(context.session, QStringLiteral("odsSIFVrstice")),
      odsSIFStolpci(context.session, QStringLiteral("odsSIFStolpci")),
      odsMts(context.session, QStringLiteral("odsMts")),
      odsSwift(context.session, QStringLiteral("odsSwift")), m_ctx(context)
{
    setObjectName(QStringLiteral("tsNastavitve"));
    layout::declareSIFVrstice(odsSIFVrstice);
    layout::declareSIFStolpci(odsSIFStolpci);
    layout::declareMts(odsMts);
    layout::declareSwift(odsSwift);
    buildLayout();
    // connectHandlers uses the widgets that buildLayout creates, so it must run after it.
    connectHandlers();
}

SettingsTab::~SettingsTab() = default;

void SettingsTab::buildLayout()
{
    dbeMTS = new DBEdit(this);
    dbeMTS->setObjectName(QStringLiteral("dbeMTS"));
    dbeSWIFT = new DBEdit(this);
    dbeSWIFT->setObjectName(QStringLiteral("dbeSWIFT"));
    cbNastavitveVrs = new QComboBox(this);
    cbNastavitveVrs->setObjectName(QStringLiteral("cbNastavitveVrs"));
    // The box is editable so that a report can be typed. NoInsert keeps typed text out of the item
    // list, and filterTextFinished decides which item that text selects.
    cbNastavitveVrs->setEditable(true);
    cbNastavitveVrs->setInsertPolicy(QComboBox::NoInsert);
    cbNastavitveVrs->setMaxVisibleItems(20);
    cbNastavitveVrs->setMinimumWidth(300);
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Matična številka"), dbeMTS, this));
    top->addWidget(dbeMTS);
    top->addWidget(makeLabel(QStringLiteral("SWIFT"), dbeSWIFT, this));
    top->addWidget(dbeSWIFT);
    top->addStretch(1);
    auto *filter = new QHBoxLayout;
    filter->addWidget(makeLabel(QStringLiteral("Poročilo"), cbNastavitveVrs, this));
    filter->addWidget(cbNastavitveVrs);
    filter->addStretch(1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    // One area of the splitter: an editable grid over `set` with its navigator bar below it.
    auto area = [&](const char *gridName, const QString &gridTitle, db::TOracleDataSet &set,
                    const char *barName, const QString &what, DBGrid *&grid,
                    TOracleNavigator *&bar) {
        auto *box = new QWidget(split);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        grid = new DBGrid(box);
        grid->setObjectName(QLatin1String(gridName));
        grid->setAccessibleName(gridTitle);
        grid->setDataSet(&set);
        grid->setEditable(m_ctx.guard);
        bar = new TOracleNavigator(m_ctx.dialogs, m_ctx.guard, what, box);
        bar->setObjectName(QLatin1String(barName));
        bar->setDataSet(&set);
        boxLayout->addWidget(grid, 1);
        boxLayout->addWidget(bar);
    };
    area("dbgSIFVrstice", QStringLiteral("Vrstice poročila"), odsSIFVrstice, "OracleNavigator2",
         QStringLiteral("(vrstice)"), dbgSIFVrstice, OracleNavigator2);
    area("dbgSIFStolpci", QStringLiteral("Stolpci poročila"), odsSIFStolpci, "OracleNavigator1",
         QStringLiteral("(stolpci)"), dbgSIFStolpci, OracleNavigator1);
    // The rows area is added first and sits on top; stretch factor 0 keeps it from growing, so the
    // columns grid takes any extra height.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // These are only the starting heights; neither area can be collapsed.
    split->setSizes({220, 300});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(filter);
    layout->addWidget(split, 1);

    // Keyboard order: the identifiers, the filter, then each grid followed by its bar.
    QWidget *order[] = {dbeMTS, dbeSWIFT, cbNastavitveVrs, dbgSIFVrstice};
    // The loop starts at 1 and links each widget to the one before it: MTS, SWIFT, the combo, then
    // the rows grid.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget *previous = dbgSIFVrstice;
    // The rows bar comes first. Before the columns bar's buttons, the columns grid is spliced in,
    // so the order runs rows grid, its buttons, columns grid, its buttons.
    for (TOracleNavigator *bar : {OracleNavigator2, OracleNavigator1}) {
        if (bar == OracleNavigator1) {
            setTabOrder(previous, dbgSIFStolpci);
            previous = dbgSIFStolpci;
        }
        // The loop walks every Button value from nbInsert to nbRefresh in enum order, so each
        // value in that range must name a button of the bar.
        for (int b = TOracleNavigator::nbInsert; b <= TOracleNavigator::nbRefresh; ++b) {
            QWidget *button = bar->button(TOracleNavigator::Button(b));
            setTabOrder(previous, button);
            previous = button;
        }
    }
}

void SettingsTab::connectHandlers()
{
    dbeMTS->setDataSource(&odsMts, QStringLiteral("NZV"), m_ctx.guard);
    dbeSWIFT->setDataSource(&odsSwift, QStringLiteral("NZV"), m_ctx.guard);

    // Index changes go through onEvent with the window context; the typed-text path calls
    // cbNastavitveVrsChange through m_ctx.guard itself.
    onEvent(m_ctx, cbNastavitveVrs, &QComboBox::currentIndexChanged, this,
            [this] { cbNastavitveVrsChange(); });
    connect(cbNastavitveVrs->lineEdit(), &QLineEdit::editingFinished, this,
            &SettingsTab::filterTextFinished);

    odsSIFVrstice.BeforePost = [this](db::TOracleDataSet &set) {
        layout::completeRow(set, m_kind);
    };
    odsSIFStolpci.BeforePost = [this](db::TOracleDataSet &set) {
        // FORMAT is read before checkColumn because checkColumn cancels a refused row, and the
        // message must still show the value that was typed.
        const QString format = set.Field(QStringLiteral("FORMAT")).AsString();
        if (layout::checkColumn(set, m_kind) == layout::ColumnCheck::Refuse)
            throw Exception(QStringLiteral("Format \"%1\" ni dovoljen; stolpec ni shranjen. "
                                           "Izberite %2.")
                                .arg(format, layout::formatNames().join(QStringLiteral(", "))));
    };
    // The pick list is set again after each open of the columns set.
    odsSIFStolpci.AfterOpen = [this](db::TOracleDataSet &) {
        dbgSIFStolpci->setPickList(QStringLiteral("FORMAT"), layout::formatNames());
    };
    odsMts.BeforePost = &layout::beforePostMts;
    odsSwift.BeforePost = &layout::beforePostSwift;

    // Each stored row is committed at once.
    for (db::TOracleDataSet *set : {&odsSIFVrstice, &odsSIFStolpci, &odsMts, &odsSwift})
        set->AfterPost = [this](db::TOracleDataSet &) { m_ctx.session.Commit(); };
    // The exports read the registration number from the session value once it is set.
    odsMts.AfterPost = [this](db::TOracleDataSet &set) {
        // The handler below replaces the one from the loop, so it must commit too.
        m_ctx.session.Commit();
        // The value is read after the commit, so the session value changes only once the row is
        // stored.
        m_ctx.values.MatSteZav = set.Field(QStringLiteral("NZV")).AsString();
    };

    // A new or edited row is typed into the grid at once.
    for (auto [bar, grid] :
         {std::pair{OracleNavigator2, dbgSIFVrstice}, std::pair{OracleNavigator1, dbgSIFStolpci}}) {
        // grid is the context object, so the connection ends when that grid is destroyed.
        connect(bar, &TOracleNavigator::done, grid, [grid](TOracleNavigator::Button b) {
            if (b == TOracleNavigator::nbInsert || b == TOracleNavigator::nbEdit)
                grid->editCurrentRow();
        });
    }
}

void SettingsTab::activate()
{
    {
        // Signals are blocked while the items are rebuilt, so clearing and refilling the box does
        // not run cbNastavitveVrsChange and reopen the grids.
        const QSignalBlocker blocker(cbNastavitveVrs);
        cbNastavitveVrs->clear();
        // Item 0 is the empty entry, so catalogue entry k sits at index k+1; cbNastavitveVrsChange
        // undoes that offset.
        addCodeItem(cbNastavitveVrs, QString(), 0);
        int shown = 0;
        for (const TPor &entry : m_ctx.PorList) {
            addCodeItem(cbNastavitveVrs, entry.Nzv, entry.SIF);
            // Only the first entry with the shown kind is picked. When none matches, or m_kind is
            // 0, the empty item is shown while the grids keep their filter.
            if (m_kind != 0 && entry.SIF == m_kind && shown == 0)
                shown = cbNastavitveVrs->count() - 1;
        }
        cbNastavitveVrs->setCurrentIndex(shown);
    }
    odsMts.Open();
    odsSwift.Open();
}

void SettingsTab::storePendingRows()
{
    for (db::TOracleDataSet *set : {&odsSIFVrstice, &odsSIFStolpci}) {
        // Only a set in edit or insert is posted. Post runs BeforePost, which may throw and so
        // stop the filter change.
        if (set->editing())
            set->Post();
    }
}

void SettingsTab::cbNastavitveVrsChange()
{
    // Pending rows are posted under the old m_kind before the filter moves, so they get the kind
    // they were typed for.
    storePendingRows();
    // The test is on the text, so a typed empty text also closes both grids.
    if (cbNastavitveVrs->currentText().isEmpty()) {
        odsSIFStolpci.Close();
        odsSIFVrstice.Close();
        m_kind = 0;
        return;
    }
    // The sets are opened before the index is checked, so a text that names no report leaves them
    // open, with m_kind unchanged, when the exception leaves.
    odsSIFStolpci.Open();
    odsSIFVrstice.Open();
    const int index = chosenIndex(cbNastavitveVrs);
    // Index 0 is the empty item, and indices beyond the catalogue are refused. With three reports,
    // indices 1 to 3 map to PorList[0] to PorList[2].
    if (index < 1 || size_t(index) > m_ctx.PorList.size())
        throw Exception(QStringLiteral("Poročila \"%1\" ni na seznamu; izberite ga s seznama.")
                            .arg(cbNastavitveVrs->currentText()));
    const qint64 kind = m_ctx.PorList[size_t(index - 1)].SIF;
    for (db::TOracleDataSet *set : {&odsSIFStolpci, &odsSIFVrstice}) {
        set->setFilter(layout::kindFilter(kind));
        set->setFiltered(true);
    }
    // m_kind is set last, so it changes only once both filters are in place.
    m_kind = kind;
}

void SettingsTab::filterTextFinished()
{
    // A typed text: the item it names is chosen; any other text is refused, and the box then
    // shows the report kind the grids still show.
    const QString text = cbNastavitveVrs->currentText();
    // The empty text maps to item 0 without a lookup; findText gives -1 when no item has exactly
    // this text.
    const int found = text.isEmpty() ? 0 : cbNastavitveVrs->findText(text, Qt::MatchExactly);
    if (found >= 0 && found != cbNastavitveVrs->currentIndex()) {
        // Changing the index emits currentIndexChanged, which runs cbNastavitveVrsChange.
        cbNastavitveVrs->setCurrentIndex(found);
        return;
    }
    // This returns when the text names the item that is already current. The exception is an empty
    // text while a kind is shown: then the change below runs and closes the grids.
    if (found >= 0 && !(found == 0 && m_kind != 0))
        return; // already chosen
    // The call is wrapped in m_ctx.guard, and the restore below depends on control coming back
    // here after a refused text.
    m_ctx.guard([this] { cbNastavitveVrsChange(); });
    // A text that still selects no item is replaced by the item of m_kind, or by the empty item
    // when no kind is shown; blocking signals keeps this from running the change again.
    if (chosenIndex(cbNastavitveVrs) < 0) {
        const QSignalBlocker blocker(cbNastavitveVrs);
        int shown = 0;
        for (int i = 1; i < cbNastavitveVrs->count(); ++i) {
            if (cbNastavitveVrs->itemData(i).toLongLong() == m_kind && m_kind != 0) {
                shown = i;
                break;
            }
        }
        cbNastavitveVrs->setCurrentIndex(shown);
        // setEditText is needed as well, because the line edit still holds the typed text when the
        // index does not change.
        cbNastavitveVrs->setEditText(cbNastavitveVrs->itemText(shown));
    }
}

} // namespace vardel
