// The XML scanner: one pass over the bytes, a stack of open elements, a handler told of
// what it meets.

#include "XmlScanner.h"

#include <algorithm>
#include <cstdint>

namespace dorvane::tool {

namespace {

// These are the only four bytes XML treats as white space.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Every byte from 0x80 up is accepted, so a multibyte name character passes byte by byte. Its
// validity comes from the UTF-8 pass in Run, not from here. Digits, '-' and '.' may follow but not
// begin a name.
bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || byte >= 0x80;
}

bool IsNameByte(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The length of the UTF-8 sequence at text[i] of an allowed character, 0 when there is none.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    // ASCII control bytes other than tab, LF and CR are refused as characters XML forbids.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r' ? 1 : 0;
    }
    std::size_t length = 0;
    std::uint32_t value = 0;
    // The lead byte fixes the length and its payload bits. C0, C1 and F5 upward never begin a
    // sequence: C0 and C1 could only encode overlong two-byte forms.
    if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2;
        value = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        length = 3;
        value = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4;
        value = byte & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits. Example: E2 82 AC gives 0x2, then 0x82, then
        // 0x20AC; that is at least 0x800, so the length 3 is returned.
        value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms are refused. A two-byte form is always shortest, because leads from C2 give
    // at least 0x80.
    const bool shortest =
        (length == 3 && value >= 0x800) || (length == 4 && value >= 0x10000) || length == 2;
    // Surrogates, U+FFFE, U+FFFF, and values past 0x10FFFF (an F4 lead with a high second byte)
    // are refused.
    const bool allowed = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) &&
                         value != 0xFFFE && value != 0xFFFF;
    return shortest && allowed ? length : 0;
}

void AppendUtf8(std::string& text, std::uint32_t value) {
    // Only values that DecodeReference has already checked reach this function. Example: 0xE9
    // becomes C3 A9.
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        text += static_cast<char>(0xC0 | (value >> 6));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += static_cast<char>(0xE0 | (value >> 12));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (value >> 18));
        text += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// A reference's text between "&" and ";" decoded onto text; false for an unknown one.
bool DecodeReference(std::string_view name, std::string& text) {
    // The five predefined entities are matched byte for byte, so "&AMP;" falls through to the
    // numeric path and fails.
    static const struct {
        const char* name;
        char value;
    } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kEntities) {
        if (name == entity.name) {
            text += entity.value;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return false;
    }
    // Only a lowercase 'x' marks hex. "&#X41;" fails because 'X' is not a decimal digit.
    const bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // At most eight digits keeps the value within 32 bits, whether "FFFFFFFF" or "99999999".
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * (hex ? 16 : 10) + digit;
    }
    // This is XML's set of allowed characters, so "&#0;" or "&#xD800;" is refused even though its
    // digits are sound.
    const bool allowed =
        value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
        (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
    if (!allowed) {
        return false;
    }
    AppendUtf8(text, value);
    return true;
}

// Line numbers of positions met in increasing order.
class LineCounter {
public:
    explicit LineCounter(std::string_view content) : m_Content(content) {}
    // Moving forward costs only the bytes between calls. A position behind the last one restarts
    // the count from the beginning.
    std::size_t At(std::size_t position) {
        if (position < m_Position) {
            m_Position = 0;
            m_Line = 1;
        }
        for (; m_Position < position && m_Position < m_Content.size(); ++m_Position) {
            const char c = m_Content[m_Position];
            // CR LF counts as one line end: the CR is skipped and the LF counts. A lone CR counts
            // by itself.
            if (c == '\n' || (c == '\r' && (m_Position + 1 >= m_Content.size() ||
                                            m_Content[m_Position + 1] != '\n'))) {
                ++m_Line;
            }
        }
        return m_Line;
    }

private:
    std::string_view m_Content;
    std::size_t m_Position = 0;
    std::size_t m_Line = 1;
};

class Scanner {
public:
    Scanner(std::string_view content, bool ignoreCase, XmlHandler& handler, Refusal& refusal)
        : m_Text(content),
          m_IgnoreCase(ignoreCase),
          m_Handler(handler),
          m_Refusal(refusal),
          m_Lines(content) {}

    bool Run() {
        // The byte order mark is skipped, but every position stays an offset into the whole
        // content, the three bytes included.
        if (m_Text.substr(0, 3) == "\xEF\xBB\xBF") {
            m_At = 3;
        }
        // The declaration first: one of another encoding is refused as such.
        if (m_Text.substr(m_At, 5) == "<?xml" && m_At + 5 < m_Text.size() &&
            IsSpace(m_Text[m_At + 5]) && !Declaration()) {
            return false;
        }
        // The whole text is validated once, and m_At is left untouched. Later steps can then work
        // on bytes, knowing every character is allowed.
        for (std::size_t i = m_At; i < m_Text.size();) {
            const std::size_t length = CharacterLength(m_Text, i);
            if (length == 0) {
                return Fail(i, "a byte that is not UTF-8 text (or a character XML forbids)");
            }
            i += length;
        }
        bool rootSeen = false;
        // Each branch either moves m_At past what it read or fails, so the loop always ends. The
        // prefixes are tested from longest to shortest, so that "<!--", "<![CDATA[", "<!DOCTYPE",
        // "<?" and "</" are not taken for start tags.
        while (m_At < m_Text.size()) {
            if (m_Text[m_At] != '<') {
                if (!CharacterData(!m_Open.empty())) {
                    return false;
                }
                continue;
            }
            const std::string_view rest = m_Text.substr(m_At);
            bool done = false;
            if (rest.substr(0, 4) == "<!--") {
                done = Comment();
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                done = !m_Open.empty() ? Cdata() : Fail(m_At, "a CDATA section outside the root");
            } else if (rest.substr(0, 9) == "<!DOCTYPE") {
                done = !rootSeen ? DocumentType() : Fail(m_At, "a document type after the root");
            } else if (rest.substr(0, 2) == "<?") {
                done = Instruction();
            } else if (rest.substr(0, 2) == "</") {
                done = EndTag();
            } else if (m_Open.empty() && rootSeen) {
                done = Fail(m_At, "a second root element");
            } else {
                rootSeen = true;
                done = StartTag();
            }
            if (!done) {
                return false;
            }
        }
        if (!m_Open.empty()) {
            return Fail(m_Text.size(),
                        "the element <" + std::string(m_Open.back()) + "> is not closed");
        }
        // An empty or all-space document fails here.
        return rootSeen || Fail(m_Text.size(), "no root element");
    }

private:
    // Returns false every time, so callers can write "return Fail(...)". The line comes from the
    // position in the whole text.
    bool Fail(std::size_t position, std::string reason) {
        m_Refusal.line = m_Lines.At(position);
        m_Refusal.reason = "XML that is not well-formed: " + reason;
        return false;
    }

    void SkipSpace() {
        while (m_At < m_Text.size() && IsSpace(m_Text[m_At])) {
            ++m_At;
        }
    }

    // On failure m_At stays where it was. On success it ends on the first byte that is not a name
    // byte.
    bool Name(std::string_view& name) {
        const std::size_t start = m_At;
        if (m_At >= m_Text.size() || !IsNameStart(m_Text[m_At])) {
            return false;
        }
        while (m_At < m_Text.size() && IsNameByte(m_Text[m_At])) {
            ++m_At;
        }
        name = m_Text.substr(start, m_At - start);
        return true;
    }

    // name = "value" pairs up to end ("?>", or ">" / "/>" with tag); the values checked.
    bool Attributes(std::vector<XmlAttribute>& attributes) {
        // The loop stops with m_At on '>', '/' or '?' without consuming it. The caller decides
        // which of these may close its tag.
        while (true) {
            const std::size_t before = m_At;
            SkipSpace();
            if (m_At >= m_Text.size()) {
                return Fail(m_At, "a tag that is not closed");
            }
            const char c = m_Text[m_At];
            if (c == '>' || c == '/' || c == '?') {
                return true;
            }
            XmlAttribute attribute{};
            // Each attribute needs white space before it: in <a x="1"y="2"> the scan fails at y.
            if (before == m_At) {
                return Fail(m_At, "no space before an attribute");
            }
            if (!Name(attribute.name)) {
                return Fail(m_At, "an attribute without a sound name");
            }
            SkipSpace();
            if (m_At >= m_Text.size() || m_Text[m_At] != '=') {
                return Fail(m_At, "an attribute without a value");
            }
            ++m_At;
            SkipSpace();
            if (m_At >= m_Text.size() || (m_Text[m_At] != '"' && m_Text[m_At] != '\'')) {
                return Fail(m_At, "an attribute value without quotes");
            }
            attribute.quote = m_Text[m_At++];
            // The value runs to the next quote of the same kind, so the other quote may appear
            // inside it.
            const std::size_t close = m_Text.find(attribute.quote, m_At);
            if (close == std::string_view::npos) {
                return Fail(m_At, "an attribute value that is not closed");
            }
            const std::string_view value = m_Text.substr(m_At, close - m_At);
            std::string decoded;
            // The decoded text is used only to check the value. The attribute keeps raw offsets,
            // so a handler decodes for itself, and a writer can replace exactly the raw bytes.
            if (value.find('<') != std::string_view::npos || !DecodeXmlText(value, decoded)) {
                return Fail(m_At, "an attribute value with \"<\" or an unknown reference");
            }
            // The names are compared byte for byte, whether or not case is ignored.
            for (const XmlAttribute& other : attributes) {
                if (other.name == attribute.name) {
                    return Fail(m_At, "the attribute " + std::string(attribute.name) + " twice");
                }
            }
            attribute.valueStart = m_At;
            attribute.valueLength = value.size();
            attributes.push_back(attribute);
            m_At = close + 1;
        }
    }

    bool Declaration() {
        const std::size_t start = m_At;
        m_At += 5;
        std::vector<XmlAttribute> attributes;
        if (!Attributes(attributes)) {
            return false;
        }
        if (m_Text.substr(m_At, 2) != "?>") {
            return Fail(m_At, "an XML declaration that is not closed");
        }
        m_At += 2;
        for (const XmlAttribute& attribute : attributes) {
            const std::string_view value =
                m_Text.substr(attribute.valueStart, attribute.valueLength);
            // Only the encoding is checked, and case is ignored, so "utf-8" passes. US-ASCII is
            // accepted because it is a subset of UTF-8.
            if (attribute.name == "encoding" && !EqualIgnoringCase(value, "UTF-8") &&
                !EqualIgnoringCase(value, "US-ASCII")) {
                // The refusal is set here rather than through Fail, so this reason has no "not
                // well-formed" prefix. Its line is that of the declaration.
                m_Refusal.line = m_Lines.At(start);
                m_Refusal.reason =
                    "the XML declares the encoding " + std::string(value) + "; only UTF-8 is read";
                return false;
            }
        }
        return true;
    }

    bool CharacterData(bool inside) {
        const std::size_t start = m_At;
        // When no '<' follows, npos is clamped to the size, so trailing text runs to the end.
        const std::size_t end = std::min(m_Text.find('<', m_At), m_Text.size());
        const std::string_view raw = m_Text.substr(start, end - start);
        m_At = end;
        // Outside the root only white space may appear, and the handler is not told of it.
        if (!inside) {
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (!IsSpace(raw[i])) {
                    return Fail(start + i, "text outside the root element");
                }
            }
            return true;
        }
        std::string decoded;
        if (!DecodeXmlText(raw, decoded)) {
            return Fail(start + raw.find('&'), "an unknown reference or a lone \"&\"");
        }
        if (raw.find("]]>") != std::string_view::npos) {
            return Fail(start + raw.find("]]>"), "\"]]>\" in text");
        }
        // The handler gets the raw span and a false CDATA flag, never the decoded text.
        m_Handler.Text(start, raw.size(), false, m_Lines.At(start));
        return true;
    }

    bool Comment() {
        const std::size_t start = m_At;
        // The search begins after "<!--", and any "--" must be the start of "-->". So "<!-- a -- b
        // -->" fails at its first "--", and "<!--->" is refused as not closed.
        const std::size_t close = m_Text.find("--", start + 4);
        if (close == std::string_view::npos) {
            return Fail(start, "a comment that is not closed");
        }
        if (m_Text.substr(close, 3) != "-->") {
            return Fail(close, "\"--\" inside a comment");
        }
        m_At = close + 3;
        // Comments outside the root are not reported to the handler.
        if (!m_Open.empty()) {
            m_Handler.Markup();
        }
        return true;
    }

    bool Cdata() {
        // Content starts after the nine bytes of "<![CDATA[" and is passed raw with the CDATA flag
        // set; nothing in it is decoded.
        const std::size_t start = m_At + 9;
        const std::size_t close = m_Text.find("]]>", start);
        if (close == std::string_view::npos) {
            return Fail(m_At, "a CDATA section that is not closed");
        }
        m_Handler.Text(start, close - start, true, m_Lines.At(start));
        m_At = close + 3;
        return true;
    }

    bool DocumentType() {
        // Only an external document type is skipped, up to its first '>'. An internal subset is
        // refused.
        for (std::size_t i = m_At + 9; i < m_Text.size(); ++i) {
            if (m_Text[i] == '[') {
                return Fail(i, "a document type with its own declarations, which is not read");
            }
            if (m_Text[i] == '>') {
                m_At = i + 1;
                return true;
            }
        }
        return Fail(m_At, "a document type that is not closed");
    }

    bool Instruction() {
        const std::size_t start = m_At;
        m_At += 2;
        std::string_view target;
        if (!Name(target)) {
            return Fail(start, "a processing instruction without a target");
        }
        // The one allowed declaration was consumed at the start, so any later "xml" target, in any
        // case, is refused.
        if (EqualIgnoringCase(target, "xml")) {
            return Fail(start, "an XML declaration that is not at the start");
        }
        const std::size_t close = m_Text.find("?>", m_At);
        // The target must be followed by white space or directly by "?>".
        if (close == std::string_view::npos || (close > m_At && !IsSpace(m_Text[m_At]))) {
            return Fail(start, "a processing instruction that is not closed");
        }
        m_At = close + 2;
        if (!m_Open.empty()) {
            m_Handler.Markup();
        }
        return true;
    }

    bool SameName(std::string_view a, std::string_view b) const {
        return m_IgnoreCase ? EqualIgnoringCase(a, b) : a == b;
    }

    bool StartTag() {
        const std::size_t start = m_At;
        ++m_At;
        std::string_view name;
        if (!Name(name)) {
            return Fail(start, "a \"<\" that begins no tag");
        }
        std::vector<XmlAttribute> attributes;
        if (!Attributes(attributes)) {
            return false;
        }
        // Reading m_Text[m_At] is in range, because Attributes returns true only while standing on
        // '>', '/' or '?'.
        const bool empty = m_Text[m_At] == '/';
        if (m_Text[m_At] == '?' || (empty && m_Text.substr(m_At, 2) != "/>")) {
            return Fail(m_At, "a tag that is not closed");
        }
        m_At += empty ? 2 : 1;
        // The handler is told after the whole tag is read, with the line of its '<'. A
        // self-closing tag gets its EndElement at once, so every StartElement is matched.
        m_Handler.StartElement(name, attributes, m_Lines.At(start));
        if (empty) {
            m_Handler.EndElement();
        } else {
            // Open names are views into content, which stays alive for the whole ScanXml call.
            m_Open.push_back(name);
        }
        return true;
    }

    bool EndTag() {
        const std::size_t start = m_At;
        m_At += 2;
        std::string_view name;
        if (!Name(name)) {
            return Fail(start, "an end tag without a name");
        }
        // White space may come before '>', but an end tag takes no attributes.
        SkipSpace();
        if (m_At >= m_Text.size() || m_Text[m_At] != '>') {
            return Fail(start, "an end tag that is not closed");
        }
        ++m_At;
        // Only the innermost open element may close, so "<a><b></a>" fails at "</a>".
        if (m_Open.empty() || !SameName(m_Open.back(), name)) {
            return Fail(start, "</" + std::string(name) + "> closes no open element of its name");
        }
        m_Open.pop_back();
        m_Handler.EndElement();
        return true;
    }

    std::string_view m_Text;
    bool m_IgnoreCase;
    XmlHandler& m_Handler;
    Refusal& m_Refusal;
    LineCounter m_Lines;
    std::size_t m_At = 0;
    std::vector<std::string_view> m_Open;
};

}  // namespace

bool ScanXml(std::string_view content, bool ignoreCase, XmlHandler& handler, Refusal& refusal) {
    // A fresh Scanner is built for each call. The handler may already have been called before a
    // failure, while the refusal is filled only on failure.
    return Scanner(content, ignoreCase, handler, refusal).Run();
}

bool DecodeXmlText(std::string_view raw, std::string& text) {
    // The output is cleared first. Each '&' must start a reference that ends at the next ';':
    // "a&amp;b" gives "a&b", while "a & b" fails.
    text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            text += raw[i];
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos ||
            !DecodeReference(raw.substr(i + 1, end - i - 1), text)) {
            return false;
        }
        i = end;
    }
    return true;
}

// A quote of '\0' escapes for element text; otherwise it escapes for an attribute delimited by
// that quote.
std::string EscapeXml(std::string_view text, char quote) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>' && quote == '\0') {
            escaped += "&gt;";
        } else if (quote != '\0' && c == quote) {
            escaped += c == '"' ? "&quot;" : "&apos;";
        } else if (quote != '\0' && (c == '\t' || c == '\n' || c == '\r')) {
            escaped += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else if (quote == '\0' && c == '\r') {
            escaped += "&#13;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool IsXmlText(std::string_view text) {
    // This is the same check Run applies before parsing. Empty text counts as valid.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace dorvane::tool
