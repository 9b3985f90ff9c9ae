#pragma once

#include <QString>
#include <QStringList>

/// The options of a list-type field, kept as one text with the options separated by ";".
///
/// While the text holds a ";", the part before it is one option (an empty part gives an empty
/// option); what remains after the last ";" is one more option only when it is not empty. No
/// blanks are trimmed. "a;b;c" gives three options, "a;b;" two, ";a" an empty one and "a".
QStringList splitOptionList(const QString& text);
