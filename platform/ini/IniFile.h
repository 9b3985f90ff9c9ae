#pragma once

#include <QString>
#include <QStringList>

namespace ini {

/// A classic INI file: sections of key=value lines, names compared without regard to case.
///
/// Every read looks at the file as it is on disk now and every write reaches the disk before it
/// returns, so two objects on the same file (or another program) always see each other's changes.
/// Comments, blank lines and the order of sections and keys survive a write.
class IniFile final {
public:
    /// File names are matched without regard to case, as on the desktops the files come from:
    /// "AP001.ini" opens an existing "AP001.INI".
    explicit IniFile(const QString& path);

    /// The existing file whose name matches `path` without regard to case, or `path` itself.
    static QString resolveCase(const QString& path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    /// The stored text read as a decimal integer; the default when the key is missing or not a number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    /// True when the stored integer is not 0; the default when the key is missing or not a number.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const;

    /// Writes the value at once; throws std::runtime_error when the file cannot be written. A value
    /// the key already holds (as read back: stored values are read without surrounding spaces)
    /// leaves the file untouched.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);  // "1" or "0"
    void deleteKey(const QString& section, const QString& key);

    /// Nothing is held back, so there is nothing to flush; kept for callers that flush by habit.
    void updateFile() {}

private:
    QStringList loadLines() const;
    void saveLines(const QStringList& lines) const;

    QString m_path;
};

} // namespace ini
