#include "editor/GraphicEQ.h"

#include <cmath>

// Construction, the axes, the hit test and the mouse handling. Drawing and the analyser are in
// GraphicEQDrawing.cpp.

namespace
{
constexpr float hitRadius = 24.0f;
constexpr double shiftScale = 0.2;

// A value clamped to the range and rounded to its steps, as the parameter will hold it.
double legalValue (const juce::NormalisableRange<float>& range, double value)
{
    return (double) range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, value));
}

// Where a wheel event takes Q: the wheel's law, but at least one step of the parameter away
// from the current Q in the wheel's direction. The parameter rounds to its steps, so the
// fraction of a notch that fine wheels and touchpads report would otherwise round back and
// never move it.
double wheelStep (const juce::NormalisableRange<float>& range, double current, double law, float deltaY)
{
    if (std::isnan (law))
        return current;

    auto q = legalValue (range, law);
    if (deltaY > 0.0f && q <= current)
        q = legalValue (range, current + range.interval);
    else if (deltaY < 0.0f && q >= current)
        q = legalValue (range, current - range.interval);

    return q;
}
} // namespace

static_assert (GraphicEQ::fftSize == SpectrumFifo::blockFrames, "the analyser takes whole hand-off blocks");

GraphicEQ::GraphicEQ (KickProcessor& processorToUse)
    : processor (processorToUse)
{
    // A symmetric Hann window, zero at both ends.
    for (int i = 0; i < fftSize; ++i)
    {
        hannWindow[(size_t) i] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1)));
        windowSum += hannWindow[(size_t) i];
    }

    spectrumDb.fill (floorDb);
}

GraphicEQ::~GraphicEQ()
{
    // A window closed in mid-drag must still end the gestures the host saw begin.
    endDrag();
}

//==============================================================================
int GraphicEQ::plotWidth() const { return juce::jmax (getWidth() - 76, 0); }
int GraphicEQ::plotHeight() const { return juce::jmax (getHeight() - 48, 0); }

// Rates below 8 kHz draw as 8 kHz, as the engine filters; the floor comes first so that a rate
// that is not a number reads as it too.
double GraphicEQ::curveSampleRate() const { return juce::jmax (8000.0, processor.currentSampleRate.load()); }

double GraphicEQ::topFrequency() const { return juce::jmin (curveSampleRate() * 0.45, 20000.0); }

bool GraphicEQ::isEqOn() const { return processor.readParameter ("eqOn") > 0.5f; }

double GraphicEQ::readValue (const char* parameterId) const { return (double) processor.readParameter (parameterId); }

float GraphicEQ::frequencyToX (double frequency) const
{
    const auto top = topFrequency();
    const auto f = juce::jlimit (bottomFrequency, top, frequency);
    const auto t = std::log (f / bottomFrequency) / std::log (top / bottomFrequency);
    return plotLeft + (float) t * (float) plotWidth();
}

float GraphicEQ::gainToY (double gainDb) const
{
    const auto g = juce::jlimit (-gainRangeDb, gainRangeDb, gainDb);
    const auto h = (float) plotHeight();
    return plotTop + h / 2.0f - (float) (g / (2.0 * gainRangeDb)) * h;
}

int GraphicEQ::hitTestBand (juce::Point<float> position) const
{
    auto best = hitRadius;
    int result = -1;

    for (int band = 0; band < 3; ++band)
    {
        const juce::Point<float> handle { frequencyToX (readValue (freqIds[band])), gainToY (readValue (gainIds[band])) };
        const auto distance = handle.getDistanceFrom (position);

        if (distance < best)
        {
            best = distance;
            result = band;
        }
    }

    return result;
}

//==============================================================================
void GraphicEQ::setParameterClamped (const char* parameterId, double value)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // Not a number has no place in the range; a host must never be handed one.
    if (std::isnan (value))
        return;

    const auto range = parameter->getNormalisableRange();
    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (clamped));
}

void GraphicEQ::beginGesture (const char* parameterId)
{
    if (auto* parameter = processor.parameters.getParameter (parameterId))
        parameter->beginChangeGesture();
}

void GraphicEQ::endGesture (const char* parameterId)
{
    if (auto* parameter = processor.parameters.getParameter (parameterId))
        parameter->endChangeGesture();
}

void GraphicEQ::endDrag()
{
    if (dragBand < 0)
        return;

    // Idle before the host hears of it, so that nothing it does in return can end them twice.
    const auto band = dragBand;
    dragBand = -1;
    endGesture (freqIds[band]);
    endGesture (gainIds[band]);
}

//==============================================================================
void GraphicEQ::mouseDown (const juce::MouseEvent& event)
{
    endDrag();

    const auto band = hitTestBand (event.position);
    if (band < 0)
        return;

    selectedBand = band;
    if (onBandSelected)
        onBandSelected();
    repaint();

    if (! isEqOn())
        return;

    dragBand = band;
    dragStart = event.position;
    dragStartFreq = readValue (freqIds[band]);
    dragStartGain = readValue (gainIds[band]);
    beginGesture (freqIds[band]);
    beginGesture (gainIds[band]);
}

void GraphicEQ::mouseDrag (const juce::MouseEvent& event)
{
    if (dragBand < 0)
        return;

    if (! isEqOn())
    {
        endDrag();
        return;
    }

    // A plot with no width or height has no scale to drag along: the gestures stay open until
    // the drag ends, and nothing changes.
    const auto w = (double) plotWidth();
    const auto h = (double) plotHeight();
    if (w <= 0.0 || h <= 0.0)
        return;

    // Always from the drag's start, so the handle never drifts and Shift rescales the whole
    // displacement.
    const auto k = event.mods.isShiftDown() ? shiftScale : 1.0;
    const auto dx = event.position.x - dragStart.x;
    const auto dy = event.position.y - dragStart.y;

    setParameterClamped (freqIds[dragBand], dragStartFreq * std::pow (topFrequency() / bottomFrequency, dx * k / w));
    setParameterClamped (gainIds[dragBand], dragStartGain - dy * k * 2.0 * gainRangeDb / h);
    repaint();
}

void GraphicEQ::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void GraphicEQ::mouseDoubleClick (const juce::MouseEvent& event)
{
    endDrag();

    const auto band = hitTestBand (event.position);
    if (band < 0 || ! isEqOn())
        return;

    beginGesture (gainIds[band]);
    setParameterClamped (gainIds[band], 0.0);
    endGesture (gainIds[band]);
    repaint();
}

void GraphicEQ::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! isEqOn() || dragBand >= 0)
        return;

    auto band = hitTestBand (event.position);
    if (band < 0)
        band = selectedBand;

    // Only the Mid band has a Q: over its handle, or anywhere off the handles while it is selected.
    if (band != 1)
        return;

    selectedBand = 1;
    if (onBandSelected)
        onBandSelected();
    repaint();

    auto* parameter = processor.parameters.getParameter ("midQ");
    if (parameter == nullptr)
        return;

    const auto m = event.mods.isShiftDown() ? 0.4 : 2.0;
    const auto current = readValue ("midQ");
    const auto target = wheelStep (parameter->getNormalisableRange(), current, current * std::pow (2.0, (double) wheel.deltaY * m), wheel.deltaY);

    // A wheel event that would leave Q where it is (a limit reached, no movement) tells the
    // host nothing.
    if (! (target != current))
        return;

    beginGesture ("midQ");
    setParameterClamped ("midQ", target);
    endGesture ("midQ");
    repaint();
}
