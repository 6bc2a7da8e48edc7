#include "annex/annex_tab.h"

#include "widgets/db_grid.h"
#include "widgets/form_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vardel {

namespace {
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
} // namespace

AnnexTab::AnnexTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsNNPorocila"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    bXmlNn = makeButton("bXmlNn", QStringLiteral("Xml"), this);
    bXmlNn->setToolTip(QStringLiteral("Generiraj XML datoteko za Nenumerične priloge"));
    auto *top = new QHBoxLayout;
    top->addWidget(bXmlNn);
    top->addStretch(1);
    outer->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split, 1);

    DBGrid1 = new DBGrid(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    bDodajDogNn = makeButton("bDodajDogNn", QStringLiteral("Dodaj"), split);
    bSpremeniDogNn = makeButton("bSpremeniDogNn", QStringLiteral("Spremeni"), split);
    QWidget *left = column(split, makeLabel(QStringLiteral("Seznam poročil:"), DBGrid1, split),
                           nullptr, {bDodajDogNn, bSpremeniDogNn}, DBGrid1);
    left->setMinimumWidth(260);

    report_nr = new QComboBox(split);
    report_nr->setObjectName(QStringLiteral("report_nr"));
    report_nr->addItems(
        {QStringLiteral("Posredniško poslovanje"), QStringLiteral("Poravnalno poslovanje"),
         QStringLiteral("Priloga k izkazu poslovnega izida"),
         QStringLiteral("Priloga k poslovnemu poročilu"), QStringLiteral("Preklic")});
    report_nr->setCurrentIndex(-1);
    DBGrid2 = new DBGrid(split);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Vrednosti priloge"));
    bDodajDogNNDet = makeButton("bDodajDogNNDet", QStringLiteral("Dodaj"), split);
    bSpremeniDogNnDet = makeButton("bSpremeniDogNnDet", QStringLiteral("Spremeni"), split);
    bBrisiDet = makeButton("bBrisiDet", QStringLiteral("Briši"), split);
    QWidget *middle = column(split, makeLabel(QStringLiteral("Vrste prilog:"), report_nr, split),
                             report_nr, {bDodajDogNNDet, bSpremeniDogNnDet, bBrisiDet}, DBGrid2);
    middle->setMinimumWidth(356);

    detail_nr = new QComboBox(split);
    detail_nr->setObjectName(QStringLiteral("detail_nr"));
    DBGrid3 = new DBGrid(split);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setAccessibleName(QStringLiteral("Detajli priloge"));
    bdodajNNDet1 = makeButton("bdodajNNDet1", QStringLiteral("Dodaj"), split);
    BSpremeniDogNnDet1 = makeButton("BSpremeniDogNnDet1", QStringLiteral("Spremeni"), split);
    bBrisiDogNndet1 = makeButton("bBrisiDogNndet1", QStringLiteral("Briši"), split);
    column(split, makeLabel(QStringLiteral("Priloga detajli:"), detail_nr, split), detail_nr,
           {bdodajNNDet1, BSpremeniDogNnDet1, bBrisiDogNndet1}, DBGrid3);

    // The annex actions are not part of this version: their controls stand, disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{
             bXmlNn, bDodajDogNn, bSpremeniDogNn, report_nr, bDodajDogNNDet, bSpremeniDogNnDet,
             bBrisiDet, detail_nr, bdodajNNDet1, BSpremeniDogNnDet1, bBrisiDogNndet1})
        w->setEnabled(false);
}

} // namespace vardel
