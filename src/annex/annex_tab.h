#pragma once
// The tab "Nenumerična poročila": annexes, their kinds' values and their detail lines. The
// controls stand here; their actions are not part of this version and stay disabled.

#include <QWidget>

class QComboBox;
class QPushButton;

namespace vardel {

class DBGrid;

class AnnexTab : public QWidget
{
    Q_OBJECT
public:
    explicit AnnexTab(QWidget *parent = nullptr);

    QPushButton *bXmlNn;
    QPushButton *bDodajDogNn;
    QPushButton *bSpremeniDogNn;
    DBGrid *DBGrid1;
    QComboBox *report_nr;
    QPushButton *bDodajDogNNDet;
    QPushButton *bSpremeniDogNnDet;
    QPushButton *bBrisiDet;
    DBGrid *DBGrid2;
    QComboBox *detail_nr;
    QPushButton *bdodajNNDet1;
    QPushButton *BSpremeniDogNnDet1;
    QPushButton *bBrisiDogNndet1;
    DBGrid *DBGrid3;
};

} // namespace vardel
