#include "site/npostates.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "db/filter.h"
#include "db/session.h"
#include "platform/codec.h"
#include "platform/pause.h"

namespace site {

namespace {

constexpr const char* kStatesUnreadable = "Не могу прочитать состояния оборудования ";
// Timestamps move in steps of a few milliseconds.
constexpr auto kFreshStep = std::chrono::milliseconds(25);
// How long a file may keep changing before it counts as unreadable.
constexpr auto kPatience = std::chrono::seconds(2);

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

blocks::StateMap readStateMap(const db::TableImage& image, const std::string& label) {
    const int kod = image.fieldIndex("Kod"), num = image.fieldIndex("Num"), sost = image.fieldIndex("Sost");
    for (const auto& [index, name] : {std::pair{kod, "Kod"}, std::pair{num, "Num"}, std::pair{sost, "Sost"}})
        if (index < 0)
            throw db::DbError(label + ": not an equipment-state table (it has no field " + std::string(name) +
                              "; the fields are Kod, Num and Sost)");
    const auto& kf = image.fields[static_cast<std::size_t>(kod)];
    const auto& nf = image.fields[static_cast<std::size_t>(num)];
    const auto& sf = image.fields[static_cast<std::size_t>(sost)];
    blocks::StateMap map;
    map.reserve(image.records.size());
    for (const auto& record : image.records) {
        const auto letter = letterOf(kf, record);
        const auto n = letter ? numberOf(nf, record) : std::nullopt;
        if (n) map.insert(*letter, *n, db::displayText(sf, record));
    }
    return map;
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
    db::FileStamp stamp = db::fileStamp(path);
    if (!stamp.exists) return std::nullopt;
    return Version{path, stamp};
}

// Finds the file's path again only when the table was pointed elsewhere or the file went.
void NpoStateSource::locate() {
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
}

bool NpoStateSource::attempt(bool readFresh, std::string& reason) {
    locate();
    const db::Session* session = m_table.session();
    const std::string path = m_path;
    std::optional<Version> before = versionOf(path);
    if (!before) failed("the file does not exist (" + path + ")");
    if (m_index && *before == m_version && !m_provisional) return true;
    // Timestamps move in steps of a few milliseconds: a file changed within the last step could
    // change again without its time changing. It is read once that step has passed, or, when the
    // caller cannot wait, read now and read again at the next look (provisional).
    const auto age =
        std::chrono::system_clock::now().time_since_epoch() -
        (std::chrono::seconds(before->stamp.mtimeSec) + std::chrono::nanoseconds(before->stamp.mtimeNsec));
    const bool fresh = age >= std::chrono::nanoseconds(0) && age < kFreshStep;
    if (!readFresh && fresh) {
        reason.clear();
        return false;
    }
    static const std::vector<std::string> kNone;
    try {
        db::TableImage image = db::readTable(path, "NPO.DB", session ? session->passwords() : kNone);
        if (versionOf(path) == before) {
            m_index = std::make_shared<const StateIndex>(readStateMap(image, "NPO.DB"));
            m_version = *before;
            m_provisional = fresh;
            ++m_reads;
            return true;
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
    return false;
}

// Makes the index hold the file as it is now. A file caught while another program writes it is
// read again a few times; one that stays unreadable fails with the reason.
void NpoStateSource::refresh() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int freshWaits = 0;
    for (;;) {
        std::string reason;
        if (attempt(freshWaits >= 4, reason)) return;
        if (reason.empty()) {  // caught within a step of its change
            ++freshWaits;
            platform::pause(kFreshStep);
            continue;
        }
        freshWaits = 0;
        if (std::chrono::steady_clock::now() > deadline) failed(reason);
        platform::pause(std::chrono::milliseconds(10));
    }
}

bool NpoStateSource::tryRefresh() {
    const auto now = std::chrono::steady_clock::now();
    if (!m_busySince) m_busySince = now;
    try {
        locate();
        // Without a version of this file to answer from meanwhile, a file caught within a step of
        // its change is read all the same; so is one that stays so for a few steps.
        const bool ownIndex = m_index && m_version.path == m_path;
        std::string reason;
        if (attempt(!ownIndex || now - *m_busySince >= 4 * kFreshStep, reason)) {
            if (!m_provisional) m_busySince.reset();
            return !m_provisional;
        }
        // The states of another circuit's file never answer for this one.
        if (!ownIndex) m_index.reset();
        if (!reason.empty() && now - *m_busySince > kPatience) failed(reason);
        return false;
    } catch (...) {
        m_busySince.reset();
        throw;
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

bool NpoStateSource::tryPrepare() {
    try {
        m_table.open();
    } catch (const StateReadError&) {
        throw;
    } catch (const db::DbError&) {
        // as in prepare()
    }
    const bool current = tryRefresh();
    m_pinned = true;
    m_last.reset();
    return current;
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
    const auto sost = m_index ? m_index->find(letter, num) : std::nullopt;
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
    return m_index ? m_index->at(letter, num, position) : '\0';
}

}  // namespace site
