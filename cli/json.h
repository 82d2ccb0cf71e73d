#pragma once
// The JSON writer of skorna-cli: every command's output goes through it. Keys keep the order they
// are written in; numbers are written the same whatever the user's locale.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom.h"

namespace cli {

class Json {
public:
    Json& beginObject() { sep(); m_out += '{'; m_first.push_back(true); return *this; }
    Json& endObject() { m_out += '}'; m_first.pop_back(); return *this; }
    Json& beginArray() { sep(); m_out += '['; m_first.push_back(true); return *this; }
    Json& endArray() { m_out += ']'; m_first.pop_back(); return *this; }
    Json& key(std::string_view k) {
        sep();
        string(k);
        m_out += ':';
        m_afterKey = true;
        return *this;
    }
    Json& value(std::string_view utf8) { sep(); string(utf8); return *this; }
    Json& value(const char* utf8) { return value(std::string_view(utf8)); }
    Json& value(int64_t v);
    Json& value(int32_t v) { return value(int64_t{v}); }
    Json& value(uint32_t v) { return value(int64_t{v}); }
    Json& value(uint16_t v) { return value(int64_t{v}); }
    Json& value(int16_t v) { return value(int64_t{v}); }
    Json& value(uint8_t v) { return value(int64_t{v}); }
    /// The shortest text that reads back as `v`; null for infinities and NaN, which JSON lacks.
    Json& value(double v);
    Json& value(bool v) { sep(); m_out += v ? "true" : "false"; return *this; }
    Json& null() { sep(); m_out += "null"; return *this; }
    Json& value(platform::Point p) { beginArray().value(p.x).value(p.y).endArray(); return *this; }
    Json& value(const platform::Rect& r) {
        beginArray().value(r.left).value(r.top).value(r.right).value(r.bottom).endArray();
        return *this;
    }
    template <class T>
    Json& field(std::string_view k, const T& v) { key(k); return value(v); }
    /// Starts a new line before the next item (long lists keep one item a line).
    Json& newline() {
        m_breakNext = true;
        return *this;
    }

    [[nodiscard]] const std::string& str() const { return m_out; }

private:
    void sep() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first.empty()) {
            if (!m_first.back()) m_out += ',';
            m_first.back() = false;
        }
        if (m_breakNext) {
            m_out += '\n';
            m_breakNext = false;
        }
    }
    void string(std::string_view s);

    std::string m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
    bool m_breakNext = false;
};

}  // namespace cli
