#include "core/ProgramFiles.h"

#include "core/TextRoutines.h"
#include "platform/ini/IniFile.h"
#include "platform/services/MessageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString runningProgram()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

/// The stamp's opening bytes, assembled at run time so that they occur in a program file only
/// where the build stamped the version (see app/VersionStamp.cpp.in).
QByteArray stampMarker()
{
    QByteArray m("\x7f" "KRV");
    m += "FILEVERSION";
    m += '\x01';
    return m;
}

/// The version text that follows the stamp's opening bytes; empty when there is no stamp.
QString versionInStamp(QByteArrayView bytes)
{
    const QByteArray marker = stampMarker();
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const qsizetype end = bytes.indexOf('\x02', start);
    if (end < 0 || end - start > 64)
        return QStringLiteral("1.0.0.0"); // a stamp that cannot be read
    return QString::fromLatin1(bytes.sliced(start, end - start).toByteArray());
}

} // namespace

// The running program's own stamp, when it links one (the program does, tools and tests do not).
// Reading it where it lies in memory spares the start-up a search through the whole program file
// (tens of megabytes, most of them read from disk for this alone); the bytes are the same.
extern "C" const char korvaneVersionStamp[] __attribute__((weak));

QString AppDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString GetFileVersion(const QString& fileName)
{
    if (fileName.isEmpty() && korvaneVersionStamp != nullptr)
        return versionInStamp(QByteArrayView(static_cast<const char*>(korvaneVersionStamp)));
    QFile file(fileName.isEmpty() ? runningProgram() : fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar* data = file.map(0, file.size());
    QByteArray copy;
    QByteArrayView bytes;
    if (data) {
        bytes = QByteArrayView(reinterpret_cast<const char*>(data), file.size());
    } else {
        copy = file.readAll();
        bytes = copy;
    }
    return versionInStamp(bytes);
}

std::unique_ptr<ini::IniFile> OpenIniFile(const QString& requested, bool showMessages, MessageService* messages)
{
    const QString path = ini::IniFile::resolveCase(requested);
    if (!QFileInfo::exists(path)) {
        if (showMessages && messages)
            messages->showMessage(QStringLiteral("Não foi possível localizar o arquivo ") + requested + QLatin1Char('.'));
        return nullptr;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        if (showMessages && messages)
            messages->showMessage(QStringLiteral("Erro ao tentar abrir arquivo ") + requested + QLatin1Char('.'));
        return nullptr;
    }
    return std::make_unique<ini::IniFile>(path);
}

void AppendLogLine(const QString& fileName, const QString& line)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    f.write((line + QLatin1Char('\n')).toUtf8());
}
