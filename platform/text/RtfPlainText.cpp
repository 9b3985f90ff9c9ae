#include "platform/text/RtfPlainText.h"

#include <QSet>
#include <QStringView>

#include <vector>

namespace text {

namespace {

/// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
QChar fromCp1252(int byte)
{
    // Indexed by the byte minus 0x80, so 0x80 reads high[0] and 0x9F reads high[31].
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(high[byte - 0x80]);
    // Bytes below 0x80 and from 0xA0 up map to the code point of the same number, as in Latin-1.
    return QChar(byte);
}

/// Destinations whose contents are not part of the document's text.
const QSet<QString>& skippedDestinations()
{
    static const QSet<QString> names{
        QStringLiteral("fonttbl"),    QStringLiteral("colortbl"),    QStringLiteral("stylesheet"), QStringLiteral("info"),
        QStringLiteral("pict"),       QStringLiteral("object"),      QStringLiteral("header"),     QStringLiteral("headerl"),
        QStringLiteral("headerr"),    QStringLiteral("headerf"),     QStringLiteral("footer"),     QStringLiteral("footerl"),
        QStringLiteral("footerr"),    QStringLiteral("footerf"),     QStringLiteral("fldinst"),    QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"), QStringLiteral("generator"), QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),  QStringLiteral("colorschememapping"), QStringLiteral("datastore"),
        QStringLiteral("latentstyles"), QStringLiteral("filetbl"),   QStringLiteral("revtbl"),     QStringLiteral("pgdsctbl"),
        QStringLiteral("footnote"),   QStringLiteral("annotation"),  QStringLiteral("bkmkstart"),  QStringLiteral("bkmkend"),
        QStringLiteral("template"),   QStringLiteral("nonshppict"),  QStringLiteral("shppict"),    QStringLiteral("mmathPr")};
    return names;
}

struct GroupState {
    bool skip = false;
    int unicodeSkip = 1;  // characters that stand in for each \uN
};

class Reader {
public:
    explicit Reader(QStringView in) : m_in(in) {}

    QString run()
    {
        // The base state is never popped (see the closing brace), so state() always has a group
        // even when braces are unbalanced.
        m_groups.push_back(GroupState{});
        while (m_pos < m_in.size()) {
            const QChar c = m_in[m_pos];
            if (c == QLatin1Char('{')) {
                ++m_pos;
                m_groups.push_back(m_groups.back());
                // Marks the next token as the first of the group; only a control word or \* in
                // that place can open a destination.
                m_groupStart = true;
                continue;
            }
            if (c == QLatin1Char('}')) {
                ++m_pos;
                // An extra closing brace leaves the outermost state in place rather than emptying
                // the stack.
                if (m_groups.size() > 1)
                    m_groups.pop_back();
                m_groupStart = false;
                continue;
            }
            if (c == QLatin1Char('\\')) {
                readControl();
                continue;
            }
            ++m_pos;
            m_groupStart = false;
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                continue;  // line ends of the RTF source carry no meaning
            emitChar(c);
        }
        // Example: text ending in \par\par leaves two trailing line ends, and both are chopped.
        while (m_out.endsWith(QLatin1Char('\n')))
            m_out.chop(1);
        return m_out;
    }

private:
    GroupState& state() { return m_groups.back(); }

    void emitChar(QChar c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (!state().skip)
            m_out += c;
    }

    void emitText(const QString& s)
    {
        for (QChar c : s)
            emitChar(c);
    }

    void readControl()
    {
        // Read before clearing, since every control ends the group start; only the first token
        // after a brace sees true.
        const bool atGroupStart = m_groupStart;
        m_groupStart = false;
        ++m_pos;  // the backslash
        // A lone backslash at the very end of the input is dropped.
        if (m_pos >= m_in.size())
            return;
        const QChar c = m_in[m_pos];
        // A letter outside ASCII passes this test but ends the name at once, giving an empty word
        // that matches nothing.
        if (!c.isLetter()) {
            ++m_pos;
            controlSymbol(c, atGroupStart);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && m_in[m_pos].isLetter() && m_in[m_pos].unicode() < 128)
            ++m_pos;
        const QString word = m_in.mid(start, m_pos - start).toString();
        bool hasParam = false;
        int param = 0;
        const qsizetype numStart = m_pos;
        if (m_pos < m_in.size() && m_in[m_pos] == QLatin1Char('-'))
            ++m_pos;
        while (m_pos < m_in.size() && m_in[m_pos].isDigit())
            ++m_pos;
        if (m_pos > numStart && !(m_pos == numStart + 1 && m_in[numStart] == QLatin1Char('-'))) {
            param = m_in.mid(numStart, m_pos - numStart).toInt();
            hasParam = true;
        } else {
            // Rewinds over a lone minus so that it is read as text.
            m_pos = numStart;
        }
        // Only one blank is eaten; a second blank is text.
        if (m_pos < m_in.size() && m_in[m_pos] == QLatin1Char(' '))
            ++m_pos;  // the delimiting blank belongs to the control word
        controlWord(word, hasParam, param, atGroupStart);
    }

    void controlSymbol(QChar c, bool atGroupStart)
    {
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            emitChar(c);
            break;
        case '~':
            emitChar(QChar(0x00A0));
            break;
        case '_':
            emitChar(QLatin1Char('-'));
            break;
        case '*':
            // \* marks a destination only right after a brace; anywhere else it is ignored.
            if (atGroupStart)
                state().skip = true;  // an ignorable destination this reader does not know
            break;
        case '\'': {
            // Two characters must remain, otherwise the truncated escape is dropped. Example: \'e9
            // gives byte 0xE9 and so é.
            if (m_pos + 2 <= m_in.size()) {
                bool ok = false;
                const int byte = m_in.mid(m_pos, 2).toString().toInt(&ok, 16);
                // The two characters are passed over even when they are not hexadecimal.
                m_pos += 2;
                if (ok)
                    emitChar(fromCp1252(byte));
            }
            break;
        }
        case '\r':
        case '\n':
            emitChar(QLatin1Char('\n'));  // a backslash before a line end is a paragraph
            break;
        default:
            break;  // \- optional hyphen, \| and the like print nothing
        }
    }

    void controlWord(const QString& word, bool hasParam, int param, bool atGroupStart)
    {
        // Only the first control word of a group can open a destination; the same word later in a
        // group is ignored.
        if (atGroupStart && skippedDestinations().contains(word)) {
            state().skip = true;
            return;
        }
        if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect") ||
            word == QLatin1String("page") || word == QLatin1String("row"))
            emitChar(QLatin1Char('\n'));
        else if (word == QLatin1String("tab") || word == QLatin1String("cell"))
            emitChar(QLatin1Char('\t'));
        else if (word == QLatin1String("emdash"))
            emitChar(QChar(0x2014));
        else if (word == QLatin1String("endash"))
            emitChar(QChar(0x2013));
        else if (word == QLatin1String("bullet"))
            emitChar(QChar(0x2022));
        else if (word == QLatin1String("lquote"))
            emitChar(QChar(0x2018));
        else if (word == QLatin1String("rquote"))
            emitChar(QChar(0x2019));
        else if (word == QLatin1String("ldblquote"))
            emitChar(QChar(0x201C));
        else if (word == QLatin1String("rdblquote"))
            emitChar(QChar(0x201D));
        else if (word == QLatin1String("uc") && hasParam)
            state().unicodeSkip = std::max(0, param);
        else if (word == QLatin1String("u") && hasParam) {
            const char16_t unit = char16_t(param < 0 ? param + 65536 : param);
            emitChar(QChar(unit));
            m_pendingSkip = state().unicodeSkip;  // the stand-in characters that follow
        } else if (word == QLatin1String("bin") && hasParam) {
            // Raw \binN data is passed over by N characters, capped at the end of input; a
            // negative N skips nothing.
            m_pos = std::min(m_in.size(), m_pos + qsizetype(std::max(0, param)));
        }
    }

    QStringView m_in;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    QString m_out;
    int m_pendingSkip = 0;
    bool m_groupStart = false;
};

} // namespace

bool isRtf(const QString& text)
{
    // Leading blanks and line ends are allowed before the marker, and the comparison is
    // case-sensitive.
    return QStringView(text).trimmed().startsWith(QLatin1String("{\\rtf"));
}

QString rtfToPlainText(const QString& rtf)
{
    // Non-RTF text comes back unchanged, trailing line ends included.
    if (!isRtf(rtf))
        return rtf;
    return Reader(rtf).run();
}

} // namespace text
