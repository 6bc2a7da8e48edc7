/*
 * Builds the preview shown before an import writes anything. It shows a summary of the counts,
 * notes on the source and on left-out empty block fields, a read-only list of the decisions, a
 * question, and one or two buttons. DecisionModel copies the preview's refused, changed and added
 * decisions, in that group order, and serves each one as seven text columns. The dialog only
 * accepts or rejects, and the caller writes after accept. listed and listedCount read back through
 * the model that the constructor puts on dbgCells.
 */
#include "reports/cell_preview_dialog.h"

#include "reports/cell_import.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vardel {

namespace {

using cells::CellDecision;
using cells::Decision;

// Headers of the seven columns. Their order matches the cases of DecisionModel::text, and
// columnCount takes its size from this list.
const QStringList kColumns = {QStringLiteral("Odločitev"),
                              QStringLiteral("Celica"),
                              QStringLiteral("Vrstica"),
                              QStringLiteral("Stolpec"),
                              QStringLiteral("Sedanja vrednost"),
                              QStringLiteral("Nova vrednost"),
                              QStringLiteral("Razlog")};

// The lower-case word for a decision, as the first column shows it. The empty string after the
// switch is reached only for a value outside the four enumerators.
QString decisionText(Decision decision)
{
    switch (decision) {
    case Decision::Add:
        return QStringLiteral("dodana");
    case Decision::Change:
        return QStringLiteral("spremenjena");
    case Decision::Unchanged:
        return QStringLiteral("nespremenjena");
    case Decision::Refuse:
        return QStringLiteral("zavrnjena");
    }
    return {};
}

// The listed cells: refused, changed, added, each group in input order.
class DecisionModel : public QAbstractTableModel
{
public:
    // Makes one pass over the decisions per group, so each group keeps input order. The decisions
    // are copied by value, so the model does not refer back to the preview. Unchanged decisions
    // are never listed, so rowCount can be smaller than preview.decisions.size().
    DecisionModel(const cells::ImportPreview &preview, QObject *parent)
        : QAbstractTableModel(parent)
    {
        for (const Decision group : {Decision::Refuse, Decision::Change, Decision::Add}) {
            for (const CellDecision &d : preview.decisions) {
                if (d.decision == group)
                    m_rows.push_back(d);
            }
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: an index with a valid parent has no rows under it.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(kColumns.size());
    }
    // `row` must be in 0..rowCount()-1, because it indexes m_rows without a check. A column
    // outside 0..6 gives an empty string.
    QString text(int row, int column) const
    {
        const CellDecision &d = m_rows[size_t(row)];
        switch (column) {
        case 0:
            return decisionText(d.decision);
        case 1:
            return d.address();
        case 2:
            return d.rowName;
        case 3:
            return d.columnName;
        case 4:
            return d.oldValue;
        case 5:
            return d.newValue;
        case 6:
            return d.reason;
        }
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The tooltip repeats the text, so values and reasons cut off by the unwrapped view can
        // still be read in full.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return text(index.row(), index.column());
        // Only the decision word of a refused cell is coloured; every other column keeps the
        // view's colour.
        if (role == Qt::ForegroundRole && index.column() == 0 &&
            m_rows[size_t(index.row())].decision == Decision::Refuse)
            return QBrush(Qt::darkRed);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal display headers come from kColumns. Any other orientation or role
        // falls to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kColumns.size())
            return kColumns[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<CellDecision> m_rows;
};

} // namespace

// bZapisi stays nullptr unless something is to be written, so later code checks it before use.
CellPreviewDialog::CellPreviewDialog(const QString &caption, const QString &source,
                                     const cells::ImportPreview &preview, QWidget *parent)
    : QDialog(parent), bZapisi(nullptr)
{
    setObjectName(QStringLiteral("fCellPreview"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1080, 520);

    lSummary = new QLabel(preview.countsText(), this);
    lSummary->setObjectName(QStringLiteral("lSummary"));
    // The note lines are the caller's source line, then the count of left-out empty block fields
    // when it is above 0, then a reminder that stored cells the input does not name are kept.
    QStringList about{source};
    if (preview.emptyBlockCells > 0)
        about
            << QStringLiteral("Prazna polja bloka so izpuščena: %1.").arg(preview.emptyBlockCells);
    about << QStringLiteral("Obstoječe celice, ki jih podatki ne navajajo, ostanejo, kot so.");
    auto *lSource = new QLabel(about.join(u'\n'), this);
    lSource->setWordWrap(true);

    auto *listLabel = new QLabel(QStringLiteral("&Celice"), this);
    dbgCells = new QTableView(this);
    dbgCells->setObjectName(QStringLiteral("dbgCells"));
    // The view is the model's parent, so the model is deleted with the view.
    auto *model = new DecisionModel(preview, dbgCells);
    dbgCells->setModel(model);
    dbgCells->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgCells->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgCells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgCells->setWordWrap(false);
    dbgCells->verticalHeader()->hide();
    dbgCells->horizontalHeader()->setStretchLastSection(true);
    // Each row is one text line high plus 6 pixels, since word wrap is off.
    dbgCells->verticalHeader()->setDefaultSectionSize(dbgCells->fontMetrics().height() + 6);
    // The reason (the last column) takes the width that is left.
    for (const auto &[column, width] :
         {std::pair{0, 85}, {1, 50}, {2, 150}, {3, 120}, {4, 115}, {5, 105}})
        dbgCells->setColumnWidth(column, width);
    listLabel->setBuddy(dbgCells);
    dbgCells->setAccessibleName(QStringLiteral("Celice"));
    dbgCells->setAccessibleDescription(
        QStringLiteral("Dodane, spremenjene in zavrnjene celice z razlogom zavrnitve"));

    // write is true when at least one cell is added or changed; refused is true when any cell is
    // refused.
    const bool write = preview.anythingToWrite();
    const bool refused = preview.count(Decision::Refuse) > 0;
    QString question;
    if (!write)
        question = QStringLiteral("Ničesar ni treba zapisati.");
    else if (refused)
        question = QStringLiteral("Ali želite zapisati dodane in spremenjene celice? Zavrnjene "
                                  "celice ne bodo zapisane.");
    else
        question = QStringLiteral("Ali želite zapisati dodane in spremenjene celice?");
    lQuestion = new QLabel(question, this);
    lQuestion->setObjectName(QStringLiteral("lQuestion"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (write) {
        bZapisi = new QPushButton(QStringLiteral("Zapiši"), this);
        bZapisi->setObjectName(QStringLiteral("bZapisi"));
        bZapisi->setAccessibleName(bZapisi->text());
        connect(bZapisi, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(bZapisi);
    }
    // With nothing to write this is the only button, and it reads "Zapri" instead of "Prekliči".
    bPreklici = new QPushButton(write ? QStringLiteral("Prekliči") : QStringLiteral("Zapri"), this);
    bPreklici->setObjectName(QStringLiteral("bPreklici"));
    bPreklici->setAccessibleName(bPreklici->text());
    connect(bPreklici, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(bPreklici);
    // Enter writes only what has no refusal in it; a partial write must be chosen.
    QPushButton *byEnter = write && !refused ? bZapisi : bPreklici;
    byEnter->setDefault(true);
    byEnter->setAutoDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lSummary);
    layout->addWidget(lSource);
    layout->addWidget(listLabel);
    layout->addWidget(dbgCells, 1);
    layout->addWidget(lQuestion);
    layout->addLayout(buttons);

    // Tab goes from the list to the buttons; bZapisi enters that chain only when it was created.
    if (bZapisi) {
        setTabOrder(dbgCells, bZapisi);
        setTabOrder(bZapisi, bPreklici);
    } else {
        setTabOrder(dbgCells, bPreklici);
    }
    dbgCells->setFocus();
}

// Casting the view's model back to DecisionModel holds because the constructor installs a
// DecisionModel on dbgCells. row and column have the same limits as DecisionModel::text.
QString CellPreviewDialog::listed(int row, int column) const
{
    return static_cast<const DecisionModel *>(dbgCells->model())->text(row, column);
}

// Counts only the listed rows, that is the refused, changed and added cells.
int CellPreviewDialog::listedCount() const
{
    return dbgCells->model()->rowCount();
}

} // namespace vardel
