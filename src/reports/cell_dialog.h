#pragma once
// The cell entry dialog: a report row, a report column and the value, edited in the editor
// that the column's value kind asks for (number edit, date picker or memo).

#include "common/formats.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vardel {

class DatePicker;
class DialogHost;

class TfDetails : public QDialog
{
    Q_OBJECT
public:
    // Its refusals are shown through `dialogs`; numbers and days are read with `formats`.
    TfDetails(DialogHost &dialogs, const WorkstationFormats &formats, QWidget *parent = nullptr);

    QComboBox *ComboBox1;      // "Vrstica": IDVRSTICE-NAZIV, code IDVRSTICE
    QComboBox *ComboBox2;      // "Stolpec": IDSTOLPCA-NAZIV[FORMAT], code IDSTOLPCA
    QLineEdit *eVrednost;      // number
    DatePicker *dtpVrednost;   // day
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
    // OK: the dialog stays open, with a message and the focus on the field, while the row or
    // the column is empty or not one of the list, or the visible value is empty or one its
    // column cannot hold (not a number, a day that does not exist, a character no document
    // can carry).
    void BitBtn1Click();
    // Shows `message` ("V redu") and puts the focus on `field`.
    void refuse(QWidget *field, const QString &message);
    // Whether the text of a list box is one of its items; the item then becomes current.
    bool chooseTyped(QComboBox *combo);

    DialogHost &m_dialogs;
    WorkstationFormats m_formats;
};

} // namespace vardel
