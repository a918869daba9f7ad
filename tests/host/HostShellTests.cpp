/*
 * Checks what the built plug-in tells a host about itself, apart from its sound: the description,
 * parameters, bus layouts, tail, MIDI support and program list. Each test loads what it needs
 * afresh, so none depends on another's changes. The expected names, order and numbers are written
 * out here, so a deliberate change in the plug-in has to be made here too. The last test renders
 * without notes and expects exact silence.
 */
#include "host/HostFixture.h"

TEST (HostShell, FactoryDescribesTheInstrument)
{
    const auto descriptions = thudwellhost::describeBundle (builtBundle());
    // Stops the test when the count is wrong, since front() on an empty list is undefined.
    ASSERT_EQ (descriptions.size(), 1u);

    const auto& d = descriptions.front();
    EXPECT_EQ (d.name, "QZ Thudwell");
    EXPECT_EQ (d.manufacturerName, "Tarvex Vell Music");
    EXPECT_EQ (d.version, "0.6.2");
    EXPECT_EQ (d.category, "Instrument|Sampler");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostShell, ListsTheParametersInOrderWithTheirDefaults)
{
    // One row for each of the plug-in's own parameters, in the order in which the host lists them.
    // The position matters: a row's index is compared with the same index in the plug-in.
    struct Expected
    {
        const char* name;
        float defaultValue;
    };

    // Defaults as the host sees them, on the 0..1 scale.
    const Expected expected[] = {
        { "Start", 0.0f },
        { "Length", 0.4431f },
        { "Fade Out", 0.1681f },
        { "Pitch", 0.5f },
        { "Volume", 0.9f },
        { "Velocity", 0.0f },
        { "EQ On", 0.0f },
        { "Transient On", 0.0f },
        { "Attack", 0.5f },
        { "Sustain", 0.5f },
        { "Low Frequency", 0.5842f },
        { "Low Gain", 0.5f },
        { "Mid Frequency", 0.4042f },
        { "Mid Gain", 0.5f },
        { "Mid Q", 0.3203f },
        { "High Frequency", 0.4629f },
        { "High Gain", 0.5f },
        { "Stereo to Mono", 0.0f },
        { "Mono Below", 0.0f },
        { "Mono Frequency", 0.4564f },
        { "Bypass", 0.0f },
    };

    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin.instance, nullptr);

    // The framework's VST 3 client lists its MIDI controller parameters after these (so that
    // hosts can send controllers, which VST 3 has no events for); they are not the plug-in's.
    const auto& parameters = plugin.instance->getParameters();
    // Only a lower bound, because the framework's controller parameters follow. It also keeps the
    // indexing in the loop below within range.
    ASSERT_GE (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (parameters[i]->getName (64), expected[i].name);
        // The tolerance is half a unit of the table's fourth decimal: 0.4431 accepts values from
        // 0.44305 to 0.44315. The current value is checked too, as a fresh instance should start
        // at its defaults.
        EXPECT_NEAR (parameters[i]->getDefaultValue(), expected[i].defaultValue, 0.00005f);
        EXPECT_NEAR (parameters[i]->getValue(), expected[i].defaultValue, 0.00005f);
    }

    auto* bypass = plugin.instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Index 20 is the last row of the table. The host has to find the same parameter through its
    // bypass role as through the list.
    EXPECT_EQ (bypass, parameters[20]);

    // A new parameter of the plug-in's own behind the table fails here until it gets a row above.
    for (int i = (int) std::size (expected); i < parameters.size(); ++i)
        EXPECT_TRUE (parameters[i]->getName (64).startsWith ("MIDI CC ")) << parameters[i]->getName (64);
}

TEST (HostShell, AcceptsStereoAndMonoOutputsOnly)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    // A bus layout may be changed only while the plug-in is not prepared for playing.
    instance.releaseResources();

    // Leaves the input list empty, as an instrument without audio inputs has it.
    const auto outputOnly = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };

    // Going to mono and back to stereo proves that both changes take effect, and leaves two
    // channels as the state that the refusals below must not disturb.
    EXPECT_TRUE (instance.setBusesLayout (outputOnly (juce::AudioChannelSet::mono())));
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (instance.setBusesLayout (outputOnly (juce::AudioChannelSet::stereo())));
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);

    // A disabled output is a bus deactivation in VST 3, which the plug-in cannot refuse; the
    // in-process tests check that the processor itself refuses that layout.
    EXPECT_FALSE (instance.setBusesLayout (outputOnly (juce::AudioChannelSet::create5point1())));

    // The output is one that was accepted above, so the added input is the only reason for a
    // refusal.
    auto withInput = outputOnly (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (instance.setBusesLayout (withInput));

    // A refused layout leaves the current one in place.
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance.getTotalNumInputChannels(), 0);
}

TEST (HostShell, AnswersTailProgramsAndMidi)
{
    auto plugin = loadBuiltPlugin (44100.0);
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;

    // The tail may be off by one frame, which allows for a host interface that carries it as a
    // whole number of samples: 4 seconds are 176400 at this rate.
    EXPECT_NEAR (instance.getTailLengthSeconds(), 4.0, 1.0 / 44100.0);
    EXPECT_TRUE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_TRUE (instance.hasEditor());
    EXPECT_LE (instance.getNumPrograms(), 1);
    EXPECT_EQ (instance.getCurrentProgram(), 0);
}

// The one program is published as a program list, and conformance checks and hosts require
// every listed program to have a name.
TEST (HostShell, ListsItsOneProgramByName)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin.instance, nullptr);

    const auto programs = thudwellhost::readProgramLists (plugin);
    // Without unit information there is no list to look at, so the test stops here.
    ASSERT_TRUE (programs.hasUnitInfo);
    ASSERT_EQ (programs.lists.size(), 1u);

    const auto& list = programs.lists.front();
    // The list has to be the one that the root unit refers to; otherwise a host could not connect
    // it with the plug-in.
    EXPECT_EQ (list.id, programs.rootUnitListId);
    EXPECT_EQ (list.name, "Factory Presets");
    EXPECT_EQ (list.programNames, std::vector<juce::String> { "Default" });
}

TEST (HostShell, ProcessesABlockOfSilence)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin.instance, nullptr);

    // Without events 4096 frames make eight blocks of the default 512. The comparison with 0.0f is
    // exact, so even a tiny offset or noise fails.
    const auto audio = thudwellhost::render (plugin, {}, 4096);
    ASSERT_EQ (audio.getNumChannels(), 2);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (audio.getMagnitude (channel, 0, audio.getNumSamples()), 0.0f);
}
