/*
 * Each dialog that the code under test passes to exec is first described, then given the oldest
 * queued answer. That answer runs against the live dialog and decides exec's return value, and the
 * description, with that value, is appended to the shown list. The builder methods only append
 * closures, so answers are used in the order they were queued, one per dialog. Off-script events
 * (an empty queue, a missing button, leftover answers) go through complain, which fails the
 * running test or only warns.
 */
#include "scripted_dialogs.h"

#include "shell/dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vardel::test {

namespace {

// ButtonDialog forms report their own button list; any other dialog falls back to every
// QAbstractButton child, so press can still find a caption in a dialog that is not a ButtonDialog.
QList<QAbstractButton *> dialogButtons(const QDialog &dialog)
{
    if (const auto *form = qobject_cast<const ButtonDialog *>(&dialog)) {
        QList<QAbstractButton *> buttons;
        for (QPushButton *button : form->buttons())
            buttons.append(button);
        return buttons;
    }
    return dialog.findChildren<QAbstractButton *>();
}

} // namespace

// A leftover answer means a dialog the test expected never appeared; complain decides whether that
// fails the test or only warns.
ScriptedDialogHost::~ScriptedDialogHost()
{
    if (!m_answers.isEmpty())
        complain(QStringLiteral("%1 scripted dialog answer(s) were never used").arg(pending()));
}

ScriptedDialogHost::Shown ScriptedDialogHost::describe(const QDialog &dialog)
{
    Shown shown;
    shown.caption = dialog.windowTitle();
    shown.className = QString::fromLatin1(dialog.metaObject()->className());
    if (const auto *form = qobject_cast<const TMessageForm *>(&dialog)) {
        shown.text = form->message();
    } else if (const auto *query = qobject_cast<const TInputQueryForm *>(&dialog)) {
        shown.text = query->prompt();
    } else if (const auto *label = dialog.findChild<QLabel *>()) {
        shown.text = label->text();
    }
    for (const QAbstractButton *button : dialogButtons(dialog))
        shown.buttons.append(button->text());
    return shown;
}

ScriptedDialogHost &ScriptedDialogHost::answer(int result)
{
    m_answers.append([result](QDialog &dialog) {
        dialog.done(result);
        return result;
    });
    return *this;
}

ScriptedDialogHost &ScriptedDialogHost::answer(Answer answer)
{
    m_answers.append(std::move(answer));
    return *this;
}

// The caption matches with or without its '&' marks, so "V redu" also finds "&V redu". The result
// is whatever the click left on the dialog; because exec resets it to 0 first, a button that does
// not end the dialog yields 0.
ScriptedDialogHost &ScriptedDialogHost::press(const QString &caption)
{
    m_answers.append([this, caption](QDialog &dialog) {
        for (QAbstractButton *button : dialogButtons(dialog)) {
            if (button->text() == caption || stripAccelerator(button->text()) == caption) {
                button->click();
                return dialog.result();
            }
        }
        complain(QStringLiteral("dialog \"%1\" has no button \"%2\"")
                     .arg(dialog.windowTitle(), caption));
        return int(mrCancel);
    });
    return *this;
}

// Searches every push button for the default one, not only the ButtonDialog list.
ScriptedDialogHost &ScriptedDialogHost::pressDefault()
{
    m_answers.append([this](QDialog &dialog) {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->isDefault()) {
                button->click();
                return dialog.result();
            }
        }
        complain(QStringLiteral("dialog \"%1\" has no default button").arg(dialog.windowTitle()));
        return int(mrCancel);
    });
    return *this;
}

// The dialog's own key handling decides the outcome; a dialog without an Escape button stays open,
// and the result stays at the 0 that exec set.
ScriptedDialogHost &ScriptedDialogHost::pressEscape()
{
    m_answers.append([](QDialog &dialog) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &press);
        return dialog.result();
    });
    return *this;
}

ScriptedDialogHost &ScriptedDialogHost::closeBox()
{
    // On screen the close box sends a close event, and QDialog answers it with reject().
    m_answers.append([](QDialog &dialog) {
        dialog.reject();
        return dialog.result();
    });
    return *this;
}

int ScriptedDialogHost::exec(QDialog &dialog)
{
    Shown shown = describe(dialog);
    // With nothing queued the dialog is never run, so the test cannot hang; it is recorded as
    // unexpected before complain runs, so the record exists even when complain fails the test.
    if (m_answers.isEmpty()) {
        shown.unexpected = true;
        shown.result = mrCancel;
        m_shown.append(shown);
        complain(QStringLiteral("unexpected dialog \"%1\": %2").arg(shown.caption, shown.text));
        return mrCancel;
    }
    // Clears any earlier result, so an answer that leaves the dialog open reports 0 rather than a
    // stale value.
    dialog.setResult(0);
    const Answer next = m_answers.takeFirst();
    shown.result = next(dialog);
    m_shown.append(shown);
    return shown.result;
}

QList<ScriptedDialogHost::Shown> ScriptedDialogHost::unexpected() const
{
    QList<Shown> list;
    for (const Shown &shown : m_shown) {
        if (shown.unexpected)
            list.append(shown);
    }
    return list;
}

void ScriptedDialogHost::clear()
{
    m_answers.clear();
    m_shown.clear();
}

void ScriptedDialogHost::complain(const QString &text) const
{
    const QString message = QStringLiteral("ScriptedDialogHost: ") + text;
    // qFail is used only while a test function runs, because outside one there is no test to fail;
    // otherwise the report goes to qWarning.
    if (m_strict && QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

} // namespace vardel::test
