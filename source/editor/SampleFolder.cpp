#include "editor/SampleFolder.h"

#include <algorithm>
#include <vector>

namespace SampleFolder
{
bool hasSampleExtension (const juce::File& file)
{
    return file.hasFileExtension (sampleExtensions);
}

juce::Array<juce::File> scan (const juce::File& folder)
{
    juce::Array<juce::File> files;

    // The same listing as findChildFiles (files only, no recursion, hidden files and followed
    // links included), without the write-permission check that it makes on every entry: on a
    // folder of 10,000 samples that check alone costs a third of the scan.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    juce::DirectoryIterator listing (folder, false, "*", juce::File::findFiles);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    while (listing.next())
        if (const auto& child = listing.getFile(); hasSampleExtension (child))
            files.add (child);

    sortForDisplay (files);
    return files;
}

void sortForDisplay (juce::Array<juce::File>& files)
{
    struct Entry
    {
        juce::String name;
        juce::File file;
    };

    // The names are taken once: the sort compares each of them many times.
    std::vector<Entry> entries;
    entries.reserve ((size_t) files.size());
    for (const auto& file : files)
        entries.push_back ({ file.getFileName(), file });

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
               {
                   if (const auto byName = a.name.compareNatural (b.name, false); byName != 0)
                       return byName < 0;

                   return a.file.getFullPathName() < b.file.getFullPathName(); });

    for (size_t i = 0; i < entries.size(); ++i)
        files.getReference ((int) i) = std::move (entries[i].file);
}

int filter (const juce::Array<juce::File>& files,
            const juce::String& searchText,
            const juce::String& loadedPath,
            juce::Array<juce::File>& rows)
{
    rows = {};

    const auto search = searchText.trim();
    auto loadedRow = -1;

    for (const auto& file : files)
    {
        if (search.isNotEmpty() && ! file.getFileName().containsIgnoreCase (search))
            continue;

        rows.add (file);

        if (loadedPath.isNotEmpty() && file.getFullPathName() == loadedPath)
            loadedRow = rows.size() - 1;
    }

    return loadedRow;
}
}
