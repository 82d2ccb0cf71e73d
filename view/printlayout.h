#pragma once
// The page grid of a printed scheme, without any widget: the scheme's extent cut into equal printer
// pages at a print zoom, the pages switched on and off, the preview picture, and the print loop that
// drives any page sink (a printer, a PDF file, a recorder in the tests). The print dialog and the
// command-line tool share it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QPainter>

#include "platform/dc.h"
#include "scheme/shemfile.h"

namespace blocks {
class FragmentTable;
}

class QPagedPaintDevice;

namespace view {

using platform::Point;
using platform::Rect;

/// The grid holds at most this many columns and rows of pages.
inline constexpr int32_t kMaxPagesX = 500;
inline constexpr int32_t kMaxPagesY = 50;

/// What the grid needs of a printer: its printable area in device pixels and its horizontal resolution.
struct PrinterGeometry {
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    int32_t dpiX = 0;
    friend bool operator==(const PrinterGeometry&, const PrinterGeometry&) = default;
};

/// A printer document, page by page. dc() is valid from a successful beginDocument until the
/// document ends or is aborted.
class PageSink {
public:
    virtual ~PageSink() = default;
    /// False when the device cannot start a document; nothing has been printed then.
    virtual bool beginDocument(const std::string& title) = 0;
    virtual void newPage() = 0;
    virtual platform::Dc& dc() = 0;
    virtual void endDocument() = 0;
    virtual void abortDocument() = 0;
};

/// A page sink over a paged paint device (QPdfWriter, QPrinter). The device is borrowed and must
/// outlive the sink. Pages are drawn through PainterDc at the device's resolution.
class PaintDeviceSink : public PageSink {
public:
    /// `removeOnAbort`: a file that an aborted document leaves behind and that is deleted then.
    explicit PaintDeviceSink(QPagedPaintDevice* device, std::string removeOnAbort = {});
    ~PaintDeviceSink() override;

    bool beginDocument(const std::string& title) override;
    void newPage() override;
    platform::Dc& dc() override;
    void endDocument() override;
    void abortDocument() override;

protected:
    /// Gives the document its title before it starts (QPdfWriter here; printers in the widget layer).
    virtual void setTitle(const std::string& title);
    /// Stops the device's job before the painter ends; the default has nothing to stop.
    virtual void abortDevice() {}

    QPagedPaintDevice* m_device;

private:
    std::string m_removeOnAbort;
    QPainter m_painter;
    std::unique_ptr<platform::Dc> m_dc;
};

/// Told of the progress of PrintAllPages.
class PrintObserver {
public:
    virtual ~PrintObserver() = default;
    /// Page number n (from 1) of the enabled pages is about to print.
    virtual void pageStarting(int n) { (void)n; }
    /// A page has been output: the place to let the operator ask for an abort.
    virtual void pageDone() {}
};

/// Page grid over a scheme's object list. All sizes of the grid are in scheme units; a page
/// (column, row) is a Point {x = column, y = row}.
class PrintLayout {
public:
    PrintLayout(PrinterGeometry printer, int32_t screenDpiX);

    /// Scale of the preview in percent; the whole scheme fits the preview surface. At least 1.
    int32_t PreviewZoom = 100;
    /// Printer pixels per 100 scheme units.
    int32_t PrinterScale = 0;
    Rect ShemRect{};
    Rect GridRect{};
    int32_t PagesX = 0;
    int32_t PagesY = 0;
    /// The objects to print; borrowed from the scheme panel, which outlives the layout.
    scheme::TShemList* List = nullptr;
    /// The fragment table the list's blocks draw from, borrowed like the list; null draws with
    /// the table the drawing context holds when a page is drawn.
    const blocks::FragmentTable* Fragments = nullptr;
    int32_t PrintZoom = 0;
    Point CurPage{};
    /// 1 enabled, 0 switched off; [column][row].
    std::array<std::array<uint8_t, kMaxPagesY>, kMaxPagesX> PageOn{};
    /// 1 while a print job may go on; set to 0 to abort before the next page.
    uint8_t PrintContinue = 1;

    [[nodiscard]] const PrinterGeometry& printer() const { return m_printer; }
    [[nodiscard]] int32_t screenDpiX() const { return m_screenDpi; }
    /// Another printer; the grid is laid out again at the current print zoom when it is valid.
    void setPrinter(const PrinterGeometry& printer);

    /// Takes the list, fits the preview of width x height pixels to it and lays the grid out at
    /// print zoom 100 (or the largest smaller zoom that gives a valid grid).
    void SetList(scheme::TShemList* list, int32_t previewWidth, int32_t previewHeight);
    /// Lays the grid out at the zoom and enables every page. A zoom that makes PrinterScale 0, or a
    /// grid beyond 500 columns or 50 rows, is refused with an error notice and changes nothing.
    bool SetPrintZoom(int32_t percent);

    /// Page size in scheme units; 0 while there is no grid.
    [[nodiscard]] int32_t PageW() const { return PagesX > 0 ? (GridRect.right - GridRect.left) / PagesX : 0; }
    [[nodiscard]] int32_t PageH() const { return PagesY > 0 ? (GridRect.bottom - GridRect.top) / PagesY : 0; }
    [[nodiscard]] Rect PageRect(Point page) const;
    [[nodiscard]] bool inGrid(Point page) const {
        return page.x >= 0 && page.x < PagesX && page.y >= 0 && page.y < PagesY;
    }
    [[nodiscard]] bool pageEnabled(Point page) const;
    /// The page under a scheme point (it may lie outside the grid).
    [[nodiscard]] Point PageAt(Point schemePoint) const;

    /// Only an enabled page inside the grid becomes current.
    bool SelectPage(Point page);
    /// Pages outside the grid are left alone.
    void SetPageEnabled(Point page, bool value);
    void ResetPages();
    /// Enabled pages inside the grid.
    [[nodiscard]] int32_t CountPages() const;
    /// Switches off every page on which no object is visible.
    void AutoPlan();

    /// Scheme units to preview pixels.
    [[nodiscard]] platform::Mapping previewMapping() const;
    /// Scheme units to printer pixels for a page.
    [[nodiscard]] platform::Mapping pageMapping(Point page) const;

    /// The preview picture on a surface of width x height pixels, of background colour `paper`:
    /// the scheme in print colours, switched-off pages hatched, the grid in red, the current page
    /// inverted. Hatch and mark are drawn with XOR, as the incremental drawing of old did.
    void PaintPreview(platform::Dc& dc, int32_t width, int32_t height, platform::ColorRef paper) const;

    /// Prints the current page as a document of its own, enabled or not. False when there is no
    /// grid or the sink cannot start a document.
    bool PrintPage(PageSink& sink) const;
    /// Prints every enabled page, column by column, each top to bottom, with Printing set in the
    /// drawing context until it returns. Returns the number of pages output (nothing at all when
    /// every page is switched off), or -1 when the sink cannot start a document. An abort
    /// (PrintContinue 0 before a page) aborts the document. Errors of drawing abort it and pass on.
    int PrintAllPages(PageSink& sink, PrintObserver* observer = nullptr);

private:
    struct Grid {
        int32_t scale = 0;
        Rect grid{};
        int32_t pagesX = 0;
        int32_t pagesY = 0;
    };
    enum class GridError { None, ScaleZero, TooLarge };
    GridError computeGrid(int32_t percent, Grid& out) const;
    void applyGrid(int32_t percent, const Grid& g);
    void drawPage(platform::Dc& dc, Point page) const;

    PrinterGeometry m_printer;
    int32_t m_screenDpi;
};

}  // namespace view
