#pragma once
// One place where the model's messages reach the operator. The GUI installs message boxes and an
// input dialog; the command-line tool and the tests install a collector that keeps the order and
// answers every question with Cancel/No.

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class NoticeKind { Notice, Error, Information };

class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    /// A modal box with an OK button. Texts are UTF-8.
    virtual void show(NoticeKind kind, const std::string& text) = 0;
    /// The same box with a detail text the operator can unfold (which file, and why). Sinks that
    /// have no place for the detail show the text alone.
    virtual void showDetailed(NoticeKind kind, const std::string& text, const std::string& detail) {
        (void)detail;
        show(kind, text);
    }
    /// A Yes/No confirmation; true for Yes.
    virtual bool confirm(const std::string& text) = 0;
    /// An input box preset with a value; nullopt on Cancel.
    virtual std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                               const std::string& preset) = 0;
};

/// Keeps every message in order; answers No and Cancel unless told otherwise.
class CollectingNoticeSink : public NoticeSink {
public:
    struct Entry {
        NoticeKind kind;
        std::string text;
        std::string detail;
    };
    void show(NoticeKind kind, const std::string& text) override { entries.push_back({kind, text, {}}); }
    void showDetailed(NoticeKind kind, const std::string& text, const std::string& detail) override {
        entries.push_back({kind, text, detail});
    }
    bool confirm(const std::string& text) override {
        entries.push_back({NoticeKind::Information, text, {}});
        return confirmAnswer;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string&) override {
        entries.push_back({NoticeKind::Information, caption + prompt, {}});
        return askAnswer;
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.text);
        return out;
    }

    std::vector<Entry> entries;
    bool confirmAnswer = false;
    std::optional<std::string> askAnswer;
};

/// The sink in use; a collector until someone installs another. Ownership stays with the caller.
NoticeSink& notices();
void setNoticeSink(NoticeSink* sink);

/// Installs a sink for the lifetime of the guard and puts the previous one back.
class NoticeSinkScope {
public:
    explicit NoticeSinkScope(NoticeSink& sink);
    ~NoticeSinkScope();
    NoticeSinkScope(const NoticeSinkScope&) = delete;
    NoticeSinkScope& operator=(const NoticeSinkScope&) = delete;

private:
    NoticeSink* m_previous;
};

/// Modal message box with an OK button.
inline void ShowNotice(const std::string& text) { notices().show(NoticeKind::Notice, text); }
/// The same with a detail text (the file concerned and the cause).
inline void ShowNotice(const std::string& text, const std::string& detail) {
    notices().showDetailed(NoticeKind::Notice, text, detail);
}
/// Modal error box with an OK button.
inline void ShowError(const std::string& text) {
    notices().show(NoticeKind::Error, text);
}
/// The same with a detail text (the file concerned and the cause).
inline void ShowError(const std::string& text, const std::string& detail) {
    notices().showDetailed(NoticeKind::Error, text, detail);
}

}  // namespace platform
