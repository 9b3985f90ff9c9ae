/*
 * Decides whether a path may be handed to the desktop's associated program, then opens it through
 * Services. checkDocument checks that the path exists and resolves to a regular file. Both the
 * given name and the resolved name must carry an allowed suffix, and the content must not sniff as
 * a program. openDocument runs that check, opens only the resolved path, and reports a missing
 * file and a refused one with different texts.
 */
#include "platform/ui/DocumentOpening.h"

#include "platform/i18n/ApplicationTranslations.h"
#include "platform/ui/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace ui {

namespace {

bool typeAllowed(const QString& fileName, DocumentKinds kinds)
{
    static const QStringList documents{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("rtf"),
                                       QStringLiteral("odt"), QStringLiteral("txt"), QStringLiteral("pdf")};
    static const QStringList pictures{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("png")};
    static const QStringList html{QStringLiteral("htm"), QStringLiteral("html")};
    // Suffix after the last dot, lower-cased: "CV.Final.PDF" gives "pdf", allowed under Documents.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return (kinds.testFlag(DocumentKind::Documents) && documents.contains(suffix))
           || (kinds.testFlag(DocumentKind::Pictures) && pictures.contains(suffix))
           || (kinds.testFlag(DocumentKind::Html) && html.contains(suffix));
}

/// Content that a desktop would run or launch rather than show, whatever the file is called.
bool isProgram(const QString& path)
{
    // Detected from the file's bytes, so a renamed executable is still caught. inherits also
    // matches subtypes of each listed type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    static const char* const programs[] = {"application/x-executable", "application/x-sharedlib",
                                           "application/x-pie-executable", "application/x-shellscript",
                                           "application/x-desktop", "application/x-msdownload",
                                           "application/x-ms-dos-executable", "application/x-mach-binary",
                                           "application/x-elf"};
    for (const char* p : programs)
        if (type.inherits(QString::fromLatin1(p)))
            return true;
    return false;
}

} // namespace

DocumentCheck checkDocument(const QString& path, DocumentKinds kinds)
{
    if (path.trimmed().isEmpty())
        return DocumentCheck::Missing;
    const QFileInfo info(path);
    if (!info.exists())
        return DocumentCheck::Missing;
    // Resolves links; an empty result means resolution failed and is refused as NotARegularFile.
    const QString target = info.canonicalFilePath();
    const QFileInfo real(target);
    if (target.isEmpty() || !real.isFile())
        return DocumentCheck::NotARegularFile;
    // Both names are checked: a link "cv.pdf" pointing at "run.sh" is refused because the real
    // name is "run.sh".
    if (!typeAllowed(info.fileName(), kinds) || !typeAllowed(real.fileName(), kinds) || isProgram(target))
        return DocumentCheck::RefusedType;
    return DocumentCheck::Ok;
}

bool openDocument(Services& services, const QString& path, DocumentKinds kinds, const QString& missingText)
{
    switch (checkDocument(path, kinds)) {
    case DocumentCheck::Ok:
        // Opens the resolved path that was checked, not the path as given.
        return services.openWithAssociatedProgram(QFileInfo(path).canonicalFilePath());
    case DocumentCheck::Missing:
        services.showMessage(missingText);
        return false;
    case DocumentCheck::NotARegularFile:
    case DocumentCheck::RefusedType:
        break;
    }
    // NotARegularFile and RefusedType share this one warning, showing the path with native
    // separators.
    services.showWarning(QCoreApplication::translate(i18n::kPlatformContext, "The file is not a document that can be opened: %1")
                             .arg(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace ui
