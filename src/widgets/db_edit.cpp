/*
 * Binds a line edit to one field of a data set. The data set's reset, current-row and state
 * signals redraw the text through showField. Each edit keystroke writes the text into the field
 * through the guard, and finishing the edit posts the row. m_typing marks the moment the edit's
 * own write is running, so signals it fires don't overwrite the text being typed.
 */
#include "widgets/db_edit.h"

#include "db/session.h"

#include <QKeyEvent>

namespace vardel {

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent) {}

void DBEdit::setDataSource(db::TOracleDataSet *set, const QString &field, GridGuard guard)
{
    m_set = set;
    m_field = field;
    m_guard = std::move(guard);
    for (auto signal : {&db::TOracleDataSet::dataReset, &db::TOracleDataSet::currentChanged,
                        &db::TOracleDataSet::stateChanged})
        connect(set, signal, this, &DBEdit::showField);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_typing = true;
        m_guard([this, &text] {
            // An inactive data set takes nothing; an empty text is written as a null value.
            if (m_set->Active())
                m_set->setFieldValue(m_field, text.isEmpty() ? QVariant() : QVariant(text));
        });
        m_typing = false;
    });
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::store);
    showField();
}

void DBEdit::showField()
{
    if (!m_set)
        return;
    if (m_typing)
        return; // the user's own text is what the field receives
    const QString text =
        m_set->Active() && m_set->hasField(m_field) ? m_set->Field(m_field).AsString() : QString();
    if (text != this->text())
        setText(text);
    // With no active data set there is no row to write to, so typing is blocked.
    setReadOnly(!m_set->Active());
}

void DBEdit::store()
{
    if (!m_set || !m_set->editing())
        return;
    m_guard([this] { m_set->Post(); });
    // The text is redrawn from the data set whether or not the post went through.
    showField();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_set && m_set->editing()) {
        m_guard([this] { m_set->Cancel(); });
        showField();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vardel
