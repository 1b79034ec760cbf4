// Names for files the program writes: forbidden characters, trailing dots and
// blanks, reserved device names and the fallback.

#include "Core/Platform/SafeFileName.h"

#include <gtest/gtest.h>

TEST (SafeFileName, namesEveryFileSystemTakes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"Loop.wav. . ", "Loop.wav"},
        {"name \t\n", "name"},
        {"Lead\nTake\t2\x01", "Lead_Take_2_"},
        {"\x1f", "_"},
        {" . . ", "sample"},
        {"", "sample"},
        {"CON", "CON_"},
        {"con.wav", "con_.wav"},
        {"Lpt9.txt", "Lpt9_.txt"},
        {"COM0.wav", "COM0.wav"},
        {"COM10.wav", "COM10.wav"},
        {".nul", ".nul"},
        {"NUL.tar.gz", "NUL_.tar.gz"},
        {"aux.mid.bak", "aux_.mid.bak"},
        {"AUXILIARY", "AUXILIARY"},
        // A leading tilde would be read as a home folder, not a name inside the target folder.
        {"~", "_"},
        {"~root", "_root"},
        {"~/Music", "__Music"},
        {"a~b~", "a~b~"},
        // Bidirectional controls would show "rtlexe.png" for a program's name; C1 controls and DEL are controls too.
        {"rtl\xe2\x80\xaegnp.exe - REAPER project", "rtl_gnp.exe - REAPER project"},
        {"a\xe2\x80\x8f" "b\xe2\x81\xa6" "c\xd8\x9c" "d\xc2\x85" "e\x7f" "f\xe2\x80\xaa", "a_b_c_d_e_f_"},
        // The line and paragraph separators break a line as a line feed does.
        {"Verse\xe2\x80\xa8" "Chorus\xe2\x80\xa9" "End", "Verse_Chorus_End"},
        // Their neighbours stay: a dash, a no-break space, an e with acute, a cut sequence.
        {"Kl\xc3\xa4nge \xe2\x80\x94 Mix\xc2\xa0" "1 caf\xc3\xa9", "Kl\xc3\xa4nge \xe2\x80\x94 Mix\xc2\xa0" "1 caf\xc3\xa9"},
        {"end\xe2\x80", "end\xe2\x80"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ (sarnik::safeFileName (name, "sample"), safe) << name;
}
