/*
 * Runs a plug-in bundle from the command line, either listing what it reports about itself or
 * rendering notes to a WAV file. The entry point turns the arguments into files and hands over to
 * one of two commands, both of which load the bundle through the test host's library. A render
 * reads all its options first, then loads the plug-in, applies a saved state, plays the notes,
 * writes the audio and lastly saves the state. The exit code is 0 on success, 1 when loading,
 * reading or writing fails and 2 for a wrong command line.
 */
#include "host/PluginHost.h"

#include <iostream>

// thudwell-host: loads a VST 3 bundle as a host would, for trying the plug-in by hand.
//   thudwell-host describe BUNDLE
//   thudwell-host render BUNDLE OUT.wav [--frames N] [--rate R] [--block B] [--mono]
//                        [--state IN.bin] [--save-state OUT.bin] [--note FRAME:NOTE:VELOCITY]...
// --state takes the plug-in's own state block (as getStateInformation writes it);
// --save-state writes the plug-in's own block after rendering.
namespace
{
int usage()
{
    std::cerr << "usage: thudwell-host describe BUNDLE\n"
                 "       thudwell-host render BUNDLE OUT.wav [--frames N] [--rate R] [--block B] [--mono]\n"
                 "                            [--state IN.bin] [--save-state OUT.bin] [--note FRAME:NOTE:VELOCITY]...\n";
    return 2;
}

// An absolute path is kept, and a relative one is resolved against the working directory.
juce::File fileArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

int describe (const juce::File& bundle)
{
    juce::String error;
    // The plug-in is really instantiated, because its tail and parameters can be asked only of a
    // live instance. Defaults are printed on the host's 0 to 1 scale.
    auto plugin = thudwellhost::loadPlugin (bundle, 48000.0, 512, 2, error);
    if (plugin.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    const auto& d = plugin.description;
    std::cout << "name: " << d.name << "\nvendor: " << d.manufacturerName << "\nversion: " << d.version
              << "\ncategory: " << d.category << "\ninstrument: " << (d.isInstrument ? "yes" : "no")
              << "\ntail: " << plugin.instance->getTailLengthSeconds() << " s\nparameters:\n";

    for (auto* parameter : plugin.instance->getParameters())
        std::cout << "  " << parameter->getName (64) << " = " << parameter->getDefaultValue() << "\n";
    return 0;
}

int render (const juce::File& bundle, const juce::File& out, const juce::StringArray& options)
{
    int frames = 48000;
    double rate = 48000.0;
    int block = 512;
    int channels = 2;
    juce::File stateIn, stateOut;
    std::vector<thudwellhost::TimedMidi> events;

    for (int i = 0; i < options.size(); ++i)
    {
        const auto& option = options[i];
        const auto value = i + 1 < options.size() ? options[i + 1] : juce::String();

        // Handled before the check for a value, since this is the one option that takes none and
        // may stand last.
        if (option == "--mono")
        {
            channels = 1;
            continue;
        }

        if (value.isEmpty())
            return usage();

        // Steps over the value, so that it is not read as the next option.
        ++i;
        if (option == "--frames")
            frames = value.getIntValue();
        else if (option == "--rate")
            rate = value.getDoubleValue();
        else if (option == "--block")
            block = value.getIntValue();
        else if (option == "--state")
            stateIn = fileArgument (value);
        else if (option == "--save-state")
            stateOut = fileArgument (value);
        else if (option == "--note")
        {
            // The text 300:60:127 gives note 60 at frame 300 with velocity 127, on MIDI channel 1.
            const auto parts = juce::StringArray::fromTokens (value, ":", {});
            if (parts.size() != 3)
                return usage();
            events.push_back ({ parts[0].getIntValue(),
                                juce::MidiMessage::noteOn (1, parts[1].getIntValue(), (juce::uint8) parts[2].getIntValue()) });
        }
        else
            return usage();
    }

    juce::String error;
    // Loading waits until all options are read, because the rate, block size and channel count are
    // fixed here.
    auto plugin = thudwellhost::loadPlugin (bundle, rate, block, channels, error);
    if (plugin.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    // A default File means that the option was not given. The state goes in before rendering, so
    // the notes already play with it.
    if (stateIn != juce::File())
    {
        juce::MemoryBlock componentState;
        if (! stateIn.loadFileAsData (componentState))
        {
            std::cerr << "cannot read " << stateIn.getFullPathName() << "\n";
            return 1;
        }
        // The file holds the plug-in's own block, which has to be wrapped into the form that a
        // host hands over. Saving below unwraps it again, so a saved file can be passed back to
        // --state.
        thudwellhost::setHostState (plugin, thudwellhost::makeHostState (componentState));
    }

    const auto audio = thudwellhost::render (plugin, events, frames);
    if (! thudwellhost::writeWav (out, audio, rate))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }

    if (stateOut != juce::File())
    {
        const auto componentState = thudwellhost::componentStateOf (thudwellhost::getHostState (plugin));
        if (! stateOut.replaceWithData (componentState.getData(), componentState.getSize()))
            return 1;
    }

    return 0;
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    // Decoding as UTF-8 keeps paths with non-ASCII characters intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() >= 2 && args[0] == "describe")
        return describe (fileArgument (args[1]));

    if (args.size() >= 3 && args[0] == "render")
    {
        juce::StringArray options (args);
        // Drops the command, the bundle and the output file, so that render sees just its options.
        options.removeRange (0, 3);
        return render (fileArgument (args[1]), fileArgument (args[2]), options);
    }

    return usage();
}
