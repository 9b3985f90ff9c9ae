/*
 * Writes a query result as an HTML page through a small writer that keeps one success flag. Once a
 * write, flush or close fails, later writes are skipped and the listing is reported as failed with
 * the file's problem text. writeHtmlListing creates the folder, writes the head and header cells,
 * walks the result from its first row to its end, adds the description, and checks the flag only
 * at the end.
 */
#include "search/HtmlListing.h"

#include "platform/text/FileProblem.h"

#include "platform/db/DataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class HtmlFile {
public:
    explicit HtmlFile(const QString& path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    // The && skips the write once a failure was met, so a broken file is not written to again.
    void put(const QString& text) { m_ok = m_ok && m_file.write(text.toUtf8()) >= 0; }
    void line(const QString& text) { put(text + QStringLiteral("\r\n")); }
    bool finish()
    {
        m_ok = m_ok && m_file.flush();
        m_file.close();
        // The file is closed whatever happened, so a failed listing does not keep it open; the
        // error check also catches a failure met while closing.
        return m_ok && m_file.error() == QFileDevice::NoError;
    }
    QString errorString() const { return text::fileProblem(m_file); }

private:
    QFile m_file;
    bool m_ok = true;
};

QString esc(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

QString joinPath(const QString& folder, const QString& fileName)
{
    // An empty folder leaves the name relative to the working folder; otherwise QDir adds one
    // separator, so "out/" and "out" both give "out/list.htm".
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

std::optional<QString> writeHtmlListing(const QString& path, const QString& title, const QString& descriptionCaption,
                                        const QString& description,
                                        db::DataSet& result)
{
    const auto failure = [&path](const QString& why) {
        return std::optional<QString>(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
    };
    // The result is not checked: a folder that cannot be made shows up as open() failing, and that
    // failure names the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    HtmlFile f(path);
    if (!f.open())
        return failure(f.errorString());

    f.line(QStringLiteral("<html>"));
    f.line(QStringLiteral("<head>"));
    f.line(QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    f.line(QStringLiteral("<title>") + esc(title) + QStringLiteral("</title>"));
    f.line(QStringLiteral("</head> <hr>"));
    f.line(QStringLiteral("<div align=\"center\"><center>"));
    f.line(QStringLiteral("<table border=\"0\">"));
    f.line(QStringLiteral("<tr>"));
    f.line(QStringLiteral("<td align=\"center\"><font size=\"1\" face=\"Verdana\"><strong>") + esc(title) +
           QStringLiteral("</strong></font></td>"));
    f.line(QStringLiteral("</tr>"));
    f.line(QStringLiteral("</table>"));
    f.line(QStringLiteral("</center></div>"));
    f.line(QStringLiteral("<table border=\"0\" bordercolor=\"#000000\">"));
    f.line(QStringLiteral("<tr>"));
    // The last result column is left out of both the header and the rows; with no columns at all,
    // both loops do nothing.
    const int columns = result.fieldCount() - 1;
    for (int c = 0; c < columns; ++c)
        f.line(QStringLiteral("<td><font size=\"1\" face=\"Verdana\"><b><center>") + esc(result.field(c).name()) +
               QStringLiteral("</center></b></td>"));
    f.line(QStringLiteral("</tr>"));
    f.line(QStringLiteral("<tr >"));
    for (result.first(); !result.eof(); result.next()) {
        QString row;
        for (int c = 0; c < columns; ++c) {
            const db::Field& field = result.field(c);
            // A null value is written as a centred dash, so an empty text and a missing value look
            // different.
            if (field.isNull())
                row += QStringLiteral("<td align=\"center\">-</td>");
            else
                row += QStringLiteral("<td align=\"left\"><font size=\"1\" face=\"Verdana\">") + esc(field.asString()) +
                       QStringLiteral("</td>");
        }
        f.put(row + QStringLiteral("</tr>"));
    }
    f.line(QStringLiteral("</table>"));
    if (!description.isEmpty())
        f.line(QStringLiteral("<font size=\"1\" face=\"Verdana\">") + esc(descriptionCaption) + QLatin1Char(' ') + esc(description) +
               QStringLiteral("</font>"));
    f.line(QStringLiteral("<hr></html>"));
    if (!f.finish())
        return failure(f.errorString());
    return std::nullopt;
}
