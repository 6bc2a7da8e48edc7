#pragma once
// The one seam through which every modal dialog of the program is shown. Production shows the
// dialog modally; a test installs its own host that answers each dialog with a scripted result
// (it may read and fill the dialog's controls first).

class QDialog;

namespace vardel {

class DialogHost
{
public:
    virtual ~DialogHost() = default;
    // Shows `dialog` modally and returns its result code (as QDialog::exec does).
    virtual int exec(QDialog &dialog) = 0;
};

// Shows dialogs for real: QDialog::exec().
class ModalDialogHost final : public DialogHost
{
public:
    int exec(QDialog &dialog) override;
};

} // namespace vardel
