/*
 * Checks that text::rtfToPlainText turns RTF into the text a reader sees and passes anything else
 * through unchanged, running a table of cases through one parameterized test. A separate test
 * checks that text::isRtf tells RTF from plain text by how the text opens.
 */
#include "platform/text/RtfPlainText.h"

#include <gtest/gtest.h>

namespace {

struct RtfCase {
    const char* name;
    const char* rtf;
    const char* text;
};

// Lets googletest name a failing case by its name field instead of printing the struct's bytes.
void PrintTo(const RtfCase& c, std::ostream* os) { *os << c.name; }

class RtfTextTest : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfTextTest, ReadsTheDocumentsText)
{
    EXPECT_EQ(text::rtfToPlainText(QString::fromUtf8(GetParam().rtf)).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfTextTest,
    ::testing::Values(
        RtfCase{"plain text stays", "Boa comunicação\n{não é RTF}", "Boa comunicação\n{não é RTF}"},
        RtfCase{"rich edit document",
                "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs20 Boa comunica\\'e7\\'e3o\\b0 .\\par\r\n"
                "Aprovado\\tab nota 9\\par\r\n}",
                "Boa comunicação.\nAprovado\tnota 9"},
        RtfCase{"unicode with stand-ins", "{\\rtf1\\uc1 Cora\\u231?\\u227\\'e3o \\uc2\\u8364 EU custa}", "Coração € custa"},
        RtfCase{"ignorable destinations and escapes",
                "{\\rtf1{\\*\\generator Riched20 10.0;}{\\*\\unknowndest lixo}Texto \\{chave\\} e \\\\barra\\line fim}",
                "Texto {chave} e \\barra\nfim"},
        RtfCase{"field shows its result only",
                "{\\rtf1 Veja {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt o site}} hoje}", "Veja o site hoje"},
        RtfCase{"code page 1252 and pictures", "{\\rtf1 Pre\\'e7o \\'80 5{\\pict\\pngblip 89504e47}\\par\\par}", "Preço € 5"}),
    [](const ::testing::TestParamInfo<RtfCase>& info) {
        // googletest accepts only letters, digits and underscores in test names, so "plain text
        // stays" becomes "plain_text_stays".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(RtfText, TellsRtfFromPlainText)
{
    // Leading spaces before {\rtf still count as RTF. A brace followed by "rtf" without the
    // backslash does not.
    EXPECT_TRUE(text::isRtf(QStringLiteral("  {\\rtf1 x}")));
    EXPECT_FALSE(text::isRtf(QStringLiteral("{rtf")));
}

} // namespace
