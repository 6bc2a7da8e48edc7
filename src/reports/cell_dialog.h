#pragma once
// The cell entry dialog: a report row, a report column and the value, edited in the editor
// that the column's value kind asks for (number edit, date picker or memo).

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vardel {

class TfDetails : public QDialog
{
    Q_OBJECT
public:
    explicit TfDetails(QWidget *parent = nullptr);

    QComboBox *ComboBox1;      // "Vrstica": IDVRSTICE-NAZIV, code IDVRSTICE
    QComboBox *ComboBox2;      // "Stolpec": IDSTOLPCA-NAZIV[FORMAT], code IDSTOLPCA
    QLineEdit *eVrednost;      // number
    QDateEdit *dtpVrednost;    // day
    QPlainTextEdit *mVrednost; // text
    QPushButton *BitBtn1;      // OK
    QPushButton *BitBtn2;      // Cancel

    // Shows exactly one value editor, chosen by the letter after the first '[' of the column
    // text: S number, D day, anything else text.
    void ComboBox2Change();
    // Shows only the memo (adding a cell).
    void showMemoOnly();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // OK: the dialog stays open, with the focus on the first empty field, while the row, the
    // column or the visible value is empty.
    void BitBtn1Click();
};

} // namespace vardel
