#pragma once

#include <QDateTime>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <functional>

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

enum class BandType { PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class SystemData { DateTime, Date, Time, PageNumber };

/// One thing printed in a band; positions and sizes in millimetres from the band's top left.
struct Item {
    enum class Kind { Label, Field, Line, Memo, System };
    Kind kind = Kind::Label;
    QRectF mm;
    QString text;    // Label: the text; Field/Memo: printed before the value when not empty; System: prefix
    QString field;   // Field, Memo: the dataset column
    SystemData system = SystemData::DateTime;
    bool bold = false;
    qreal pointSize = 9;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool stretch = false;  // Memo: the band grows to hold the whole text

    static Item label(const QString& text, QRectF mm, bool bold = true, qreal pointSize = 9);
    static Item value(const QString& field, QRectF mm, qreal pointSize = 9);
    static Item memo(const QString& field, QRectF mm, bool stretch = false);
    static Item line(qreal x1, qreal y, qreal x2);
    static Item systemData(SystemData what, QRectF mm, const QString& prefix = {}, Qt::Alignment align = Qt::AlignLeft);
};

struct Band {
    BandType type = BandType::Detail;
    qreal heightMm = 6;
    QList<Item> items;
    QString groupField;  // GroupHeader/GroupFooter: a new group starts when this column changes
};

/// What the report printed, page by page: texts and lines where they stand. Tests read it; the
/// PDF writer and the preview paint it.
struct PageModel {
    struct Text {
        QRectF mm;
        QString text;
        bool bold = false;
        qreal pointSize = 9;
        Qt::Alignment align;
        bool clip = false;
    };
    struct Page {
        QList<Text> texts;
        QList<QLineF> lines;
        QString plainText() const;
    };
    QSizeF paperMm;
    QList<Page> pages;
};

/// A banded report over a dataset: page header, column header, group headers and footers,
/// detail, summary and page footer bands, with data-bound texts, labels, lines, memos and
/// system data (date and time of printing, page number). Renders to a page model, to PDF and to
/// a modal print preview.
class Report {
public:
    virtual ~Report() = default;

    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }
    void setPaper(QPageSize::PageSizeId size, QPageLayout::Orientation orientation = QPageLayout::Portrait);
    void setMarginsMm(qreal left, qreal top, qreal right, qreal bottom);
    Band& addBand(BandType type, qreal heightMm);
    void setDataSet(db::DataSet* dataSet) { m_dataSet = dataSet; }
    /// The moment printed as the date and time of printing (default: now).
    void setPrintTime(const QDateTime& t) { m_printTime = t; }
    /// Runs before the report is laid out (it opens the report's query).
    std::function<void()> beforePrint;

    PageModel render();
    bool writePdf(const QString& path);
    /// Shows the preview modally (printing and "Salvar como PDF" from there).
    void preview(QWidget* parent, ui::Services& services);

    static void paint(const PageModel& model, QPainter& painter, QPagedPaintDevice& device);

private:
    qreal bandHeight(const Band& band) const;
    void place(const Band& band, PageModel::Page& page, qreal top, int pageNumber) const;
    QString itemText(const Item& item, int pageNumber) const;

    QString m_title;
    QPageSize::PageSizeId m_size = QPageSize::A4;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    qreal m_left = 15, m_top = 12, m_right = 15, m_bottom = 12;
    QList<Band> m_bands;
    db::DataSet* m_dataSet = nullptr;
    QDateTime m_printTime;
};

} // namespace report
