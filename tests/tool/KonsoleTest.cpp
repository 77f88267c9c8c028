// Texts of the core (Windows-1252, bytes from files and devices) as qxr-tool
// writes them to the console: UTF-8, with every byte that would act on a
// terminal shown as a blank in its place.
#include "Sitzung.h"

#include <gtest/gtest.h>

using qxr::werkzeug::aufKonsole;

namespace {

TEST(AufKonsole, ControlBytesBecomeBlanksAndCharactersStay)
{
    struct Fall {
        std::string cp1252;
        std::string utf8;
    };
    const Fall faelle[] = {
        {"Geraetetyp: QXR-4011", "Geraetetyp: QXR-4011"},
        {"\x1B[2J\x1B]0;x\x07", " [2J ]0;x "},
        {std::string("a\0b\tc\x0B\x0C\r\n", 9), "a b c    "},
        {"\x7F", " "},
        // Windows-1252 leaves these undefined: they would be C1 controls.
        {"\x81\x8D\x8F\x90\x9D", "     "},
        // The defined ones of that range are characters.
        {"\x80\x85\x9B", "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\xBA"},
        {"Gr\xFC\xDF"
         "e \xB5Vs",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xC2\xB5Vs"},
        {"", ""},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(aufKonsole(f.cp1252), f.utf8) << f.utf8;
}

} // namespace
