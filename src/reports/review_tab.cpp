#include "reports/review_tab.h"

#include "widgets/form_helpers.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vardel {

ReviewTab::ReviewTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPregled"));
    auto makeDate = [this](const char *name) {
        auto *edit = new QDateTimeEdit(QDateTime::currentDateTime(), this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    dtpPregled = makeDate("dtpPregled");
    dtpKopiranje = makeDate("dtpKopiranje");
    dtpKopiranje->setAccessibleName(QStringLiteral("Kopiranje poročila na"));
    Button2 = makeButton("Button2", QStringLiteral("Osvezi"), this);
    Button3 = makeButton("Button3", QStringLiteral("Kopiranje poročila na"), this);
    tvPregled = new QTreeWidget(this);
    tvPregled->setObjectName(QStringLiteral("tvPregled"));
    tvPregled->setAccessibleName(QStringLiteral("Pregled poročil"));
    tvPregled->setHeaderHidden(true);
    pbKopiranje = new QProgressBar(this);
    pbKopiranje->setObjectName(QStringLiteral("pbKopiranje"));
    pbKopiranje->setAccessibleName(QStringLiteral("Potek kopiranja"));
    pbKopiranje->setRange(0, 100);
    pbKopiranje->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Datum poročila"), dtpPregled, this));
    top->addWidget(dtpPregled);
    top->addWidget(Button2);
    top->addSpacing(24);
    top->addWidget(Button3);
    top->addWidget(dtpKopiranje);
    top->addWidget(pbKopiranje, 1);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(tvPregled, 1);

    // The review and the copy of a day are not part of this version.
    for (QWidget *w : std::initializer_list<QWidget *>{dtpPregled, Button2, Button3, dtpKopiranje})
        w->setEnabled(false);
}

} // namespace vardel
