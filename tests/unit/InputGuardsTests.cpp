#include "processor/InputGuards.h"
#include "processor/KickProcessor.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

using namespace SampleFixtures;

TEST (InputGuardsXmlShape, TextLimitsBoundTheMarkupAndRefuseInstructionsInTheTree)
{
    const InputGuards::XmlLimits limits { 6, 3, 5, 2, 3 };
    const auto textOk = [&limits] (const juce::String& text)
    {
        return InputGuards::xmlTextWithinLimits (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
    };

    // Every "<" counts, wherever it stands: it bounds what the parser could make of the text.
    EXPECT_TRUE (textOk ("<a><b/><c/></a>x<y<"));
    EXPECT_FALSE (textOk ("<a><b/><c/></a>x<y<<"));
    EXPECT_FALSE (textOk ("<a x=\"<<<<<<\"/>"));

    // So does every "&", in a value or in text.
    EXPECT_TRUE (textOk ("<a x=\"&amp;&lt;\">&#1;</a>"));
    EXPECT_FALSE (textOk ("<a x=\"&amp;&lt;\">&#1;&amp;</a>"));

    // A hexadecimal reference whose digits run to the end of the text, wherever it ends.
    EXPECT_TRUE (textOk ("<a x=\"&#x41;\"/>"));
    EXPECT_TRUE (textOk ("<a/>&#12"));
    EXPECT_TRUE (textOk ("<a/>&#xZ"));
    for (const char* cutOff : { "<a/>&#x", "<a/>&#X4", "<a>&#x41;</a>&#xfF" })
        EXPECT_FALSE (textOk (cutOff)) << cutOff;
    EXPECT_FALSE (InputGuards::xmlTextWithinLimits ("<a/>&#x4\0;", 10, limits)) << "the parser's text ends at a NUL";

    // Declarations and comments before the root are fine; from the root on, none may stand,
    // however the parser would read the text around them.
    EXPECT_TRUE (textOk ("<?xml version=\"1.0\"?><!-- <b> --><a/>"));
    EXPECT_TRUE (textOk ("<?xml version=\"1.0\"?><!DOCTYPE a><a/>"));
    EXPECT_FALSE (textOk ("<a><?pi?>text</a>"));
    EXPECT_FALSE (textOk ("<a><b x=\"1\"/<?x?>c/></a>"));
    EXPECT_FALSE (textOk ("<a x=\"<?\"/>"));
    EXPECT_FALSE (textOk ("<a><!DOCTYPE a></a>"));
    EXPECT_FALSE (textOk ("<a><!-- note --></a>"));
    EXPECT_FALSE (textOk ("<a><![CDATA[x]]></a>"));

    // The root is where the parser finds it: an instruction ends at "?>" and a document type
    // where its brackets balance, not at the first ">", whatever seems to open after that.
    EXPECT_FALSE (textOk ("<?x > <!-- ?><a><?pi?></a>"));
    EXPECT_FALSE (textOk ("<!DOCTYPE [<y><!--x>]><a><?pi?></a>-->"));
    EXPECT_TRUE (textOk ("<?x > <!-- ?> <!-- > --><a/>"));
}

TEST (InputGuardsXmlShape, TreeLimitsAreInclusive)
{
    const InputGuards::XmlLimits limits { 256, 3, 5, 2 };
    const auto treeOk = [&limits] (const char* text)
    {
        auto xml = juce::parseXML (juce::String (text));
        return xml != nullptr && InputGuards::xmlTreeWithinLimits (*xml, limits);
    };

    EXPECT_TRUE (treeOk ("<a><b><c/></b></a>"));
    EXPECT_FALSE (treeOk ("<a><b><c><d/></c></b></a>"));
    EXPECT_TRUE (treeOk ("<a><b><c/></b><b><c/></b></a>")) << "siblings do not add up";

    EXPECT_TRUE (treeOk ("<a x=\"1\" y=\"2\"/>"));
    EXPECT_FALSE (treeOk ("<a x=\"1\" y=\"2\" z=\"3\"/>"));
    EXPECT_FALSE (treeOk ("<a><b x=\"1\" x=\"2\"/></a>")) << "a repeated attribute";

    // What the parser writes for a character reference: as it stands up to U+10FFFF (surrogates
    // too), but bytes of no character for one past 21 bits.
    EXPECT_TRUE (treeOk ("<a x=\"&#x10FFFF;&#xD800;&#1;\"/>"));
    EXPECT_FALSE (treeOk ("<a><b x=\"k&#x88000000;\"/></a>"));
}

TEST (InputGuardsXmlShape, SavedStatePassesTheDefaultLimits)
{
    KickProcessor processor;
    processor.loadSampleFromMemory (encode (monoFrom ({ 0.5f, -0.5f }), 44100.0), "kick.wav", "/samples/kick.wav");

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto* text = static_cast<const char*> (block.getData()) + 8;
    EXPECT_TRUE (InputGuards::xmlTextWithinLimits (text, block.getSize() - 9, {}));
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (InputGuards::xmlTreeWithinLimits (*xml, {}));
}

TEST (InputGuardsBase64, DecodesExactlyWhatTheEncoderWrites)
{
    juce::Random random (42);

    for (size_t size = 1; size <= 10; ++size)
    {
        SCOPED_TRACE (size);
        juce::MemoryBlock original (size);

        for (size_t i = 0; i < size; ++i)
            original[i] = (char) random.nextInt (256);

        juce::MemoryBlock decoded;
        ASSERT_TRUE (InputGuards::decodeBase64Block (original.toBase64Encoding(), 100, decoded));
        EXPECT_EQ (decoded, original);
    }
}

TEST (InputGuardsBase64, RefusesMalformedTexts)
{
    const juce::MemoryBlock fourBytes ("\x01\x02\x03\x04", 4);
    const auto good = fourBytes.toBase64Encoding();
    const auto chars = good.fromFirstOccurrenceOf (".", false, false);
    ASSERT_EQ (good, "4." + chars);

    juce::MemoryBlock decoded;
    EXPECT_TRUE (InputGuards::decodeBase64Block (good, 4, decoded));
    EXPECT_FALSE (InputGuards::decodeBase64Block (good, 3, decoded)) << "count above the limit";
    EXPECT_EQ (decoded.getSize(), (size_t) 0);

    for (const auto& text : { juce::String(),
                              juce::String ("."),
                              juce::String ("4"),
                              juce::String ("4."),
                              "+4." + chars,
                              " 4." + chars,
                              "04x." + chars,
                              "4." + chars + "A",
                              "4." + chars.dropLastCharacters (1),
                              "4." + chars.replaceSection (1, 1, "="),
                              "4." + chars.replaceSection (1, 1, "/"),
                              "18446744073709551620." + chars })
    {
        SCOPED_TRACE (text);
        decoded = juce::MemoryBlock ("stale", 5);
        EXPECT_FALSE (InputGuards::decodeBase64Block (text, 1000, decoded));
        EXPECT_EQ (decoded.getSize(), (size_t) 0);
    }

    // A leading zero is still the same number.
    EXPECT_TRUE (InputGuards::decodeBase64Block ("04." + chars, 4, decoded));
    EXPECT_EQ (decoded, fourBytes);
}

TEST (InputGuardsUtf8, AcceptsWellFormedTextOnly)
{
    const struct
    {
        const char* bytes;
        bool wellFormed;
    } cases[] = {
        { "plain ascii", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa5\x81", true }, // 2, 3 and 4 bytes
        { "\xed\x9f\xbf \xef\xbf\xbf \xf4\x8f\xbf\xbf", true }, // highest below the surrogates, U+FFFF, U+10FFFF
        { "\xed\xa0\x80 \xed\xbf\xbf", true }, // surrogates, which file names can hold
        { "PAR\xc1\xb2", false }, // overlong 'r'
        { "\xc0\x80", false }, // overlong NUL
        { "\xe0\x80\xaf", false }, // overlong three bytes
        { "\xf0\x8f\xbf\xbf", false }, // overlong four bytes
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
        { "\xf5\x80\x80\x80", false },
        { "\x80", false }, // a lone continuation byte
        { "ab\xc3", false }, // ends inside a sequence
        { "\xe2\x82", false },
        { "\xc3\x28", false }, // continuation out of range
    };

    for (const auto& c : cases)
        EXPECT_EQ (InputGuards::isWellFormedUtf8 (c.bytes, std::strlen (c.bytes)), c.wellFormed) << c.bytes;

    // Only the given length counts, and the text ends at a NUL as the parser's does.
    EXPECT_FALSE (InputGuards::isWellFormedUtf8 ("ab\xc3\xa9", 3));
    EXPECT_TRUE (InputGuards::isWellFormedUtf8 ("ab\0\xff", 4));
}
