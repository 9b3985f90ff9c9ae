#include "platform/mail/MimeMessage.h"

#include "platform/text/TextDecoding.h"

#include <QStringList>

#include <cctype>

// GLib names a member "signals", which Qt defines as a keyword.
#undef signals
#include <gmime/gmime.h>

namespace mail {

namespace {

void initialiseGMime()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

QByteArray decodedContent(GMimePart* part)
{
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GMimeStream* stream = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(wrapper, stream);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    QByteArray out(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    g_object_unref(stream);
    return out;
}

struct Collector {
    QList<MimeMessage::Part>* parts;
};

void visit(GMimeObject*, GMimeObject* object, gpointer data)
{
    if (!GMIME_IS_PART(object))
        return;  // containers: their parts are visited on their own
    auto* collector = static_cast<Collector*>(data);
    GMimePart* part = GMIME_PART(object);
    MimeMessage::Part p;
    p.fileName = fromUtf8(g_mime_part_get_filename(part));  // the disposition's filename, else the type's name
    p.attachment = g_mime_part_is_attachment(part) || !p.fileName.isEmpty();
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type) {
        char* mime = g_mime_content_type_get_mime_type(type);
        p.contentType = fromUtf8(mime);
        g_free(mime);
        p.charset = fromUtf8(g_mime_content_type_get_parameter(type, "charset"));
    }
    p.content = decodedContent(part);
    collector->parts->append(p);
}

/// A message whose lines end in CR alone (its first line tells; a server may still end the whole
/// with CR LF), with the line ends mail uses.
QByteArray withMailLineEnds(const QByteArray& raw)
{
    const qsizetype firstEnd = raw.indexOf('\r');
    const qsizetype firstFeed = raw.indexOf('\n');
    const bool crAlone = firstEnd >= 0 && (firstFeed < 0 || firstFeed > firstEnd + 1);
    if (!crAlone)
        return raw;
    QByteArray out;
    out.reserve(raw.size() + raw.count('\r'));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        out += raw[i];
        if (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] != '\n'))
            out += '\n';
    }
    return out;
}

bool isHeaderLine(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const char c = line[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-'))
            return false;
    }
    return true;
}

/// The boundary a multipart body really uses: the first "--token" line followed by a header
/// line. Empty when there is none.
QByteArray boundaryInUse(const QByteArray& body)
{
    const QList<QByteArray> lines = body.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.size() < 3 || line.size() > 72 || !line.startsWith("--") || line.contains(' '))
            continue;
        if (isHeaderLine(lines[i + 1].trimmed()))
            return line.mid(2);
    }
    return {};
}

/// The raw message with its Content-Type header (and that header's folded lines) replaced.
QByteArray withContentType(const QByteArray& raw, const QByteArray& contentType)
{
    const qsizetype bodyAt = MimeMessage::bodyStart(raw);
    const QList<QByteArray> lines = raw.left(bodyAt).split('\n');
    QByteArray headers;
    bool skipping = false;
    for (const QByteArray& line : lines) {
        if (skipping && (line.startsWith(' ') || line.startsWith('\t')))
            continue;
        skipping = line.toLower().startsWith("content-type:");
        if (skipping || line.trimmed().isEmpty())
            continue;
        headers += line + '\n';
    }
    return headers + "Content-Type: " + contentType + "\r\n\r\n" + raw.mid(bodyAt);
}

} // namespace

qsizetype MimeMessage::bodyStart(const QByteArray& raw)
{
    qsizetype best = -1;
    for (const char* separator : {"\r\n\r\n", "\n\n"}) {
        const qsizetype at = raw.indexOf(separator);
        if (at >= 0 && (best < 0 || at + qsizetype(qstrlen(separator)) < best))
            best = at + qsizetype(qstrlen(separator));
    }
    return best < 0 ? raw.size() : best;
}

QString MimeMessage::Part::text() const
{
    return text::decodeUtf8OrLatin1(content);
}

QStringList MimeMessage::Part::lines() const
{
    return text::splitLines(text());
}

void MimeMessage::clear()
{
    m_messageId.clear();
    m_subject.clear();
    m_sender.clear();
    m_parts.clear();
    m_body.clear();
}

bool MimeMessage::parse(const QByteArray& received)
{
    const QByteArray raw = withMailLineEnds(received);
    bool emptyMultipart = false;
    if (!parseAsIs(raw, &emptyMultipart))
        return false;
    if (emptyMultipart) {
        // A multipart message without boundary, or with one its body does not use: GMime finds
        // no part. Split it at the boundary the body uses, as a reader's eye would.
        const QByteArray boundary = boundaryInUse(m_body);
        bool stillEmpty = false;
        if (!boundary.isEmpty())
            parseAsIs(withContentType(raw, "multipart/mixed; boundary=\"" + boundary + '"'), &stillEmpty);
    }
    m_body = raw.mid(bodyStart(raw));
    return true;
}

bool MimeMessage::parseAsIs(const QByteArray& raw, bool* emptyMultipart)
{
    clear();
    initialiseGMime();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return false;
    const char* id = g_mime_object_get_header(GMIME_OBJECT(message), "Message-ID");
    m_messageId = fromUtf8(id).trimmed();
    m_subject = fromUtf8(g_mime_message_get_subject(message));
    if (InternetAddressList* from = g_mime_message_get_from(message)) {
        char* text = internet_address_list_to_string(from, nullptr, FALSE);
        m_sender = fromUtf8(text);
        g_free(text);
    }
    m_body = raw.mid(bodyStart(raw));
    GMimeObject* top = g_mime_message_get_mime_part(message);
    *emptyMultipart = top && GMIME_IS_MULTIPART(top) && g_mime_multipart_get_count(GMIME_MULTIPART(top)) == 0;
    Collector collector{&m_parts};
    g_mime_message_foreach(message, &visit, &collector);
    g_object_unref(message);
    return true;
}

} // namespace mail
