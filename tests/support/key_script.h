#pragma once
// Keys typed into a widget as a user types them, written as a short script.

#include <QString>
#include <QTest>
#include <QWidget>

namespace vardel::test {

// Types a small key script into `widget`: plain characters as typed, and the keys
// {ctrl+a}, {home}, {end}, {left}, {right}, {shift+left}, {shift+right}, {backspace},
// {delete}, {return}, {tab}, {escape}, {up}, {down}, {alt+down} and {f4}.
inline void typeKeys(QWidget *widget, const QString &script)
{
    struct Key
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    static const Key keys[] = {
        {"ctrl+a", Qt::Key_A, Qt::ControlModifier},
        {"home", Qt::Key_Home, Qt::NoModifier},
        {"end", Qt::Key_End, Qt::NoModifier},
        {"left", Qt::Key_Left, Qt::NoModifier},
        {"right", Qt::Key_Right, Qt::NoModifier},
        {"shift+left", Qt::Key_Left, Qt::ShiftModifier},
        {"shift+right", Qt::Key_Right, Qt::ShiftModifier},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"delete", Qt::Key_Delete, Qt::NoModifier},
        {"return", Qt::Key_Return, Qt::NoModifier},
        {"tab", Qt::Key_Tab, Qt::NoModifier},
        {"escape", Qt::Key_Escape, Qt::NoModifier},
        {"up", Qt::Key_Up, Qt::NoModifier},
        {"down", Qt::Key_Down, Qt::NoModifier},
        {"alt+down", Qt::Key_Down, Qt::AltModifier},
        {"f4", Qt::Key_F4, Qt::NoModifier},
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] != u'{') {
            QTest::keyClicks(widget, QString(script[i]));
            continue;
        }
        const qsizetype close = script.indexOf(u'}', i);
        const QString name = script.mid(i + 1, close - i - 1);
        bool known = false;
        for (const Key &k : keys) {
            if (name == QLatin1String(k.name)) {
                QTest::keyClick(widget, k.key, k.modifiers);
                known = true;
            }
        }
        if (!known)
            qWarning("typeKeys: unknown key {%s}", qPrintable(name));
        i = close;
    }
}

} // namespace vardel::test
