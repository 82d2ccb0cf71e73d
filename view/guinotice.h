#pragma once
// The notice sink of the GUI: message boxes and an input box, modal over the active window.

#include <QPointer>
#include <QWidget>

#include "platform/notice.h"

namespace view {

class GuiNoticeSink : public platform::NoticeSink {
public:
    /// Boxes are shown over `parent`, or over the active window when it is null.
    explicit GuiNoticeSink(QWidget* parent = nullptr) : m_parent(parent) {}

    void show(platform::NoticeKind kind, const std::string& text) override;
    void showDetailed(platform::NoticeKind kind, const std::string& text, const std::string& detail) override;
    bool confirm(const std::string& text) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& preset) override;

private:
    [[nodiscard]] QWidget* parent() const;
    QPointer<QWidget> m_parent;
};

}  // namespace view
