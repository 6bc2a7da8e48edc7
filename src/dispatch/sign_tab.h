#pragma once
// The tab "Podpis in pošiljanje": files waiting to be signed and the files already signed. The
// controls stand here; signing is not part of this version and stays disabled.

#include <QWidget>

class QListWidget;
class QPushButton;

namespace vardel {

class SignTab : public QWidget
{
    Q_OBJECT
public:
    explicit SignTab(QWidget *parent = nullptr);

    QPushButton *bOsveziP;
    QListWidget *lbNeposlana;
    QPushButton *bSign;
    QPushButton *bOsveziS;
    QListWidget *lbPoslana;
};

} // namespace vardel
