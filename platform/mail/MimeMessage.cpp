#include "platform/mail/MimeMessage.h"

#include "platform/text/TextDecoding.h"

#include <QStringList>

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

} // namespace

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
    m_parts.clear();
}

bool MimeMessage::parse(const QByteArray& raw)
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
    Collector collector{&m_parts};
    g_mime_message_foreach(message, &visit, &collector);
    g_object_unref(message);
    return true;
}

} // namespace mail
