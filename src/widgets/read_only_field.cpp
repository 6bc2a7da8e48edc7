/*
 * Installs an accessibility factory once per process, on the first ReadOnlyField constructed; it
 * answers for that class with ReadOnlyFieldAccessible. The interface keeps the editable-text role
 * but sets the read-only state and clears editable, and it gives the shown text as its value. Its
 * text interface lets the text be read and selected and the caret moved; none of its methods
 * change the text. Each query reads the live line edit, so nothing is cached.
 */
#include "widgets/read_only_field.h"

#include <QAccessibleWidget>

namespace vardel {

namespace {

// What assistive technology reads of a ReadOnlyField: a text field in the read-only state,
// without the editable state and without the interface that would change its text.
class ReadOnlyFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ReadOnlyFieldAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }

    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        // Focusability and focus follow the line edit's own focus policy and focus.
        state.focusable = edit()->focusPolicy() != Qt::NoFocus;
        state.focused = edit()->hasFocus();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        // Value gives the shown text; the name and other texts come from the base.
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the text interface is answered here; every other interface type goes to the base.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // --- the text, for reading ---
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is only selection 0. With "bc" selected from offset 1, the offsets are 1 and 3;
        // with no selection both stay 0.
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = *startOffset + int(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        // A line edit holds one selection, so adding one replaces it.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // Offsets 2 to 5 become start 2, length 3.
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        // mid takes a start and a length, so the end offset is turned into a count.
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int offset) const override
    {
        // The caret's rectangle places the text; the character lies as far from the caret as
        // the text between them is wide.
        const QFontMetrics metrics = edit()->fontMetrics();
        const QString shown = edit()->text();
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // With the caret at x 40 after "ab" (14 pixels wide), the text starts at 26. Offset 3 in
        // "abcd", with "abc" 21 pixels wide, then gives x 47. The rectangle is mapped to global
        // coordinates, one character wide and as tall as the caret.
        const int x = caret.left() - metrics.horizontalAdvance(shown.left(cursorPosition())) +
                      metrics.horizontalAdvance(shown.left(offset));
        return QRect(edit()->mapToGlobal(QPoint(x, caret.top())),
                     QSize(metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // The global point is mapped into the edit and turned into the nearest cursor position.
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // Scrolling isn't offered, and attributes are empty, with a zero-length range at the offset.
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

QAccessibleInterface *readOnlyFieldFactory(const QString &className, QObject *object)
{
    // Any other class, or a non-widget, gets nullptr, so other factories and Qt's defaults answer
    // it.
    if (className == QLatin1String("vardel::ReadOnlyField") && object && object->isWidgetType())
        return new ReadOnlyFieldAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ReadOnlyField::ReadOnlyField(QWidget *parent) : QLineEdit(parent)
{
    // The static's initializer runs once, on the first construction, so the factory is installed
    // once however many fields are built.
    static const bool installed = [] {
        QAccessible::installFactory(readOnlyFieldFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Read-only keeps typed keys from changing the text; the accessible state above reports the
    // same to assistive technology.
    setReadOnly(true);
}

} // namespace vardel
