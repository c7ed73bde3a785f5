/*
 * Reads the current element's attributes by local name, ignoring namespaces, and returns the first
 * match. xmlBool parses OOXML boolean text.
 */
#include "sheets/XmlAttributes.h"

#include <QXmlStreamReader>

namespace sheets::detail {

bool xmlBool(QStringView v) {
    // An empty view, which is what an absent attribute gives, is false.
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0 || v.compare(u"on", Qt::CaseInsensitive) == 0;
}

QStringView attr(const QXmlStreamReader& xml, QStringView localName) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return a.value();
    return {};
}

bool hasAttr(const QXmlStreamReader& xml, QStringView localName) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return true;
    return false;
}

} // namespace sheets::detail
