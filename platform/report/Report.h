#pragma once

#include "platform/chart/PieSlices.h"

#include <QDateTime>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;
namespace db {
class DataSet;
}
namespace ui {
class Services;
}

namespace report {

/// The context of a report's own texts (titles, captions, column titles): a language file
/// translates them in its "[report]" section, keyed by their base-language text.
inline constexpr char kReportContext[] = "report";

/// A report's own text in the interface's language (the base-language text when the language
/// file has none). Reports are laid out when printed, so the language is the one in use then.
QString reportText(const char* baseText);

enum class BandType { PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class SystemData { DateTime, Date, Time, PageNumber };

/// A report that cannot be laid out as designed (a group on a column its dataset lacks). The
/// window shows its text in an error box; what() is UTF-8.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// A column of the report's dataset: by name (any case), or by position from 0, for reports
/// whose query names its columns in the operator's language.
class Column {
public:
    Column() = default;
    Column(const QString& name) : m_name(name) {}  // NOLINT: most report fields are named
    static Column at(int position);

    const QString& name() const { return m_name; }
    int position() const { return m_position; }
    bool isNull() const { return m_name.isEmpty() && m_position < 0; }
    /// "EMPRESA" or "#2", for messages.
    QString describe() const;
    bool operator==(const Column&) const = default;

private:
    QString m_name;
    int m_position = -1;
};

/// The current row as a computed item sees it; a column the dataset lacks reads as null.
class Row {
public:
    explicit Row(const db::DataSet* dataSet) : m_dataSet(dataSet) {}
    QVariant value(const Column& column) const;
    /// The display text (dates dd/mm/yyyy, decimals "0.00"); empty for a missing column.
    QString text(const Column& column) const;

private:
    const db::DataSet* m_dataSet;
};

/// Codes and their labels: a field mapped through it prints the label of its value's code
/// (compared as text, so 1 matches a SMALLINT 1), and nothing for a code not in the list.
using CodeList = QList<std::pair<QVariant, QString>>;

/// What a count counts: the detail rows of one group level (0 is the outermost) since that
/// group began, or every detail row of the report.
struct CountScope {
    int groupLevel = -1;
    static CountScope wholeReport() { return {}; }
    static CountScope group(int level) { return CountScope{level}; }
};

/// A pie chart over the whole dataset: one input row per dataset row.
struct PieChartDefinition {
    Column label;
    Column value;
    chart::PieOptions options;
    chart::PieMarks marks = chart::PieMarks::Percent;
    bool legend = true;
    /// The decimal point of the percentages: the operator's language's ("," in Portuguese).
    QString decimalPoint = QStringLiteral(".");
};

/// One thing printed in a band; positions and sizes in millimetres from the band's top left.
struct Item {
    enum class Kind { Label, Field, Line, Memo, System, Count, Pie };
    Kind kind = Kind::Label;
    QRectF mm;
    QString text;    // Label: the text; Field/Memo/Count: printed before the value when not empty; System: prefix
    Column column;   // Field, Memo: the dataset column
    CodeList codes;  // Field: the value's code printed as its label
    std::function<QString(const Row&)> compute;  // Field: the text, worked out from the row
    SystemData system = SystemData::DateTime;
    CountScope count;
    PieChartDefinition pie;
    bool bold = false;
    qreal pointSize = 9;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool stretch = false;  // Memo: the band grows to hold the whole text

    static Item label(const QString& text, QRectF mm, bool bold = true, qreal pointSize = 9);
    static Item value(const Column& column, QRectF mm, qreal pointSize = 9);
    /// The label of the value's code in a code list.
    static Item mapped(const Column& column, const CodeList& codes, QRectF mm, qreal pointSize = 9);
    /// A text worked out from the current row.
    static Item computed(std::function<QString(const Row&)> compute, QRectF mm, qreal pointSize = 9);
    /// A text of many lines in a fixed box: wrapped at word boundaries and clipped to the box
    /// (or, with stretch, the band grows to hold it all). Rich text (RTF) prints as its text.
    static Item memo(const Column& column, QRectF mm, bool stretch = false);
    static Item line(qreal x1, qreal y, qreal x2);
    static Item systemData(SystemData what, QRectF mm, const QString& prefix = {}, Qt::Alignment align = Qt::AlignLeft);
    static Item counter(CountScope scope, QRectF mm, const QString& prefix = {}, Qt::Alignment align = Qt::AlignLeft);
    static Item pieChart(const PieChartDefinition& pie, QRectF mm);
};

struct Band {
    BandType type = BandType::Detail;
    qreal heightMm = 6;
    QList<Item> items;
    /// The band starts a new page, unless nothing has yet been printed below the page's headers.
    bool newPageBefore = false;
};

/// What the report printed, page by page: texts, lines and charts where they stand. Tests read
/// it; the PDF writer and the preview paint it.
struct PageModel {
    struct Text {
        QRectF mm;
        QString text;
        bool bold = false;
        qreal pointSize = 9;
        Qt::Alignment align;
        bool clip = false;  // a memo's box: its lines are already broken and cut to the box
        bool operator==(const Text&) const = default;
    };
    struct Pie {
        QRectF mm;
        std::vector<chart::PieSlice> slices;
        chart::PieMarks marks = chart::PieMarks::Percent;
        int decimals = 1;
        bool legend = true;
        QString decimalPoint = QStringLiteral(".");
        /// The text of a slice's mark ("25.0%" or "Analista 25,0%").
        QString markText(int slice) const;
        bool operator==(const Pie&) const = default;
    };
    struct Page {
        QList<Text> texts;
        QList<QLineF> lines;
        QList<Pie> pies;
        QString plainText() const;
        bool operator==(const Page&) const = default;
    };
    QSizeF paperMm;
    QList<Page> pages;
    bool operator==(const PageModel&) const = default;
};

/// A banded report over a dataset: page header, column header (on every page), group headers
/// and footers nested by level, detail, summary and page footer bands, with data-bound texts
/// (by column name or position, mapped through code lists or computed), labels, lines, memos,
/// counts, pie charts and system data (date and time of printing, page number). Renders to a
/// page model, to PDF and to a modal print preview; every render starts afresh, so a preview
/// and a PDF written from it show the same pages.
class Report {
public:
    virtual ~Report() = default;

    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }
    void setPaper(QPageSize::PageSizeId size, QPageLayout::Orientation orientation = QPageLayout::Portrait);
    void setMarginsMm(qreal left, qreal top, qreal right, qreal bottom);
    /// A band of any type but the group ones (see addGroup).
    Band& addBand(BandType type, qreal heightMm);
    /// Adds a group level inside the levels added before (the first is the outermost) and
    /// returns it. A group starts on the first row, when its column's value changes, and
    /// whenever an outer group starts; its footer prints when it ends, inner footers first.
    int addGroup(const Column& key);
    /// The header and footer of a group level (each made on first use; a level without them
    /// prints nothing itself but still breaks and counts).
    Band& groupHeader(int level, qreal heightMm);
    Band& groupFooter(int level, qreal heightMm);

    void setDataSet(db::DataSet* dataSet) { m_dataSet = dataSet; }
    db::DataSet* dataSet() const { return m_dataSet; }
    /// The moment printed as the date and time of printing (default: the first render's now).
    void setPrintTime(const QDateTime& t) { m_printTime = t; }
    /// Runs before each render lays out the report (it opens the report's query).
    std::function<void()> beforePrint;

    /// Lays the report out. Throws ReportError when a group's column is missing from the open
    /// dataset.
    PageModel render();
    bool writePdf(const QString& path);
    /// Shows the preview modally, maximised with the page fitted to its width (printing and
    /// "Salvar como PDF" from there).
    void preview(QWidget* parent, ui::Services& services);

    static void paint(const PageModel& model, QPainter& painter, QPagedPaintDevice& device);

private:
    struct Group {
        Column key;
        Band* header = nullptr;
        Band* footer = nullptr;
    };
    class Layout;

    QString m_title;
    QPageSize::PageSizeId m_size = QPageSize::A4;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    qreal m_left = 15, m_top = 12, m_right = 15, m_bottom = 12;
    std::deque<Band> m_bands;  // a deque: the references handed out stay valid
    std::vector<Group> m_groups;
    db::DataSet* m_dataSet = nullptr;
    QDateTime m_printTime;
};

} // namespace report
