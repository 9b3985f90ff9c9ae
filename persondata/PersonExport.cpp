/*
 * Builds a person's data package in two forms and writes it. toJson and toHtml each walk the same
 * PersonData (header dates, sections, files, import-log blocks), and pdfOf prints the HTML to a
 * PDF in memory. exportPerson then passes both byte arrays to writeZip or writeFolder, chosen by
 * the destination's extension. packedNames alone decides which files are copied and under what
 * name, so the JSON's "No pacote" entries and the packed copies agree index by index. Every file
 * and entry written is narrowed to its owner.
 */
#include "persondata/PersonExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace persondata {

namespace {

// Turns a UTF-8 literal into a QString, so the accented messages and labels below keep their
// letters.
QString str(const char* text) { return QString::fromUtf8(text); }

// Both writers use these names, so a ZIP and a folder hold the same two documents at their root.
const QString kJsonName = QStringLiteral("dados.json");
const QString kPdfName = QStringLiteral("dados.pdf");

// Maps a database value to JSON: dates and times become ISO text, every integer width becomes a
// 64-bit number, floats become doubles and booleans stay booleans. Anything else becomes its
// string, and a null or invalid variant gives JSON null.
QJsonValue jsonOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODate);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    case QMetaType::Bool: return v.toBool();
    default: return v.toString();
    }
}

// The human form for the PDF: dates as day/month/year, date-times with seconds, and null or
// invalid values as an empty cell.
QString shown(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString();
}

/// JSON written member by member, in the order given: the parts as the candidate window orders
/// them, each record's fields as its form does (a QJsonObject would sort them by name).
class OrderedJson {
public:
    /// The text of one scalar value, escaped as JSON escapes it.
    static QByteArray scalar(const QJsonValue& v)
    {
        // QJsonDocument cannot write a bare scalar, so the value is wrapped in a one-element
        // compact array and the brackets are cut off. The string a"b gives ["a\"b"], of which
        // mid(1, size - 2) keeps "a\"b".
        const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }
    // Members are written in list order, each key escaped through scalar and each value already
    // JSON text; a comma follows all but the last. An empty list gives {} on one line.
    static QByteArray object(const QList<QPair<QString, QByteArray>>& members, int depth)
    {
        if (members.isEmpty())
            return "{}";
        // Members sit one level deeper than the braces: at depth 1 they get eight spaces and the
        // closing brace gets four, so callers pass the depth at which the object itself sits.
        const QByteArray inside(4 * (depth + 1), ' ');
        QByteArray out = "{\n";
        for (qsizetype i = 0; i < members.size(); ++i)
            out += inside + scalar(members.at(i).first) + ": " + members.at(i).second + (i + 1 < members.size() ? ",\n" : "\n");
        return out + QByteArray(4 * depth, ' ') + '}';
    }
    // Same layout as object, for items that are already JSON text.
    static QByteArray array(const QList<QByteArray>& items, int depth)
    {
        if (items.isEmpty())
            return "[]";
        const QByteArray inside(4 * (depth + 1), ' ');
        QByteArray out = "[\n";
        for (qsizetype i = 0; i < items.size(); ++i)
            out += inside + items.at(i) + (i + 1 < items.size() ? ",\n" : "\n");
        return out + QByteArray(4 * depth, ' ') + ']';
    }
};

// One record as an object whose keys are its field labels in the row's order; two equal labels
// give two members, since the ordered list keeps both.
QByteArray rowJson(const Row& row, int depth)
{
    QList<QPair<QString, QByteArray>> members;
    for (const Value& v : row)
        members.append({v.label, OrderedJson::scalar(jsonOf(v.value))});
    return OrderedJson::object(members, depth);
}

/// The name a file takes in the package: its place in the list, then its own name.
QString packedName(int index, const PersonFile& file)
{
    // Index 0 of cv.pdf gives arquivos/01-cv.pdf and index 11 gives arquivos/12-cv.pdf. The width
    // is a minimum, so index 99 gives 100-. The prefix keeps two files with the same name apart.
    return QStringLiteral("arquivos/%1-%2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(QFileInfo(file.path).fileName());
}

/// Whether a copy of the file goes into his package: his own files only. A merged document that
/// also holds others' letters, or a file another candidate shares, is listed but not handed over.
bool isHisAlone(const PersonFile& f) { return f.exists && f.otherCandidates == 0 && f.keptBecause.isEmpty(); }

// One entry per file, aligned with person.files: the packed name for files isHisAlone accepts, an
// empty string for the rest. writeZip, writeFolder and toJson all test emptiness at the same
// index.
QStringList packedNames(const PersonData& person)
{
    QStringList names;
    for (int i = 0; i < person.files.size(); ++i)
        names.append(isHisAlone(person.files.at(i)) ? packedName(i, person.files.at(i)) : QString());
    return names;
}

// HTML-escapes the text and turns each line break into <br>, so multi-line values and log lines
// keep their lines in the PDF.
QString escaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }

// zip_discard frees the handle without writing the archive; the unique_ptr uses it on every return
// that comes before a successful zip_close.
struct ZipCloser {
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};

/// Adds an entry readable by its owner alone once unpacked: it is a person's data.
bool addEntry(zip_t* archive, const QString& name, zip_source_t* source)
{
    // ZIP_FL_OVERWRITE replaces an entry already under this name. On failure libzip does not take
    // the source, so it is freed here, its buffer included.
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    // The Unix mode of a regular file readable and writable by its owner; for ZIP_OPSYS_UNIX the
    // mode goes in the upper 16 bits of the external attributes.
    constexpr zip_uint32_t kRegularFileOwnerOnly = 0100600;
    return zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, kRegularFileOwnerOnly << 16) == 0;
}

// Read and write for the owner alone, used for every file and entry written below.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool addBuffer(zip_t* archive, const QString& name, const QByteArray& data)
{
    // libzip copies nothing until the archive is closed: the buffer is given over to it.
    void* copy = std::malloc(size_t(data.size()) + 1);
    if (!copy)
        return false;
    std::memcpy(copy, data.constData(), size_t(data.size()));
    // The last argument hands the buffer to libzip, which frees it together with the source; only
    // when no source can be made is it freed here.
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
    if (!source) {
        std::free(copy);
        return false;
    }
    return addEntry(archive, name, source);
}

bool addFile(zip_t* archive, const QString& name, const QString& path)
{
    // Start 0 and length -1 take the whole file. libzip reads it only at zip_close, so the file
    // must still be there then.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source)
        return false;
    return addEntry(archive, name, source);
}

// The text of the archive's last error, for ExportResult.
QString zipError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

ExportResult writeZip(const PersonData& person, const QString& destination, const QByteArray& json, const QByteArray& pdf)
{
    ExportResult result;
    // The archive is built under the destination plus ".parcial" and renamed over the destination
    // only after zip_close succeeds, so a failed export never leaves a half-written file under the
    // final name. A partial file left by an earlier run is removed first.
    const QString partial = destination + QStringLiteral(".parcial");
    QFile::remove(partial);
    {
        // Made his owner's alone before a byte is written: libzip keeps the rights of the file.
        QFile empty(partial);
        if (!empty.open(QIODevice::WriteOnly) || !empty.setPermissions(kOwnerOnly)) {
            result.error = str("não foi possível gravar %1").arg(destination);
            return result;
        }
    }
    int error = 0;
    // ZIP_TRUNCATE makes libzip treat the file just created as empty rather than reading it as an
    // archive.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_error_t e;
        // zip_open reports failure as a bare code; a zip_error_t turns it into text.
        zip_error_init_with_code(&e, error);
        result.error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return result;
    }
    const QStringList names = packedNames(person);
    // The JSON and PDF go first. The loop stops at the first file that cannot be added and skips
    // files with no packed name.
    bool ok = addBuffer(archive.get(), kJsonName, json) && addBuffer(archive.get(), kPdfName, pdf);
    for (int i = 0; ok && i < person.files.size(); ++i)
        if (!names.at(i).isEmpty())
            ok = addFile(archive.get(), names.at(i), person.files.at(i).path);
    if (!ok) {
        result.error = zipError(archive.get());
        // The archive is discarded before the partial file is removed, so nothing is written to it
        // afterward.
        archive.reset();
        QFile::remove(partial);
        return result;
    }
    // zip_close writes the whole archive; on failure the archive is still ours to discard.
    if (zip_close(archive.get()) < 0) {
        result.error = zipError(archive.get());
        archive.reset();
        QFile::remove(partial);
        return result;
    }
    // On success zip_close has already freed the archive, so the pointer is let go rather than
    // discarded a second time.
    archive.release();
    QFile::setPermissions(partial, kOwnerOnly);
    // QFile::rename does not replace an existing file, so an earlier export under this name is
    // removed first.
    QFile::remove(destination);
    if (!QFile::rename(partial, destination)) {
        QFile::remove(partial);
        result.error = str("não foi possível gravar %1").arg(destination);
        return result;
    }
    result.ok = true;
    return result;
}

// QSaveFile writes to a temporary file and commit puts it in place. A short write stops the chain,
// and a QSaveFile that is never committed is discarded, leaving any earlier file as it was.
bool writeWhole(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.setPermissions(kOwnerOnly) && f.write(data) == data.size() && f.commit();
}

ExportResult writeFolder(const PersonData& person, const QString& destination, const QByteArray& json, const QByteArray& pdf)
{
    ExportResult result;
    QDir dir(destination);
    // made is taken before mkpath, so only a folder this call creates gets owner-only rights at
    // the end.
    const bool made = !dir.exists();
    // mkpath creates the destination and its arquivos subfolder together, and it also succeeds
    // when they already exist.
    if (!dir.mkpath(QStringLiteral("arquivos"))) {
        result.error = str("não foi possível criar a pasta %1").arg(destination);
        return result;
    }
    if (!writeWhole(dir.filePath(kJsonName), json) || !writeWhole(dir.filePath(kPdfName), pdf)) {
        result.error = str("não foi possível gravar na pasta %1").arg(destination);
        return result;
    }
    const QStringList names = packedNames(person);
    for (int i = 0; i < person.files.size(); ++i) {
        if (names.at(i).isEmpty())
            continue;
        const QString target = dir.filePath(names.at(i));
        // QFile::copy does not overwrite, so a copy left by an earlier export is removed first.
        QFile::remove(target);
        if (!QFile::copy(person.files.at(i).path, target)) {
            result.error = str("não foi possível copiar %1").arg(person.files.at(i).path);
            return result;
        }
        QFile::setPermissions(target, kOwnerOnly);
    }
    // A folder made for him is his owner's alone; one the operator chose keeps its rights.
    const QFileDevice::Permissions ownerFolder = kOwnerOnly | QFileDevice::ExeOwner;
    QFile::setPermissions(dir.filePath(QStringLiteral("arquivos")), ownerFolder);
    if (made)
        QFile::setPermissions(destination, ownerFolder);
    result.ok = true;
    return result;
}

} // namespace

QByteArray toJson(const PersonData& person, const QDateTime& madeAt, const QStringList& packedFiles)
{
    // An invalid date becomes an invalid QVariant, and so JSON null.
    const auto date = [](const QDate& d) { return OrderedJson::scalar(jsonOf(d.isValid() ? QVariant(d) : QVariant())); };
    // The fixed header members come first, in this order; versao is the package format's number.
    QList<QPair<QString, QByteArray>> root = {
        {QStringLiteral("formato"), OrderedJson::scalar(QStringLiteral("korvane-dados-do-titular"))},
        {QStringLiteral("versao"), OrderedJson::scalar(1)},
        {QStringLiteral("gerado_em"), OrderedJson::scalar(madeAt.toString(Qt::ISODate))},
        {QStringLiteral("codigo_do_candidato"), OrderedJson::scalar(person.candidate)},
        {QStringLiteral("data_do_consentimento"), date(person.consent)},
        {QStringLiteral("ultimo_contato"), date(person.lastContact)},
    };
    for (const Section& s : person.sections) {
        // The personal-data section is one record, written as a single object, or null when it has
        // none. Every other section is an array of records at depth 2, because the array sits at
        // depth 1.
        if (s.key == QLatin1String("dados_pessoais")) {
            root.append({s.title, s.rows.isEmpty() ? QByteArray("null") : rowJson(s.rows.first(), 1)});
            continue;
        }
        QList<QByteArray> rows;
        for (const Row& r : s.rows)
            rows.append(rowJson(r, 2));
        root.append({s.title, OrderedJson::array(rows, 1)});
    }
    QList<QByteArray> files;
    for (int i = 0; i < person.files.size(); ++i) {
        const PersonFile& f = person.files.at(i);
        // packedFiles is indexed like person.files. An index past its end, or an empty name, means
        // the file was not copied and is written as null.
        const bool packed = i < packedFiles.size() && !packedFiles.at(i).isEmpty();
        files.append(OrderedJson::object({{str("Tipo"), OrderedJson::scalar(fileKindName(f.kind))},
                                          {str("Caminho"), OrderedJson::scalar(f.path)},
                                          {str("Encontrado"), OrderedJson::scalar(f.exists)},
                                          {str("No pacote"), OrderedJson::scalar(packed ? QJsonValue(packedFiles.at(i)) : QJsonValue())}},
                                         2));
    }
    root.append({str("Arquivos"), OrderedJson::array(files, 1)});
    QList<QByteArray> logs;
    for (const LogBlock& b : person.importLogBlocks) {
        QList<QByteArray> lines;
        for (const QString& l : b.lines)
            lines.append(OrderedJson::scalar(l));
        // The lines are at depth 3 because their array sits inside a log object at depth 2.
        logs.append(OrderedJson::object({{str("Arquivo"), OrderedJson::scalar(b.file)}, {str("Linhas"), OrderedJson::array(lines, 3)}}, 2));
    }
    root.append({str("Registros de importação"), OrderedJson::array(logs, 1)});
    // The trailing newline ends the file's last line.
    return OrderedJson::object(root, 0) + '\n';
}

QString toHtml(const PersonData& person, const QDateTime& madeAt)
{
    // Each record is a table of its own, a field per line: a record of seven fields laid out as
    // seven columns breaks words and dates on an A4 page.
    const auto record = [](const Row& row) {
        QString t = QStringLiteral("<table class=\"record\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">");
        for (const Value& v : row)
            t += QStringLiteral("<tr><th width=\"32%\">") + escaped(v.label) + QStringLiteral("</th><td>") + escaped(shown(v.value)) +
                 QStringLiteral("</td></tr>");
        // The text engine keeps no margin after a table: a small blank line parts two records.
        return t + QStringLiteral("</table><p class=\"gap\">&nbsp;</p>");
    };
    // Each heading is preceded by the same small blank line that parts records.
    const auto heading = [](const QString& title) { return QStringLiteral("<p class=\"gap\">&nbsp;</p><h2>") + escaped(title) + QStringLiteral("</h2>"); };
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>"
                                  "body{font-family:sans-serif;font-size:9pt} h1{font-size:14pt;margin-bottom:6pt}"
                                  "h2{font-size:11pt;margin-top:14pt;margin-bottom:4pt}"
                                  "table.record{border-collapse:collapse;margin-bottom:8pt}"
                                  "th,td{border:1px solid #999;vertical-align:top} th{background:#ececec;text-align:left;font-weight:normal}"
                                  "p{margin-top:2pt;margin-bottom:2pt} p.gap{font-size:4pt;margin:0}"
                                  "</style></head><body>");
    // Every text taken from the data is escaped, so a name holding < or & is shown as typed and
    // not read as markup.
    html += str("<h1>Dados do titular: %1</h1>").arg(escaped(person.name));
    html += str("<p>Código do candidato %1. Gerado em %2.").arg(person.candidate).arg(madeAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    if (person.consent.isValid())
        html += str(" Consentimento em %1.").arg(person.consent.toString(QStringLiteral("dd/MM/yyyy")));
    if (person.lastContact.isValid())
        html += str(" Último contato em %1.").arg(person.lastContact.toString(QStringLiteral("dd/MM/yyyy")));
    html += QStringLiteral("</p>");
    // Sections appear in their PersonData order; an empty one gets a line saying it has no
    // records, rather than a bare heading.
    for (const Section& s : person.sections) {
        html += heading(s.title);
        if (s.rows.isEmpty())
            html += str("<p>Nenhum registro.</p>");
        for (const Row& r : s.rows)
            html += record(r);
    }
    html += heading(str("Arquivos"));
    if (person.files.isEmpty())
        html += str("<p>Nenhum arquivo.</p>");
    for (const PersonFile& f : person.files)
        html += QStringLiteral("<p>") + escaped(fileKindName(f.kind)) + QStringLiteral(": ") + escaped(f.path) +
                (f.exists ? QString() : str(" (não encontrado)")) + QStringLiteral("</p>");
    html += heading(str("Registros de importação"));
    if (person.importLogBlocks.isEmpty())
        html += str("<p>Nenhum registro.</p>");
    for (const LogBlock& b : person.importLogBlocks)
        html += QStringLiteral("<p><i>") + escaped(b.file) + QStringLiteral("</i><br>") + escaped(b.lines.join(QLatin1Char('\n'))) +
                QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

QByteArray pdfOf(const QString& html, const QString& title)
{
    // Drawn in memory: no copy of his data is left on the disk on the way.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in this inner block, so it is gone before the buffer's bytes are
        // returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Korvane"));
        // A4, with 15 mm margins on every side.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    return pdf;
}

ExportResult exportPerson(const PersonData& person, const QString& destination, const QDateTime& madeAt)
{
    ExportResult result;
    for (const PersonFile& f : person.files)
        if (!f.exists)
            result.missingFiles.append(f.path);
    // The destination's parent folder is made first; for a folder destination, writeFolder makes
    // the last level itself.
    if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
        result.error = str("não foi possível gravar em %1").arg(QFileInfo(destination).absolutePath());
        return result;
    }
    const QByteArray pdf = pdfOf(toHtml(person, madeAt), str("Dados do titular %1").arg(person.candidate));
    const QByteArray json = toJson(person, madeAt, packedNames(person));
    // Missing files are gathered before writing. The writers replace result wholesale, so the list
    // is saved here and put back after.
    const QStringList missing = result.missingFiles;
    // A case-insensitive .zip ending picks the archive; anything else is treated as a folder.
    result = destination.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? writeZip(person, destination, json, pdf)
                                                                               : writeFolder(person, destination, json, pdf);
    result.missingFiles = missing;
    return result;
}

} // namespace persondata
