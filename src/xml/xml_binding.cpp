/*
 * Implements the binding base classes' member accessors and list operations on top of
 * xml::Element. Reads look a child or attribute up without creating it, while writes go through
 * Element::child or setAttribute, which create it on first use. Unsigned numbers are parsed from
 * decimal text and written as decimal text. Indexes count only the children carrying the item tag,
 * in their current document order, because those children are listed again on each call.
 */
#include "xml/xml_binding.h"

#include "common/errors.h"

#include <charconv>

namespace vardel::xml {

namespace {

QLatin1StringView name(const char *n)
{
    return QLatin1StringView(n);
}

quint32 toUInt(const QString &text)
{
    bool ok = false;
    // An empty text fails here, so a missing member throws EConvertError rather than reading as 0.
    const quint32 value = text.toUInt(&ok, 10);
    if (!ok)
        throw EConvertError::notInteger(text);
    return value;
}

} // namespace

QString TXMLNode::textMember(const char *n) const
{
    const xml::Element child = m_element.findChild(name(n));
    return child.isNull() ? QString() : child.text();
}

void TXMLNode::setTextMember(const char *n, const QString &value)
{
    m_element.child(name(n)).setText(value);
}

void TXMLNode::setTextMember(const QString &n, const QString &value)
{
    m_element.child(n).setText(value);
}

quint32 TXMLNode::uintMember(const char *n) const
{
    return toUInt(textMember(n));
}

void TXMLNode::setUIntMember(const char *n, quint32 value)
{
    // Digits written straight as UTF-8: no QString made and converted for every number.
    char digits[16];
    // A quint32 has at most 10 digits, so 16 bytes are enough; e.g. 4294967295 gives end - digits
    // == 10.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_element.child(name(n)).setUtf8Text(QByteArrayView(digits, end - digits));
}

QString TXMLNode::attributeMember(const char *n) const
{
    return m_element.attribute(name(n));
}

void TXMLNode::setAttributeMember(const char *n, const QString &value)
{
    m_element.setAttribute(name(n), value);
}

quint32 TXMLNode::uintAttribute(const char *n) const
{
    return toUInt(attributeMember(n));
}

void TXMLNode::setUIntAttribute(const char *n, quint32 value)
{
    setAttributeMember(n, QString::number(value));
}

int TXMLNodeCollection::Count() const
{
    return int(element().childElements(m_itemTag).size());
}

xml::Element TXMLNodeCollection::itemAt(int index) const
{
    const QList<xml::Element> items = element().childElements(m_itemTag);
    if (index < 0 || index >= items.size())
        throw EListError::outOfBounds(index);
    return items[index];
}

void TXMLNodeCollection::Delete(int index)
{
    itemAt(index).remove();
}

int TXMLNodeCollection::Remove(const TXMLNode &item)
{
    // Elements compare by node pointer, so an item of another collection gives -1 and nothing is
    // removed.
    const int index = int(element().childElements(m_itemTag).indexOf(item.element()));
    if (index >= 0)
        item.element().remove();
    return index;
}

void TXMLNodeCollection::Clear()
{
    for (const xml::Element &item : element().childElements(m_itemTag))
        item.remove();
}

xml::Element TXMLNodeCollection::addItem()
{
    return element().appendChild(QLatin1StringView(m_itemTagName));
}

xml::Element TXMLNodeCollection::insertItem(int index)
{
    const QList<xml::Element> items = element().childElements(m_itemTag);
    // With 3 items, index 3 appends through addItem because there is no item to insert before;
    // index 4 throws.
    if (index == items.size())
        return addItem();
    if (index < 0 || index > items.size())
        throw EListError::outOfBounds(index);
    return element().insertChildBefore(m_itemTag, items[index]);
}

} // namespace vardel::xml
