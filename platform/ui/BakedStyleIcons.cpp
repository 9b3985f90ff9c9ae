#include "platform/ui/BakedStyleIcons.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include <span>

namespace ui {

// Written at build time by bake_style_icons (see this folder's CMakeLists.txt).
std::span<const BakedStylePicture> bakedStylePictures();

namespace {

/// An icon over pictures built into the program. It chooses a picture for a size as Qt's own
/// icons do (the smallest made for at least that size, else the largest), so that it draws
/// exactly what the style's icon draws; other modes (disabled, say) are made by the style.
class BakedIconEngine final : public QIconEngine {
public:
    explicit BakedIconEngine(QList<const BakedStylePicture*> pictures) : m_pictures(std::move(pictures)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 8) | quint64(mode);
        if (const auto it = m_made.constFind(key); it != m_made.constEnd())
            return *it;
        const BakedStylePicture& picture = *pictureFor(size);
        QPixmap made = QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width,
                                                 picture.height, QImage::Format_ARGB32_Premultiplied));
        const QSize fitted = actualSize(size, mode, state);
        if (made.size() != fitted)
            made = made.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            made = QApplication::style()->generatedIconPixmap(mode, made, &option);
        }
        m_made.insert(key, made);
        return made;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize size = actualSize(rect.size(), mode, state);
        const QRect target(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                           size.width(), size.height());
        painter->drawPixmap(target, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const BakedStylePicture& picture = *pictureFor(size);
        const QSize own(picture.width, picture.height);
        return own.width() <= size.width() && own.height() <= size.height() ? own : own.scaled(size, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const BakedStylePicture* p : m_pictures)
            sizes << QSize(p->size, p->size);
        return sizes;
    }

    QIconEngine* clone() const override { return new BakedIconEngine(m_pictures); }
    QString key() const override { return QStringLiteral("BakedIconEngine"); }

private:
    const BakedStylePicture* pictureFor(const QSize& size) const
    {
        const BakedStylePicture* best = nullptr;
        for (const BakedStylePicture* p : m_pictures) {
            const bool fits = p->size >= size.width() && p->size >= size.height();
            const bool bestFits = best && best->size >= size.width() && best->size >= size.height();
            if (!best || (fits && (!bestFits || p->size < best->size)) || (!fits && !bestFits && p->size > best->size))
                best = p;
        }
        return best;
    }

    QList<const BakedStylePicture*> m_pictures;
    QHash<quint64, QPixmap> m_made;
};

} // namespace

QIcon bakedStyleIcon(QStyle::StandardPixmap icon)
{
    QList<const BakedStylePicture*> pictures;
    for (const BakedStylePicture& picture : bakedStylePictures())
        if (picture.icon == icon)
            pictures << &picture;
    if (pictures.isEmpty())
        return QApplication::style()->standardIcon(icon);
    return QIcon(new BakedIconEngine(std::move(pictures)));
}

} // namespace ui
