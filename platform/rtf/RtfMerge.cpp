/*
 * Fills a parsed RTF template from datasets and writes the result. A Renderer walks the template's
 * nodes in order: it copies raw tokens, replaces value nodes with escaped field or variable text,
 * repeats a scan body once per row of its dataset, and renders one branch of each if. The skipped
 * branch leaves only the braces and formatting the document needs. RtfMerge::merge keeps the
 * datasets' controls off while rendering. RtfMerge::run adds reading the template file and writing
 * the result through QSaveFile.
 */
#include "platform/rtf/RtfMerge.h"

#include "platform/text/FileProblem.h"

#include "platform/rtf/RtfText.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace rtf {

void ScanBlock::restrictTo(const QList<db::DataSet::Bookmark>& rows)
{
    // Each restriction replaces the other, so the last call decides how the block is walked.
    m_restricted = true;
    m_currentOnly = false;
    m_rows = rows;
}

void ScanBlock::restrictToCurrentRow()
{
    m_restricted = true;
    m_currentOnly = true;
    m_rows.clear();
}

namespace {

[[noreturn]] void fail(const Place& place, const QString& problem) { throw TemplateError(place, problem); }

// Only these stored types count as numbers; text that looks numeric does not.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Examples: Int 0 and a string of spaces are false, an invalid QDate is false, and the string "0"
// is true because it is non-empty text.
bool truthy(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumeric(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid();
    return !v.toString().trimmed().isEmpty();
}

// Text is read only as dd/MM/yyyy; any other form gives an invalid date.
QDate readDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Tries dates, then numbers, then case-insensitive text. Numbers are compared only when both sides
// parse and at least one is a real number. Example: Int 10 against "9,5" reads 9.5 and returns 1.
// The strings "10" and "9" compare as text and return -1. A null side goes straight to text.
int compareValues(const QVariant& l, const QVariant& r)
{
    const auto isDate = [](const QVariant& v) { return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime; };
    if (!l.isNull() && !r.isNull()) {
        if (isDate(l) || isDate(r)) {
            const QDate a = readDate(l), b = readDate(r);
            if (a.isValid() && b.isValid())
                return a < b ? -1 : a > b ? 1 : 0;
        }
        bool okL = isNumeric(l), okR = isNumeric(r);
        const double a = okL ? l.toDouble() : QString(l.toString()).replace(u',', u'.').trimmed().toDouble(&okL);
        const double b = okR ? r.toDouble() : QString(r.toString()).replace(u',', u'.').trimmed().toDouble(&okR);
        if (okL && okR && (isNumeric(l) || isNumeric(r)))
            return a < b ? -1 : a > b ? 1 : 0;
    }
    const QString a = formatValue(l).trimmed(), b = formatValue(r).trimmed();
    return a.compare(b, Qt::CaseInsensitive);
}

// The datasets send nothing to their controls while the merge walks them.
class ControlsOff {
public:
    // Every non-null dataset is turned back on when this goes out of scope, also when the merge
    // throws.
    explicit ControlsOff(const QList<db::DataSet*>& sets) : m_sets(sets)
    {
        for (db::DataSet* d : m_sets)
            if (d)
                d->disableControls();
    }
    ~ControlsOff()
    {
        for (db::DataSet* d : m_sets)
            if (d)
                d->enableControls();
    }

private:
    QList<db::DataSet*> m_sets;
};

// Puts a walked dataset back on the row it was on before its block.
class KeepRow {
public:
    // Only an active dataset that is not being edited is remembered; a bookmark of 0 means there
    // is no row to return to.
    explicit KeepRow(db::DataSet* d)
        : m_set(d && d->isActive() && !d->isEditing() ? d : nullptr), m_row(m_set ? m_set->bookmark() : 0)
    {
    }
    ~KeepRow()
    {
        try {
            // The dataset is moved back only if the saved row is still valid and the dataset is no
            // longer on it.
            if (m_set && m_set->isActive() && !m_set->isEditing() && m_row != 0 && m_set->bookmarkValid(m_row) && m_set->bookmark() != m_row)
                m_set->gotoBookmark(m_row);
        } catch (...) {
            // Going back is a courtesy; a failure here must not hide the merge's own error.
        }
    }

private:
    db::DataSet* m_set;
    db::DataSet::Bookmark m_row;
};

} // namespace

class RtfMerge::Renderer {
public:
    // Variable names are stored upper-cased. DATE and TIME are fixed here, so the whole merge
    // prints a single moment.
    Renderer(RtfMerge& merge, const Template& t, const QList<db::DataSet*>& sets) : m_merge(merge), m_t(t), m_sets(sets)
    {
        for (auto it = merge.m_variables.cbegin(); it != merge.m_variables.cend(); ++it)
            m_variables.insert(it.key().toUpper(), it.value());
        const QDateTime now = merge.clock ? merge.clock() : QDateTime::currentDateTime();
        m_today = now.date();
        m_time = now.time();
    }

    QByteArray run()
    {
        m_out.reserve(m_t.source().size() * 2);
        nodes(m_t.nodes());
        return std::move(m_out);
    }

private:
    void nodes(const std::vector<Node>& list)
    {
        for (const Node& n : list) {
            switch (n.kind) {
            case Node::Kind::Tokens:
                tokens(n.from, n.to);
                break;
            case Node::Kind::Value:
                value(n);
                break;
            case Node::Kind::Scan:
                scan(n);
                break;
            case Node::Kind::If:
                ifBlock(n);
                break;
            }
        }
    }

    // Copies the source bytes of the tokens in [from, to), passing over tokens the template marks
    // as consumed.
    void tokens(int from, int to)
    {
        const char* src = m_t.source().constData();
        for (int i = from; i < to; ++i) {
            if (m_t.consumed(i))
                continue;
            const Token& t = m_t.tokens()[size_t(i)];
            append(src + t.begin, t.end - t.begin, isOpenControlWord(t));
        }
    }

    // What a branch left out still owes the document: the braces that close groups opened
    // before it and the opening (with formatting) of groups that close after it.
    void skeleton(int from, int to)
    {
        const auto& toks = m_t.tokens();
        const char* src = m_t.source().constData();
        // Top-level formatting controls are replayed only when they come after the last break in
        // the range; earlier ones are dropped with their text.
        int lastBreak = from - 1;
        for (int i = from; i < to; ++i)
            if (toks[size_t(i)].content && toks[size_t(i)].ch == kBreak)
                lastBreak = i;
        // Each entry holds a group's opening brace followed by the controls inside it. Groups that
        // close within the range are dropped whole, and a close with no open in the range is
        // written to end a group begun before it.
        std::vector<std::vector<int>> open;  // groups opened in the range and still open
        for (int i = from; i < to; ++i) {
            const Token& t = toks[size_t(i)];
            if (t.kind == Token::Kind::GroupOpen) {
                open.push_back({i});
            } else if (t.kind == Token::Kind::GroupClose) {
                if (open.empty())
                    append(src + t.begin, 1, false);
                else
                    open.pop_back();
            } else if (t.kind == Token::Kind::Control && !t.content && !m_t.consumed(i)) {
                if (!open.empty())
                    open.back().push_back(i);
                else if (i > lastBreak)
                    append(src + t.begin, t.end - t.begin, isOpenControlWord(t));
            }
        }
        // The groups still open are written in the order they were opened, so their nesting and
        // formatting carry on past the range.
        for (const auto& group : open)
            for (int i : group) {
                const Token& t = toks[size_t(i)];
                append(src + t.begin, t.end - t.begin, isOpenControlWord(t));
            }
    }

    void value(const Node& n)
    {
        // A format that formatValue rejects becomes a TemplateError at the value's place. The text
        // is escaped for RTF before it is written.
        const QVariant v = read(n.ref, n.place);
        QString text;
        try {
            text = formatValue(v, n.format);
        } catch (const std::invalid_argument& e) {
            fail(n.place, QString::fromStdString(e.what()));
        }
        const QByteArray bytes = escapeText(text);
        append(bytes.constData(), int(bytes.size()), false);
    }

    void scan(const Node& n)
    {
        db::DataSet* d = dataSet(n.dataset, n.place);
        // onScanBefore can restrict the block before the walk. KeepRow's scope ends before
        // onScanEof, so the end event sees the dataset back on its row. An inactive dataset is not
        // walked but still gets both events.
        ScanBlock block(n.ordinal, n.dataset, d);
        if (m_merge.onScanBefore)
            m_merge.onScanBefore(block);
        {
            KeepRow keep(d);
            if (d && d->isActive())
                walk(n, block, *d);
        }
        if (m_merge.onScanEof)
            m_merge.onScanEof(block);
    }

    void walk(const Node& n, ScanBlock& block, db::DataSet& d)
    {
        const auto visit = [&] {
            if (m_merge.onScanRecord)
                m_merge.onScanRecord(block);
            nodes(n.body);
        };
        // The current-row case is handled before the editing check: it never moves the dataset,
        // and it runs the body once only if there is a row or one is being edited.
        if (block.currentRowOnly()) {
            if (d.isEditing() || d.recNo() >= 0)
                visit();
            return;
        }
        // Every other walk moves the dataset, which an edit in progress forbids.
        if (d.isEditing())
            fail(n.place, rtfText("dataset %1 is being edited; save or cancel the changes before merging").arg(block.alias()));
        if (block.isRestricted()) {
            // Rows are visited in list order. Activity is checked at every row, so once the
            // dataset is closed the remaining rows are skipped.
            for (db::DataSet::Bookmark row : block.rows()) {
                if (!d.isActive() || !d.bookmarkValid(row))
                    continue;
                d.gotoBookmark(row);
                visit();
            }
            return;
        }
        for (d.first(); d.isActive() && !d.eof(); d.next())
            visit();
    }

    void ifBlock(const Node& n)
    {
        // The else marker's tokens between the branches are copied either way. The branch not
        // taken gives only its skeleton, so the RTF groups stay balanced.
        if (test(n.condition, n.place)) {
            nodes(n.body);
            tokens(n.elseFrom, n.elseTo);
            skeleton(n.otherFrom, n.otherTo);
        } else {
            skeleton(n.bodyFrom, n.bodyTo);
            tokens(n.elseFrom, n.elseTo);
            nodes(n.otherwise);
        }
    }

    bool test(const Condition& c, const Place& place)
    {
        bool result;
        // A Rows test is true for an active dataset that has rows, or that is editing a row.
        if (c.left.kind == Operand::Kind::Rows) {
            db::DataSet* d = dataSet(c.left.dataset, place);
            result = d && d->isActive() && (!d->isEmpty() || d->isEditing());
        } else if (c.op.isEmpty()) {
            result = truthy(operand(c.left, place));
        } else {
            // Any operator other than the five named ones is taken as ">=".
            const int cmp = compareValues(operand(c.left, place), operand(c.right, place));
            if (c.op == u"=")
                result = cmp == 0;
            else if (c.op == u"<>")
                result = cmp != 0;
            else if (c.op == u"<")
                result = cmp < 0;
            else if (c.op == u">")
                result = cmp > 0;
            else if (c.op == u"<=")
                result = cmp <= 0;
            else
                result = cmp >= 0;
        }
        return c.negate ? !result : result;
    }

    QVariant operand(const Operand& o, const Place& place)
    {
        switch (o.kind) {
        case Operand::Kind::Value:
            return read(o.ref, place);
        case Operand::Kind::Number:
            return o.number;
        default:
            return o.text;
        }
    }

    db::DataSet* dataSet(int index, const Place& place)
    {
        // Example: index 2 is reported as dataset C.
        if (index >= m_sets.size() || !m_sets.at(index))
            fail(place, rtfText("dataset %1 is not part of this merge").arg(QChar(u'A' + index)));
        return m_sets.at(index);
    }

    QVariant read(const ValueRef& r, const Place& place)
    {
        // Set variables are looked up first, so a variable named DATE or TIME overrides the
        // built-in one. TIME is text as hh:mm, while DATE stays a date until it is formatted.
        if (r.dataset < 0) {
            const auto it = m_variables.constFind(r.name);
            if (it != m_variables.cend())
                return it.value();
            if (r.name == u"DATE")
                return m_today;
            if (r.name == u"TIME")
                return m_time.toString(QStringLiteral("hh:mm"));
            fail(place, rtfText("there is no variable %1").arg(r.name));
        }
        db::DataSet* d = dataSet(r.dataset, place);
        // A closed or empty dataset prints nothing: a candidate without courses has no course.
        if (!d->isActive())
            return {};
        db::Field* f = d->findField(r.name);
        if (!f)
            fail(place, rtfText("dataset %1 has no column %2").arg(QChar(u'A' + r.dataset)).arg(r.name));
        // A dataset with no current row and no edit in progress prints nothing, once the column is
        // known to exist.
        if (!d->isEditing() && d->recNo() < 0)
            return {};
        return f->value();
    }

    static bool isOpenControlWord(const Token& t)
    {
        // A control written with letters and no delimiter after it, such as "\b", and not a
        // one-character symbol.
        return t.kind == Token::Kind::Control && !t.delimited && t.end - t.begin > 1;
    }

    // A control word written without its space must not run into what now follows it.
    void append(const char* data, int size, bool openWord)
    {
        if (size <= 0)
            return;
        // Example: "\b" followed by "old" would read as "\bold", so a space goes between them. A
        // following '-' would read as the word's parameter, and a following space would be taken
        // as the delimiter, so both need the extra space too.
        if (m_openWord) {
            const char c = data[0];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-')
                m_out += ' ';
        }
        m_out.append(data, size);
        // The flag is set only for a chunk the caller marked as an open control word that really
        // starts with a backslash and a letter.
        m_openWord = openWord && data[0] == '\\' && size > 1 && ((data[1] >= 'a' && data[1] <= 'z') || (data[1] >= 'A' && data[1] <= 'Z'));
    }

    RtfMerge& m_merge;
    const Template& m_t;
    const QList<db::DataSet*>& m_sets;
    QHash<QString, QString> m_variables;
    QDate m_today;
    QTime m_time;
    QByteArray m_out;
    bool m_openWord = false;
};

RtfMerge::RtfMerge() = default;
RtfMerge::~RtfMerge() = default;

// The template is parsed before the controls go off. The controls stay off until the whole render
// is finished.
QByteArray RtfMerge::merge(const QByteArray& templateRtf, const QList<db::DataSet*>& dataSets)
{
    const Template t = Template::parse(templateRtf);
    ControlsOff quiet(dataSets);
    return Renderer(*this, t, dataSets).run();
}

void RtfMerge::run(const QList<db::DataSet*>& dataSets)
{
    QFile in(m_templateFile);
    if (!in.open(QIODevice::ReadOnly))
        throw MergeError(rtfText("The template file \"%1\" cannot be read: %2").arg(m_templateFile, text::fileProblem(in)));
    const QByteArray rtf = in.readAll();
    in.close();
    const QByteArray result = merge(rtf, dataSets);

    // Written beside the target and renamed over it only when complete: a failed merge leaves
    // neither a partial document nor an empty one.
    QSaveFile out(m_resultFile);
    // QSaveFile writes beside the target; a short write or a failed commit leaves the old result
    // file untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(result) != result.size() || !out.commit())
        throw MergeError(rtfText("The result file \"%1\" cannot be written: %2").arg(m_resultFile, text::fileProblem(out)));
    // The result is opened only after it is written, so a failure here still leaves the new file
    // in place.
    if (openResult && !openResult(m_resultFile))
        throw MergeError(rtfText("The result file \"%1\" was written but could not be opened").arg(m_resultFile));
}

} // namespace rtf
