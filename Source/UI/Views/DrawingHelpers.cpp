/*
 * Paints small pictures shared by several views: an arrangement overview, part of a rounded
 * outline and a track icon. For the outline, a rounded rectangle is cut into lines and quarter
 * circles of known length; roundedOutlinePath walks along them to turn phases into points, and
 * strokeBorderProgress insets the area and strokes the result. The overview maps ticks to x by
 * their share of the end tick, and rows to lanes of equal height. Nothing is kept between calls.
 */
#include "UI/Views/DrawingHelpers.h"

#include <array>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 box = 0xff121417, bar = 0xff7a8494, marker = 0xffa85c00, played = 0xffff8c00;

/** One piece of the outline: a straight line, or a quarter circle swept clockwise. */
struct OutlinePiece
{
    // A line uses from and to; an arc uses centre, radius and startAngle. The length is set for
    // both, as the walk along the outline relies on it.
    bool arc = false;
    juce::Point<float> from, to;
    juce::Point<float> centre;
    float radius = 0.0f;
    float startAngle = 0.0f;
    float length = 0.0f;

    juce::Point<float> at (float t) const
    {
        if (!arc)
            return from + (to - from) * t;
        // The angle starts at the top and grows clockwise, with y pointing down: 0 is straight
        // above the centre, and half a pi is to its right.
        const float a = startAngle + t * juce::MathConstants<float>::halfPi;
        return {centre.x + radius * std::sin (a), centre.y - radius * std::cos (a)};
    }
};

// The pieces run clockwise, each starting where the one before it ends. The top edge is split in
// two so that phase 0 lies at its middle.
std::array<OutlinePiece, 9> outlineOf (juce::Rectangle<float> area, float corner)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The radius is held to half the shorter side. A 20 by 10 area with corner 8 gets 5, and its
    // upright lines shrink to length 0.
    const float r = std::max (0.0f, std::min ({corner, w / 2.0f, h / 2.0f}));
    const auto line = [] (juce::Point<float> a, juce::Point<float> b)
    {
        OutlinePiece p;
        p.from = a;
        p.to = b;
        p.length = a.getDistanceFrom (b);
        return p;
    };
    const auto quarter = [r] (juce::Point<float> c, float angle)
    {
        OutlinePiece p;
        p.arc = true;
        p.centre = c;
        p.radius = r;
        p.startAngle = angle;
        p.length = r * juce::MathConstants<float>::halfPi;
        return p;
    };
    constexpr float pi = juce::MathConstants<float>::pi;
    return {line ({x + w / 2, y}, {x + w - r, y}),
            quarter ({x + w - r, y + r}, 0.0f),
            line ({x + w, y + r}, {x + w, y + h - r}),
            quarter ({x + w - r, y + h - r}, pi / 2),
            line ({x + w - r, y + h}, {x + r, y + h}),
            quarter ({x + r, y + h - r}, pi),
            line ({x, y + h - r}, {x, y + r}),
            quarter ({x + r, y + r}, 3 * pi / 2),
            line ({x + r, y}, {x + w / 2, y})};
}
} // namespace

void drawMasterWaveform (juce::Graphics& g, juce::Rectangle<int> area, const MiniArrangementView& picture,
                         std::optional<double> playedFraction)
{
    g.setColour (juce::Colour (box));
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
    // Both values are divisors further down, so a picture without them stops at the empty box.
    if (picture.endTick <= 0 || picture.rowCount <= 0)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth();
    const auto length = (double) picture.endTick;
    // 2 px stay free above and below the lanes. A height of 44 with 8 rows gives lanes of 5 px and
    // bars of 4.5 px.
    const float lane = (float) std::max (0, area.getHeight() - 4) / (float) picture.rowCount;
    const float barHeight = std::max (1.0f, lane - 0.5f);
    for (const auto& block : picture.blocks)
    {
        g.setColour (juce::Colour (bar).withMultipliedAlpha (block.dimmed ? 0.5f : 1.0f));
        // The ratio is taken in double, since large tick counts would lose digits in float. Over
        // 200 px with an end tick of 1000, a block at 250 of length 100 runs from 50 to 70.
        const float left = x + w * (float) ((double) block.start / length);
        const float right = x + w * (float) ((double) (block.start + std::max<std::int64_t> (0, block.length)) / length);
        // Even a very short block keeps 1 px of width, so it does not vanish.
        g.fillRect (juce::Rectangle<float> (left, y + 2.0f + (float) block.row * lane, std::max (1.0f, right - left),
                                            barHeight));
    }
    g.setColour (juce::Colour (marker));
    for (const auto position : picture.sectionStarts)
    {
        // Rounded to a whole pixel so that the 1 px tick is not smeared over two.
        const float at = std::round (x + w * (float) ((double) position / length));
        g.fillRect (juce::Rectangle<float> (at, y, 1.0f, 4.0f));
    }
    if (playedFraction)
    {
        // Halves go to even, as the default rounding mode does.
        const int p = (int) std::nearbyint (std::clamp (*playedFraction, 0.0, 1.0) * area.getWidth());
        g.setColour (juce::Colour (played).withAlpha (0.18f));
        g.fillRect (area.getX(), area.getY(), std::max (0, p), area.getHeight());
    }
}

juce::Path roundedOutlinePath (juce::Rectangle<float> area, float corner, float startPhase, float endPhase)
{
    juce::Path path;
    const auto pieces = outlineOf (area, corner);
    float total = 0.0f;
    for (const auto& piece : pieces)
        total += piece.length;
    // Taken from the raw phases, before the start is wrapped: 0.9 to 1.2 covers 0.3 and runs
    // across the middle of the top edge.
    const float span = std::clamp (endPhase - startPhase, 0.0f, 1.0f);
    if (total <= 0.0f || span <= 0.0f)
        return path;
    // Two steps per unit of length: a quarter of an outline 100 long takes 50. At least two are
    // used, however short the part is.
    const int wanted = (int) std::ceil (span * total * 2.0f);
    const int steps = wanted >= 3 ? wanted : 2;
    const float start = std::fmod (std::max (0.0f, startPhase), 1.0f);
    for (int i = 0; i <= steps; ++i)
    {
        // The remainder brings a distance past the end back to the start. A part from 0.9 to 1.2
        // of a length of 100 thus ends near 20.
        float d = std::fmod (((float) i * span / (float) steps + start) * total, total);
        size_t k = 0;
        // Uses up whole pieces until the distance falls inside one. The last piece is never left,
        // so a rounding remainder ends up there and the clamp below holds it to the piece's end.
        while (k + 1 < pieces.size() && d > pieces[k].length)
            d -= pieces[k++].length;
        const auto& piece = pieces[k];
        // Pieces of length 0 occur with square corners or a fully used radius, and must not be
        // divided by.
        const float t = piece.length > 0.0f ? std::clamp (d / piece.length, 0.0f, 1.0f) : 0.0f;
        const auto point = piece.at (t);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void strokeBorderProgress (juce::Graphics& g, juce::Rectangle<float> area, float corner, float startPhase,
                           float endPhase, juce::Colour colour, float thickness)
{
    const float half = thickness / 2.0f;
    const juce::Rectangle<float> inset (area.getX() + half, area.getY() + half, std::max (0.0f, area.getWidth() - thickness),
                                        std::max (0.0f, area.getHeight() - thickness));
    // A stroke spreads to both sides of its path, so the radius shrinks with the inset to keep the
    // outer edge at the wanted corner. Corner 8 with thickness 4 gives 6; a negative radius is
    // raised to 0 by outlineOf.
    const auto path = roundedOutlinePath (inset, corner - half, startPhase, endPhase);
    if (path.isEmpty())
        return;
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void drawTrackKindIcon (juce::Graphics& g, int kind, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Path icon;
    // Adds an open line to the shared icon path, so one stroke at the end draws all parts of an
    // icon alike.
    const auto polyline = [&icon] (std::initializer_list<juce::Point<float>> points)
    {
        bool first = true;
        for (const auto p : points)
        {
            if (first)
                icon.startNewSubPath (p);
            else
                icon.lineTo (p);
            first = false;
        }
    };
    if (kind == 0)
    {
        polyline ({{5.0f, 11.0f}, {5.0f, 3.0f}, {11.0f, 1.5f}, {11.0f, 9.0f}});
        icon.addEllipse (2.1f, 9.5f, 3.0f, 3.0f);
        icon.addEllipse (8.1f, 7.7f, 3.0f, 3.0f);
    }
    else if (kind == 1)
        polyline ({{1.0f, 7.0f}, {3.0f, 7.0f}, {4.5f, 3.0f}, {6.5f, 11.0f}, {8.5f, 1.0f}, {10.5f, 10.0f}, {12.0f, 7.0f},
                   {13.5f, 7.0f}});
    else
    {
        polyline ({{1.5f, 3.5f}, {5.5f, 3.5f}, {6.7f, 5.0f}, {12.5f, 5.0f}, {12.5f, 11.5f}, {1.5f, 11.5f}});
        icon.closeSubPath();
    }
    g.setColour (colour);
    // The icons are laid out on a grid 14 units wide. Only the area's width sets the scale, so its
    // height does not distort them.
    g.strokePath (icon, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::scale (area.getWidth() / 14.0f).translated (area.getX(), area.getY()));
}
} // namespace sarnik
