/*
 * Turns RTF bytes into a checked merge template. The tokens from tokenize are searched for markers
 * written between « » or << >> in the visible text. Each marker is read as a field, a SCAN/ENDSCAN
 * loop or an IF/ELSE/ENDIF block, and the markers are then nested into a tree of Node values.
 * TemplateParser fills the Template it is given through friendship: m_tokens first, then
 * m_consumed (the tokens left out of output), then m_nodes and m_scanCount. findMarkers must run
 * before sequence, because the tree is built from m_markers in document order, and every mistake
 * is thrown as a TemplateError.
 */
#include "platform/rtf/RtfTemplate.h"
#include "platform/rtf/RtfText.h"

#include <QRegularExpression>

namespace rtf {

QString Place::describe() const
{
    // Gives the paragraph first, then the typed marker when there is one; the not-RTF error of
    // Template::parse has an empty marker and reads just "paragraph 1".
    QString s = rtfText("paragraph %1").arg(paragraph);
    if (!marker.isEmpty())
        s += QStringLiteral(", ") + marker;
    return s;
}

// Keeps place and problem apart for callers while the runtime_error text joins them: place {3,
// "«SCAN C»"} with problem P reads "Template error in paragraph 3, «SCAN C»: P".
TemplateError::TemplateError(const Place& place, const QString& problem)
    : MergeError(rtfText("Template error in %1: %2").arg(place.describe(), problem)), m_place(place), m_problem(problem)
{
}

int datasetIndex(QChar letter)
{
    // Upper-casing first makes 'c' and 'C' both give 2; a null QChar, as interpret passes when the
    // text is not one character, falls below 'A' and gives -1.
    const char16_t c = letter.toUpper().unicode();
    return c >= u'A' && c < u'A' + kDatasetCount ? int(c - u'A') : -1;
}

namespace {

enum class MarkerKind { Value, Scan, EndScan, If, Else, EndIf };

// One marker of the text: its token span, its place, and whichever of ref/format, dataset or
// condition its kind uses.
struct Marker {
    MarkerKind kind = MarkerKind::Value;
    int first = 0, last = 0;  // tokens, inclusive
    Place place;
    ValueRef ref;
    QString format;
    int dataset = -1;
    Condition condition;
};

// A page character with the index of the token it came from, so a match found in the text maps
// back to tokens.
struct VisibleChar {
    char32_t ch;
    int token;
};

bool isQuote(QChar c)
{
    // Any of these quotes closes a text opened by any other, so "S" typed with mixed straight and
    // curly quotes still reads as one text.
    return c == u'"' || c == u'\'' || c == u'\u201C' || c == u'\u201D' || c == u'\u2018' || c == u'\u2019' || c == u'\u201E';
}

const QRegularExpression& identifier()
{
    // A letter or underscore, then letters, digits, underscores or $.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re;
}

// What looks like a marker must be one: a typing error is reported, not printed.
bool markerShaped(const QString& s)
{
    // Accepts a letter, : or . and a word character (A:NAME), VAR with : or ., or a block keyword
    // followed by a space or the end; "A: " and "IFFY" are not marker-shaped and stay ordinary
    // text.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:[A-Za-z]\\s*[:.]\\s*\\w|VAR\\s*[:.]|(?:SCAN|ENDSCAN|IF|ELSE|ENDIF|END\\s+SCAN|END\\s+IF)(?:\\s|$))"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

bool knownFormat(const QString& f)
{
    // This date picture and the number picture below match the ones formatValue checks, so a
    // format accepted here can be applied there.
    static const QRegularExpression date(QStringLiteral("^[dmyhnsDMYHNS/.:\\- ]*[dmyhnsDMYHNS][dmyhnsDMYHNS/.:\\- ]*$"));
    static const QRegularExpression number(QStringLiteral("^[#,]*0*[0#]*(\\.[0#]+)?$"));
    const QString l = f.toLower();
    if (l == u"upper" || l == u"lower")
        return true;
    if (date.match(f).hasMatch())
        return true;
    // A text with 0 or # must be a number picture; it cannot reach the yes/no case, so "0/1" is
    // refused.
    if (f.contains(u'0') || f.contains(u'#'))
        return number.match(f).hasMatch();
    // The yes/no pair: "Yes/No" has one slash and passes, "a/b/c" has two and fails.
    return f.count(u'/') == 1;
}

} // namespace

// Builds a Template in place; Template::parse creates one per fresh Template and calls run once.
class TemplateParser {
public:
    explicit TemplateParser(Template& t) : m_t(t) {}

    void run()
    {
        m_t.m_tokens = tokenize(m_t.m_source);
        // One flag per token, all false until findMarkers and swallowOwnParagraph mark the marker
        // tokens and the blank paragraphs they take.
        m_t.m_consumed.assign(m_t.m_tokens.size(), false);
        findMarkers();
        // mi walks m_markers across the recursive sequence calls; with no opener the top level
        // reads to the last token.
        size_t mi = 0;
        int end = 0;
        m_t.m_nodes = sequence(mi, 0, nullptr, end);
    }

private:
    // ---- markers in the visible text
    void findMarkers()
    {
        // The page text: each visible token with a character, and the paragraph it lies in.
        // paragraphOf is pushed before the count moves, so a \par belongs to the paragraph it
        // ends.
        std::vector<VisibleChar> text;
        std::vector<int> paragraphOf;
        int paragraph = 1;
        for (int i = 0; i < int(m_t.m_tokens.size()); ++i) {
            const Token& t = m_t.m_tokens[size_t(i)];
            // Tokens without a character, such as formatting words or \chpgn, add nothing to the
            // text.
            if (!t.visible || t.ch == 0)
                continue;
            text.push_back({t.ch, i});
            paragraphOf.push_back(paragraph);
            if (t.paragraph)
                ++paragraph;
        }
        // Past the end reads as 0, so lookahead such as at(i + 1) needs no bounds check.
        const auto at = [&](size_t k) { return k < text.size() ? text[k].ch : char32_t(0); };
        size_t i = 0;
        while (i < text.size()) {
            size_t contentStart;
            // A marker opens with « or with two <; contentStart skips the opener.
            if (at(i) == U'\u00AB')
                contentStart = i + 1;
            else if (at(i) == U'<' && at(i + 1) == U'<')
                contentStart = i + 2;
            else {
                ++i;
                continue;
            }
            size_t j = contentStart;
            size_t closeLen = 0;
            // Stops at a break (\par, \line, \cell, \row and the like), so a marker never spans
            // them; closeLen stays 0 when no closer comes first.
            for (; j < text.size(); ++j) {
                const char32_t c = at(j);
                if (c == kBreak)
                    break;
                if (c == U'\u00BB') {
                    closeLen = 1;
                    break;
                }
                if (c == U'>' && at(j + 1) == U'>') {
                    closeLen = 2;
                    break;
                }
            }
            QString content;
            for (size_t k = contentStart; k < j; ++k)
                content += QString::fromUcs4(&text[k].ch, 1);
            // Non-breaking spaces and tabs become spaces so the marker patterns see ordinary
            // whitespace.
            content.replace(u'\u00A0', u' ');
            content.replace(u'\t', u' ');
            Place place{paragraphOf[i], QString()};
            // Text that is not marker-shaped, such as «quoted words», is skipped one character at
            // a time and printed as written; only marker-shaped text is checked and can throw.
            if (!markerShaped(content)) {
                ++i;
                continue;
            }
            if (closeLen == 0) {
                place.marker = QStringLiteral("«") + content.trimmed();
                throw TemplateError(place, rtfText("the marker is not closed with » before the end of its paragraph"));
            }
            place.marker = QStringLiteral("«") + content.trimmed() + QStringLiteral("»");
            Marker m = interpret(content.trimmed(), place);
            // Token indices of the opener's first character and the closer's last: with << >> that
            // is the first < and the second >.
            m.first = text[i].token;
            m.last = text[j + closeLen - 1].token;
            // The whole marker, delimiters included, is left out of the output.
            for (size_t k = i; k < j + closeLen; ++k)
                m_t.m_consumed[size_t(text[k].token)] = true;
            // Fields stay inline; block markers may also take their paragraph.
            if (m.kind != MarkerKind::Value)
                swallowOwnParagraph(text, i, j + closeLen);
            m_markers.push_back(m);
            // Searching resumes after the closer, so markers never overlap.
            i = j + closeLen;
        }
    }

    // A block marker alone in its paragraph takes the paragraph with it, so that the lines
    // holding «SCAN C» or «ENDIF» leave no empty line in the document.
    void swallowOwnParagraph(const std::vector<VisibleChar>& text, size_t begin, size_t end)
    {
        const auto blank = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0'; };
        size_t b = begin;
        // Walks back over blanks; the marker qualifies only if it starts the text or follows a
        // break.
        while (b > 0 && blank(text[b - 1].ch))
            --b;
        if (b > 0 && text[b - 1].ch != kBreak)
            return;
        size_t e = end;
        // Then forward over blanks: the next character must be a \par or a backslash line end, the
        // only tokens with paragraph set; a \line or \cell keeps the paragraph.
        while (e < text.size() && blank(text[e].ch))
            ++e;
        if (e >= text.size() || !m_t.m_tokens[size_t(text[e].token)].paragraph)
            return;
        // Only consumed: the marker's own end stays where it was typed, so that blocks keep the
        // group level of their markers (word processors close a run's group before the \par).
        for (size_t k = end; k <= e; ++k)
            m_t.m_consumed[size_t(text[k].token)] = true;
    }

    Marker interpret(const QString& s, const Place& place)
    {
        Marker m;
        m.place = place;
        // The leading word: END SCAN or END IF with any spacing, or a run of letters. Spaces are
        // then removed so "END SCAN" and "ENDSCAN" compare alike.
        static const QRegularExpression word(QStringLiteral("^(END\\s+SCAN|END\\s+IF|[A-Za-z]+)\\s*"), QRegularExpression::CaseInsensitiveOption);
        const auto wm = word.match(s);
        QString head = wm.captured(1).toUpper();
        head.remove(u' ');
        // For "A:SNOME|upper" head is "A" and rest ":SNOME|upper"; valueRef then receives
        // "SNOME|upper".
        const QString rest = s.mid(wm.capturedLength()).trimmed();
        const bool valueLike = rest.startsWith(u':') || rest.startsWith(u'.');
        // Only one letter or VAR before : or . makes a field.
        if (valueLike && (head.size() == 1 || head == u"VAR")) {
            m.kind = MarkerKind::Value;
            m.ref = valueRef(head, rest.mid(1), place, &m.format);
            return m;
        }
        if (head == u"SCAN") {
            m.kind = MarkerKind::Scan;
            // rest must be exactly one character; anything else yields -1 and the error below.
            m.dataset = datasetIndex(rest.size() == 1 ? rest.at(0) : QChar());
            if (m.dataset < 0)
                throw TemplateError(place, rtfText("SCAN needs one dataset letter, A to I"));
            return m;
        }
        if (head == u"ENDSCAN") {
            m.kind = MarkerKind::EndScan;
            if (!rest.isEmpty()) {
                // The optional letter is checked against its SCAN's dataset in scan().
                m.dataset = datasetIndex(rest.size() == 1 ? rest.at(0) : QChar());
                if (m.dataset < 0)
                    throw TemplateError(place, rtfText("ENDSCAN takes nothing or the dataset letter of its SCAN"));
            }
            return m;
        }
        if (head == u"IF") {
            m.kind = MarkerKind::If;
            m.condition = condition(rest, place);
            return m;
        }
        if (head == u"ELSE" || head == u"ENDIF") {
            m.kind = head == u"ELSE" ? MarkerKind::Else : MarkerKind::EndIf;
            if (!rest.isEmpty())
                throw TemplateError(place, rtfText("%1 takes nothing after it").arg(head));
            return m;
        }
        throw TemplateError(place, rtfText("a field is written as a dataset letter A to I, a colon and a column name, such as «A:SNOME»"));
    }

    // Shared by fields and conditions; a null format pointer means the caller is a condition.
    ValueRef valueRef(const QString& head, const QString& afterColon, const Place& place, QString* format)
    {
        ValueRef ref;
        QString name = afterColon;
        // A bar splits off the format: "SNOME|upper" gives name SNOME and format "upper".
        const qsizetype bar = name.indexOf(u'|');
        if (bar >= 0) {
            if (!format)
                throw TemplateError(place, rtfText("a format is not allowed in a condition"));
            *format = name.mid(bar + 1).trimmed();
            name = name.left(bar);
            // "A:X|" has an empty format and is refused like an unknown one.
            if (format->isEmpty() || !knownFormat(*format))
                throw TemplateError(place, rtfText("unknown format \"%1\"").arg(*format));
        }
        name = name.trimmed();
        if (!identifier().match(name).hasMatch())
            throw TemplateError(place, rtfText("\"%1\" is not a column or variable name").arg(name));
        // Names are stored upper-case, so a:snome and A:SNOME name the same column.
        ref.name = name.toUpper();
        // A variable keeps dataset -1.
        if (head == u"VAR")
            return ref;
        // head is one letter here, as both callers pass either VAR or a single letter.
        ref.dataset = datasetIndex(head.at(0));
        if (ref.dataset < 0)
            throw TemplateError(place, rtfText("there is no dataset %1: the datasets are A to I").arg(head));
        return ref;
    }

    // [NOT] operand [op operand]
    Condition condition(const QString& s, const Place& place)
    {
        QStringList parts;
        int i = 0;
        // Splits s into parts: quoted texts, operators of one or two characters, and runs of other
        // characters, with spaces only separating. B:SFUMANTE = "S" gives B:SFUMANTE, = and "S.
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (isQuote(c)) {
                int j = i + 1;
                while (j < s.size() && !isQuote(s.at(j)))
                    ++j;
                if (j >= s.size())
                    throw TemplateError(place, rtfText("a text in the condition has no closing quote"));
                // The leading " tags the part as a quoted text for operand(); the text itself may
                // hold spaces or operator characters.
                parts << QStringLiteral("\"") + s.mid(i + 1, j - i - 1);
                i = j + 1;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
                int j = i + 1;
                // Pairs <=, >=, <>, != and == into one part; one not listed in ops is refused
                // below.
                if (j < s.size() && (s.at(j) == u'=' || (c == u'<' && s.at(j) == u'>')))
                    ++j;
                parts << s.mid(i, j - i);
                i = j;
            } else {
                int j = i;
                while (j < s.size() && !s.at(j).isSpace() && !isQuote(s.at(j)) && s.at(j) != u'=' && s.at(j) != u'<' && s.at(j) != u'>' && s.at(j) != u'!')
                    ++j;
                parts << s.mid(i, j - i);
                i = j;
            }
        }
        Condition cond;
        // NOT counts only as the first part, in any case.
        if (!parts.isEmpty() && parts.first().compare(u"NOT", Qt::CaseInsensitive) == 0) {
            cond.negate = true;
            parts.removeFirst();
        }
        if (parts.isEmpty())
            throw TemplateError(place, rtfText("IF needs a condition, such as «IF B:SFUMANTE = \"S\"»"));
        cond.left = operand(parts.at(0), place);
        // One operand alone is tested by itself, with op left empty.
        if (parts.size() == 1)
            return cond;
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        // Otherwise exactly operand, operator, operand.
        if (parts.size() != 3 || !ops.contains(parts.at(1)))
            throw TemplateError(place, rtfText("a condition compares two values with =, <>, <, >, <= or >="));
        // != is stored as <>, so code reading the condition sees one spelling.
        cond.op = parts.at(1) == u"!=" ? QStringLiteral("<>") : parts.at(1);
        cond.right = operand(parts.at(2), place);
        if (cond.left.kind == Operand::Kind::Rows || cond.right.kind == Operand::Kind::Rows)
            throw TemplateError(place, rtfText("a dataset letter alone tests whether it has rows and cannot be compared"));
        return cond;
    }

    Operand operand(const QString& p, const Place& place)
    {
        Operand o;
        // Checked in order: quoted text, number, bare dataset letter, field.
        if (p.startsWith(u'"')) {
            o.kind = Operand::Kind::Text;
            o.text = p.mid(1);
            return o;
        }
        static const QRegularExpression number(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
        if (number.match(p).hasMatch()) {
            o.kind = Operand::Kind::Number;
            o.text = p;
            o.number = QString(p).replace(u',', u'.').toDouble();
            return o;
        }
        // A bare letter such as C tests whether dataset C has rows.
        if (p.size() == 1 && datasetIndex(p.at(0)) >= 0) {
            o.kind = Operand::Kind::Rows;
            o.dataset = datasetIndex(p.at(0));
            return o;
        }
        // Letter or VAR, then : or ., then the name; valueRef checks the name.
        static const QRegularExpression value(QStringLiteral("^([A-Za-z]|VAR)[:.](.*)$"), QRegularExpression::CaseInsensitiveOption);
        const auto m = value.match(p);
        if (!m.hasMatch())
            throw TemplateError(place, rtfText("\"%1\" is not a field, a text in quotes, a number or a dataset letter").arg(p));
        o.kind = Operand::Kind::Value;
        o.ref = valueRef(m.captured(1).toUpper(), m.captured(2), place, nullptr);
        return o;
    }

    // ---- the tree
    int depthChange(int from, int to) const
    {
        // Net group depth over tokens [from, to): +1 per {, -1 per }; 0 means the range closes
        // every group it opens.
        int d = 0;
        for (int k = from; k < to; ++k) {
            const Token::Kind kind = m_t.m_tokens[size_t(k)].kind;
            d += kind == Token::Kind::GroupOpen ? 1 : kind == Token::Kind::GroupClose ? -1 : 0;
        }
        return d;
    }

    static void addTokens(std::vector<Node>& nodes, int from, int to)
    {
        // Empty or inverted ranges add nothing, so adjacent markers leave no empty Tokens node.
        if (to <= from)
            return;
        Node n;
        n.kind = Node::Kind::Tokens;
        n.from = from;
        n.to = to;
        nodes.push_back(std::move(n));
    }

    static QString closerOf(const Marker& m) { return m.kind == MarkerKind::Scan ? QStringLiteral("«ENDSCAN»") : QStringLiteral("«ENDIF»"); }

    // Reads nodes from token `from` until the marker that closes `opener` (or the end of the
    // template at the top level). `end` receives the first token of the closing marker.
    std::vector<Node> sequence(size_t& mi, int from, const Marker* opener, int& end)
    {
        std::vector<Node> nodes;
        while (mi < m_markers.size()) {
            const Marker& m = m_markers[mi];
            switch (m.kind) {
            // The text before the field becomes a Tokens node, then the field. from moves to the
            // marker's first token, so the marker's tokens fall in the next Tokens range, where
            // the consumed flags keep them out.
            case MarkerKind::Value: {
                addTokens(nodes, from, m.first);
                Node n;
                n.kind = Node::Kind::Value;
                n.place = m.place;
                n.ref = m.ref;
                n.format = m.format;
                nodes.push_back(std::move(n));
                from = m.first;
                ++mi;
                break;
            }
            // The opening marker goes into the preceding Tokens range (through m.last), then the
            // block is parsed; scan and ifBlock leave the closer's first token in m_closeFirst,
            // where reading resumes.
            case MarkerKind::Scan:
                addTokens(nodes, from, m.last + 1);
                nodes.push_back(scan(mi));
                from = m_closeFirst;
                break;
            case MarkerKind::If:
                addTokens(nodes, from, m.last + 1);
                nodes.push_back(ifBlock(mi));
                from = m_closeFirst;
                break;
            // A closer ends this sequence only if it matches the opener: ENDSCAN for a SCAN, ELSE
            // or ENDIF for an IF. mi is left on the closer for the block function to take.
            case MarkerKind::EndScan:
            case MarkerKind::Else:
            case MarkerKind::EndIf: {
                const bool closesScan = m.kind == MarkerKind::EndScan && opener && opener->kind == MarkerKind::Scan;
                const bool closesIf = m.kind != MarkerKind::EndScan && opener && opener->kind == MarkerKind::If;
                if (closesScan || closesIf) {
                    addTokens(nodes, from, m.first);
                    end = m.first;
                    return nodes;
                }
                // A closer of the wrong kind while a block is open, such as «ENDIF» inside a SCAN.
                if (opener)
                    throw TemplateError(m.place, rtfText("%1 of paragraph %2 must be closed by %3 first")
                                                     .arg(opener->place.marker).arg(opener->place.paragraph).arg(closerOf(*opener)));
                // A closer at the top level, with nothing open.
                throw TemplateError(m.place, m.kind == MarkerKind::EndScan ? rtfText("there is no «SCAN» for it to close")
                                                                           : rtfText("there is no «IF» before it"));
            }
            }
        }
        // The markers ran out inside a block.
        if (opener)
            throw TemplateError(opener->place, rtfText("the block is never closed by %1").arg(closerOf(*opener)));
        // At the top level the rest of the tokens follow the last marker.
        addTokens(nodes, from, int(m_t.m_tokens.size()));
        end = int(m_t.m_tokens.size());
        return nodes;
    }

    Node scan(size_t& mi)
    {
        // open is a local copy that the nested sequence call receives as its opener.
        const Marker open = m_markers[mi++];
        Node n;
        n.kind = Node::Kind::Scan;
        n.place = open.place;
        n.dataset = open.dataset;
        // 1 for the first SCAN, then counted in the order SCAN markers appear, nested ones
        // included.
        n.ordinal = ++m_t.m_scanCount;
        // The body runs from just after the SCAN marker; sequence sets bodyTo to the ENDSCAN's
        // first token.
        n.bodyFrom = open.last + 1;
        n.body = sequence(mi, n.bodyFrom, &open, n.bodyTo);
        // mi now points at the closer, which for a SCAN can only be ENDSCAN.
        const Marker& close = m_markers[mi];
        // A letter on ENDSCAN must name the same dataset: «SCAN C» … «ENDSCAN D» is refused.
        if (close.dataset >= 0 && close.dataset != open.dataset)
            throw TemplateError(close.place, rtfText("it closes %1 of paragraph %2").arg(open.place.marker).arg(open.place.paragraph));
        // The body is written once per row: it must close every group it opens.
        if (depthChange(n.bodyFrom, n.bodyTo) != 0)
            throw TemplateError(open.place, rtfText("it and its «ENDSCAN» (paragraph %1) lie in differently nested parts of the "
                                                           "document; put both in ordinary paragraphs of the same level")
                                                .arg(close.place.paragraph));
        // Read by sequence right after this returns.
        m_closeFirst = close.first;
        // Steps past the ENDSCAN.
        ++mi;
        return n;
    }

    Node ifBlock(size_t& mi)
    {
        const Marker open = m_markers[mi++];
        Node n;
        n.kind = Node::Kind::If;
        n.place = open.place;
        n.condition = open.condition;
        n.bodyFrom = open.last + 1;
        n.body = sequence(mi, n.bodyFrom, &open, n.bodyTo);
        // The first branch ends at ELSE or ENDIF. On ELSE the marker's own tokens are recorded,
        // and the second branch runs from just after it to the ENDIF.
        if (m_markers[mi].kind == MarkerKind::Else) {
            const Marker otherwise = m_markers[mi++];
            n.elseFrom = otherwise.first;
            n.elseTo = otherwise.last + 1;
            n.otherFrom = n.elseTo;
            n.otherwise = sequence(mi, n.otherFrom, &open, n.otherTo);
            // sequence also returns on a second ELSE, as any ELSE closes an IF; it is refused
            // here.
            if (m_markers[mi].kind == MarkerKind::Else)
                throw TemplateError(m_markers[mi].place, rtfText("%1 of paragraph %2 has a second «ELSE»").arg(open.place.marker).arg(open.place.paragraph));
        } else {
            // Without ELSE the three ranges are empty at bodyTo: bodyTo 40 gives 40..40 for each.
            n.elseFrom = n.elseTo = n.otherFrom = n.otherTo = n.bodyTo;
        }
        // mi now points at the ENDIF, the only closer left after the checks above.
        m_closeFirst = m_markers[mi].first;
        ++mi;
        return n;
    }

    Template& m_t;
    std::vector<Marker> m_markers;
    // Set by scan and ifBlock to the first token of the block's closing marker.
    int m_closeFirst = 0;
};

Template Template::parse(const QByteArray& rtf)
{
    Template t;
    t.m_source = rtf;
    // Only the start is checked, after trimming whitespace; the parser finds everything else.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        throw TemplateError(Place{1, QString()}, rtfText("the file is not an RTF document"));
    // A TemplateError from run propagates, so no partly parsed Template is returned.
    TemplateParser(t).run();
    return t;
}

} // namespace rtf
