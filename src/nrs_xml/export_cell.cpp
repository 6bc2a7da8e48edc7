/*
 * Finds the report cell a failed export points at: firstReasonLine takes the line number from the
 * first validator reason that begins with "vrstica N:", and cellAtLine parses the exported text
 * again, climbs from the element on that line to the nearest enclosing element whose name ends in
 * "PostavkaInfo", and reads that element's row and column. An enclosing Porocilo marks the cell as
 * a sub-report's and supplies its reference number.
 */
#include "nrs_xml/export_cell.h"

#include <QRegularExpression>
#include <QString>

#include "xml/xml_document.h"

namespace vardel::nrs {

namespace {

// The text of the child element `name`, or an empty text.
QString childText(const xml::Element &parent, const char *name)
{
    const xml::Element child = parent.findChild(QLatin1StringView(name));
    return child.isNull() ? QString() : child.text().trimmed();
}

} // namespace

std::optional<int> firstReasonLine(const QStringList &reasons)
{
    // Anchored at the start, so a "vrstica N:" later in a reason is not taken; a number too large
    // for int is read by toInt as 0.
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
    const std::optional<xml::Document> doc = xml::Document::read(documentText);
    if (!doc)
        return std::nullopt;
    // The cell item (CAPostavkaInfo, PodrobnostiPostavkaInfo, ...) holding that line's element.
    xml::Element at = doc->elementAtLine(line);
    // The climb ends at the nearest item element, or in a null element above the root when no item
    // encloses the line.
    while (!at.isNull() && !at.name().endsWith(QLatin1String("PostavkaInfo")))
        at = at.parent();
    if (at.isNull())
        return std::nullopt;
    ExportCell cell;
    // A missing child gives an empty text, which toLongLong reads as 0.
    cell.row = childText(at, "VrsticaPostavke").toLongLong();
    cell.column = childText(at, "StolpecPostavke").toLongLong();
    // Only the nearest Porocilo counts; porocilo stays 0, since the text does not carry it.
    for (xml::Element up = at.parent(); !up.isNull(); up = up.parent()) {
        if (up.name() == QLatin1String("Porocilo")) {
            cell.subReport = true;
            cell.idPorocila = childText(up, "ReferencnaStevilkaPorocila").toLongLong();
            break;
        }
    }
    return cell;
}

} // namespace vardel::nrs
