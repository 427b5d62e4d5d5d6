#ifndef DORVANE_TOOLS_RELINK_XMLSCANNER_H
#define DORVANE_TOOLS_RELINK_XMLSCANNER_H

// A small XML scanner for the XML playlists: it checks that a document is well-formed
// (elements nested, attributes quoted and unique, references known, names sound, text
// valid UTF-8) and tells a handler where each element, attribute value and run of text
// lies in the bytes, so that a path can be replaced and every other byte kept. The text
// is UTF-8; a declaration of any other encoding is refused. There is no DTD: a document
// type with an internal subset, which could define entities, is refused too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ListFormat.h"

namespace dorvane::tool {

struct XmlAttribute {
    std::string_view name;
    std::size_t valueStart;  // the raw value, between its quotes
    std::size_t valueLength;
    char quote;  // '"' or '\''
};

class XmlHandler {
public:
    // An element opens; an empty-element tag is followed at once by its EndElement.
    virtual void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes,
                              std::size_t line) = 0;
    virtual void EndElement() = 0;
    // A run of character data inside an element, raw (references not decoded), or a
    // CDATA section's content.
    virtual void Text(std::size_t start, std::size_t length, bool cdata, std::size_t line) = 0;
    // A comment or a processing instruction inside an element.
    virtual void Markup() = 0;

protected:
    ~XmlHandler() = default;
};

// Scans content. ignoreCase: element names match their end tags without regard to ASCII
// case (ASX, whose writers mix cases). False, with refusal filled at the line of the
// fault, when content is not a well-formed UTF-8 document.
bool ScanXml(std::string_view content, bool ignoreCase, XmlHandler& handler, Refusal& refusal);

// Raw character data or an attribute value with its character references and the five
// entities decoded. False for a reference that is not one of those, or a "&" without one.
bool DecodeXmlText(std::string_view raw, std::string& text);

// text escaped for character data (quote '\0': & < >) or for an attribute value between
// quote (& < and the quote; tabs and line ends as references, which a reader keeps).
std::string EscapeXml(std::string_view text, char quote);

// True for valid UTF-8 without the control characters that XML does not allow.
bool IsXmlText(std::string_view text);

}  // namespace dorvane::tool

#endif
