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
// The text field inside every editable combo box under `root` gets the combo box's name (its
// accessible name, else its buddy label's text): assistive technology lists it as a control
// of its own, nameless otherwise. Call it once the form is built.
void nameComboEditors(QWidget *root);

} // namespace vardel
