#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace rtf {

/// A text of the merge engine that reaches an operator (an error), written in English and
/// translated into the interface language in the context "rtf".
QString rtfText(const char* english);

/// A text as RTF that a reader shows literally: \, { and } escaped, characters beyond ASCII as
/// \uN?, line breaks (CR, LF, CR LF) as paragraphs, tabs as \tab, other control characters
/// dropped. Nothing in the result is read as a control word of the document around it.
QByteArray escapeText(const QString& text);

/// A value as text: dates dd/mm/yyyy, numbers with decimals as "0.00", booleans "True" and
/// "False", null as nothing. `format` (may be empty) is a date picture ("mm/yyyy"), a number
/// picture ("#,##0.00"), a pair for booleans ("Sim/Não"), or "upper" / "lower" for texts.
/// Throws std::invalid_argument when the format does not suit the value.
QString formatValue(const QVariant& value, const QString& format = {});

} // namespace rtf
