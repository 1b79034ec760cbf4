/*
 * Turns the scale setting of a set into a key name, or into the reason why there is none. The
 * checks run from missing through unreadable and unset to unsupported, so the reason given is the
 * first one that applies. Only an unsupported scale also leaves a finding.
 */
#include "Core/Readers/Ableton/AbletonScale.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <array>
#include <string>

namespace sarnik
{
namespace
{
/** The pitch class of a root text "0" to "11" written plainly; -1 otherwise. */
int rootPitchClass (const std::string& text)
{
    // The compare is on the exact text, so "07" or "12" gives -1 where a number parse might accept
    // them.
    static const std::array<std::string, 12> roots{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == text)
            return (int)i;
    return -1;
}
} // namespace

KnownText readAbletonScale (const XmlNode& root, std::vector<ImportFinding>& findings)
{
    const auto* scale = xmlChildAtPath (&root, {"LiveSet", "ScaleInformation"});
    if (scale == nullptr)
        return KnownText::unknown ("keine Tonart im Set");

    // The presence of a "Root" child settles both spellings at once: with it the scale name is
    // expected as "0" or "1", without it as "Major" or "Minor".
    const bool numberForm = xmlFirstChild (scale, "Root") != nullptr;
    const auto* rootValue = findValueAttribute (xmlFirstChild (scale, numberForm ? "Root" : "RootNote"));
    const auto* scaleValue = findValueAttribute (xmlFirstChild (scale, "Name"));
    const auto* inKey = findValueAttribute (xmlChildAtPath (&root, {"LiveSet", "InKey"}));
    const std::string major = numberForm ? "0" : "Major";
    const std::string minor = numberForm ? "1" : "Minor";

    const auto pitchClass = rootValue != nullptr ? rootPitchClass (*rootValue) : -1;
    if (pitchClass < 0 || scaleValue == nullptr)
        return KnownText::unknown ("Tonart im Set unlesbar");
    if (scaleValue->empty())
        return KnownText::unknown ("keine Leiter gewaehlt");
    if (*scaleValue != major && *scaleValue != minor)
    {
        const auto note = noteNameOfPitchClass (pitchClass);
        findings.push_back ({"ableton_leiter_nicht_dur_moll",
                             numberForm ? note + ", scale number " + *scaleValue : note + " " + *scaleValue, 1});
        return KnownText::unknown ("Leiter weder Dur noch Moll");
    }

    const bool isMinor = *scaleValue == minor;
    // Root "2" with the minor scale gives pitch class 2 and is taken at once; root "0" with major
    // needs InKey to be exactly "true".
    if (pitchClass != 0 || isMinor || (inKey != nullptr && *inKey == "true"))
        return KnownText::of (keyName (Key{pitchClass, isMinor}), ValueOrigin::file);
    return KnownText::unknown ("C-Dur ist Abletons Grundwert");
}

} // namespace sarnik
