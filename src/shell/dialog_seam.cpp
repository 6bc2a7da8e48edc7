/*
 * Production dialog host: shows each dialog with QDialog::exec and returns its result code.
 */
#include "shell/dialog_seam.h"

#include <QDialog>

namespace vardel {

int ModalDialogHost::exec(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace vardel
