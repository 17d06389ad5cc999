#pragma once
// The runtime's vector drawing on a Shape or Sprite, as far as the host draws it: rectangles,
// circles and ellipses, each filled with the fill begun by beginFill and outlined with the line
// style set by lineStyle. Commands are kept in order and drawn in that order, each shape's fill
// first and then its outline, by the overlay renderer.
//
// lineStyle with a NaN thickness (the default) switches outlines off; thickness 0 is a hairline
// of one pixel. Outlines are centred on the shape's edge and scale with the object ("normal"
// scale mode; the other modes, caps, joints and the miter limit are kept but change nothing for
// these closed shapes).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace host::display {

class Graphics : public lang::Object {
public:
    enum class Kind : std::uint8_t { Rectangle, Ellipse };
    // A shape in local coordinates: its bounding box (a circle is an ellipse in a square box) and
    // the fill and line that were current when it was drawn.
    struct Command {
        Kind kind;
        double x, y, width, height;
        bool filled;
        std::uint32_t fillColor;
        double fillAlpha;
        bool stroked;
        double thickness;
        std::uint32_t lineColor;
        double lineAlpha;
    };

    Graphics();
    ~Graphics() override;

    void beginFill(std::uint32_t color, double alpha = 1.0);
    void endFill();
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), std::uint32_t color = 0,
                   double alpha = 1.0, bool pixelHinting = false, std::string scaleMode = "normal",
                   std::string caps = "", std::string joints = "", double miterLimit = 3.0);
    void drawRect(double x, double y, double width, double height);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);

    const std::vector<Command>& commands() const noexcept { return commands_; }
    // The area the shapes cover, outlines included; empty when there are none.
    geom::Rectangle bounds() const;

private:
    void add(Kind kind, double x, double y, double width, double height);

    std::vector<Command> commands_;
    bool filling_ = false;
    std::uint32_t fillColor_ = 0;
    double fillAlpha_ = 1.0;
    bool lining_ = false;
    double thickness_ = 0.0;
    std::uint32_t lineColor_ = 0;
    double lineAlpha_ = 1.0;
};

}  // namespace host::display
