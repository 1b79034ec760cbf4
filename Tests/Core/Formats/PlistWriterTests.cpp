// Binary property lists as XML text: python3's plistlib writes the lists, our
// text must read back equal in plistlib, and every list outside what the
// writer takes is refused whole. A small builder makes the hand-cut lists.
// The other way, binary lists we write are read by plistlib and by our
// conversion, and values no binary list can hold are refused.

#include "Core/Formats/BinaryPlistBytes.h"
#include "Core/Formats/PlistWriter.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using sarnik::PlistWriter;

namespace
{
using Bytes = sarnik::test::PlistBytes;
using sarnik::test::binaryPlist;

Bytes ascii (const std::string& text)
{
    return sarnik::test::plistAscii (text);
}


// Gives the XML text, or nothing when the list is refused. The text is filled beforehand so that a
// refusal which had already written part of its output would show up as a failed expectation in
// whichever test made the call.
std::optional<std::string> convert (const Bytes& bytes)
{
    std::string xml = "untouched";
    if (! PlistWriter (bytes.data(), bytes.size(), xml))
    {
        EXPECT_EQ (xml, "untouched") << "a refusal leaves the text as it was";
        return std::nullopt;
    }
    return xml;
}

/** The lines between <plist version="1.0"> and </plist>. */
std::string body (const std::string& xml)
{
    // The line break belongs to the marker, so the text handed back starts directly with the first
    // value's own line.
    const std::string open = "<plist version=\"1.0\">\n";
    const auto from = xml.find (open);
    const auto to = xml.rfind ("</plist>\n");
    // This check has to come before the substr: adding to npos would wrap around and cut at a
    // meaningless place. The words returned here match no expected body, so the calling comparison
    // fails with a readable message.
    if (from == std::string::npos || to == std::string::npos)
        return "no plist element";
    return xml.substr (from + open.size(), to - from - open.size());
}

// Run with "make" and a folder, the script writes one .ok file per accepted value and one .no file
// per refused list. With another step name it loads each accepted name's .xml and exits with the
// number of differences, so 0 means all equal. The low surrogate is made by swapping the bytes 4E
// 01 for DC 00, which leaves a low half with no high half before it. The cycle is a list that
// contains itself, and 2**63 is one more than a signed 64-bit integer holds.
const char* const plistlibCases = R"PY(
import datetime, os, plistlib, sys

def deep(levels):
    value = 1
    for _ in range(levels):
        value = [value]
    return value

def low_surrogate():
    data = plistlib.dumps({'k': '\u4e01\u4e02'}, fmt=plistlib.FMT_BINARY)
    return data.replace(b'\x4e\x01\x4e\x02', b'\xdc\x00\x4e\x02')

def cycle():
    value = []
    value.append(value)
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY)

shared = ['shared', 1]
accepted = {
    'kinds': {'yes': True, 'no': False, 'small': 7, 'byte': 255, 'short': 65535, 'word': 2**32 - 1,
              'big': 2**63 - 1, 'minus': -1, 'lowest': -2**63, 'tenth': 0.1, 'huge': 1e300, 'tiny': 5e-324,
              'none': b'', 'zero': b'\x00', 'all': bytes(range(256)), 'marks': '<&>"\'\t\n\r',
              'long': 'x' * 300, 'list': [], 'dict': {}},
    'utf16': {'gr\u00fc\u00dfe': '\u65e5\u672c\u8a9e', 'note': 'beat \U0001F3B5 drop', 'mixed': ['caf\u00e9', 'plain']},
    'depth32': deep(32),
    'shared': {'a': shared, 'b': shared, 'c': [shared, shared]},
    'toparray': [1.5, 'two', {'three': [3]}],
    'topstring': 'alone',
}
refused = {
    'depth33': plistlib.dumps(deep(33), fmt=plistlib.FMT_BINARY),
    'cycle': cycle(),
    'int16': plistlib.dumps({'k': 2**63}, fmt=plistlib.FMT_BINARY),
    'nan': plistlib.dumps([float('nan')], fmt=plistlib.FMT_BINARY),
    'lowsurrogate': low_surrogate(),
    'date': plistlib.dumps({'when': datetime.datetime(2020, 1, 2, 3, 4, 5)}, fmt=plistlib.FMT_BINARY),
    'uid': plistlib.dumps({'ref': plistlib.UID(5)}, fmt=plistlib.FMT_BINARY),
    'cut': plistlib.dumps({'k': 'v'}, fmt=plistlib.FMT_BINARY)[:-1],
}

folder = sys.argv[2]
if sys.argv[1] == 'make':
    for name, value in accepted.items():
        open(os.path.join(folder, name + '.ok'), 'wb').write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
    for name, data in refused.items():
        open(os.path.join(folder, name + '.no'), 'wb').write(data)
else:
    bad = 0
    for name, value in accepted.items():
        path = os.path.join(folder, name + '.xml')
        back = plistlib.loads(open(path, 'rb').read(), fmt=plistlib.FMT_XML)
        if back != value:
            print('differs:', name, back)
            bad += 1
    sys.exit(bad)
)PY";
} // namespace

// The work goes back and forth: the script makes the binary files, the loop converts them and
// leaves the XML beside them, and the script compares that XML with its own values. Each step
// needs the files of the one before.
TEST (PlistWriter, listsThatPlistlibWritesComeBackEqualAndTheOthersAreRefused)
{
    if (! sarnik::test::runShell ("python3 -c 'import plistlib'"))
        GTEST_SKIP() << "python3 missing";
    sarnik::test::TempFolder temp;
    const auto script = temp.folder.getChildFile ("cases.py");
    ASSERT_TRUE (script.replaceWithText (plistlibCases));
    // Both paths are quoted because they pass through a shell, where a space in the temporary
    // folder's name would split the argument.
    const auto run = [&] (const char* step)
    {
        return sarnik::test::runShell ("python3 " + script.getFullPathName().quoted().toStdString() + " " + step + " "
                                       + temp.folder.getFullPathName().quoted().toStdString());
    };
    ASSERT_TRUE (run ("make"));

    int accepted = 0;
    int refused = 0;
    // The file list is complete before the loop body runs, and the pattern leaves out cases.py and
    // the .xml files written along the way.
    for (const auto& file : temp.folder.findChildFiles (juce::File::findFiles, false, "*.ok;*.no"))
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        std::string xml;
        const bool converted = PlistWriter (bytes.getData(), bytes.getSize(), xml);
        // The extension carries the expected verdict: .ok must convert and .no must be refused.
        EXPECT_EQ (converted, file.hasFileExtension ("ok"));
        if (converted)
        {
            ++accepted;
            // The check step looks for the same base name with .xml, so kinds.ok has to become
            // kinds.xml.
            ASSERT_TRUE (file.withFileExtension ("xml").replaceWithData (xml.data(), xml.size()));
        }
        else
        {
            ++refused;
        }
    }
    // These totals equal the sizes of the script's two dictionaries and must change with them.
    // Without them an empty folder would pass through the loop with nothing tested.
    EXPECT_EQ (accepted, 6);
    EXPECT_EQ (refused, 8);
    EXPECT_TRUE (run ("check"));
}

TEST (PlistWriter, writesEachValueInItsXmlForm)
{
    struct Case
    {
        const char* what;
        Bytes object;
        const char* text;
    };
    // In a number's first byte the low half gives the width as a power of two: 0x13 means 2^3 = 8
    // bytes, 0x12 means 4. Eight-byte integers are signed and shorter ones unsigned, which is why
    // all bits set gives -1 in one case and 4294967295 in the other. Reals show up to 17
    // significant digits, enough to get the same double back. A carriage return needs a reference
    // because an XML parser turns a raw one into a line feed.
    const std::vector<Case> cases {
        { "eight-byte integer with all bits set", { 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
          "<integer>-1</integer>\n" },
        { "four-byte integer with all bits set", { 0x12, 0xFF, 0xFF, 0xFF, 0xFF }, "<integer>4294967295</integer>\n" },
        { "eight-byte real 0.1", { 0x23, 0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A },
          "<real>0.10000000000000001</real>\n" },
        { "four-byte real 0.5", { 0x22, 0x3F, 0x00, 0x00, 0x00 }, "<real>0.5</real>\n" },
        { "one zero byte of data", { 0x41, 0x00 }, "<data>AA==</data>\n" },
        { "empty data", { 0x40 }, "<data></data>\n" },
        { "quote and less-than", ascii ("a\"<b"), "<string>a\"&lt;b</string>\n" },
        { "carriage return as a reference", ascii ("a\rb"), "<string>a&#13;b</string>\n" },
        { "true", { 0x09 }, "<true/>\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto xml = convert (binaryPlist ({ c.object }));
        ASSERT_TRUE (xml.has_value());
        EXPECT_EQ (body (*xml), c.text);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" test.
        EXPECT_EQ (xml->rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u);
    }

    // A dictionary: key and value one tab in; an array named twice is written twice.
    const auto dictionary = convert (binaryPlist ({ { 0xD1, 1, 2 }, ascii ("k"), ascii ("v") }));
    // The bytes D1, 1, 2 are a dictionary of one pair whose key is object 1 and whose value is
    // object 2. Objects are numbered by their place in the builder's list, from 0.
    ASSERT_TRUE (dictionary.has_value());
    EXPECT_EQ (body (*dictionary), "<dict>\n\t<key>k</key>\n\t<string>v</string>\n</dict>\n");
    // Object 0 is an array naming object 1 twice, object 1 is an array holding object 2, and
    // object 2 is the integer 5. Sharing is therefore allowed, unlike the self-reference refused
    // in the next test.
    const auto twice = convert (binaryPlist ({ { 0xA2, 1, 1 }, { 0xA1, 2 }, { 0x10, 5 } }));
    ASSERT_TRUE (twice.has_value());
    EXPECT_EQ (body (*twice), "<array>\n\t<array>\n\t\t<integer>5</integer>\n\t</array>\n"
                              "\t<array>\n\t\t<integer>5</integer>\n\t</array>\n</array>\n");
    EXPECT_EQ (body (*convert (binaryPlist ({ { 0xA0 } }))), "<array>\n</array>\n");
}

TEST (PlistWriter, refusesDamagedAndForeignListsWhole)
{
    // The intact list must convert first; otherwise the refusals of its cut and altered copies
    // below would prove nothing.
    const auto good = binaryPlist ({ ascii ("v") });
    ASSERT_TRUE (convert (good).has_value());

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // Apart from the first, each list is built with one thing wrong. The bytes A1, 0 name the
    // array itself, while A1, 9 names an object that does not exist. The byte 5E promises 14
    // characters and only one follows. The unit D800 is the first half of a pair with no second
    // half.
    std::vector<Case> cases {
        { "40 bytes", Bytes (good.begin(), good.begin() + 40) },
        { "another magic", binaryPlist ({ ascii ("v") }, 0, "bplist01") },
        { "a dictionary keyed by an integer", binaryPlist ({ { 0xD1, 1, 2 }, { 0x10, 1 }, ascii ("v") }) },
        { "an array inside itself", binaryPlist ({ { 0xA1, 0 } }) },
        { "an ASCII byte 0x80", binaryPlist ({ { 0x51, 0x80 } }) },
        { "a control character", binaryPlist ({ { 0x51, 0x01 } }) },
        { "a null", binaryPlist ({ { 0x00 } }) },
        { "a set", binaryPlist ({ { 0xC1, 0 } }) },
        { "a reference past the objects", binaryPlist ({ { 0xA1, 9 } }) },
        { "a string running into the offset table", binaryPlist ({ { 0x5E, 'a' } }) },
        { "a top object past the objects", binaryPlist ({ ascii ("v") }, 3) },
        { "a high surrogate at the end", binaryPlist ({ { 0x61, 0xD8, 0x00 } }) },
    };
    // Each round starts from a fresh copy and flips one bit of one magic byte, for example 'b'
    // into 'B', so all eight positions are shown to matter.
    for (int i = 0; i < 8; ++i)
    {
        auto bytes = good;
        bytes[(std::size_t) i] ^= 0x20;
        cases.push_back ({ "a changed magic byte", bytes });
    }
    for (const auto& c : cases)
        EXPECT_FALSE (convert (c.bytes).has_value()) << c.what;

    // Depth 32 is the deepest value written.
    const auto nested = [] (int levels)
    {
        std::vector<Bytes> objects;
        for (int i = 0; i < levels; ++i)
            objects.push_back ({ 0xA1, (std::uint8_t) (i + 1) });
        objects.push_back ({ 0x10, 1 });
        return binaryPlist (objects);
    };
    EXPECT_TRUE (convert (nested (32)).has_value());
    EXPECT_FALSE (convert (nested (33)).has_value());
}

namespace
{
using Value = sarnik::PlistValue;

/** One list with every kind the writer takes, and sizes that need wider
    counts, references, offsets and integers. */
Value everyKind()
{
    // The 300 different numbers run from -5000 to 294000. Their count does not fit in one byte,
    // and neither do references to that many objects.
    std::vector<Value> numbers;
    for (int i = 0; i < 300; ++i)
        numbers.push_back (Value::makeInteger ((std::int64_t) i * 1000 - 5000));
    std::vector<std::pair<std::string, Value>> keys;
    // Twenty pairs are more than the 14 that a first byte can count by itself, so the count has to
    // follow separately.
    for (int i = 0; i < 20; ++i)
        keys.emplace_back ("key" + std::to_string (i), Value::makeBoolean (i % 2 == 0));
    // The edges sit where integers change width: 255 is the last one-byte value, while 256, 65536
    // and 4294967296 are the first to need two, four and eight bytes. Key literals are split
    // before "e" because the hex escape would otherwise swallow that letter. The UID must stay
    // last, since a test below removes it with pop_back.
    return Value::makeDictionary ({
        { "numbers", Value::makeArray (std::move (numbers)) },
        { "keys", Value::makeDictionary (std::move (keys)) },
        { "edges", Value::makeArray ({ Value::makeInteger (255), Value::makeInteger (256), Value::makeInteger (65536),
                                       Value::makeInteger (4294967296LL), Value::makeInteger (INT64_MAX),
                                       Value::makeInteger (INT64_MIN), Value::makeReal (-0.1), Value::makeArray(),
                                       Value::makeDictionary() }) },
        { "gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB5", Value::makeText ("caf\xC3\xA9 \xF0\x9F\x8E\xB5 " + std::string (20, 'x')) },
        { "ascii", Value::makeText ("<&>\r" + std::string (300, 'y')) },
        { "ref", Value::makeUid (70000) },
    });
}
} // namespace

TEST (PlistWriter, binaryListsItWritesAreReadByPlistlibAndByTheConversion)
{
    const auto bytes = sarnik::writeBinaryPlist (everyKind());
    ASSERT_FALSE (bytes.empty());

    // The conversion takes every kind but the UID; without it the list comes back whole.
    auto withoutUid = everyKind();
    withoutUid.entries.pop_back();
    const auto converted = convert (sarnik::writeBinaryPlist (withoutUid));
    ASSERT_TRUE (converted.has_value());
    EXPECT_NE (converted->find ("<key>gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB5</key>\n\t<string>caf\xC3\xA9 \xF0\x9F\x8E\xB5 x"),
               std::string::npos);
    EXPECT_NE (converted->find ("<integer>-9223372036854775808</integer>"), std::string::npos);
    EXPECT_NE (converted->find ("<string>&lt;&amp;&gt;&#13;yyy"), std::string::npos);
    // The full list still holds the UID, so the conversion refuses it although the writer took it.
    EXPECT_FALSE (convert (bytes).has_value());

    // The skip comes this late so that the checks above also run where python3 is missing.
    if (! sarnik::test::runShell ("python3 -c 'import plistlib'"))
        GTEST_SKIP() << "python3 missing";
    sarnik::test::TempFolder temp;
    const auto file = temp.folder.getChildFile ("written.plist");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto script = temp.folder.getChildFile ("check.py");
    // The expected values repeat everyKind() in Python and must be changed together with it. The
    // exit code is 0 only when the whole dictionary is equal.
    ASSERT_TRUE (script.replaceWithText (R"PY(
import plistlib, sys
expected = {
    'numbers': [i * 1000 - 5000 for i in range(300)],
    'keys': {'key%d' % i: i % 2 == 0 for i in range(20)},
    'edges': [255, 256, 65536, 2**32, 2**63 - 1, -2**63, -0.1, [], {}],
    'gr\u00fc\u00dfe \U0001F3B5': 'caf\u00e9 \U0001F3B5 ' + 'x' * 20,
    'ascii': '<&>\r' + 'y' * 300,
    'ref': plistlib.UID(70000),
}
back = plistlib.load(open(sys.argv[1], 'rb'))
sys.exit(0 if back == expected else 1)
)PY"));
    EXPECT_TRUE (sarnik::test::runShell ("python3 " + script.getFullPathName().quoted().toStdString() + " "
                                         + file.getFullPathName().quoted().toStdString()));
}

TEST (PlistWriter, refusesValuesABinaryListCannotHold)
{
    auto deep = Value::makeInteger (1);
    for (int i = 0; i < 33; ++i)
        deep = Value::makeArray ({ deep });
    // Peeling off the outermost of 33 arrays leaves exactly 32, so both sides of the limit come
    // from one value.
    auto deepest = deep.items[0];
    struct Case
    {
        const char* what;
        Value value;
        bool written;
    };
    // The byte C3 opens a two-byte character that never ends, and it sits inside an array to show
    // that a bad inner value refuses the whole list. ED A0 80 would spell the surrogate U+D800,
    // which UTF-8 forbids, and FF occurs in no UTF-8 text.
    const std::vector<Case> cases {
        { "nesting of 32", deepest, true },
        { "nesting of 33", deep, false },
        { "a text cut inside a character", Value::makeArray ({ Value::makeText ("caf\xC3") }), false },
        { "a surrogate in UTF-8", Value::makeText ("\xED\xA0\x80"), false },
        { "a key that is not UTF-8", Value::makeDictionary ({ { "\xFF", Value::makeInteger (1) } }), false },
        { "a negative UID", Value::makeUid (-1), false },
        { "an endless real", Value::makeReal (HUGE_VAL), false },
        { "no number", Value::makeReal (std::nan ("")), false },
    };
    // An empty result is the writer's sign of refusal.
    for (const auto& c : cases)
        EXPECT_EQ (! sarnik::writeBinaryPlist (c.value).empty(), c.written) << c.what;
}
