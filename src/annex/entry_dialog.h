#pragma once
// The entry dialog built at run time: the caller adds fields one by one (name, caption, kind,
// initial value), shows the dialog with a caption and, after "V redu", reads each value back by
// the field's name. Fields stand in columns of sixteen; Enter steps from field to field and
// Page Down confirms. The dialog knows nothing of what its fields mean.

#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QFrame;
class QPushButton;
class QToolButton;

namespace vardel {

class DialogHost;
class TACComboBox;

namespace db {
class TOracleSession;
}

class TFDialog : public QDialog
{
    Q_OBJECT
public:
    // `session` fills the look-up combo boxes; a dialog without look-up fields needs none.
    explicit TFDialog(DialogHost &dialogs, db::TOracleSession *session = nullptr,
                      QWidget *parent = nullptr);
    ~TFDialog() override;

    QFrame *PPolja;        // holds the labels and editors of the fields
    QToolButton *BDatum;   // opens the calendar of the focused date field; never shown
    QWidget *Panel1;       // the button bar, 36 pixels high
    QWidget *Panel2;       // its right part, 164 pixels wide, with the two buttons
    QPushButton *BitBtn1;  // "V redu"
    QPushButton *BPreklic; // "Preklic" (also Escape)
    QAction *AOk;          // Page Down: confirms

    // Adds a field below the previous ones; from the 17th field on in a second column (offset
    // 300), from the 33rd in a third (offset 600). The editor is chosen by `lookUp` ("D": a
    // code combo box filled from `table`, taking precedence over the kind) and `kind` ("C"
    // check box, "D" date field, "R" radio button, anything else an edit box); `pair` "D" adds
    // a second editor named `name` + "1". Throws when `name` is no valid component name or is
    // already taken (letter case aside); a failing look-up query passes its error on.
    void AddField(const QString &name, const QString &caption, const QString &condition,
                  const QString &nameColumn, const QString &codeColumn, const QString &table,
                  const QString &lookUp, const QString &pair, const QString &kind,
                  const QString &initial);
    // A field without look-up and without a pair.
    void AddField(const QString &name, const QString &caption, const QString &kind,
                  const QString &initial);

    // Shows the dialog with `caption` through the dialog host; true when it was confirmed
    // ("V redu" or Page Down). It can be shown again; the editors keep what was typed.
    bool ShowFields(const QString &caption);

    // The value of the field `name` (letter case aside): an edit's text, a date field's day
    // (empty while blank), "1" for a checked box or radio button, a combo box's code. Empty
    // when no field has the name.
    QString FieldValue(const QString &name) const;
    // The editor of the field `name` (letter case aside); nullptr when there is none.
    QWidget *FieldEditor(const QString &name) const;
    int FieldCount() const { return m_count; }
    // The editors' names in the order they were added (a pair's second editor after its first).
    QStringList FieldNames() const;

    // Width by the number of fields (330, 630 with more than 16, 930 with more than 32),
    // centred on the screen.
    void FormShow();
    // The first field's editor takes the focus (the one after "Preklic" in tab order).
    void FormActivate();
    void AOkExecute();
    void BDatumClick();

    static bool isValidComponentName(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    QWidget *addEditor(QWidget *editor, const QString &name, const QString &accessibleName);
    void fillLookUp(TACComboBox *combo, const QString &table, const QString &condition,
                    const QString &nameColumn, const QString &codeColumn);
    void placePanels();

    DialogHost &m_dialogs;
    db::TOracleSession *m_session;
    int m_top = 15;
    int m_offset = 0;
    int m_count = 0;
    QList<QWidget *> m_editors; // in creation order
};

} // namespace vardel
