#include "shell/main_window.h"

#include "annex/annex_tab.h"
#include "codelists/code_lists.h"
#include "codelists/settings_tab.h"
#include "common/errors.h"
#include "dispatch/sign_tab.h"
#include "reports/reports_tab.h"
#include "reports/review_tab.h"
#include "shell/dialogs.h"
#include "widgets/db_grid.h"
#include "widgets/form_helpers.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace vardel {

TfVARDEL_BPD::TfVARDEL_BPD(DialogHost &dialogs, const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), qSkpPorocila(OracleSession1),
      odsOsnPodatki(OracleSession1, QStringLiteral("odsOsnPodatki")),
      odsSIF(OracleSession1, QStringLiteral("odsSIF")), uPorocilo(OracleSession1),
      uBrojac(OracleSession1), m_dialogs(dialogs), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("fVARDEL_BPD"));
    m_context = std::make_unique<WindowContext>(WindowContext{
        OracleSession1, dialogs, values, PorList, odsOsnPodatki, odsSIF, uPorocilo, uBrojac,
        programFolder, [this](const std::function<void()> &handler) { guard(handler); }});

    resize(935, 560);
    move(25, 56);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    tsPorocila = new ReportsTab(*m_context, PageControl1);
    tsNNPorocila = new AnnexTab(*m_context, PageControl1);
    tsPregled = new ReviewTab(*m_context, PageControl1);
    tsPodpis = new SignTab(*m_context, settings, PageControl1);
    tsNastavitve = new SettingsTab(*m_context, PageControl1);
    PageControl1->addTab(tsPorocila, QStringLiteral("Poročila"));
    PageControl1->addTab(tsNNPorocila, QStringLiteral("Nenumerična poročila"));
    PageControl1->addTab(tsPregled, QStringLiteral("Pregled"));
    PageControl1->addTab(tsPodpis, QStringLiteral("Podpis in pošiljanje"));
    PageControl1->addTab(tsNastavitve, QStringLiteral("Nastavitve"));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { guard([this] { PageControl1Change(); }); });

    guard([this] { FormCreate(); });
}

TfVARDEL_BPD::~TfVARDEL_BPD() = default;

void TfVARDEL_BPD::guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Exception &e) {
        StandardErrorBox(m_dialogs, e.message());
    } catch (const std::exception &e) {
        StandardErrorBox(m_dialogs, QString::fromLocal8Bit(e.what()));
    }
}

void TfVARDEL_BPD::FormCreate()
{
    // 1.
    m_shown = false;
    values.OznakaZavezanca.clear();
    values.MatSteZav.clear();
    tsPorocila->bKopija->setEnabled(false);
    tsPorocila->copyInProgress = false;
    tsPorocila->kindBeingSet = false;
    // 2.
    setWindowTitle(QStringLiteral("Vardel v") + va.FileVersion);
    // 3.-8.
    settings = loadSettings(
        m_programFolder, [this](const QString &message) { InformationBox(m_dialogs, message); },
        [this](const QString &message) { StandardErrorBox(m_dialogs, message); });
    // 9.
    PageControl1->setCurrentIndex(0);
    tsPregled->setReviewDay(QDateTime::currentDateTime());
    nameComboEditors(this);
}

void TfVARDEL_BPD::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first-show work (logon, groups) runs once the window is on the screen, so its error
    // box stands over a visible window.
    QTimer::singleShot(0, this, [this] { guard([this] { FormShow(); }); });
}

void TfVARDEL_BPD::FormShow()
{
    ReportsTab &t = *tsPorocila;
    if (!m_shown) {
        // 1. A server that does not answer at once is waited for with the window painting.
        OracleSession1.LogOff();
        OracleSession1.WhileConnecting = [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        OracleSession1.LogOn();
        // 2. The report catalogue (it grows as the code list does).
        qSkpPorocila.Close();
        qSkpPorocila.SQL() =
            QStringList{QStringLiteral(" select * from NRS_SIF "),
                        QStringLiteral(" where ssf='Porocila' "), QStringLiteral(" ORDER BY SIF ")};
        qSkpPorocila.Execute();
        PorList.clear();
        for (; !qSkpPorocila.Eof(); qSkpPorocila.Next())
            PorList.push_back({qint32(qSkpPorocila.FieldInteger(QStringLiteral("SIF"))),
                               qSkpPorocila.FieldText(QStringLiteral("Nzv"))});
        // 3. The report groups.
        qSkpPorocila.Close();
        qSkpPorocila.SQL() = QStringList{QStringLiteral(" select * from NRS_SIF "),
                                         QStringLiteral(" where ssf='Porocila' and Parent='0' ")};
        qSkpPorocila.Execute();
        {
            const QSignalBlocker blocker(t.cbSkpPorocila);
            t.cbSkpPorocila->clear();
            for (; !qSkpPorocila.Eof(); qSkpPorocila.Next())
                addCodeItem(t.cbSkpPorocila, qSkpPorocila.FieldText(QStringLiteral("Nzv")),
                            qSkpPorocila.FieldInteger(QStringLiteral("SIF")));
            t.cbSkpPorocila->setCurrentIndex(-1);
            t.cbSkpPorocila->clearEditText();
        }
        qSkpPorocila.Close();
        // 4.
        if (t.cbSkpPorocila->currentText().isEmpty()) {
            for (QWidget *w : std::initializer_list<QWidget *>{
                     t.ePorSWIFT, t.ePorRefSt, t.dtpPorDatum, t.cbPorObdobje, t.cbPorOblika,
                     t.bPorociloShrani, t.dbgPorocilo_Details})
                w->setEnabled(false);
        }
        // 5.
        m_shown = true;
    }
    // Every show: the cell menus and the registration number.
    t.updateCellMenus();
    odsOsnPodatki.Close();
    odsOsnPodatki.ClearBinds();
    odsOsnPodatki.setSQL(
        {QStringLiteral(" select NZV as MatSteZav from NRS_SIF WHERE SSF='MatSteZav' ")});
    odsOsnPodatki.Open();
    if (values.MatSteZav.isEmpty())
        values.MatSteZav = odsOsnPodatki.Field(QStringLiteral("MatSteZav")).AsString();
    odsOsnPodatki.Close();
}

void TfVARDEL_BPD::PageControl1Change()
{
    // Each tab refreshes itself when it becomes active; the tabs whose actions are not part
    // of this version have nothing to refresh.
    QWidget *active = PageControl1->currentWidget();
    if (active == tsPregled)
        tsPregled->activate();
    else if (active == tsNastavitve)
        tsNastavitve->activate();
    else if (active == tsPodpis)
        tsPodpis->refreshLists();
    else if (active == tsNNPorocila)
        tsNNPorocila->ReloadAnnexList();
}

} // namespace vardel
