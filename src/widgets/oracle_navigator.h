#pragma once
// The navigator bar of an editable data set: insert, delete, edit, post, cancel and refresh, in
// this order. Each button runs the matching data set operation; delete asks "Delete record?"
// first. A button is enabled only while its operation is possible in the data set's state.

#include <QWidget>

#include <array>
#include <functional>

class QPushButton;

namespace vardel {

class DialogHost;

namespace db {
class TOracleDataSet;
}

class TOracleNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button
    {
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh
    };
    using Guard = std::function<void(const std::function<void()> &)>;

    // `what` names the rows the bar works on ("vrstice"); it completes the buttons' accessible
    // names, so that two bars of one window can be told apart. `guard` runs each button's
    // operation and shows its error (a refused post stays in editing).
    TOracleNavigator(DialogHost &dialogs, Guard guard, const QString &what, QWidget *parent);

    void setDataSet(db::TOracleDataSet *set);
    db::TOracleDataSet *dataSet() const { return m_set; }
    QPushButton *button(Button which) const { return m_buttons[size_t(which)]; }
    // What a click on `which` does (through the guard).
    void click(Button which);

Q_SIGNALS:
    // A button's operation ran without error.
    void done(vardel::TOracleNavigator::Button which);

private:
    void run(Button which);
    void updateStates();

    DialogHost &m_dialogs;
    Guard m_guard;
    db::TOracleDataSet *m_set = nullptr;
    std::array<QPushButton *, 6> m_buttons{};
};

} // namespace vardel
