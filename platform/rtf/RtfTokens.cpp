#include "platform/rtf/RtfTokens.h"

#include <QSet>
#include <QStringDecoder>

#include <array>

namespace rtf {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Destinations whose text is not part of the page.
const QSet<QByteArray>& invisibleDestinations()
{
    // Looked up only for the first control word of a group, so {\fonttbl …} hides its text.
    static const QSet<QByteArray> names = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "generator", "filetbl", "fldinst", "object", "objdata", "themedata", "colorschememapping",
        "datastore", "latentstyles", "xmlnstbl", "private", "nonshppict", "bkmkstart", "bkmkend", "author",
        "operator", "title", "subject", "keywords", "comment", "doccomm", "company", "creatim", "revtim",
        "printim", "buptim"};
    return names;
}

// A control word that puts something on the page, and the character it stands for; 0 means content
// with no fixed character.
struct SpecialWord {
    const char* name;
    char32_t ch;
};

// Control words that put a character or a break on the page.
constexpr SpecialWord kSpecialWords[] = {
    {"par", kBreak},       {"line", kBreak},       {"cell", kBreak},    {"row", kBreak},     {"nestcell", kBreak},
    {"nestrow", kBreak},   {"sect", kBreak},       {"page", kBreak},    {"column", kBreak},  {"tab", U'\t'},
    {"ldblquote", U'\u201C'}, {"rdblquote", U'\u201D'}, {"lquote", U'\u2018'}, {"rquote", U'\u2019'},
    {"emdash", U'\u2014'}, {"endash", U'\u2013'},  {"bullet", U'\u2022'}, {"emspace", U' '},   {"enspace", U' '},
    {"qmspace", U' '},     {"chatn", 0},           {"chdate", 0},       {"chpgn", 0}};

class Tokenizer {
public:
    explicit Tokenizer(const QByteArray& src) : m_src(src) {}

    std::vector<Token> run()
    {
        // A first guess at the token count to limit reallocation.
        m_tokens.reserve(size_t(m_src.size() / 2));
        // The root state, never popped.
        m_stack.push_back(State{});
        while (m_pos < m_src.size()) {
            const char c = m_src.at(m_pos);
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                control();
            else if (c == '\r' || c == '\n')
                plain(m_pos, m_pos + 1);
            else
                text(m_pos, m_pos + 1, decodeByte(uchar(c)));
        }
        return std::move(m_tokens);
    }

private:
    struct State {
        bool invisible = false;
        int uc = 1;
        bool fresh = false;  // nothing but the brace read in this group yet
    };

    State& state() { return m_stack.back(); }

    void openGroup()
    {
        State s = state();
        s.fresh = true;
        push(Token::Kind::GroupOpen, m_pos, m_pos + 1);
        m_stack.push_back(s);
    }

    void closeGroup()
    {
        push(Token::Kind::GroupClose, m_pos, m_pos + 1);
        // An unbalanced } still gives a token but keeps the root state.
        if (m_stack.size() > 1)
            m_stack.pop_back();
    }

    void plain(int b, int e)
    {
        push(Token::Kind::Control, b, e);
    }

    void text(int b, int e, char32_t ch)
    {
        Token& t = push(Token::Kind::Text, b, e);
        t.ch = ch;
        t.visible = !state().invisible;
        state().fresh = false;
    }

    Token& push(Token::Kind kind, int b, int e)
    {
        // Every token is made here and m_pos jumps to its end; the returned reference lasts only
        // until the next push.
        m_pos = e;
        Token t;
        t.kind = kind;
        t.begin = b;
        t.end = e;
        m_tokens.push_back(t);
        return m_tokens.back();
    }

    void control()
    {
        const int b = m_pos;
        // A backslash as the last byte is kept as a plain token.
        if (m_pos + 1 >= m_src.size()) {
            plain(b, m_src.size());
            return;
        }
        const char c = m_src.at(m_pos + 1);
        if (isLetter(c)) {
            controlWord(b);
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslash are text characters.
            text(b, b + 2, char32_t(uchar(c)));
            return;
        case '~':
            text(b, b + 2, U'\u00A0');
            return;
        case '_':
            text(b, b + 2, U'\u2011');
            return;
        case '\'': {
            // \'hh is one decoded byte; a bad hh leaves the two characters to be read as text.
            const int v = hexByte(b + 2);
            if (v < 0) {
                plain(b, b + 2);
                return;
            }
            text(b, b + 4, decodeByte(uchar(v)));
            return;
        }
        case '*': {
            // \* hides its group only when it comes first, as in {\*\bkmkstart …}; plain does not
            // clear fresh, so the word after it is still first.
            const bool fresh = state().fresh;
            plain(b, b + 2);
            if (fresh)
                state().invisible = true;
            return;
        }
        case '\r':
        case '\n': {
            // A backslash before a line end is a paragraph mark.
            Token& t = push(Token::Kind::Control, b, b + 2);
            t.content = true;
            t.paragraph = true;
            t.visible = !state().invisible;
            t.ch = kBreak;
            return;
        }
        default:
            plain(b, b + 2);  // \- (optional hyphen), \: and the like: nothing visible
            return;
        }
    }

    void controlWord(int b)
    {
        int p = b + 1;
        while (p < m_src.size() && isLetter(m_src.at(p)))
            ++p;
        const QByteArray name = m_src.mid(b + 1, p - b - 1);
        bool hasParam = false;
        int param = 0;
        const int paramStart = p;
        if (p < m_src.size() && (m_src.at(p) == '-' || isDigit(m_src.at(p)))) {
            ++p;
            while (p < m_src.size() && isDigit(m_src.at(p)))
                ++p;
            param = m_src.mid(paramStart, p - paramStart).toInt(&hasParam);
        }
        bool delimited = false;
        // One space after the word delimits it and belongs to the token.
        if (p < m_src.size() && m_src.at(p) == ' ') {
            ++p;
            delimited = true;
        }
        // Read before it is cleared: only a group's first word can name a destination.
        const bool fresh = state().fresh;
        state().fresh = false;

        // \binN takes N raw bytes as one token, cut at the end of the source.
        if (name == "bin" && hasParam && param > 0) {
            p = std::min<int>(int(m_src.size()), p + param);
            plain(b, p);
            return;
        }
        if (name == "u" && hasParam) {
            p = skipFallback(p, state().uc);
            text(b, p, char32_t(param < 0 ? param + 65536 : param));
            m_tokens.back().delimited = true;
            combineSurrogates();
            return;
        }
        if (name == "uc" && hasParam)
            state().uc = std::max(0, param);
        if (name == "ansicpg" && hasParam)
            setCodePage(param);
        if (fresh && invisibleDestinations().contains(name))
            state().invisible = true;

        Token& t = push(Token::Kind::Control, b, p);
        t.delimited = delimited;
        t.visible = !state().invisible;
        // Marks page words; only \par (and a backslash line end) ends a paragraph, so \line and
        // \cell are breaks but not paragraphs.
        for (const SpecialWord& w : kSpecialWords) {
            if (name == w.name) {
                t.content = true;
                t.ch = w.ch;
                t.paragraph = name == "par";
                break;
            }
        }
    }

    // The characters after \uN that readers without Unicode show instead.
    int skipFallback(int p, int count)
    {
        for (int i = 0; i < count && p < m_src.size(); ++i) {
            const char c = m_src.at(p);
            // A brace ends the fallback early.
            if (c == '{' || c == '}')
                break;
            if (c == '\\') {
                // A \'hh counts as one fallback character of four bytes.
                if (p + 3 < m_src.size() && m_src.at(p + 1) == '\'')
                    p += 4;
                else
                    break;  // a control word ends the fallback early
            } else {
                ++p;
            }
        }
        return p;
    }

    // A character beyond the first plane arrives as two \uN in a row.
    void combineSurrogates()
    {
        const size_t n = m_tokens.size();
        if (n < 2)
            return;
        Token& low = m_tokens[n - 1];
        Token& high = m_tokens[n - 2];
        // Joins only a high surrogate text token followed by a low one; lone halves stay as they
        // are.
        if (high.kind != Token::Kind::Text || high.ch < 0xD800 || high.ch > 0xDBFF || low.ch < 0xDC00 || low.ch > 0xDFFF)
            return;
        // High 0xD83D with low 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the pair
        // becomes one token covering both.
        high.ch = 0x10000 + ((high.ch - 0xD800) << 10) + (low.ch - 0xDC00);
        high.end = low.end;
        m_tokens.pop_back();
    }

    int hexByte(int p) const
    {
        // -1 when fewer than two bytes remain or they are not hex digits.
        if (p + 1 >= m_src.size())
            return -1;
        bool ok = false;
        const int v = m_src.mid(p, 2).toInt(&ok, 16);
        return ok ? v : -1;
    }

    void setCodePage(int cp)
    {
        // 1252 uses the table above; other pages try the names "windows-N", then "CPN", and stay
        // invalid if neither is known.
        m_cp1252 = cp == 1252;
        m_decoder = QStringDecoder();
        if (!m_cp1252) {
            m_decoder = QStringDecoder(QStringLiteral("windows-%1").arg(cp).toLatin1().constData());
            if (!m_decoder.isValid())
                m_decoder = QStringDecoder(QStringLiteral("CP%1").arg(cp).toLatin1().constData());
        }
    }

    char32_t decodeByte(uchar b)
    {
        // ASCII is the same in every code page used here.
        if (b < 0x80)
            return b;
        if (!m_cp1252 && m_decoder.isValid()) {
            const char raw = char(b);
            const QString s = m_decoder.decode(QByteArrayView(&raw, 1));
            // Only a decode to exactly one UTF-16 unit is used; anything else falls to the table
            // and Latin-1 below.
            if (s.size() == 1)
                return s.at(0).unicode();
        }
        if (b >= 0x80 && b < 0xA0)
            return kCp1252High[b - 0x80];
        return b;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Refers to the caller's bytes, which tokenize keeps alive for the whole run.
    const QByteArray& m_src;
    int m_pos = 0;
    std::vector<Token> m_tokens;
    std::vector<State> m_stack;
    bool m_cp1252 = true;
    QStringDecoder m_decoder;
};

} // namespace

std::vector<Token> tokenize(const QByteArray& rtf) { return Tokenizer(rtf).run(); }

} // namespace rtf
