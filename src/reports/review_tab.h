#pragma once
// The tab "Pregled": a day's reports as a tree and the copy of a day. The controls stand here;
// their actions are not part of this version and stay disabled.

#include <QWidget>

class QDateTimeEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vardel {

class ReviewTab : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewTab(QWidget *parent = nullptr);

    QDateTimeEdit *dtpPregled;
    QPushButton *Button2; // "Osvezi"
    QPushButton *Button3; // "Kopiranje poročila na"
    QDateTimeEdit *dtpKopiranje;
    QTreeWidget *tvPregled;
    QProgressBar *pbKopiranje;
};

} // namespace vardel
