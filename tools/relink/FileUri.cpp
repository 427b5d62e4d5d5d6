// file:// URIs in list files: read into paths, and paths written back in the URI's form.

#include "FileUri.h"

namespace dorvane::tool {

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalhost = "localhost";

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (a != start[i]) {
            return false;
        }
    }
    return true;
}

// Decodes the percent-escapes of text; a "%" not followed by two hex digits stays as it is.
// Notes in form how the text wrote what it wrote.
bool Unescape(std::string_view text, std::string& path, FileUriForm& form) {
    path.clear();
    bool sawUpperHex = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int high = c == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            form.rawSpaces = form.rawSpaces || c == ' ';
            form.rawNonAscii = form.rawNonAscii || static_cast<unsigned char>(c) > 0x7F;
            path += c;
            continue;
        }
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') {
            return false;
        }
        for (const char digit : text.substr(i + 1, 2)) {
            form.lowerCaseHex = form.lowerCaseHex || (digit >= 'a' && digit <= 'f');
            sawUpperHex = sawUpperHex || (digit >= 'A' && digit <= 'F');
        }
        path += decoded;
        i += 2;
    }
    form.lowerCaseHex = form.lowerCaseHex && !sawUpperHex;
    return true;
}

bool KeptAsItIs(unsigned char c, const FileUriForm& form) {
    if (IsLetter(static_cast<char>(c)) || IsDigit(static_cast<char>(c))) {
        return true;
    }
    if (std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
        std::string_view::npos) {
        return true;
    }
    return (c == ' ' && form.rawSpaces) || (c > 0x7F && form.rawNonAscii);
}

// Appends path to uri, "/" for every separator, every byte that form does not keep
// escaped; with guardScheme a ":" before the first separator too, but a drive's.
void AppendEscaped(std::string& uri, std::string_view path, const FileUriForm& form,
                   bool guardScheme) {
    static const char kUpper[] = "0123456789ABCDEF";
    static const char kLower[] = "0123456789abcdef";
    const char* digits = form.lowerCaseHex ? kLower : kUpper;
    bool firstPart = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const auto byte = static_cast<unsigned char>(c);
        // A drive's colon (C:/x) cannot be taken for a scheme's, which has two letters.
        const bool schemeColon = guardScheme && firstPart && c == ':' && i != 1;
        // A list trims the spaces around an entry: those of the path's ends are escaped.
        const bool endSpace = c == ' ' && (i == 0 || i + 1 == path.size());
        if (c == '\\' || c == '/') {
            uri += '/';
            firstPart = false;
        } else if (KeptAsItIs(byte, form) && !schemeColon && !endSpace) {
            uri += c;
        } else {
            uri += '%';
            uri += digits[byte >> 4];
            uri += digits[byte & 0x0F];
        }
    }
}

}  // namespace

bool IsUrl(std::string_view entry) {
    const std::size_t colon = entry.find("://");
    if (colon == std::string_view::npos || colon < 2 || !IsLetter(entry[0])) {
        return false;
    }
    for (const char c : entry.substr(0, colon)) {
        if (!IsLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool DecodeFileUri(std::string_view uri, std::string& path, FileUriForm& form) {
    if (!StartsWithIgnoringCase(uri, kFileScheme)) {
        return false;
    }
    std::string_view rest = uri.substr(kFileScheme.size());
    form = FileUriForm{};
    if (StartsWithIgnoringCase(rest, kLocalhost) && rest.substr(kLocalhost.size(), 1) == "/") {
        form.localhost = true;
        rest.remove_prefix(kLocalhost.size());
    }
    if (rest.empty() || rest[0] != '/') {
        return false;  // another host
    }
    if (!Unescape(rest, path, form)) {
        return false;
    }
#if defined(_WIN32)
    // "/C:/x" names C:/x; a path without a drive stays as it is.
    if (path.size() >= 3 && IsLetter(path[1]) && path[2] == ':') {
        path.erase(0, 1);
    }
#endif
    return true;
}

std::string EncodeFileUri(std::string_view path, const FileUriForm& form) {
    std::string uri(kFileScheme);
    if (form.localhost) {
        uri += kLocalhost;
    }
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) {
        uri += '/';  // a drive comes after the host's slash: file:///C:/x
    }
    AppendEscaped(uri, path, form, false);
    return uri;
}

bool DecodeUriReference(std::string_view reference, std::string& path, FileUriForm& form) {
    form = FileUriForm{};
    if (reference.find_first_of("?#") != std::string_view::npos) {
        return false;
    }
    return Unescape(reference, path, form);
}

std::string EncodeUriReference(std::string_view path, const FileUriForm& form) {
    std::string reference;
    AppendEscaped(reference, path, form, true);
    return reference;
}

}  // namespace dorvane::tool
