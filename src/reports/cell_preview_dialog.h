#pragma once
// The preview of cells taken from a spreadsheet (pasted or imported): how many cells are added,
// changed, left as they are and refused, a list of every added, changed and refused cell (the
// refused ones first, each with its reason), and the question whether to write. Nothing is
// written by the dialog itself; "Zapiši" accepts it. With nothing to write it only has "Zapri".

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace vardel {

namespace cells {
struct ImportPreview;
}

class CellPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // `caption`: the dialog's title; `source`: where the cells come from, one line.
    CellPreviewDialog(const QString &caption, const QString &source,
                      const cells::ImportPreview &preview, QWidget *parent = nullptr);

    QLabel *lSummary;     // the counts
    QTableView *dbgCells; // the listed cells
    QLabel *lQuestion;
    QPushButton *bZapisi;   // "Zapiši"; absent (nullptr) when there is nothing to write
    QPushButton *bPreklici; // "Prekliči", or "Zapri"

    // The text of a listed cell (row from 0, in the list's order) in column `column` (from 0):
    // "Odločitev", "Celica", "Vrstica", "Stolpec", "Sedanja vrednost", "Nova vrednost", "Razlog".
    QString listed(int row, int column) const;
    int listedCount() const;
};

} // namespace vardel
