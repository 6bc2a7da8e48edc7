#include "xml/xml_document.h"

#include "common/errors.h"
#include "common/file_writer.h"
#include "xml/libxml_support.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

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

xmlNode *newElement(xmlNode *parent, const QString &name)
{
    const QByteArray utf8 = checkedName(name, "elementa");
    // No content argument: xmlNewDocNode would read it as markup.
    xmlNode *node = xmlNewDocNode(parent->doc, nullptr, xmlText(utf8), nullptr);
    if (!node)
        throw Exception(QStringLiteral("Elementa '%1' ni mogoče ustvariti.").arg(name));
    return node;
}

bool hasName(const xmlNode *node, const xmlChar *name)
{
    return node->type == XML_ELEMENT_NODE && node->ns == nullptr && xmlStrEqual(node->name, name);
}

bool hasName(const xmlNode *node, const QByteArray &name)
{
    return hasName(node, xmlText(name));
}

// A name given in Latin-1, as libxml2 takes it: used as it stands when it is a plain name of
// ASCII letters, digits, '_', '-' and '.' (not starting with a digit, '-' or '.'); anything
// else goes the way of a QString name, with its full check.
class PlainName
{
public:
    explicit PlainName(QLatin1StringView name)
    {
        const qsizetype size = name.size();
        m_plain = size > 0 && size < qsizetype(sizeof m_text);
        for (qsizetype i = 0; m_plain && i < size; ++i) {
            const char c = name[i].toLatin1();
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
            m_plain = letter || (i > 0 && other);
            m_text[i] = c;
        }
        if (m_plain)
            m_text[size] = '\0';
    }
    bool plain() const { return m_plain; }
    const xmlChar *text() const { return reinterpret_cast<const xmlChar *>(m_text); }

private:
    char m_text[64];
    bool m_plain = false;
};

xmlNode *newElement(xmlNode *parent, const xmlChar *name)
{
    xmlNode *node = xmlNewDocNode(parent->doc, nullptr, name, nullptr);
    if (!node)
        throw Exception(QStringLiteral("Elementa '%1' ni mogoče ustvariti.").arg(fromXml(name)));
    return node;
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

QString Element::name() const
{
    return fromXml(checked(m_node)->name);
}

Element Element::child(const QString &name) const
{
    Element existing = findChild(name);
    return existing.isNull() ? appendChild(name) : existing;
}

Element Element::child(QLatin1StringView name) const
{
    Element existing = findChild(name);
    return existing.isNull() ? appendChild(name) : existing;
}

Element Element::findChild(QLatin1StringView name) const
{
    const PlainName plain(name);
    if (!plain.plain())
        return findChild(QString(name));
    for (xmlNode *c = checked(m_node)->children; c; c = c->next) {
        if (hasName(c, plain.text()))
            return Element(c);
    }
    return Element();
}

Element Element::appendChild(QLatin1StringView name) const
{
    const PlainName plain(name);
    if (!plain.plain())
        return appendChild(QString(name));
    return Element(xmlAddChild(checked(m_node), newElement(m_node, plain.text())));
}

Element Element::findChild(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    for (xmlNode *c = checked(m_node)->children; c; c = c->next) {
        if (hasName(c, utf8))
            return Element(c);
    }
    return Element();
}

Element Element::appendChild(const QString &name) const
{
    xmlNode *node = newElement(checked(m_node), name);
    return Element(xmlAddChild(m_node, node));
}

Element Element::insertChildBefore(const QString &name, const Element &before) const
{
    if (before.isNull() || before.m_node->parent != checked(m_node))
        throw Exception(QStringLiteral("Element '%1' ni podrejen elementu '%2'.")
                            .arg(before.isNull() ? QString() : before.name(), this->name()));
    xmlNode *node = newElement(m_node, name);
    return Element(xmlAddPrevSibling(before.m_node, node));
}

QList<Element> Element::childElements(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    QList<Element> result;
    for (xmlNode *c = checked(m_node)->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && (name.isEmpty() || hasName(c, utf8)))
            result.append(Element(c));
    }
    return result;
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
    // Names in a dictionary of the document: a report repeats a few names on a million
    // elements. The document frees it.
    m_doc->dict = xmlDictCreate();
    if (!m_doc->dict)
        throw Exception(QStringLiteral("Dokumenta XML ni mogoče ustvariti."));
}

Document::~Document() = default;
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;

Element Document::bindRoot(const QString &name)
{
    if (xmlNode *root = xmlDocGetRootElement(m_doc.get())) {
        if (!hasName(root, name.toUtf8()))
            throw Exception(QStringLiteral("Dokument XML že ima korenski element '%1'.")
                                .arg(fromXml(root->name)));
        return Element(root);
    }
    const QByteArray utf8 = checkedName(name, "elementa");
    xmlNode *root = xmlNewDocNode(m_doc.get(), nullptr, xmlText(utf8), nullptr);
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

namespace {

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
