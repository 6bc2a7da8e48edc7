#include "nrs_xml/export_cell.h"

#include <QRegularExpression>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace vardel::nrs {

namespace {

QString nameOf(const xmlNode *node)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(node->name));
}

// The text of the child element `name`, or an empty text.
QString childText(const xmlNode *parent, const char *name)
{
    for (const xmlNode *child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || nameOf(child) != QLatin1String(name))
            continue;
        xmlChar *content = xmlNodeGetContent(child);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
        xmlFree(content);
        return text.trimmed();
    }
    return {};
}

// The last element in document order that starts on or before `line`: the innermost element
// the line belongs to (the serializer puts every element on a line of its own).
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

} // namespace

std::optional<int> firstReasonLine(const QStringList &reasons)
{
    static const QRegularExpression pattern(QStringLiteral("^vrstica (\\d+):"));
    for (const QString &reason : reasons) {
        const QRegularExpressionMatch match = pattern.match(reason);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return std::nullopt;
}

std::optional<ExportCell> cellAtLine(const QByteArray &documentText, int line)
{
    if (line <= 0 || documentText.size() > INT_MAX)
        return std::nullopt;
    // Our own document: read without the network, without entities, without error output.
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc *)> doc(
        xmlReadMemory(documentText.constData(), int(documentText.size()), "dokument.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                          XML_PARSE_BIG_LINES),
        xmlFreeDoc);
    if (!doc)
        return std::nullopt;
    xmlNode *at = nullptr;
    lastStartingBefore(xmlDocGetRootElement(doc.get()), line, at);
    // The cell item (CAPostavkaInfo, PodrobnostiPostavkaInfo, ...) holding that element.
    while (at &&
           !(at->type == XML_ELEMENT_NODE && nameOf(at).endsWith(QLatin1String("PostavkaInfo"))))
        at = at->parent;
    if (!at)
        return std::nullopt;
    ExportCell cell;
    cell.row = childText(at, "VrsticaPostavke").toLongLong();
    cell.column = childText(at, "StolpecPostavke").toLongLong();
    for (const xmlNode *up = at->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent) {
        if (nameOf(up) == QLatin1String("Porocilo")) {
            cell.subReport = true;
            cell.idPorocila = childText(up, "ReferencnaStevilkaPorocila").toLongLong();
            break;
        }
    }
    return cell;
}

} // namespace vardel::nrs
