#pragma once

#include <QString>

namespace text {

/// True when a text is an RTF document (it starts, after blanks, with "{\rtf").
bool isRtf(const QString& text);

/// The readable text of an RTF document: paragraphs and line breaks as line ends, tabs as tabs,
/// hexadecimal and Unicode characters decoded (code page 1252 for 8-bit ones); font, colour and
/// style tables, pictures, objects, field instructions and ignorable destinations left out.
/// Trailing line ends are dropped. A text that is not RTF comes back as it is.
QString rtfToPlainText(const QString& rtf);

} // namespace text
