#include "widgets/form_helpers.h"

#include <QLabel>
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
    field->setAccessibleName(QString(caption).remove(QLatin1Char(':')));
    return label;
}

} // namespace vardel
