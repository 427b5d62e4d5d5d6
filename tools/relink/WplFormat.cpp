// WPL and ASX playlists: the src attribute of each <media> element (WPL), the href of
// each <ref> (ASX, whose element and attribute names go in any case). The values are
// UTF-8 with XML's escaping; a path is in Windows form, "\" between its parts, relative
// to the list or absolute; a file: URI names its path; other URLs are kept.

#include "Formats.h"
#include "XmlScanner.h"

namespace dorvane::tool {

namespace {

class MediaHandler : public XmlHandler {
public:
    MediaHandler(std::string_view content, std::vector<FormatEntry>& entries, const char* element,
                 const char* attribute, bool ignoreCase)
        : m_Content(content),
          m_Entries(entries),
          m_Element(element),
          m_Attribute(attribute),
          m_IgnoreCase(ignoreCase) {}

    void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes,
                      std::size_t line) override {
        m_Root = m_Root.empty() ? std::string(name) : m_Root;
        if (!Same(name, m_Element)) {
            return;
        }
        for (const XmlAttribute& attribute : attributes) {
            std::string value;
            if (!Same(attribute.name, m_Attribute) ||
                !DecodeXmlText(m_Content.substr(attribute.valueStart, attribute.valueLength),
                               value) ||
                value.empty()) {
                continue;
            }
            FormatEntry entry;
            entry.line = LineAt(attribute.valueStart, line);
            entry.start = attribute.valueStart;
            entry.length = attribute.valueLength;
            entry.form.xmlAttributeQuote = attribute.quote;
            ReadPathText(value, true, entry);
#if !defined(_WIN32)
            // "\" separates the parts of a Windows path; the system here reads "/".
            if (entry.form.spelling == PathSpelling::Plain &&
                entry.path.find('\\') != std::string::npos) {
                entry.form.backslashes = true;
                for (char& c : entry.path) {
                    c = c == '\\' ? '/' : c;
                }
            }
#endif
            m_Entries.push_back(std::move(entry));
        }
    }

    void EndElement() override {}
    void Text(std::size_t, std::size_t, bool, std::size_t) override {}
    void Markup() override {}

    const std::string& Root() const { return m_Root; }

private:
    bool Same(std::string_view a, std::string_view b) const {
        return m_IgnoreCase ? EqualIgnoringCase(a, b) : a == b;
    }

    // The line of position, inside a tag that begins on line tagLine.
    std::size_t LineAt(std::size_t position, std::size_t tagLine) const {
        std::size_t start = position;
        while (start > 0 && m_Content[start - 1] != '<') {
            --start;
        }
        return tagLine + LineOf(m_Content.substr(start), position - start) - 1;
    }

    std::string_view m_Content;
    std::vector<FormatEntry>& m_Entries;
    const char* m_Element;
    const char* m_Attribute;
    bool m_IgnoreCase;
    std::string m_Root;
};

class MediaReader : public ListFormat {
public:
    MediaReader(const char* name, const char* root, const char* element, const char* attribute,
                bool ignoreCase)
        : m_Name(name),
          m_RootName(root),
          m_Element(element),
          m_Attribute(attribute),
          m_IgnoreCase(ignoreCase) {}

    const char* Name() const override { return m_Name; }

    bool Read(std::string_view content, bool, std::vector<FormatEntry>& entries,
              Refusal& refusal) const override {
        MediaHandler handler(content, entries, m_Element, m_Attribute, m_IgnoreCase);
        if (!ScanXml(content, m_IgnoreCase, handler, refusal)) {
            return false;
        }
        const bool rootFits = m_IgnoreCase ? EqualIgnoringCase(handler.Root(), m_RootName)
                                           : handler.Root() == m_RootName;
        if (!rootFits) {
            refusal = {1, std::string("not a ") + m_Name + " playlist: its root element is <" +
                              handler.Root() + ">"};
            return false;
        }
        return true;
    }

    bool Write(const FormatEntry& entry, std::string_view path, std::string& text) const override {
        text = SpellPath(entry, path);
        if (!IsXmlText(text)) {
            return false;  // bytes that are not UTF-8 would break the document
        }
        text = EscapeXml(text, entry.form.xmlAttributeQuote);
        return true;
    }

private:
    const char* m_Name;
    const char* m_RootName;
    const char* m_Element;
    const char* m_Attribute;
    bool m_IgnoreCase;
};

}  // namespace

const ListFormat& WplFormat() {
    static const MediaReader format("WPL", "smil", "media", "src", false);
    return format;
}

const ListFormat& AsxFormat() {
    static const MediaReader format("ASX", "asx", "ref", "href", true);
    return format;
}

}  // namespace dorvane::tool
