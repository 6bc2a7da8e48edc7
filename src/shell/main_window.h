#pragma once
// The main window: it owns the session, the settings, the session values, the report
// catalogue and the shared statements, and carries the five tabs.

#include "db/session.h"
#include "shell/settings.h"
#include "shell/window_context.h"
#include "widgets/version_agent.h"

#include <QMainWindow>
#include <memory>
#include <vector>

class QTabWidget;

namespace vardel {

class AnnexTab;
class DialogHost;
class ReportsTab;
class ReviewTab;
class SettingsTab;
class SignTab;

class TfVARDEL_BPD : public QMainWindow
{
    Q_OBJECT
public:
    // `programFolder` holds "VARDEL_BPD.ini" and the schemas, and receives the exports.
    TfVARDEL_BPD(DialogHost &dialogs, const QString &programFolder, QWidget *parent = nullptr);
    ~TfVARDEL_BPD() override;

    db::TOracleSession OracleSession1;
    Settings settings;
    SessionValues values;
    std::vector<TPor> PorList;
    TVersionAgent va;

    QTabWidget *PageControl1;
    ReportsTab *tsPorocila;
    AnnexTab *tsNNPorocila;
    ReviewTab *tsPregled;
    SignTab *tsPodpis;
    SettingsTab *tsNastavitve;

    db::TOracleQuery qSkpPorocila;
    db::TOracleDataSet odsOsnPodatki;
    db::TOracleDataSet odsSIF;
    db::TOracleQuery uPorocilo;
    db::TOracleQuery uBrojac;

    void FormCreate();
    void FormShow();
    void PageControl1Change();
    bool firstShowDone() const { return m_shown; }

    // Runs a handler; an error that leaves it goes to the standard error box.
    void guard(const std::function<void()> &handler);
    WindowContext &context() { return *m_context; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    DialogHost &m_dialogs;
    QString m_programFolder;
    std::unique_ptr<WindowContext> m_context;
    bool m_shown = false;
};

} // namespace vardel
