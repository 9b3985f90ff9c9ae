#include "maillink/KeptMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("KorvaneWeb_");
const QString kMessageSuffix = QStringLiteral(".eml");
const QString kNoteSuffix = QStringLiteral(".txt");
const QString kImportedFolder = QStringLiteral("reimportados");

/// The message identifier as a file name: nothing that leaves the folder or that a file system
/// refuses.
QString safeFileName(const QString& id)
{
    QString name;
    for (QChar c : id)
        name += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    // Cut by bytes, not characters: file systems limit a name to 255 bytes, and the prefix and
    // the suffixes come on top.
    while (name.toUtf8().size() > 180)
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("sem-identificador") : name;
}

/// Makes a folder's new entries durable.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool taken(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

/// Creates a new file (never replacing one) and puts the content on disk.
bool writeNewFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return false;
    }
    return true;
}

/// The name shared by a kept message's files, from the path of any of them.
QString baseOf(const QString& path)
{
    for (const QString& suffix : {kMessageSuffix, kNoteSuffix})
        if (path.endsWith(suffix))
            return path.chopped(suffix.size());
    return path;
}

} // namespace

KeptMessages::KeptMessages(QString folder) : m_folder(std::move(folder))
{
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString KeptMessages::basePath(const QString& messageId) const { return m_folder + kPrefix + safeFileName(messageId); }

QString KeptMessages::keep(const QString& messageId, const QByteArray& message, const QByteArray& cvTexts, const QString& note) const
{
    // Messages without identifier, identifiers that differ only after the cut and resent
    // messages share a name: a kept message never replaces another, it takes the next free suffix.
    const QString base = basePath(messageId);
    for (int n = 1; n <= 10000; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral("_%1").arg(n);
        if (taken(name) || taken(name + kMessageSuffix) || taken(name + kNoteSuffix))
            continue;
        QStringList written;
        auto write = [&](const QString& path, const QByteArray& content) {
            if (!writeNewFile(path, content))
                return false;
            written << path;
            return true;
        };
        // The note last: a note on disk means the message's files are all there.
        const bool ok = (cvTexts.isEmpty() || write(name, cvTexts)) && write(name + kMessageSuffix, message) &&
                        write(name + kNoteSuffix, note.toUtf8());
        if (!ok) {
            for (const QString& path : std::as_const(written))
                QFile::remove(path);
            return {};
        }
        syncFolder(QFileInfo(name).absolutePath());
        return name + kNoteSuffix;
    }
    return {};
}

int KeptMessages::count() const
{
    QSet<QString> names;
    for (const QString& entry : QDir(m_folder).entryList({kPrefix + QLatin1Char('*')}, QDir::Files))
        names << baseOf(entry);
    return int(names.size());
}

bool KeptMessages::setAsideImported(const QString& path)
{
    const QFileInfo info(path);
    const QString base = baseOf(info.absoluteFilePath());
    const QString folder = info.absolutePath() + QLatin1Char('/') + kImportedFolder;
    if (!QDir().mkpath(folder))
        return false;
    bool moved = true;
    for (const QString& file : {base, base + kMessageSuffix, base + kNoteSuffix}) {
        if (!QFileInfo::exists(file))
            continue;
        const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        QFile::remove(target);  // an earlier re-import of a message of the same name
        moved = QFile::rename(file, target) && moved;
    }
    return moved;
}
