#pragma once
// A DialogHost for tests: every dialog the code under test shows is answered from a queue of
// scripted answers instead of waiting for a user, and recorded.
//
//     ScriptedDialogHost host;
//     host.press("Potrdi");                 // the next dialog: click its "Potrdi" button
//     host.answer(vardel::mrCancel);        // the one after it: end it with 2
//     host.answer([](QDialog &d) { ...; return d.result(); });
//     window.deleteSomething();
//     QCOMPARE(host.shown().size(), 2);
//     QCOMPARE(host.shown()[0].text, "Ali želite brisati zapis?");
//
// A dialog shown when no answer is queued does not block: it is recorded as unexpected,
// answered with mrCancel and, while a test function runs, fails that test. Answers still queued
// when the host is destroyed fail the test too (a dialog the test expected did not appear).

#include "shell/dialog_seam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

namespace vardel::test {

class ScriptedDialogHost final : public DialogHost
{
public:
    using Answer = std::function<int(QDialog &)>;

    // What a dialog looked like when it was shown, and how it was answered.
    struct Shown
    {
        QString caption;     // window title
        QString text;        // the message (message forms), the prompt (input query),
                             // else the first label's text
        QStringList buttons; // button captions, left to right, '&' marks kept
        QString className;   // e.g. "vardel::TMessageForm"
        int result = 0;      // what exec returned
        bool unexpected = false;
    };

    ScriptedDialogHost() = default;
    ~ScriptedDialogHost() override;
    ScriptedDialogHost(const ScriptedDialogHost &) = delete;
    ScriptedDialogHost &operator=(const ScriptedDialogHost &) = delete;

    // Ends the next dialog with `result` (QDialog::done).
    ScriptedDialogHost &answer(int result);
    // Runs `answer` on the next dialog (it may read and fill controls); its return value is
    // what exec returns.
    ScriptedDialogHost &answer(Answer answer);
    // Clicks the button whose caption is `caption` ('&' marks optional) in the next dialog and
    // returns the dialog's result. A missing button fails the test and answers mrCancel.
    ScriptedDialogHost &press(const QString &caption);
    // Presses Enter: clicks the default button.
    ScriptedDialogHost &pressDefault();
    // Presses Escape (a key event, handled by the dialog as it would be on screen).
    ScriptedDialogHost &pressEscape();
    // Closes the dialog with the window's close box.
    ScriptedDialogHost &closeBox();

    int exec(QDialog &dialog) override;

    const QList<Shown> &shown() const { return m_shown; }
    // The dialogs shown while nothing was queued.
    QList<Shown> unexpected() const;
    qsizetype pending() const { return m_answers.size(); }
    // Forgets what was shown and what is still queued.
    void clear();
    // Strict (the default): unexpected dialogs and unused answers fail the running test.
    // Either way they are reported with qWarning and recorded.
    void setStrict(bool strict) { m_strict = strict; }

    static Shown describe(const QDialog &dialog);

private:
    void complain(const QString &text) const;

    QList<Answer> m_answers;
    QList<Shown> m_shown;
    bool m_strict = true;
};

} // namespace vardel::test
