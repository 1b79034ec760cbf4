/*
 * Builds small pieces of a Live set as XmlNode trees in memory and checks what the sample
 * reference reader makes of them. The helpers nest from the inside out: value and dir make leaves,
 * clipWith wraps FileRef children into a clip, and read runs the reader on that clip with a fresh
 * record. The tests then compare the record's fields and the JSON texts made from it; the data
 * decoder and the project root function are also called directly. Set paths are plain text here,
 * and the tests create no file for them.
 */
#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Readers/Ableton/AbletonSamplePaths.h"

#include <gtest/gtest.h>

using sarnik::makeXmlNode;
using sarnik::PendingAudioClip;
using sarnik::XmlNode;

namespace
{
// Takes the children before the attributes, the reverse of makeXmlNode, so the arguments must be
// swapped when a call is changed from one to the other.
XmlNode element (std::string name, std::vector<XmlNode> children = {}, sarnik::XmlAttributes attributes = {})
{
    return makeXmlNode (std::move (name), std::move (attributes), std::move (children));
}

// The text goes into the Value attribute, not into the node's own text. An empty text still gives
// a Value that is present but empty, which is not the same input as a missing element.
XmlNode value (std::string name, std::string text)
{
    return makeXmlNode (std::move (name), {{"Value", std::move (text)}}, {});
}

// An empty text still writes the Dir attribute. The reader tells that apart from an element
// without Dir: the first climbs one folder, the second adds nothing to the path.
XmlNode dir (std::string text)
{
    return makeXmlNode ("RelativePathElement", {{"Id", "0"}, {"Dir", std::move (text)}}, {});
}

// A clip whose SampleRef holds the given FileRef children.
XmlNode clipWith (std::vector<XmlNode> fileRefChildren, std::vector<XmlNode> sampleRefExtras = {})
{
    // The lists are filled with push_back so that nodes can be moved in; the elements of a braced
    // list are const and would be copied.
    std::vector<XmlNode> sampleRef;
    sampleRef.push_back (element ("FileRef", std::move (fileRefChildren)));
    // The extras become siblings of FileRef inside SampleRef, which is where the tests put the
    // modification date, duration and sample rate.
    for (auto& extra : sampleRefExtras)
        sampleRef.push_back (std::move (extra));
    std::vector<XmlNode> clip;
    clip.push_back (element ("SampleRef", std::move (sampleRef)));
    return element ("AudioClip", std::move (clip));
}

// The location text is fixed, so "arrangement/0/0" is expected back in ort. The set path decides
// projektwurzel: the default gives "/Music/Song Project", while a bare file name gives an empty
// root.
PendingAudioClip read (const XmlNode& clip, std::string_view setPath = "/Music/Song Project/Song.als")
{
    PendingAudioClip record;
    sarnik::readAbletonSampleRef (clip, "arrangement/0/0", setPath, record);
    return record;
}

// The UTF-16LE hex digits of an ASCII text, with two trailing zero units.
std::string hexOf (std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // The low byte comes first and the high byte is zero, so 'C' (0x43) becomes "4300". This holds
    // for ASCII only. The cast keeps the shift from seeing a negative char.
    for (auto c : text)
        hex += std::string{digits[(unsigned char)c >> 4], digits[c & 15], '0', '0'};
    return hex + "00000000";
}
} // namespace

TEST (AbletonSampleRef, Live8ListOfFoldersGivesTheOldVariant)
{
    std::vector<XmlNode> relative;
    relative.push_back (dir ("Samples"));
    // Has an Id but no Dir, and must leave no trace: the expected path goes straight from
    // "Samples" to "Imported", with no empty part or ".." between them.
    relative.push_back (makeXmlNode ("RelativePathElement", {{"Id", "1"}}, {}));
    relative.push_back (dir ("Imported"));
    std::vector<XmlNode> fileRef;
    fileRef.push_back (element ("RelativePath", std::move (relative)));
    fileRef.push_back (value ("Name", "Kick.wav"));
    fileRef.push_back (value ("RelativePathType", "1"));
    fileRef.push_back (value ("OriginalFileSize", "1234"));
    std::vector<XmlNode> extras;
    extras.push_back (value ("LastModDate", "1500000000"));
    extras.push_back (value ("DefaultDuration", "44100"));
    extras.push_back (value ("DefaultSampleRate", "44100"));

    const auto record = read (clipWith (std::move (fileRef), std::move (extras)));
    EXPECT_EQ (record.ort, "arrangement/0/0");
    EXPECT_EQ (record.variante, "alt");
    EXPECT_EQ (record.relativerPfad, "Samples/Imported/Kick.wav");
    EXPECT_EQ (record.projektwurzel, "/Music/Song Project");
    // Pins the order of the keys as well as their values. Absent fields are written as null,
    // numbers stay the quoted texts that were read, and a missing Data element shows as "fehlt".
    EXPECT_EQ (sarnik::sampleRefVariantJson (record),
               "{\"variante\":\"alt\",\"relativerPfad\":\"Samples/Imported/Kick.wav\",\"originalPfad\":null,"
               "\"relativerPfadtyp\":\"1\",\"typ\":null,\"packName\":null,\"packId\":null,\"originalGroesse\":\"1234\","
               "\"originalPruefsumme\":null,\"letzteAenderung\":\"1500000000\",\"standardDauer\":\"44100\","
               "\"standardSampleRate\":\"44100\",\"data\":\"fehlt\"}");
}

// A Dir that is present but empty stands for the parent folder, so the list "", "Samples" with the
// name Snare.aif gives "../Samples/Snare.aif".
TEST (AbletonSampleRef, EmptyFolderNamesClimbOneLevel)
{
    std::vector<XmlNode> relative;
    relative.push_back (dir (""));
    relative.push_back (dir ("Samples"));
    std::vector<XmlNode> fileRef;
    fileRef.push_back (element ("RelativePath", std::move (relative)));
    fileRef.push_back (value ("Name", "Snare.aif"));
    EXPECT_EQ (read (clipWith (std::move (fileRef))).relativerPfad, "../Samples/Snare.aif");
}

TEST (AbletonSampleRef, OldFormFileRightInTheProjectFolder)
{
    // Live 8 to 10 write no folder element for a file in the project folder
    // itself; HasRelativePath still says that the name is relative to it.
    struct Case
    {
        const char* hasRelative;
        const char* type;
        const char* name;
        const char* variant;
        std::optional<std::string> relative;
        std::string expected;
    };
    // The folder list is empty in all three cases, so only HasRelativePath and the name decide.
    // Without the flag, or with an empty name, the variant stays "unbekannt" and the expected path
    // is empty rather than the bare project folder.
    const std::vector<Case> cases{
        {"true", "3", "Loop.wav", "alt", "Loop.wav", "/Music/Song Project/Loop.wav"},
        {"false", "0", "Loop.wav", "unbekannt", std::nullopt, ""},
        {"true", "3", "", "unbekannt", std::nullopt, ""},
    };
    for (const auto& c : cases)
    {
        std::vector<XmlNode> fileRef;
        fileRef.push_back (value ("HasRelativePath", c.hasRelative));
        fileRef.push_back (value ("RelativePathType", c.type));
        fileRef.push_back (element ("RelativePath"));
        fileRef.push_back (value ("Name", c.name));
        const auto record = read (clipWith (std::move (fileRef)));
        EXPECT_EQ (record.variante, c.variant) << c.hasRelative << " " << c.name;
        EXPECT_EQ (record.relativerPfad, c.relative) << c.hasRelative << " " << c.name;
        EXPECT_EQ (sarnik::expectedRelativePath (record), c.expected) << c.hasRelative << " " << c.name;
    }
}

// Once a stored path is found, the paths from the search hint and the data block stay unset, but
// the hint's file size is still taken over. The quotes in the name also check the JSON escaping.
TEST (AbletonSampleRef, Live11PathsGiveTheNewVariantAndHideSearchHintAndData)
{
    std::vector<XmlNode> hint;
    hint.push_back (element ("PathHint",
                             []
                             {
                                 std::vector<XmlNode> d;
                                 d.push_back (dir ("Users"));
                                 return d;
                             }()));
    hint.push_back (value ("FileSize", "99"));
    std::vector<XmlNode> fileRef;
    fileRef.push_back (value ("RelativePathType", "3"));
    fileRef.push_back (value ("RelativePath", "Samples/Processed/Crash \"1\".wav"));
    fileRef.push_back (value ("Path", "C:/Users/me/Crash \"1\".wav"));
    fileRef.push_back (value ("Name", "Crash.wav"));
    fileRef.push_back (element ("SearchHint", std::move (hint)));
    fileRef.push_back (makeXmlNode ("Data", {}, {}));
    // Sets the text of the Data node just added, so it has to come before anything else is pushed.
    // The bytes spell a valid drive path, which shows that dataPfad is held back on purpose and
    // not for want of a readable path.
    fileRef.back().text = hexOf ("C:\\Other\\Crash.wav");

    const auto record = read (clipWith (std::move (fileRef)), "Song.als");
    EXPECT_EQ (record.variante, "neu");
    EXPECT_EQ (record.relativerPfad, "Samples/Processed/Crash \"1\".wav");
    EXPECT_EQ (record.originalPfad, "C:/Users/me/Crash \"1\".wav");
    EXPECT_FALSE (record.suchhinweisPfad);
    EXPECT_FALSE (record.dataPfad);
    EXPECT_EQ (record.suchGroesse, "99");
    EXPECT_EQ (record.data, "binaer_nicht_als_pfad_gedeutet");
    EXPECT_EQ (sarnik::sampleRefHintJson (record),
               "{\"ort\":\"arrangement/0/0\",\"variante\":\"neu\","
               "\"relativerPfad\":\"Samples/Processed/Crash \\\"1\\\".wav\","
               "\"originalPfad\":\"C:/Users/me/Crash \\\"1\\\".wav\",\"relativerPfadtyp\":\"3\",\"typ\":null,"
               "\"packName\":null,\"packId\":null,\"originalGroesse\":null,\"originalPruefsumme\":null,"
               "\"suchGroesse\":\"99\",\"suchPruefsumme\":null,\"suchPruefsummenlaenge\":null,"
               "\"letzteAenderung\":null,\"standardDauer\":null,\"standardSampleRate\":null,"
               "\"data\":\"binaer_nicht_als_pfad_gedeutet\",\"projektwurzel\":\"\"}");
}

TEST (AbletonSampleRef, SearchHintAndDataAreReadWithoutAStoredPath)
{
    // Only a name is stored beside the hint and the data block, so no variant can be recognised
    // and both fallback paths become visible. The extra element without Dir must be skipped.
    auto withHint = [] (std::vector<std::string> dirs)
    {
        std::vector<XmlNode> hintDirs;
        for (auto& d : dirs)
            hintDirs.push_back (dir (d));
        hintDirs.push_back (makeXmlNode ("RelativePathElement", {}, {}));
        std::vector<XmlNode> hint;
        hint.push_back (element ("PathHint", std::move (hintDirs)));
        std::vector<XmlNode> fileRef;
        fileRef.push_back (value ("Name", "Kick.wav"));
        fileRef.push_back (element ("SearchHint", std::move (hint)));
        fileRef.push_back (makeXmlNode ("Data", {}, {}));
        // Line breaks and a tab around the hex digits must not stop the decoding.
        fileRef.back().text = "\n\t" + hexOf ("D:\\Samples\\Kick.wav") + "\n";
        return read (clipWith (std::move (fileRef)));
    };
    const auto posix = withHint ({"Users", "me", "", "Samples"});
    EXPECT_EQ (posix.variante, "unbekannt");
    EXPECT_FALSE (posix.relativerPfad);
    // The empty folder name becomes "../" and still gets its own separator, hence the double
    // slash. The joined path is expected exactly so, not tidied up.
    EXPECT_EQ (posix.suchhinweisPfad, "/Users/me/..//Samples/Kick.wav");
    EXPECT_EQ (posix.dataPfad, "D:/Samples/Kick.wav");
    // A hint is turned into a path only when it can be rooted at "/": a list that starts with a
    // drive letter, or that holds no folder name, gives none.
    EXPECT_FALSE (withHint ({"C:", "Samples"}).suchhinweisPfad);
    EXPECT_FALSE (withHint ({}).suchhinweisPfad);
}

TEST (AbletonSampleRef, WithoutSampleRefOnlyTheFixedFieldsAreSet)
{
    const auto record = read (element ("MultiSamplePart"), "/Projects/Backup/Song [2020].als");
    EXPECT_EQ (record.variante, "unbekannt");
    EXPECT_EQ (record.data, "fehlt");
    EXPECT_EQ (record.projektwurzel, "/Projects");
    // The optionals are joined as truth values, so a single one that is set fails the check.
    EXPECT_FALSE (record.relativerPfad || record.originalPfad || record.relativerPfadtyp || record.suchGroesse);
}

// Zero units at the end are optional, and so are upper case and unbroken digits: "43 00 3a 00 5c
// 00" reads as "C:/". In the second text the units D83C and DFB5 join into one character of four
// UTF-8 bytes.
TEST (AbletonSampleRef, DataDecodesOnlyDriveLetterWindowsPaths)
{
    EXPECT_EQ (sarnik::decodeDataPath (hexOf ("C:\\Samples\\Kick.wav")), "C:/Samples/Kick.wav");
    // e-acute and a surrogate pair (U+1F3B5) inside the name
    EXPECT_EQ (sarnik::decodeDataPath ("43003A005C00E9003CD8B5DF"), "C:/\xc3\xa9\xf0\x9f\x8e\xb5");
    EXPECT_EQ (sarnik::decodeDataPath ("43 00 3a 00 5c 00"), "C:/");

    // In order: nothing, only a zero unit, an odd number of digits, a letter that is no hex digit,
    // a network path, a digit as drive, a forward slash after the colon, a control character, and
    // a high and a low surrogate each without its partner.
    for (const char* bad : {"", "0000", "43003A005C0", "43003A005C00G000", "5C005C00730072007600", "31003A005C00",
                            "43003A002F00", "43003A005C000100", "43003A005C003CD8", "43003A005C00B5DF"})
        EXPECT_FALSE (sarnik::decodeDataPath (bad)) << bad;
}

TEST (AbletonSampleRef, ProjectRootSkipsOnlyTheBackupFolderThatHoldsTheSet)
{
    struct Case
    {
        const char* setPath;
        const char* root;
    };
    // Only a direct parent named exactly "Backup" is skipped. A Backup folder further up stays in
    // the root, and lower-case "backup" counts as an ordinary folder.
    for (const auto& c : {Case{"/Music/Song Project/Song.als", "/Music/Song Project"},
                          Case{"/Music/Song Project/Backup/Song [2021-01-01 101010].als", "/Music/Song Project"},
                          Case{"D:/Backup/Sets/Song Project/Song.als", "D:/Backup/Sets/Song Project"},
                          Case{"D:/Backup/Song.als", "D:"}, Case{"Backup/Song.als", ""}, Case{"Song.als", ""},
                          Case{"/Song.als", ""}, Case{"/Music/backup/Song.als", "/Music/backup"}})
        EXPECT_EQ (sarnik::abletonProjectRoot (c.setPath), c.root) << c.setPath;
}

TEST (AbletonSampleRef, JsonEscapesControlBytes)
{
    PendingAudioClip record;
    record.ort = std::string ("a\\b\n\r\t\x01", 7);
    EXPECT_EQ (sarnik::sampleRefHintJson (record).substr (0, 26), "{\"ort\":\"a\\\\b\\n\\r\\t\\u0001\",");
}
