#pragma once

// Internal to the sheets library: attribute access for the xlsx XML parts read
// with QXmlStreamReader. Not for use outside src/sheets.

#include <QStringView>

class QXmlStreamReader;

namespace sheets::detail {

// An OOXML boolean attribute value: "1", "true" or "on" (any case) is true.
bool xmlBool(QStringView value);

// The value of an attribute of the current element by local name, whatever its
// namespace; empty when the element has no such attribute.
QStringView attr(const QXmlStreamReader& xml, QStringView localName);

// True when the current element has the attribute, whatever its namespace.
bool hasAttr(const QXmlStreamReader& xml, QStringView localName);

} // namespace sheets::detail
