#pragma once
// The self-completing code combo box: an editable combo box whose items each carry a string
// code, and which completes the typed text from its items while the user types.

#include <QComboBox>
#include <QMetaType>
#include <QString>
#include <functional>

class QFocusEvent;
class QKeyEvent;

namespace vardel {

// The code of one TACComboBox item. It is held by value in the item's data, so it lives and
// dies with the item: removing the items or destroying the combo box frees it.
class TACSifra
{
public:
    TACSifra() = default;
    explicit TACSifra(QString sifra) : Sifra(std::move(sifra)) {}

    QString Sifra;

    friend bool operator==(const TACSifra &, const TACSifra &) = default;
};

class TACComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool AutoComplete READ AutoComplete WRITE setAutoComplete)
    Q_PROPERTY(bool SelectOnFound READ SelectOnFound WRITE setSelectOnFound)
    Q_PROPERTY(bool ExactMatch READ ExactMatch WRITE setExactMatch)

public:
    // Editable, nothing typed is ever inserted as an item, and Qt's own completer is off:
    // completion is done by this class alone.
    explicit TACComboBox(QWidget *parent = nullptr);

    // Complete the typed text from the items.
    bool AutoComplete() const { return m_autoComplete; }
    void setAutoComplete(bool on) { m_autoComplete = on; }
    // When the typed text is a whole item, select the whole text.
    bool SelectOnFound() const { return m_selectOnFound; }
    void setSelectOnFound(bool on) { m_selectOnFound = on; }
    // Reject a typed character with which the text begins no item.
    bool ExactMatch() const { return m_exactMatch; }
    void setExactMatch(bool on) { m_exactMatch = on; }

    // Called (before matched() is emitted) when completion or SelectSifra found an item.
    std::function<void()> OnMatch;

    // Appends an item with `text` and the code `sifra`. Does not change the current item or
    // the shown text.
    void AddSifra(const QString &sifra, const QString &text);
    // Removes every item with its code, and the shown text.
    void ClearSifre();
    // The code of the selected item; empty when none is selected (also when the shown text
    // was typed and is no item's text).
    QString GetSifra() const;
    // Selects the first item whose code equals `sifra` ignoring letter case; selects nothing
    // (and clears the text) when none does.
    void SelectSifra(const QString &sifra);
    // The code of item `index`; empty for an item added without one.
    QString sifraAt(int index) const;

Q_SIGNALS:
    // Completion or SelectSifra found an item.
    void matched();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void complete();
    void notifyMatch();

    bool m_autoComplete = true;
    bool m_selectOnFound = true;
    bool m_exactMatch = true;
};

} // namespace vardel

Q_DECLARE_METATYPE(vardel::TACSifra)
