#pragma once
// XML document services: building a document element by element, giving its text and saving
// it. Both supervisor documents are built through these classes (by their binding classes).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct _xmlDoc;
struct _xmlNode;

namespace vardel::xml {

// The XML Schema instance namespace, declared on the root as xmlns:xsi.
inline constexpr const char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// The first character of a text that an XML document cannot carry (a control character other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, a lone surrogate), or 0 when none.
// Written into a document, such a character would make the schema check fail with a line of
// the XML that tells the clerk nothing; the exports refuse it and name the value instead.
char32_t characterXmlCannotCarry(const QString &text);
// A character as "U+0001".
QString codePointText(char32_t c);

// A handle on one element of a Document. It does not own the element: it stays valid as long
// as the document lives and the element is not removed. Copies refer to the same element.
// Element names are unqualified (no namespace).
class Element
{
public:
    Element() = default;
    explicit Element(_xmlNode *node) : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }
    _xmlNode *handle() const { return m_node; }
    QString name() const;

    // The first child element of that name; created and appended after the existing children
    // when there is none, so the order of first access is the document order.
    Element child(const QString &name) const;
    // The first child element of that name, or a null Element; never creates.
    Element findChild(const QString &name) const;
    // A new child element placed after all existing children.
    Element appendChild(const QString &name) const;
    // The same three for a name given as Latin-1 text, such as the binding classes' member
    // names: an ASCII name is used as it is, without a conversion.
    Element child(QLatin1StringView name) const;
    Element findChild(QLatin1StringView name) const;
    Element appendChild(QLatin1StringView name) const;
    // A new child element placed right before `before`, which must be a child of this element.
    Element insertChildBefore(const QString &name, const Element &before) const;
    // The child elements of that name in document order (all child elements for an empty name).
    QList<Element> childElements(const QString &name = {}) const;
    // The parent element; a null Element for the document element.
    Element parent() const;

    // The element's text content (empty when it has none).
    QString text() const;
    // Replaces the element's content by this text, stored literally: characters such as & and
    // < are escaped when the document is written, never taken as markup.
    void setText(const QString &text) const;
    // The same with the text given as UTF-8.
    void setUtf8Text(QByteArrayView utf8) const;

    // Attributes by qualified name. "xmlns:p" (or "xmlns") declares the namespace prefix p
    // with the value as its URI; "p:local" sets the attribute `local` in the namespace that
    // the prefix p is declared for on this element or an ancestor (an undeclared prefix is an
    // error); a name without prefix is a plain attribute. A new attribute goes after those
    // already present; setting an existing one replaces its value in place.
    void setAttribute(const QString &qualifiedName, const QString &value) const;
    // The value of the attribute, or empty when it was never set.
    QString attribute(const QString &qualifiedName) const;
    bool hasAttribute(const QString &qualifiedName) const;

    // Removes the element (and its subtree) from the document and frees it. Every handle on
    // it or on its descendants becomes invalid; this handle is not reset.
    void remove() const;

    friend bool operator==(const Element &a, const Element &b) { return a.m_node == b.m_node; }

private:
    _xmlNode *m_node = nullptr;
};

// One XML document in memory, with the declaration version "1.0", encoding "utf-8".
// Written with every element on its own line, indented by two spaces per level, and an element
// holding text on one line. Element and attribute names are kept once per document, however
// many elements carry them. Errors throw vardel::Exception.
class Document
{
public:
    Document();
    ~Document();
    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // The document element of that name, created when the document has none yet. Asking for a
    // different name than the existing root's is an error.
    Element bindRoot(const QString &name);
    // The document element, or a null Element when none was bound.
    Element root() const;
    // False when a text or attribute value was set that holds a character no XML text can
    // carry (a control character other than tab, line feed and carriage return; U+FFFE,
    // U+FFFF): the document's text would not be well formed.
    bool holdsOnlyXmlCharacters() const;

    // A document read back from text the XML services wrote, to find where a validator's
    // reason lies: no network, no entities, no error output. Nothing when the text is not well
    // formed.
    static std::optional<Document> read(const QByteArray &text);
    // In a document read back: the innermost element whose start tag lies on or before `line`
    // (1-based) of the text, the element that line belongs to (every element stands on a line
    // of its own). A null Element when the line lies before the document element.
    Element elementAtLine(int line) const;

    // The whole document as UTF-8 text: exactly the bytes save() writes.
    QByteArray toXml() const;

    // Writes toXml() to `path`, replacing an existing file atomically: the text goes to a
    // temporary file in the same folder, is flushed to disk and then renamed over the target.
    // On failure the temporary file is removed, an existing file is left as it was, and
    // vardel::Exception "Datoteke '<path>' ni mogoče zapisati: <reason>" is thrown.
    void save(const QString &path) const;
    // Writes `text`, a document's toXml() taken earlier, to `path` exactly as save() does. For a
    // caller that needs the text anyway (to validate it) and so serializes a large document once.
    static void saveText(const QString &path, const QByteArray &text);

    _xmlDoc *handle() const { return m_doc.get(); }

private:
    explicit Document(_xmlDoc *doc) : m_doc(doc) {}

    struct Free
    {
        void operator()(_xmlDoc *doc) const;
    };
    std::unique_ptr<_xmlDoc, Free> m_doc;
};

} // namespace vardel::xml
