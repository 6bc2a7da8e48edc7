#include "codelists/settings_tab.h"

#include "widgets/db_grid.h"
#include "widgets/form_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vardel {

NavigatorBar::NavigatorBar(const char *objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(objectName));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString owner = QLatin1String(objectName);
    auto add = [&](const char *name, const QString &caption) {
        QPushButton *b = makeButton(name, caption, this);
        b->setObjectName(owner + QLatin1Char('_') + QLatin1String(name));
        b->setEnabled(false);
        layout->addWidget(b);
        return b;
    };
    insert = add("insert", QStringLiteral("Vstavi"));
    remove = add("delete", QStringLiteral("Briši"));
    edit = add("edit", QStringLiteral("Uredi"));
    post = add("post", QStringLiteral("Shrani"));
    cancel = add("cancel", QStringLiteral("Prekliči"));
    refresh = add("refresh", QStringLiteral("Osveži"));
    layout->addStretch(1);
}

SettingsTab::SettingsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsNastavitve"));
    dbeMTS = new QLineEdit(this);
    dbeMTS->setObjectName(QStringLiteral("dbeMTS"));
    dbeSWIFT = new QLineEdit(this);
    dbeSWIFT->setObjectName(QStringLiteral("dbeSWIFT"));
    cbNastavitveVrs = new QComboBox(this);
    cbNastavitveVrs->setObjectName(QStringLiteral("cbNastavitveVrs"));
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
    auto *rows = new QWidget(split);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    dbgSIFVrstice = new DBGrid(rows);
    dbgSIFVrstice->setObjectName(QStringLiteral("dbgSIFVrstice"));
    dbgSIFVrstice->setAccessibleName(QStringLiteral("Vrstice poročila"));
    OracleNavigator2 = new NavigatorBar("OracleNavigator2", rows);
    rowsLayout->addWidget(dbgSIFVrstice, 1);
    rowsLayout->addWidget(OracleNavigator2);
    auto *columns = new QWidget(split);
    auto *columnsLayout = new QVBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    dbgSIFStolpci = new DBGrid(columns);
    dbgSIFStolpci->setObjectName(QStringLiteral("dbgSIFStolpci"));
    dbgSIFStolpci->setAccessibleName(QStringLiteral("Stolpci poročila"));
    OracleNavigator1 = new NavigatorBar("OracleNavigator1", columns);
    columnsLayout->addWidget(dbgSIFStolpci, 1);
    columnsLayout->addWidget(OracleNavigator1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(filter);
    layout->addWidget(split, 1);

    // The maintenance of report layouts is not part of this version.
    for (QWidget *w : std::initializer_list<QWidget *>{dbeMTS, dbeSWIFT, cbNastavitveVrs})
        w->setEnabled(false);
}

} // namespace vardel
