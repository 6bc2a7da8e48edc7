/*
 * Fills combo boxes from the NRS_SIF code list and reads the chosen entry back. FillSIF adds each
 * filtered row through addCodeItem with its SIF code; chosenIndex decides which item counts as
 * chosen, and selectedCode reads that item's code.
 */
#include "codelists/code_lists.h"

#include "common/errors.h"
#include "db/session.h"

#include <QComboBox>
#include <QLineEdit>

namespace vardel {

void FillSIF(db::TOracleDataSet &odsSIF, const QString &list, qint64 parent, QComboBox *combo)
{
    odsSIF.Close();
    QStringList sql{QStringLiteral(" SELECT * FROM NRS_SIF ")};
    if (parent > 0)
        sql << QStringLiteral(" WHERE Parent=") + QString::number(parent);
    odsSIF.setSQL(sql);
    odsSIF.Open();
    // The parent limit goes into the query and the list name into the filter, its quotes doubled:
    // O'X becomes 'O''X'.
    odsSIF.setFilter(QStringLiteral("SSF = '") +
                     QString(list).replace(u'\'', QStringLiteral("''")) + QStringLiteral("' "));
    odsSIF.setFiltered(true);
    // Clearing and refilling emit no index or text signals.
    const QSignalBlocker blocker(combo);
    combo->clearEditText();
    combo->clear();
    const bool reports = list == QLatin1String("Porocila");
    for (odsSIF.First(); !odsSIF.Eof(); odsSIF.Next()) {
        const QString name = odsSIF.Field(QStringLiteral("NZV")).AsString();
        const QString text =
            reports ? name : odsSIF.Field(QStringLiteral("KRT")).AsString() + u'-' + name;
        addCodeItem(combo, text, odsSIF.Field(QStringLiteral("SIF")).AsInteger());
    }
    // addItem makes the first item current in an empty box, so the choice is reset here.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

QString FindByKRT(const QComboBox *combo, const QString &code)
{
    if (code.isEmpty())
        return {};
    QString result;
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const qsizetype dash = text.indexOf(u'-');
        // The item's first p-1 characters, p being the position of its first '-' (0 if none).
        const QString head = dash < 0 ? QString() : text.left(dash);
        // There is no break, so the last match wins.
        if (head == code)
            result = text;
    }
    return result;
}

int chosenIndex(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    if (index < 0)
        return -1;
    // A current item "A-B" with the edited text "A-" gives -1.
    if (combo->isEditable() && combo->currentText() != combo->itemText(index))
        return -1;
    return index;
}

qint64 selectedCode(const QComboBox *combo)
{
    const int index = chosenIndex(combo);
    if (index < 0)
        throw EListError::outOfBounds(-1);
    return combo->itemData(index).toLongLong();
}

void addCodeItem(QComboBox *combo, const QString &text, qint64 code)
{
    combo->addItem(text, QVariant::fromValue<qint64>(code));
}

} // namespace vardel
