/*
 * Turns a failed QFileDevice into a short translated reason. It checks the path on disk first,
 * then the device's error kind, then the errno left by the failing system call. When none of these
 * matches, it falls back to Qt's own error string.
 */
#include "platform/text/FileProblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace text {

namespace {

QString platformText(const char* text) { return QCoreApplication::translate("Platform", text); }

} // namespace

QString fileProblem(const QFileDevice& file)
{
    const QFileInfo info(file.fileName());
    // This is checked before the error kind, so a folder is reported whatever error the device
    // holds.
    if (info.isDir())
        return platformText("it is a folder, not a file");
    switch (file.error()) {
    case QFileDevice::OpenError:
        // The isSymLink test keeps a dangling link from being called missing; such a link falls
        // through to the later checks.
        if (!info.exists() && !info.isSymLink() && !info.absoluteDir().exists())
            return platformText("its folder does not exist");
        if (!info.exists() && !info.isSymLink())
            return platformText("the file does not exist");
        break;
    case QFileDevice::PermissionsError:
        return platformText("no permission to use it");
    case QFileDevice::ResourceError:
    case QFileDevice::WriteError:
        if (errno == ENOSPC)
            return platformText("the disk is full");
        break;
    default:
        break;
    }
    // EACCES can come with either error kind, so it gets the permission text even when the kind
    // alone did not match.
    if ((file.error() == QFileDevice::OpenError || file.error() == QFileDevice::PermissionsError) && errno == EACCES)
        return platformText("no permission to use it");
    return file.errorString();
}

} // namespace text
