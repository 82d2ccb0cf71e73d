#pragma once
// The running program: the database session, the windows and the data module, created in the
// order the windows expect, and the values they share (requests to the scheme windows, the
// circuit being shown, the scheme kind).

#include <memory>
#include <string>

#include "db/session.h"
#include "platform/notice.h"
#include "site/schemefiles.h"

namespace view {
class TVisualPrintDlg;
}

namespace site {
class TDM;
class NpoStateSource;
}  // namespace site

namespace app {

class TFrmMain;
class TFrmShemaPods;
class TFrmAdapt;
class TFrmShemaKS;
class TFrmDopSh;

/// Forwards to whatever notice sink is installed when a message comes (tests install their own).
class CurrentNoticeSink : public platform::NoticeSink {
public:
    void show(platform::NoticeKind kind, const std::string& text) override { platform::notices().show(kind, text); }
    void showDetailed(platform::NoticeKind kind, const std::string& text,
                      const std::string& detail) override {
        platform::notices().showDetailed(kind, text, detail);
    }
    bool confirm(const std::string& text) override { return platform::notices().confirm(text); }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& preset) override {
        return platform::notices().askText(caption, prompt, preset);
    }
};

class Program {
public:
    /// Creates the main window (which reads the settings under ProgramDir() and opens its own
    /// tables), the data module, the substation-scheme window, the adaptation window, the
    /// sectioning-scheme window, the detail window and the print progress window, in this
    /// order, and installs the equipment-state source. Throws db::DbError when a directory table
    /// cannot be opened. `sessionConfig` is the session's alias configuration file.
    Program(const std::string& sessionConfig, std::string versionText);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shared values of the windows.
    std::string VersionText;
    site::SchemeRequest KsRequest;
    site::SchemeRequest PodsRequest;
    std::string CurrentCircuitCode;  ///< first 3 characters of the shown circuit's code (Windows-1251)
    int ViewKind = 1;
    std::string NpoCircuitCode;      ///< circuit whose alias the equipment-state table uses

    CurrentNoticeSink notices;
    db::Session session;
    std::unique_ptr<TFrmMain> FrmMain;
    std::unique_ptr<site::TDM> DM;
    std::unique_ptr<site::NpoStateSource> npoStates;
    std::unique_ptr<TFrmShemaPods> FrmShemaPods;
    std::unique_ptr<TFrmAdapt> FrmAdapt;
    std::unique_ptr<TFrmShemaKS> FrmShemaKS;
    std::unique_ptr<TFrmDopSh> FrmDopSh;
    std::unique_ptr<view::TVisualPrintDlg> VisualPrintDlg;
};

}  // namespace app
