#pragma once
// The tab "Nastavitve": the firm's registration number and SWIFT code, and the rows and
// columns of each report kind. The controls stand here; their editing is not part of this
// version and stays disabled.

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vardel {

class DBGrid;

// The navigator bar of a settings grid: insert, delete, edit, post, cancel, refresh.
class NavigatorBar : public QWidget
{
    Q_OBJECT
public:
    NavigatorBar(const char *objectName, QWidget *parent);
    QPushButton *insert;
    QPushButton *remove;
    QPushButton *edit;
    QPushButton *post;
    QPushButton *cancel;
    QPushButton *refresh;
};

class SettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsTab(QWidget *parent = nullptr);

    QLineEdit *dbeMTS;
    QLineEdit *dbeSWIFT;
    QComboBox *cbNastavitveVrs;
    DBGrid *dbgSIFVrstice;
    NavigatorBar *OracleNavigator2;
    DBGrid *dbgSIFStolpci;
    NavigatorBar *OracleNavigator1;
};

} // namespace vardel
