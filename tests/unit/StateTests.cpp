/*
 * Restores saved plugin state from damaged, oversized or odd blocks and checks what the processor
 * holds afterwards. A table pairs a block builder with an expected outcome; the shared context
 * supplies the sample files and the saved XML that builders alter. For a row, the block is built
 * first, then a new processor gets a sample and unusual settings, a snapshot is taken, and the
 * block is restored under a memory cap and a timer. A rejected block must leave the snapshot
 * intact, while an accepted one must raise the sample generation by one and give the row's sample
 * and parameters. Separate tests cover a flood of children, paths that are not absolute, and the
 * embedded size limit.
 */
#include "processor/KickProcessor.h"
#include "processor/StateBlock.h"
#include "support/SampleFixtures.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SampleFixtures;
using namespace StateFixtures;

namespace
{
// What a rejected restore must leave alone. Holding the sample by shared pointer keeps the old one
// alive, so a newly loaded sample cannot reuse its address and pass for it when the pointers are
// compared.
struct Snapshot
{
    std::map<juce::String, float> parameters;
    std::shared_ptr<KickSample> sample;
    juce::String status;
    int generation;
};

Snapshot snapshotOf (KickProcessor& processor)
{
    // Aggregate initialisation: the values must stay in the order in which Snapshot declares its
    // members.
    return { allParameters (processor), processor.getCurrentSample(), processor.getStatusMessage(), processor.sampleGeneration.load() };
}

void expectUnchanged (KickProcessor& processor, const Snapshot& before)
{
    EXPECT_EQ (allParameters (processor), before.parameters);
    // Compares pointers, not audio: reloading an identical sample would count as a change.
    EXPECT_EQ (processor.getCurrentSample(), before.sample);
    EXPECT_EQ (processor.getStatusMessage(), before.status);
    // Catches a restore that swaps the sample and then puts the old one back, which the pointer
    // comparison alone would miss.
    EXPECT_EQ (processor.sampleGeneration.load(), before.generation);
}

// Members are initialised in declaration order, and later ones use earlier ones: the files need
// the folder, and the text needs the encoded bytes. The three recordings differ in length (1000,
// 300 and 200 samples), so a sample's length tells which source it came from.
struct Context
{
    TempFolder folder;
    juce::File previousFile = folder.file ("previous.wav");
    juce::File fallbackFile = folder.file ("fallback.wav");
    juce::MemoryBlock embedded = encode (constantChannels (2, 200), 44100.0);
    juce::String embeddedText = embedded.toBase64Encoding();
    std::unique_ptr<juce::XmlElement> base = savedXmlWithoutSample();

    Context()
    {
        writeBytes (previousFile, encode (constantChannels (1, 1000), 48000.0));
        writeBytes (fallbackFile, encode (constantChannels (1, 300), 22050.0));
    }

    // The saved state with a sample: its name, the fallback's path and the given text.
    juce::MemoryBlock withAudioData (const juce::String& audioData) const
    {
        // Works on a copy, because the base element is shared by the rows of the table and must
        // stay without a sample.
        auto xml = std::make_unique<juce::XmlElement> (*base);
        xml->setAttribute ("sampleName", "embedded.wav");
        xml->setAttribute ("samplePath", fallbackFile.getFullPathName());
        xml->setAttribute ("audioData", audioData);
        return stateBlock (*xml);
    }

    // The same with one attribute's value written as given, character references and all.
    juce::MemoryBlock withRawValue (const char* attribute, const juce::String& rawValue) const
    {
        auto xml = std::make_unique<juce::XmlElement> (*base);
        xml->setAttribute ("sampleName", "embedded.wav");
        xml->setAttribute ("samplePath", fallbackFile.getFullPathName());
        xml->setAttribute ("audioData", embeddedText);
        // A placeholder goes through the XML writer and is swapped afterwards. Set directly, a
        // value such as "&#1114112;" would have its ampersand escaped and would reach the parser
        // as plain text, not as a character reference. When the attribute is one of the three set
        // above, this replaces that value.
        xml->setAttribute (attribute, "@raw@");
        const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine()).replace ("@raw@", rawValue);
        return rawStateBlock (stateMagic, (juce::uint32) text.getNumBytesAsUTF8() + 1, text);
    }

    // Changes only the tag and adds no sample attributes, so a root that is accepted ends in
    // removesSample and one that is refused in unchanged.
    juce::MemoryBlock withRoot (const juce::String& tag) const
    {
        auto xml = std::make_unique<juce::XmlElement> (*base);
        xml->setTagName (tag);
        return stateBlock (*xml);
    }
};

// Only unchanged means that the block was refused. The other three are successful restores that
// differ in where the sample comes from, and removesSample also drops the sample that was loaded
// before.
enum class Outcome
{
    unchanged,
    loadsEmbedded, // the record from "audioData", with the saved name and path
    loadsFallback, // the record from the saved path
    removesSample
};

// The block is made by a function, so it is built only when its row runs, and the very large ones
// do not all exist at once. Rows that give no parameter check use the saved values as the
// expectation; the check is not run for unchanged rows, where the snapshot already covers the
// parameters.
struct StateRow
{
    const char* label;
    std::function<juce::MemoryBlock (Context&)> makeBlock;
    Outcome outcome;
    std::function<void (KickProcessor&)> checkParameters = expectSavedParameters;
};

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

// A file in the working directory, removed again when the row ends.
struct WorkingDirectoryFile
{
    explicit WorkingDirectoryFile (const juce::String& relativeName)
        : relative (relativeName), file (juce::File::getCurrentWorkingDirectory().getChildFile (relativeName))
    {
        // The file is really written, so a restore that resolved the name against the working
        // directory would find a loadable WAV.
        writeBytes (file, encode (constantChannels (1, 100), 44100.0));
    }

    ~WorkingDirectoryFile() { file.deleteFile(); }

    juce::String relative;
    juce::File file;
};

// Builders are stored and called after this function has returned, so they must capture the local
// helper by value; a reference to it would dangle. They receive the context as an argument for the
// same reason.
std::vector<StateRow> stateTable()
{
    const auto withTextCount = [] (Context& c, juce::uint32 count)
    {
        // Leaves the XML valid and varies only the announced count. Read as signed 32-bit,
        // 0xffffffff is -1 and 0x80000000 is -2147483648, both refused like 0. 0x7fffffff is
        // positive, and although it exceeds the block, the restore is expected to succeed with the
        // text that is there.
        return rawStateBlock (stateMagic, count, c.base->toString (juce::XmlElement::TextFormat().singleLine()));
    };

    return {
        { "empty block", [] (Context&)
          { return juce::MemoryBlock(); },
          Outcome::unchanged },
        { "8 bytes", [] (Context&)
          { return rawStateBlock (stateMagic, 1, {}, false); },
          Outcome::unchanged },
        { "wrong magic", [] (Context& c)
          {
        auto block = stateBlock (*c.base);
        // Flipping one bit is sure to make the first byte differ, whatever the magic is, while the
        // rest of the block stays valid.
        static_cast<char*> (block.getData())[0] ^= 1;
        return block;
         },
          Outcome::unchanged },
        { "text count 0", [withTextCount] (Context& c)
          { return withTextCount (c, 0); },
          Outcome::unchanged },
        { "text count -1", [withTextCount] (Context& c)
          { return withTextCount (c, 0xffffffffu); },
          Outcome::unchanged },
        { "text count most negative", [withTextCount] (Context& c)
          { return withTextCount (c, 0x80000000u); },
          Outcome::unchanged },
        { "text count larger than the block", [withTextCount] (Context& c)
          { return withTextCount (c, 0x7fffffffu); },
          Outcome::removesSample },
        { "not XML", [] (Context&)
          { return rawStateBlock (stateMagic, 16, "this is not XML!"); },
          Outcome::unchanged },
        { "another root element", [] (Context& c)
          { return c.withRoot ("ThudwellState"); },
          Outcome::unchanged },
        { "root in lower case", [] (Context& c)
          { return c.withRoot ("thudwell"); },
          Outcome::removesSample },
        { "root in upper case", [] (Context& c)
          { return c.withRoot ("THUDWELL"); },
          Outcome::removesSample },
        { "100,000 nested elements", [] (Context&)
          {
        // The XML is well formed, so depth is the only unusual thing about it. A parser that
        // recurses per element would use stack for each of the 100,000 levels.
        const auto text = "<Thudwell>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</Thudwell>";
        return rawStateBlock (stateMagic, (juce::uint32) text.getNumBytesAsUTF8(), text);
         },
          Outcome::unchanged },

        // The embedded sample and its fallback path.
        { "audioData intact", [] (Context& c)
          { return c.withAudioData (c.embeddedText); },
          Outcome::loadsEmbedded },
        { "audioData without a '.'", [] (Context& c)
          { return c.withAudioData (c.embeddedText.replaceCharacter ('.', 'A')); },
          Outcome::loadsFallback },
        { "audioData count 0", [] (Context& c)
          { return c.withAudioData ("0." + c.embeddedText.fromFirstOccurrenceOf (".", false, false)); },
          Outcome::loadsFallback },
        { "audioData count negative", [] (Context& c)
          { return c.withAudioData ("-4.AAAAAA"); },
          Outcome::loadsFallback },
        { "audioData count 2,000,000,000", [] (Context& c)
          { return c.withAudioData ("2000000000.AAAAAAAA"); },
          Outcome::loadsFallback },
        { "audioData count above its text", [] (Context& c)
          {
        // The framework would pad with zero bytes and report success.
        return c.withAudioData (juce::String (c.embedded.getSize() + 3) + "." + c.embeddedText.fromFirstOccurrenceOf (".", false, false));
         },
          Outcome::loadsFallback },
        { "audioData count below its text", [] (Context& c)
          { return c.withAudioData (juce::String (c.embedded.getSize() - 3) + "." + c.embeddedText.fromFirstOccurrenceOf (".", false, false)); },
          Outcome::loadsFallback },
        { "audioData with a character outside the alphabet", [] (Context& c)
          {
        // '-' is one the framework would quietly decode as zero bits.
        auto text = c.embeddedText;
        // One character is swapped for another, so the text length still agrees with the announced
        // count and only a check of the characters themselves can turn it down.
        const auto middle = text.length() / 2;
        return c.withAudioData (text.substring (0, middle) + "-" + text.substring (middle + 1));
         },
          Outcome::loadsFallback },
        { "audioData of exactly 100,000,000 characters", [] (Context& c)
          {
        // "74999993." and the 99,999,991 characters that count needs.
        juce::String text ("74999993.");
        // Reserves room for 100,000,000 one-byte characters and the terminator in one go. The
        // arithmetic: 74,999,993 bytes are 599,999,944 bits, which take 99,999,991 characters of 6
        // bits, and the 9 characters of "74999993." make the total exact. The count is also above
        // the 67,108,864 bytes that EmbeddedSizeLimitIs64MiB accepts.
        text.preallocateBytes (100000001);
        text += repeated ("A", 99999991);
        // Guards the row itself: with a slip in the sums above, it would no longer test the length
        // that its label promises.
        EXPECT_EQ (text.length(), 100000000);
        return c.withAudioData (text);
         },
          Outcome::loadsFallback },
        { "audioData that is not audio", [] (Context& c)
          { return c.withAudioData (juce::MemoryBlock ("RIFF1234", 8).toBase64Encoding()); },
          Outcome::loadsFallback },
        { "audioData damaged and no path", [] (Context& c)
          {
        auto xml = std::make_unique<juce::XmlElement> (*c.base);
        xml->setAttribute ("sampleName", "embedded.wav");
        // Twelve bytes need 16 characters and only 4 follow the dot. With no path to fall back on,
        // the restore still goes through but leaves no sample.
        xml->setAttribute ("audioData", "12.AAAA");
        return stateBlock (*xml);
         },
          Outcome::removesSample },
        { "base64: attributes with huge counts in the tree", [] (Context& c)
          {
        auto xml = std::make_unique<juce::XmlElement> (*c.base);
        xml->setAttribute ("sampleName", "embedded.wav");
        xml->setAttribute ("samplePath", c.fallbackFile.getFullPathName());
        xml->setAttribute ("audioData", c.embeddedText);
        // JUCE decodes attributes with the "base64:" prefix into binary data when it turns XML
        // into a ValueTree. They are placed on the root, on a parameter and two levels down in an
        // unknown element, so handling just one level would not be enough. The rest of the state
        // must still load normally.
        xml->setAttribute ("base64:foo", "2000000000.AAAA");
        paramChild (*xml, "gain")->setAttribute ("base64:bar", "-1.AAAA");
        xml->createNewChildElement ("extra")->createNewChildElement ("deeper")->setAttribute ("base64:baz", "2147483647.AA");
        return stateBlock (*xml);
         },
          Outcome::loadsEmbedded },

        // Names and paths that the next save could not write back into a block that restores.
        { "samplePath holding a code point past U+10FFFF, as a reference", [] (Context& c)
          { return c.withRawValue ("samplePath", "/samples/&#1114112;.wav"); },
          Outcome::unchanged },
        // References beyond 32 bits' worth of code points, which the parser cuts to 32 bits and
        // writes as bytes that read back as a shorter character (here a NUL).
        { "samplePath holding a hexadecimal reference to 0x88000000", [] (Context& c)
          { return c.withRawValue ("samplePath", "/samples/&#x88000000;.wav"); },
          Outcome::unchanged },
        { "sampleName holding a decimal reference to 2^32 + 2^31", [] (Context& c)
          { return c.withRawValue ("sampleName", "kick&#6442450944;.wav"); },
          Outcome::unchanged },
        { "sampleName longer than any path", [] (Context& c)
          { return c.withRawValue ("sampleName", repeated ("k", StateBlock::maxTextCharacters + 1)); },
          Outcome::unchanged },
        { "samplePath longer than any path", [] (Context& c)
          { return c.withRawValue ("samplePath", "/" + repeated ("k", StateBlock::maxTextCharacters)); },
          Outcome::unchanged },
        { "5,000,000 character references", [] (Context& c)
          {
        // Parsed, they would hold the framework's reader for minutes.
        return c.withRawValue ("sampleName", repeated ("&amp;", 5000000));
         },
          Outcome::unchanged },

        // Parameter values.
        { "values NaN, infinite, not a number or missing", [] (Context& c)
          {
              // Each altered parameter gets a different kind of text. "1e309" looks like a number
              // but exceeds the range of a double, whose largest value is about 1.8e308. The last
              // one is unusual but usable: "-1.5e+0001" is -15. The base has no sample, hence the
              // removesSample outcome.
              auto xml = std::make_unique<juce::XmlElement> (*c.base);
              paramChild (*xml, "gain")->setAttribute ("value", "nan");
              paramChild (*xml, "midQ")->setAttribute ("value", "inf");
              paramChild (*xml, "lowHz")->setAttribute ("value", "-inf");
              paramChild (*xml, "bassMonoHz")->removeAttribute ("value");
              paramChild (*xml, "fade")->setAttribute ("value", "abc");
              paramChild (*xml, "midHz")->setAttribute ("value", "");
              paramChild (*xml, "sustain")->setAttribute ("value", " -3.5 ");
              paramChild (*xml, "highHz")->setAttribute ("value", "1e3094039530");
              paramChild (*xml, "midDb")->setAttribute ("value", "1e309");
              paramChild (*xml, "lowDb")->setAttribute ("value", "-1.5e+0001");
              return stateBlock (*xml); },
          Outcome::removesSample,
          [] (KickProcessor& p)
          {
        // Unusable text must give the default, not the value that the processor had before.
        // Surrounding spaces are accepted, so " -3.5 " still counts as -3.5.
        EXPECT_FLOAT_EQ (parameterValue (p, "fade"), 20.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "midHz"), 350.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "sustain"), -3.5f);
        EXPECT_FLOAT_EQ (parameterValue (p, "highHz"), 5000.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "midDb"), 0.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "lowDb"), -15.0f);
        // The three possible sources of gain differ, which makes this check telling: the target
        // was set to -30, the saved state holds -12, and -6 is the default expected for "nan".
        EXPECT_FLOAT_EQ (parameterValue (p, "gain"), -6.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "midQ"), 1.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "lowHz"), 80.0f);
        EXPECT_FLOAT_EQ (parameterValue (p, "bassMonoHz"), 120.0f);
        EXPECT_EQ (parameterValue (p, "eqOn"), 1.0f);
         } },
        { "a parameter missing", [] (Context& c)
          {
              auto xml = std::make_unique<juce::XmlElement> (*c.base);
              xml->removeChildElement (paramChild (*xml, "bassMonoHz"), true);
              return stateBlock (*xml); },
          Outcome::removesSample,
          [] (KickProcessor& p)
          {
        // A parameter absent from the block returns to its default of 120 and does not keep the
        // 300 set by prepareTarget, while its neighbours take their saved values.
        EXPECT_FLOAT_EQ (parameterValue (p, "bassMonoHz"), 120.0f);
        EXPECT_EQ (parameterValue (p, "gain"), -12.0f);
        EXPECT_EQ (parameterValue (p, "midQ"), 2.0f);
        EXPECT_EQ (parameterValue (p, "eqOn"), 1.0f);
         } },
        { "no PARAM children at all", [] (Context&)
          {
              // Built from scratch because the base carries parameters. A bare root is a valid
              // state, not a refused one.
              juce::XmlElement xml ("Thudwell");
              return stateBlock (xml); },
          Outcome::removesSample,
          [] (KickProcessor& p)
          {
        // A new processor supplies the defaults, so this row needs no list of values to keep in
        // step with the parameters.
        KickProcessor fresh;
        EXPECT_EQ (allParameters (p), allParameters (fresh));
         } },

        // Saved paths.
        { "absolute path, no audioData", [] (Context& c)
          {
        auto xml = std::make_unique<juce::XmlElement> (*c.base);
        // The saved name differs from the file's name on purpose: with no embedded data, the
        // expected name is fallback.wav, taken from the file and not from this attribute.
        xml->setAttribute ("sampleName", "embedded.wav");
        xml->setAttribute ("samplePath", c.fallbackFile.getFullPathName());
        return stateBlock (*xml);
         },
          Outcome::loadsFallback },
        { "absolute path that is gone", [] (Context& c)
          {
        auto xml = std::make_unique<juce::XmlElement> (*c.base);
        xml->setAttribute ("samplePath", c.folder.file ("gone.wav").getFullPathName());
        return stateBlock (*xml);
         },
          Outcome::removesSample },
        };
}

// Checks an accepted restore. The ASSERT below ends only this function, so the caller still goes
// on to its parameter checks.
void expectOutcome (KickProcessor& processor, const Context& context, Outcome outcome, int generationBefore)
{
    const auto sample = processor.getCurrentSample();
    // Exactly one step, even when embedded data is tried and turned down before the fallback file
    // is loaded, or when the sample is merely removed.
    EXPECT_EQ (processor.sampleGeneration.load(), generationBefore + 1);

    if (outcome == Outcome::removesSample)
    {
        EXPECT_EQ (sample, nullptr);
        EXPECT_EQ (processor.getStatusMessage(), noSampleRestored);
        return;
    }

    ASSERT_NE (sample, nullptr);

    if (outcome == Outcome::loadsEmbedded)
    {
        EXPECT_EQ (processor.getStatusMessage(), "Loaded: embedded.wav");
        EXPECT_EQ (sample->name, "embedded.wav");
        // The record keeps the saved path although its audio came from the embedded bytes, and the
        // comparison after this one requires those bytes unchanged, so that they can be saved
        // again.
        EXPECT_EQ (sample->path, context.fallbackFile.getFullPathName());
        EXPECT_EQ (sample->fileData, context.embedded);
        EXPECT_EQ (sample->buffer.getNumSamples(), 200);
    }
    else
    {
        EXPECT_EQ (processor.getStatusMessage(), "Loaded: fallback.wav");
        EXPECT_EQ (sample->name, "fallback.wav");
        // 300 samples identify the fallback file; the sample loaded beforehand has 1000 and the
        // embedded one 200.
        EXPECT_EQ (sample->buffer.getNumSamples(), 300);
    }
}

// The processor a restore lands on: a sample loaded and settings unlike the saved ones.
void prepareTarget (KickProcessor& processor, const Context& context)
{
    // ASSERT macros return from the enclosing function, which must therefore be void. The load
    // moves the generation to 1, a number that later tests rely on.
    ASSERT_TRUE (processor.loadSampleFile (context.previousFile));
    setParameter (processor, "bassMonoHz", 300.0f);
    setParameter (processor, "gain", -30.0f);
    setParameter (processor, "stereoMono", 50.0f);
}
} // namespace

TEST (StateRestore, CorruptAndHostileBlocksTable)
{
    Context context;

    for (const auto& row : stateTable())
    {
        SCOPED_TRACE (row.label);

        // Built before the cap is in place, so the memory that the builder needs is not limited by
        // it.
        const auto block = row.makeBlock (context);

        // A new processor for each row keeps one restore from influencing the next; only the
        // context is shared.
        KickProcessor processor;
        prepareTarget (processor, context);
        const auto before = snapshotOf (processor);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        {
            // A decode of a count that the text announces would need gigabytes.
            const ScopedAddressSpaceCap cap (1536ll * 1024 * 1024);
            // The cap is 1,610,612,736 bytes, less than the 2,000,000,000 that some rows announce,
            // so allocating by the announced count could not succeed. The scope closes right after
            // the call, leaving the checks outside the cap.
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LT (elapsed, 10000.0);

        if (row.outcome == Outcome::unchanged)
        {
            expectUnchanged (processor, before);
            continue;
        }

        expectOutcome (processor, context, row.outcome, before.generation);
        row.checkParameters (processor);
    }
}

// The flat counterpart of the deep nesting row: many siblings, each with a different unknown id,
// so that a lookup costing time in proportion to the number of children would add up to quadratic
// work.
TEST (StateRestore, ThousandsOfUnknownChildrenAreRejectedQuickly)
{
    Context context;

    // Written as text: appending 100,000 children to an element one by one is itself quadratic.
    juce::MemoryOutputStream text;
    text << "<Thudwell>";
    for (int i = 0; i < 100000; ++i)
        text << "<PARAM id=\"unknown" << i << "\" value=\"1.0\"/>";
    text << "</Thudwell>";

    const auto block = rawStateBlock (stateMagic, (juce::uint32) text.getDataSize(), text.toString());
    KickProcessor processor;
    prepareTarget (processor, context);
    const auto before = snapshotOf (processor);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // The limit is one second, ten times tighter than in the table, since the point here is speed
    // as well as refusal.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    expectUnchanged (processor, before);
}

TEST (StateRestore, PathsThatAreNotAbsoluteAreNotResolved)
{
    Context context;
    // A random part keeps the names from clashing with existing files, which matters because
    // WorkingDirectoryFile overwrites on creation and deletes at the end.
    const auto unique = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());

    // Each name exists where resolving it against the working directory would find it.
    const WorkingDirectoryFile relative ("thudwell-relative-" + unique + ".wav");
    const WorkingDirectoryFile dotted ("thudwell-dotted-" + unique + ".wav");
#if JUCE_WINDOWS
    // The current drive's root, that drive's current folder, and a POSIX path.
    const auto cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
    // With C:\work as the working directory, the three names begin \work\thudwell-root-,
    // C:thudwell-drive- and /work/thudwell-posix-.
    const WorkingDirectoryFile rootRelative (cwd.substring (2) + "\\thudwell-root-" + unique + ".wav");
    const WorkingDirectoryFile driveRelative (cwd.substring (0, 2) + "thudwell-drive-" + unique + ".wav");
    const WorkingDirectoryFile foreign (cwd.substring (2).replaceCharacter ('\\', '/') + "/thudwell-posix-" + unique + ".wav");
    const juce::String paths[] = { relative.relative, ".\\" + dotted.relative, rootRelative.relative, driveRelative.relative, foreign.relative };
#else
    // Outside Windows, colons and backslashes are ordinary file name characters, so this Windows
    // path is a single relative name that can exist in the working directory.
    const WorkingDirectoryFile foreign ("C:\\Samples\\thudwell-" + unique + ".wav");
    const juce::String paths[] = { relative.relative, "./" + dotted.relative, foreign.relative };
#endif

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        // Without this, the test could pass merely because the file was missing; its presence
        // means that removesSample can only come from the path not being resolved.
        ASSERT_TRUE (juce::File::getCurrentWorkingDirectory().getChildFile (path).existsAsFile());

        auto xml = std::make_unique<juce::XmlElement> (*context.base);
        xml->setAttribute ("sampleName", "kick.wav");
        xml->setAttribute ("samplePath", path);
        const auto block = stateBlock (*xml);

        KickProcessor processor;
        prepareTarget (processor, context);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        // The generation before the restore is 1, from the single load in prepareTarget.
        expectOutcome (processor, context, Outcome::removesSample, 1);
        expectSavedParameters (processor);
    }
}

TEST (StateRestore, EmbeddedSizeLimitIs64MiB)
{
    Context context;

    // Tests both sides of the limit: 67,108,864 bytes (64 x 1024 x 1024) must load from the block,
    // and one byte more must go to the fallback file.
    for (const auto extra : { 0, 1 })
    {
        SCOPED_TRACE (extra);

        // A valid WAV padded to the size, the odd one with a byte past its RIFF end.
        auto bytes = padWavTo (encode (constantChannels (1, 100), 44100.0), 67108864);
        if (extra > 0)
            bytes.append ("", 1);

        auto xml = std::make_unique<juce::XmlElement> (*context.base);
        xml->setAttribute ("sampleName", "big.wav");
        xml->setAttribute ("samplePath", context.fallbackFile.getFullPathName());
        xml->setAttribute ("audioData", bytes.toBase64Encoding());
        const auto block = stateBlock (*xml);
        // The element holds a base64 text of about 89 million characters that the block now
        // contains too, so it is released before the restore needs memory of its own.
        xml.reset();

        KickProcessor processor;
        prepareTarget (processor, context);
        processor.setStateInformation (block.getData(), (int) block.getSize());

        const auto sample = processor.getCurrentSample();
        ASSERT_NE (sample, nullptr);
        // One load in prepareTarget and one restore make 2, on either side of the limit.
        EXPECT_EQ (processor.sampleGeneration.load(), 2);

        if (extra == 0)
        {
            EXPECT_EQ (processor.getStatusMessage(), "Loaded: big.wav");
            EXPECT_EQ (sample->fileData.getSize(), (size_t) 67108864);
        }
        else
        {
            EXPECT_EQ (processor.getStatusMessage(), "Loaded: fallback.wav");
        }
    }
}
