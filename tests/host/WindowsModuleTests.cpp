// The module as Windows sees it: its version block, which Explorer shows and some hosts
// list, and its window, a child window of the host's, opened and closed while audio plays.
// Built for Windows only.
#include "host/HostFixture.h"

#include <windows.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
juce::String versionString (const std::vector<char>& block, const char* name)
{
    void* value = nullptr;
    UINT length = 0;
    const auto key = juce::String ("\\StringFileInfo\\040904E4\\") + name;
    if (! ::VerQueryValueW (block.data(), key.toWideCharPointer(), &value, &length) || length == 0)
        return {};
    return juce::String (static_cast<const wchar_t*> (value));
}
} // namespace

TEST (WindowsModule, CarriesTheProductsVersionBlock)
{
    const auto path = builtBundle().getFullPathName();
    DWORD ignored = 0;
    const auto size = ::GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    ASSERT_GT (size, 0u) << path;

    std::vector<char> block (size);
    ASSERT_TRUE (::GetFileVersionInfoW (path.toWideCharPointer(), 0, size, block.data()));

    void* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE (::VerQueryValueW (block.data(), L"\\", &fixed, &fixedLength));
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*> (fixed);
    EXPECT_EQ (info.dwFileVersionMS, (DWORD) ((0 << 16) | 6));
    EXPECT_EQ (info.dwFileVersionLS, (DWORD) ((2 << 16) | 0));

    EXPECT_EQ (versionString (block, "CompanyName"), "Tarvex Vell Music");
    EXPECT_EQ (versionString (block, "ProductName"), "QZ Thudwell");
    EXPECT_EQ (versionString (block, "FileDescription"), "QZ Thudwell");
    EXPECT_EQ (versionString (block, "FileVersion"), "0.6.2");
}

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A host's top-level window holding the plug-in's view, sized to it.
struct HostWindow : juce::Component
{
    HostWindow()
    {
        setOpaque (true);
        setSize (400, 300);
        addToDesktop (0);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void show (juce::Component& view)
    {
        addAndMakeVisible (view);
        setSize (view.getWidth(), view.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
};

// The plug-in playing a note every 20 ms on a thread of its own, as a host's audio does,
// keeping the loudest block it rendered.
struct AudioThread
{
    explicit AudioThread (thudwellhost::HostedPlugin& p) : plugin (p), thread ([this]
                                                                               { run(); }) {}

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        while (running)
        {
            const std::vector<thudwellhost::TimedMidi> note { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } };
            const auto audio = thudwellhost::render (plugin, note, 4800);
            peak = juce::jmax (peak.load(), audio.getMagnitude (0, 0, audio.getNumSamples()));
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    thudwellhost::HostedPlugin& plugin;
    std::atomic<bool> running { true };
    std::atomic<float> peak { 0.0f };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// The screen's pixels under a component: the plug-in's view is a child window of its own,
// which no snapshot of the host's components contains.
juce::Image grabScreen (const juce::Component& component)
{
    const auto area = component.getScreenBounds();
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

    const auto screen = ::GetDC (nullptr);
    const auto memory = ::CreateCompatibleDC (screen);
    const auto bitmap = ::CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    const auto previous = ::SelectObject (memory, bitmap);
    ::BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = area.getWidth();
    info.bmiHeader.biHeight = -area.getHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<juce::uint32> pixels ((size_t) (area.getWidth() * area.getHeight()));
    ::GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.data(), &info, DIB_RGB_COLORS);

    ::SelectObject (memory, previous);
    ::DeleteObject (bitmap);
    ::DeleteDC (memory);
    ::ReleaseDC (nullptr, screen);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * area.getWidth() + x)]));
    return image;
}

void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (THUDWELL_ARTEFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// Pixels that are neither the host window's magenta nor black: what the view painted.
int paintedPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += (c != juce::Colours::magenta && c != juce::Colours::black) ? 1 : 0;
        }
    return count;
}
} // namespace

TEST (WindowsModule, OpensAndClosesItsWindowWithAudioRunning)
{
    juce::TemporaryFile sampleFile (".wav");
    juce::AudioBuffer<float> kick (2, 4800);
    for (int i = 0; i < kick.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            kick.setSample (channel, i, 0.8f * std::sin ((float) i * 0.01f) * std::exp ((float) -i / 1000.0f));
    ASSERT_TRUE (thudwellhost::writeWav (sampleFile.getFile(), kick, 48000.0));

    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    juce::XmlElement root ("Thudwell");
    root.setAttribute ("samplePath", sampleFile.getFile().getFullPathName());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (root, state);
    thudwellhost::setHostState (plugin, thudwellhost::makeHostState (state));

    AudioThread audio (plugin);
    HostWindow window;

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> view (plugin.instance->createEditorIfNeeded());
        ASSERT_NE (view, nullptr);
        window.show (*view);
        pump (500);

        EXPECT_EQ (view->getWidth(), 1152);
        EXPECT_EQ (view->getHeight(), 774);
        const auto shot = grabScreen (*view);
        saveArtefact (shot, "windows-host-window-" + juce::String (opening) + ".png");
        EXPECT_GT (paintedPixels (shot), shot.getWidth() * shot.getHeight() / 2);

        const auto blocksBefore = audio.blocks.load();
        view.reset();
        pump (200);
        EXPECT_GT (audio.blocks.load(), blocksBefore) << "audio stopped while the window closed";
    }

    EXPECT_GT (audio.peak.load(), 0.1f);
}
