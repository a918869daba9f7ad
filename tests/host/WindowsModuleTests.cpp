// The module as Windows sees it: its version block, which Explorer shows and some hosts
// list, and its window, a child window of the host's, opened and closed while audio plays.
// Built for Windows only.
#include "host/HostWindowFixture.h"

#include <windows.h>

#include <cmath>
#include <vector>

namespace
{
// Reads one text entry of a version block, or gives an empty string when the entry is missing.
// Only the language and code page named in the key are searched, so an entry filed under another
// pair counts as missing.
juce::String versionString (const std::vector<char>& block, const char* name)
{
    void* value = nullptr;
    UINT length = 0;
    const auto key = juce::String ("\\StringFileInfo\\040904E4\\") + name;
    if (! ::VerQueryValueW (block.data(), key.toWideCharPointer(), &value, &length) || length == 0)
        return {};
    // The value points into the block itself; the String takes a copy, so the result may outlive
    // the block.
    return juce::String (static_cast<const wchar_t*> (value));
}
} // namespace

TEST (WindowsModule, CarriesTheProductsVersionBlock)
{
    const auto path = builtBundle().getFullPathName();
    // The size query demands this argument but only sets it to zero.
    DWORD ignored = 0;
    const auto size = ::GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    // Zero is how the call reports failure, such as a file without version data.
    ASSERT_GT (size, 0u) << path;

    std::vector<char> block (size);
    ASSERT_TRUE (::GetFileVersionInfoW (path.toWideCharPointer(), 0, size, block.data()));

    // Receives a pointer into the block, which therefore has to live as long as info is read.
    void* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE (::VerQueryValueW (block.data(), L"\\", &fixed, &fixedLength));
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*> (fixed);
    EXPECT_EQ (info.dwFileVersionMS, (DWORD) ((0 << 16) | 6));
    EXPECT_EQ (info.dwFileVersionLS, (DWORD) ((2 << 16) | 0));
    EXPECT_EQ (info.dwProductVersionMS, (DWORD) ((0 << 16) | 6));
    EXPECT_EQ (info.dwProductVersionLS, (DWORD) ((2 << 16) | 0));
    EXPECT_EQ (info.dwFileOS, (DWORD) VOS_NT_WINDOWS32);
    // A VST 3 module is a DLL on Windows whatever its file extension says.
    EXPECT_EQ (info.dwFileType, (DWORD) VFT_DLL);

    EXPECT_EQ (versionString (block, "CompanyName"), "Tarvex Vell Music");
    EXPECT_EQ (versionString (block, "ProductName"), "QZ Thudwell");
    EXPECT_EQ (versionString (block, "FileDescription"), "QZ Thudwell");
    EXPECT_EQ (versionString (block, "FileVersion"), "0.6.2");
    EXPECT_EQ (versionString (block, "ProductVersion"), "0.6.2");
}

namespace
{
// The screen's pixels under a component: the plug-in's view is a child window of its own,
// which no snapshot of the host's components contains.
juce::Image grabScreen (const juce::Component& component)
{
    const auto area = component.getScreenBounds();
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);

    // A null window gives the device context of the whole screen, so the copy includes child
    // windows that other code painted.
    const auto screen = ::GetDC (nullptr);
    const auto memory = ::CreateCompatibleDC (screen);
    const auto bitmap = ::CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    // The earlier object is kept to be selected back before the bitmap is deleted, as GDI does not
    // delete a bitmap that is still selected.
    const auto previous = ::SelectObject (memory, bitmap);
    ::BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = area.getWidth();
    // A negative height asks for the top row first, so that y * width + x finds a pixel without
    // flipping.
    info.bmiHeader.biHeight = -area.getHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel, rows need no padding, so one integer for each pixel is enough.
    std::vector<juce::uint32> pixels ((size_t) (area.getWidth() * area.getHeight()));
    ::GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.data(), &info, DIB_RGB_COLORS);

    ::SelectObject (memory, previous);
    ::DeleteObject (bitmap);
    ::DeleteDC (memory);
    ::ReleaseDC (nullptr, screen);

    // The fourth byte of a BI_RGB pixel carries no alpha, so it is forced to opaque; the other
    // three already lie in JUCE's order.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * area.getWidth() + x)]));
    return image;
}

void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto file = artefactFolder().getChildFile (name);
    // Without this, a new PNG would be appended to the one from an earlier run.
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
            // The comparison is exact, so a pixel only slightly off magenta or black counts as
            // painted.
            count += (c != juce::Colours::magenta && c != juce::Colours::black) ? 1 : 0;
        }
    return count;
}
} // namespace

TEST (WindowsModule, OpensAndClosesItsWindowWithAudioRunning)
{
    juce::TemporaryFile sampleFile (".wav");
    juce::AudioBuffer<float> kick (2, 4800);
    // A tenth of a second at 48 kHz. The decaying sine peaks near frame 147 at about 0.69, far
    // above the 0.1 that the end of the test asks for.
    for (int i = 0; i < kick.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            kick.setSample (channel, i, 0.8f * std::sin ((float) i * 0.01f) * std::exp ((float) -i / 1000.0f));
    ASSERT_TRUE (thudwellhost::writeWav (sampleFile.getFile(), kick, 48000.0));

    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin.instance, nullptr);
    thudwellhost::setHostState (plugin, stateWithSamplePath (sampleFile.getFile()));

    // Declared after the plug-in, so it is destroyed before the instance it was given.
    AudioThread audio (plugin);
    HostWindow window;

    // The second pass shows that closing the view leaves the plug-in able to open another.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> view (plugin.instance->createEditorIfNeeded());
        ASSERT_NE (view, nullptr);
        window.show (*view);
        pump (500);

        // The 1280 by 860 design canvas at nine tenths: 1280 * 0.9 = 1152 and 860 * 0.9 = 774.
        EXPECT_EQ (view->getWidth(), 1152);
        EXPECT_EQ (view->getHeight(), 774);
        const auto shot = grabScreen (*view);
        saveArtefact (shot, "windows-host-window-" + juce::String (opening) + ".png");
        // More than half of the view must be painted: 445824 of 891648 pixels when the shot is
        // 1152 by 774.
        EXPECT_GT (paintedPixels (shot), shot.getWidth() * shot.getHeight() / 2);

        // Read before the view goes, so that only renders made during or after the closing can
        // raise the count.
        const auto rendersBefore = audio.renders.load();
        view.reset();
        pump (200);
        EXPECT_GT (audio.renders.load(), rendersBefore) << "audio stopped while the window closed";
    }

    EXPECT_GT (audio.peak.load(), 0.1f);
}
