// XSPF playlists: the text of each track's <location>, a URI reference. A file: URI
// names its path; a relative reference is resolved against the xml:base in force, or
// else the list's own location; a URI of any other scheme is kept. The text is UTF-8,
// its references decoded on reading and escaped again on writing, its percent-escapes
// as a file URI in an M3U list has them.

#include "Formats.h"
#include "XmlScanner.h"

namespace dorvane::tool {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of reference's scheme before its ":", 0 when it has none. A single letter is
// a drive, not a scheme.
std::size_t SchemeLength(std::string_view reference) {
    if (reference.empty() || !IsLetter(reference[0])) {
        return 0;
    }
    std::size_t i = 1;
    while (i < reference.size() &&
           (IsLetter(reference[i]) || (reference[i] >= '0' && reference[i] <= '9') ||
            reference[i] == '+' || reference[i] == '-' || reference[i] == '.')) {
        ++i;
    }
    return i >= 2 && i < reference.size() && reference[i] == ':' ? i : 0;
}

std::string_view DirectoryOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Where relative references start under the bases in force.
struct Base {
    std::string directory;  // "" the list's; absolute, or relative to the list's
    bool foreign = false;   // another scheme: nothing relative to it is a file here
};

// Whether a reference's path starts at a root. A backslash separates as a slash does, as it
// does when a path is written back: "\\x" read relative would be written "//x", rooted.
bool IsRooted(std::string_view path) { return path[0] == '/' || path[0] == '\\'; }

// base as the next xml:base makes it.
Base Resolved(const Base& outer, std::string_view reference) {
    std::string path;
    FileUriForm form;
    const std::size_t scheme = SchemeLength(reference);
    if (scheme != 0) {
        if (EqualIgnoringCase(reference.substr(0, scheme), "file") &&
            DecodeFileUri(reference, path, form)) {
            return Base{std::string(DirectoryOf(path)), false};
        }
        return Base{"", true};
    }
    if (reference.empty() || !DecodeUriReference(reference, path, form)) {
        return outer;
    }
    if (IsRooted(path)) {
        return Base{std::string(DirectoryOf(path)), false};
    }
    return Base{outer.directory + std::string(DirectoryOf(path)), outer.foreign};
}

class XspfHandler : public XmlHandler {
public:
    XspfHandler(std::string_view content, std::vector<FormatEntry>& entries)
        : m_Content(content), m_Entries(entries) {}

    void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes,
                      std::size_t) override {
        Element element{name, m_Open.empty() ? Base{} : m_Open.back().base};
        for (const XmlAttribute& attribute : attributes) {
            std::string value;
            if (attribute.name == "xml:base" &&
                DecodeXmlText(m_Content.substr(attribute.valueStart, attribute.valueLength),
                              value)) {
                element.base = Resolved(element.base, value);
            }
        }
        if (!m_Open.empty()) {
            m_Open.back().simple = false;
        }
        m_Root = m_Root.empty() ? std::string(name) : m_Root;
        m_Open.push_back(std::move(element));
    }

    void EndElement() override {
        const Element element = std::move(m_Open.back());
        m_Open.pop_back();
        if (element.name == "location" && !m_Open.empty() && m_Open.back().name == "track" &&
            element.simple && element.texts == 1) {
            Take(element);
        }
    }

    void Text(std::size_t start, std::size_t length, bool cdata, std::size_t line) override {
        Element& element = m_Open.back();
        ++element.texts;
        element.start = start;
        element.length = length;
        element.cdata = cdata;
        element.line = line;
    }

    void Markup() override { m_Open.back().simple = false; }

    const std::string& Root() const { return m_Root; }

private:
    struct Element {
        std::string_view name;
        Base base;
        bool simple = true;  // no element, comment or instruction inside
        int texts = 0;
        std::size_t start = 0;
        std::size_t length = 0;
        bool cdata = false;
        std::size_t line = 0;
    };

    void Take(const Element& element) {
        std::size_t start = element.start;
        std::size_t end = element.start + element.length;
        while (start < end && IsSpace(m_Content[start])) {
            ++start;
        }
        while (end > start && IsSpace(m_Content[end - 1])) {
            --end;
        }
        const std::string_view raw = m_Content.substr(start, end - start);
        std::string reference;
        if (raw.empty() ||
            (element.cdata ? (reference.assign(raw), false) : !DecodeXmlText(raw, reference))) {
            return;
        }
        FormatEntry entry;
        entry.line =
            LineOf(m_Content.substr(element.start), start - element.start) + element.line - 1;
        entry.start = start;
        entry.length = raw.size();
        entry.utf8 = true;
        entry.form.xmlText = !element.cdata;
        const std::size_t scheme = SchemeLength(reference);
        if (scheme != 0) {
            if (EqualIgnoringCase(reference.substr(0, scheme), "file") &&
                DecodeFileUri(reference, entry.path, entry.form.uri)) {
                entry.form.spelling = PathSpelling::FileUri;
            } else {
                entry.kept = true;
            }
        } else if (DecodeUriReference(reference, entry.path, entry.form.uri) &&
                   !entry.path.empty() && !element.base.foreign) {
            entry.form.spelling = PathSpelling::UriReference;
            if (!IsRooted(entry.path)) {
                entry.directory = element.base.directory;
            }
        } else {
            entry.kept = true;
        }
        if (entry.kept) {
            entry.path.clear();
        }
        m_Entries.push_back(std::move(entry));
    }

    std::string_view m_Content;
    std::vector<FormatEntry>& m_Entries;
    std::vector<Element> m_Open;
    std::string m_Root;
};

class XspfReader : public ListFormat {
public:
    const char* Name() const override { return "XSPF"; }

    bool Read(std::string_view content, bool, std::vector<FormatEntry>& entries,
              Refusal& refusal) const override {
        XspfHandler handler(content, entries);
        if (!ScanXml(content, false, handler, refusal)) {
            return false;
        }
        if (handler.Root() != "playlist") {
            refusal = {1, "not an XSPF playlist: its root element is <" + handler.Root() + ">"};
            return false;
        }
        return true;
    }

    bool Write(const FormatEntry& entry, std::string_view path, std::string& text) const override {
        text = SpellPath(entry, path);
        if (!IsXmlText(text)) {
            return false;  // bytes that are not UTF-8 would break the document
        }
        // The reader trims the text: spaces at its ends are written as references.
        if (!entry.form.xmlText) {
            return text.find("]]>") == std::string::npos &&  // inside CDATA
                   (text.empty() || (!IsSpace(text.front()) && !IsSpace(text.back())));
        }
        std::size_t first = 0;
        while (first < text.size() && IsSpace(text[first])) {
            ++first;
        }
        std::size_t end = text.size();
        while (end > first && IsSpace(text[end - 1])) {
            --end;
        }
        std::string escaped;
        for (std::size_t i = 0; i < first; ++i) {
            escaped += "&#" + std::to_string(static_cast<int>(text[i])) + ";";
        }
        escaped += EscapeXml(std::string_view(text).substr(first, end - first), '\0');
        for (std::size_t i = end; i < text.size(); ++i) {
            escaped += "&#" + std::to_string(static_cast<int>(text[i])) + ";";
        }
        text = std::move(escaped);
        return true;
    }
};

}  // namespace

const ListFormat& XspfFormat() {
    static const XspfReader format;
    return format;
}

}  // namespace dorvane::tool
