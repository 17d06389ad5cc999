#pragma once
// Draws the native display list with the CPU rasteriser (Canvas): the overlay the host shows
// over the GPU frame (loader cover, fatal-error box), and the runtime's BitmapData.draw for
// display objects.
//
// What is drawn, back to front: a Sprite's graphics, then its children in order; a Shape's
// graphics; a Bitmap's bitmap data; a TextField's background, text and border. Invisible
// objects and their children are skipped; alpha multiplies down the tree. Positions and scales
// combine as the display list defines them (DisplayObject::localToGlobal). Text follows the
// position and the scale; rotation or skew in a draw matrix is applied to shapes and bitmaps
// but not to text.

#include "host/geom/Matrix.h"
#include "host/geom/Rectangle.h"

namespace host::display {
class BitmapData;
class DisplayObject;
class Stage;
}

namespace host::overlay {

class Canvas;

class OverlayRenderer {
public:
    OverlayRenderer() = delete;

    // Draws `object` placed by its own position, scale and alpha inside a parent drawn with
    // `parent` and `parentAlpha`.
    static void render(const display::DisplayObject& object, Canvas& canvas, const geom::Matrix& parent,
                       double parentAlpha);
    // Draws what `object` shows (its graphics, bitmap or text, and its children) with `matrix`,
    // ignoring its own position, scale and alpha.
    static void renderContents(const display::DisplayObject& object, Canvas& canvas, const geom::Matrix& matrix,
                               double alpha);
    // The stage's children, with `scale` pixels per stage unit.
    static void renderStage(const display::Stage& stage, Canvas& canvas, double scale = 1.0);

    // The runtime's BitmapData.draw with a display object as the source: its contents (not its
    // own position) transformed by `matrix` (identity when null), only inside `clipRect` when
    // given, composited over the bitmap.
    static void drawToBitmapData(const display::DisplayObject& source, display::BitmapData& target,
                                 const geom::Matrix* matrix = nullptr, const geom::Rectangle* clipRect = nullptr);
    // Draws the stage's display list over a picture of the whole stage (a frame read back from
    // the GPU for a screenshot), `scale` pixels per stage unit.
    static void composeOver(const display::Stage& stage, display::BitmapData& frame, double scale = 1.0);
};

}  // namespace host::overlay
