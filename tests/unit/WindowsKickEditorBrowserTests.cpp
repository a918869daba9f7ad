// The window's sample browser and folders on other computers: a state from someone else must
// not make the window reach a server. Built for Windows only; the share needs Wine, which
// serves "\\server\share\..." from $WINEPREFIX/dosdevices/unc/server/share/....
#include "support/EditorFixtures.h"

#include <gtest/gtest.h>

using namespace EditorFixtures;
using SampleFixtures::TempFolder;

namespace
{
// A share of Wine's with a folder "kicks" of two kicks, named by its UNC path.
class WineShare
{
public:
    WineShare()
    {
        // Wine shows the Linux root as Z:.
        const auto prefix = juce::SystemStats::getEnvironmentVariable ("WINEPREFIX", {});
        if (! prefix.startsWithChar ('/'))
            return;

        const auto share = "share-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        server = juce::File ("Z:" + prefix.replaceCharacter ('/', '\\')).getChildFile ("dosdevices\\unc\\thudwell-test-server");
        served = server.getChildFile (share);
        const auto folder = served.getChildFile ("kicks");
        EXPECT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
        EXPECT_TRUE (writeKick (folder.getChildFile ("k.wav")).existsAsFile());
        EXPECT_TRUE (writeKick (folder.getChildFile ("another.wav")).existsAsFile());

        kicks = juce::File ("\\\\thudwell-test-server\\" + share + "\\kicks");
    }

    ~WineShare()
    {
        served.deleteRecursively();
        if (server.isDirectory() && server.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            server.deleteFile();
    }

    // The folder as the share names it: "\\thudwell-test-server\share-...\kicks".
    juce::File kicks;

private:
    juce::File server, served;

    JUCE_DECLARE_NON_COPYABLE (WineShare)
};
} // namespace

TEST (WindowsKickEditorBrowser, RestoredSampleFromANetworkFolderIsNotFollowed)
{
    WineShare share;
    if (share.kicks == juce::File())
        GTEST_SKIP() << "needs Wine's UNC folders";

    // The share answers, as a server would: only the rule keeps the window away from it.
    ASSERT_TRUE (share.kicks.isDirectory()) << share.kicks.getFullPathName();
    const auto networkKick = share.kicks.getChildFile ("k.wav");
    ASSERT_TRUE (networkKick.getFullPathName().startsWith ("\\\\thudwell-test-server\\"));

    // Someone else's project: the kick's bytes embedded, its path on their server.
    juce::MemoryBlock state;
    {
        KickProcessor saver;
        const auto bytes = SampleFixtures::encode (SampleFixtures::constantChannels (1, 2400), 48000.0);
        ASSERT_TRUE (saver.loadSampleFromMemory (bytes, "k.wav", networkKick.getFullPathName()));
        saver.getStateInformation (state);
    }

    TempFolder local;
    writeKick (local.file ("local.wav"));

    OpenEditor open;
    open.processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_NE (open.processor.getCurrentSample(), nullptr);
    EXPECT_EQ (open.processor.getCurrentSample()->path, networkKick.getFullPathName());

    // Restored with the window open, then with the window opened afterwards.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        auto ui = open.ui();
        ui.tick();

        EXPECT_EQ (ui.sampleName().getText(), "k.wav  |  48.0 kHz  |  Mono");
        EXPECT_EQ (ui.folder().getFullPathName(), "");
        EXPECT_TRUE (ui.rows().isEmpty());
        EXPECT_EQ (ui.status().getText(), "Loaded: k.wav");

        open.reopen();
    }

    // The user's own choice of the network folder shows it, with the loaded kick's row.
    auto ui = open.ui();
    ui.rescan (share.kicks);
    ui.tick();
    EXPECT_EQ (ui.folder().getFullPathName(), share.kicks.getFullPathName());
    EXPECT_EQ (ui.rowNames().joinIntoString ("|"), "another.wav|k.wav");
    EXPECT_EQ (ui.list().getSelectedRow(), 1);
    EXPECT_EQ (ui.status().getText(), "2 samples in folder kicks");

    // So does a kick the user drops from it.
    ui.rescan (local.getFolder());
    open.editor->filesDropped ({ share.kicks.getChildFile ("another.wav").getFullPathName() }, 0, 0);
    ui.tick();
    EXPECT_EQ (open.processor.getCurrentSample()->path, share.kicks.getChildFile ("another.wav").getFullPathName());
    EXPECT_EQ (ui.folder().getFullPathName(), share.kicks.getFullPathName());
    EXPECT_EQ (ui.list().getSelectedRow(), 0);
    EXPECT_EQ (ui.status().getText(), "2 samples in folder kicks");
}
