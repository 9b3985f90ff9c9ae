#pragma once

#include <QFlags>
#include <QString>

namespace ui {

class Services;

/// The kinds of file a window may hand to the program the desktop associates with them.
enum class DocumentKind {
    Documents = 0x1,  // doc, docx, rtf, odt, txt, pdf
    Pictures = 0x2,   // bmp, gif, jpg, jpeg, png
    Html = 0x4,       // htm, html: listings the program writes itself
};
Q_DECLARE_FLAGS(DocumentKinds, DocumentKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(DocumentKinds)

enum class DocumentCheck {
    Ok,
    Missing,        // nothing there
    NotARegularFile,  // a folder, a device, a socket ...
    RefusedType,    // a type not asked for, or content that is a program or a script
};

/// Whether a path (which may come from a web CV) names a document the desktop may open: an
/// existing regular file whose name, and the name of the file a link points to, carry one of the
/// document types of `kinds`, and whose content is not a program, a script or a launcher.
DocumentCheck checkDocument(const QString& path, DocumentKinds kinds);

/// Opens a document with its associated program through the desktop service. A missing file
/// shows `missingText`; any other refusal shows the platform's refusal text; nothing is run
/// then. True when the desktop took the file.
bool openDocument(Services& services, const QString& path, DocumentKinds kinds, const QString& missingText);

} // namespace ui
