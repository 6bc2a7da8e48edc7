#include "dispatch/sign_tab.h"

#include "widgets/form_helpers.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardel {

SignTab::SignTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPodpis"));
    bOsveziP = makeButton("bOsveziP", QStringLiteral("Osveži"), this);
    bOsveziP->setAccessibleName(QStringLiteral("Osveži neposlane"));
    lbNeposlana = new QListWidget(this);
    lbNeposlana->setObjectName(QStringLiteral("lbNeposlana"));
    lbNeposlana->setAccessibleName(QStringLiteral("Neposlane datoteke"));
    bSign = makeButton("bSign", QStringLiteral("Podpis in kriptiranje poročila"), this);
    bSign->setToolTip(QStringLiteral("Podpis"));
    QFont bold = bSign->font();
    bold.setBold(true);
    bSign->setFont(bold);
    bOsveziS = makeButton("bOsveziS", QStringLiteral("Osveži"), this);
    bOsveziS->setAccessibleName(QStringLiteral("Osveži poslane"));
    lbPoslana = new QListWidget(this);
    lbPoslana->setObjectName(QStringLiteral("lbPoslana"));
    lbPoslana->setAccessibleName(QStringLiteral("Poslane datoteke"));

    auto side = [](QPushButton *button, QListWidget *list) {
        auto *layout = new QVBoxLayout;
        layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(list, 1);
        return layout;
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(side(bOsveziP, lbNeposlana), 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(bSign);
    middle->addStretch(1);
    layout->addLayout(middle);
    layout->addLayout(side(bOsveziS, lbPoslana), 1);

    // Signing and the file lists are not part of this version.
    for (QWidget *w : std::initializer_list<QWidget *>{bOsveziP, bSign, bOsveziS})
        w->setEnabled(false);
}

} // namespace vardel
