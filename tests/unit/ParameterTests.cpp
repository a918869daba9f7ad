/*
 * Pins down what a host sees of a KickProcessor: its parameters, identity, buses and file
 * decoders. The parameter tests compare the live layout with a fixed table, then push values
 * through the host-side setter and check both the raw values and the snapshot records that the
 * processor's readers build from them. The two helper functions produce maps with the same keys,
 * one from the snapshots and one from the raw values, so a whole set of fields is checked by a
 * single comparison. The tests build their own processors, so they share no state beyond the
 * constant table.
 */
#include "processor/KickProcessor.h"
#include "support/KickProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// One expected parameter. Rows are matched by position as well as by identifier, so reordering
// them is a change of contract and not a matter of style.
struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum;
    float maximum;
    // Exponent applied to the position within the range. Below 1 it gives the low end more of the
    // control's travel.
    float skew;
    float defaultValue;
    // Where the default sits in the host's 0 to 1 range: ((default - minimum) / (maximum -
    // minimum)) ^ skew. For "length" that is (490 / 2990) ^ 0.45, about 0.4431.
    float defaultNormalised;
};

// The host-facing contract: order, identifiers, names, ranges, skews and defaults.
const ParameterRow parameterTable[] = {
    { "start", "Start", false, 0.0f, 2000.0f, 0.5f, 0.0f, 0.0f },
    { "length", "Length", false, 10.0f, 3000.0f, 0.45f, 500.0f, 0.4431f },
    { "fade", "Fade Out", false, 1.0f, 1000.0f, 0.45f, 20.0f, 0.1681f },
    { "pitch", "Pitch", false, -24.0f, 24.0f, 1.0f, 0.0f, 0.5f },
    { "gain", "Volume", false, -60.0f, 0.0f, 1.0f, -6.0f, 0.9f },
    { "velocity", "Velocity", true, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    { "eqOn", "EQ On", true, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    { "transientOn", "Transient On", true, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    { "attack", "Attack", false, -12.0f, 12.0f, 1.0f, 0.0f, 0.5f },
    { "sustain", "Sustain", false, -12.0f, 12.0f, 1.0f, 0.0f, 0.5f },
    { "lowHz", "Low Frequency", false, 20.0f, 250.0f, 0.4f, 80.0f, 0.5842f },
    { "lowDb", "Low Gain", false, -18.0f, 18.0f, 1.0f, 0.0f, 0.5f },
    { "midHz", "Mid Frequency", false, 60.0f, 6000.0f, 0.3f, 350.0f, 0.4042f },
    { "midDb", "Mid Gain", false, -18.0f, 18.0f, 1.0f, 0.0f, 0.5f },
    { "midQ", "Mid Q", false, 0.2f, 8.0f, 0.5f, 1.0f, 0.3203f },
    { "highHz", "High Frequency", false, 2000.0f, 16000.0f, 0.5f, 5000.0f, 0.4629f },
    { "highDb", "High Gain", false, -18.0f, 18.0f, 1.0f, 0.0f, 0.5f },
    { "stereoMono", "Stereo to Mono", false, 0.0f, 100.0f, 1.0f, 0.0f, 0.0f },
    { "bassMonoOn", "Mono Below", true, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    { "bassMonoHz", "Mono Frequency", false, 20.0f, 500.0f, 0.5f, 120.0f, 0.4564f },
};

// Every field of the three snapshot records, under the name of the parameter it stands for.
std::map<juce::String, double> snapshotFields (const KickProcessor& processor)
{
    const auto voice = processor.readVoiceSettings();
    const auto tone = processor.readToneSettings();
    const auto stereo = processor.readStereoSettings();

    // The keys must be parameter identifiers, because parameterValuesFor looks them up again.
    // On/off fields become 1.0 or 0.0 when stored as double.
    return {
        { "start", voice.start },
        { "length", voice.length },
        { "fade", voice.fade },
        { "pitch", voice.pitch },
        { "velocity", voice.velocity },
        { "eqOn", tone.eqOn },
        { "transientOn", tone.transientOn },
        { "attack", tone.attack },
        { "sustain", tone.sustain },
        { "lowHz", tone.lowHz },
        { "lowDb", tone.lowDb },
        { "midHz", tone.midHz },
        { "midDb", tone.midDb },
        { "midQ", tone.midQ },
        { "highHz", tone.highHz },
        { "highDb", tone.highDb },
        { "stereoMono", stereo.stereoMono },
        { "bassMonoOn", stereo.bassMonoOn },
        { "bassMonoHz", stereo.bassMonoHz },
    };
}

// What each field should hold: its parameter's raw value, a switch as 1 or 0.
std::map<juce::String, double> parameterValuesFor (const KickProcessor& processor, const std::map<juce::String, double>& fields)
{
    std::map<juce::String, double> values;
    for (const auto& field : fields)
    {
        // Every key has to name an existing parameter: JUCE returns a null pointer for an unknown
        // identifier, and this line dereferences the result.
        const auto raw = processor.parameters.getRawParameterValue (field.first)->load();
        // The parameter's own class decides what counts as a switch, so this helper needs no list
        // of switches to be kept in step with the layout.
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (processor.parameters.getParameter (field.first)) != nullptr;
        values[field.first] = isSwitch ? (raw > 0.5f ? 1.0 : 0.0) : (double) raw;
    }
    return values;
}
}

TEST (Parameters, LayoutMatchesTheContractTable)
{
    KickProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test on a mismatch, because the loop below uses the parameter index to read the
    // table and would run past its end if there were more parameters than rows.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // 64 is a limit on the length, well above the longest name in the table, so no name is cut
        // short before the comparison.
        EXPECT_EQ (ranged->getName (64), row.name);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        // Lookup by identifier has to reach the same object as lookup by position, otherwise hosts
        // and the processor's own readers could disagree.
        EXPECT_EQ (processor.parameters.getParameter (row.id), ranged);

        const auto& range = ranged->getNormalisableRange();
        if (row.isSwitch)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
            // A step of 1 leaves a switch just the two values 0 and 1, so its minimum, maximum and
            // skew are not compared.
            EXPECT_EQ (range.interval, 1.0f);
        }
        else
        {
            // Checked by class too, since a choice or integer parameter could show the same range
            // to the host.
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
            EXPECT_EQ (range.start, row.minimum);
            EXPECT_EQ (range.end, row.maximum);
            EXPECT_EQ (range.interval, 0.01f);
            EXPECT_EQ (range.skew, row.skew);
            EXPECT_FALSE (range.symmetricSkew);
        }

        // Snapping to the 0.01 grid may move a default by single-precision rounding (1 -> 0.99999994).
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);
        // The table gives four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR (ranged->getDefaultValue(), row.defaultNormalised, 0.00005f);
        // Takes the normalised default back through the skew, which shows that both directions of
        // the conversion agree.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
    }
}

TEST (Parameters, HostValuesSnapToTheGridAndSwitchesAtHalf)
{
    KickProcessor processor;

    // A host value between two steps lands on the nearer step of 0.01.
    auto* gain = processor.parameters.getParameter ("gain");
    // The input is 0.0049 away from -12.34 and 0.0051 away from -12.35. Rounding downwards instead
    // of to the nearest step would give -12.35.
    gain->setValueNotifyingHost (gain->convertTo0to1 (-12.3449f));
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("gain")->load(), -12.34f, 1.0e-4f);

    auto* eqOn = processor.parameters.getParameter ("eqOn");
    // With a step of 1, snapping takes floor (value + 0.5): 0.49 ends at 0, while 0.5 already ends
    // at 1.
    const std::pair<float, float> switchCases[] = { { 0.0f, 0.0f }, { 0.49f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 1.0f } };
    for (const auto& [hostValue, raw] : switchCases)
    {
        eqOn->setValueNotifyingHost (hostValue);
        EXPECT_EQ (processor.parameters.getRawParameterValue ("eqOn")->load(), raw) << hostValue;
    }
}

// Each parameter in turn moved off its default: every field still holds its own parameter's
// value, so a reader that takes one parameter for another shows. One at a time, as the
// switches share their two values and two levels share a default of 0 dB; "gain", which the
// block reads for itself, reaches no field.
TEST (Parameters, EverySnapshotFieldReadsItsOwnParameter)
{
    // Apart from "gain", a value here must differ from the parameter's default, or the EXPECT_NE
    // below fails. A parameter added to the layout is covered by this test once it has a row here.
    const std::pair<const char*, float> moved[] = {
        { "start", 250.0f },
        { "length", 1200.0f },
        { "fade", 75.0f },
        { "pitch", -7.0f },
        { "gain", -20.0f },
        { "velocity", 1.0f },
        { "eqOn", 1.0f },
        { "transientOn", 1.0f },
        { "attack", 5.5f },
        { "sustain", -4.25f },
        { "lowHz", 120.0f },
        { "lowDb", 3.5f },
        { "midHz", 900.0f },
        { "midDb", -2.75f },
        { "midQ", 2.5f },
        { "highHz", 8000.0f },
        { "highDb", 6.25f },
        { "stereoMono", 40.0f },
        { "bassMonoOn", 1.0f },
        { "bassMonoHz", 180.0f },
    };

    KickProcessor fresh;
    const auto defaults = snapshotFields (fresh);
    // Settles the starting point first: with nothing moved, the fields already agree with the raw
    // values.
    EXPECT_EQ (defaults, parameterValuesFor (fresh, defaults));

    for (const auto& [id, value] : moved)
    {
        SCOPED_TRACE (id);
        // A new processor for every row keeps the other parameters at their defaults, so exactly
        // one is moved at a time.
        KickProcessor processor;
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        const auto fields = snapshotFields (processor);
        // Compares whole maps, so the fields that should not have moved are checked as well. With
        // "lowDb" at 3.5, a midDb field wrongly filled from it would hold 3.5 against a raw value
        // of 0.
        EXPECT_EQ (fields, parameterValuesFor (processor, fields));

        if (defaults.count (id) != 0)
        {
            // The comparison above would also pass if the parameter had never moved, so the field
            // must differ from its default too.
            EXPECT_NE (fields.at (id), defaults.at (id));
        }
        else
        {
            // Reached for "gain", which has no field: moving it must leave the whole snapshot as
            // it was.
            EXPECT_EQ (fields, defaults);
        }
    }
}

TEST (Processor, FreshInstanceIdentityAndState)
{
    // createPluginFilter is the entry point JUCE's plugin wrappers call. It hands over ownership,
    // so the pointer goes straight into a unique_ptr.
    auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    // A cast to a reference throws std::bad_cast on another type, which fails the test before
    // anything is read through it.
    auto& kick = dynamic_cast<KickProcessor&> (*processor);

    EXPECT_EQ (kick.getName(), "QZ Thudwell");
    EXPECT_EQ (kick.getTailLengthSeconds(), 4.0);
    EXPECT_TRUE (kick.acceptsMidi());
    EXPECT_FALSE (kick.producesMidi());
    EXPECT_FALSE (kick.isMidiEffect());
    EXPECT_TRUE (kick.hasEditor());
    EXPECT_EQ (kick.getNumPrograms(), 1);

    // There is a single program, 0. Indices on either side of it must be ignored when set and give
    // an empty name when asked for.
    for (int index : { -1, 0, 1, 100 })
    {
        kick.setCurrentProgram (index);
        EXPECT_EQ (kick.getCurrentProgram(), 0);
        EXPECT_EQ (kick.getProgramName (index), index == 0 ? juce::String ("Default") : juce::String());
    }

    EXPECT_EQ (kick.getStatusMessage(), "Open a folder or drag in a WAV / AIFF / FLAC");
    EXPECT_EQ (kick.getCurrentSample(), nullptr);
    // No prepareToPlay has run yet, so this is the rate assumed until a host supplies one.
    EXPECT_EQ (kick.currentSampleRate.load(), 48000.0);
    // -1 stands for nothing playing, as 0 would be a real position at the start of the sample.
    EXPECT_EQ (kick.playheadPosition.load(), -1.0);
    EXPECT_EQ (kick.sampleGeneration.load(), 0);
    for (auto* meter : { &kick.meterPeakLeft, &kick.meterPeakRight, &kick.meterRmsLeft, &kick.meterRmsRight, &kick.meterMaxPeak })
        EXPECT_EQ (meter->load(), 0.0f);
    EXPECT_FALSE (kick.meterClip.load());

    EXPECT_EQ (kick.getBusCount (true), 0);
    ASSERT_EQ (kick.getBusCount (false), 1);
    EXPECT_EQ (kick.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (kick.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (kick.getBus (false, 0)->isEnabled());
}

TEST (Processor, DecodersAreTheFrameworksBasicFormatsInOrder)
{
    // Formats are tried in this order, and the first that accepts the bytes decodes them.
    juce::StringArray expected { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file" };
#if JUCE_WINDOWS
    expected.add ("Windows Media");
#endif

    KickProcessor processor;
    auto& formats = KickProcessorTestAccess::formatManager (processor);
    juce::StringArray names;
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        names.add (formats.getKnownFormat (i)->getFormatName());

    // StringArray compares element by element, so a change of order fails just as a missing or
    // extra format does.
    EXPECT_EQ (names, expected);
}

TEST (Processor, BusLayoutRules)
{
    KickProcessor processor;

    const auto layout = [] (juce::Array<juce::AudioChannelSet> inputs, juce::AudioChannelSet output)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses = inputs;
        l.outputBuses.add (output);
        return l;
    };

    using Set = juce::AudioChannelSet;
    // A disabled input bus counts as no input. The last row has two channels that are not left and
    // right, so a rule that merely counted output channels would wrongly accept it.
    const struct
    {
        juce::AudioProcessor::BusesLayout layout;
        bool supported;
        const char* what;
    } cases[] = {
        { layout ({}, Set::stereo()), true, "stereo, no input" },
        { layout ({}, Set::mono()), true, "mono, no input" },
        { layout ({ Set::disabled() }, Set::stereo()), true, "stereo, disabled input" },
        { layout ({ Set::disabled() }, Set::mono()), true, "mono, disabled input" },
        { layout ({ Set::stereo() }, Set::stereo()), false, "stereo input" },
        { layout ({ Set::mono() }, Set::mono()), false, "mono input" },
        { layout ({}, Set::disabled()), false, "disabled output" },
        { layout ({}, Set::create5point1()), false, "5.1 output" },
        { layout ({}, Set::createLCR()), false, "LCR output" },
        { layout ({}, []
                  { Set s; s.addChannel (Set::left); s.addChannel (Set::centre); return s; }()),
          false,
          "left and centre" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.what;

    // With no buses at all there is no main output to look at, and the layout has to be refused.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.isBusesLayoutSupported (noBuses));
}
