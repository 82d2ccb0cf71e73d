#include "cli/json.h"

#include <charconv>
#include <cmath>

namespace cli {

// std::to_chars never looks at the locale: under a locale with a decimal comma printf would
// write 1,5 and the output would no longer be JSON.
Json& Json::value(int64_t v) {
    sep();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, r.ptr);
    return *this;
}

Json& Json::value(double v) {
    sep();
    if (!std::isfinite(v)) {
        m_out += "null";
        return *this;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, r.ptr);
    return *this;
}

void Json::string(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    m_out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (c < 0x20) {
                    m_out += "\\u00";
                    m_out += kHex[c >> 4];
                    m_out += kHex[c & 15];
                } else {
                    m_out += static_cast<char>(c);
                }
        }
    }
    m_out += '"';
}

}  // namespace cli
