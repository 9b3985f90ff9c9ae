/*
 * Lays out a report of bands (page and column headers, group headers and footers, details,
 * summary, page footers) over a dataset's rows into a page model measured in millimetres from the
 * paper's edge, then paints that model on a paged device. `render()` fixes the print time, runs
 * `beforePrint` and hands the model to a fresh `Report::Layout`, which walks the rows, opens and
 * closes groups by key changes, breaks pages when a band does not fit and keeps every running
 * count for that render only. `paint()` turns the model into lines, texts and pie charts, and
 * `writePdf()` and `preview()` both render first and then paint.
 */
#include "platform/report/Report.h"

#include "platform/chart/PiePainter.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/db/DataSet.h"
#include "platform/text/RtfPlainText.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QScrollBar>
#include <QGraphicsView>
#include <QPrinter>
#include <QTextLayout>
#include <QToolBar>

#include <cmath>

namespace report {

QString reportText(const char* baseText)
{
    // The spaces around a caption ("Página: ") are layout, not words: the language file keys
    // and translates the words alone, and the spaces stay.
    const QString text = QString::fromUtf8(baseText);
    qsizetype first = 0, end = text.size();
    while (first < end && text[first].isSpace())
        ++first;
    while (end > first && text[end - 1].isSpace())
        --end;
    const QByteArray words = text.mid(first, end - first).toUtf8();
    return text.left(first) + QCoreApplication::translate(kReportContext, words.constData()) + text.mid(end);
}

namespace {

constexpr qreal kMmPerInch = 25.4;
// About 0.3528 mm per typographic point.
constexpr qreal kMmPerPoint = kMmPerInch / 72;
const QString kFontFamily = QStringLiteral("DejaVu Sans");

// Layout measures text and painting draws it with this same font, so both agree on where lines
// break.
QFont fontFor(qreal pointSize, bool bold)
{
    QFont f(kFontFamily);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // Unhinted glyphs measure alike on screen and at the printer's resolution, so the lines a
    // memo is broken into at layout still fit its box when painted.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Any letter spacing turns ligatures off: "fi" stays two letters that a PDF reader can find.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return f;
}

/// A text broken into the lines that a box of this width shows, at word boundaries (a word
/// longer than the width is broken anywhere), and the height of one line, in millimetres.
struct BrokenText {
    QStringList lines;
    qreal lineHeightMm = 0;
};

// Each '\n' starts a new paragraph. An empty paragraph still takes one empty line. Other
// paragraphs are laid out by QTextLayout at the box width converted to font pixels.
BrokenText breakText(const QString& text, qreal widthMm, qreal pointSize)
{
    BrokenText out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    if (!QGuiApplication::instance()) {
        // Without a toolkit there are no font metrics: a line per paragraph, at the usual leading.
        out.lines = paragraphs;
        // Example: at 10 pt, a line is 10 × 0.3528 × 1.2 ≈ 4.23 mm.
        out.lineHeightMm = pointSize * kMmPerPoint * 1.2;
        return out;
    }
    const QFont font = fontFor(pointSize, false);
    const QFontMetricsF metrics(font);
    // Font pixels per millimetre. At 96 dpi this is about 3.78.
    const qreal pxPerMm = metrics.fontDpi() / kMmPerInch;
    out.lineHeightMm = metrics.lineSpacing() / pxPerMm;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            out.lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine yields an invalid line once the paragraph's text is used up. Each line's text
        // range is known only after its width is set.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthMm * pxPerMm);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // A word-boundary break leaves the separating space at the end of the line, and it is
            // dropped here.
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            out.lines << piece;
        }
        layout.endLayout();
    }
    return out;
}

// A column's position takes precedence over its name. A position past the last field gives an
// empty text rather than a lookup by name. With `display` the field's display text is returned,
// otherwise its raw string.
QString valueText(const db::DataSet* ds, const Column& column, bool display)
{
    if (!ds || !ds->isActive())
        return {};
    const db::Field* f = nullptr;
    if (column.position() >= 0) {
        if (column.position() < ds->fieldCount())
            f = &const_cast<db::DataSet*>(ds)->field(column.position());
    } else {
        f = ds->findField(column.name());
    }
    if (!f)
        return {};
    return display ? f->displayText() : f->asString();
}

/// The index of a column in a dataset's result, or -1.
int columnIndex(const db::DataSet& ds, const Column& column)
{
    // When a position is set, the name is never consulted.
    if (column.position() >= 0)
        return column.position() < ds.fieldCount() ? column.position() : -1;
    const db::Field* f = ds.findField(column.name());
    return f ? f->index() : -1;
}

} // namespace

// ---------------------------------------------------------------- Column, Row

Column Column::at(int position)
{
    // The name stays empty, so `describe()` shows the position, for example "#3".
    Column c;
    c.m_position = position;
    return c;
}

QString Column::describe() const
{
    // Used in the error that names a missing group column: position 2 gives "#2", and a column
    // without a position gives its name.
    return m_position >= 0 ? QStringLiteral("#%1").arg(m_position) : m_name;
}

QVariant Row::value(const Column& column) const
{
    // Reads the dataset's current record. The result is an invalid QVariant when there is no
    // active dataset, the cursor is past the end, or the column is unknown.
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->eof())
        return {};
    const int index = columnIndex(*m_dataSet, column);
    return index < 0 ? QVariant() : m_dataSet->valueAt(m_dataSet->recNo(), index);
}

QString Row::text(const Column& column) const
{
    return valueText(m_dataSet, column, true);
}

// ---------------------------------------------------------------- Item

Item Item::label(const QString& text, QRectF mm, bool bold, qreal pointSize)
{
    Item i;
    i.kind = Kind::Label;
    i.text = text;
    i.mm = mm;
    i.bold = bold;
    i.pointSize = pointSize;
    return i;
}

Item Item::value(const Column& column, QRectF mm, qreal pointSize)
{
    Item i;
    i.kind = Kind::Field;
    i.column = column;
    i.mm = mm;
    i.pointSize = pointSize;
    return i;
}

// A field whose stored code is shown through the code list's label. `fieldText` compares codes by
// their string form.
Item Item::mapped(const Column& column, const CodeList& codes, QRectF mm, qreal pointSize)
{
    Item i = value(column, mm, pointSize);
    i.codes = codes;
    return i;
}

// The function receives the current row. Its result follows the item's text, which is empty here.
Item Item::computed(std::function<QString(const Row&)> compute, QRectF mm, qreal pointSize)
{
    Item i;
    i.kind = Kind::Field;
    i.compute = std::move(compute);
    i.mm = mm;
    i.pointSize = pointSize;
    return i;
}

Item Item::memo(const Column& column, QRectF mm, bool stretch)
{
    Item i;
    i.kind = Kind::Memo;
    i.column = column;
    i.mm = mm;
    i.stretch = stretch;
    return i;
}

// A horizontal rule: both ends share `y`, and `place` reads only left, right and top.
Item Item::line(qreal x1, qreal y, qreal x2)
{
    Item i;
    i.kind = Kind::Line;
    i.mm = QRectF(QPointF(x1, y), QPointF(x2, y));
    return i;
}

Item Item::systemData(SystemData what, QRectF mm, const QString& prefix, Qt::Alignment align)
{
    Item i;
    i.kind = Kind::System;
    i.system = what;
    i.text = prefix;
    i.mm = mm;
    // Top alignment is always added, whatever alignment the caller passes.
    i.align = align | Qt::AlignTop;
    return i;
}

Item Item::counter(CountScope scope, QRectF mm, const QString& prefix, Qt::Alignment align)
{
    Item i;
    i.kind = Kind::Count;
    i.count = scope;
    i.text = prefix;
    i.mm = mm;
    i.align = align | Qt::AlignTop;
    return i;
}

Item Item::pieChart(const PieChartDefinition& pie, QRectF mm)
{
    Item i;
    i.kind = Kind::Pie;
    i.pie = pie;
    i.mm = mm;
    return i;
}

// ---------------------------------------------------------------- PageModel

QString PageModel::Pie::markText(int slice) const
{
    // `at` throws std::out_of_range for a slice number outside the chart.
    return QString::fromStdString(chart::markText(slices.at(size_t(slice)), marks, decimals, decimalPoint.toStdString()));
}

QString PageModel::Page::plainText() const
{
    // Texts only, in the order they were placed. Lines and pies contribute nothing.
    QStringList lines;
    for (const Text& t : texts)
        lines << t.text;
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- Report

void Report::setPaper(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    m_size = size;
    m_orientation = orientation;
}

void Report::setMarginsMm(qreal left, qreal top, qreal right, qreal bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

Band& Report::addBand(BandType type, qreal heightMm)
{
    // Group bands are created through `groupHeader` and `groupFooter`, so every one is tied to a
    // group.
    if (type == BandType::GroupHeader || type == BandType::GroupFooter)
        throw std::logic_error("group bands belong to a group: use addGroup");
    Band& b = m_bands.emplace_back();
    b.type = type;
    b.heightMm = heightMm;
    return b;
}

int Report::addGroup(const Column& key)
{
    m_groups.push_back(Group{key, nullptr, nullptr});
    // The returned index is the group's level. The first group added is level 0, the outermost,
    // which closes last and opens first.
    return int(m_groups.size()) - 1;
}

Band& Report::groupHeader(int level, qreal heightMm)
{
    // An unknown level throws std::out_of_range from `at`.
    Group& g = m_groups.at(size_t(level));
    // The band is created on the first call only. Later calls just change its height and return
    // the same band, so items added earlier stay.
    if (!g.header) {
        g.header = &m_bands.emplace_back();
        g.header->type = BandType::GroupHeader;
    }
    g.header->heightMm = heightMm;
    return *g.header;
}

Band& Report::groupFooter(int level, qreal heightMm)
{
    Group& g = m_groups.at(size_t(level));
    if (!g.footer) {
        g.footer = &m_bands.emplace_back();
        g.footer->type = BandType::GroupFooter;
    }
    g.footer->heightMm = heightMm;
    return *g.footer;
}

/// One render: every running value (position, page, counts, charts) lives here and dies with
/// it, so no two renders influence each other.
class Report::Layout {
public:
    Layout(const Report& report, PageModel& model) : m_report(report), m_model(model), m_ds(report.m_dataSet) {}

    void run()
    {
        // Group columns are checked before anything is laid out, so a missing column throws
        // ReportError before any page exists.
        const bool hasRows = m_ds && m_ds->isActive();
        if (hasRows)
            checkGroupColumns();
        computePies();
        // The body ends above all page footers and the bottom margin. Example: 297 mm paper, 10 mm
        // margin and an 8 mm footer give 279 mm.
        m_bodyBottom = m_model.paperMm.height() - m_report.m_bottom - heightOfAll(BandType::PageFooter);
        m_counts.assign(m_report.m_groups.size(), 0);
        startPage();
        if (hasRows)
            printRows();
        for (const Band* s : bandsOf(BandType::Summary))
            put(*s);
        // Closes the last page. A report without rows still yields one page with its headers,
        // summary and footers.
        finishPage();
    }

private:
    void checkGroupColumns() const
    {
        for (const Group& g : m_report.m_groups)
            if (columnIndex(*m_ds, g.key) < 0)
                throw ReportError(QStringLiteral("O relatório agrupa pela coluna \"%1\", que a consulta não traz.").arg(g.key.describe()));
    }

    void computePies()
    {
        // Each pie is computed once per render from every row, whichever band holds it. It is
        // keyed by the item's address, which `place` uses to find it again.
        for (const Band& b : m_report.m_bands)
            for (const Item& i : b.items)
                if (i.kind == Item::Kind::Pie)
                    m_pies.insert(&i, chart::computePie(pieInputs(i.pie), i.pie.options));
    }

    std::vector<chart::PieInput> pieInputs(const PieChartDefinition& pie) const
    {
        std::vector<chart::PieInput> rows;
        if (!m_ds || !m_ds->isActive())
            return rows;
        const int label = columnIndex(*m_ds, pie.label);
        const int value = columnIndex(*m_ds, pie.value);
        if (label < 0 || value < 0)
            return rows;
        // Loads the whole result so `recordCount` covers every row. Rows are read by index, so the
        // cursor does not move.
        m_ds->fetchAll();
        for (int r = 0; r < m_ds->recordCount(); ++r)
            rows.push_back(chart::PieInput{m_ds->valueAt(r, label).toString().toStdString(), m_ds->valueAt(r, value).toDouble()});
        return rows;
    }

    // Each row first opens the groups from `openFrom` inward, printing their headers and resetting
    // their counts. It then counts the row and prints the details. Finally it looks at the next
    // row to decide which groups close. Example with groups (country, city) and rows (BR,Rio),
    // (BR,SP), (PT,Lis): after the first row only the city differs, so openFrom is 1 and only the
    // city footer prints; after the second row the country differs, so both footers print and both
    // headers reopen.
    void printRows()
    {
        const int keep = m_ds->recNo();
        const size_t levels = m_report.m_groups.size();
        std::vector<int> keyColumns;
        for (const Group& g : m_report.m_groups)
            keyColumns.push_back(columnIndex(*m_ds, g.key));
        // Starting at 0 means the first row opens every group.
        size_t openFrom = 0;  // the outermost level whose group starts at the current row
        for (m_ds->first(); !m_ds->eof(); m_ds->next()) {
            for (size_t l = openFrom; l < levels; ++l) {
                m_counts[l] = 0;
                if (const Band* h = m_report.m_groups[l].header)
                    put(*h);
            }
            // Each level counts this row, so m_counts[l] is the number of rows so far in the
            // current group of level l.
            for (int& c : m_counts)
                ++c;
            ++m_total;
            for (const Band* d : bandsOf(BandType::Detail))
                put(*d);
            // Footers print while the last row of their group is still the current one.
            openFrom = levels;
            const int row = m_ds->recNo();
            // `recordCount` covers only fetched rows. Fetching more here prevents the last fetched
            // row from being taken as the end of the data and closing every group too early.
            if (row + 1 >= m_ds->recordCount() && !m_ds->isAllFetched())
                m_ds->fetchMore(64);
            if (row + 1 >= m_ds->recordCount()) {
                openFrom = 0;
            } else {
                for (size_t l = 0; l < levels && openFrom == levels; ++l)
                    if (m_ds->valueAt(row + 1, keyColumns[l]) != m_ds->valueAt(row, keyColumns[l]))
                        openFrom = l;
            }
            closeGroups(openFrom);
        }
        // Puts the cursor back where it was before the walk, when that record still exists.
        if (keep >= 0 && keep < m_ds->recordCount())
            m_ds->setRecNo(keep);
    }

    /// Prints the footers of the groups from the innermost out to a level.
    void closeGroups(size_t level)
    {
        // Counts down from the innermost level to `level` inclusive. A `level` equal to the number
        // of groups prints nothing.
        for (size_t l = m_report.m_groups.size(); l-- > level;)
            if (const Band* f = m_report.m_groups[l].footer)
                put(*f);
    }

    QList<const Band*> bandsOf(BandType t) const
    {
        QList<const Band*> out;
        for (const Band& b : m_report.m_bands)
            if (b.type == t)
                out << &b;
        return out;
    }

    qreal heightOfAll(BandType t) const
    {
        qreal h = 0;
        for (const Band* b : bandsOf(t))
            h += b->heightMm;
        return h;
    }

    // A page joins the model only when it is finished, so the page being built is one past the
    // count.
    int pageNumber() const { return int(m_model.pages.size()) + 1; }

    void startPage()
    {
        m_page = PageModel::Page{};
        m_y = m_report.m_top;
        // Headers are placed directly, not through `put`, so they never start a page break
        // themselves.
        for (BandType t : {BandType::PageHeader, BandType::ColumnHeader})
            for (const Band* b : bandsOf(t)) {
                place(*b, m_y);
                m_y += b->heightMm;
            }
        // The first body band always lands on a new page, even if it is taller than the space
        // left. Without this, a too-tall band would break pages endlessly.
        m_pageHasBody = false;
    }

    void finishPage()
    {
        // Footers always sit at the bottom of the body area, however much of the page the body
        // used.
        qreal fy = m_bodyBottom;
        for (const Band* b : bandsOf(BandType::PageFooter)) {
            place(*b, fy);
            fy += b->heightMm;
        }
        m_model.pages << m_page;
    }

    void put(const Band& b)
    {
        const qreal h = bandHeight(b);
        // A page breaks only when it already has body bands. Example: at y 270 mm, a 12 mm band
        // against a 279 mm bottom reaches 282 mm and moves to a new page.
        if (m_pageHasBody && (b.newPageBefore || m_y + h > m_bodyBottom)) {
            finishPage();
            startPage();
        }
        place(b, m_y);
        m_y += h;
        m_pageHasBody = true;
    }

    QString fieldText(const Item& i) const
    {
        const Row row(m_ds);
        // A compute function takes precedence over a column.
        if (i.compute)
            return i.text + i.compute(row);
        if (!i.codes.isEmpty()) {
            const QString code = row.value(i.column).toString();
            for (const auto& [value, label] : i.codes)
                if (!row.value(i.column).isNull() && value.toString() == code)
                    return i.text + label;
            return i.text;
        }
        return i.text + valueText(m_ds, i.column, true);
    }

    // The raw string is converted from RTF, not the display text.
    QString memoText(const Item& i) const { return text::rtfToPlainText(valueText(m_ds, i.column, false)); }

    QString itemText(const Item& i) const
    {
        switch (i.kind) {
        case Item::Kind::Label:
            return i.text;
        case Item::Kind::Field:
            return fieldText(i);
        case Item::Kind::Memo:
            return memoText(i);
        case Item::Kind::Count: {
            const int level = i.count.groupLevel;
            // A level outside the groups shows the report's total. Example: groupLevel -1 gives
            // the number of rows printed so far.
            const int n = level >= 0 && size_t(level) < m_counts.size() ? m_counts[size_t(level)] : m_total;
            return i.text + QString::number(n);
        }
        case Item::Kind::System: {
            // The print time is fixed before layout, so every page shows the same date and time.
            const QDateTime& t = m_report.m_printTime;
            switch (i.system) {
            case SystemData::PageNumber:
                return i.text + QString::number(pageNumber());
            case SystemData::Date:
                return i.text + t.toString(QStringLiteral("dd/MM/yyyy"));
            case SystemData::Time:
                return i.text + t.toString(QStringLiteral("hh:mm:ss"));
            case SystemData::DateTime:
                return i.text + t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            }
            return {};
        }
        case Item::Kind::Line:
        case Item::Kind::Pie:
            return {};
        }
        return {};
    }

    // A stretching memo grows the band to the memo's top plus its lines plus 1 mm. Example: top 5
    // mm and 3 lines of 4.2 mm give 18.6 mm, which wins over a 10 mm band.
    qreal bandHeight(const Band& band) const
    {
        qreal h = band.heightMm;
        for (const Item& i : band.items)
            if (i.kind == Item::Kind::Memo && i.stretch) {
                const BrokenText t = breakText(memoText(i), i.mm.width(), i.pointSize);
                h = std::max(h, i.mm.top() + t.lines.size() * t.lineHeightMm + 1);
            }
        return h;
    }

    void place(const Band& band, qreal top)
    {
        // Item rectangles are relative to the band. They are moved right by the left margin and
        // down to the band's top on the page.
        const qreal left = m_report.m_left;
        for (const Item& i : band.items) {
            switch (i.kind) {
            case Item::Kind::Line:
                m_page.lines << QLineF(left + i.mm.left(), top + i.mm.top(), left + i.mm.right(), top + i.mm.top());
                break;
            case Item::Kind::Pie:
                m_page.pies << PageModel::Pie{i.mm.translated(left, top), m_pies.value(&i), i.pie.marks, i.pie.options.decimals,
                                              i.pie.legend,      i.pie.decimalPoint};
                break;
            case Item::Kind::Memo: {
                QRectF r = i.mm.translated(left, top);
                const BrokenText t = breakText(memoText(i), r.width(), i.pointSize);
                QStringList lines = t.lines;
                if (i.stretch) {
                    r.setHeight(std::max(r.height(), lines.size() * t.lineHeightMm + 1));
                } else {
                    // Only whole lines that fit are kept. The 0.01 tolerance keeps a box of
                    // exactly three lines at three: (12.6 + 0.01) / 4.2 ≈ 3.002 gives 3.
                    const int fit = int(std::floor((r.height() + 0.01) / t.lineHeightMm));
                    lines = lines.mid(0, std::max(0, fit));
                }
                // Memo texts are marked for clipping to their box, and every other text is not.
                m_page.texts << PageModel::Text{r, lines.join(QLatin1Char('\n')), i.bold, i.pointSize, i.align, true};
                break;
            }
            default:
                m_page.texts << PageModel::Text{i.mm.translated(left, top), itemText(i), i.bold, i.pointSize, i.align, false};
                break;
            }
        }
    }

    const Report& m_report;
    PageModel& m_model;
    db::DataSet* m_ds;
    PageModel::Page m_page;
    qreal m_y = 0;
    qreal m_bodyBottom = 0;
    bool m_pageHasBody = false;
    std::vector<int> m_counts;
    int m_total = 0;
    QHash<const Item*, std::vector<chart::PieSlice>> m_pies;
};

PageModel Report::render()
{
    // The time is set on the first render only, so a later render, such as the PDF saved from a
    // preview, shows the same time.
    if (!m_printTime.isValid())
        m_printTime = QDateTime::currentDateTime();
    // Runs before every render, including the one a PDF save from the preview starts.
    if (beforePrint)
        beforePrint();
    const QSizeF paper = QPageSize(m_size).size(QPageSize::Millimeter);
    PageModel model;
    // Landscape swaps the sides. Example: A4 210 × 297 mm becomes 297 × 210 mm.
    model.paperMm = m_orientation == QPageLayout::Portrait ? paper : paper.transposed();
    Layout(*this, model).run();
    return model;
}

// ---------------------------------------------------------------- painting

namespace {

// The millimetre box is scaled to device pixels. The legend goes on the right when the definition
// asks for one.
void paintPie(QPainter& painter, const PageModel::Pie& pie, qreal pxPerMm)
{
    chart::PieDrawing drawing;
    drawing.slices = pie.slices;
    drawing.marks = pie.marks;
    drawing.decimals = pie.decimals;
    drawing.decimalPoint = pie.decimalPoint;
    drawing.legend = pie.legend ? chart::LegendPlace::Right : chart::LegendPlace::None;
    drawing.font = fontFor(7, false);
    drawing.legendPointSize = 8;
    drawing.legendMinPointSize = 6;
    const QRectF box(pie.mm.topLeft() * pxPerMm, pie.mm.size() * pxPerMm);
    chart::paintPie(painter, drawing, chart::layoutPie(drawing, box, painter.device()));
}

} // namespace

void Report::paint(const PageModel& model, QPainter& painter, QPagedPaintDevice& device)
{
    // Example: at 300 dpi this is about 11.81 pixels per millimetre.
    const qreal pxPerMm = device.logicalDpiX() / kMmPerInch;
    painter.save();
    for (int p = 0; p < model.pages.size(); ++p) {
        // The device is already on its first page, so only later pages need a new one.
        if (p > 0)
            device.newPage();
        const PageModel::Page& page = model.pages[p];
        // Rules are 0.2 mm wide but never under one pixel: about 2.36 pixels at 300 dpi.
        painter.setPen(QPen(Qt::black, std::max<qreal>(1, 0.2 * pxPerMm)));
        for (const QLineF& l : page.lines)
            painter.drawLine(QLineF(l.p1() * pxPerMm, l.p2() * pxPerMm));
        // Most texts of a page share one or two fonts: a font is made and set only when it changes
        // (a chart painted at the end of a page sets its own, hence afresh on every page).
        qreal fontSize = -1;
        bool fontBold = false;
        for (const PageModel::Text& t : page.texts) {
            if (t.pointSize != fontSize || t.bold != fontBold) {
                fontSize = t.pointSize;
                fontBold = t.bold;
                painter.setFont(fontFor(fontSize, fontBold));
            }
            const QRectF r(t.mm.topLeft() * pxPerMm, t.mm.size() * pxPerMm);
            // Memo texts are clipped to their boxes. Every other text may run past its box.
            if (t.clip) {
                painter.save();
                painter.setClipRect(r);
                painter.drawText(r, int(t.align), t.text);
                painter.restore();
            } else {
                painter.drawText(r, int(t.align) | Qt::TextDontClip, t.text);
            }
        }
        // Charts are painted last, above the page's lines and texts.
        for (const PageModel::Pie& pie : page.pies)
            paintPie(painter, pie, pxPerMm);
    }
    painter.restore();
}

bool Report::writePdf(const QString& path)
{
    const PageModel model = render();
    QPdfWriter writer(path);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("Korvane"));
    writer.setResolution(300);
    // Zero margins, because the model's coordinates already include the report's own margins and
    // start at the paper's edge.
    writer.setPageLayout(QPageLayout(QPageSize(m_size), m_orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    // No PDF is written when the painter cannot open the file.
    if (!painter.begin(&writer))
        return false;
    paint(model, painter, writer);
    return painter.end();
}

namespace {

/// Keeps a preview at the top of its first page while its window settles (shown, maximised,
/// the page fitted to the new width: each step would otherwise keep the view's centre, and the
/// title ends above the window), until the operator scrolls it himself.
class StartAtTheTop final : public QObject {
public:
    // The filter is owned by the view and dies with it.
    explicit StartAtTheTop(QGraphicsView* view) : QObject(view), m_view(view)
    {
        view->installEventFilter(this);
        // Wheel and mouse events reach the viewport, not the view itself, so both are watched.
        view->viewport()->installEventFilter(this);
        connect(view->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_scrolled = true; });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            m_scrolled = true;
            break;
        case QEvent::Resize:
        case QEvent::Show:
            // The reset is deferred to after the view has applied its own adjustment for the
            // resize or show. It is checked again because the operator may scroll before it runs.
            if (!m_scrolled)
                QTimer::singleShot(0, this, [this] {
                    if (m_scrolled)
                        return;
                    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
                    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
                });
            break;
        default:
            break;
        }
        // Events are only watched, never consumed.
        return false;
    }

private:
    QGraphicsView* m_view;
    bool m_scrolled = false;
};

} // namespace

void Report::preview(QWidget* parent, ui::Services& services)
{
    const PageModel model = render();
    // With a full page, drawing starts at the paper's edge, as the model expects.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(m_size), m_orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    printer.setDocName(m_title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(m_title);
    // The preview repaints the same rendered model whenever it redraws. The model outlives the
    // dialog, because `runModal` returns before this function ends.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&model](QPrinter* p) {
        QPainter painter(p);
        paint(model, painter, *p);
    });
    // A whole page in a small dialog is unreadable: open maximised, the page as wide as the window.
    if (auto* fitWidth = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    if (auto* view = dialog.findChild<QGraphicsView*>())
        new StartAtTheTop(view);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        const QString saveText = QCoreApplication::translate(i18n::kPlatformContext, "Save as PDF");
        QAction* save = bar->addAction(saveText);
        save->setObjectName(QStringLiteral("actSalvarPdf"));
        // Saving renders again through `writePdf`, which runs `beforePrint` once more but keeps
        // the same print time.
        QObject::connect(save, &QAction::triggered, &dialog, [this, &services, &dialog, saveText] {
            QString path = services.chooseSaveFile(&dialog, saveText, QString(),
                                                   QCoreApplication::translate(i18n::kPlatformContext, "PDF documents (*.pdf)"));
            if (path.isEmpty())
                return;
            // Example: "relatorio" becomes "relatorio.pdf", while "relatorio.PDF" is kept as it
            // is.
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            bool written = false;
            // When `guarded` reports a failure, no further message is shown here.
            if (!ui::guarded(services, [&] { written = writePdf(path); }))
                return;
            if (!written)
                services.showError(QCoreApplication::translate(i18n::kPlatformContext, "The file %1 could not be written.").arg(path));
        });
    }
    services.runModal(dialog);
}

} // namespace report
