#include "site/npostates.h"

#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "db/filter.h"
#include "db/session.h"
#include "platform/codec.h"

namespace site {

namespace {

constexpr const char* kStatesUnreadable = "Не могу прочитать состояния оборудования ";

uint64_t keyOf(char letter, int32_t num) {
    return ((static_cast<uint64_t>(static_cast<unsigned char>(letter)) + 1) << 32) |
           static_cast<uint32_t>(num);
}

bool isText(const db::FieldDef& f) {
    return f.type == db::FieldType::Alpha || f.type == db::FieldType::Memo ||
           f.type == db::FieldType::FmtMemo;
}

std::optional<int32_t> toInt32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

// The number n for which "Num=n" keeps the record; none when no number does.
std::optional<int32_t> numberOf(const db::FieldDef& f, const std::string& record) {
    if (isText(f)) {
        // Text is compared with the decimal digits of n.
        const std::string text = db::decodeText(f, record);
        int64_t v = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || ptr != text.data() + text.size() || std::to_string(v) != text)
            return std::nullopt;
        return toInt32(v);
    }
    if (const auto v = db::decodeInteger(f, record)) return toInt32(*v);
    if (const auto d = db::decodeDouble(f, record)) {
        if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 2147483647.0) return std::nullopt;
        return static_cast<int32_t>(*d);
    }
    return std::nullopt;
}

// The letter for which "Kod='X'" keeps the record; none when no single letter does.
std::optional<char> letterOf(const db::FieldDef& f, const std::string& record) {
    if (isText(f)) {
        const std::string text = db::decodeText(f, record);
        if (text.size() != 1) return std::nullopt;
        return text[0];
    }
    // A number compared with a quoted digit compares as the number.
    const auto v = db::decodeInteger(f, record);
    if (v && *v >= 0 && *v <= 9) return static_cast<char>('0' + *v);
    const auto d = db::decodeDouble(f, record);
    if (d && *d >= 0 && *d <= 9 && std::trunc(*d) == *d) return static_cast<char>('0' + static_cast<int>(*d));
    return std::nullopt;
}

}  // namespace

// ---- StateIndex ----

std::size_t StateIndex::slotOf(uint64_t key) const {
    const std::size_t mask = m_keys.size() - 1;
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (m_keys[i] != 0 && m_keys[i] != key) i = (i + 1) & mask;
    return i;
}

void StateIndex::insert(uint64_t key, std::string_view text) {
    const std::size_t i = slotOf(key);
    if (m_keys[i] != 0) return;  // the first record of a key is the one a lookup finds
    m_keys[i] = key;
    m_values[i] = static_cast<uint32_t>(m_offsets.size() - 1);
    m_texts.append(text);
    m_offsets.push_back(static_cast<uint32_t>(m_texts.size()));
    ++m_count;
}

StateIndex StateIndex::build(const db::TableImage& image, const std::string& label) {
    const int kod = image.fieldIndex("Kod"), num = image.fieldIndex("Num"), sost = image.fieldIndex("Sost");
    for (const auto& [index, name] : {std::pair{kod, "Kod"}, std::pair{num, "Num"}, std::pair{sost, "Sost"}})
        if (index < 0)
            throw db::DbError(label + ": not an equipment-state table (it has no field " + std::string(name) +
                              "; the fields are Kod, Num and Sost)");
    const auto& kf = image.fields[static_cast<std::size_t>(kod)];
    const auto& nf = image.fields[static_cast<std::size_t>(num)];
    const auto& sf = image.fields[static_cast<std::size_t>(sost)];
    StateIndex index;
    std::size_t capacity = 16;
    while (capacity < 2 * image.records.size()) capacity *= 2;
    index.m_keys.assign(capacity, 0);
    index.m_values.assign(capacity, 0);
    index.m_offsets.push_back(0);
    for (const auto& record : image.records) {
        const auto letter = letterOf(kf, record);
        const auto n = letter ? numberOf(nf, record) : std::nullopt;
        if (n) index.insert(keyOf(*letter, *n), db::displayText(sf, record));
    }
    return index;
}

std::optional<std::string_view> StateIndex::find(char letter, int32_t num) const {
    if (m_keys.empty()) return std::nullopt;
    const std::size_t i = slotOf(keyOf(letter, num));
    if (m_keys[i] == 0) return std::nullopt;
    const uint32_t v = m_values[i];
    return std::string_view(m_texts).substr(m_offsets[v], m_offsets[v + 1] - m_offsets[v]);
}

// ---- NpoStateSource ----

std::string NpoStateSource::subject() const {
    if (!m_circuit.empty()) return "NPO.DB круга " + m_circuit;
    const std::string& alias = m_table.databaseName();
    if (alias.size() > 6 && alias.compare(0, 6, "skorna") == 0)
        return "NPO.DB круга " + platform::cp1251ToUtf8(alias.substr(6));
    try {
        return m_table.filePath();
    } catch (const db::DbError&) {
        return m_table.tableName();
    }
}

void NpoStateSource::failed(const std::string& reason) const {
    throw StateReadError(kStatesUnreadable + subject() + ": " + reason);
}

std::optional<NpoStateSource::Version> NpoStateSource::versionOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    Version v;
    v.path = path;
    v.dev = st.st_dev;
    v.ino = st.st_ino;
    v.size = static_cast<unsigned long long>(st.st_size);
    v.mtimeSec = st.st_mtim.tv_sec;
    v.mtimeNsec = st.st_mtim.tv_nsec;
    v.ctimeSec = st.st_ctim.tv_sec;
    v.ctimeNsec = st.st_ctim.tv_nsec;
    return v;
}

// Makes the index hold the file as it is now. A file caught while another program writes it is
// read again a few times; one that stays unreadable fails with the reason.
void NpoStateSource::refresh() {
    // The file's path, found again only when the table was pointed elsewhere: finding it looks
    // through the directory for the letter case.
    const db::Session* session = m_table.session();
    std::string where = m_table.databaseName() + '\n' + m_table.tableName() + '\n';
    try {
        if (session && !m_table.databaseName().empty()) where += session->aliasPath(m_table.databaseName());
    } catch (const db::DbError&) {
        where.clear();  // no such alias: filePath() below says so
    }
    if (where.empty() || where != m_where) {
        try {
            m_path = m_table.filePath();
        } catch (const db::DbError&) {
            m_where.clear();
            failed("the circuit's directory is not known");
        }
        m_where = where;
    }
    // A file gone from the path found before may be there under another letter case.
    if (!versionOf(m_path)) {
        try {
            m_path = m_table.filePath();
        } catch (const db::DbError&) {
            m_where.clear();
            failed("the circuit's directory is not known");
        }
    }
    const std::string path = m_path;
    const auto now = [] { return std::chrono::system_clock::now().time_since_epoch(); };
    // Timestamps move in steps of a few milliseconds: a file changed within the last step could
    // change again without its time changing, so it is read only once that step has passed.
    constexpr auto kStep = std::chrono::milliseconds(25);
    const auto fresh = [&](const Version& v) {
        const auto age = now() - (std::chrono::seconds(v.mtimeSec) + std::chrono::nanoseconds(v.mtimeNsec));
        return age >= std::chrono::nanoseconds(0) && age < kStep;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string reason;
    for (;;) {
        std::optional<Version> before = versionOf(path);
        if (!before) failed("the file does not exist (" + path + ")");
        if (m_built && *before == m_version) return;
        for (int i = 0; i < 4 && fresh(*before); ++i) {
            std::this_thread::sleep_for(kStep);
            before = versionOf(path);
            if (!before) failed("the file does not exist (" + path + ")");
        }
        static const std::vector<std::string> kNone;
        bool stable = false;
        try {
            db::TableImage image = db::readTable(path, "NPO.DB", session ? session->passwords() : kNone);
            stable = versionOf(path) == before;
            if (stable) {
                m_index = StateIndex::build(image, "NPO.DB");
                m_version = *before;
                m_built = true;
                ++m_reads;
                return;
            }
            reason = "the file kept changing while it was read";
        } catch (const db::DbError& e) {
            const std::string what = e.what();
            const std::string prefix = "Table NPO.DB: ";
            reason = what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
            if (reason.rfind("NPO.DB: ", 0) == 0) reason = reason.substr(8);
            // A damaged file that nobody is writing stays damaged: no point in reading it again.
            if (versionOf(path) == before) failed(reason);
        }
        if (std::chrono::steady_clock::now() > deadline) failed(reason);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void NpoStateSource::prepare() {
    try {
        m_table.open();
    } catch (const StateReadError&) {
        throw;
    } catch (const db::DbError&) {
        // Opened only to be left filtered as the lookups leave it; the reading below says why
        // the file cannot be used.
    }
    refresh();
    m_pinned = true;
    m_last.reset();
}

void NpoStateSource::finish() {
    if (!m_pinned) return;
    m_pinned = false;
    if (!m_last) return;
    const auto [letter, num] = *m_last;
    m_last.reset();
    try {
        looked(letter, num);
    } catch (const db::DbError&) {
        // The filter is only what the lookups leave behind; the states were read already.
    }
}

void NpoStateSource::looked(char letter, int32_t num) {
    m_table.open();
    m_table.setFilter("(Kod=" + db::quoteText(std::string(1, letter)) + ")and(Num=" + std::to_string(num) +
                      ")");
}

std::optional<std::string> NpoStateSource::findSost(char letter, int32_t num) {
    if (m_pinned) {
        m_last.emplace(letter, num);
    } else {
        refresh();
        looked(letter, num);
    }
    const auto sost = m_index.find(letter, num);
    if (!sost) return std::nullopt;
    return std::string(*sost);
}

char NpoStateSource::sostAt(char letter, int32_t num, int32_t position) {
    if (!m_pinned) {
        refresh();
        looked(letter, num);
    } else {
        m_last.emplace(letter, num);
    }
    const auto sost = m_index.find(letter, num);
    if (!sost || position < 1 || static_cast<std::size_t>(position) > sost->size()) return '\0';
    return (*sost)[static_cast<std::size_t>(position) - 1];
}

}  // namespace site
