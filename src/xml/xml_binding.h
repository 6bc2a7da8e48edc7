#pragma once
// The base of the documents' binding classes: one class per element type, with one accessor
// per attribute or child element, over an element of an xml::Document. A binding object is a
// handle: copying one copies the handle, and it stays valid while its document lives and the
// element is not deleted from a collection.
//
// Writing a member creates its element (or attribute) the first time and replaces its text
// afterwards, so the order of first writes is the document order. Reading a child element
// member creates the child when it is missing; reading a text or attribute member never
// creates anything and gives empty text (or, for a number, a conversion error) when absent.
// Unsigned integer members are written as decimal digits.

#include "xml/xml_document.h"

#include <QString>

namespace vardel::xml {

// Base of every binding class: member access on the bound element.
class TXMLNode
{
public:
    TXMLNode() = default;
    explicit TXMLNode(Element element) : m_element(element) {}

    Element element() const { return m_element; }
    bool isNull() const { return m_element.isNull(); }

protected:
    QString textMember(const char *name) const;
    void setTextMember(const char *name, const QString &value);
    void setTextMember(const QString &name, const QString &value);
    // Throws EConvertError when the text is not an unsigned number.
    quint32 uintMember(const char *name) const;
    void setUIntMember(const char *name, quint32 value);
    QString attributeMember(const char *name) const;
    void setAttributeMember(const char *name, const QString &value);
    quint32 uintAttribute(const char *name) const;
    void setUIntAttribute(const char *name, quint32 value);
    // The child of that name bound to T, created when missing.
    template <class T> T elementMember(const char *name) const
    {
        return T(m_element.child(QLatin1StringView(name)));
    }

private:
    Element m_element;
};

// Base of the list elements: their items are the children with the item tag; other children
// are not counted, deleted or cleared. An index outside the items throws EListError.
class TXMLNodeCollection : public TXMLNode
{
public:
    int Count() const;
    // Removes the item at a 0-based index.
    void Delete(int index);
    // Removes the given item; returns the index it had, or -1 when it is not an item here.
    int Remove(const TXMLNode &item);
    // Removes every item.
    void Clear();
    const QString &ItemTag() const { return m_itemTag; }

protected:
    // `itemTag` is a literal: it is kept as it is.
    TXMLNodeCollection(Element element, const char *itemTag)
        : TXMLNode(element), m_itemTagName(itemTag), m_itemTag(QLatin1String(itemTag))
    {
    }
    Element itemAt(int index) const;
    Element addItem();
    Element insertItem(int index);

private:
    const char *m_itemTagName;
    QString m_itemTag;
};

// A list element whose items are bound to Item.
template <class Item> class TXMLCollection : public TXMLNodeCollection
{
public:
    // The item at a 0-based index.
    Item Items(int index) const { return Item(itemAt(index)); }
    Item operator[](int index) const { return Items(index); }
    // Appends a new item after the existing children.
    Item Add() { return Item(addItem()); }
    // A new item placed before the item at `index` (index == Count() appends).
    Item Insert(int index) { return Item(insertItem(index)); }

protected:
    using TXMLNodeCollection::TXMLNodeCollection;
};

} // namespace vardel::xml
