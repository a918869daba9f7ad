// thudwell_window_screenshot OUT.png: the picture of the window that the README shows. The
// built bundle is loaded through the test host, a folder of made-up kicks is browsed, one is
// loaded through a state as a host restores it, and a note plays four times a second until
// the spectrum and the meter have settled; then the view's pixels are read back from the X
// server. Run it on an X server of its own (the CMake target window_screenshot does).

#include "host/HostWindowFixture.h"
#include "host/window/ViewPixels.h"
#include "support/XErrors.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;

// A kick: a sine gliding down from about 150 Hz to its body's pitch, a short click on top.
bool writeKick (const juce::File& file, double bodyHz, double glide, double decay)
{
    juce::AudioBuffer<float> audio (2, (int) (rate * 0.6));
    juce::Random noise (42);
    double phase = 0.0;

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = i / rate;
        phase += juce::MathConstants<double>::twoPi * (bodyHz + 110.0 * std::exp (-t * glide)) / rate;
        const auto click = (noise.nextDouble() * 2.0 - 1.0) * 0.3 * std::exp (-t * 900.0);
        const auto value = (float) (0.85 * std::sin (phase) * std::exp (-t * decay) + click);
        audio.setSample (0, i, value);
        audio.setSample (1, i, value * 0.96f);
    }

    return thudwellhost::writeWav (file, audio, rate);
}

// The state a host would restore: the kick named by its path, EQ and shaper on.
juce::MemoryBlock stateFor (const juce::File& kick)
{
    juce::XmlElement root ("Thudwell");
    root.setAttribute ("samplePath", kick.getFullPathName());

    const std::pair<const char*, double> values[] = { { "eqOn", 1.0 }, { "lowDb", 3.0 }, { "midHz", 420.0 }, { "midDb", -4.0 }, { "highDb", 2.5 }, { "transientOn", 1.0 }, { "attack", 3.0 }, { "bassMonoOn", 1.0 } };
    for (const auto& [id, value] : values)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return thudwellhost::makeHostState (block);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: thudwell_window_screenshot OUT.png\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    XErrors::installCountingHandler();
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    juce::TemporaryFile folder;
    const auto kicks = folder.getFile().getChildFile ("Kicks");
    if (! kicks.createDirectory())
        return 1;

    struct Kick
    {
        const char* name;
        double bodyHz, glide, decay;
    };
    const Kick made[] = { { "Kick 01 Deep.wav", 42.0, 25.0, 5.0 }, { "Kick 02 Punch.wav", 52.0, 38.0, 7.0 }, { "Kick 03 Sub.wav", 38.0, 18.0, 3.5 }, { "Kick 04 Tight.wav", 58.0, 45.0, 11.0 }, { "Kick 05 Round.wav", 48.0, 30.0, 6.0 }, { "Kick 06 Boom.wav", 40.0, 20.0, 4.0 }, { "Kick 07 Hard.wav", 60.0, 50.0, 9.0 } };
    for (const auto& kick : made)
        if (! writeKick (kicks.getChildFile (kick.name), kick.bodyHz, kick.glide, kick.decay))
            return 1;

    juce::String error;
    auto plugin = thudwellhost::loadPlugin (builtBundle(), rate, 512, 2, error);
    if (plugin.instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }
    thudwellhost::setHostState (plugin, stateFor (kicks.getChildFile ("Kick 02 Punch.wav")));

    HostWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> view (plugin.instance->createEditorIfNeeded());
    if (view == nullptr)
        return 1;
    window.show (*view);
    pump (400);

    juce::Image image;
    {
        AudioThread audio (plugin);
        pump (1500);
        image = grabView (*view);
    }

    view.reset();
    pump (100);

    if (! image.isValid() || image.getWidth() != 1152 || ! out.getParentDirectory().createDirectory() || ! writePng (image, out))
    {
        std::cerr << "no picture of the window was taken\n";
        return 1;
    }

    std::cout << "Wrote " << out.getFullPathName() << " (" << image.getWidth() << " by " << image.getHeight() << ")\n";
    return 0;
}
