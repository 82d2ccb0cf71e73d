#pragma once
// INI files (option.ini, session.ini) as Windows programs and editors keep them, read and written in
// one place.
//
// A file is read whole, plain, with a UTF-8 byte-order mark or in UTF-16 (Notepad's "Unicode") with
// its mark, and taken as lines, each with its own line ending. Section and key names compare
// without regard to letter case, as the Windows reader does; where a key is given twice the last
// one counts. Saving writes the lines back as they were (comments, unknown sections and keys,
// spacing, line endings) except where a value was changed, in the encoding the file came in, as
// one whole new file that takes the old one's place (platform/safefile); an unchanged file is not
// written at all by the callers that compare text().

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/paths.h"

namespace db {

/// The text of an INI file's bytes: a UTF-8 mark is dropped, UTF-16 (little or big endian, with
/// its mark) becomes UTF-8; anything else is returned as it is.
std::string iniText(std::string bytes);

class IniFile {
public:
    enum class Encoding { Plain, Utf8Mark, Utf16Le, Utf16Be };

    struct Line {
        /// Section: "[name]"; Entry: "key=value"; Comment: starting with ';' or '#'; Other: none of
        /// these (kept as it is; a strict reader may refuse it).
        enum class Kind { Blank, Comment, Section, Entry, Other };
        Kind kind = Kind::Blank;
        std::string name;   ///< the section's name or the key, trimmed
        std::string value;  ///< an entry's value, trimmed
        std::string text;   ///< the line as written, without its line ending
        std::string eol;    ///< "\r\n", "\n", or "" for a last line without one
    };

    /// Why a file that is there could not be read.
    class ReadError : public std::runtime_error {
    public:
        enum class Reason { NotAFile, TooLarge, Unreadable };
        ReadError(Reason reason, int error, const std::string& what)
            : std::runtime_error(what), m_reason(reason), m_error(error) {}
        Reason reason() const { return m_reason; }
        /// errno of an Unreadable file (0 when unknown).
        int error() const { return m_error; }

    private:
        Reason m_reason;
        int m_error;
    };

    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;

    /// An empty file (nothing read); new lines end in `eol`.
    explicit IniFile(std::string eol = "\n") : m_eol(std::move(eol)) {}
    /// The file at `path`; a missing file is an empty one (exists() false). `eol` ends the new
    /// lines of a file that has none of its own. Throws ReadError for a file that is there but
    /// cannot be read whole (not a regular file, over `maxBytes`, unreadable).
    static IniFile read(const std::string& path, std::string eol = "\n", std::uintmax_t maxBytes = kMaxBytes);
    /// The file of these bytes.
    static IniFile fromBytes(std::string bytes, std::string eol = "\n");

    bool exists() const { return m_exists; }
    Encoding encoding() const { return m_encoding; }
    const std::vector<Line>& lines() const { return m_lines; }
    /// The line ending new lines get: the first line's, else the one given when reading.
    const std::string& eol() const { return m_eol; }

    bool hasSection(std::string_view section) const;
    /// The value of `key` in `section` (its last occurrence); nullopt when there is none.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    /// Gives `key` in `section` the value: every entry of it there is changed (the key as
    /// written stays); a missing one is added after the section's last line that is not blank,
    /// a missing section at the end of the file.
    void set(std::string_view section, std::string_view key, const std::string& value);

    /// The lines as text (UTF-8 where the file was UTF-16).
    std::string text() const;
    /// `text` in the file's encoding (its mark first).
    std::string encode(const std::string& text) const;
    /// Writes `text` (of this file, see text()) in the file's encoding as the whole new contents
    /// of `path` through db::replaceFile: ReadOnly where this user may not write; throws DbError
    /// (naming `what`) for other failures, the file then as it was.
    ReplaceResult save(const std::string& path, const std::string& text, const std::string& what) const;
    ReplaceResult save(const std::string& path, const std::string& what) const {
        return save(path, text(), what);
    }

    static bool sameName(std::string_view a, std::string_view b);
    static std::string trim(std::string_view s);
    /// Lines of `text`, classified.
    static std::vector<Line> split(const std::string& text);

private:
    std::vector<Line> m_lines;
    Encoding m_encoding = Encoding::Plain;
    std::string m_eol;
    bool m_exists = false;
};

}  // namespace db
