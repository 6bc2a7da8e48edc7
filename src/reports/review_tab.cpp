/*
 * Lists a chosen day's report headers with their sub-reports as a two-level tree, and copies that
 * day's reports to another day. review::readReviewTree fills the tree from the two data sets. It
 * is rebuilt on "Osvezi" and on every change of the review date, which also moves the copy date to
 * review::copyTargetFor of that day. A copy checks both typed dates and refuses the same day. It
 * asks for confirmation, and asks again when the target day already holds reports. It then runs
 * review::copyDay with the page disabled and the window unclosable (m_copying, read by
 * eventFilter), and finally shows the target day.
 */
#include "reports/review_tab.h"

#include "reports/day_copy.h"
#include "shell/dialogs.h"
#include "widgets/date_picker.h"
#include "widgets/form_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vardel {

namespace {

// The one place that makes the tab's date pickers.
ReviewDatePicker *makeDatePicker(const char *name, QWidget *parent,
                                 const WorkstationFormats &formats)
{
    // Every picker of the tab starts on today's date; activate() and dtpPregledChange() move them
    // afterwards.
    auto *edit = new ReviewDatePicker(parent, formats);
    edit->setObjectName(QLatin1String(name));
    edit->setDate(QDate::currentDate());
    return edit;
}

} // namespace

// The page control is kept so that a copy can disable the whole page, not just this tab.
ReviewTab::ReviewTab(WindowContext &context, QWidget *pageControl)
    : QWidget(pageControl), odsPregledPor(context.session, QStringLiteral("odsPregledPor")),
      odsPregledSubPor(context.session, QStringLiteral("odsPregledSubPor")), m_ctx(context),
      m_pageControl(pageControl)
{
    setObjectName(QStringLiteral("tsPregled"));
    review::declarePregledPor(odsPregledPor);
    review::declarePregledSubPor(odsPregledSubPor);

    dtpPregled = makeDatePicker("dtpPregled", this, context.session.formats());
    dtpPregled->setAccessibleName(QStringLiteral("Datum pregleda"));
    Button2 = makeButton("Button2", QStringLiteral("Osvezi"), this);
    Button3 = makeButton("Button3", QStringLiteral("Kopiranje poročila na"), this);
    dtpKopiranje = makeDatePicker("dtpKopiranje", this, context.session.formats());
    dtpKopiranje->setAccessibleName(QStringLiteral("Datum kopiranja"));
    tvPregled = new QTreeWidget(this);
    tvPregled->setObjectName(QStringLiteral("tvPregled"));
    tvPregled->setAccessibleName(QStringLiteral("Pregled poročil"));
    tvPregled->setHeaderHidden(true);
    pbKopiranje = new QProgressBar(this);
    pbKopiranje->setObjectName(QStringLiteral("pbKopiranje"));
    pbKopiranje->setAccessibleName(QStringLiteral("Potek kopiranja"));
    pbKopiranje->setRange(0, 100);
    pbKopiranje->setTextVisible(false);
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
    setTabOrder(dtpPregled, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, dtpKopiranje);
    setTabOrder(dtpKopiranje, tvPregled);

    // Handlers are connected only after the widgets exist, so building the tab triggers none of
    // them.
    onEvent(m_ctx, Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    onEvent(m_ctx, Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    onEvent(m_ctx, dtpPregled, &DatePicker::dateChanged, this, [this] { dtpPregledChange(); });
}

ReviewTab::~ReviewTab() = default;

// The signal blocker keeps this programmatic date from reaching dtpPregledChange(), so callers
// decide themselves whether the copy date moves and the tree reloads.
void ReviewTab::setReviewDay(const QDateTime &moment)
{
    const QSignalBlocker blocker(dtpPregled);
    dtpPregled->setDate(moment.date());
}

// Moves both dates but does not reload the tree; the blocked review date leaves the copy date to
// be set here.
void ReviewTab::activate()
{
    const QDateTime now = QDateTime::currentDateTime();
    setReviewDay(now);
    dtpKopiranje->setDate(review::copyTargetFor(now).date());
}

// The tree is cleared first, so repeated refreshes never duplicate nodes.
void ReviewTab::Button2Click()
{
    tvPregled->clear();
    const auto tree = review::readReviewTree(odsPregledPor, odsPregledSubPor, dtpPregled->date());
    for (const review::ReviewNode &header : tree) {
        auto *node = new QTreeWidgetItem(tvPregled, QStringList{header.text});
        for (const QString &sub : header.children)
            new QTreeWidgetItem(node, QStringList{sub});
    }
}

void ReviewTab::dtpPregledChange()
{
    // The copy target is derived from midnight of the review day, not from the current time as in
    // activate().
    dtpKopiranje->setDate(review::copyTargetFor(QDateTime(dtpPregled->date(), QTime(0, 0))).date());
    Button2Click();
}

void ReviewTab::Button3Click()
{
    // A typed day that cannot be read is refused before anything is copied.
    for (DatePicker *picker : {dtpPregled, dtpKopiranje}) {
        // Each picker is committed in turn; the first unreadable one gets the message and the
        // focus, and nothing is copied.
        if (!picker->commit()) {
            Napaka(m_ctx.dialogs,
                   picker->accessibleName() + QStringLiteral(": ") + picker->problem(),
                   QStringLiteral("V redu"));
            picker->setFocus();
            return;
        }
    }
    const QDate from = dtpPregled->date();
    const QDate to = dtpKopiranje->date();
    const WorkstationFormats &formats = m_ctx.session.formats();
    if (from == to) {
        Napaka(m_ctx.dialogs,
               QStringLiteral("Poročil ni mogoče kopirati na isti dan (%1). Izberite drug dan "
                              "kopiranja.")
                   .arg(formats.formatDate(to)),
               QStringLiteral("V redu"));
        return;
    }
    if (Opozorilo(m_ctx.dialogs,
                  QStringLiteral("Ali želite kopirati zapise od ") + formats.formatDate(from) +
                      QStringLiteral(" na ") + formats.formatDate(to) + QStringLiteral(" ?"),
                  QStringLiteral("Potrdi"), QStringLiteral("Prekliči")) != mrOk)
        return;
    // Copies that joined reports already stored on the target day would mix two days'
    // numbering: the user decides knowingly.
    if (const int stored = review::reportsOnDay(m_ctx.session, to); stored > 0) {
        // Asked only when review::reportsOnDay counts at least one report on the target day.
        if (Opozorilo(m_ctx.dialogs,
                      QStringLiteral("Na dan %1 že obstajajo poročila (%2). Kopije bi bile "
                                     "dodane k njim z novimi številkami. Ali želite vseeno "
                                     "kopirati?")
                          .arg(formats.formatDate(to))
                          .arg(stored),
                      QStringLiteral("Potrdi"), QStringLiteral("Prekliči")) != mrOk)
            return;
    }

    // While the copy runs the window repaints (the bar moves) but takes no other action and
    // cannot be closed; everything is restored whether the copy succeeds or fails.
    m_copying = true;
    m_pageControl->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pbKopiranje->setValue(0);
    pbKopiranje->show();
    window()->installEventFilter(this);
    // During long database calls the busy handler keeps processing events, so the bar repaints;
    // the disabled page and the event filter stop any other action.
    m_ctx.session.setBusyHandler([] { QCoreApplication::processEvents(); });
    // The guard undoes each step in reverse order whether copyDay returns or throws, so the
    // cursor, page and close are always restored.
    const auto restore = qScopeGuard([this] {
        m_ctx.session.setBusyHandler({});
        window()->removeEventFilter(this);
        pbKopiranje->hide();
        QApplication::restoreOverrideCursor();
        m_pageControl->setEnabled(true);
        m_copying = false;
    });
    // Lets the bar and wait cursor appear before the first database call.
    QCoreApplication::processEvents();

    review::copyDay(m_ctx.session, m_ctx.uPorocilo, from, to, [this](int amount) {
        // Progress is capped at the maximum: at 95 with an amount of 10 the bar shows 100, not
        // 105.
        pbKopiranje->setValue(std::min(pbKopiranje->maximum(), pbKopiranje->value() + amount));
        QCoreApplication::processEvents();
    });
    // The blocked date change does not reload, so the tree is refreshed explicitly to show the
    // copied day.
    setReviewDay(QDateTime(dtpKopiranje->date(), QTime(0, 0)));
    Button2Click();
}

bool ReviewTab::eventFilter(QObject *watched, QEvent *event)
{
    // A close of the window is swallowed only while a copy runs; every other event passes on.
    if (m_copying && watched == window() && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vardel
