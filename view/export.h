#pragma once
// Pictures of a scheme in PNG, SVG or PDF, drawn as the panel draws it (without what the windows
// draw over it for the operator): the command-line tool's render and the windows' export.

#include <QByteArray>
#include <optional>
#include <string>

#include "view/viewport.h"

namespace view {

class ShemDocument;

enum class PictureFormat { Png, Svg, Pdf };

/// The format a file name's extension asks for (any case), or none.
std::optional<PictureFormat> pictureFormatOf(const std::string& path);

/// Sides of a picture are kept within this many pixels.
inline constexpr int kMaxPictureSide = 20000;

/// The view that shows the whole area (scheme units) at `zoom`, with a margin of a few pixels; a
/// zoom at which a side would pass maxSide pixels is lowered until it fits.
Viewport wholeAreaView(const platform::Rect& area, uint16_t zoom, int maxSide = kMaxPictureSide);

/// Draws the open document as seen through `view` (its zoom, shift and size) over the panel's
/// background into `path`, in the format its extension names. False when the file cannot be
/// drawn or the extension is none of the three. The picture is drawn in memory and written whole;
/// throws platform::WriteError (naming the file and the cause: a full disk, a read-only file
/// system, a missing permission) when it cannot be written, the file then as it was.
bool writePicture(const ShemDocument& doc, const Viewport& view, const std::string& path);

/// Writes `bytes` as the whole new contents of `path`; throws platform::WriteError.
void writeWhole(const std::string& path, const QByteArray& bytes);

}  // namespace view
