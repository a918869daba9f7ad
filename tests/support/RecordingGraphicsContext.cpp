/*
 * Drawing and clipping overrides start with record(), which appends a Call stamped with the
 * current state; the override then fills in its own geometry and passes the call to the target, if
 * there is one. With a target, clip questions go to it and the tracked device clip stays unused;
 * without one, that clip is kept here in device coordinates. Transform, fill, opacity and font are
 * tracked in both modes, and saveState() and restoreState() stack them together. The query methods
 * work afterwards on the finished log: textRuns() joins glyph calls whose characters were decoded
 * when they were drawn.
 */
#include "support/RecordingGraphicsContext.h"

#include <cmath>

bool RecordingGraphicsContext::Call::isDrawing() const
{
    // The kinds are all listed and there is no default, so a compiler that warns about unhandled
    // enum values points here when a Kind is added.
    switch (kind)
    {
        case Kind::fillRect:
        case Kind::fillRectList:
        case Kind::fillPath:
        case Kind::drawLine:
        case Kind::drawImage:
        case Kind::glyph:
            return true;
        case Kind::setFill:
        case Kind::setOpacity:
        case Kind::setOrigin:
        case Kind::addTransform:
        case Kind::clipToRectangle:
        case Kind::clipToRectangleList:
        case Kind::excludeClipRectangle:
        case Kind::clipToPath:
        case Kind::clipToImageAlpha:
        case Kind::saveState:
        case Kind::restoreState:
        case Kind::beginTransparencyLayer:
        case Kind::endTransparencyLayer:
            break;
    }

    return false;
}

juce::Colour RecordingGraphicsContext::Call::colour() const
{
    if (! fill.isColour())
        return juce::Colours::transparentBlack;

    // The context's opacity is stored apart from the fill's own alpha, so the two are multiplied
    // here: a half-transparent fill under opacity 0.5 reports an alpha of about 0.25.
    return fill.colour.withMultipliedAlpha (opacity);
}

RecordingGraphicsContext::RecordingGraphicsContext (juce::Rectangle<int> deviceArea)
{
    // The transform starts as the identity, so caller and device coordinates agree until the first
    // setOrigin() or addTransform().
    state.deviceClip = deviceArea;
    state.fill = juce::FillType (juce::Colours::black);
}

RecordingGraphicsContext::RecordingGraphicsContext (juce::LowLevelGraphicsContext& targetContext)
    : target (&targetContext)
{
    // The tracked transform starts as the identity here too, so deviceTransform is relative to the
    // target's coordinates as they were at construction.
    state.fill = juce::FillType (juce::Colours::black);
    // Taken from the target so that getFont() agrees with it before the first setFont().
    state.font = targetContext.getFont();
}

// The returned reference points into the calls vector, so it is valid only until the next
// record(); callers finish filling it in before that. The state is copied at this moment, so the
// order in the caller matters: setOrigin() and addTransform() record first and log the transform
// in force before them, while setFill() and setOpacity() change the state first and log the new
// value.
RecordingGraphicsContext::Call& RecordingGraphicsContext::record (Kind kind)
{
    Call call;
    call.kind = kind;
    call.deviceTransform = state.transform;
    call.fill = state.fill;
    call.opacity = state.opacity;
    call.font = state.font;
    calls.push_back (std::move (call));
    return calls.back();
}

std::vector<RecordingGraphicsContext::Call> RecordingGraphicsContext::callsOf (Kind kind) const
{
    // The result holds copies, so it stays usable after clear() or further drawing.
    std::vector<Call> result;

    for (const auto& call : calls)
        if (call.kind == kind)
            result.push_back (call);

    return result;
}

std::vector<RecordingGraphicsContext::Call> RecordingGraphicsContext::drawingCalls() const
{
    std::vector<Call> result;

    for (const auto& call : calls)
        if (call.isDrawing())
            result.push_back (call);

    return result;
}

std::vector<RecordingGraphicsContext::TextRun> RecordingGraphicsContext::textRuns() const
{
    // One pass over the log, comparing each glyph with the one before it. A glyph either extends
    // the last run or opens a new one, so runs come out in drawing order.
    std::vector<TextRun> runs;
    const Call* previous = nullptr;

    for (const auto& call : calls)
    {
        // A call of another kind ends the run, even one that draws nothing, such as saveState.
        // Font changes are not logged, so they are caught by the font comparison below.
        if (call.kind != Kind::glyph)
        {
            previous = nullptr;
            continue;
        }

        // A glyph that could not be decoded shows as a question mark, so it still takes up a place
        // in the text.
        const auto character = call.character != 0 ? call.character : (juce::juce_wchar) '?';
        const auto x = call.bounds.getX();

        const auto spaceWidth = call.font.getStringWidthFloat (" ");
        // Measured from the previous glyph's right edge to this one's left edge. An undecoded
        // glyph was logged with no width, so the gap after it includes the glyph itself.
        const auto gap = previous != nullptr ? x - previous->bounds.getRight() : 0.0f;

        // Going back to the left of the previous glyph starts a new run, but a slightly negative
        // gap, as from kerning, does not. The half space on top of three leaves room for uneven
        // spacing. With a space 4 wide, a gap of 1 joins without a space, 8 joins with two spaces,
        // and 15 exceeds 14 and starts a new run.
        const auto continuesRun = previous != nullptr
                                  && previous->font == call.font
                                  && previous->fill == call.fill
                                  && previous->deviceTransform == call.deviceTransform
                                  && std::abs (previous->bounds.getBottom() - call.bounds.getBottom()) < 0.01f
                                  && x >= previous->bounds.getX()
                                  && gap <= spaceWidth * 3.5f;

        if (! continuesRun)
        {
            TextRun run;
            run.bounds = call.bounds;
            run.font = call.font;
            run.colour = call.colour();
            run.deviceTransform = call.deviceTransform;
            runs.push_back (run);
        }
        else
        {
            // The framework skips whitespace glyphs; a gap of about a space's width is one.
            if (spaceWidth > 0.0f && gap > spaceWidth * 0.5f)
                runs.back().text += juce::String::repeatedString (" ", juce::roundToInt (gap / spaceWidth));
        }

        runs.back().text += juce::String::charToString (character);
        // Growing by union makes the bounds reach from the first glyph to the last, gaps included.
        runs.back().bounds = runs.back().bounds.getUnion (call.bounds);
        previous = &call;
    }

    return runs;
}

std::vector<juce::String> RecordingGraphicsContext::texts() const
{
    std::vector<juce::String> result;

    for (const auto& run : textRuns())
        result.push_back (run.text);

    return result;
}

// The context is given glyph numbers, not characters, so this looks them up in a reverse map made
// by laying out each character of the font. The map is built at the first glyph of a typeface and
// style and then reused.
juce::juce_wchar RecordingGraphicsContext::characterOf (const juce::Font& font, int glyph)
{
    // Height is left out of the key because glyph numbers belong to the typeface, so one map
    // serves its sizes.
    const auto key = font.getTypefaceName() + "/" + font.getTypefaceStyle();
    auto found = glyphMaps.find (key);

    if (found == glyphMaps.end())
    {
        std::map<int, juce::juce_wchar> map;

        // Covers printable ASCII without the space, 33 to 126. Glyphs of other characters come
        // back as 0.
        for (juce::juce_wchar c = 33; c < 127; ++c)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

            // A character that does not lay out as exactly one glyph has no single number to map
            // back. If two characters share a glyph, emplace keeps the first, so the lower code
            // wins.
            if (glyphs.size() == 1)
                map.emplace (glyphs.getFirst(), c);
        }

        found = glyphMaps.emplace (key, std::move (map)).first;
    }

    const auto character = found->second.find (glyph);
    return character != found->second.end() ? character->second : 0;
}

//==============================================================================
bool RecordingGraphicsContext::isVectorDevice() const
{
    return target != nullptr && target->isVectorDevice();
}

void RecordingGraphicsContext::setOrigin (juce::Point<int> origin)
{
    auto& call = record (Kind::setOrigin);
    call.transform = juce::AffineTransform::translation (origin);
    call.bounds = { (float) origin.x, (float) origin.y, 0.0f, 0.0f };

    // The new translation applies before the existing transform, so it is in the caller's units:
    // under a scale of 2, an origin of (10, 0) moves later drawing by 20 device pixels.
    state.transform = juce::AffineTransform::translation (origin).followedBy (state.transform);

    if (target != nullptr)
        target->setOrigin (origin);
}

void RecordingGraphicsContext::addTransform (const juce::AffineTransform& transform)
{
    record (Kind::addTransform).transform = transform;
    // Same order as in setOrigin(): the newest transform acts first on the caller's coordinates.
    state.transform = transform.followedBy (state.transform);

    if (target != nullptr)
        target->addTransform (transform);
}

float RecordingGraphicsContext::getPhysicalPixelScaleFactor()
{
    if (target != nullptr)
        return target->getPhysicalPixelScaleFactor();

    // The determinant is the area scale, so its root is the linear one: a scale of 2 has
    // determinant 4 and gives 2. A rotation gives 1, the absolute value copes with mirroring, and
    // uneven scales of 2 and 8 give their geometric mean, 4.
    return std::sqrt (std::abs (state.transform.getDeterminant()));
}

void RecordingGraphicsContext::clipDevice (const juce::Rectangle<float>& userArea)
{
    // Rounded outwards, so partly covered pixels stay in the clip. Under a rotation this is the
    // bounding box of the turned area, which is larger than the area itself.
    state.deviceClip.clipTo (userArea.transformedBy (state.transform).getSmallestIntegerContainer());
}

bool RecordingGraphicsContext::clipToRectangle (const juce::Rectangle<int>& area)
{
    record (Kind::clipToRectangle).bounds = area.toFloat();

    // The target's clip decides the result, and state.deviceClip is left untouched in this mode.
    if (target != nullptr)
        return target->clipToRectangle (area);

    clipDevice (area.toFloat());
    return ! state.deviceClip.isEmpty();
}

bool RecordingGraphicsContext::clipToRectangleList (const juce::RectangleList<int>& list)
{
    auto& call = record (Kind::clipToRectangleList);
    call.bounds = list.getBounds().toFloat();
    // Added without merging so that the log shows the rectangles as the caller's list had them.
    for (const auto& r : list)
        call.rectangles.addWithoutMerging (r.toFloat());

    if (target != nullptr)
        return target->clipToRectangleList (list);

    // The rectangles are joined first and the clip is cut once. Clipping to each in turn would
    // leave their intersection, which is empty for two rectangles that lie apart.
    juce::RectangleList<int> device;

    for (const auto& r : list)
        device.add (r.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());

    state.deviceClip.clipTo (device);
    return ! state.deviceClip.isEmpty();
}

void RecordingGraphicsContext::excludeClipRectangle (const juce::Rectangle<int>& area)
{
    record (Kind::excludeClipRectangle).bounds = area.toFloat();

    if (target != nullptr)
    {
        target->excludeClipRectangle (area);
        return;
    }

    // Under a rotation or shear the excluded area is not a device rectangle; keep the
    // larger clip, which only makes the standalone clip a little generous.
    if (state.transform.mat01 == 0.0f && state.transform.mat10 == 0.0f)
        state.deviceClip.subtract (area.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
}

void RecordingGraphicsContext::clipToPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    auto& call = record (Kind::clipToPath);
    call.path = path;
    call.transform = transform;
    call.bounds = path.getBoundsTransformed (transform);

    if (target != nullptr)
    {
        target->clipToPath (path, transform);
        return;
    }

    // Standing alone, only the path's bounding box is clipped, so the clip can cover more than the
    // path does.
    clipDevice (call.bounds);
}

void RecordingGraphicsContext::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform)
{
    auto& call = record (Kind::clipToImageAlpha);
    call.transform = transform;
    call.bounds = image.getBounds().toFloat().transformedBy (transform);

    if (target != nullptr)
    {
        target->clipToImageAlpha (image, transform);
        return;
    }

    // The image's alpha values are not read; its whole transformed rectangle becomes the clip.
    clipDevice (call.bounds);
}

bool RecordingGraphicsContext::clipRegionIntersects (const juce::Rectangle<int>& area)
{
    if (target != nullptr)
        return target->clipRegionIntersects (area);

    return state.deviceClip.intersectsRectangle (area.toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
}

juce::Rectangle<int> RecordingGraphicsContext::getClipBounds() const
{
    if (target != nullptr)
        return target->getClipBounds();

    // The clip is kept in device pixels, so it goes back through the inverse transform and is
    // rounded outwards: 101 device pixels at a scale of 2 are 50.5 units, reported as 51.
    return state.deviceClip.getBounds().toFloat().transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

bool RecordingGraphicsContext::isClipEmpty() const
{
    if (target != nullptr)
        return target->isClipEmpty();

    return state.deviceClip.isEmpty();
}

void RecordingGraphicsContext::saveState()
{
    record (Kind::saveState);
    savedStates.push_back (state);

    if (target != nullptr)
        target->saveState();
}

void RecordingGraphicsContext::restoreState()
{
    record (Kind::restoreState);

    // With nothing saved, the tracked state stays as it is, though the call is still logged and
    // forwarded.
    if (! savedStates.empty())
    {
        state = savedStates.back();
        savedStates.pop_back();
    }

    if (target != nullptr)
        target->restoreState();
}

void RecordingGraphicsContext::beginTransparencyLayer (float opacity)
{
    // This sets the opacity of the log entry only. Calls inside the layer keep their own opacity,
    // so a test that wants the final alpha must multiply in the layer's.
    record (Kind::beginTransparencyLayer).opacity = opacity;

    if (target != nullptr)
        target->beginTransparencyLayer (opacity);
}

void RecordingGraphicsContext::endTransparencyLayer()
{
    record (Kind::endTransparencyLayer);

    if (target != nullptr)
        target->endTransparencyLayer();
}

void RecordingGraphicsContext::setFill (const juce::FillType& fill)
{
    state.fill = fill;
    record (Kind::setFill);

    if (target != nullptr)
        target->setFill (fill);
}

void RecordingGraphicsContext::setOpacity (float opacity)
{
    state.opacity = opacity;
    record (Kind::setOpacity);

    if (target != nullptr)
        target->setOpacity (opacity);
}

void RecordingGraphicsContext::setInterpolationQuality (juce::Graphics::ResamplingQuality quality)
{
    // Not logged and not tracked, so it matters only to the pixels a target produces.
    if (target != nullptr)
        target->setInterpolationQuality (quality);
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents)
{
    auto& call = record (Kind::fillRect);
    // Converted to float so that both fillRect overloads log the same kind. The float overload
    // leaves replaceExistingContents false.
    call.bounds = area.toFloat();
    call.replaceExistingContents = replaceExistingContents;

    if (target != nullptr)
        target->fillRect (area, replaceExistingContents);
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<float>& area)
{
    record (Kind::fillRect).bounds = area;

    if (target != nullptr)
        target->fillRect (area);
}

void RecordingGraphicsContext::fillRectList (const juce::RectangleList<float>& list)
{
    auto& call = record (Kind::fillRectList);
    call.rectangles = list;
    call.bounds = list.getBounds();

    if (target != nullptr)
        target->fillRectList (list);
}

void RecordingGraphicsContext::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    auto& call = record (Kind::fillPath);
    call.path = path;
    call.transform = transform;
    call.bounds = path.getBoundsTransformed (transform);

    if (target != nullptr)
        target->fillPath (path, transform);
}

void RecordingGraphicsContext::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    auto& call = record (Kind::drawImage);
    call.transform = transform;
    call.bounds = image.getBounds().toFloat().transformedBy (transform);

    if (target != nullptr)
        target->drawImage (image, transform);
}

void RecordingGraphicsContext::drawLine (const juce::Line<float>& line)
{
    auto& call = record (Kind::drawLine);
    call.line = line;
    // Made from two corner points, so a horizontal or vertical line has bounds with no height or
    // width, which count as empty.
    call.bounds = juce::Rectangle<float> (line.getStart(), line.getEnd());

    if (target != nullptr)
        target->drawLine (line);
}

void RecordingGraphicsContext::setFont (const juce::Font& font)
{
    // Adds no entry to the log; the new font shows up in the calls recorded after it.
    state.font = font;

    if (target != nullptr)
        target->setFont (font);
}

const juce::Font& RecordingGraphicsContext::getFont()
{
    // Answered from the tracked state even with a target. The reference is to a member, so its
    // value changes with the next setFont() or restoreState().
    return state.font;
}

void RecordingGraphicsContext::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    auto& call = record (Kind::glyph);
    call.glyph = glyphNumber;
    call.transform = transform;
    call.character = characterOf (state.font, glyphNumber);

    // The glyph's origin is on its baseline.
    const auto origin = juce::Point<float>().transformedBy (transform);
    // An undecoded glyph has no character to measure, so its width is 0.
    const auto advance = call.character != 0 ? state.font.getStringWidthFloat (juce::String::charToString (call.character)) : 0.0f;
    // The box runs from the ascent above the baseline down by the font's height: with a baseline
    // at 50, an ascent of 12 and a height of 16, it spans 38 to 54. Glyphs of one font on one
    // baseline thus share a bottom edge, which textRuns() compares.
    call.bounds = { origin.x, origin.y - state.font.getAscent(), advance, state.font.getHeight() };

    if (target != nullptr)
        target->drawGlyph (glyphNumber, transform);
}
