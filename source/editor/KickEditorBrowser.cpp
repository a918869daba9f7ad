/*
 * Keeps the browser's list in step with a folder on disk: a scan fills allFiles, the search text
 * narrows that to visibleFiles, and the list box draws its rows from visibleFiles. Loading hangs
 * on the selection, so the previous and next buttons just move the selected row and
 * selectedRowsChanged() does the rest. The updatingList flag tells a user's selection from one
 * made while the list is rebuilt. A dropped file takes the other direction: it is loaded first and
 * then brings its folder into the list.
 */
#include "editor/KickEditor.h"

#include "editor/SampleFolder.h"
#include "processor/KickProcessor.h"
#include "processor/Platform.h"

void KickEditor::rescanFolder (const juce::File& folder)
{
    currentFolder = folder;
    allFiles = SampleFolder::scan (currentFolder);

    // Must follow the scan, because the filter works on allFiles.
    refreshVisibleList();

    // Counts the whole folder, not the rows that the search text leaves.
    processor.setStatusMessage (juce::String (allFiles.size()) + " samples in folder " + currentFolder.getFileName());
}

void KickEditor::refreshVisibleList()
{
    // Every selection change that the rebuild causes, also those the list box reports by
    // itself, must not load: the row shown is the sample already loaded.
    const juce::ScopedValueSetter<bool> rebuilding (updatingList, true);

    const auto sample = processor.getCurrentSample();
    // Rewrites visibleFiles and returns the row of the loaded sample, or a negative number when no
    // row is to be selected.
    const auto rowToSelect = SampleFolder::filter (allFiles,
                                                   searchBox.getText(),
                                                   sample != nullptr ? sample->path : juce::String(),
                                                   visibleFiles);

    // The list box must learn the new row count before a row of the new list is selected. Clearing
    // the selection first keeps an old highlight from staying on an unrelated file when the loaded
    // sample is filtered out.
    kickList.updateContent();
    kickList.deselectAllRows();

    if (rowToSelect >= 0)
        kickList.selectRow (rowToSelect, false, true);

    kickList.repaint();
    // The editor itself draws the hint shown for an empty list, so repainting the list box alone
    // would leave that hint out of date.
    repaint();
}

void KickEditor::onSearchTextChanged()
{
    refreshVisibleList();
}

void KickEditor::onOpenFolderClicked()
{
    openFolderChooser();
}

void KickEditor::openFolderChooser()
{
    // Held in a member because launchAsync() returns at once and the chooser has to live until the
    // dialog is done.
    chooser = std::make_unique<juce::FileChooser> ("Choose your kick folder", currentFolder, "*", true, false, nullptr);

    // The dialog can outlive the window: the host may close it while the dialog is open.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safeThis = juce::Component::SafePointer<KickEditor> (this)] (const juce::FileChooser& finished)
                          {
        if (safeThis == nullptr)
            return;

        const auto result = finished.getResult();
        // A cancelled dialog gives an empty file, which is no directory, so the present folder
        // stays.
        if (result.isDirectory())
            safeThis->rescanFolder (result);
    });
}

int KickEditor::getNumRows()
{
    return visibleFiles.size();
}

void KickEditor::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The list box may ask for a row past the end, for which there is no file to draw.
    if (! juce::isPositiveAndBelow (rowNumber, visibleFiles.size()))
        return;

    const auto background = rowIsSelected ? juce::Colour (0xff31d5f1)
                                          : juce::Colour (rowNumber % 2 != 0 ? 0xff11232e : 0xff0e1d27);
    g.setColour (background);
    g.fillRoundedRectangle (1.0f, 2.0f, (float) (width - 3), (float) (height - 4), 4.0f);

    // A small waveform-like icon of five bars.
    g.setColour (juce::Colour (rowIsSelected ? 0xff082431 : 0xff7895a7));
    for (int i = 0; i < 5; ++i)
    {
        const auto x = (float) (12 + 3 * i);
        // Gives lengths of 5, 12, 19, 9 and 16 for the five bars; the modulo makes them uneven
        // without a table.
        const auto length = (float) ((7 * i) % 17 + 5);
        const auto centre = (float) height * 0.5f;
        g.drawLine (x, centre - length * 0.5f, x, centre + length * 0.5f, 1.5f);
    }

    g.setFont (13.0f);
    g.setColour (juce::Colour (rowIsSelected ? 0xff061e29 : 0xffd8e5ee));
    g.drawFittedText (visibleFiles.getReference (rowNumber).getFileName(),
                      34,
                      0,
                      width - 42,
                      height,
                      juce::Justification::centredLeft,
                      1,
                      0.0f);
}

void KickEditor::selectedRowsChanged (int lastRowSelected)
{
    // An emptied selection arrives as -1 and fails the range check, so it loads nothing.
    if (updatingList || ! juce::isPositiveAndBelow (lastRowSelected, visibleFiles.size()))
        return;

    // If this file fails to load, the refresh below moves the highlight back to the sample the
    // processor holds.
    const auto file = visibleFiles[lastRowSelected];

    // On success the next tick sees the new sample and selects its row again, without loading.
    if (! loadKick (file))
        refreshVisibleList();
}

juce::String KickEditor::getTooltipForRow (int row)
{
    return juce::isPositiveAndBelow (row, visibleFiles.size()) ? visibleFiles.getReference (row).getFileName() : juce::String();
}

void KickEditor::selectPreviousKick()
{
    const auto rows = visibleFiles.size();
    // Also keeps the modulo below from dividing by zero.
    if (rows == 0)
        return;

    const auto selected = kickList.getSelectedRow();
    // Adding rows keeps the left side from going negative: from row 0 of 5, (0 - 1 + 5) % 5 is 4,
    // the last row. Without a selection it starts at the last row too. updatingList is false here,
    // so the new selection loads.
    kickList.selectRow (selected < 0 ? rows - 1 : (selected - 1 + rows) % rows, false, true);
}

void KickEditor::selectNextKick()
{
    const auto rows = visibleFiles.size();
    if (rows == 0)
        return;

    const auto selected = kickList.getSelectedRow();
    // Wraps at the end: from row 4 of 5, (4 + 1) % 5 is 0.
    kickList.selectRow (selected < 0 ? 0 : (selected + 1) % rows, false, true);
}

bool KickEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The first item alone decides. Its path is checked before a juce::File is made of it, since a
    // relative one would be resolved against the working directory.
    if (files.isEmpty() || ! Platform::isAbsolutePath (files[0]))
        return false;

    const juce::File first (files[0]);
    return first.isDirectory() || SampleFolder::hasSampleExtension (first);
}

void KickEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || ! Platform::isAbsolutePath (files[0]))
        return;

    const juce::File first (files[0]);

    if (first.isDirectory())
    {
        // A dropped folder changes what is listed and leaves the loaded sample as it is.
        rescanFolder (first);
        return;
    }

    // Loading comes first so that the refresh after the scan finds the new sample and can select
    // its row. If it fails, the list keeps its folder.
    if (loadKick (first))
        rescanFolder (first.getParentDirectory());
}

bool KickEditor::loadKick (const juce::File& file)
{
    if (! processor.loadSampleFile (file))
        return false;

    // The sample is no parameter, so without this a host sees no unsaved change. Only the
    // window's loads say so: a state the host restores is not a change to the project.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withNonParameterStateChanged (true));
    return true;
}
