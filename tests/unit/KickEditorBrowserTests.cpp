// The window's sample browser on real folders: scans, rows and selection, loading by click,
// "<" and ">", search, drops, the refresh following the sample, and the folder dialog.

#include "support/EditorFixtures.h"

#include <gtest/gtest.h>

using namespace EditorFixtures;
using SampleFixtures::TempFolder;

namespace
{
void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The text box reports changes asynchronously, as typing does.
void typeSearch (KickEditorTestAccess& ui, const juce::String& text)
{
    ui.searchBox().setText (text, true);
    pump();
}

juce::File writeNotAudio (const juce::File& file)
{
    file.replaceWithText ("this is no audio");
    return file;
}

const juce::String invalidSample { "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds" };

// A folder of three kicks and one file that only looks like one.
struct KickFolder
{
    KickFolder()
    {
        writeKick (temp.file ("Kick 10.wav"));
        writeKick (temp.file ("kick 2.wav"));
        writeKick (temp.file ("KICK 1.WAV"));
        writeNotAudio (temp.file ("notes.txt"));
    }

    juce::File folder() const { return temp.getFolder(); }
    juce::File file (const char* name) const { return temp.file (name); }
    juce::String name() const { return temp.getFolder().getFileName(); }

    TempFolder temp;
};
} // namespace

TEST (KickEditorBrowser, DroppedFolderIsListedWithoutLoading)
{
    KickFolder kicks;
    OpenEditor open;
    auto ui = open.ui();

    ASSERT_TRUE (open.editor->isInterestedInFileDrag ({ kicks.folder().getFullPathName() }));
    open.editor->filesDropped ({ kicks.folder().getFullPathName() }, 10, 10);

    EXPECT_EQ (ui.folder(), kicks.folder());
    EXPECT_EQ (ui.rowNames().joinIntoString ("|"), "KICK 1.WAV|kick 2.wav|Kick 10.wav");
    EXPECT_EQ (ui.list().getModel()->getNumRows(), 3);
    EXPECT_EQ (open.processor.getStatusMessage(), "3 samples in folder " + kicks.name());
    EXPECT_EQ (open.processor.sampleGeneration.load(), 0);
    EXPECT_EQ (ui.list().getSelectedRow(), -1);

    ui.tick();
    EXPECT_EQ (ui.status().getText(), "3 samples in folder " + kicks.name());
    EXPECT_TRUE (ui.previous().isEnabled());
    EXPECT_TRUE (ui.next().isEnabled());

    // Rows: the whole name as tooltip, nothing outside the rows.
    EXPECT_EQ (ui.list().getModel()->getTooltipForRow (2), "Kick 10.wav");
    EXPECT_EQ (ui.list().getModel()->getTooltipForRow (3), "");
    EXPECT_EQ (ui.list().getModel()->getTooltipForRow (-1), "");

    // One file and an empty folder: no singular form, and 0.
    TempFolder one, empty;
    writeKick (one.file ("solo.aif"));
    open.editor->filesDropped ({ one.getFolder().getFullPathName() }, 0, 0);
    EXPECT_EQ (open.processor.getStatusMessage(), "1 samples in folder " + one.getFolder().getFileName());
    open.editor->filesDropped ({ empty.getFolder().getFullPathName() }, 0, 0);
    EXPECT_EQ (open.processor.getStatusMessage(), "0 samples in folder " + empty.getFolder().getFileName());
    EXPECT_TRUE (ui.rows().isEmpty());
    ui.tick();
    EXPECT_FALSE (ui.next().isEnabled());
}

TEST (KickEditorBrowser, ClickingARowLoadsItOnceAndTheTickKeepsItSelected)
{
    KickFolder kicks;
    OpenEditor open;
    auto ui = open.ui();
    ui.rescan (kicks.folder());

    ui.list().selectRow (1);
    EXPECT_EQ (open.processor.sampleGeneration.load(), 1);
    ASSERT_NE (open.processor.getCurrentSample(), nullptr);
    EXPECT_EQ (open.processor.getCurrentSample()->name, "kick 2.wav");

    ui.tick();
    EXPECT_EQ (open.processor.sampleGeneration.load(), 1);
    EXPECT_EQ (ui.list().getSelectedRow(), 1);
    EXPECT_EQ (ui.folder(), kicks.folder());
    EXPECT_EQ (ui.status().getText(), "Loaded: kick 2.wav");
    EXPECT_TRUE (ui.preview().isEnabled());

    // Selecting the selected row again loads nothing.
    ui.list().selectRow (1);
    EXPECT_EQ (open.processor.sampleGeneration.load(), 1);
}

TEST (KickEditorBrowser, FailedLoadReturnsTheSelectionToTheLoadedRow)
{
    KickFolder kicks;
    writeNotAudio (kicks.file ("kick 3.wav"));
    OpenEditor open;
    auto ui = open.ui();
    ui.rescan (kicks.folder());
    ASSERT_EQ (ui.rowNames().joinIntoString ("|"), "KICK 1.WAV|kick 2.wav|kick 3.wav|Kick 10.wav");

    ui.list().selectRow (1);
    ui.tick();

    ui.next().onClick();
    EXPECT_EQ (ui.list().getSelectedRow(), 1);
    EXPECT_EQ (open.processor.getStatusMessage(), invalidSample);
    EXPECT_EQ (open.processor.getCurrentSample()->name, "kick 2.wav");
    EXPECT_EQ (open.processor.sampleGeneration.load(), 1);

    // ">" from there tries the failing row again.
    open.processor.setStatusMessage ("something else");
    ui.next().onClick();
    EXPECT_EQ (ui.list().getSelectedRow(), 1);
    EXPECT_EQ (open.processor.getStatusMessage(), invalidSample);

    // With nothing loaded, a failed row leaves no row selected.
    OpenEditor fresh;
    auto freshUi = fresh.ui();
    freshUi.rescan (kicks.folder());
    freshUi.list().selectRow (2);
    EXPECT_EQ (freshUi.list().getSelectedRow(), -1);
    EXPECT_EQ (fresh.processor.sampleGeneration.load(), 0);
}

TEST (KickEditorBrowser, PreviousAndNextWrapAroundTheRowsAndLoad)
{
    KickFolder kicks;
    OpenEditor open;
    auto ui = open.ui();
    ui.rescan (kicks.folder());

    struct Row
    {
        int selectedBefore;
        bool next;
        int selectedAfter;
    };

    for (const auto row : { Row { -1, true, 0 }, Row { -1, false, 2 }, Row { 0, true, 1 }, Row { 2, true, 0 }, Row { 0, false, 2 }, Row { 1, false, 0 } })
    {
        SCOPED_TRACE (juce::String (row.selectedBefore) + (row.next ? " >" : " <"));

        if (row.selectedBefore < 0)
            ui.list().deselectAllRows();
        else
            ui.list().selectRow (row.selectedBefore);

        const auto generation = open.processor.sampleGeneration.load();
        (row.next ? ui.next() : ui.previous()).onClick();

        EXPECT_EQ (ui.list().getSelectedRow(), row.selectedAfter);
        EXPECT_EQ (open.processor.sampleGeneration.load(), generation + 1);
        EXPECT_EQ (open.processor.getCurrentSample()->path, ui.rows()[row.selectedAfter].getFullPathName());
    }

    // One row that is selected: both stay on it and load nothing.
    typeSearch (ui, "10");
    ASSERT_EQ (ui.rows().size(), 1);
    ui.list().selectRow (0);
    const auto generation = open.processor.sampleGeneration.load();
    ui.next().onClick();
    ui.previous().onClick();
    EXPECT_EQ (ui.list().getSelectedRow(), 0);
    EXPECT_EQ (open.processor.sampleGeneration.load(), generation);

    // No rows: nothing happens.
    typeSearch (ui, "nothing matches");
    ui.next().onClick();
    ui.previous().onClick();
    EXPECT_EQ (open.processor.sampleGeneration.load(), generation);
}

TEST (KickEditorBrowser, SearchFiltersRowsAndSelectsTheLoadedOneWithoutLoading)
{
    TempFolder temp;
    for (const auto* name : { "808 boom.wav", "Big 808.aif", "click.wav", "deep.flac", "tight 808.wav" })
        writeKick (temp.file (name));

    OpenEditor open;
    auto ui = open.ui();
    ui.rescan (temp.getFolder());
    ui.list().selectRow (4);
    ui.tick();
    const auto status = open.processor.getStatusMessage();
    const auto generation = open.processor.sampleGeneration.load();

    struct Row
    {
        const char* search;
        const char* rows;
        int selected;
    };

    for (const auto row : { Row { "  808 ", "808 boom.wav|Big 808.aif|tight 808.wav", 2 },
                            Row { "WAV", "808 boom.wav|click.wav|tight 808.wav", 2 },
                            Row { "deep", "deep.flac", -1 },
                            Row { "zzz", "", -1 },
                            Row { "   ", "808 boom.wav|Big 808.aif|click.wav|deep.flac|tight 808.wav", 4 } })
    {
        SCOPED_TRACE (row.search);
        typeSearch (ui, row.search);
        EXPECT_EQ (ui.rowNames().joinIntoString ("|"), row.rows);
        EXPECT_EQ (ui.list().getSelectedRow(), row.selected);
        EXPECT_EQ (ui.allFiles().size(), 5);
    }

    // Searching never loads and never touches the status text.
    EXPECT_EQ (open.processor.sampleGeneration.load(), generation);
    EXPECT_EQ (open.processor.getStatusMessage(), status);

    // A new folder keeps the search text.
    TempFolder other;
    writeKick (other.file ("other 808.wav"));
    writeKick (other.file ("snare.wav"));
    typeSearch (ui, "808");
    open.editor->filesDropped ({ other.getFolder().getFullPathName() }, 0, 0);
    EXPECT_EQ (ui.rowNames().joinIntoString ("|"), "other 808.wav");
    EXPECT_EQ (open.processor.getStatusMessage(), "2 samples in folder " + other.getFolder().getFileName());
}

TEST (KickEditorBrowser, DropRules)
{
    KickFolder kicks;
    TempFolder elsewhere;
    const auto wav = writeKick (elsewhere.file ("dropped.WAV"));
    const auto text = writeNotAudio (elsewhere.file ("readme.txt"));

    OpenEditor open;
    auto ui = open.ui();

    struct Row
    {
        const char* label;
        juce::StringArray paths;
        bool accepted;
    };

    const Row rows[] = {
        { "nothing", {}, false },
        { "text first", { text.getFullPathName(), wav.getFullPathName() }, false },
        { "wav first", { wav.getFullPathName(), text.getFullPathName() }, true },
        { "folder", { kicks.folder().getFullPathName() }, true },
        { "missing wav", { elsewhere.file ("gone.flac").getFullPathName() }, true },
        { "relative", { "kick.wav" }, false },
        { "home", { "~/kick.wav" }, false },
#if JUCE_WINDOWS
        { "posix", { "/Kicks/kick.wav" }, false },
        { "drive root", { "\\Kicks\\kick.wav" }, false },
        { "drive folder", { "C:kick.wav" }, false },
#else
        { "windows", { "C:\\Kicks\\kick.wav" }, false },
#endif
        { "dot", { "./kicks" }, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (open.editor->isInterestedInFileDrag (row.paths), row.accepted) << row.label;

    // Paths that are not absolute here do nothing, even when the working folder holds them.
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    elsewhere.getFolder().setAsCurrentWorkingDirectory();
#if JUCE_WINDOWS
    const auto drive = elsewhere.getFolder().getFullPathName().substring (0, 2);
    const juce::String notAbsolute[] = { "dropped.WAV", ".\\dropped.WAV", drive + "dropped.WAV" };
#else
    const juce::String notAbsolute[] = { "dropped.WAV", "./dropped.WAV", "C:\\dropped.WAV" };
#endif
    for (const auto& path : notAbsolute)
    {
        open.editor->filesDropped ({ path }, 0, 0);
        EXPECT_EQ (open.processor.sampleGeneration.load(), 0) << path;
        EXPECT_EQ (ui.folder(), juce::File()) << path;
    }
    previousWorkingFolder.setAsCurrentWorkingDirectory();

    // A file from another folder loads; the browser moves there and shows the count.
    ui.rescan (kicks.folder());
    open.editor->filesDropped ({ wav.getFullPathName(), text.getFullPathName() }, 0, 0);
    EXPECT_EQ (open.processor.getCurrentSample()->path, wav.getFullPathName());
    EXPECT_EQ (ui.folder(), elsewhere.getFolder());
    EXPECT_EQ (ui.rowNames().joinIntoString ("|"), "dropped.WAV");
    EXPECT_EQ (ui.list().getSelectedRow(), 0);
    EXPECT_EQ (open.processor.getStatusMessage(), "1 samples in folder " + elsewhere.getFolder().getFileName());
    ui.tick();
    EXPECT_EQ (ui.status().getText(), "1 samples in folder " + elsewhere.getFolder().getFileName());
    EXPECT_EQ (open.processor.sampleGeneration.load(), 1);

    // A file that fails leaves the browser as it was.
    ui.rescan (kicks.folder());
    open.editor->filesDropped ({ writeNotAudio (elsewhere.file ("fake.wav")).getFullPathName() }, 0, 0);
    EXPECT_EQ (ui.folder(), kicks.folder());
    EXPECT_EQ (ui.rows().size(), 3);
    EXPECT_EQ (open.processor.getStatusMessage(), invalidSample);

    // A folder loads nothing and keeps the sample; its row is selected when it is listed.
    open.editor->filesDropped ({ elsewhere.getFolder().getFullPathName() }, 0, 0);
    EXPECT_EQ (open.processor.sampleGeneration.load(), 1);
    EXPECT_EQ (ui.list().getSelectedRow(), 0);
}

TEST (KickEditorBrowser, RefreshFollowsASampleTheHostRestores)
{
    KickFolder kicks;
    TempFolder other;
    const auto restored = writeKick (other.file ("restored.wav"), 44100.0, 2);
    writeKick (other.file ("another.wav"));

    // A state saved by another instance with a sample from the other folder.
    juce::MemoryBlock state;
    {
        KickProcessor saver;
        ASSERT_TRUE (saver.loadSampleFile (restored));
        saver.getStateInformation (state);
    }

    OpenEditor open;
    auto ui = open.ui();
    ui.rescan (kicks.folder());
    ui.list().selectRow (0);
    ui.tick();

    open.processor.setStateInformation (state.getData(), (int) state.getSize());
    ui.tick();

    EXPECT_EQ (ui.sampleName().getText(), "restored.wav  |  44.1 kHz  |  Stereo");
    EXPECT_EQ (ui.folder(), other.getFolder());
    EXPECT_EQ (ui.rowNames().joinIntoString ("|"), "another.wav|restored.wav");
    EXPECT_EQ (ui.list().getSelectedRow(), 1);
    EXPECT_EQ (ui.status().getText(), "2 samples in folder " + other.getFolder().getFileName());
}

TEST (KickEditorBrowser, PathsFromOtherSystemsAreNotFollowed)
{
    KickFolder kicks;
    const auto bytes = SampleFixtures::encode (SampleFixtures::constantChannels (1, 2400), 48000.0);

    // The working folder holds a folder of the same name, which a resolved path would find.
    TempFolder work;
    work.file ("Kicks").createDirectory();
    writeKick (work.file ("Kicks").getChildFile ("kick.wav"));
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    work.getFolder().setAsCurrentWorkingDirectory();

    for (const auto* path : { "Kicks/kick.wav", "C:\\Kicks\\kick.wav", "~/Kicks/kick.wav", "" })
    {
        SCOPED_TRACE (path);
        OpenEditor open;
        auto ui = open.ui();
        ui.rescan (kicks.folder());

        ASSERT_TRUE (open.processor.loadSampleFromMemory (bytes, "kick.wav", path));
        ui.tick();

        EXPECT_EQ (ui.sampleName().getText(), "kick.wav  |  48.0 kHz  |  Mono");
        EXPECT_EQ (ui.folder(), kicks.folder());
        EXPECT_EQ (ui.list().getSelectedRow(), -1);
        EXPECT_EQ (ui.status().getText(), "Loaded: kick.wav");
    }

    previousWorkingFolder.setAsCurrentWorkingDirectory();
}

TEST (KickEditorBrowser, ReopenedWindowStartsEmptyAndFollowsTheSample)
{
    KickFolder kicks;
    OpenEditor open;
    auto ui = open.ui();
    ui.rescan (kicks.folder());
    ui.list().selectRow (2);
    typeSearch (ui, "10");
    ui.spectrum().setToggleState (false, juce::sendNotificationSync);

    open.reopen();
    auto reopened = open.ui();

    EXPECT_EQ (reopened.searchBox().getText(), "");
    EXPECT_TRUE (reopened.spectrum().getToggleState());
    EXPECT_TRUE (reopened.eq().showSpectrum);
    EXPECT_EQ (reopened.lastSampleVersion(), open.processor.sampleGeneration.load());
    EXPECT_EQ (reopened.folder(), kicks.folder());
    EXPECT_EQ (reopened.rows().size(), 3);
    EXPECT_EQ (reopened.list().getSelectedRow(), 2);
    EXPECT_EQ (reopened.sampleName().getText(), "Kick 10.wav  |  48.0 kHz  |  Mono");
}

TEST (KickEditorBrowser, ClosingWithTheFolderDialogOrAboutBoxOpenReachesNoDestroyedEditor)
{
    if (! hasDesktop())
        GTEST_SKIP() << "needs an X server: run under xvfb-run";

    KickFolder kicks;
    OpenEditor open;
    open.editor->addToDesktop (0);
    open.editor->setVisible (true);

    auto ui = open.ui();
    ui.openFolder().onClick();
    ASSERT_NE (ui.chooser(), nullptr);
    pump (100);
    ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr) << "the folder dialog did not open";

    // The About box belongs to the framework and outlives the window.
    ui.info().onClick();
    pump (100);

    open.editor.reset();
    pump (100);

    // Whatever modal windows remain close with a result, as a user's click would.
    for (int i = 0; i < 4 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
    {
        juce::Component::getCurrentlyModalComponent()->exitModalState (1);
        pump (50);
    }

    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (open.processor.getStatusMessage(), "Open a folder or drag in a WAV / AIFF / FLAC");
}

namespace
{
// Records what the framework's alert window is asked to show.
struct AlertRecorder : juce::LookAndFeel_V4
{
    juce::AlertWindow* createAlertWindow (const juce::String& title,
                                          const juce::String& message,
                                          const juce::String& button1,
                                          const juce::String& button2,
                                          const juce::String& button3,
                                          juce::MessageBoxIconType icon,
                                          int numButtons,
                                          juce::Component* associated) override
    {
        titles.add (title);
        messages.add (message);
        buttons.add (button1);
        icons.push_back (icon);
        buttonCounts.push_back (numButtons);
        return LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, numButtons, associated);
    }

    juce::StringArray titles, messages, buttons;
    std::vector<juce::MessageBoxIconType> icons;
    std::vector<int> buttonCounts;
};
} // namespace

TEST (KickEditorBrowser, AboutBoxShowsItsFixedTextWithOneCloseButton)
{
    if (! hasDesktop())
        GTEST_SKIP() << "needs an X server: run under xvfb-run";

    AlertRecorder recorder;
    juce::LookAndFeel::setDefaultLookAndFeel (&recorder);

    {
        OpenEditor open;
        open.ui().info().onClick();
        pump (50);
    }

    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState (0);
        pump (20);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    ASSERT_EQ (recorder.titles.size(), 1);
    EXPECT_EQ (recorder.titles[0], "QZ Thudwell - About");
    EXPECT_EQ (recorder.buttons[0], "Close");
    EXPECT_EQ (recorder.buttonCounts[0], 1);
    EXPECT_EQ (recorder.icons[0], juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (recorder.messages[0],
               "QZ THUDWELL\nTarvex Vell Music\n\n\nVersion: 0.6.2\n\nKick sample browser and waveform\n"
               "3-band graphic EQ and spectrum analyzer\nTransient shaper and Peak/RMS meter\n"
               "Stereo-to-Mono and low-frequency mono\n\nSupported formats: WAV, AIFF, FLAC\nPlugin format: VST3");
}
