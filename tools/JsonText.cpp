// Paths as JSON strings, whatever bytes they hold.

#include "JsonText.h"

#include <cstddef>

namespace dorvane::tool {

namespace {

// The length of the valid UTF-8 sequence that starts text[at], or 0 when none does: the
// shortest form only, no surrogates (U+D800 to U+DFFF), nothing above U+10FFFF.
std::size_t ValidSequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    unsigned char low = 0x80;  // the range the second byte must lie in
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // shorter forms of U+0000 to U+07FF
        high = lead == 0xED ? 0x9F : 0xBF;  // the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // shorter forms of U+0000 to U+FFFF
        high = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
    } else {
        return 0;  // a continuation byte, or a lead that only an invalid form uses
    }
    if (text.size() - at < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void AppendEscape(std::string& json, const char* prefix, unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    json += prefix;
    json += kHex[(value >> 4) & 0xF];
    json += kHex[value & 0xF];
}

}  // namespace

void AppendJsonString(std::string& json, std::string_view bytes) {
    json += '"';
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = ValidSequenceAt(bytes, at);
        if (length == 0) {
            AppendEscape(json, "\\udc", byte);
            ++at;
            continue;
        }
        if (length == 1) {
            switch (byte) {
                case '"':
                    json += "\\\"";
                    break;
                case '\\':
                    json += "\\\\";
                    break;
                case '\b':
                    json += "\\b";
                    break;
                case '\f':
                    json += "\\f";
                    break;
                case '\n':
                    json += "\\n";
                    break;
                case '\r':
                    json += "\\r";
                    break;
                case '\t':
                    json += "\\t";
                    break;
                default:
                    if (byte < 0x20) {
                        AppendEscape(json, "\\u00", byte);
                    } else {
                        json += static_cast<char>(byte);
                    }
            }
        } else {
            json.append(bytes.substr(at, length));
        }
        at += length;
    }
    json += '"';
}

}  // namespace dorvane::tool
