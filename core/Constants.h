#pragma once

#include <QHash>
#include <QString>

/// The named texts of the program in the base language (Portuguese, 1046), keyed by their
/// 11-character names (ERR..., MSG..., TXT...).
const QHash<QString, QString>& baseConstants();

/// The text of a named constant in the current language. Throws std::out_of_range for a name
/// that is not in the table: a missing name is a programming error, not something to show.
QString ConstantText(const QString& name);
