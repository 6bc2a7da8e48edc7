#pragma once
// The tab "Pregled": a day's numeric reports as a tree of headers and their sub-reports, and
// the copy of all of them to another day ("Kopiranje poročila na").

#include "db/session.h"
#include "shell/window_context.h"

#include <QWidget>

class QDateTime;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vardel {

class DatePicker;

// The date pickers of the tab.
using ReviewDatePicker = DatePicker;

class ReviewTab : public QWidget
{
    Q_OBJECT
public:
    // `pageControl` (the window's tab widget, also the tab's parent) is disabled while a copy
    // runs, so that no other action can start.
    ReviewTab(WindowContext &context, QWidget *pageControl);
    ~ReviewTab() override;

    ReviewDatePicker *dtpPregled;
    QPushButton *Button2; // "Osvezi"
    QPushButton *Button3; // "Kopiranje poročila na"
    ReviewDatePicker *dtpKopiranje;
    QTreeWidget *tvPregled;
    QProgressBar *pbKopiranje;

    db::TOracleDataSet odsPregledPor;
    db::TOracleDataSet odsPregledSubPor;

    // "Osvezi": the tree of the day of dtpPregled.
    void Button2Click();
    // The user changed the review day: the copy target follows, the tree is rebuilt.
    void dtpPregledChange();
    // "Kopiranje poročila na": copies the review day to the copy day after a confirmation.
    void Button3Click();
    // The tab became active: the review day is today, the copy target follows; the tree stays.
    void activate();
    // Sets the review day without running dtpPregledChange.
    void setReviewDay(const QDateTime &moment);

    // While a copy runs (the progress bar shows).
    bool copying() const { return m_copying; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowContext &m_ctx;
    QWidget *m_pageControl;
    bool m_copying = false;
};

} // namespace vardel
