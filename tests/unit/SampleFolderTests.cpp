/*
 * Checks how a folder becomes a list of samples: which names count, in what order they appear, and
 * how a search narrows the list while following the loaded file. The scan tests run on a temporary
 * folder on disk, while the sorting, extension and filter tests use made-up paths that need not
 * exist. Lists are compared as file names joined with "|", so one string checks both the members
 * and their order.
 */
#include "editor/SampleFolder.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

using SampleFixtures::TempFolder;

namespace
{
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

// Creates the missing parent folders first, so a test can pass a nested path directly. A failed
// ASSERT leaves only this helper; the calling test goes on.
void touch (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("not audio: the scan does not look inside"));
}
} // namespace

TEST (SampleFolder, ScanListsSampleFilesOfTheFolderOnlyInNaturalOrder)
{
    TempFolder temp;
    for (const auto* name : { "Kick 10.wav", "kick 2.wav", "KICK 1.WAV", "snare.Aif", "sub.FLAC", "long.aiff", ".hidden.wav", "loop.mp3", "loop.wave", "loop.aifc", "noextension", "wav", "dot.wav.txt" })
        touch (temp.file (name));

    // A folder whose name looks like a sample is neither listed nor entered.
    touch (temp.file ("folder.wav").getChildFile ("inside.wav"));
    // A real sample one level down must stay out of the result, because the scan does not descend.
    touch (temp.file ("nested").getChildFile ("deeper.wav"));

    const auto files = SampleFolder::scan (temp.getFolder());
    // Digits compare as numbers and case is ignored: 1, 2, 10. Plain text order would put "Kick
    // 10" before "kick 2". The leading dot does not hide a file from the scan.
    EXPECT_EQ (namesOf (files).joinIntoString ("|"),
               ".hidden.wav|KICK 1.WAV|kick 2.wav|Kick 10.wav|long.aiff|snare.Aif|sub.FLAC");

    for (const auto& file : files)
        EXPECT_EQ (file.getParentDirectory(), temp.getFolder());
}

TEST (SampleFolder, ScanOfAMissingOrEmptyFolderFindsNothing)
{
    TempFolder temp;
    EXPECT_TRUE (SampleFolder::scan (temp.getFolder()).isEmpty());
    EXPECT_TRUE (SampleFolder::scan (temp.file ("gone")).isEmpty());
}

TEST (SampleFolder, NamesThatCompareEqualKeepOneOrderWhateverTheListingOrder)
{
    // "a b" and "a  b" are equal to the natural comparison (runs of spaces count as one), and
    // so are names differing only in case; the full path decides.
    const juce::File folder ("/samples");
    const juce::StringArray names { "kick.wav", "Kick.wav", "KICK.wav", "a  b.wav", "a b.wav", "kick 01.wav", "kick 1.wav" };

    juce::Array<juce::File> forward, backward;
    for (const auto& name : names)
        forward.add (folder.getChildFile (name));
    for (int i = names.size(); --i >= 0;)
        backward.add (folder.getChildFile (names[i]));

    SampleFolder::sortForDisplay (forward);
    SampleFolder::sortForDisplay (backward);

    // The inputs are exact reverses, so a sort that left equal names where it found them would
    // give two different lists.
    EXPECT_EQ (namesOf (forward), namesOf (backward));
    // Among names equal but for case, capitals come first in the path: KICK, Kick, kick.
    EXPECT_EQ (namesOf (forward).joinIntoString ("|"), "a  b.wav|a b.wav|kick 01.wav|kick 1.wav|KICK.wav|Kick.wav|kick.wav");
}

TEST (SampleFolder, ExtensionRuleIsTheOneDropsUse)
{
    struct Row
    {
        const char* path;
        bool accepted;
    };

    for (const auto& row : { Row { "/a/kick.wav", true },
                             Row { "/a/KICK.WAV", true },
                             Row { "/a/k.aif", true },
                             Row { "/a/k.AIFF", true },
                             Row { "/a/k.Flac", true },
                             Row { "/a/.wav", true },
                             Row { "/a/k.wave", false },
                             Row { "/a/k.mp3", false },
                             Row { "/a/k.wav.txt", false },
                             Row { "/a/wav", false } })
        EXPECT_EQ (SampleFolder::hasSampleExtension (juce::File (row.path)), row.accepted) << row.path;
}

TEST (SampleFolder, FilterKeepsOrderAndFindsTheLoadedRow)
{
    const juce::File folder ("/kicks");
    juce::Array<juce::File> files;
    for (const auto* name : { "808 boom.wav", "Big 808.aif", "click.wav", "deep.flac", "tight 808.wav" })
        files.add (folder.getChildFile (name));

    const auto loaded = folder.getChildFile ("tight 808.wav").getFullPathName();

    struct Row
    {
        const char* search;
        const char* loadedPath;
        const char* expectedRows;
        // Index into the filtered rows, not into all files: "tight 808.wav" is row 4 of the full
        // list but row 2 once "808" has removed two others. It is -1 when the loaded file is not
        // visible.
        int expectedLoadedRow;
    };

    const juce::String loadedOtherCase = loaded.replace ("tight", "Tight");

    // The rows point into the text of loaded and loadedOtherCase, so both strings must outlive the
    // table unchanged.
    const Row rows[] = {
        { "", "", "808 boom.wav|Big 808.aif|click.wav|deep.flac|tight 808.wav", -1 },
        { "   ", loaded.toRawUTF8(), "808 boom.wav|Big 808.aif|click.wav|deep.flac|tight 808.wav", 4 },
        { "  808 ", loaded.toRawUTF8(), "808 boom.wav|Big 808.aif|tight 808.wav", 2 },
        { "BIG", loaded.toRawUTF8(), "Big 808.aif", -1 },
        { "wav", loaded.toRawUTF8(), "808 boom.wav|click.wav|tight 808.wav", 2 },
        { "nothing", loaded.toRawUTF8(), "", -1 },
        // A path that matches only without regard to case selects no row.
        { "", loadedOtherCase.toRawUTF8(), "808 boom.wav|Big 808.aif|click.wav|deep.flac|tight 808.wav", -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("search '") + row.search + "', loaded " + row.loadedPath);
        // Starts with a leftover entry, so a filter that appended instead of replacing would fail,
        // even where no row is expected.
        juce::Array<juce::File> visible { juce::File ("/stale/row.wav") };
        EXPECT_EQ (SampleFolder::filter (files, row.search, row.loadedPath, visible), row.expectedLoadedRow);
        EXPECT_EQ (namesOf (visible).joinIntoString ("|"), row.expectedRows);
    }
}
