#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

// A graphics context that logs every drawing call a juce::Graphics makes: fills, paths,
// lines, images, glyphs (decoded back to characters), transforms, clips and state changes.
// It either stands alone, tracking transform, clip, fill and font itself, or forwards every
// call to another context (for example a software renderer on an image), so that one paint
// gives both the log and the pixels.
//
// Each call keeps the transform from its own coordinates to the device's at the moment it
// was made, so a test can check where a shape lands under a scaled paint.
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    enum class Kind
    {
        fillRect,
        fillRectList,
        fillPath,
        drawLine,
        drawImage,
        glyph,
        setFill,
        setOpacity,
        setOrigin,
        addTransform,
        clipToRectangle,
        clipToRectangleList,
        excludeClipRectangle,
        clipToPath,
        clipToImageAlpha,
        saveState,
        restoreState,
        beginTransparencyLayer,
        endTransparencyLayer
    };

    struct Call
    {
        Kind kind;
        // The shape's bounds in the caller's coordinates (paths and images after their own
        // transform); for transforms and clips, the rectangle or translation given.
        juce::Rectangle<float> bounds;
        juce::RectangleList<float> rectangles; // fillRectList, clipToRectangleList
        juce::Line<float> line; // drawLine
        juce::Path path; // fillPath, clipToPath (untransformed)
        juce::AffineTransform transform; // the call's own transform (paths, images, glyphs, addTransform)
        juce::AffineTransform deviceTransform; // caller's coordinates to device coordinates
        juce::FillType fill; // the fill in force when the call was made
        float opacity = 1.0f; // setOpacity's value in force
        juce::Font font; // the font in force (glyphs)
        int glyph = 0;
        juce::juce_wchar character = 0; // the glyph's character, 0 when not decodable
        bool replaceExistingContents = false;

        bool isDrawing() const;
        // The fill's colour with the context's opacity applied; transparent for a gradient
        // or image fill.
        juce::Colour colour() const;
        juce::Rectangle<float> deviceBounds() const { return bounds.transformedBy (deviceTransform); }
    };

    // A line of text as drawn: consecutive glyphs on one baseline with one font and fill.
    // Spaces, which the framework does not draw, are restored from the gaps between glyphs;
    // a gap wider than three spaces starts a new run, as the context cannot see where one
    // drawText call ends and the next begins.
    struct TextRun
    {
        juce::String text;
        juce::Rectangle<float> bounds; // caller's coordinates: first glyph's origin to last glyph's advance, font height tall
        juce::Font font;
        juce::Colour colour;
        juce::AffineTransform deviceTransform;
    };

    // Stands alone, with the device's extent as the initial clip.
    explicit RecordingGraphicsContext (juce::Rectangle<int> deviceArea);
    // Forwards every call to target, which must outlive this context.
    explicit RecordingGraphicsContext (juce::LowLevelGraphicsContext& target);

    const std::vector<Call>& getCalls() const noexcept { return calls; }
    std::vector<Call> callsOf (Kind kind) const;
    // Only the calls that put something on the device, in order.
    std::vector<Call> drawingCalls() const;
    std::vector<TextRun> textRuns() const;
    // Just the runs' texts, in drawing order.
    std::vector<juce::String> texts() const;
    void clear() { calls.clear(); }

    bool isVectorDevice() const override;
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;

    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;

    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;

    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override;

    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;

    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::RectangleList<int> deviceClip; // standalone only
        juce::FillType fill;
        float opacity = 1.0f;
        juce::Font font;
    };

    Call& record (Kind kind);
    void clipDevice (const juce::Rectangle<float>& userArea);
    juce::juce_wchar characterOf (const juce::Font& font, int glyph);

    juce::LowLevelGraphicsContext* target = nullptr;
    State state;
    std::vector<State> savedStates;
    std::vector<Call> calls;
    std::map<juce::String, std::map<int, juce::juce_wchar>> glyphMaps;
};
