#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The few places where the sound engine meets the operating system differently on Windows
// and on POSIX systems; the rest of the engine stays the same on both.
namespace Platform
{
// A file opened for reading only when it is a regular file on disk. Opening never blocks and
// never reads from anything else: a device (/dev/zero, CON, \\.\NUL), a pipe or a folder is
// refused as soon as it is opened.
class RegularFile
{
public:
    enum class OpenResult
    {
        ok,
        notARegularFile, // missing, a folder, a device or a pipe
        unreadable
    };

    RegularFile() = default;
    ~RegularFile();

    OpenResult open (const juce::File& file);

    // The size the system gave when the file was opened; the file may grow or shrink since.
    juce::int64 getSize() const noexcept { return size; }

    // Reads up to maxBytes: the count read, 0 at the end of the file, -1 on an error.
    juce::int64 read (void* destination, size_t maxBytes);

private:
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFile)
};

// Whether a path (saved in a state, or dropped on the window) names one file without depending
// on the host's current folder or drive: "/..." on POSIX systems; "C:\..." or
// "\\server\share\..." on Windows. The framework's own rule would also take "~", "\x" and
// "C:x", which resolve against the home folder or the current drive.
bool isAbsolutePath (const juce::String& path);

// Whether an absolute path names a place on a drive of this computer, told from the path's text
// (and on Windows the kind of drive its letter names) without opening it: even asking whether
// a folder on "\\server\share" exists connects to that server and offers it the user's login.
// On Windows only a drive letter of a fixed, removable, optical or RAM drive is local; a mapped
// network drive, a letter with no drive, "\\server\share\..." and the "\\?\" and "\\.\"
// forms other than "\\?\C:\..." are not. On POSIX systems every absolute path is local.
bool isOnLocalDrive (const juce::String& path);

// The framework's basic formats: WAV, AIFF, FLAC and Ogg Vorbis, then on Windows the Windows
// Media reader, which loads the system's Windows Media runtime (wmvcore.dll) only when it is
// asked to read.
void registerBasicFormats (juce::AudioFormatManager& manager);
}
