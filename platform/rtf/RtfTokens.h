#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace rtf {

/// One piece of an RTF file: a brace, a control word or symbol, or one character of text.
/// Every token keeps the bytes it came from, so a document can be written back unchanged.
struct Token {
    enum class Kind : quint8 { GroupOpen, GroupClose, Control, Text };
    Kind kind = Kind::Control;
    int begin = 0;  // byte range in the source
    int end = 0;
    char32_t ch = 0;         // the character a Text token shows (a break for paragraph marks)
    bool visible = false;    // text of the document body, headers or footers (not of a table or a picture)
    bool content = false;    // a control word that puts something on the page (\par, \tab, \cell ...)
    bool paragraph = false;  // the \par of a paragraph
    bool delimited = true;   // a control word followed by its space, or not a control word
};

/// The character standing for a break (paragraph, line, cell, row, page) in the visible text.
constexpr char32_t kBreak = U'\n';

/// Splits RTF into tokens. Characters written as \'hh use the document's code page
/// (\ansicpgN, Windows-1252 when none), \uN characters swallow their \ucN fallback.
/// Groups of tables, pictures and every \* destination are marked invisible.
std::vector<Token> tokenize(const QByteArray& rtf);

} // namespace rtf
