#include <VeskUtility/VeskString.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// The empty string of every CVeskString that owns no buffer yet.
char g_EmptyText[1] = {'\0'};

// A length the string's int counts, with room for the terminating zero; a longer text
// cannot be held, and is refused before anything is allocated or copied.
int Countable(std::size_t length) {
    if (length >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("CVeskString: a text longer than an int can count");
    }
    return static_cast<int>(length);
}

int LengthOf(const char* text) { return text == nullptr ? 0 : Countable(std::strlen(text)); }

int Sum(int a, int b) {
    return Countable(static_cast<std::size_t>(a) + static_cast<std::size_t>(b));
}

}  // namespace

CVeskString::CVeskString() : m_Buffer(g_EmptyText), m_Length(0), m_Capacity(0) {}

CVeskString::CVeskString(const char* text) : CVeskString() { Assign(text, LengthOf(text)); }

CVeskString::CVeskString(const CVeskString& other) : CVeskString() {
    Assign(other.m_Buffer, other.m_Length);
}

CVeskString::~CVeskString() {
    if (m_Capacity > 0) {
        delete[] m_Buffer;
    }
}

CVeskString& CVeskString::operator=(const CVeskString& other) {
    if (this != &other) {
        Assign(other.m_Buffer, other.m_Length);
    }
    return *this;
}

CVeskString& CVeskString::operator=(char* text) { return *this = static_cast<const char*>(text); }

CVeskString& CVeskString::operator=(const char* text) {
    // The text may lie inside this string's own buffer; Assign copies with memmove
    // into a buffer that is only replaced after the copy.
    Assign(text, LengthOf(text));
    return *this;
}

CVeskString CVeskString::operator+(CVeskString other) const {
    CVeskString joined;
    joined.Reserve(Sum(m_Length, other.m_Length));
    joined.Append(m_Buffer, m_Length);
    joined.Append(other.m_Buffer, other.m_Length);
    return joined;
}

CVeskString CVeskString::operator+(const char* text) const {
    const int length = LengthOf(text);
    CVeskString joined;
    joined.Reserve(Sum(m_Length, length));
    joined.Append(m_Buffer, m_Length);
    joined.Append(text, length);
    return joined;
}

CVeskString& CVeskString::operator+=(const char* text) {
    Append(text, LengthOf(text));
    return *this;
}

bool CVeskString::operator==(const CVeskString& other) const {
    return m_Length == other.m_Length && std::memcmp(m_Buffer, other.m_Buffer, m_Length) == 0;
}

bool CVeskString::operator==(const char* text) const {
    const int length = LengthOf(text);
    return m_Length == length && std::memcmp(m_Buffer, text, length) == 0;
}

bool CVeskString::operator!=(const CVeskString& other) const { return !(*this == other); }

int CVeskString::GetLength() const { return m_Length; }

bool CVeskString::MakeUpper() {
    for (int i = 0; i < m_Length; ++i) {
        const char c = m_Buffer[i];
        if (c >= 'a' && c <= 'z') {
            m_Buffer[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return true;
}

CVeskString::operator const char*() const { return m_Buffer; }

void CVeskString::Assign(const char* text, int length) {
    if (length <= 0) {
        if (m_Capacity > 0) {
            m_Buffer[0] = '\0';
        }
        m_Length = 0;  // without a buffer of its own, the shared empty one already
        return;
    }
    const std::size_t count = static_cast<std::size_t>(length);
    if (length < m_Capacity) {
        std::memmove(m_Buffer, text, count);  // text may lie inside this buffer
        m_Buffer[length] = '\0';
        m_Length = length;
        return;
    }
    char* buffer = new char[count + 1];
    std::memcpy(buffer, text, count);
    buffer[length] = '\0';
    if (m_Capacity > 0) {
        delete[] m_Buffer;
    }
    m_Buffer = buffer;
    m_Length = length;
    m_Capacity = length + 1;
}

void CVeskString::Append(const char* text, int length) {
    if (length <= 0) {
        return;
    }
    // The text may be part of this string (s += s): find it again after growing.
    const bool inside = text >= m_Buffer && text < m_Buffer + m_Length;
    const long offset = inside ? static_cast<long>(text - m_Buffer) : 0;
    Reserve(Sum(m_Length, length));
    std::memmove(m_Buffer + m_Length, inside ? m_Buffer + offset : text,
                 static_cast<std::size_t>(length));
    m_Length += length;
    m_Buffer[m_Length] = '\0';
}

void CVeskString::Reserve(int length) {
    if (length + 1 <= m_Capacity) {
        return;
    }
    // Doubling stops where an int ends; length itself is countable.
    const int doubled = m_Capacity > std::numeric_limits<int>::max() / 2
                            ? std::numeric_limits<int>::max()
                            : 2 * m_Capacity;
    const int capacity = length + 1 > doubled ? length + 1 : doubled;
    char* buffer = new char[capacity];
    std::memcpy(buffer, m_Buffer, m_Length + 1);
    if (m_Capacity > 0) {
        delete[] m_Buffer;
    }
    m_Buffer = buffer;
    m_Capacity = capacity;
}
