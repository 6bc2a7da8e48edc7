/*
 * Builds six push buttons from a fixed table of names, captions and hints, indexed by the Button
 * enum, and runs the matching data set operation on a click. Each click goes through the guard.
 * Afterwards the enabled states are recomputed from the data set, and done is emitted only when
 * the operation returned normally. The data set's state, reset and current-row signals also
 * recompute the enabled states.
 */
#include "widgets/oracle_navigator.h"

#include "db/session.h"
#include "shell/dialog_seam.h"
#include "shell/dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vardel {

namespace {

struct ButtonText
{
    const char *name;
    QString caption;
    QString hint;
};

const std::array<ButtonText, 6> &buttonTexts()
{
    // Entry i goes to button i, so this order must match the Button enum.
    static const std::array<ButtonText, 6> texts = {{
        {"insert", QStringLiteral("Vstavi"), QStringLiteral("Vstavi zapis")},
        {"delete", QStringLiteral("Briši"), QStringLiteral("Briši zapis")},
        {"edit", QStringLiteral("Uredi"), QStringLiteral("Uredi zapis")},
        {"post", QStringLiteral("Shrani"), QStringLiteral("Shrani spremembo")},
        {"cancel", QStringLiteral("Prekliči"), QStringLiteral("Prekliči spremembo")},
        {"refresh", QStringLiteral("Osveži"), QStringLiteral("Osveži podatke")},
    }};
    return texts;
}

} // namespace

TOracleNavigator::TOracleNavigator(DialogHost &dialogs, Guard guard, const QString &what,
                                   QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_guard(std::move(guard))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonText &t = buttonTexts()[i];
        auto *b = new QPushButton(t.caption, this);
        b->setObjectName(QLatin1String(t.name));
        b->setAccessibleName(t.caption + QLatin1Char(' ') + what);
        b->setToolTip(t.hint);
        // A focused button doesn't become the default, so Enter in a dialog doesn't press it.
        b->setAutoDefault(false);
        // Every button starts disabled; updateStates enables them once a data set is set.
        b->setEnabled(false);
        layout->addWidget(b);
        m_buttons[i] = b;
        // The index is captured by value and cast back to a Button.
        connect(b, &QPushButton::clicked, this, [this, i] { click(Button(i)); });
    }
    layout->addStretch(1);
}

void TOracleNavigator::setDataSet(db::TOracleDataSet *set)
{
    m_set = set;
    for (auto signal : {&db::TOracleDataSet::stateChanged, &db::TOracleDataSet::dataReset,
                        &db::TOracleDataSet::currentChanged})
        connect(set, signal, this, &TOracleNavigator::updateStates);
    updateStates();
}

void TOracleNavigator::click(Button which)
{
    // A disabled button does nothing, even when click is called from code.
    if (!m_set || !button(which)->isEnabled())
        return;
    // ran becomes true only when run returns normally, so a failed operation emits no done.
    bool ran = false;
    m_guard([&] {
        run(which);
        ran = true;
    });
    // The states are updated even after a failure, since a refused post leaves the set in editing.
    updateStates();
    if (ran)
        Q_EMIT done(which);
}

void TOracleNavigator::run(Button which)
{
    switch (which) {
    case nbInsert:
        m_set->Insert();
        break;
    case nbDelete: {
        TMessageForm confirm(QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                             TMessageIcon::Question,
                             {{QStringLiteral("OK"), mrOk, QStringLiteral("OK")},
                              {QStringLiteral("Cancel"), mrCancel, QStringLiteral("Cancel")}},
                             0, 1, window());
        // Any answer other than OK skips the delete but returns normally, so done is still emitted
        // for a declined delete.
        if (m_dialogs.exec(confirm) == mrOk)
            m_set->Delete();
        break;
    }
    case nbEdit:
        m_set->Edit();
        break;
    case nbPost:
        m_set->Post();
        break;
    case nbCancel:
        m_set->Cancel();
        break;
    case nbRefresh:
        m_set->Refresh();
        break;
    }
}

void TOracleNavigator::updateStates()
{
    const bool active = m_set && m_set->Active();
    const bool editing = active && m_set->editing();
    // hasRow requires an active set, so every button is off without one.
    const bool hasRow = active && !m_set->IsEmpty();
    button(nbInsert)->setEnabled(active);
    button(nbDelete)->setEnabled(hasRow);
    // Edit and refresh are off while a change is pending; post and cancel are on only then.
    button(nbEdit)->setEnabled(hasRow && !editing);
    button(nbPost)->setEnabled(editing);
    button(nbCancel)->setEnabled(editing);
    button(nbRefresh)->setEnabled(active && !editing);
}

} // namespace vardel
