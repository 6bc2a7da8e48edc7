/*
 * Builds buttons and labels with object and accessible names. Once a form is built, it gives names
 * to the line edits inside editable combo boxes, taken from the combo's own name or from the label
 * whose buddy it is.
 */
#include "widgets/form_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vardel {

QPushButton *makeButton(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(caption);
    return button;
}

QLabel *makeLabel(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    // Only colons are removed: "Name:" gives "Name".
    field->setAccessibleName(QString(caption).remove(QLatin1Char(':')));
    return label;
}

void nameComboEditors(QWidget *root)
{
    // The labels are collected once and searched for each combo; an editor that already has a name
    // is left alone.
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        QLineEdit *editor = combo->lineEdit();
        if (!editor || !editor->accessibleName().isEmpty())
            continue;
        QString name = combo->accessibleName();
        for (const QLabel *label : labels) {
            // The first label whose buddy is the combo gives the name, with & and : removed and
            // blanks trimmed: "&Branch:" gives "Branch".
            if (name.isEmpty() && label->buddy() == combo)
                name = label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
        }
        if (!name.isEmpty())
            editor->setAccessibleName(name);
    }
}

} // namespace vardel
