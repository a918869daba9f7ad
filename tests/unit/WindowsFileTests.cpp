// Windows forms of the file checks: devices and named pipes, files another program holds,
// paths in any script, and which saved paths count as absolute. Built for Windows only.
#include "processor/KickProcessor.h"
#include "processor/Platform.h"
#include "processor/SampleFileGuards.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>

using namespace SampleFixtures;
using SampleFileGuards::FileReadResult;

namespace
{
// Compared in full with the processor's status, so rewording that message breaks the device and
// pipe test. The same text covers a missing file, an oversized one and a refused device.
const juce::String missingOrTooLarge { "File missing or too large (max 64 MB)" };

// Lets unique_ptr own a Win32 handle. unique_ptr skips the deleter only for null, and
// INVALID_HANDLE_VALUE is not null.
struct HandleCloser
{
    void operator() (void* handle) const { ::CloseHandle (handle); }
};

using ScopedHandle = std::unique_ptr<void, HandleCloser>;

// A named pipe with one instance waiting for a client: reading from it would wait forever,
// since nothing ever writes.
ScopedHandle makeWaitingPipe (const juce::String& path)
{
    // The pipe exists only while this server handle is open, so the caller must keep the result
    // for as long as it uses the name. Outbound access means a client can open it for reading, and
    // would then wait for bytes.
    const auto pipe = ::CreateNamedPipeW (path.toWideCharPointer(),
                                          PIPE_ACCESS_OUTBOUND,
                                          PIPE_TYPE_BYTE | PIPE_WAIT,
                                          1,
                                          4096,
                                          4096,
                                          0,
                                          nullptr);
    EXPECT_NE (pipe, INVALID_HANDLE_VALUE) << path;
    // A failed create becomes null, so the deleter never gets INVALID_HANDLE_VALUE.
    return ScopedHandle (pipe == INVALID_HANDLE_VALUE ? nullptr : pipe);
}

// Creates the parent folders first, so a name such as "folder\kick.wav" works. Failures are
// reported with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
juce::File writeKick (const juce::File& file)
{
    EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE (writeBytes (file, encode (constantChannels (2, 100), 44100.0)));
    return file;
}

// The state holds a name and a path but no audio bytes, so a restore has to read the file at that
// path to get a sample.
juce::MemoryBlock stateWithPathOnly (const juce::String& path)
{
    juce::XmlElement root ("Thudwell");
    root.setAttribute ("sampleName", "kick.wav");
    root.setAttribute ("samplePath", path);
    return stateBlock (root);
}
} // namespace

TEST (WindowsFiles, DevicesAndPipesAreRefusedWithoutBlocking)
{
    TempFolder folder;
    // The random suffix keeps test runs at the same time from claiming the same pipe name.
    const auto pipePath = "\\\\.\\pipe\\thudwell-tests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto pipe = makeWaitingPipe (pipePath);

    const juce::String paths[] = {
        "CON",
        "NUL",
        "\\\\.\\NUL",
        "\\\\.\\CON",
        folder.file ("nul.wav").getFullPathName(), // a device name in a folder still names the device
        pipePath,
    };

    KickProcessor processor;
    // A good kick is loaded first, so that each refusal below can be shown to leave it in place.
    ASSERT_TRUE (processor.loadSampleFile (writeKick (folder.file ("kick.wav"))));
    const auto loaded = processor.getCurrentSample();

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        // Made anew for each path, so the time limit and the message belong to the path being
        // opened.
        const Watchdog watchdog (20.0, "opening " + path);

        juce::MemoryBlock bytes;
        EXPECT_EQ (SampleFileGuards::readRegularFile (juce::File (path), 1024, bytes), FileReadResult::missingOrTooLarge);
        EXPECT_EQ (bytes.getSize(), (size_t) 0);

        EXPECT_FALSE (processor.loadSampleFile (juce::File (path)));
        EXPECT_EQ (processor.getStatusMessage(), missingOrTooLarge);
        // Compares pointers: the very same sample object must still be current, not a reloaded
        // copy.
        EXPECT_EQ (processor.getCurrentSample(), loaded);
    }
}

TEST (WindowsFiles, FileThatAnotherProgramHoldsIsUnreadable)
{
    TempFolder folder;
    // The kick must be written before the exclusive handle is opened, since a share mode of 0
    // makes later opens fail until that handle closes. The handle is declared after the folder, so
    // it closes before the folder object is destroyed.
    const auto file = writeKick (folder.file ("held.wav"));

    // Opened with no sharing, as some recorders and editors do while they write.
    const ScopedHandle held (::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, so a null check would miss it.
    ASSERT_NE (held.get(), INVALID_HANDLE_VALUE);

    KickProcessor processor;
    EXPECT_FALSE (processor.loadSampleFile (file));
    EXPECT_EQ (processor.getStatusMessage(), "Unable to read file");
    EXPECT_EQ (processor.getCurrentSample(), nullptr);
}

TEST (WindowsFiles, KicksInFoldersNamedInAnyScriptLoadAndRestoreFromTheirPath)
{
    TempFolder folder;

    // Each name is a folder and a file in UTF-8 bytes. The second literal is split after \x9f
    // because a hex escape takes every hex digit that follows, and the "e" of "e Trommel" would
    // join it.
    const juce::String names[] = {
        juce::CharPointer_UTF8 ("\xe3\x82\xad\xe3\x83\x83\xe3\x82\xaf\\\xe3\x83\x89\xe3\x83\xb3.wav"), // Japanese folder and file
        juce::CharPointer_UTF8 ("B\xc3\xa4sse \xc3\xa9t\xc3\xa9\\Gro\xc3\x9f"
                                "e Trommel.wav"), // accents
        juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81\\kick.wav"), // outside the BMP
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto file = writeKick (folder.file (name));

        KickProcessor loader;
        ASSERT_TRUE (loader.loadSampleFile (file)) << loader.getStatusMessage();
        EXPECT_EQ (loader.getStatusMessage(), "Loaded: " + file.getFileName());
        EXPECT_EQ (loader.getCurrentSample()->path, file.getFullPathName());
        EXPECT_EQ (loader.getCurrentSample()->buffer.getNumChannels(), 2);

        // A drive-letter path in a saved state resolves to the same file.
        ASSERT_TRUE (file.getFullPathName()[1] == ':');
        const auto state = stateWithPathOnly (file.getFullPathName());
        // A new processor has no sample of its own, so whatever it holds afterwards came from the
        // state.
        KickProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_NE (restored.getCurrentSample(), nullptr) << restored.getStatusMessage();
        EXPECT_EQ (restored.getCurrentSample()->path, file.getFullPathName());
    }
}

TEST (WindowsFiles, SavedPathsAreAbsoluteOnlyWithADriveAndRootOrAServerAndShare)
{
    struct Case
    {
        const char* path;
        bool absolute;
    };

    // Two leading separators are not enough: "\\.\" and "\\?\" start like a server path but count
    // as not absolute. Either slash is accepted.
    const Case cases[] = {
        { "C:\\Samples\\kick.wav", true },
        { "d:/Samples/kick.wav", true },
        { "\\\\server\\share\\kick.wav", true },
        { "//server/share/kick.wav", true },
        { "C:kick.wav", false }, // the drive's current folder
        { "\\Samples\\kick.wav", false }, // the current drive's root
        { "/Samples/kick.wav", false },
        { "kick.wav", false },
        { "..\\kick.wav", false },
        { "\\\\.\\NUL", false },
        { "\\\\?\\C:\\kick.wav", false },
        { "\\\\", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Platform::isAbsolutePath (c.path), c.absolute) << c.path;
}

TEST (WindowsFiles, OnlyFoldersOnDrivesOfThisComputerAreLocal)
{
    // The temporary folder is on a fixed drive; a letter that names no drive is found here.
    TempFolder temp;
    const auto local = temp.getFolder().getFullPathName();
    // GetDriveTypeW wants a root with its trailing backslash, so the first two characters, such as
    // "C:", get one added.
    ASSERT_EQ (::GetDriveTypeW ((local.substring (0, 2) + "\\").toWideCharPointer()), (UINT) DRIVE_FIXED) << local;

    juce::String noDrive;
    // Tries Y down to D and stops at the first letter without a drive, as noDrive is then no
    // longer empty.
    for (auto letter = 'Y'; letter > 'C' && noDrive.isEmpty(); --letter)
        if (const auto root = juce::String::charToString (letter) + ":\\"; ::GetDriveTypeW (root.toWideCharPointer()) == DRIVE_NO_ROOT_DIR)
            noDrive = root;
    ASSERT_TRUE (noDrive.isNotEmpty());

    struct Case
    {
        juce::String path;
        bool local;
    };

    // "\\?\" before a drive path is still local, while the same path after "\\.\" is not. The UNC
    // and GLOBALROOT forms reach a server through a device prefix, so checking for a plain
    // "\\server" start would miss them. With local on C:, substring (0, 3) is the root "C:\" and
    // substring (0, 2) + "Kicks" is "C:Kicks", which has no root.
    const Case cases[] = {
        { local, true },
        { local.toLowerCase().replaceCharacter ('\\', '/'), true },
        { local.substring (0, 3), true },
        { "\\\\?\\" + local, true },
        { noDrive + "Kicks", false },
        { "\\\\server\\share\\Kicks", false },
        { "//server/share/Kicks", false },
        { "\\/server\\share\\Kicks", false },
        { "\\\\?\\UNC\\server\\share\\Kicks", false },
        { "\\\\?\\GLOBALROOT\\Device\\Mup\\server\\share", false },
        { "\\\\.\\" + local, false },
        { "\\\\.\\pipe\\Kicks", false },
        { local.substring (0, 2) + "Kicks", false }, // the drive's current folder
        { "\\Kicks", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Platform::isOnLocalDrive (c.path), c.local) << c.path;
}
