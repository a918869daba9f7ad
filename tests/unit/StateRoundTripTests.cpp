#include "processor/KickProcessor.h"
#include "processor/StateBlock.h"
#include "support/KickProcessorTestAccess.h"
#include "support/NoteRendering.h"
#include "support/SampleFixtures.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SampleFixtures;
using namespace StateFixtures;

namespace
{
constexpr int blockSize = 512;

void prepareAt (KickProcessor& processor, double rate)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

juce::String parameterIdsOf (const juce::XmlElement& root)
{
    juce::StringArray ids;
    for (auto* child : root.getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    return ids.joinIntoString (" ");
}

// The format's own tree: the root "Thudwell" carrying exactly the given attributes, and one
// PARAM child per parameter, in a new processor's order, holding only its id and value.
void expectTheFormatsOwnTree (const juce::XmlElement& root, const juce::StringArray& attributes)
{
    EXPECT_EQ (root.getTagName(), "Thudwell");

    juce::StringArray names;
    for (int i = 0; i < root.getNumAttributes(); ++i)
        names.add (root.getAttributeName (i));
    EXPECT_EQ (names.joinIntoString (" "), attributes.joinIntoString (" "));

    for (auto* child : root.getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_TRUE (child->hasAttribute ("value"));
        EXPECT_EQ (child->getNumChildElements(), 0);
    }

    KickProcessor fresh;
    EXPECT_EQ (parameterIdsOf (root), parameterIdsOf (*fresh.parameters.copyState().createXml()));
}

void expectSavedBlockIsTheFormatsOwn (const juce::MemoryBlock& block, const KickSample* sample)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    if (sample == nullptr)
    {
        expectTheFormatsOwnTree (*xml, {});
        return;
    }

    expectTheFormatsOwnTree (*xml, { "sampleName", "samplePath", "audioData" });
    EXPECT_EQ (xml->getStringAttribute ("sampleName"), sample->name);
    EXPECT_EQ (xml->getStringAttribute ("samplePath"), sample->path);
    EXPECT_TRUE (xml->getStringAttribute ("audioData") == sample->fileData.toBase64Encoding());
}

// A saved tree whose parameters all shape the note, with the sample embedded or not.
struct RoundTripContext
{
    TempFolder folder;
    juce::MemoryBlock embedded = encode (constantChannels (2, 2000), 44100.0, 24);
    std::unique_ptr<juce::XmlElement> base;

    RoundTripContext()
    {
        KickProcessor saved;
        configureSaved (saved);
        for (const auto& [id, value] : { std::pair { "lowDb", 6.0f }, { "midDb", -4.5f }, { "stereoMono", 30.0f }, { "pitch", 3.0f }, { "transientOn", 1.0f }, { "attack", 4.0f }, { "bassMonoOn", 1.0f } })
            setParameter (saved, id, value);
        base = savedXml (saved);
    }

    // The sample's path names a file that is not there, so only the embedded bytes can bring it back.
    std::unique_ptr<juce::XmlElement> withSample() const
    {
        auto xml = std::make_unique<juce::XmlElement> (*base);
        xml->setAttribute ("sampleName", "embedded.wav");
        xml->setAttribute ("samplePath", folder.file ("gone.wav").getFullPathName());
        xml->setAttribute ("audioData", embedded.toBase64Encoding());
        return xml;
    }
};

// Parameter children as no save of this plug-in writes them, yet as the framework reads them:
// the last child naming a parameter wins, whatever its type.
void editParameterChildren (juce::XmlElement& root)
{
    paramChild (root, "gain")->setTagName ("Volume");
    paramChild (root, "gain")->setAttribute ("value", "-24");
    paramChild (root, "midQ")->setAttribute ("value", "3");
    root.createNewChildElement ("PARAM")->setAttribute ("id", "midQ");
    root.getChildElement (root.getNumChildElements() - 1)->setAttribute ("value", "4.5");
    paramChild (root, "sustain")->setAttribute ("value", " -3.5 ");
    paramChild (root, "lowHz")->setAttribute ("value", "abc");
    paramChild (root, "lowHz")->setAttribute ("label", "Low");
    root.removeChildElement (paramChild (root, "bassMonoHz"), true);
    root.createNewChildElement ("PARAM")->setAttribute ("id", "unknown");
    root.createNewChildElement ("extra")->createNewChildElement ("deeper")->setAttribute ("x", "1");
}

struct AcceptedRow
{
    const char* label;
    bool withSample;
    std::function<void (juce::XmlElement&)> edit;
    const char* rawSampleName = nullptr; // written into the text as it stands

    juce::MemoryBlock makeBlock (const RoundTripContext& context) const
    {
        auto xml = withSample ? context.withSample() : std::make_unique<juce::XmlElement> (*context.base);
        edit (*xml);

        if (rawSampleName == nullptr)
            return stateBlock (*xml);

        xml->setAttribute ("sampleName", "@name@");
        const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine()).replace ("@name@", rawSampleName);
        return rawStateBlock (stateMagic, (juce::uint32) text.getNumBytesAsUTF8() + 1, text);
    }
};

void addForeignAttributes (juce::XmlElement& root)
{
    for (int i = 0; i < 64; ++i)
        root.setAttribute ("foreign" + juce::String (i), i);
}

const AcceptedRow acceptedBlocks[] = {
    { "as the save writes it", true, [] (auto&) {} },
    { "without a sample", false, [] (auto&) {} },
    { "a foreign root attribute whose name ends in audioData", true, [] (auto& root)
      { root.setAttribute ("x.audioData", ""); } },
    { "64 foreign root attributes", false, addForeignAttributes },
    { "the root's tag in lower case", true, [] (auto& root)
      { root.setTagName ("thudwell"); } },
    { "parameter children repeated, renamed, missing, unknown", true, editParameterChildren },
    { "a name of character references", true, [] (auto&) {}, "&#x1F941;&#1;kick&#10;&#xD800;.wav" },
};

// Restores the block on a processor (then loads laterFile into it, when given), saves, and
// restores the saved block into a fresh processor once laterFile is gone.
void expectSavedBlockRestoresTheSame (const juce::MemoryBlock& block, const juce::File* laterFile)
{
    KickProcessor first;
    prepareAt (first, 48000.0);
    first.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_EQ (first.sampleGeneration.load(), 1) << "the block is accepted";

    if (laterFile != nullptr)
    {
        ASSERT_TRUE (first.loadSampleFile (*laterFile));
    }

    expectTheFormatsOwnTree (*first.parameters.copyState().createXml(), {});

    const auto sample = first.getCurrentSample();
    const auto note = renderNote (first, 4, blockSize);
    if (sample != nullptr)
    {
        EXPECT_GT (note.getMagnitude (0, 0, note.getNumSamples()), 0.01f);
    }

    juce::MemoryBlock saved;
    first.getStateInformation (saved);
    expectSavedBlockIsTheFormatsOwn (saved, sample.get());

    if (laterFile != nullptr)
    {
        ASSERT_TRUE (laterFile->deleteFile());
    }

    KickProcessor second;
    prepareAt (second, 48000.0);
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (second.sampleGeneration.load(), 1);
    EXPECT_EQ (allParameters (second), allParameters (first));
    EXPECT_EQ (second.getStatusMessage(), first.getStatusMessage());

    const auto restored = second.getCurrentSample();
    ASSERT_EQ (restored == nullptr, sample == nullptr);
    if (sample != nullptr)
    {
        EXPECT_EQ (restored->name, sample->name);
        EXPECT_EQ (restored->path, sample->path);
        EXPECT_TRUE (restored->fileData == sample->fileData);
    }

    EXPECT_TRUE (sameBits (renderNote (second, 4, blockSize), note));
}
} // namespace

// Whatever an accepted block carried, the next save writes the format's own block, and that
// block brings back the same parameters, sample and sound on a machine without the file: right
// after the restore, and after a sample has been loaded from a file since.
TEST (StateRoundTrip, AcceptedBlocksSaveTheFormatsOwnBlockWhichRestoresTheSame)
{
    RoundTripContext context;
    const auto laterFile = context.folder.file ("Later Kick.wav");

    for (const auto& row : acceptedBlocks)
    {
        const auto block = row.makeBlock (context);
        {
            SCOPED_TRACE (row.label);
            expectSavedBlockRestoresTheSame (block, nullptr);
        }
        {
            SCOPED_TRACE (juce::String (row.label) + ", then a sample loaded");
            writeBytes (laterFile, encode (constantChannels (1, 3000), 48000.0));
            expectSavedBlockRestoresTheSame (block, &laterFile);
        }
    }
}

// Blocks saved before the live tree kept only the parameters restore them exactly as the
// framework reads them from such a tree.
TEST (StateRoundTrip, LiveTreeKeepsOnlyTheValueTheFrameworkReadsForEachParameter)
{
    RoundTripContext context;
    auto xml = context.withSample();
    editParameterChildren (*xml);
    xml->setAttribute ("x.audioData", "");
    xml->setTagName ("THUDWELL");
    const auto block = stateBlock (*xml);

    KickProcessor processor;
    setParameter (processor, "bassMonoHz", 300.0f);
    setParameter (processor, "lowHz", 150.0f);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (parameterValue (processor, "gain"), -24.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "midQ"), 4.5f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "sustain"), -3.5f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "lowHz"), 80.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "bassMonoHz"), 120.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "lowDb"), 6.0f);

    const auto live = processor.parameters.copyState();
    expectTheFormatsOwnTree (*live.createXml(), {});
    EXPECT_FLOAT_EQ ((float) live.getChildWithProperty ("id", "midQ").getProperty ("value"), 4.5f);
}

// The tone chain and the stereo stage start from the restored settings, at the host's rate or,
// before the host has given one, at 48 kHz; whether or not a sample comes back.
TEST (StateRoundTrip, RestorePreparesTheToneChainAndStereoStageForTheRestoredSettings)
{
    RoundTripContext context;

    for (const double hostRate : { 0.0, 44100.0 })
    {
        for (const bool withSample : { true, false })
        {
            SCOPED_TRACE (juce::String (hostRate) + (withSample ? " Hz, with a sample" : " Hz, without a sample"));

            KickProcessor processor;
            if (hostRate > 0.0)
                prepareAt (processor, hostRate);

            const auto block = stateBlock (withSample ? *context.withSample() : *context.base);
            processor.setStateInformation (block.getData(), (int) block.getSize());
            ASSERT_EQ (processor.getCurrentSample() != nullptr, withSample);

            const auto expectedRate = hostRate > 0.0 ? hostRate : 48000.0;
            const auto& tone = KickProcessorTestAccess::toneChain (processor);
            const auto& stereo = KickProcessorTestAccess::stereoStage (processor);

            EXPECT_EQ (tone.sampleRate, expectedRate);
            EXPECT_EQ (tone.smoothingCoeff, std::exp (-1.0 / (expectedRate * 0.02)));
            for (const auto* settings : { &tone.targetSettings, &tone.smoothedSettings })
            {
                EXPECT_TRUE (settings->eqOn);
                EXPECT_TRUE (settings->transientOn);
                EXPECT_FLOAT_EQ ((float) settings->attack, 4.0f);
                EXPECT_FLOAT_EQ ((float) settings->midDb, -4.5f);
                EXPECT_FLOAT_EQ ((float) settings->lowDb, 6.0f);
                EXPECT_FLOAT_EQ ((float) settings->midQ, 2.0f);
            }
            EXPECT_EQ (tone.eqMix, 1.0);
            EXPECT_EQ (tone.transientMix, 1.0);

            EXPECT_EQ (stereo.sampleRate, expectedRate);
            EXPECT_EQ (stereo.width.steps, (int) (expectedRate * 0.02));
            EXPECT_FLOAT_EQ ((float) stereo.width.current, 0.7f);
            EXPECT_EQ (stereo.width.remaining, 0);
            EXPECT_EQ (stereo.bassMonoMix.current, 1.0);
            EXPECT_FLOAT_EQ ((float) stereo.cutoff, 200.0f);
            EXPECT_FLOAT_EQ ((float) stereo.cutoffTarget, 200.0f);
        }
    }
}

TEST (StateRoundTrip, SampleComesBackFromTheStateWithItsFileGone)
{
    TempFolder folder;
    const auto file = folder.file ("Deep Kick.wav");
    const auto bytes = encode (constantChannels (2, 4410), 44100.0, 24);
    writeBytes (file, bytes);

    juce::MemoryBlock block;
    std::shared_ptr<KickSample> original;
    {
        KickProcessor saved;
        configureSaved (saved);
        ASSERT_TRUE (saved.loadSampleFile (file));
        saved.getStateInformation (block);
        original = saved.getCurrentSample();
    }

    ASSERT_TRUE (file.deleteFile());

    KickProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    const auto sample = restored.getCurrentSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (restored.getStatusMessage(), "Loaded: Deep Kick.wav");
    EXPECT_EQ (restored.sampleGeneration.load(), 1);
    EXPECT_EQ (sample->name, "Deep Kick.wav");
    EXPECT_EQ (sample->path, file.getFullPathName());
    EXPECT_EQ (sample->fileData, bytes);
    EXPECT_EQ (sample->sampleRate, 44100.0);
    ASSERT_EQ (sample->buffer.getNumChannels(), 2);
    ASSERT_EQ (sample->buffer.getNumSamples(), 4410);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (0, std::memcmp (sample->buffer.getReadPointer (channel), original->buffer.getReadPointer (channel), sizeof (float) * 4410));

    expectSavedParameters (restored);

    // The attributes stand only in the saved copy, never in the live tree.
    EXPECT_FALSE (restored.parameters.state.hasProperty ("audioData"));
    EXPECT_FALSE (restored.parameters.state.hasProperty ("samplePath"));
}

TEST (StateRoundTrip, StateWithoutSampleRemovesTheCurrentOne)
{
    TempFolder folder;

    juce::MemoryBlock block;
    {
        KickProcessor saved;
        configureSaved (saved);
        saved.getStateInformation (block);
    }

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Thudwell"));
    EXPECT_EQ (xml->getNumAttributes(), 0);

    const auto file = folder.file ("kick.wav");
    writeBytes (file, encode (constantChannels (1, 500), 48000.0));

    KickProcessor processor;
    ASSERT_TRUE (processor.loadSampleFile (file));
    std::weak_ptr<KickSample> previous = processor.getCurrentSample();

    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.getCurrentSample(), nullptr);
    EXPECT_TRUE (previous.expired());
    EXPECT_EQ (processor.getStatusMessage(), noSampleRestored);
    EXPECT_EQ (processor.sampleGeneration.load(), 2);
    expectSavedParameters (processor);
}

// A host reads every parameter back after a restore: each must report the value that the
// block holds, whatever the host had set between the save and the restore. A switch that a
// host set to 0.86 holds 1 in the tree, so a block holding 1 once left it reporting 0.86.
TEST (StateRoundTrip, EveryParameterReportsTheRestoredValueWhateverTheHostSetBefore)
{
    juce::MemoryBlock block;
    {
        KickProcessor saved;
        configureSaved (saved);
        for (const auto* id : { "velocity", "transientOn", "bassMonoOn" })
            setParameter (saved, id, 1.0f);
        saved.getStateInformation (block);
    }
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    // What hosts set: the values of the run that found it, the two ends, a value either side
    // of a switch's middle.
    for (const auto hostValue : { 0.862406f, 0.555663f, 0.990251f, 0.0f, 1.0f, 0.49f })
    {
        SCOPED_TRACE (hostValue);
        KickProcessor processor;
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (hostValue);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            const auto& id = ranged->getParameterID();
            auto* saved = paramChild (*xml, id.toRawUTF8());
            ASSERT_NE (saved, nullptr) << id;
            const auto expected = ranged->convertTo0to1 ((float) saved->getDoubleAttribute ("value"));

            if (ranged->isBoolean())
                EXPECT_EQ (ranged->getValue(), expected) << id;
            else
                EXPECT_FLOAT_EQ (ranged->getValue(), expected) << id;
        }
    }
}

// The longest name and path that a restore accepts, made of the characters that the writer
// escapes, the quote into the longest reference of all: the block they save into restores.
TEST (StateRoundTrip, LongestNameAndPathOfEscapedCharactersSaveIntoABlockThatRestores)
{
    RoundTripContext context;
    const auto quotes = juce::String::repeatedString ("\"", StateBlock::maxTextCharacters - 2);
    const auto name = quotes + "\x01&";
    const auto path = "/<" + quotes;

    auto xml = context.withSample();
    xml->setAttribute ("sampleName", name);
    xml->setAttribute ("samplePath", path);
    const auto block = stateBlock (*xml);

    KickProcessor first;
    first.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_NE (first.getCurrentSample(), nullptr);

    juce::MemoryBlock saved;
    first.getStateInformation (saved);
    EXPECT_GT (saved.getSize(), 12 * (size_t) StateBlock::maxTextCharacters - 64);

    KickProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto sample = second.getCurrentSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_TRUE (sample->name == name);
    EXPECT_TRUE (sample->path == path);
    EXPECT_TRUE (sample->fileData == context.embedded);
}

#if ! JUCE_WINDOWS // Windows names files in UTF-16 text, never in bytes that are not UTF-8
// Linux file names are bytes: one written on an older system in Latin-1 is not UTF-8, and the
// framework keeps such bytes in the name and path as they are. The saved block must still
// restore, or the project reopens with neither kick nor settings.
TEST (StateRoundTrip, SampleFromAFileWhoseNameIsNotUtf8SavesIntoABlockThatRestores)
{
    TempFolder folder;
    const auto folderBytes = folder.file ("x").getParentDirectory().getFullPathName().toStdString();

    struct Case
    {
        const char* label;
        std::string fileName;
    };

    const Case cases[] = {
        { "Latin-1 e acute", "Kick caf\xe9.wav" },
        { "a lone continuation byte", "Kick \x80.wav" },
        { "a surrogate in UTF-8 form", "Kick \xed\xa0\x80.wav" },
        { "a sequence cut short", "Kick \xe2\x82.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto pathBytes = folderBytes + "/" + c.fileName;
        const auto bytes = encode (constantChannels (1, 2000), 48000.0);
        {
            std::FILE* out = std::fopen (pathBytes.c_str(), "wb");
            ASSERT_NE (out, nullptr);
            std::fwrite (bytes.getData(), 1, bytes.getSize(), out);
            std::fclose (out);
        }

        juce::MemoryBlock block;
        {
            KickProcessor saved;
            configureSaved (saved);
            const auto file = juce::File (juce::String::fromUTF8 (pathBytes.c_str()));
            ASSERT_TRUE (saved.loadSampleFile (file));
            saved.getStateInformation (block);
        }
        ASSERT_EQ (std::remove (pathBytes.c_str()), 0);

        KickProcessor restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (restored.sampleGeneration.load(), 1) << "the block is accepted";
        const auto sample = restored.getCurrentSample();
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->fileData, bytes);
        EXPECT_TRUE (sample->name.startsWith ("Kick "));
        expectSavedParameters (restored);

        // What the restore kept saves and restores once more.
        juce::MemoryBlock again;
        restored.getStateInformation (again);
        KickProcessor third;
        third.setStateInformation (again.getData(), (int) again.getSize());
        ASSERT_NE (third.getCurrentSample(), nullptr);
        EXPECT_EQ (third.getCurrentSample()->name, sample->name);
    }
}
#endif
