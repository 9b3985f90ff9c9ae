#pragma once

#include "persondata/PersonData.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace persondata {

/// The machine-readable form of a person's data (layout in docs/person-data.md): each part
/// under the title the candidate window gives it, each value under its field's label.
QByteArray toJson(const PersonData& person, const QDateTime& madeAt, const QStringList& packedFiles);

/// The same, readable: an HTML page of tables, one per part, for the PDF.
QString toHtml(const PersonData& person, const QDateTime& madeAt);

/// Prints `html` to a PDF (A4), in memory.
QByteArray pdfOf(const QString& html, const QString& title);

struct ExportResult {
    bool ok = false;
    QString error;
    QStringList missingFiles;  // files his rows name that were not found on the disk
};

/// Writes the person's data to `destination`: a ZIP archive when it ends in ".zip", else a
/// folder (created when missing). Either way "dados.json", "dados.pdf" and, under "arquivos/",
/// copies of his files. A ZIP is written beside its final name and put in place when whole.
ExportResult exportPerson(const PersonData& person, const QString& destination, const QDateTime& madeAt);

} // namespace persondata
