#include "Core/Plugins/PluginClassIds.h"

#include <gtest/gtest.h>

using sarnik::auIdFromVst3ClassId;
using sarnik::isCubaseBuiltinClassId;

TEST (PluginClassIds, cubaseClassesAreFoundOnlyInTheirExactForm)
{
    // First, last and some entries between, so a broken search or a lost entry shows.
    for (const auto* id :
         {"001DCD3345D14A13B59DAECF75A37536", "FF1104702CCB4099A9B8D1B7AF0D2C02", "596A0C40E8D8BD428A8C8E25CBCB56F2",
          "8070628D8A894713A7FF69E89507DAEA", "F3E819643B00034B8EBE4D7A6EA2253D", "01F6CCC94CAE4668B7C6EC85E681E419"})
        EXPECT_TRUE (isCubaseBuiltinClassId (id)) << id;

    for (const auto* id :
         {"001dcd3345d14a13b59daecf75a37536", "{001DCD33-45D1-4A13-B59D-AECF75A37536}",
          "001DCD3345D14A13B59DAECF75A3753", "001DCD3345D14A13B59DAECF75A375360", "001DCD3345D14A13B59DAECF75A37537",
          "00000000000000000000000000000000", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", ""})
        EXPECT_FALSE (isCubaseBuiltinClassId (id)) << id;
}

TEST (PluginClassIds, audioUnitIdentityIsDecodedFromItsVst3Form)
{
    // type "aumu", subtype "Abcd" (stored as "cd" then "Ab"), maker "Manu" (stored reversed)
    EXPECT_EQ (auIdFromVst3ClassId ("61756D7563644162756E614D42414C4B"), "au:aumu:Abcd:Manu");
    EXPECT_EQ (auIdFromVst3ClassId ("{61756d75-6364-4162-756e-614d42414c4b}"), "au:aumu:Abcd:Manu");
    EXPECT_EQ (auIdFromVst3ClassId ("6175667820202020207E202042414C4B"), "au:aufx:    :  ~ ");

    for (const auto* id : {"61756D7563644162756E614D42414C4",   // 31 digits
                           "61756D7563644162756E614D42414C4B0", // 33 digits
                           "61756D7563644162756E614D42414C4G",  // not a digit
                           "61756D75 63644162756E614D42414C4B", // a blank
                           "61756D7563644162756E614D42414C4C",  // other ending
                           "1F756D7563644162756E614D42414C4B",  // control character in the type
                           "61756D7563644162756E617F42414C4B",  // DEL in the maker
                           "61756D75636441FF756E614D42414C4B",  // byte above ASCII in the subtype
                           ""})
        EXPECT_FALSE (auIdFromVst3ClassId (id).has_value()) << id;
}
