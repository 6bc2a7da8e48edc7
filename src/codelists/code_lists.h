#pragma once
// Code lists in combo boxes: an item's text is the list entry's name (report lists) or
// KRT + "-" + NZV (every other list), and the item carries the entry's integer code.

#include "checks/reference_numbers.h"

#include <QString>

class QComboBox;

namespace vardel {

namespace db {
class TOracleDataSet;
}

// Refills `combo` from the code list `list`, restricted to entries whose Parent equals
// `parent` when it is greater than 0. `odsSIF` is the window's shared code-list data set; it is
// left open with its filter until the next call.
void FillSIF(db::TOracleDataSet &odsSIF, const QString &list, qint64 parent, QComboBox *combo);

// The text of the item whose part before the first "-" equals `code` exactly (the last such
// item); empty when `code` is empty or no item matches.
QString FindByKRT(const QComboBox *combo, const QString &code);

// The code carried by the chosen item. A text typed by hand that is no item's text has no
// chosen item: EListError "List index out of bounds (-1)".
qint64 selectedCode(const QComboBox *combo);
// Index of the chosen item: the current item when the text is its text, else -1.
int chosenIndex(const QComboBox *combo);

// Appends an item with its code.
void addCodeItem(QComboBox *combo, const QString &text, qint64 code);

} // namespace vardel
