/*
 * Checks how a sample reference from a project becomes a path on disk, first through a stored
 * choice and then through an index over sample folders. FileResolver joins both sources and
 * remembers what it finds: resolve and its variants fill its state, and mappedPath, folderMatches,
 * missingChoiceId, handOver and rewriteExternalPaths report from it. The order of calls therefore
 * matters, and several tests ask the same resolver before and after a lookup. Choices and folder
 * hits are tested against real files in a temporary folder.
 */
#include "Core/Readers/Common/FileReferences.h"

#include "Core/Formats/XmlLoader.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// The size matters more than the content, because lookups can tell files of the same name apart by
// size. The function returns void because ASSERT_TRUE needs that.
void writeFile (const juce::File& file, int size)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock bytes ((size_t) size, true);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Folder hits come back with forward slashes on every platform, so they are compared in this form.
std::string slashPath (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/').toStdString();
}

// Chosen paths come back exactly as stored in the choice, so they are compared in the platform's
// own form.
std::string nativePath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Scope, lookup path and lookup size form the key of a row. The last two fields are fixed because
// no test here looks at them.
SampleChoice choice (std::int64_t id, std::string scope, std::string lookupPath, std::string lookupSize,
                     std::string chosenPath)
{
    return { id, std::move (scope), std::move (lookupPath), std::move (lookupSize), std::move (chosenPath), "von_hand", 0 };
}

/** A sample folder with files and an index over it. */
struct SampleFolders
{
    // twice.wav exists in two folders with 10 and 20 bytes: the name alone is ambiguous, and the
    // size settles it.
    SampleFolders()
    {
        writeFile (temp.file ("Samples/Drums/kick.wav"), 100);
        writeFile (temp.file ("Samples/Loops/loop.wav"), 50);
        writeFile (temp.file ("Samples/A/twice.wav"), 10);
        writeFile (temp.file ("Samples/B/twice.wav"), 20);
    }

    std::string kick() const { return slashPath (temp.file ("Samples/Drums/kick.wav")); }

    // Must stay declared before the index, whose initialiser already uses this folder; members are
    // built in the order of declaration.
    sarnik::test::TempFolder temp;
    // Built before the constructor body writes the files, so the tests rely on the index reading
    // the folder later, at a lookup.
    SampleFolderIndex index { { temp.file ("Samples").getFullPathName() }, [] { return false; } };
};

// On a parse error the test is marked as failed and an empty node comes back, so the empty
// optional is not read.
XmlNode loadXml (std::string_view text)
{
    auto loaded = parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value());
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}
} // namespace

TEST (FileReferences, fileUrlToPathMarksPathsThatCannotDependOnTheProjectFolder)
{
    struct Case
    {
        const char* path;
        bool absolute;
    };
    // Absolute means a drive letter with colon and slash or backslash, "file:" in any case, or one
    // leading slash with more behind it. "C:x.wav" lacks the slash, "1:" is no drive letter, and a
    // server path with two slashes does not count.
    const Case cases[] = {
        { "C:/x.wav", true },      { "c:\\x.wav", true }, { "FILE:///Users/a.wav", true }, { "file:x", true },
        { "/x", true },            { "1:\\x", false },    { "ab", false },                 { "C:x.wav", false },
        { "Samples/x.wav", false }, { "", false },        { "fil", false },                { "\\\\server\\x", false },
    };
    for (const auto& c : cases)
    {
        const auto reference = fileUrlToPath (c.path, "123");
        EXPECT_EQ (reference.absolute, c.absolute) << c.path;
        EXPECT_EQ (reference.path, c.path);
        EXPECT_EQ (reference.sizeText, "123");
    }

    const auto plain = plainFileReference ("C:/x.wav", "");
    // The plain variant never marks a path as absolute, even one that fileUrlToPath would mark.
    EXPECT_FALSE (plain.absolute);
    EXPECT_EQ (plain.path, "C:/x.wav");

    // At least one character other than a slash has to follow the first slash.
    EXPECT_FALSE (isPosixAbsolutePath ("/"));
    EXPECT_FALSE (isPosixAbsolutePath ("//server/x"));
    EXPECT_FALSE (isPosixAbsolutePath (""));
    EXPECT_FALSE (isPosixAbsolutePath ("U/x"));
    EXPECT_TRUE (isPosixAbsolutePath ("/U"));
}

TEST (FileReferences, choicesForThisProjectComeFirstAndAbsoluteReferencesAlsoFindGlobalOnes)
{
    // Rows 1 to 4 cover both scopes for a relative and an absolute path. Rows 5 and 6 share one
    // key, where the first row wins.
    const auto table = buildSampleChoiceTable ({
        choice (1, "uid-1", "Samples/x.wav", "10", "/chosen/scoped-relative.wav"),
        choice (2, "", "Samples/x.wav", "10", "/chosen/global-relative.wav"),
        choice (3, "uid-1", "C:/x.wav", "10", "/chosen/scoped-absolute.wav"),
        choice (4, "", "C:/x.wav", "10", "/chosen/global-absolute.wav"),
        choice (5, "", "D:/y.wav", "", "/chosen/only-global.wav"),
        choice (6, "", "D:/y.wav", "", "/chosen/second-row-of-a-key.wav"),
    });

    // 0 stands for "no row", which works because the ids above start at 1.
    const auto idOf = [&table] (const std::string& scope, const FileReference& reference) -> std::int64_t
    {
        const auto* row = table.find (scope, reference);
        return row != nullptr ? row->id : 0;
    };
    EXPECT_EQ (idOf ("uid-1", fileUrlToPath ("Samples/x.wav", "10")), 1);
    // Row 2 has the empty scope and the same path, yet it is not found: a relative path means
    // something only within its own project.
    EXPECT_EQ (idOf ("", fileUrlToPath ("Samples/x.wav", "10")), 0);
    EXPECT_EQ (idOf ("uid-2", fileUrlToPath ("Samples/x.wav", "10")), 0);
    EXPECT_EQ (idOf ("uid-1", fileUrlToPath ("C:/x.wav", "10")), 3);
    // uid-2 has no row of its own, so the absolute path falls back to the global row 4; uid-1
    // above gets its own row 3 first.
    EXPECT_EQ (idOf ("uid-2", fileUrlToPath ("C:/x.wav", "10")), 4);
    EXPECT_EQ (idOf ("", fileUrlToPath ("C:/x.wav", "10")), 4);
    // The size belongs to the key, so an empty size does not match the rows stored with "10".
    EXPECT_EQ (idOf ("uid-1", fileUrlToPath ("C:/x.wav", "")), 0);
    EXPECT_EQ (idOf ("uid-1", fileUrlToPath ("D:/y.wav", "")), 5);
    // The same path as the line before, but a plain reference is not absolute and so does not
    // reach the global rows.
    EXPECT_EQ (idOf ("uid-1", plainFileReference ("D:/y.wav", "")), 0);
    EXPECT_EQ (idOf ("uid-1", fileUrlToPath ("", "")), 0);
}

TEST (FileReferences, aChoiceWhoseFileIsGoneBlocksTheSampleFoldersAndIsReportedMissing)
{
    SampleFolders folders;
    const auto gone = folders.temp.file ("deleted.wav");
    const auto kept = folders.temp.file ("kept.wav");
    writeFile (kept, 3);
    // Three kinds of target: a file that was never created, a real file and a folder.
    const auto table = buildSampleChoiceTable ({
        choice (7, "uid", "Drums/kick.wav", "", nativePath (gone)),
        choice (8, "uid", "Loops/loop.wav", "", nativePath (kept)),
        choice (9, "uid", "Loops/folder.wav", "", nativePath (folders.temp.file ("Samples"))),
    });
    FileResolver resolver (&folders.index, &table, "uid");

    const auto kickReference = fileUrlToPath ("Drums/kick.wav", "");
    // Samples/Drums/kick.wav exists and would match, but the folders are not asked once a choice
    // exists. Otherwise another file could silently replace the chosen one.
    EXPECT_EQ (resolver.resolve ("Drums/kick.wav", std::nullopt, kickReference), "");
    EXPECT_EQ (resolver.missingChoiceId (kickReference), 7);
    EXPECT_FALSE (resolver.folderMatches ("Drums/kick.wav", std::nullopt).has_value());
    // The entry is kept with exists = false, which tells a lost file apart from a reference
    // without a choice, where the entry is null.
    ASSERT_NE (resolver.choiceEntry (kickReference), nullptr);
    EXPECT_FALSE (resolver.choiceEntry (kickReference)->exists);

    const auto loopReference = fileUrlToPath ("Loops/loop.wav", "");
    EXPECT_EQ (resolver.resolve ("Loops/loop.wav", std::nullopt, loopReference), nativePath (kept));
    EXPECT_FALSE (resolver.missingChoiceId (loopReference).has_value());
    EXPECT_EQ (resolver.mappedPath ("Loops/loop.wav"), nativePath (kept));

    // A folder is no chosen file.
    const auto folderReference = fileUrlToPath ("Loops/folder.wav", "");
    EXPECT_EQ (resolver.resolve ("Loops/folder.wav", std::nullopt, folderReference), "");
    EXPECT_EQ (resolver.missingChoiceId (folderReference), 9);

    Project project;
    // Of the three choices only number 8 points to an existing file, so only that one is handed
    // over. No lookup reached the sample folders, so locatedFiles stays empty.
    resolver.handOver (project);
    ASSERT_EQ (project.chosenFiles.size(), 1u);
    EXPECT_EQ (project.chosenFiles[0].path, nativePath (kept));
    EXPECT_EQ (project.chosenFiles[0].choiceId, 8);
    EXPECT_TRUE (project.locatedFiles.empty());
}

TEST (FileReferences, sampleFolderLookupsAreCachedPerPathAndSizeAndOnlyLookupsWithoutSizeMapPaths)
{
    SampleFolders folders;
    FileResolver resolver (&folders.index, nullptr, "");
    const auto reference = fileUrlToPath ("twice.wav", "");

    EXPECT_EQ (resolver.resolve ("twice.wav", std::nullopt, reference), "");
    // The count is given for an ambiguous lookup; a lookup with a single hit or none made at all
    // gives nullopt.
    EXPECT_EQ (resolver.folderMatches ("twice.wav", std::nullopt), 2);
    EXPECT_EQ (resolver.folderMatch ("twice.wav", std::nullopt), nullptr);
    EXPECT_FALSE (resolver.anyResolved());

    const auto found = slashPath (folders.temp.file ("Samples/B/twice.wav"));
    // The earlier miss without a size does not block this lookup, because the size is part of the
    // cache key: 20 bytes fits only the file in folder B.
    EXPECT_EQ (resolver.resolve ("twice.wav", 20, reference), found);
    EXPECT_TRUE (resolver.anyResolved());
    EXPECT_FALSE (resolver.folderMatches ("twice.wav", 20).has_value());
    ASSERT_NE (resolver.folderMatch ("twice.wav", 20), nullptr);
    EXPECT_EQ (resolver.folderMatch ("twice.wav", 20)->matchMethod, "name_groesse");
    // An unmapped path comes back unchanged. The hit depended on the size, so it may not stand for
    // the bare path.
    EXPECT_EQ (resolver.mappedPath ("twice.wav"), "twice.wav");

    // The first result of a path stays, also when a later key resolves it elsewhere.
    EXPECT_EQ (resolver.resolve ("Old/Drums/kick.wav", std::nullopt, fileUrlToPath ("Old/Drums/kick.wav", "")),
               folders.kick());
    EXPECT_EQ (resolver.resolve ("Old/Drums/kick.wav", 100, fileUrlToPath ("Old/Drums/kick.wav", "100")),
               folders.kick());
    const auto table = buildSampleChoiceTable ({ choice (1, "", "C:/kick.wav", "", nativePath (folders.temp.file (
                                                                                        "Samples/Loops/loop.wav"))) });
    // Uses a choice that leads to loop.wav, so that one lookup path can resolve to two different
    // files.
    FileResolver second (&folders.index, &table, "");
    EXPECT_EQ (second.resolve ("Old/Drums/kick.wav", std::nullopt, fileUrlToPath ("Old/Drums/kick.wav", "")),
               folders.kick());
    EXPECT_EQ (second.resolve ("Old/Drums/kick.wav", std::nullopt, fileUrlToPath ("C:/kick.wav", "")),
               nativePath (folders.temp.file ("Samples/Loops/loop.wav")));
    // The second call returned loop.wav, but the path was already mapped to kick.wav by the first
    // call and keeps that.
    EXPECT_EQ (second.mappedPath ("Old/Drums/kick.wav"), folders.kick());

    Project project;
    resolver.handOver (project);
    // Three lookups had a hit: twice.wav with size 20 and the old kick path with and without a
    // size. The last two share a file, which leaves two entries.
    ASSERT_EQ (project.locatedFiles.size(), 2u);
    // Key order: ("Old/Drums/kick.wav", none) and (.., 100) name one file, listed once.
    EXPECT_EQ (project.locatedFiles[0].path, folders.kick());
    // The entry without a size comes first in key order, so its method is the one that is kept.
    EXPECT_EQ (project.locatedFiles[0].matchMethod, "name");
    EXPECT_EQ (project.locatedFiles[0].sampleFolder, slashPath (folders.temp.file ("Samples")));
    EXPECT_EQ (project.locatedFiles[1].path, found);
}

TEST (FileReferences, aChoiceLookupThatFindsNoRowIsAskedAgain)
{
    SampleFolders folders;
    SampleChoiceTable table;
    // Keeps only the address of the table, so the table has to outlive the resolver and a later
    // change to it is seen.
    FileResolver resolver (nullptr, &table, "uid");
    const auto reference = fileUrlToPath ("Drums/kick.wav", "");
    EXPECT_EQ (resolver.resolve ("Drums/kick.wav", std::nullopt, reference), "");
    EXPECT_EQ (resolver.choiceEntry (reference), nullptr);

    // Assigned in place, so the resolver's pointer stays valid. The lookup below succeeds only
    // because the earlier miss was not stored.
    table = buildSampleChoiceTable ({ choice (4, "uid", "Drums/kick.wav", "", nativePath (folders.temp.file (
                                                                                 "Samples/Drums/kick.wav"))) });
    EXPECT_EQ (resolver.resolve ("Drums/kick.wav", std::nullopt, reference),
               nativePath (folders.temp.file ("Samples/Drums/kick.wav")));

    // Both sources may be null; each lookup then simply finds nothing.
    FileResolver nothing (nullptr, nullptr, "");
    EXPECT_EQ (nothing.resolve ("Drums/kick.wav", std::nullopt, reference), "");
    EXPECT_FALSE (nothing.anyResolved());
}

TEST (FileReferences, ambiguousReferencesAreNeitherResolvedNorLabelled)
{
    SampleFolders folders;
    const auto table = buildSampleChoiceTable ({
        choice (1, "uid", "Loops/loop.wav", "", nativePath (folders.temp.file ("Samples/Loops/loop.wav"))),
    });
    FileResolver resolver (&folders.index, &table, "uid");
    // Two references share the name kick.wav but carry different paths in the last field, so a
    // mapping by name could not serve both.
    const std::vector<SampleReference> references {
        { "kick.wav", "t1", "0", "", "Drums/kick.wav" },
        { "kick.wav", "t2", "4", "", "Other/kick.wav" },
        { "loop.wav", "t1", "8", "", "Loops/loop.wav" },
    };

    EXPECT_TRUE (references[0].isAmbiguous (references));
    EXPECT_FALSE (references[2].isAmbiguous (references));
    // An ambiguous reference yields an empty path, which matches no choice.
    EXPECT_TRUE (resolver.referenceFor (references[0], references).path.empty());
    EXPECT_FALSE (resolver.resolveByChoice (references[0], references));

    // One resolved reference is enough for true: loop.wav is found while both kick.wav entries are
    // skipped.
    EXPECT_TRUE (resolver.resolveAll (references));
    EXPECT_EQ (resolver.mappedPath ("kick.wav"), "kick.wav");
    // nullopt and not a count, since the folders were not even asked for the ambiguous name.
    EXPECT_FALSE (resolver.folderMatches ("kick.wav", std::nullopt).has_value());
    // resolveAll maps the name "loop.wav"; resolveByChoice below maps the lookup path
    // "Loops/loop.wav" instead.
    EXPECT_EQ (resolver.mappedPath ("loop.wav"), nativePath (folders.temp.file ("Samples/Loops/loop.wav")));

    // By choice alone: the lookup path is mapped and the folders are not asked.
    FileResolver byChoice (&folders.index, &table, "uid");
    EXPECT_TRUE (byChoice.resolveByChoice (references[2], references));
    EXPECT_EQ (byChoice.mappedPath ("Loops/loop.wav"), nativePath (folders.temp.file ("Samples/Loops/loop.wav")));
    EXPECT_FALSE (byChoice.folderMatches ("loop.wav", std::nullopt).has_value());
    // Without a matching row the result is false, although the folders hold a kick.wav that could
    // be found. An empty list of references is allowed.
    EXPECT_FALSE (byChoice.resolveByChoice ({ "x.wav", "", "", "", "Drums/x.wav" }, {}));
}

TEST (FileReferences, referenceLabelsTieRelativeReferencesToTheProject)
{
    // An empty project id stands for a project that has no scope yet; its relative references get
    // the placeholder "project".
    const FileResolver newProject (nullptr, nullptr, "");
    const FileResolver stored (nullptr, nullptr, "uid-9");

    const auto label = [] (const FileResolver& resolver, const FileReference& reference)
    {
        const auto result = resolver.referenceLabel (reference);
        return result.lookupPath + "|" + result.lookupSize + "|" + result.lookupScope;
    };
    EXPECT_EQ (label (newProject, fileUrlToPath ("Samples/x.wav", "12")), "Samples/x.wav|12|project");
    EXPECT_EQ (label (stored, fileUrlToPath ("Samples/x.wav", "12")), "Samples/x.wav|12|uid-9");
    // An absolute path gets no scope, so a choice stored under this label counts for every
    // project.
    EXPECT_EQ (label (stored, fileUrlToPath ("/Users/a/x.wav", "")), "/Users/a/x.wav||");
    // Without a path the size is dropped as well, so no label with only a size can arise.
    EXPECT_EQ (label (stored, fileUrlToPath ("", "12")), "||");
}

TEST (FileReferences, rewriteExternalPathsTouchesOnlyExternalFileElements)
{
    SampleFolders folders;
    // Each element differs from the first in one point: nested, external in upper case, external
    // missing, lower-case tag, and a path that was not resolved.
    const auto text = "<Project><File path=\"Drums/kick.wav\" external=\"true\">"
                      "<File path=\"Drums/kick.wav\" external=\"true\"/></File>"
                      "<File path=\"Drums/kick.wav\" external=\"TRUE\"/>"
                      "<File path=\"Drums/kick.wav\"/>"
                      "<file path=\"Drums/kick.wav\" external=\"true\"/>"
                      "<File path=\"other.wav\" external=\"true\"/></Project>";

    FileResolver idle (&folders.index, nullptr, "");
    auto untouched = loadXml (text);
    // Nothing was resolved before this call, so the tree stays as it is: rewriting uses known
    // mappings and does not search the folders itself.
    idle.rewriteExternalPaths (untouched);
    EXPECT_EQ (untouched.children[0].attributes[0].second, "Drums/kick.wav");

    FileResolver resolver (&folders.index, nullptr, "");
    ASSERT_EQ (resolver.resolve ("Drums/kick.wav", std::nullopt, fileUrlToPath ("Drums/kick.wav", "")),
               folders.kick());
    auto tree = loadXml (text);
    // A second "path" attribute, which XML text cannot carry but a converter may build.
    tree.children[0].attributes.push_back ({ "path", "Drums/kick.wav" });
    resolver.rewriteExternalPaths (tree);
    const auto& outer = tree.children[0];
    // Both path attributes are replaced, at index 0 and at index 2 behind external; stopping at
    // the first would leave the old path in the second.
    EXPECT_EQ (outer.attributes[0].second, folders.kick());
    EXPECT_EQ (outer.attributes[2].second, folders.kick());
    // The search goes on below an element that was itself rewritten.
    EXPECT_EQ (outer.children[0].attributes[0].second, folders.kick());
    // external has to be exactly "true", and the tag exactly "File", for the path to change.
    EXPECT_EQ (tree.children[1].attributes[0].second, "Drums/kick.wav");
    EXPECT_EQ (tree.children[2].attributes[0].second, "Drums/kick.wav");
    EXPECT_EQ (tree.children[3].attributes[0].second, "Drums/kick.wav");
    EXPECT_EQ (tree.children[4].attributes[0].second, "other.wav");
}
