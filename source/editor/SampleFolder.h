#pragma once

#include <juce_core/juce_core.h>

// The browser's logic over one folder of samples: which files it lists, in which order, and
// which of them a search text leaves. It needs no window, so tests and benchmarks drive it
// directly; the editor keeps the results and shows them.
namespace SampleFolder
{
// The extensions the browser lists and a drop accepts, in any letter case.
inline constexpr const char* sampleExtensions = "wav;aif;aiff;flac";

// True when the name ends in a dot and one of the sample extensions.
bool hasSampleExtension (const juce::File& file);

// The folder's direct children that are files with a sample extension, hidden files included
// and sub-folders neither listed nor entered, in display order. Empty for a folder that does
// not exist or cannot be read.
juce::Array<juce::File> scan (const juce::File& folder);

// Display order: the framework's natural order of the file names without regard to case,
// then the full path text, so that names that compare equal (Kick.wav, kick.wav) keep one
// order from scan to scan.
void sortForDisplay (juce::Array<juce::File>& files);

// Replaces rows by the files whose names contain the search text (trimmed at both ends,
// without regard to case; an empty text keeps every file), in the order of files. Returns
// the index in rows of the file whose full path text equals loadedPath exactly, or -1.
int filter (const juce::Array<juce::File>& files,
            const juce::String& searchText,
            const juce::String& loadedPath,
            juce::Array<juce::File>& rows);
}
