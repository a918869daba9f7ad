/*
 * Drives the EQ view and its processor as a host and a mouse would, and records what the host gets
 * to hear. EqRig ties together a processor, a listener on it and a view of it; the free functions
 * change parameters or build mouse and wheel input for a test to hand to the view. What follows
 * lands in HostLog, as an ordered event list and a separate list of broken rules.
 */
#pragma once

#include "editor/GraphicEQ.h"
#include "processor/KickProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace eqtest
{
// Sets a parameter as a host control would: inside a gesture of its own.
inline void setParameter (KickProcessor& processor, const char* id, float value)
{
    // The identifier has to name an existing parameter, since the pointer is used without a check.
    auto* parameter = processor.parameters.getParameter (id);
    parameter->beginChangeGesture();
    // The value comes in the parameter's own units, such as Hz or dB, while hosts speak 0..1, so
    // it is converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

// Reads the current value in the parameter's own units, not on the 0..1 scale that HostLog checks.
inline float raw (const KickProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// What the host hears from the processor: gesture begins and ends and value changes, per
// parameter identifier, in order. Every rule a host relies on is checked as the calls come:
// a change only inside an open gesture, no gesture begun twice or ended unbegun, and every
// value a finite number on the 0..1 scale.
class HostLog : public juce::AudioProcessorListener
{
public:
    explicit HostLog (KickProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const auto id = idOf (index);
        events.push_back ("=" + id);

        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            faults.add ("value " + juce::String (value) + " for " + id);
        // An identifier not seen before gets a zero entry here, which counts as closed, so a
        // change that arrives before its gesture is caught.
        if (open[id] == 0)
            faults.add ("change outside a gesture: " + id);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const auto id = idOf (index);
        events.push_back ("+" + id);
        // The depth before the increment must be 0; a second begin finds 1 and is recorded as a
        // fault.
        if (open[id]++ != 0)
            faults.add ("gesture begun twice: " + id);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const auto id = idOf (index);
        events.push_back ("-" + id);
        // A matched end brings the depth from 1 to 0; an end with no begin takes it to -1, which
        // also keeps allGesturesClosed() false.
        if (--open[id] != 0)
            faults.add ("gesture ended without a begin: " + id);
    }

    bool allGesturesClosed() const
    {
        for (const auto& entry : open)
            if (entry.second != 0)
                return false;
        return true;
    }

    // Matches the whole entry with its prefix: "=midDb" counts value changes of midDb and leaves
    // out its "+midDb" and "-midDb".
    int count (const juce::String& event) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }

    int changes() const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.startsWithChar ('=') ? 1 : 0;
        return n;
    }

    // One clean host edit of eqOn reads "+eqOn =eqOn -eqOn".
    juce::String eventText() const
    {
        juce::StringArray text;
        for (const auto& e : events)
            text.add (e);
        return text.joinIntoString (" ");
    }

    // Faults and open gesture depths stay, so a rule broken earlier still shows.
    void clearEvents() { events.clear(); }

    std::vector<juce::String> events;
    juce::StringArray faults;

private:
    // A parameter without an identifier, or an index without a parameter, is logged by number,
    // such as "#7".
    juce::String idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return "#" + juce::String (index);
    }

    KickProcessor& processor;
    std::map<juce::String, int> open;
};

// A real processor with the view at the editor's size, EQ on.
struct EqRig
{
    EqRig (int width = 820, int height = 133)
    {
        eq->setSize (width, height);
        setParameter (*processor, "eqOn", 1.0f);
        // Switching the EQ on has just logged its own three events; they are dropped so that a
        // test starts from an empty list.
        log.clearEvents();
    }

    // Where the view should draw a band's handle, worked out from the live parameter values. The
    // band must be 0, 1 or 2; band 1 reads midHz and midDb.
    juce::Point<float> handleOf (int band) const
    {
        static const char* const freqIds[] { "lowHz", "midHz", "highHz" };
        static const char* const gainIds[] { "lowDb", "midDb", "highDb" };
        return { eq->frequencyToX (raw (*processor, freqIds[band])), eq->gainToY (raw (*processor, gainIds[band])) };
    }

    // The order matters: the log and the view both refer to the processor, so it is built first
    // and, as members go in reverse, destroyed last.
    std::unique_ptr<KickProcessor> processor = std::make_unique<KickProcessor>();
    HostLog log { *processor };
    std::unique_ptr<GraphicEQ> eq = std::make_unique<GraphicEQ> (*processor);
};

// The press position and time equal the current ones, so the event by itself reads as a press
// without movement. Pass 2 clicks for a double-click.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, bool shift = false, int clicks = 1)
{
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             position,
                             now,
                             clicks,
                             false);
}

inline juce::MouseWheelDetails wheelBy (float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}
} // namespace eqtest
