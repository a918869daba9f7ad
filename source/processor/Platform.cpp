#if defined(_WIN32) && defined(__MINGW32__)
    // The framework's own Windows Media reader is built here (see registerBasicFormats), and
    // needs the native and COM headers that the framework's modules include for themselves.
    #define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
    #define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#endif

#include "processor/Platform.h"

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #include <windows.h>
#else
    #include <cerrno>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace Platform
{
#if JUCE_WINDOWS

RegularFile::~RegularFile()
{
    if (handle != nullptr)
        ::CloseHandle (handle);
}

namespace
{
    // CON, NUL and COM ports are character devices and pipes are pipes, also when a path such
    // as C:\kicks\nul.wav reaches them; only a file on a disk is read.
    bool isRegularDiskFile (HANDLE handle, juce::int64& size)
    {
        BY_HANDLE_FILE_INFORMATION info {};
        if (::GetFileType (handle) != FILE_TYPE_DISK || ! ::GetFileInformationByHandle (handle, &info)
            || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return false;

        size = (juce::int64) (((juce::uint64) info.nFileSizeHigh << 32) | info.nFileSizeLow);
        return true;
    }

    // Wide characters, so that a folder named in any script opens. Opening a device or a named
    // pipe returns at once; only reading from one could wait.
    HANDLE openPath (const juce::File& file, DWORD access, DWORD flags)
    {
        return ::CreateFileW (file.getFullPathName().toWideCharPointer(),
                              access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr,
                              OPEN_EXISTING,
                              flags,
                              nullptr);
    }

    bool isSeparator (juce::juce_wchar c)
    {
        return c == '\\' || c == '/';
    }
}

RegularFile::OpenResult RegularFile::open (const juce::File& file)
{
    const auto h = openPath (file, GENERIC_READ, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);

    if (h == INVALID_HANDLE_VALUE)
    {
        // Unreadable only when the path is a file that another program holds or that this
        // user may not read; a device or folder that cannot be opened for reading is no file.
        // The handle without access rights is only asked what it is.
        const auto query = openPath (file, 0, FILE_FLAG_BACKUP_SEMANTICS);
        if (query == INVALID_HANDLE_VALUE)
        {
            const auto error = ::GetLastError();
            return error == ERROR_ACCESS_DENIED && file.existsAsFile() ? OpenResult::unreadable : OpenResult::notARegularFile;
        }

        juce::int64 ignored = 0;
        const auto isFile = isRegularDiskFile (query, ignored);
        ::CloseHandle (query);
        return isFile ? OpenResult::unreadable : OpenResult::notARegularFile;
    }

    handle = h;
    return isRegularDiskFile (h, size) ? OpenResult::ok : OpenResult::notARegularFile;
}

juce::int64 RegularFile::read (void* destination, size_t maxBytes)
{
    DWORD got = 0;
    const auto wanted = (DWORD) juce::jmin (maxBytes, (size_t) 1 << 30);

    if (! ::ReadFile (handle, destination, wanted, &got, nullptr))
        return -1;

    return (juce::int64) got;
}

bool isAbsolutePath (const juce::String& path)
{
    // "C:\..." but not "C:kick.wav", which depends on the drive's current folder.
    if (juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':')
        return isSeparator (path[2]);

    // "\\server\share\...", but not "\kick.wav" (the current drive's root), nor the device
    // namespaces "\\.\" and "\\?\", which no saved sample path names.
    if (isSeparator (path[0]) && isSeparator (path[1]))
    {
        const auto server = path[2];
        return server != 0 && ! isSeparator (server) && ! ((server == '.' || server == '?') && isSeparator (path[3]));
    }

    return false;
}

bool isOnLocalDrive (const juce::String& path)
{
    // "\\?\C:\..." is "C:\..." without the length limit; any other path that starts with two
    // separators names a server, a device or an object of the system's namespace.
    auto drive = path;
    if (drive.startsWith ("\\\\?\\"))
        drive = drive.substring (4);

    if (! (juce::CharacterFunctions::isLetter (drive[0]) && drive[1] == ':' && isSeparator (drive[2])))
        return false;

    const auto root = drive.substring (0, 2) + "\\";

    switch (::GetDriveTypeW (root.toWideCharPointer()))
    {
        case DRIVE_FIXED:
        case DRIVE_REMOVABLE:
        case DRIVE_CDROM:
        case DRIVE_RAMDISK:
            return true;
        default: // DRIVE_REMOTE, DRIVE_NO_ROOT_DIR, DRIVE_UNKNOWN
            return false;
    }
}

#else

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

RegularFile::OpenResult RegularFile::open (const juce::File& file)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; a regular file ignores it.
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return file.existsAsFile() ? OpenResult::unreadable : OpenResult::notARegularFile;

    struct stat info
    {
    };
    if (::fstat (descriptor, &info) != 0)
        return OpenResult::unreadable;

    if (! S_ISREG (info.st_mode))
        return OpenResult::notARegularFile;

    size = (juce::int64) info.st_size;
    return OpenResult::ok;
}

juce::int64 RegularFile::read (void* destination, size_t maxBytes)
{
    for (;;)
    {
        const auto got = ::read (descriptor, destination, maxBytes);
        if (got >= 0 || errno != EINTR)
            return (juce::int64) got;
    }
}

bool isAbsolutePath (const juce::String& path)
{
    // Not "~/...", which the framework would resolve against the user's home.
    return path.startsWithChar ('/');
}

bool isOnLocalDrive (const juce::String& path)
{
    // A network file system here is one that the user or the system mounted.
    return isAbsolutePath (path);
}

#endif
}

#if JUCE_WINDOWS && JUCE_MINGW
// JUCE 7.0.5 leaves its Windows Media reader out of MinGW builds; MinGW-w64 declares all that
// the reader needs, so the framework's own reader is compiled here.
    #include <nserror.h>
    #include <wmsdk.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wsign-conversion")
    #include <juce_audio_formats/codecs/juce_WindowsMediaAudioFormat.cpp>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#endif

void Platform::registerBasicFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();

#if JUCE_WINDOWS && JUCE_MINGW
    manager.registerFormat (new juce::WindowsMediaAudioFormat(), false);
#endif
}
