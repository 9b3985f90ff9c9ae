#include "persondata/PersonExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

QString str(const char* text) { return QString::fromUtf8(text); }

const QString kJsonName = QStringLiteral("dados.json");
const QString kPdfName = QStringLiteral("dados.pdf");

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

QJsonObject rowObject(const Row& row)
{
    QJsonObject o;
    for (const Value& v : row)
        o.insert(v.label, jsonOf(v.value));
    return o;
}

/// The name a file takes in the package: its place in the list, then its own name.
QString packedName(int index, const PersonFile& file)
{
    return QStringLiteral("arquivos/%1-%2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(QFileInfo(file.path).fileName());
}

QStringList packedNames(const PersonData& person)
{
    QStringList names;
    for (int i = 0; i < person.files.size(); ++i)
        names.append(person.files.at(i).exists ? packedName(i, person.files.at(i)) : QString());
    return names;
}

QString escaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }

struct ZipCloser {
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};

bool addBuffer(zip_t* archive, const QString& name, const QByteArray& data)
{
    // libzip copies nothing until the archive is closed: the buffer is given over to it.
    void* copy = std::malloc(size_t(data.size()) + 1);
    if (!copy)
        return false;
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
    if (!source) {
        std::free(copy);
        return false;
    }
    if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

bool addFile(zip_t* archive, const QString& name, const QString& path)
{
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source)
        return false;
    if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

QString zipError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

ExportResult writeZip(const PersonData& person, const QString& destination, const QByteArray& json, const QByteArray& pdf)
{
    ExportResult result;
    const QString partial = destination + QStringLiteral(".parcial");
    QFile::remove(partial);
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        result.error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return result;
    }
    const QStringList names = packedNames(person);
    bool ok = addBuffer(archive.get(), kJsonName, json) && addBuffer(archive.get(), kPdfName, pdf);
    for (int i = 0; ok && i < person.files.size(); ++i)
        if (!names.at(i).isEmpty())
            ok = addFile(archive.get(), names.at(i), person.files.at(i).path);
    if (!ok) {
        result.error = zipError(archive.get());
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
    archive.release();
    QFile::remove(destination);
    if (!QFile::rename(partial, destination)) {
        QFile::remove(partial);
        result.error = str("não foi possível gravar %1").arg(destination);
        return result;
    }
    result.ok = true;
    return result;
}

bool writeWhole(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

ExportResult writeFolder(const PersonData& person, const QString& destination, const QByteArray& json, const QByteArray& pdf)
{
    ExportResult result;
    QDir dir(destination);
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
        QFile::remove(target);
        if (!QFile::copy(person.files.at(i).path, target)) {
            result.error = str("não foi possível copiar %1").arg(person.files.at(i).path);
            return result;
        }
    }
    result.ok = true;
    return result;
}

} // namespace

QByteArray toJson(const PersonData& person, const QDateTime& madeAt, const QStringList& packedFiles)
{
    QJsonObject root;
    root.insert(QStringLiteral("formato"), QStringLiteral("korvane-dados-do-titular"));
    root.insert(QStringLiteral("versao"), 1);
    root.insert(QStringLiteral("gerado_em"), madeAt.toString(Qt::ISODate));
    root.insert(QStringLiteral("codigo_do_candidato"), person.candidate);
    root.insert(QStringLiteral("data_do_consentimento"), jsonOf(person.consent.isValid() ? QVariant(person.consent) : QVariant()));
    root.insert(QStringLiteral("ultimo_contato"), jsonOf(person.lastContact.isValid() ? QVariant(person.lastContact) : QVariant()));
    for (const Section& s : person.sections) {
        if (s.key == QLatin1String("dados_pessoais")) {
            root.insert(s.title, s.rows.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(rowObject(s.rows.first())));
            continue;
        }
        QJsonArray rows;
        for (const Row& r : s.rows)
            rows.append(rowObject(r));
        root.insert(s.title, rows);
    }
    QJsonArray files;
    for (int i = 0; i < person.files.size(); ++i) {
        const PersonFile& f = person.files.at(i);
        QJsonObject o;
        o.insert(str("Tipo"), fileKindName(f.kind));
        o.insert(str("Caminho"), f.path);
        o.insert(str("Encontrado"), f.exists);
        o.insert(str("No pacote"), i < packedFiles.size() && !packedFiles.at(i).isEmpty() ? QJsonValue(packedFiles.at(i)) : QJsonValue());
        files.append(o);
    }
    root.insert(str("Arquivos"), files);
    QJsonArray logs;
    for (const LogBlock& b : person.importLogBlocks) {
        QJsonObject o;
        o.insert(str("Arquivo"), b.file);
        o.insert(str("Linhas"), QJsonArray::fromStringList(b.lines));
        logs.append(o);
    }
    root.insert(str("Registros de importação"), logs);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString toHtml(const PersonData& person, const QDateTime& madeAt)
{
    QString html;
    html += QStringLiteral("<html><head><meta charset=\"utf-8\"><style>"
                           "body{font-family:sans-serif;font-size:9pt} h1{font-size:14pt} h2{font-size:11pt;margin-top:12pt}"
                           "td,th{border:1px solid #999;padding:2px 4px;vertical-align:top} th{background:#e8e8e8;text-align:left}"
                           "</style></head><body>");
    html += str("<h1>Dados do titular: %1</h1>").arg(escaped(person.name));
    html += str("<p>Código do candidato %1. Gerado em %2.").arg(person.candidate).arg(madeAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    if (person.consent.isValid())
        html += str(" Consentimento em %1.").arg(person.consent.toString(QStringLiteral("dd/MM/yyyy")));
    if (person.lastContact.isValid())
        html += str(" Último contato em %1.").arg(person.lastContact.toString(QStringLiteral("dd/MM/yyyy")));
    html += QStringLiteral("</p>");
    for (const Section& s : person.sections) {
        html += QStringLiteral("<h2>") + escaped(s.title) + QStringLiteral("</h2>");
        if (s.rows.isEmpty()) {
            html += str("<p>Nenhum registro.</p>");
            continue;
        }
        html += QStringLiteral("<table cellspacing=\"0\" width=\"100%\">");
        if (s.key == QLatin1String("dados_pessoais")) {
            // One record: a line per field.
            for (const Value& v : s.rows.first())
                html += QStringLiteral("<tr><th width=\"30%\">") + escaped(v.label) + QStringLiteral("</th><td>") + escaped(shown(v.value)) +
                        QStringLiteral("</td></tr>");
        } else {
            html += QStringLiteral("<tr>");
            for (const Value& v : s.rows.first())
                html += QStringLiteral("<th>") + escaped(v.label) + QStringLiteral("</th>");
            html += QStringLiteral("</tr>");
            for (const Row& r : s.rows) {
                html += QStringLiteral("<tr>");
                for (const Value& v : r)
                    html += QStringLiteral("<td>") + escaped(shown(v.value)) + QStringLiteral("</td>");
                html += QStringLiteral("</tr>");
            }
        }
        html += QStringLiteral("</table>");
    }
    html += str("<h2>Arquivos</h2>");
    if (person.files.isEmpty())
        html += str("<p>Nenhum arquivo.</p>");
    for (const PersonFile& f : person.files)
        html += QStringLiteral("<p>") + escaped(fileKindName(f.kind)) + QStringLiteral(": ") + escaped(f.path) +
                (f.exists ? QString() : str(" (não encontrado)")) + QStringLiteral("</p>");
    html += str("<h2>Registros de importação</h2>");
    if (person.importLogBlocks.isEmpty())
        html += str("<p>Nenhum registro.</p>");
    for (const LogBlock& b : person.importLogBlocks)
        html += QStringLiteral("<p><i>") + escaped(b.file) + QStringLiteral("</i><br>") + escaped(b.lines.join(QLatin1Char('\n'))) +
                QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    return html;
}

bool writePdf(const QString& html, const QString& path, const QString& title)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Korvane"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QTextDocument document;
    document.setHtml(html);
    document.print(&writer);
    return QFileInfo(path).size() > 0;
}

ExportResult exportPerson(const PersonData& person, const QString& destination, const QDateTime& madeAt)
{
    ExportResult result;
    for (const PersonFile& f : person.files)
        if (!f.exists)
            result.missingFiles.append(f.path);
    const QString title = str("Dados do titular %1").arg(person.candidate);
    // The PDF is drawn into a scratch file beside the destination, then read into the package.
    const QString scratch = QFileInfo(destination).absolutePath() + QStringLiteral("/.korvane-titular-%1.pdf").arg(person.candidate);
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()) || !writePdf(toHtml(person, madeAt), scratch, title)) {
        QFile::remove(scratch);
        result.error = str("não foi possível gravar em %1").arg(QFileInfo(destination).absolutePath());
        return result;
    }
    QFile pdfFile(scratch);
    const QByteArray pdf = pdfFile.open(QIODevice::ReadOnly) ? pdfFile.readAll() : QByteArray();
    pdfFile.close();
    QFile::remove(scratch);
    const QByteArray json = toJson(person, madeAt, packedNames(person));
    const QStringList missing = result.missingFiles;
    result = destination.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? writeZip(person, destination, json, pdf)
                                                                               : writeFolder(person, destination, json, pdf);
    result.missingFiles = missing;
    return result;
}

} // namespace persondata
