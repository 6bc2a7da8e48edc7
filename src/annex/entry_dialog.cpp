/*
 * Builds a data-entry dialog at run time and reads the typed values back. AddField adds one field
 * per call, placed in columns of sixteen: a line edit, a date edit, a check box or radio button,
 * or a lookup combo filled from a database query. A field can also get a paired second editor
 * named with a trailing "1". ShowFields then runs the dialog through the DialogHost and reports
 * whether it ended with OK. On showing, the width is set from the field count and the dialog is
 * centred. FieldValue finds an editor by case-insensitive name and gives its value; Enter moves
 * between fields and Page Down confirms.
 */
#include "annex/entry_dialog.h"

#include "widgets/form_helpers.h"

#include "codelists/ac_combo_box.h"
#include "common/errors.h"
#include "db/session.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"
#include "widgets/date_edit.h"
#include "widgets/date_text.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace vardel {

namespace {
// Height of the bottom bar that holds the OK and Cancel buttons; placePanels gives the field panel
// everything above it.
constexpr int kButtonBarHeight = 36;
constexpr int kEditorHeight = 21;
// After 16 fields the next one starts a column at x 300, and after 32 a column at x 600.
constexpr int kFieldsPerColumn = 16;

// Field names match without regard to case, so the duplicate check in AddField refuses "Datum"
// when "DATUM" exists, and lookups by either spelling find the same editor.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// The session may be null; only lookup fields need it, and fillLookUp throws without one.
TFDialog::TFDialog(DialogHost &dialogs, db::TOracleSession *session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs), m_session(session)
{
    setObjectName(QStringLiteral("FDialog"));

    PPolja = new QFrame(this);
    PPolja->setObjectName(QStringLiteral("PPolja"));
    PPolja->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PPolja->setLineWidth(1);

    BDatum = new QToolButton(this);
    BDatum->setObjectName(QStringLiteral("BDatum"));
    BDatum->setAutoRaise(true);
    BDatum->setAccessibleName(QStringLiteral("Koledarček"));
    BDatum->setFocusPolicy(Qt::NoFocus);
    // Hidden; its click opens the calendar of whichever date edit has focus.
    BDatum->hide();
    connect(BDatum, &QToolButton::clicked, this, [this] { BDatumClick(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("V redu"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(QStringLiteral("V redu"));
    BitBtn1->setGeometry(4, 5, 75, 25);
    BPreklic = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                               QStringLiteral("Preklic"), Panel2);
    BPreklic->setObjectName(QStringLiteral("BPreklic"));
    BPreklic->setAccessibleName(QStringLiteral("Preklic"));
    BPreklic->setGeometry(84, 5, 75, 25);
    // Both buttons end the dialog with the codes that ShowFields compares against mrOk.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BPreklic, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // FormCreate
    AOk = new QAction(QStringLiteral("AOk"), this);
    AOk->setObjectName(QStringLiteral("AOk"));
    // A window-wide shortcut, so Page Down confirms from any editor.
    AOk->setShortcut(QKeySequence(Qt::Key_PageDown));
    AOk->setShortcutContext(Qt::WindowShortcut);
    addAction(AOk);
    connect(AOk, &QAction::triggered, this, [this] { AOkExecute(); });

    // Starting size with no fields; AddField only grows the height, and FormShow sets the final
    // width.
    setFixedSize(406, 72);
    placePanels();
}

TFDialog::~TFDialog() = default;

void TFDialog::placePanels()
{
    PPolja->setGeometry(0, 0, width(), height() - kButtonBarHeight);
    Panel1->setGeometry(0, height() - kButtonBarHeight, width(), kButtonBarHeight);
    // The 164-wide button panel is right-aligned; it holds the two 75-wide buttons at x 4 and x
    // 84.
    Panel2->setGeometry(width() - 164, 0, 164, kButtonBarHeight);
}

void TFDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanels();
}

bool TFDialog::isValidComponentName(const QString &name)
{
    // Names must look like identifiers: "Znesek_1" passes, while "1A" or "A-B" is refused with an
    // Exception.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QWidget *TFDialog::addEditor(QWidget *editor, const QString &name, const QString &accessibleName)
{
    editor->setObjectName(name);
    editor->setAccessibleName(accessibleName);
    // Lets eventFilter catch Enter on this editor.
    editor->installEventFilter(this);
    // Field editors come before the button bar in tab order, in the order they were added.
    if (!m_editors.isEmpty())
        setTabOrder(m_editors.last(), editor);
    // Chaining the previous editor to the new one, then to OK and Cancel, keeps all editors in the
    // order they were added and ahead of the buttons.
    setTabOrder(editor, BitBtn1);
    setTabOrder(BitBtn1, BPreklic);
    m_editors.append(editor);
    return editor;
}

void TFDialog::AddField(const QString &name, const QString &caption, const QString &kind,
                        const QString &initial)
{
    // Plain field: no lookup and no pair.
    AddField(name, caption, {}, {}, {}, {}, QStringLiteral("N"), QStringLiteral("N"), kind,
             initial);
}

void TFDialog::AddField(const QString &name, const QString &caption, const QString &condition,
                        const QString &nameColumn, const QString &codeColumn, const QString &table,
                        const QString &lookUp, const QString &pair, const QString &kind,
                        const QString &initial)
{
    const bool isLookUp = lookUp == QLatin1String("D");
    const bool isPair = pair == QLatin1String("D");
    // A second name is checked only when a second editor will be built. For example, pair "D" with
    // kind "C" and no lookup gives one check box, so only `name` is checked.
    const bool pairs =
        isPair && (isLookUp || (kind != QLatin1String("C") && kind != QLatin1String("R")));
    QStringList names{name};
    if (pairs)
        names << name + QLatin1Char('1');
    // Both names are checked before any widget is made, so a refused field leaves the dialog
    // unchanged.
    for (const QString &n : names) {
        if (!isValidComponentName(n))
            throw Exception(QStringLiteral("'%1' is not a valid component name").arg(n));
        if (FieldEditor(n))
            throw Exception(QStringLiteral("A component named %1 already exists").arg(n));
    }

    // 1. Columns of sixteen fields.
    if (m_count == kFieldsPerColumn) {
        m_offset = 300;
        m_top = 15;
    } else if (m_count == 2 * kFieldsPerColumn) {
        m_offset = 600;
        m_top = 15;
    }

    // 2. The caption beside the editor (check boxes and radio buttons carry their own).
    const bool captionInside =
        !isLookUp && (kind == QLatin1String("C") || kind == QLatin1String("R"));
    QLabel *label = nullptr;
    if (!captionInside) {
        label = new QLabel(caption, PPolja);
        label->setToolTip(caption);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(m_offset + 5, m_top + 5, 195, label->sizeHint().height());
        label->show();
    }
    // Accessible name of the pair's second editor, e.g. "Datum" gives "Datum (do)".
    const QString secondName = caption + QStringLiteral(" (do)");

    // 3. The editor.
    QWidget *first = nullptr;
    if (isLookUp) {
        auto makeCombo = [&](const QString &n, int x, const QString &accessible) {
            auto *combo = new TACComboBox(PPolja);
            combo->setGeometry(x, m_top, 100, kEditorHeight);
            addEditor(combo, n, accessible);
            fillLookUp(combo, table, condition, nameColumn, codeColumn);
            // The edit text is cleared first, so only SelectSifra with the initial code decides
            // what shows.
            combo->clearEditText();
            combo->SelectSifra(initial);
            combo->show();
            return combo;
        };
        first = makeCombo(name, m_offset + 200, caption);
        if (isPair)
            makeCombo(name + QLatin1Char('1'), m_offset + 310, secondName);
    } else if (kind == QLatin1String("C") || kind == QLatin1String("R")) {
        QAbstractButton *box = kind == QLatin1String("C")
                                   ? static_cast<QAbstractButton *>(new QCheckBox(caption, PPolja))
                                   : new QRadioButton(caption, PPolja);
        box->setGeometry(m_offset + 5, m_top + 5, 100, 17);
        // Only an initial value of "1" starts the box checked; FieldValue likewise returns "1"
        // when checked and an empty string otherwise.
        box->setChecked(initial == QLatin1String("1"));
        addEditor(box, name, caption);
        box->show();
        first = box;
    } else if (kind == QLatin1String("D")) {
        auto makeDate = [&](const QString &n, int x, const QString &accessible) {
            auto *date = new TDateEdit(PPolja);
            date->setGeometry(x, m_top, 90, kEditorHeight);
            date->setDialogHost(&m_dialogs);
            date->ClearDate();
            date->setAutoSelect(false);
            // An initial value that readShortDate cannot read leaves the date cleared.
            if (const auto day = readShortDate(initial))
                date->SetText(fixedDateText(*day, true));
            addEditor(date, n, accessible);
            date->show();
            return date;
        };
        first = makeDate(name, m_offset + 200, caption);
        if (isPair)
            makeDate(name + QLatin1Char('1'), m_offset + 330, secondName);
    } else {
        auto makeEdit = [&](const QString &n, int x, int w, const QString &accessible) {
            auto *edit = new QLineEdit(PPolja);
            edit->setGeometry(x, m_top, w, kEditorHeight);
            edit->setText(initial);
            // Keeps the start of a long initial value in view.
            edit->setCursorPosition(0);
            addEditor(edit, n, accessible);
            edit->show();
            return edit;
        };
        first = makeEdit(name, m_offset + 200, 100, caption);
        if (isPair)
            makeEdit(name + QLatin1Char('1'), m_offset + 330, 80, secondName);
    }
    // The label's mnemonic moves focus to the first editor of the field.
    if (label)
        label->setBuddy(first);

    // 4. The next field goes below; the dialog grows to hold it.
    m_top += 25;
    if (height() < m_top + 80)
        setFixedHeight(m_top + 80);
    ++m_count;
}

void TFDialog::fillLookUp(TACComboBox *combo, const QString &table, const QString &condition,
                          const QString &nameColumn, const QString &codeColumn)
{
    combo->ClearSifre();
    if (!m_session)
        throw Exception(QStringLiteral("Not logged on"));
    // With both columns set the query selects "code,name"; with one empty, only the other is
    // selected.
    const QString columns = !codeColumn.isEmpty() && !nameColumn.isEmpty()
                                ? codeColumn + QLatin1Char(',') + nameColumn
                                : codeColumn + nameColumn;
    // An empty condition becomes 1=1 so the WHERE clause stays valid.
    const QString where = condition.isEmpty() ? QStringLiteral("1=1") : condition;
    const QString sql = QStringLiteral("SELECT %1 from %2 WHERE %3 ORDER BY %4")
                            .arg(columns, table, where, codeColumn);
    const auto rows = db::OpenSQL(*m_session, sql);
    const int codeIndex = 0;
    // With no name column the code is also used as the shown name.
    const int nameIndex = nameColumn.isEmpty() ? 0 : 1;
    for (; !rows->Eof(); rows->Next())
        combo->AddSifra(rows->FieldByIndex(codeIndex).AsString(),
                        rows->FieldByIndex(nameIndex).AsString());
}

bool TFDialog::ShowFields(const QString &caption)
{
    setWindowTitle(caption);
    nameComboEditors(this);
    // True only for OK or Page Down; Cancel, Escape and the close button give false.
    return m_dialogs.exec(*this) == mrOk;
}

QWidget *TFDialog::FieldEditor(const QString &name) const
{
    for (QWidget *editor : m_editors) {
        if (sameName(editor->objectName(), name))
            return editor;
    }
    return nullptr;
}

QStringList TFDialog::FieldNames() const
{
    QStringList names;
    for (const QWidget *editor : m_editors)
        names << editor->objectName();
    return names;
}

QString TFDialog::FieldValue(const QString &name) const
{
    QString value;
    // Walks the field panel's children rather than m_editors. A name that matches nothing gives an
    // empty string. Date edits are tested first, so their value comes from Date().
    for (QObject *child : PPolja->children()) {
        if (!sameName(child->objectName(), name))
            continue;
        if (auto *date = qobject_cast<TDateEdit *>(child)) {
            date->Text();
            value = date->Date();
        } else if (auto *edit = qobject_cast<QLineEdit *>(child)) {
            value = edit->text();
        } else if (auto *combo = qobject_cast<TACComboBox *>(child)) {
            value = combo->GetSifra();
        } else if (auto *box = qobject_cast<QAbstractButton *>(child)) {
            if (box->isChecked())
                value = QStringLiteral("1");
        }
    }
    return value;
}

void TFDialog::FormShow()
{
    // Up to 16 fields give width 330, 17–32 give 630, more give 930; e.g. 20 fields give 630.
    setFixedWidth(m_count > 2 * kFieldsPerColumn ? 930 : m_count > kFieldsPerColumn ? 630 : 330);
    placePanels();
    const QScreen *screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centred on the available area of the parent's screen, or the primary screen without a
        // parent.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TFDialog::FormActivate()
{
    // Cancel ends the tab chain, so moving on from it lands on the widget after it in the tab
    // order.
    BPreklic->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(true);
}

void TFDialog::showEvent(QShowEvent *event)
{
    // Size and position are set before the base class shows the dialog; focus is set after.
    FormShow();
    QDialog::showEvent(event);
    FormActivate();
}

void TFDialog::AOkExecute()
{
    // Page Down confirms without leaving the field: a date field completes its input as it
    // would when left, so the value read back is a day and not what was half typed.
    if (auto *date = qobject_cast<TDateEdit *>(focusWidget()))
        date->completeText();
    done(mrOk);
}

void TFDialog::BDatumClick()
{
    if (auto *date = qobject_cast<TDateEdit *>(focusWidget()))
        date->ShowCalendar();
}

// Escape and the close button end the dialog with the same code as Preklic.
void TFDialog::reject()
{
    done(mrCancel);
}

bool TFDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Enter on a field editor is taken; keys on the buttons and other widgets go to
        // QDialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_editors.contains(qobject_cast<QWidget *>(watched))) {
            // Enter steps to the next field, as Tab does.
            focusNextPrevChild(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vardel
