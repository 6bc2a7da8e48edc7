/*
 * Builds and checks the cell entry dialog: a row list, a column list and three value editors, of
 * which only one is visible at a time. The constructor starts with only the memo shown. After
 * that, every change of the column text runs ComboBox2Change, which picks the editor from the
 * letter after the first '['. OK runs BitBtn1Click, which checks the row, then the column, then
 * the visible editor, and accepts only when all of these pass. Each failure goes through refuse,
 * which reports via the DialogHost and returns focus to the offending field. Numbers and days are
 * checked with the WorkstationFormats copy taken at construction.
 */
#include "reports/cell_dialog.h"

#include "widgets/form_helpers.h"

#include "checks/cell_value.h"
#include "shell/dialogs.h"
#include "widgets/date_picker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>

namespace vardel {

namespace {
// Editable so the user can type a row or column. NoInsert keeps typed text out of the item list,
// so that chooseTyped can later tell whether the text is one of the existing items.
QComboBox *itemCombo(const char *name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(25);
    return combo;
}
} // namespace

TfDetails::TfDetails(DialogHost &dialogs, const WorkstationFormats &formats, QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_formats(formats)
{
    setObjectName(QStringLiteral("fDetails"));
    setWindowTitle(QString());
    // The layout below is arranged for exactly 526 by 256; the memo alone takes 457 by 145 of it.
    setFixedSize(526, 256);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ComboBox1 = itemCombo("ComboBox1", this);
    ComboBox2 = itemCombo("ComboBox2", this);
    eVrednost = new QLineEdit(this);
    eVrednost->setObjectName(QStringLiteral("eVrednost"));
    eVrednost->setFixedWidth(121);
    dtpVrednost = new DatePicker(this, m_formats);
    dtpVrednost->setObjectName(QStringLiteral("dtpVrednost"));
    dtpVrednost->setFixedWidth(121);
    mVrednost = new QPlainTextEdit(this);
    mVrednost->setObjectName(QStringLiteral("mVrednost"));
    mVrednost->setFixedSize(457, 145);
    mVrednost->setTabChangesFocus(true);

    auto *rowLabel = new QLabel(QStringLiteral("Vrstica"), this);
    rowLabel->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(rowLabel->text());
    auto *columnLabel = new QLabel(QStringLiteral("Stolpec"), this);
    columnLabel->setBuddy(ComboBox2);
    ComboBox2->setAccessibleName(columnLabel->text());
    auto *valueLabel = new QLabel(QStringLiteral("Vrednost"), this);
    // All three editors share the "Vrednost" label text as their accessible name, since only one
    // of them is shown at a time.
    for (QWidget *editor : std::initializer_list<QWidget *>{eVrednost, dtpVrednost, mVrednost})
        editor->setAccessibleName(valueLabel->text());

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("V redu"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(QStringLiteral("V redu"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Prekliči"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(QStringLiteral("Prekliči"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(rowLabel, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(columnLabel, 1, 0);
    grid->addWidget(ComboBox2, 1, 1);
    grid->addWidget(valueLabel, 2, 0, Qt::AlignTop);
    auto *editors = new QVBoxLayout;
    editors->addWidget(eVrednost, 0, Qt::AlignLeft);
    editors->addWidget(dtpVrednost, 0, Qt::AlignLeft);
    editors->addWidget(mVrednost, 0, Qt::AlignLeft);
    editors->addStretch(1);
    grid->addLayout(editors, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // Connected to text changes rather than index changes, so typing a column name also switches
    // the value editor.
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { ComboBox2Change(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Cancel rejects without running any check.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, eVrednost);
    setTabOrder(eVrednost, dtpVrednost);
    setTabOrder(dtpVrednost, mVrednost);
    setTabOrder(mVrednost, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    // Memo only until the column text changes; ComboBox2Change then takes over the choice of
    // editor.
    showMemoOnly();
    nameComboEditors(this);
}

void TfDetails::showMemoOnly()
{
    eVrednost->hide();
    dtpVrednost->hide();
    mVrednost->show();
}

void TfDetails::ComboBox2Change()
{
    const QString text = ComboBox2->currentText();
    const qsizetype open = text.indexOf(u'[');
    // The kind is a null QChar when there is no '[' or the '[' is the last character, which falls
    // to the memo. For example, "3-Datum[D]" gives 'D' and shows the date picker, while "3-Opis"
    // gives no letter and shows the memo.
    const QChar kind = open >= 0 && open + 1 < text.size() ? text[open + 1] : QChar();
    eVrednost->setVisible(kind == u'S');
    dtpVrednost->setVisible(kind == u'D');
    mVrednost->setVisible(kind != u'S' && kind != u'D');
}

void TfDetails::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The base handler runs first; then the row list gets the focus each time the dialog is shown.
    ComboBox1->setFocus();
}

void TfDetails::refuse(QWidget *field, const QString &message)
{
    Napaka(m_dialogs, message, QStringLiteral("V redu"));
    // Focus moves only after Napaka has been called with the message.
    field->setFocus();
}

bool TfDetails::chooseTyped(QComboBox *combo)
{
    // The typed text must equal a whole item; a prefix of an item does not count.
    const int index = combo->findText(combo->currentText(), Qt::MatchExactly);
    if (index < 0)
        return false;
    // Typed text can equal an item without that item being current, so the index is aligned here
    // to make the current item agree with the text.
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    return true;
}

void TfDetails::BitBtn1Click()
{
    // The checks run in a fixed order: row, column, value. The first failure returns and leaves
    // the dialog open.
    if (ComboBox1->currentText().isEmpty())
        return refuse(ComboBox1, QStringLiteral("Manjka Vrstica!"));
    if (!chooseTyped(ComboBox1))
        return refuse(ComboBox1,
                      QStringLiteral("Vrstice '%1' ni na seznamu; izberite vrstico s seznama.")
                          .arg(ComboBox1->currentText()));
    if (ComboBox2->currentText().isEmpty())
        return refuse(ComboBox2, QStringLiteral("Manjka Stolpec!"));
    if (!chooseTyped(ComboBox2))
        return refuse(ComboBox2,
                      QStringLiteral("Stolpca '%1' ni na seznamu; izberite stolpec s seznama.")
                          .arg(ComboBox2->currentText()));
    // The column as the user knows it: its item text without the value kind ("1-Znesek").
    const QString column = ComboBox2->currentText().section(u'[', 0, 0);
    // Which editor is visible decides the value kind: a visible date picker means a day column.
    // When commit fails, problem() supplies the reason, which is shown after the column name.
    if (!dtpVrednost->isHidden()) {
        if (!dtpVrednost->commit())
            return refuse(dtpVrednost,
                          QStringLiteral("Stolpec '%1': %2").arg(column, dtpVrednost->problem()));
    } else {
        // With the number edit hidden, the memo is the visible editor, so its text is checked as a
        // text value.
        const bool number = !eVrednost->isHidden();
        QWidget *editor = number ? static_cast<QWidget *>(eVrednost) : mVrednost;
        const QString value = number ? eVrednost->text() : mVrednost->toPlainText();
        if (value.isEmpty())
            return refuse(editor, QStringLiteral("Manjka Vrednost!"));
        // checkCellValue signals a bad value by throwing ECellValueError, whose message is shown
        // as is; its return value is not used here.
        try {
            checkCellValue(column, number ? CellValueKind::Number : CellValueKind::Text, value,
                           m_formats);
        } catch (const ECellValueError &e) {
            return refuse(editor, e.message());
        }
    }
    // Reached only when every check above has passed.
    accept();
}

} // namespace vardel
