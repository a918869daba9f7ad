/*
 * Drives the equaliser view by calling its mouse handlers and axis functions directly, then reads
 * the result back from the processor's raw parameter values, the selected band and an event log.
 * Bands 0, 1 and 2 are Low, Mid and High. In the log "+id" is a gesture begun, "=id" a changed
 * value and "-id" a gesture ended, so its text shows both what was edited and in which order.
 * Mouse-down on a handle opens a drag, drag events are measured from that point, and mouse-up or
 * another interruption closes it. Tests that compare the whole log clear it after setting
 * parameters.
 */
#include "editor/GraphicEQ.h"
#include "support/GraphicEQFixture.h"
#include "support/GraphicEQTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using eqtest::EqRig;
using eqtest::mouseAt;
using eqtest::raw;
using eqtest::setParameter;
using eqtest::wheelBy;

namespace
{
// At the editor's 820 by 133 units: a plot of 744 by 85 starting at (38, 24).
constexpr float plotW = 744.0f;
constexpr float plotH = 85.0f;
// Lies 33.5 units below the 0 dB line at y = 66.5, beyond the 24-unit hit radius, so it misses a 0
// dB handle at any frequency. A handle near x = 500 cut by more than about 8 dB would come within
// reach of it.
const juce::Point<float> awayFromHandles { 500.0f, 100.0f };

// Call this once the interaction is over, because a drag still in progress has open gestures and
// fails the second check. Both checks are non-fatal and report a line in here, so in loops the
// caller's SCOPED_TRACE is what names the case.
void expectCleanLog (const EqRig& rig)
{
    EXPECT_TRUE (rig.log.faults.isEmpty()) << rig.log.faults.joinIntoString ("; ");
    EXPECT_TRUE (rig.log.allGesturesClosed()) << rig.log.eventText();
}
} // namespace

// The axis top is the lower of 20 kHz and 0.45 times the rate, with the rate taken as at least 8
// kHz: 48 kHz would give 21600, so 20000 holds, while 44.1 kHz gives 19845. Positions are
// logarithmic: 1 kHz is ln 50 / ln 1000 = 0.566 of the way, 38 + 421.3 = 459.3. Gain is linear
// over 72 dB, so +12 dB is 14.17 units above the centre at 66.5.
TEST (GraphicEQ, AxesMapFrequencyAndGainOntoThePlotAtEveryRate)
{
    struct Case
    {
        double rate;
        double value;
        bool isFrequency;
        float expected;
    };

    const Case cases[] = {
        { 48000.0, 20.0, true, 38.0f },
        { 48000.0, 1000.0, true, 459.34f },
        { 48000.0, 20000.0, true, 782.0f },
        { 48000.0, 5.0, true, 38.0f }, // below the axis: its left end
        { 48000.0, 30000.0, true, 782.0f },
        { 44100.0, 20000.0, true, 782.0f }, // the top is 19845 Hz there
        { 44100.0, 19845.0, true, 782.0f },
        { 8000.0, 3600.0, true, 782.0f }, // 0.45 x 8 kHz
        { 8000.0, 5000.0, true, 782.0f }, // the High band's default sits on the right edge
        { 4000.0, 3600.0, true, 782.0f }, // rates below 8 kHz read as 8 kHz
        { 48000.0, 36.0, false, 24.0f },
        { 48000.0, 0.0, false, 66.5f },
        { 48000.0, -36.0, false, 109.0f },
        { 48000.0, 12.0, false, 52.333f },
        { 48000.0, 50.0, false, 24.0f },
        { 48000.0, -80.0, false, 109.0f },
    };

    EqRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.isFrequency ? "f " : "g ") + juce::String (c.value) + " at " + juce::String (c.rate));
        // Set in each case because the rig is shared by the whole table, and a rate left from an
        // earlier row would move the right end of the axis.
        rig.processor->currentSampleRate = c.rate;
        const auto got = c.isFrequency ? rig.eq->frequencyToX (c.value) : rig.eq->gainToY (c.value);
        EXPECT_NEAR (got, c.expected, 0.01f);
    }
}

TEST (GraphicEQ, HitTestTakesTheNearestHandleStrictlyInsideTwentyFourUnits)
{
    EqRig rig;
    setParameter (*rig.processor, "lowHz", 20.0f); // the Low handle sits exactly on (38, 66.5)
    // The distances in the table are worked out from this exact spot, so the test stops here if
    // the handle is elsewhere. From x = 38, 61.9 is 23.9 units away and 62.0 is exactly 24, which
    // is already a miss.
    ASSERT_EQ (rig.handleOf (0), juce::Point<float> (38.0f, 66.5f));

    struct Case
    {
        juce::Point<float> position;
        int expected;
    };

    const Case cases[] = {
        { { 38.0f, 66.5f }, 0 },
        { { 61.9f, 66.5f }, 0 },
        { { 62.0f, 66.5f }, -1 }, // exactly 24 units away
        { { 38.0f, 42.5f }, -1 },
        { { 38.0f, 42.6f }, 0 },
        { rig.handleOf (1) + juce::Point<float> (3.0f, 20.0f), 1 },
        { rig.handleOf (2), 2 },
        { awayFromHandles, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position.toString());
        EXPECT_EQ (rig.eq->hitTestBand (c.position), c.expected);
    }

    // Two handles on one spot: the lower band wins.
    setParameter (*rig.processor, "lowHz", 100.0f);
    // 100 Hz is inside both bands' ranges (Low 20 to 250, Mid 60 to 6000), so neither value is
    // limited and, both gains being 0 dB, the two handles coincide.
    setParameter (*rig.processor, "midHz", 100.0f);
    EXPECT_EQ (rig.eq->hitTestBand (rig.handleOf (1)), 0);

    // At 8 kHz the High band's 5 kHz is clamped onto the plot's right edge, and hit there.
    rig.processor->currentSampleRate = 8000.0;
    // The axis ends at 3600 Hz here, yet the handle stays within reach because hit testing uses
    // the same limited position as frequencyToX.
    EXPECT_EQ (rig.eq->hitTestBand ({ 782.0f, 66.5f }), 2);
}

TEST (GraphicEQ, DragMovesTheHandleFromTheDragsStartAndShiftScalesItToAFifth)
{
    EqRig rig;
    int selections = 0;
    rig.eq->onBandSelected = [&]
    { ++selections; };
    // Starts from another band, so that the mouse-down on Mid has a selection to change.
    rig.eq->selectedBand = 0;

    // Taken once, before the drag: a handle's position follows its parameters, so asking for it
    // again inside the loop would give a moving origin and the expected values would no longer
    // fit.
    const auto start = rig.handleOf (1);
    rig.eq->mouseDown (mouseAt (*rig.eq, start));
    EXPECT_EQ (rig.eq->selectedBand, 1);
    EXPECT_EQ (selections, 1);
    // Both gestures open on the mouse-down itself, before any movement, frequency first. No "="
    // entry follows, since pressing a handle must not change its values.
    EXPECT_EQ (rig.log.eventText(), "+midHz +midDb");

    struct Step
    {
        float dx, dy;
        bool shift;
        double hz, db;
    };

    // The whole width multiplies the frequency by 1000 (20 Hz to 20 kHz); the whole height is
    // 72 dB. Steps go back and forth, so any accumulation between events would show.
    const Step steps[] = {
        { plotW / 4, -plotH / 8, false, 350.0 * std::pow (1000.0, 0.25), 9.0 },
        { plotW / 4, -plotH / 8, true, 350.0 * std::pow (1000.0, 0.05), 1.8 }, // Shift pressed mid-drag
        { plotW / 4, -plotH / 8, false, 350.0 * std::pow (1000.0, 0.25), 9.0 }, // and released
        { -plotW / 4, plotH / 8, false, 350.0 / std::pow (1000.0, 0.25), -9.0 },
        { 0.0f, 0.0f, false, 350.0, 0.0 },
    };

    // The factor of 1000 holds only while the axis reaches 20 kHz, which takes a rate of at least
    // about 44.45 kHz. A quarter of the width gives 350 x 5.623 = 1968.2 Hz. With Shift the whole
    // distance from the start is scaled, not just the part moved since the key went down, so the
    // same point gives 350 x 1.4125 = 494.4 Hz.
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.dx) + ", " + juce::String (s.dy) + (s.shift ? " shift" : ""));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (s.dx, s.dy), s.shift));
        EXPECT_NEAR (raw (*rig.processor, "midHz"), s.hz, 0.011);
        EXPECT_NEAR (raw (*rig.processor, "midDb"), s.db, 0.011);
    }

    EXPECT_EQ (GraphicEQTestAccess::dragBand (*rig.eq), 1);
    rig.eq->mouseUp (mouseAt (*rig.eq, start));
    EXPECT_EQ (GraphicEQTestAccess::dragBand (*rig.eq), -1);
    // Five drag events share the one gesture opened by the mouse-down. A gesture per event would
    // split a single move into several edits for the host.
    EXPECT_EQ (rig.log.count ("+midHz"), 1);
    EXPECT_EQ (rig.log.events.back(), "-midDb");
    EXPECT_EQ (rig.log.events[rig.log.events.size() - 2], "-midHz");
    EXPECT_EQ (selections, 1); // a drag never selects
    expectCleanLog (rig);
}

TEST (GraphicEQ, DraggedValuesStopAtTheParameterRanges)
{
    struct Case
    {
        int band;
        float dx, dy;
        const char* freqId;
        const char* gainId;
        float hz, db;
    };

    // The expected values are the ends of each band's own range, which is narrower than the axis:
    // gain stops at 18 dB although the plot shows 36. Mid dragged by the full width asks for 350 x
    // 1000 Hz and gets 6000.
    const Case cases[] = {
        { 0, plotW, -plotH / 2, "lowHz", "lowDb", 250.0f, 18.0f }, // 80 Hz x 1000 and +36 dB
        { 0, -plotW, plotH / 2, "lowHz", "lowDb", 20.0f, -18.0f },
        { 1, plotW, plotH, "midHz", "midDb", 6000.0f, -18.0f },
        { 2, plotW, -plotH, "highHz", "highDb", 16000.0f, 18.0f },
        { 2, -plotW, 0.0f, "highHz", "highDb", 2000.0f, 0.0f },
        // Far off the screen the frequency law overflows to infinity and to zero.
        { 1, 1.0e30f, -1.0e30f, "midHz", "midDb", 6000.0f, 18.0f },
        { 1, -1.0e30f, 1.0e30f, "midHz", "midDb", 60.0f, -18.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.freqId) + " by " + juce::String (c.dx) + ", " + juce::String (c.dy));
        EqRig rig;
        const auto start = rig.handleOf (c.band);
        rig.eq->mouseDown (mouseAt (*rig.eq, start));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (c.dx, c.dy)));
        // Released at the starting point, not where the drag ended. The values checked below must
        // still be those of the last drag event, so the release position must not be applied.
        rig.eq->mouseUp (mouseAt (*rig.eq, start));

        EXPECT_FLOAT_EQ (raw (*rig.processor, c.freqId), c.hz);
        EXPECT_FLOAT_EQ (raw (*rig.processor, c.gainId), c.db);
        expectCleanLog (rig);
    }
}

TEST (GraphicEQ, EveryWayADragEndsEndsBothGesturesOnce)
{
    struct Case
    {
        const char* name;
        // Gets the whole rig, because the ways to end a drag reach different parts of it: the
        // view's handlers, the processor's parameters, or the view's own lifetime.
        std::function<void (EqRig&)> end;
    };

    const Case cases[] = {
        { "mouse up", [] (EqRig& rig)
          { rig.eq->mouseUp (mouseAt (*rig.eq, awayFromHandles)); } },
        { "mouse down away from the handles", [] (EqRig& rig)
          { rig.eq->mouseDown (mouseAt (*rig.eq, awayFromHandles)); } },
        { "double-click away from the handles", [] (EqRig& rig)
          { rig.eq->mouseDoubleClick (mouseAt (*rig.eq, awayFromHandles, false, 2)); } },
        { "EQ off, then a drag event", [] (EqRig& rig)
          {
        setParameter (*rig.processor, "eqOn", 0.0f);
        rig.eq->mouseDrag (mouseAt (*rig.eq, awayFromHandles));
         } },
        { "EQ off, then an editor tick", [] (EqRig& rig)
          {
        setParameter (*rig.processor, "eqOn", 0.0f);
        rig.eq->updateSpectrum();
         } },
               { "view destroyed", [] (EqRig& rig)
                 { rig.eq.reset(); } },
               };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EqRig rig;
        const auto start = rig.handleOf (1);
        rig.eq->mouseDown (mouseAt (*rig.eq, start));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (40.0f, -10.0f)));
        // Read after the drag has moved them and before it is ended, so the exact comparisons at
        // the bottom cover both the ending and the late drag event.
        const auto hz = raw (*rig.processor, "midHz");
        const auto db = raw (*rig.processor, "midDb");

        c.end (rig);

        // Counted by id instead of matching the whole text, because some cases also set eqOn and
        // the drag's own value changes are in the log too.
        EXPECT_EQ (rig.log.count ("+midHz"), 1);
        EXPECT_EQ (rig.log.count ("-midHz"), 1);
        EXPECT_EQ (rig.log.count ("+midDb"), 1);
        EXPECT_EQ (rig.log.count ("-midDb"), 1);
        expectCleanLog (rig);

        // Nothing of the ended drag goes on: a later drag event changes nothing.
        if (rig.eq != nullptr)
        {
            // -1 means that no band is being dragged. After the case that destroys the view only
            // the processor and the log are left to check.
            EXPECT_EQ (GraphicEQTestAccess::dragBand (*rig.eq), -1);
            rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (200.0f, -30.0f)));
        }
        EXPECT_EQ (raw (*rig.processor, "midHz"), hz);
        EXPECT_EQ (raw (*rig.processor, "midDb"), db);
    }

    // Grabbing another handle ends the first drag before the second one begins.
    EqRig rig;
    rig.eq->mouseDown (mouseAt (*rig.eq, rig.handleOf (1)));
    rig.eq->mouseDown (mouseAt (*rig.eq, rig.handleOf (0)));
    rig.eq->mouseUp (mouseAt (*rig.eq, rig.handleOf (0)));
    // Both of Mid's gestures must end before Low's begin, although no mouse-up came between the
    // two presses. There are no "=" entries because neither handle was moved.
    EXPECT_EQ (rig.log.eventText(), "+midHz +midDb -midHz -midDb +lowHz +lowDb -lowHz -lowDb");
}

TEST (GraphicEQ, WithEqOffAClickOnlySelectsAndNothingEdits)
{
    EqRig rig;
    setParameter (*rig.processor, "eqOn", 0.0f);
    // Drops whatever setting eqOn left in the log, so that the empty log expected below speaks for
    // the mouse events alone.
    rig.log.clearEvents();
    int selections = 0;
    rig.eq->onBandSelected = [&]
    { ++selections; };

    const auto low = rig.handleOf (0);
    rig.eq->mouseDown (mouseAt (*rig.eq, low));
    rig.eq->mouseDrag (mouseAt (*rig.eq, low + juce::Point<float> (50.0f, -20.0f)));
    rig.eq->mouseUp (mouseAt (*rig.eq, low));
    rig.eq->mouseDoubleClick (mouseAt (*rig.eq, low, false, 2));
    rig.eq->mouseWheelMove (mouseAt (*rig.eq, rig.handleOf (1)), wheelBy (0.5f));
    rig.eq->mouseWheelMove (mouseAt (*rig.eq, awayFromHandles), wheelBy (0.5f));

    // Low stays selected even after the wheel turned over Mid, which with EQ on would have
    // selected Mid. The single callback comes from the mouse-down.
    EXPECT_EQ (rig.eq->selectedBand, 0);
    EXPECT_EQ (selections, 1);
    EXPECT_TRUE (rig.log.events.empty()) << rig.log.eventText();

    // A click away from every handle leaves the selection alone, with EQ on or off.
    setParameter (*rig.processor, "eqOn", 1.0f);
    rig.eq->mouseDown (mouseAt (*rig.eq, awayFromHandles));
    EXPECT_EQ (rig.eq->selectedBand, 0);
    EXPECT_EQ (selections, 1);
}

TEST (GraphicEQ, DoubleClickResetsOnlyTheBandsGainInOneGesture)
{
    EqRig rig;
    // Both values differ from their defaults, 350 Hz and 0 dB, so a reset that also touched the
    // frequency would show.
    setParameter (*rig.processor, "midHz", 500.0f);
    setParameter (*rig.processor, "midDb", -7.5f);
    rig.eq->selectedBand = 2;
    rig.log.clearEvents();
    int selections = 0;
    rig.eq->onBandSelected = [&]
    { ++selections; };

    // As the framework delivers it: down, up, down, double-click, up.
    const auto mid = rig.handleOf (1);
    rig.eq->mouseDown (mouseAt (*rig.eq, mid));
    rig.eq->mouseUp (mouseAt (*rig.eq, mid));
    rig.eq->mouseDown (mouseAt (*rig.eq, mid, false, 2));
    // The second mouse-down has just opened a drag. Clearing here leaves its two ends, but not its
    // begins, in the text compared below.
    rig.log.clearEvents();
    rig.eq->mouseDoubleClick (mouseAt (*rig.eq, mid, false, 2));
    rig.eq->mouseUp (mouseAt (*rig.eq, mid, false, 2));

    // The open drag has to close first, otherwise midDb would be begun a second time inside its
    // own gesture. The reset then gets a separate begin, change and end, and the final mouse-up
    // adds nothing.
    EXPECT_EQ (rig.log.eventText(), "-midHz -midDb +midDb =midDb -midDb");
    EXPECT_EQ (raw (*rig.processor, "midDb"), 0.0f);
    EXPECT_FLOAT_EQ (raw (*rig.processor, "midHz"), 500.0f);
    // The callback runs for each press on a handle, including the second one, when Mid is already
    // selected.
    EXPECT_EQ (selections, 2); // the two mouse-downs select; the double-click does not
    expectCleanLog (rig);
}

TEST (GraphicEQ, WheelSetsTheMidQOverItsHandleOrWhileMidIsSelected)
{
    struct Case
    {
        const char* name;
        juce::Point<float> position; // (-1, -1): over the Mid handle, (-2, -2): over the Low handle
        int selectedBefore;
        float deltaY;
        bool shift;
        float q;
        bool accepted;
    };

    // Stand for positions that are known only once a rig exists. Each case builds its own rig, so
    // the loop below swaps them for the real handle positions.
    const juce::Point<float> overMid { -1.0f, -1.0f }, overLow { -2.0f, -2.0f };
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Q is multiplied by 2 to the power of twice the delta, and Shift takes a fifth of that
    // exponent: 0.5 doubles Q, or gives 2 ^ 0.2 = 1.149, held as 1.15. Results stop at 0.2 and 8.
    // A wheel event over another band's handle is refused even while Mid is selected.
    const Case cases[] = {
        { "up over Mid, Low selected", overMid, 0, 0.5f, false, 2.0f, true },
        { "up with Shift", overMid, 1, 0.5f, true, 1.15f, true }, // 2 ^ 0.2
        { "down away from the handles, Mid selected", awayFromHandles, 1, -0.5f, false, 0.5f, true },
        { "away from the handles, High selected", awayFromHandles, 2, 0.5f, false, 1.0f, false },
        { "over Low, Mid selected", overLow, 1, 0.5f, false, 1.0f, false },
        { "far up", overMid, 1, 10.0f, false, 8.0f, true },
        { "far down", overMid, 1, -10.0f, false, 0.2f, true },
        { "a delta that is not a number", overMid, 1, nan, false, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EqRig rig;
        rig.eq->selectedBand = c.selectedBefore;
        int selections = 0;
        rig.eq->onBandSelected = [&]
        { ++selections; };

        const auto position = c.position == overMid ? rig.handleOf (1) : c.position == overLow ? rig.handleOf (0)
                                                                                               : c.position;
        rig.eq->mouseWheelMove (mouseAt (*rig.eq, position, c.shift), wheelBy (c.deltaY));

        // The tolerance is just over half of Q's 0.01 step, which leaves room for rounding to the
        // nearest step but not for a whole step of error.
        EXPECT_NEAR (raw (*rig.processor, "midQ"), c.q, 0.0051);
        // An accepted event selects Mid and runs the callback even if Q stays as it was, as with
        // the delta that is not a number. A refused one leaves the selection alone.
        EXPECT_EQ (rig.eq->selectedBand, c.accepted ? 1 : c.selectedBefore);
        EXPECT_EQ (selections, c.accepted ? 1 : 0);
        EXPECT_EQ (rig.log.count ("+midQ"), c.accepted && c.q != 1.0f ? 1 : 0) << "a gesture only for a change";
        expectCleanLog (rig);
    }

    // While a handle is dragged the wheel does nothing.
    EqRig rig;
    const auto q = raw (*rig.processor, "midQ");
    // No mouse-up follows, so this drag's gestures are still open at the last check and the log is
    // not tested for closed gestures here.
    rig.eq->mouseDown (mouseAt (*rig.eq, rig.handleOf (1)));
    rig.eq->mouseWheelMove (mouseAt (*rig.eq, rig.handleOf (1)), wheelBy (0.5f));
    EXPECT_EQ (rig.log.count ("+midQ"), 0);
    EXPECT_EQ (raw (*rig.processor, "midQ"), q);
}

TEST (GraphicEQ, EveryWheelEventMovesQAtLeastOneStepOrTellsTheHostNothing)
{
    // Q is held in steps of 0.01: fractions of a notch, as precision touchpads report them,
    // must still move it, and an event that cannot move it must send no gesture.
    struct Case
    {
        const char* name;
        float qBefore;
        float deltaY;
        bool shift;
        int events;
        float qAfter;
    };

    // With Shift, 0.016 multiplies 1.0 by only 1.0044, which would round back to 1.00, so each
    // event has to move a full 0.01 and ten of them reach 1.1. From 0.2 without Shift the law
    // gives 0.2045, again under half a step, hence five steps to 0.25. Whole notches go 1, 2, 4.
    const Case cases[] = {
        { "a touchpad up with Shift", 1.0f, 0.016f, true, 10, 1.1f },
        { "a touchpad down with Shift", 1.0f, -0.016f, true, 10, 0.9f },
        { "a touchpad up from the lowest Q", 0.2f, 0.016f, false, 5, 0.25f },
        { "whole notches keep the law", 1.0f, 0.5f, false, 2, 4.0f },
        { "up at the top", 8.0f, 0.5f, false, 3, 8.0f },
        { "down at the bottom", 0.2f, -0.5f, true, 3, 0.2f },
        { "no movement", 1.0f, 0.0f, false, 3, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EqRig rig;
        setParameter (*rig.processor, "midQ", c.qBefore);
        rig.log.clearEvents();

        // Read back instead of taken from the table, since the loop compares stored values exactly
        // to decide whether an event moved Q.
        auto previous = raw (*rig.processor, "midQ");
        int moves = 0;
        for (int i = 0; i < c.events; ++i)
        {
            rig.eq->mouseWheelMove (mouseAt (*rig.eq, rig.handleOf (1), c.shift), wheelBy (c.deltaY));
            const auto q = raw (*rig.processor, "midQ");
            if (q != previous)
            {
                ++moves;
                EXPECT_EQ (q > previous, c.deltaY > 0.0f) << "moved against the wheel at event " << i;
            }
            previous = q;
        }

        EXPECT_NEAR (raw (*rig.processor, "midQ"), c.qAfter, 0.001f);
        // Ties gestures to real changes: one begin for each event that moved Q and none for the
        // others, so at either end of the range the count must be 0.
        EXPECT_EQ (rig.log.count ("+midQ"), moves) << rig.log.eventText();
        expectCleanLog (rig);
    }
}

TEST (GraphicEQ, DragOnAPlotWithNoWidthOrHeightChangesNothing)
{
    // The margins take 820 - 744 = 76 units of width and 133 - 85 = 48 of height. The first two
    // sizes therefore leave one side of the plot at exactly zero, and the last two are smaller
    // than the margins.
    const juce::Point<int> sizes[] = { { 76, 133 }, { 820, 48 }, { 0, 0 }, { 40, 20 } };

    for (const auto size : sizes)
    {
        SCOPED_TRACE (size.toString());
        EqRig rig (size.x, size.y);
        const auto start = rig.handleOf (1);
        const auto band = rig.eq->hitTestBand (start);
        // Any band will do: in a plot without width the three 0 dB handles share one spot, and the
        // lowest band wins it rather than Mid. That is why the checks below count events instead
        // of naming parameters.
        ASSERT_GE (band, 0);

        rig.eq->mouseDown (mouseAt (*rig.eq, start));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (100.0f, -30.0f)));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (-100.0f, 30.0f), true));
        rig.eq->mouseUp (mouseAt (*rig.eq, start));

        // One missing side stops both values. At 820 by 48 the width is intact and 100 units would
        // take 350 Hz to about 886, yet nothing may change.
        EXPECT_EQ (rig.log.changes(), 0) << rig.log.eventText();
        EXPECT_EQ (rig.log.events.size(), 4u) << rig.log.eventText(); // two begun, two ended
        expectCleanLog (rig);
    }
}

TEST (GraphicEQ, ValuesThatAreNotNumbersNeverReachTheHost)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // A host that prepared the processor with a rate that is not a number: the axis reads as
    // at 8 kHz and a drag still lands inside the ranges.
    {
        EqRig rig;
        rig.processor->currentSampleRate = nan;
        EXPECT_NEAR (rig.eq->frequencyToX (3600.0), 782.0f, 0.01f);
        const auto start = rig.handleOf (1);
        rig.eq->mouseDown (mouseAt (*rig.eq, start));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (30.0f, -10.0f)));
        rig.eq->mouseUp (mouseAt (*rig.eq, start));
        EXPECT_TRUE (std::isfinite (raw (*rig.processor, "midHz")));
        // Without this a drag that did nothing would pass, because the untouched default frequency
        // is finite as well.
        EXPECT_GT (rig.log.changes(), 0);
        expectCleanLog (rig);
    }

    // A host that set a parameter to a value that is not a number: the view reads it as the
    // default the engine plays, so its handle is where the default is, and dragging it works.
    {
        EqRig rig;
        rig.processor->parameters.getParameter ("midHz")->setValueNotifyingHost ((float) nan);
        // Confirms the premise: had the parameter replaced the NaN with a number, the rest of this
        // block would prove nothing about how the view reads one.
        ASSERT_TRUE (std::isnan (raw (*rig.processor, "midHz")));
        rig.log.faults.clear(); // the host's own NaN, not the view's
        // Built from the default values through the axis functions, so a hit on band 1 here shows
        // that the view places the handle at 350 Hz and not at some position derived from the NaN.
        const auto start = juce::Point<float> (rig.eq->frequencyToX (350.0), rig.eq->gainToY (0.0));
        ASSERT_EQ (rig.eq->hitTestBand (start), 1);

        rig.eq->mouseDown (mouseAt (*rig.eq, start));
        rig.eq->mouseDrag (mouseAt (*rig.eq, start + juce::Point<float> (plotW / 4, 0.0f)));
        rig.eq->mouseUp (mouseAt (*rig.eq, start));
        // The drag must also start from 350 Hz: a quarter of the width gives 1968.2 Hz, and a
        // start taken from the raw value would have stayed NaN.
        EXPECT_NEAR (raw (*rig.processor, "midHz"), 350.0 * std::pow (1000.0, 0.25), 0.011);
        expectCleanLog (rig);
    }
}
