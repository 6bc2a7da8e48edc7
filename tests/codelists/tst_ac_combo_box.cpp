/*
 * Drives TACComboBox the way a user does, with key presses and focus events on a shown window, and
 * checks what it does after each key release: the text it fills in, the highlighted remainder, the
 * caret, the code of the matching item from GetSifra, and how often OnMatch and the matched signal
 * fire. Items are filled through AddSifra as code and text pairs. A data-driven table covers exact
 * match, select-on-found and auto-complete in each setting, case folding of letters outside
 * Latin-1, and keys that must not complete. Further cases call SelectSifra, GetSifra, AddSifra and
 * ClearSifre directly and check that leaving the box, except to its drop-down list, removes the
 * highlight.
 */
#include "codelists/ac_combo_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace vardel;

namespace {

// Types `keys` one key at a time (press and release) the way a keyboard does: the key code of
// the upper-case letter and the character as text. QTest::keyClicks handles Latin-1 only, and
// the Slovenian letters are not in it.
void typeKeys(QWidget *widget, const QString &keys)
{
    // Iterates over UTF-16 units, so each QChar becomes one click; every letter used in these
    // tests, including č and Č, is a single unit.
    for (const QChar c : keys) {
        // The key code is taken from the upper-case letter while the event text keeps the typed
        // case, so 'č' arrives as the key of 'Č' with text "č".
        const auto key = Qt::Key(c.toUpper().unicode());
        // A Click sends the press and then the release, and completion reacts to the release (see
        // keysThatDoNotComplete), so each key is fully handled before the next one arrives.
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// A shown window with the combo box (focused) and an edit to move the focus to.
struct Fixture
{
    // Parent of the combo box and the edit, so both are deleted with the fixture; it is shown and
    // activated so that focus and key events reach its children.
    QWidget window;
    TACComboBox *combo;
    QLineEdit *other;
    // Incremented by OnMatch; the completion table compares it with its "matches" column.
    int onMatchCalls = 0;

    explicit Fixture(const QStringList &items)
    {
        auto *layout = new QVBoxLayout(&window);
        combo = new TACComboBox(&window);
        other = new QLineEdit(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        // Items are "code|text".
        for (const QString &item : items)
            combo->AddSifra(item.section(u'|', 0, 0), item.section(u'|', 1));
        // Only counts calls, so a test can tell how many keys or calls found an item.
        combo->OnMatch = [this] { ++onMatchCalls; };
        window.show();
        window.activateWindow();
        // Focus starts in the combo box so that leavingRemovesSelection has a focus to lose.
        combo->setFocus();
    }

    // The editable combo box's own line edit, from which text, selection and caret are read.
    QLineEdit *edit() const { return combo->lineEdit(); }
};

// Both texts begin with B, so one letter picks the first item and the second letter decides
// between them.
const QStringList bankItems{"BAN|Banka", "BOR|Borza"};

} // namespace

class tst_ACComboBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void completion_data();
    void completion();
    void rejectedCharacterInsideText();
    void keysThatDoNotComplete_data();
    void keysThatDoNotComplete();
    void backspaceDoesNotComplete();
    void matchSignal();
    void selectSifra();
    void getSifra();
    void addSifraKeepsChoice();
    void clearSifre();
    void leavingRemovesSelection();
};

// A bare instance is enough here, since only the settings a new combo box starts with are checked.
void tst_ACComboBox::defaults()
{
    TACComboBox combo;
    QVERIFY(combo.AutoComplete());
    QVERIFY(combo.SelectOnFound());
    QVERIFY(combo.ExactMatch());
    QVERIFY(!combo.OnMatch);
    QVERIFY(combo.isEditable());
    // With NoInsert, text typed and confirmed with Enter is never added as a new item.
    QCOMPARE(combo.insertPolicy(), QComboBox::NoInsert);
    // Qt's own completer would complete a second time, differently.
    QCOMPARE(combo.completer(), nullptr);
}

void tst_ACComboBox::completion_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("exactMatch");
    QTest::addColumn<bool>("selectOnFound");
    QTest::addColumn<bool>("autoComplete");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");
    // Empty when the final text is no item's text.
    QTest::addColumn<QString>("sifra"); // GetSifra afterwards
    // One call for each key or call that ended on a matching item.
    QTest::addColumn<int>("matches");   // OnMatch calls

    // 'b' matches Banka, the first item; the text becomes "Banka" with everything after the typed
    // letter selected, caret 5 at the end, code BAN, one match.
    QTest::newRow("lower-case letter selects the first item, rest highlighted")
        << bankItems << true << true << true << "b"
        << "Banka"
        << "anka" << 5 << "BAN" << 1;
    // 'b' gives Banka with "anka" highlighted; 'o' replaces the highlight, giving "Bo", which
    // continues Borza: two keys, two matches.
    QTest::newRow("second letter picks the item it continues")
        << bankItems << true << true << true << "bo"
        << "Borza"
        << "rza" << 5 << "BOR" << 2;
    // After 'b' gives Banka, 'x' replaces the highlight, giving "Bx", which begins no item, so the
    // x is taken back and "B" remains with no code; only the first key matched.
    QTest::newRow("letter that continues no item is removed")
        << bankItems << true << true << true << "bx"
        << "B"
        << "" << 1 << "" << 1;
    // Nothing ever matches, so no text, no code and no OnMatch call.
    QTest::newRow("first letter that begins no item is removed")
        << bankItems << true << true << true << "x"
        << ""
        << "" << 0 << "" << 0;
    // With exact match off, the letter that continues nothing is kept as typed.
    QTest::newRow("without exact match the letter stays")
        << bankItems << false << true << true << "bx"
        << "Bx"
        << "" << 2 << "" << 1;
    // Each of the five keys matches, and once the text equals a whole item, select-on-found
    // highlights all of it.
    QTest::newRow("whole item selects the whole text")
        << bankItems << true << true << true << "borza"
        << "Borza"
        << "Borza" << 5 << "BOR" << 5;
    // The same keys with select-on-found off: no highlight, caret at the end.
    QTest::newRow("whole item without select-on-found")
        << bankItems << true << false << true << "borza"
        << "Borza"
        << "" << 5 << "BOR" << 5;
    // Upper-case keys still leave the item's own spelling in the edit.
    QTest::newRow("whole item typed in upper case") << bankItems << true << true << true << "BANKA"
                                                    << "Banka"
                                                    << "Banka" << 5 << "BAN" << 5;
    // Completion off: the text stays as typed, no item's text is matched and OnMatch never runs.
    QTest::newRow("completion off") << bankItems << true << true << false << "bx"
                                    << "bx"
                                    << "" << 2 << "" << 0;
    // "ban" begins both items; the first in item order wins even though "Ban" is an exact item
    // further down, e.g. "Banka d.d." is 10 characters, so the caret ends at 10.
    QTest::newRow("shorter item further down")
        << QStringList{"1|Banka d.d.", "2|Ban"} << true << true << true << "ban"
        << "Banka d.d."
        << "ka d.d." << 10 << "1" << 3;

    // c and č are different letters, and č appears in both cases, so the table can tell case
    // folding from accent folding.
    const QStringList slovenian{"C|Cesta", "CE|Čebula", "CA|čaj"};
    // 'č' passes over Cesta and matches Čebula while ignoring case.
    QTest::newRow("lower-case č matches Č") << slovenian << true << true << true << "č"
                                            << "Čebula"
                                            << "ebula" << 6 << "CE" << 1;
    // 'Č' first gives Čebula; 'A' then replaces the highlight, giving "ČA", which matches čaj
    // ignoring case and is respelled as the item.
    QTest::newRow("upper-case Č matches č") << slovenian << true << true << true << "ČA"
                                            << "čaj"
                                            << "j" << 3 << "CA" << 2;
    // 'c' matches Cesta only; Čebula is not reached by a plain c.
    QTest::newRow("c does not match č") << slovenian << true << true << true << "c"
                                        << "Cesta"
                                        << "esta" << 5 << "C" << 1;
    QTest::newRow("whole item with č") << slovenian << true << true << true << "čaj"
                                       << "čaj"
                                       << "čaj" << 3 << "CA" << 3;
    // 'č' gives Čebula, then "Čx" begins no item, so the x is taken back and only "Č" remains.
    QTest::newRow("letter after č that continues nothing")
        << slovenian << true << true << true << "čx"
        << "Č"
        << "" << 1 << "" << 1;
}

void tst_ACComboBox::completion()
{
    QFETCH(QStringList, items);
    QFETCH(bool, exactMatch);
    QFETCH(bool, selectOnFound);
    QFETCH(bool, autoComplete);
    QFETCH(QString, keys);

    Fixture f(items);
    // The settings are applied before typing, so every key is handled under them.
    f.combo->setExactMatch(exactMatch);
    f.combo->setSelectOnFound(selectOnFound);
    f.combo->setAutoComplete(autoComplete);

    typeKeys(f.combo, keys);

    QTEST(f.edit()->text(), "text");
    QTEST(f.edit()->selectedText(), "selected");
    QTEST(f.edit()->cursorPosition(), "cursor");
    QTEST(f.combo->GetSifra(), "sifra");
    QTEST(f.onMatchCalls, "matches");
}

void tst_ACComboBox::rejectedCharacterInsideText()
{
    // The character typed inside the text is the one taken back, not the text's last one.
    Fixture f(bankItems);
    // Set directly rather than typed, so no completion has run and OnMatch has not been called.
    f.edit()->setText(QStringLiteral("Bo"));
    // The caret between B and o makes the x land inside, giving "Bxo", which begins no item.
    f.edit()->setCursorPosition(1);

    typeKeys(f.combo, QStringLiteral("x"));

    // The x at position 1 is the one removed, so text and caret return to their earlier state.
    QCOMPARE(f.edit()->text(), QStringLiteral("Bo"));
    QCOMPARE(f.edit()->cursorPosition(), 1);
    QCOMPARE(f.edit()->selectedText(), QString());
}

void tst_ACComboBox::keysThatDoNotComplete_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("modifiers");
    // Whether releasing the key after "bo" turns the text into Borza.
    QTest::addColumn<bool>("completes");

    QTest::newRow("letter") << int(Qt::Key_O) << "o" << int(Qt::NoModifier) << true;
    QTest::newRow("shifted letter") << int(Qt::Key_O) << "O" << int(Qt::ShiftModifier) << true;
    QTest::newRow("digit") << int(Qt::Key_1) << "1" << int(Qt::NoModifier) << true;
    // The keypad modifier alone still counts as typing, unlike Ctrl or Alt.
    QTest::newRow("number pad digit") << int(Qt::Key_1) << "1" << int(Qt::KeypadModifier) << true;
    QTest::newRow("punctuation") << int(Qt::Key_Period) << "." << int(Qt::NoModifier) << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << int(Qt::NoModifier) << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "\x7f" << int(Qt::NoModifier) << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << " " << int(Qt::NoModifier) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << int(Qt::NoModifier) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << int(Qt::NoModifier) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << int(Qt::NoModifier) << false;
    QTest::newRow("arrow") << int(Qt::Key_Right) << "" << int(Qt::NoModifier) << false;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << "" << int(Qt::NoModifier) << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << "" << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+letter") << int(Qt::Key_O) << "o" << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+letter") << int(Qt::Key_O) << "o" << int(Qt::AltModifier) << false;
}

void tst_ACComboBox::keysThatDoNotComplete()
{
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(int, modifiers);
    QFETCH(bool, completes);

    Fixture f(bankItems);
    // Set without a key, so only the release under test can complete it.
    f.edit()->setText(QStringLiteral("bo"));

    // The release alone: what the key itself does to the text is the line edit's business.
    QTest::sendKeyEvent(QTest::Release, f.combo, Qt::Key(key), keyText,
                        Qt::KeyboardModifiers(modifiers));

    // "bo" begins Borza, so a completion shows as the text becoming "Borza" and one OnMatch call;
    // otherwise it stays lower case.
    QCOMPARE(f.edit()->text(), completes ? QStringLiteral("Borza") : QStringLiteral("bo"));
    QCOMPARE(f.onMatchCalls, completes ? 1 : 0);
}

void tst_ACComboBox::backspaceDoesNotComplete()
{
    Fixture f(bankItems);
    // Plain Latin letters, so QTest::keyClicks can type them here.
    QTest::keyClicks(f.combo, QStringLiteral("bo"));
    QCOMPARE(f.edit()->selectedText(), QStringLiteral("rza"));

    // Removes the highlighted completion; completing again would bring it straight back.
    QTest::keyClick(f.combo, Qt::Key_Backspace);
    // The first Backspace deletes the highlighted "rza"; had its release completed, "Borza" would
    // be back.
    QCOMPARE(f.edit()->text(), QStringLiteral("Bo"));
    QTest::keyClick(f.combo, Qt::Key_Backspace);
    // The second Backspace deletes the o; "B" is no item's text, so there is neither a highlight
    // nor a code.
    QCOMPARE(f.edit()->text(), QStringLiteral("B"));
    QCOMPARE(f.edit()->selectedText(), QString());
    QCOMPARE(f.combo->GetSifra(), QString());
}

void tst_ACComboBox::matchSignal()
{
    Fixture f(bankItems);
    f.combo->OnMatch = nullptr; // the signal comes without a handler too
    // matched is emitted wherever OnMatch would run, even though OnMatch is now null.
    QSignalSpy spy(f.combo, &TACComboBox::matched);

    QTest::keyClicks(f.combo, QStringLiteral("bx"));
    // 'b' matches Banka; the x that follows matches nothing and adds no signal.
    QCOMPARE(spy.count(), 1);
    // SelectSifra finds BOR ignoring case and signals; a code that no item has does not.
    f.combo->SelectSifra(QStringLiteral("bor"));
    QCOMPARE(spy.count(), 2);
    f.combo->SelectSifra(QStringLiteral("nič"));
    QCOMPARE(spy.count(), 2);
}

void tst_ACComboBox::selectSifra()
{
    // Two codes that differ only in case, and an item whose code is empty, in this item order.
    Fixture f({"ab|Prvi", "čx|Drugi", "ČX|Tretji", "|Brez kode"});

    // "Čx" equals both "čx" and "ČX" when case is ignored; the lower index is chosen.
    f.combo->SelectSifra(QStringLiteral("Čx"));
    QCOMPARE(f.combo->currentIndex(), 1); // the first of the codes equal but for case
    QCOMPARE(f.combo->currentText(), QStringLiteral("Drugi"));
    QCOMPARE(f.combo->GetSifra(), QStringLiteral("čx"));
    QCOMPARE(f.onMatchCalls, 1);

    // Case is ignored for Latin codes too.
    f.combo->SelectSifra(QStringLiteral("AB"));
    QCOMPARE(f.combo->currentIndex(), 0);
    QCOMPARE(f.combo->currentText(), QStringLiteral("Prvi"));
    QCOMPARE(f.onMatchCalls, 2);

    // Not found: the previous choice and text are gone.
    f.combo->SelectSifra(QStringLiteral("zz"));
    QCOMPARE(f.combo->currentIndex(), -1);
    QCOMPARE(f.combo->currentText(), QString());
    QCOMPARE(f.combo->GetSifra(), QString());
    // A failed lookup does not call OnMatch.
    QCOMPARE(f.onMatchCalls, 2);

    // A typed text goes too.
    f.edit()->setText(QStringLiteral("nekaj"));
    f.combo->SelectSifra(QStringLiteral("zz"));
    QCOMPARE(f.combo->currentText(), QString());

    // An empty code is a code like any other.
    f.combo->SelectSifra(QString());
    QCOMPARE(f.combo->currentText(), QStringLiteral("Brez kode"));
    // Finding the empty code counts as a match.
    QCOMPARE(f.onMatchCalls, 3);
}

void tst_ACComboBox::getSifra()
{
    Fixture f(bankItems);
    // A filled fixture has no item chosen yet.
    QCOMPARE(f.combo->currentIndex(), -1);
    QCOMPARE(f.combo->GetSifra(), QString());

    f.combo->setCurrentIndex(1);
    QCOMPARE(f.combo->GetSifra(), QStringLiteral("BOR"));

    // A typed text that is no item's text has no selected item.
    f.edit()->setText(QStringLiteral("Borz"));
    QCOMPARE(f.combo->GetSifra(), QString());

    // Items added the plain way carry no code.
    f.combo->addItem(QStringLiteral("Brez"));
    f.combo->setCurrentIndex(2);
    QCOMPARE(f.combo->GetSifra(), QString());

    // A combo box with no items at all also gives an empty code.
    TACComboBox empty;
    QCOMPARE(empty.GetSifra(), QString());
}

void tst_ACComboBox::addSifraKeepsChoice()
{
    TACComboBox combo;
    // Edit text set before any items exist; adding items must not replace it or choose index 0.
    combo.setEditText(QStringLiteral("vpisano"));
    combo.AddSifra(QStringLiteral("A"), QStringLiteral("Prvi"));
    combo.AddSifra(QStringLiteral("B"), QStringLiteral("Drugi"));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QStringLiteral("vpisano"));
    // sifraAt reads the code stored with each item by its position.
    QCOMPARE(combo.sifraAt(0), QStringLiteral("A"));
    QCOMPARE(combo.sifraAt(1), QStringLiteral("B"));
    QCOMPARE(combo.itemText(1), QStringLiteral("Drugi"));

    // With an item chosen, appending another keeps the same index and code.
    combo.setCurrentIndex(1);
    combo.AddSifra(QStringLiteral("C"), QStringLiteral("Tretji"));
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.GetSifra(), QStringLiteral("B"));
}

void tst_ACComboBox::clearSifre()
{
    Fixture f(bankItems);
    // A chosen item with its text, so the clearing has something to remove.
    f.combo->SelectSifra(QStringLiteral("BAN"));

    f.combo->ClearSifre();

    // Items, codes, choice and text are all gone.
    QCOMPARE(f.combo->count(), 0);
    QCOMPARE(f.combo->currentIndex(), -1);
    QCOMPARE(f.combo->currentText(), QString());
    QCOMPARE(f.combo->GetSifra(), QString());

    // Refilled, the new codes count.
    f.combo->AddSifra(QStringLiteral("NOV"), QStringLiteral("Nova"));
    // The lower-case code finds NOV ignoring case.
    f.combo->SelectSifra(QStringLiteral("nov"));
    QCOMPARE(f.combo->GetSifra(), QStringLiteral("NOV"));
}

void tst_ACComboBox::leavingRemovesSelection()
{
    Fixture f(bankItems);
    // 'b' completes to Banka with "anka" highlighted.
    QTest::keyClicks(f.combo, QStringLiteral("b"));
    QCOMPARE(f.edit()->selectedText(), QStringLiteral("anka"));

    // Opening the drop-down list is no leaving.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f.combo, &popup);
    QCOMPARE(f.edit()->selectedText(), QStringLiteral("anka"));

    // A focus loss by Tab is a real leaving.
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.combo, &tab);
    QCOMPARE(f.edit()->selectedText(), QString());
    // The highlight is dropped with the caret moved to 0, while the completed text and its code
    // remain.
    QCOMPARE(f.edit()->cursorPosition(), 0);
    QCOMPARE(f.edit()->text(), QStringLiteral("Banka"));
    QCOMPARE(f.combo->GetSifra(), QStringLiteral("BAN"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(tst_ACComboBox)
#include "tst_ac_combo_box.moc"
