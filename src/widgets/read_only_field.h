#pragma once
// A one-line field that shows a value the user cannot change (the firm's identifier). It tells
// assistive technology so: read-only and not editable, with its text readable. (Qt describes
// every line edit as editable, a read-only one too, so a screen reader would offer it for
// typing.)

#include <QLineEdit>

namespace vardel {

class ReadOnlyField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ReadOnlyField(QWidget *parent = nullptr);
};

} // namespace vardel
