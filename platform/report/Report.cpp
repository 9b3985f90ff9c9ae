#include "platform/report/Report.h"

#include "platform/db/DataSet.h"
#include "platform/ui/Services.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace report {

namespace {

constexpr qreal kMmPerInch = 25.4;
const QString kFontFamily = QStringLiteral("DejaVu Sans");

QFont fontFor(qreal pointSize, bool bold)
{
    QFont f(kFontFamily);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

/// Height in millimetres of a text wrapped into a width in millimetres.
qreal wrappedHeightMm(const QString& text, qreal widthMm, qreal pointSize)
{
    if (!QGuiApplication::instance())
        return (text.count(QLatin1Char('\n')) + 1) * pointSize * 0.3528 * 1.3;
    const QFontMetricsF metrics(fontFor(pointSize, false));
    const qreal pxPerMm = metrics.fontDpi() / kMmPerInch;
    const QRectF r = metrics.boundingRect(QRectF(0, 0, widthMm * pxPerMm, 1e6), Qt::TextWordWrap, text);
    return r.height() / pxPerMm;
}

} // namespace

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

Item Item::value(const QString& field, QRectF mm, qreal pointSize)
{
    Item i;
    i.kind = Kind::Field;
    i.field = field;
    i.mm = mm;
    i.pointSize = pointSize;
    return i;
}

Item Item::memo(const QString& field, QRectF mm, bool stretch)
{
    Item i;
    i.kind = Kind::Memo;
    i.field = field;
    i.mm = mm;
    i.stretch = stretch;
    return i;
}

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
    i.align = align | Qt::AlignTop;
    return i;
}

QString PageModel::Page::plainText() const
{
    QStringList lines;
    for (const Text& t : texts)
        lines << t.text;
    return lines.join(QLatin1Char('\n'));
}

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
    Band b;
    b.type = type;
    b.heightMm = heightMm;
    m_bands.append(b);
    return m_bands.last();
}

QString Report::itemText(const Item& item, int pageNumber) const
{
    switch (item.kind) {
    case Item::Kind::Label:
        return item.text;
    case Item::Kind::Field:
    case Item::Kind::Memo: {
        db::Field* f = m_dataSet && m_dataSet->isActive() ? m_dataSet->findField(item.field) : nullptr;
        return item.text + (f ? f->displayText() : QString());
    }
    case Item::Kind::System:
        switch (item.system) {
        case SystemData::PageNumber:
            return item.text + QString::number(pageNumber);
        case SystemData::Date:
            return item.text + m_printTime.toString(QStringLiteral("dd/MM/yyyy"));
        case SystemData::Time:
            return item.text + m_printTime.toString(QStringLiteral("hh:mm:ss"));
        case SystemData::DateTime:
            return item.text + m_printTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        }
        return {};
    case Item::Kind::Line:
        return {};
    }
    return {};
}

qreal Report::bandHeight(const Band& band) const
{
    qreal h = band.heightMm;
    for (const Item& i : band.items)
        if (i.kind == Item::Kind::Memo && i.stretch)
            h = std::max(h, i.mm.top() + wrappedHeightMm(itemText(i, 0), i.mm.width(), i.pointSize) + 1);
    return h;
}

void Report::place(const Band& band, PageModel::Page& page, qreal top, int pageNumber) const
{
    for (const Item& i : band.items) {
        if (i.kind == Item::Kind::Line) {
            page.lines << QLineF(m_left + i.mm.left(), top + i.mm.top(), m_left + i.mm.right(), top + i.mm.top());
            continue;
        }
        QRectF r = i.mm.translated(m_left, top);
        if (i.kind == Item::Kind::Memo && i.stretch)
            r.setHeight(std::max(r.height(), wrappedHeightMm(itemText(i, pageNumber), r.width(), i.pointSize) + 1));
        page.texts << PageModel::Text{r, itemText(i, pageNumber), i.bold, i.pointSize, i.align, i.kind == Item::Kind::Memo};
    }
}

PageModel Report::render()
{
    if (!m_printTime.isValid())
        m_printTime = QDateTime::currentDateTime();
    if (beforePrint)
        beforePrint();
    const QSizeF paper = QPageSize(m_size).size(QPageSize::Millimeter);
    PageModel model;
    model.paperMm = m_orientation == QPageLayout::Portrait ? paper : paper.transposed();
    const qreal pageBottom = model.paperMm.height() - m_bottom;

    auto bandsOf = [this](BandType t) {
        QList<const Band*> out;
        for (const Band& b : m_bands)
            if (b.type == t)
                out << &b;
        return out;
    };
    qreal footerHeight = 0;
    for (const Band* b : bandsOf(BandType::PageFooter))
        footerHeight += b->heightMm;
    const qreal bodyBottom = pageBottom - footerHeight;

    PageModel::Page page;
    qreal y = m_top;
    auto startPage = [&] {
        page = PageModel::Page{};
        y = m_top;
        for (BandType t : {BandType::PageHeader, BandType::ColumnHeader})
            for (const Band* b : bandsOf(t)) {
                place(*b, page, y, int(model.pages.size()) + 1);
                y += b->heightMm;
            }
    };
    auto finishPage = [&] {
        qreal fy = bodyBottom;
        for (const Band* b : bandsOf(BandType::PageFooter)) {
            place(*b, page, fy, int(model.pages.size()) + 1);
            fy += b->heightMm;
        }
        model.pages << page;
    };
    auto put = [&](const Band& b) {
        const qreal h = bandHeight(b);
        if (y + h > bodyBottom && y > m_top + 0.01) {
            finishPage();
            startPage();
        }
        place(b, page, y, int(model.pages.size()) + 1);
        y += h;
    };

    startPage();
    QHash<const Band*, QVariant> groupValues;
    bool firstRow = true;
    if (m_dataSet && m_dataSet->isActive()) {
        for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next()) {
            for (const Band* g : bandsOf(BandType::GroupHeader)) {
                const QVariant v = m_dataSet->fieldByName(g->groupField).value();
                if (firstRow || groupValues.value(g) != v) {
                    if (!firstRow)
                        for (const Band* f : bandsOf(BandType::GroupFooter))
                            put(*f);
                    put(*g);
                    groupValues[g] = v;
                }
            }
            for (const Band* d : bandsOf(BandType::Detail))
                put(*d);
            firstRow = false;
        }
        if (!firstRow)
            for (const Band* f : bandsOf(BandType::GroupFooter))
                put(*f);
    }
    for (const Band* s : bandsOf(BandType::Summary))
        put(*s);
    finishPage();
    return model;
}

void Report::paint(const PageModel& model, QPainter& painter, QPagedPaintDevice& device)
{
    const qreal pxPerMm = device.logicalDpiX() / kMmPerInch;
    painter.save();
    painter.setPen(QPen(Qt::black, std::max<qreal>(1, 0.2 * pxPerMm)));
    for (int p = 0; p < model.pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        const PageModel::Page& page = model.pages[p];
        for (const QLineF& l : page.lines)
            painter.drawLine(QLineF(l.p1() * pxPerMm, l.p2() * pxPerMm));
        for (const PageModel::Text& t : page.texts) {
            painter.setFont(fontFor(t.pointSize, t.bold));
            const QRectF r(t.mm.topLeft() * pxPerMm, t.mm.size() * pxPerMm);
            if (t.clip) {
                painter.save();
                painter.setClipRect(r);
                painter.drawText(r, int(t.align) | Qt::TextWordWrap, t.text);
                painter.restore();
            } else {
                painter.drawText(r, int(t.align) | Qt::TextDontClip, t.text);
            }
        }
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
    writer.setPageLayout(QPageLayout(QPageSize(m_size), m_orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paint(model, painter, writer);
    return painter.end();
}

void Report::preview(QWidget* parent, ui::Services& services)
{
    const PageModel model = render();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(m_size), m_orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    printer.setDocName(m_title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(m_title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&model](QPrinter* p) {
        QPainter painter(p);
        paint(model, painter, *p);
    });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* save = bar->addAction(QStringLiteral("Salvar como PDF"));
        save->setObjectName(QStringLiteral("actSalvarPdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [this, &services, &dialog] {
            QString path = services.chooseSaveFile(&dialog, QStringLiteral("Salvar como PDF"), QString(),
                                                   QStringLiteral("Documentos PDF (*.pdf)"));
            if (path.isEmpty())
                return;
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            if (!writePdf(path))
                services.showError(QStringLiteral("Não foi possível gravar o arquivo ") + path + QLatin1Char('.'));
        });
    }
    services.runModal(dialog);
}

} // namespace report
