#pragma once
// Small builders for the tabs' controls: every control gets its object name and an accessible
// name (a label's text when the label is its buddy).

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vardel {

QPushButton *makeButton(const char *objectName, const QString &caption, QWidget *parent);
// A label for `field`: its buddy, and the field's accessible name.
QLabel *makeLabel(const QString &caption, QWidget *field, QWidget *parent);

} // namespace vardel
