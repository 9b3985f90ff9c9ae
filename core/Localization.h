#pragma once

#include <QHash>
#include <QString>

namespace i18n {
class LanguageManager;
}

/// The base language of the program: Portuguese (Brazil).
constexpr int kBaseLanguage = 1046;

/// The named texts in the base language, keyed by their 11-character names (ERR..., MSG..., TXT...).
const QHash<QString, QString>& baseConstants();

/// The base language's texts of the platform (the general error box, the data layer's texts an
/// operator may see), keyed by context + "|" + English text.
QHash<QString, QString> basePlatformTexts();

/// The file choosers' own texts in the interface's language (the "[files]" section of a language
/// file, keyed by the Portuguese text): a kind of file ("Imagens", "Todos os Arquivos"), the title
/// of a chooser that picks a file to open, and the filter of documents (every kind of document
/// first, then Word and plain text ones, then any file).
QString fileKindText(const char* portuguese);
QString chooseFileTitle();
QString documentFilter();

/// The program's language manager, shared by every window.
i18n::LanguageManager& Languages();

/// The text of a named constant in the current language. Throws std::out_of_range for a name
/// missing from the table: a missing name is a programming error, not something to show.
QString ConstantText(const QString& name);
