#pragma once

#include <QString>
#include <QStringList>

class QDate;

/// Pieces of SQL text that the consultations write from values instead of binding them: each
/// piece is written so that no value can change what the statement does.
namespace sqltext {

/// The value between single quotes, its own quotes doubled: 'O''Brien'.
QString quoteLiteral(const QString& value);

/// A date in the month/day/year form that Firebird reads, between quotes: '09/30/2003'.
QString dateLiteral(const QDate& date);

/// The value as it goes inside a LIKE pattern: the wildcards % and _ and the escape character
/// itself are preceded by the escape character, so they match only themselves. Quotes are not
/// touched (quoteLiteral does that).
QString escapeLikeValue(const QString& value);
/// Whether a value needs escapeLikeValue() (and an ESCAPE clause) to stay literal.
bool needsLikeEscape(const QString& value);
/// The escape character used by escapeLikeValue(), and the clause that names it.
inline constexpr char16_t kLikeEscape = u'\\';
QString likeEscapeClause();  // " ESCAPE '\'"

/// A column alias from a label (language files supply them): the label itself when it is a plain
/// identifier the server takes unquoted, else the label between double quotes, its own double
/// quotes doubled, shortened to what an identifier may hold.
QString safeAlias(const QString& label);
/// Whether a text is an identifier the server takes unquoted (and no reserved word).
bool isPlainIdentifier(const QString& text);

/// Whether a text is a whole number (optional sign, digits only) that fits a 64-bit integer.
bool parseWholeNumber(const QString& text, qint64* value = nullptr);

} // namespace sqltext
