#include "codelists/ac_combo_box.h"

#include "codelists/code_lists.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace vardel {

namespace {

// Upper-casing by the workstation's language, so that č matches Č.
QString localeUpper(const QString &text)
{
    static const QLocale slovenian(QLocale::Slovenian);
    return slovenian.toUpper(text);
}

// Upper-casing of the ASCII letters a-z only. The test whether the typed text is a whole item
// deliberately leaves other letters alone; Qt offers no ASCII-only upper-casing of a QString.
QString asciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

// Whether a released key is one that types: letters, digits and punctuation (also from the
// number pad). Blank, Backspace, Delete, Tab, Enter, Escape, the arrows, paging and the
// modifier keys are not: they carry no text or only white space and control characters.
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint() || c.isSpace())
            return false;
    }
    return true;
}

} // namespace

TACComboBox::TACComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void TACComboBox::AddSifra(const QString &sifra, const QString &text)
{
    // QComboBox makes the first item added to an empty box current; an added item must not
    // change the choice or the text.
    const QSignalBlocker blocker(this);
    const int index = currentIndex();
    const QString shown = currentText();
    addItem(text, QVariant::fromValue(TACSifra(sifra)));
    if (currentIndex() != index) {
        setCurrentIndex(index);
        setEditText(shown);
    }
}

void TACComboBox::ClearSifre()
{
    clear();
    clearEditText();
}

QString TACComboBox::sifraAt(int index) const
{
    const QVariant data = itemData(index);
    return data.canConvert<TACSifra>() ? data.value<TACSifra>().Sifra : QString();
}

QString TACComboBox::GetSifra() const
{
    const int index = chosenIndex(this);
    return index < 0 ? QString() : sifraAt(index);
}

void TACComboBox::SelectSifra(const QString &sifra)
{
    setCurrentIndex(-1); // clears the text too
    const QString wanted = localeUpper(sifra);
    for (int i = 0; i < count(); ++i) {
        if (!itemData(i).canConvert<TACSifra>() || localeUpper(sifraAt(i)) != wanted)
            continue;
        setCurrentIndex(i);
        notifyMatch();
        return;
    }
}

void TACComboBox::notifyMatch()
{
    if (OnMatch)
        OnMatch();
    Q_EMIT matched();
}

void TACComboBox::keyReleaseEvent(QKeyEvent *event)
{
    QComboBox::keyReleaseEvent(event);
    if (!m_autoComplete || !isEditable() || !typesText(event))
        return;
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return;
    if (lineEdit()->text().isEmpty())
        return;
    complete();
}

void TACComboBox::complete()
{
    QLineEdit *edit = lineEdit();
    const QString typed = edit->text();
    const qsizetype length = typed.size();
    const QString typedUpper = localeUpper(typed);

    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        if (localeUpper(item.left(length)) != typedUpper)
            continue;
        setCurrentIndex(i); // also when it already was current, shows its whole text
        // Highlight the completed part. (Upper-casing may change a text's length, e.g. ß to
        // SS, so the typed text can be longer than the item.)
        const int start = int(qMin(length, item.size()));
        edit->setSelection(start, int(item.size()) - start);
        if (m_selectOnFound && asciiUpper(typed) == asciiUpper(item))
            edit->selectAll();
        notifyMatch();
        return;
    }

    if (!m_exactMatch)
        return;
    // Reject the character just typed: it stands before the caret, which is normally at the
    // end of the text. Taking the text's last character instead would, after typing inside
    // the text, remove a character the user did not type and keep the rejected one.
    qsizetype cut = edit->cursorPosition();
    if (cut <= 0 || cut > length)
        cut = length;
    edit->setText(typed.left(cut - 1) + typed.mid(cut));
    edit->setCursorPosition(int(cut - 1));
}

void TACComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Opening the drop-down list or switching to another window does not leave the control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (QLineEdit *edit = lineEdit())
        edit->setSelection(0, 0);
}

} // namespace vardel
