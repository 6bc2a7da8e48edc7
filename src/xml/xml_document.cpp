#include "xml/xml_document.h"

#include "common/errors.h"
#include "common/file_writer.h"
#include "xml/libxml_support.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>

namespace vardel::xml {

using detail::fromXml;
using detail::xmlText;

namespace {

xmlNode *checked(xmlNode *node)
{
    if (!node)
        throw Exception(QStringLiteral("Element dokumenta XML ni na voljo."));
    return node;
}

QByteArray checkedName(const QString &name, const char *what)
{
    QByteArray utf8 = name.toUtf8();
    if (xmlValidateNCName(xmlText(utf8), 0) != 0)
        throw Exception(
            QStringLiteral("Ime %1 '%2' ni veljavno ime XML.").arg(QLatin1String(what), name));
    return utf8;
}

// An element name as UTF-8 bytes. Latin-1 names made of ASCII characters (the binding
// classes' member names) are used in place, without a conversion.
class ElementName
{
public:
    explicit ElementName(const QString &name)
        : m_utf8(name.toUtf8()), m_data(m_utf8.constData()), m_size(int(m_utf8.size()))
    {
    }
    explicit ElementName(QLatin1StringView name)
    {
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            m_data = name.data();
            m_size = int(name.size());
        } else {
            m_utf8 = QString(name).toUtf8();
            m_data = m_utf8.constData();
            m_size = int(m_utf8.size());
        }
    }

    bool isEmpty() const { return m_size == 0; }
    QString text() const { return QString::fromUtf8(m_data, m_size); }
    // Whether `node` is an element of this name without a namespace.
    bool names(const xmlNode *node) const
    {
        return node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
               xmlStrncmp(node->name, xmlText(m_data), m_size) == 0 && node->name[m_size] == 0;
    }
    // The name as the document keeps it: interned in the document's dictionary.
    const xmlChar *interned(xmlDoc *doc) const
    {
        const xmlChar *name = xmlDictLookup(doc->dict, xmlText(m_data), m_size);
        if (!name || xmlValidateNCName(name, 0) != 0)
            throw Exception(QStringLiteral("Ime elementa '%1' ni veljavno ime XML.").arg(text()));
        return name;
    }

private:
    static const xmlChar *xmlText(const char *data)
    {
        return reinterpret_cast<const xmlChar *>(data);
    }

    QByteArray m_utf8;
    const char *m_data = nullptr;
    int m_size = 0;
};

xmlNode *newElement(xmlNode *parent, const ElementName &name)
{
    // No content argument: it would be read as markup. The name belongs to the dictionary.
    xmlNode *node = xmlNewDocNodeEatName(
        parent->doc, nullptr, const_cast<xmlChar *>(name.interned(parent->doc)), nullptr);
    if (!node)
        throw Exception(QStringLiteral("Elementa '%1' ni mogoče ustvariti.").arg(name.text()));
    return node;
}

xmlNode *firstNamed(xmlNode *parent, const ElementName &name)
{
    for (xmlNode *c = checked(parent)->children; c; c = c->next) {
        if (name.names(c))
            return c;
    }
    return nullptr;
}

// The first child of that name, created after the existing children when there is none.
xmlNode *namedChild(xmlNode *parent, const ElementName &name)
{
    if (xmlNode *found = firstNamed(parent, name))
        return found;
    return xmlAddChild(parent, newElement(parent, name));
}

// A document remembers whether a text or an attribute value set through Element holds a
// character that no XML text can carry (a control character other than tab, line feed and
// carriage return; U+FFFE, U+FFFF): libxml2 leaves a document's _private to the application.
char unwritableMark;

void noteUnwritable(xmlDoc *doc)
{
    doc->_private = &unwritableMark;
}

bool xmlCannotCarry(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xfffe || c == 0xffff;
}

void noteCharacters(xmlDoc *doc, QStringView text)
{
    for (const QChar c : text) {
        if (xmlCannotCarry(c.unicode())) {
            noteUnwritable(doc);
            return;
        }
    }
}

void noteCharacters(xmlDoc *doc, QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const bool control = p[i] < 0x20 && p[i] != '\t' && p[i] != '\n' && p[i] != '\r';
        const bool noncharacter = p[i] == 0xEF && i + 2 < utf8.size() && p[i + 1] == 0xBF &&
                                  (p[i + 2] == 0xBE || p[i + 2] == 0xBF);
        if (control || noncharacter) {
            noteUnwritable(doc);
            return;
        }
    }
}

// A text node of `size` bytes of UTF-8, stored literally.
void setTextNode(xmlNode *element, const char *utf8, qsizetype size)
{
    while (xmlNode *c = element->children) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    if (size == 0)
        return;
    // A text node holds its content literally; the serializer escapes it. (xmlNodeSetContent
    // and xmlNewChild would parse entity references in it instead.)
    xmlNode *node =
        xmlNewDocTextLen(element->doc, reinterpret_cast<const xmlChar *>(utf8), int(size));
    if (!node || !xmlAddChild(element, node))
        throw Exception(QStringLiteral("Besedila elementa '%1' ni mogoče nastaviti.")
                            .arg(fromXml(element->name)));
}

// A qualified attribute name taken apart: a namespace declaration ("xmlns", "xmlns:p"), an
// attribute in a prefixed namespace ("p:local"), or a plain attribute.
struct AttributeName
{
    bool declaration = false;
    QByteArray prefix; // the declared prefix, or the attribute's prefix
    QByteArray local;
};

AttributeName splitName(const QString &qualifiedName)
{
    const QStringList parts = qualifiedName.split(QLatin1Char(':'));
    AttributeName result;
    if (parts.size() == 1) {
        result.declaration = qualifiedName == QLatin1String("xmlns");
        if (!result.declaration)
            result.local = checkedName(qualifiedName, "atributa");
        return result;
    }
    if (parts.size() != 2)
        checkedName(qualifiedName, "atributa"); // throws: more than one colon
    result.prefix = checkedName(parts[0], "atributa");
    result.declaration = parts[0] == QLatin1String("xmlns");
    if (result.declaration)
        result.prefix = checkedName(parts[1], "atributa");
    else
        result.local = checkedName(parts[1], "atributa");
    return result;
}

// The namespace that `prefix` declares on this very element (prefix empty: the default one).
xmlNs *declaredHere(xmlNode *node, const QByteArray &prefix)
{
    for (xmlNs *ns = node->nsDef; ns; ns = ns->next) {
        if (prefix.isEmpty() ? ns->prefix == nullptr : xmlStrEqual(ns->prefix, xmlText(prefix)))
            return ns;
    }
    return nullptr;
}

xmlNs *inScope(xmlNode *node, const QByteArray &prefix)
{
    return xmlSearchNs(node->doc, node, xmlText(prefix));
}

} // namespace

char32_t characterXmlCannotCarry(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xfffe || c == 0xffff)
            return c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return c;
    }
    return 0;
}

QString codePointText(char32_t c)
{
    return QStringLiteral("U+") + QString::number(uint(c), 16).rightJustified(4, u'0').toUpper();
}

QString Element::name() const
{
    return fromXml(checked(m_node)->name);
}

Element Element::child(const QString &name) const
{
    return Element(namedChild(m_node, ElementName(name)));
}

Element Element::child(QLatin1StringView name) const
{
    return Element(namedChild(m_node, ElementName(name)));
}

Element Element::findChild(const QString &name) const
{
    return Element(firstNamed(m_node, ElementName(name)));
}

Element Element::findChild(QLatin1StringView name) const
{
    return Element(firstNamed(m_node, ElementName(name)));
}

Element Element::appendChild(const QString &name) const
{
    return Element(xmlAddChild(checked(m_node), newElement(m_node, ElementName(name))));
}

Element Element::appendChild(QLatin1StringView name) const
{
    return Element(xmlAddChild(checked(m_node), newElement(m_node, ElementName(name))));
}

Element Element::insertChildBefore(const QString &name, const Element &before) const
{
    if (before.isNull() || before.m_node->parent != checked(m_node))
        throw Exception(QStringLiteral("Element '%1' ni podrejen elementu '%2'.")
                            .arg(before.isNull() ? QString() : before.name(), this->name()));
    return Element(xmlAddPrevSibling(before.m_node, newElement(m_node, ElementName(name))));
}

QList<Element> Element::childElements(const QString &name) const
{
    const ElementName wanted(name);
    QList<Element> result;
    for (xmlNode *c = checked(m_node)->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && (wanted.isEmpty() || wanted.names(c)))
            result.append(Element(c));
    }
    return result;
}

Element Element::parent() const
{
    xmlNode *up = checked(m_node)->parent;
    return Element(up && up->type == XML_ELEMENT_NODE ? up : nullptr);
}

QString Element::text() const
{
    xmlChar *content = xmlNodeGetContent(checked(m_node));
    const QString result = fromXml(content);
    xmlFree(content);
    return result;
}

void Element::setText(const QString &text) const
{
    checked(m_node);
    // Most texts of a report (numbers, days, codes) are short and ASCII: written as they are,
    // without a converted copy.
    char ascii[64];
    if (text.size() <= qsizetype(sizeof ascii)) {
        bool plain = true;
        bool carriable = true;
        for (qsizetype i = 0; plain && i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            plain = c < 0x80;
            carriable = carriable && !xmlCannotCarry(c);
            ascii[i] = char(c);
        }
        if (plain) {
            if (!carriable)
                noteUnwritable(m_node->doc);
            setTextNode(m_node, ascii, text.size());
            return;
        }
    }
    noteCharacters(m_node->doc, text);
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > INT_MAX)
        throw Exception(QStringLiteral("Besedilo elementa '%1' je predolgo.").arg(name()));
    setTextNode(m_node, utf8.constData(), utf8.size());
}

void Element::setUtf8Text(QByteArrayView utf8) const
{
    if (utf8.size() > INT_MAX)
        throw Exception(QStringLiteral("Besedilo elementa '%1' je predolgo.").arg(name()));
    noteCharacters(checked(m_node)->doc, utf8);
    setTextNode(m_node, utf8.data(), utf8.size());
}

void Element::setAttribute(const QString &qualifiedName, const QString &value) const
{
    checked(m_node);
    const AttributeName n = splitName(qualifiedName);
    noteCharacters(m_node->doc, value);
    const QByteArray utf8 = value.toUtf8();
    if (n.declaration) {
        if (xmlNs *ns = declaredHere(m_node, n.prefix)) {
            xmlFree(const_cast<xmlChar *>(ns->href));
            ns->href = xmlStrdup(xmlText(utf8));
        } else if (!xmlNewNs(m_node, xmlText(utf8),
                             n.prefix.isEmpty() ? nullptr : xmlText(n.prefix))) {
            throw Exception(QStringLiteral("Imenskega prostora '%1' ni mogoče deklarirati.")
                                .arg(qualifiedName));
        }
        return;
    }
    xmlNs *ns = nullptr;
    if (!n.prefix.isEmpty()) {
        ns = inScope(m_node, n.prefix);
        if (!ns)
            throw Exception(
                QStringLiteral("Predpona imenskega prostora v imenu atributa '%1' ni deklarirana.")
                    .arg(qualifiedName));
    }
    // The value is stored as literal text and escaped when written.
    if (!xmlSetNsProp(m_node, ns, xmlText(n.local), xmlText(utf8)))
        throw Exception(QStringLiteral("Atributa '%1' ni mogoče nastaviti.").arg(qualifiedName));
}

QString Element::attribute(const QString &qualifiedName) const
{
    checked(m_node);
    const AttributeName n = splitName(qualifiedName);
    if (n.declaration) {
        const xmlNs *ns = declaredHere(m_node, n.prefix);
        return ns ? fromXml(ns->href) : QString();
    }
    xmlChar *value = nullptr;
    if (n.prefix.isEmpty()) {
        value = xmlGetNoNsProp(m_node, xmlText(n.local));
    } else if (const xmlNs *ns = inScope(m_node, n.prefix)) {
        value = xmlGetNsProp(m_node, xmlText(n.local), ns->href);
    }
    const QString result = fromXml(value);
    xmlFree(value);
    return result;
}

bool Element::hasAttribute(const QString &qualifiedName) const
{
    checked(m_node);
    const AttributeName n = splitName(qualifiedName);
    if (n.declaration)
        return declaredHere(m_node, n.prefix) != nullptr;
    if (n.prefix.isEmpty())
        return xmlHasNsProp(m_node, xmlText(n.local), nullptr) != nullptr;
    const xmlNs *ns = inScope(m_node, n.prefix);
    return ns && xmlHasNsProp(m_node, xmlText(n.local), ns->href) != nullptr;
}

void Element::remove() const
{
    xmlUnlinkNode(checked(m_node));
    xmlFreeNode(m_node);
}

void Document::Free::operator()(_xmlDoc *doc) const
{
    xmlFreeDoc(doc);
}

Document::Document() : m_doc(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")))
{
    if (!m_doc)
        throw Exception(QStringLiteral("Dokumenta XML ni mogoče ustvariti."));
    // The serializer writes the declaration's encoding as given here.
    m_doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>("utf-8"));
    // Element and attribute names are kept once, in the document's dictionary (freed with it).
    m_doc->dict = xmlDictCreate();
    if (!m_doc->dict)
        throw Exception(QStringLiteral("Dokumenta XML ni mogoče ustvariti."));
}

Document::~Document() = default;
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;

Element Document::bindRoot(const QString &name)
{
    const ElementName rootName(name);
    if (xmlNode *root = xmlDocGetRootElement(m_doc.get())) {
        if (!rootName.names(root))
            throw Exception(QStringLiteral("Dokument XML že ima korenski element '%1'.")
                                .arg(fromXml(root->name)));
        return Element(root);
    }
    xmlNode *root = xmlNewDocNodeEatName(
        m_doc.get(), nullptr, const_cast<xmlChar *>(rootName.interned(m_doc.get())), nullptr);
    if (!root)
        throw Exception(QStringLiteral("Elementa '%1' ni mogoče ustvariti.").arg(name));
    xmlDocSetRootElement(m_doc.get(), root);
    return Element(root);
}

Element Document::root() const
{
    return Element(xmlDocGetRootElement(m_doc.get()));
}

bool Document::holdsOnlyXmlCharacters() const
{
    return m_doc->_private == nullptr;
}

std::optional<Document> Document::read(const QByteArray &text)
{
    if (text.size() > INT_MAX)
        return std::nullopt;
    xmlDoc *doc = xmlReadMemory(text.constData(), int(text.size()), "dokument.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                    XML_PARSE_BIG_LINES);
    if (!doc)
        return std::nullopt;
    return Document(doc);
}

namespace {

// The last element in document order that starts on or before `line`.
void lastStartingBefore(xmlNode *node, long line, xmlNode *&found)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlGetLineNo(node) > line)
            return;
        found = node;
        lastStartingBefore(node->children, line, found);
    }
}

// The serializer's output, appended to one buffer that grows in place.
struct TextSink
{
    QByteArray text;
    bool failed = false;
};

int appendText(void *context, const char *bytes, int size)
{
    auto *sink = static_cast<TextSink *>(context);
    try {
        sink->text.append(bytes, size);
    } catch (...) {
        sink->failed = true; // out of memory: the serializer stops
        return -1;
    }
    return size;
}

} // namespace

Element Document::elementAtLine(int line) const
{
    xmlNode *found = nullptr;
    if (line > 0)
        lastStartingBefore(xmlDocGetRootElement(m_doc.get()), line, found);
    return Element(found);
}

QByteArray Document::toXml() const
{
    detail::ErrorCapture capture;
    TextSink sink;
    // Formatted: elements on their own lines, indented by two spaces (libxml2's default
    // indent). No encoder: the tree holds UTF-8 already and is written as it is, under the
    // declaration of the document's encoding.
    xmlSaveCtxt *save = xmlSaveToIO(&appendText, nullptr, &sink, nullptr, XML_SAVE_FORMAT);
    const bool written = save && xmlSaveDoc(save, m_doc.get()) >= 0;
    if (save)
        xmlSaveClose(save); // flushes the rest into the sink
    if (!written || sink.failed)
        throw Exception(QStringLiteral("Dokumenta XML ni mogoče zapisati v besedilo: %1")
                            .arg(capture.errors().join(QLatin1String("; "))));
    return std::move(sink.text);
}

void Document::save(const QString &path) const
{
    saveText(path, toXml());
}

void Document::saveText(const QString &path, const QByteArray &text)
{
    writeFileAtomically(path, text, ExistingFile::Replace);
}

} // namespace vardel::xml
