#ifndef DORVANE_TOOLS_FILEURI_H
#define DORVANE_TOOLS_FILEURI_H

#include <string>
#include <string_view>

namespace dorvane::tool {

// True for an entry that is a URL, "scheme://...": a scheme of two or more letters, digits,
// "+", "-" or "." beginning with a letter, so that a drive letter is never taken for one.
bool IsUrl(std::string_view entry);

// How a file:// URI was written, so that a new path is written back the same way.
struct FileUriForm {
    bool localhost = false;     // file://localhost/... rather than file:///...
    bool rawSpaces = false;     // spaces written as they are rather than as %20
    bool rawNonAscii = false;   // bytes above 0x7F as they are rather than escaped
    bool lowerCaseHex = false;  // %c3%a9 rather than %C3%A9
};

// Reads a file URI with an empty or "localhost" host into the path it names: the
// percent-escapes decoded, on Windows "/C:/x" read as "C:/x". False for any other URI,
// for another host and for an escape that decodes to a zero byte.
bool DecodeFileUri(std::string_view uri, std::string& path, FileUriForm& form);

// path (absolute, "/" or "\" between its parts) as a file URI written in form: "/" between
// the parts; letters, digits and -._~!$&'()*+,;=:@/ as they are; every other byte escaped,
// except spaces and bytes above 0x7F where form keeps them as they are.
std::string EncodeFileUri(std::string_view path, const FileUriForm& form);

// Reads a URI reference without a scheme (a path relative to a base URI, or one from its
// root) into the path it names, its percent-escapes decoded, "/" between its parts.
// False for a reference with a query or a fragment, or an escape that decodes to a zero
// byte.
bool DecodeUriReference(std::string_view reference, std::string& path, FileUriForm& form);

// path as a URI reference written in form, escaped as EncodeFileUri escapes; a ":" before
// the first "/" is escaped too, so that the reference never reads as a scheme.
std::string EncodeUriReference(std::string_view path, const FileUriForm& form);

}  // namespace dorvane::tool

#endif
